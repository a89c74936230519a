// Outline glyphs for the UI text renderer, over FreeType: a face read from memory, its family name, a
// scale in 16.16 pixels, the face's vertical metrics, and per glyph its offsets, coverage bitmap and
// advances. Rasterised glyphs are kept in a bounded cache per face, so a repeated glyph is rasterised
// once. FreeType takes host memory; nothing here touches the game's arenas.
#pragma once

#include <cstdint>

struct FE_Face;

// The vertical metrics of a face at its current scale, in 16.16 pixels (descender is negative).
struct FE_Metrics {
    int32_t ascender;
    int32_t descender;
    int32_t lineGap;
};

// One glyph at the face's current scale. left and top are the bitmap's offsets from the pen in 26.6
// pixels (top upwards); coverage holds width x height bytes, rows top first, each 0 to 127. Advances
// are in 16.16 pixels.
struct FE_Glyph {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    const uint8_t* coverage;
    int32_t advanceX;
    int32_t advanceY;
};

// A face over `size` bytes of a font file, which must outlive it; null (with a diagnostic) when the
// data is not a font FreeType can read.
FE_Face* FE_NewFaceFromMemory(const uint8_t* data, uint32_t size);
void FE_DeleteFace(FE_Face* face);
// The family name: the name table's entry for platform 3, encoding 1, language 1033, name 1 as UTF-16
// units when the face has one (returns the unit count, out16 zero-terminated), else 0 and the face's
// own 8-bit family name in out8 (zero-terminated). Either buffer holds at most `capacity` units/bytes.
int32_t FE_GetFamilyName(FE_Face* face, uint16_t* out16, char* out8, int32_t capacity);
// Sets the scale: pixels per em in x and y, 16.16. False when FreeType refuses it.
bool FE_SetScale(FE_Face* face, int32_t scaleX, int32_t scaleY);
FE_Metrics FE_GetMetrics(FE_Face* face);
// The glyph of a character code at the current scale, from the cache or rasterised now; null when the
// face cannot give it. The record stays valid until the next FE_GetGlyph or FE_SetScale on the face.
const FE_Glyph* FE_GetGlyph(FE_Face* face, uint32_t code);
// Glyphs rasterised since the face was made (cache misses), for tests and benchmarks.
uint32_t FE_GlyphsRasterised(const FE_Face* face);
