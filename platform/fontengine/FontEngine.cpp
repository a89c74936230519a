/*
 * Turns characters of an in-memory font into coverage bitmaps, with FreeType doing the outline
 * work. One FreeType library serves all faces and starts when the first face is made. A caller
 * makes a face, sets its scale, then asks for metrics and glyphs; without an accepted scale the
 * metrics are zero and no glyph is given. Glyph requests look in the face's own cache first, and a
 * miss renders through FreeType, copies the result into the cache and returns a pointer into it.
 */
#include "platform/fontengine/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/Diag.h"

namespace {

// Coverage bytes (plus a record's worth per glyph) the cache of one face holds before it starts over.
constexpr size_t kCacheBudget = 256 * 1024;

FT_Library gLibrary = nullptr;
std::mutex gLibraryLock;

// The lock makes simultaneous first callers share one library. After a failed start the pointer
// stays null, so the next call tries again.
FT_Library Library() {
    std::lock_guard<std::mutex> hold(gLibraryLock);
    if (gLibrary == nullptr && FT_Init_FreeType(&gLibrary) != 0) {
        Diag_Printf("fontengine: FreeType does not start");
        gLibrary = nullptr;
    }
    return gLibrary;
}

// The glyph's coverage pointer aims into the vector beside it. Map entries do not move when the
// table grows, so both last until the cache is cleared or the face is deleted.
struct CachedGlyph {
    FE_Glyph glyph;
    std::vector<uint8_t> coverage;
};

}  // namespace

struct FE_Face {
    FT_Face face = nullptr;
    // Zero means no usable scale.
    int32_t scaleX = 0;
    int32_t scaleY = 0;
    // Keyed by scale and code, so renders that alternate sizes keep their glyphs.
    std::unordered_map<uint64_t, CachedGlyph> cache;
    size_t cacheBytes = 0;
    uint32_t rasterised = 0;
};

FE_Face* FE_NewFaceFromMemory(const uint8_t* data, uint32_t size) {
    FT_Library lib = Library();
    if (lib == nullptr || data == nullptr || size == 0) {
        Diag_Printf("fontengine: no font data");
        return nullptr;
    }
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Memory_Face(lib, data, static_cast<FT_Long>(size), 0, &face);
    if (error != 0) {
        Diag_Printf("fontengine: not a font FreeType can read (%u bytes, error %d)", size, error);
        return nullptr;
    }
    // Bitmap-only fonts are refused, and the face FreeType has already opened must be released
    // here.
    if (!FT_IS_SCALABLE(face)) {
        Diag_Printf("fontengine: the font has no outlines");
        FT_Done_Face(face);
        return nullptr;
    }
    auto* f = new FE_Face();
    f->face = face;
    return f;
}

void FE_DeleteFace(FE_Face* face) {
    if (face == nullptr) return;
    FT_Done_Face(face->face);
    delete face;
}

// Both buffers are emptied first, so a return of 0 leaves either the 8-bit name or an empty
// string.
int32_t FE_GetFamilyName(FE_Face* face, uint16_t* out16, char* out8, int32_t capacity) {
    if (capacity <= 0) return 0;
    if (out16 != nullptr) out16[0] = 0;
    if (out8 != nullptr) out8[0] = 0;
    if (face == nullptr) return 0;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face->face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face->face, i, &name) != 0) continue;
        if (name.platform_id != TT_PLATFORM_MICROSOFT || name.encoding_id != TT_MS_ID_UNICODE_CS ||
            name.language_id != 1033 || name.name_id != TT_NAME_ID_FONT_FAMILY)
            continue;
        // UTF-16 big-endian in the table.
        int32_t n = static_cast<int32_t>(name.string_len / 2);
        // One unit is kept for the terminator: a capacity of 32 holds at most 31 units.
        if (n > capacity - 1) n = capacity - 1;
        if (out16 == nullptr) return n;
        for (int32_t k = 0; k < n; ++k)
            out16[k] = static_cast<uint16_t>((name.string[2 * k] << 8) | name.string[2 * k + 1]);
        out16[n] = 0;
        return n;
    }
    if (out8 != nullptr && face->face->family_name != nullptr) {
        const size_t n = strnlen(face->face->family_name, static_cast<size_t>(capacity - 1));
        std::memcpy(out8, face->face->family_name, n);
        out8[n] = 0;
    }
    return 0;
}

bool FE_SetScale(FE_Face* face, int32_t scaleX, int32_t scaleY) {
    if (face == nullptr) return false;
    if (face->scaleX == scaleX && face->scaleY == scaleY) return true;
    // 16.16 pixels to 26.6 points at 72 dots an inch (a point is then a pixel).
    const FT_F26Dot6 w = scaleX >> 10;
    const FT_F26Dot6 h = scaleY >> 10;
    // For example, 12 pixels is 786432 in 16.16 and becomes 768, which is 12 * 64. A scale under
    // 1/64 pixel shifts down to 0 and is refused.
    if (w <= 0 || h <= 0 || FT_Set_Char_Size(face->face, w, h, 72, 72) != 0) {
        // Forgetting the old scale makes a later request for it reach FreeType again instead of
        // matching the early return.
        face->scaleX = face->scaleY = 0;
        return false;
    }
    face->scaleX = scaleX;
    face->scaleY = scaleY;
    return true;
}

FE_Metrics FE_GetMetrics(FE_Face* face) {
    FE_Metrics m{0, 0, 0};
    if (face == nullptr || face->scaleX == 0) return m;
    const FT_Size_Metrics& s = face->face->size->metrics;
    m.ascender = static_cast<int32_t>(s.ascender * 1024);
    m.descender = static_cast<int32_t>(s.descender * 1024);
    // With ascender 768, descender -192 and height 1024 the gap is 64, one pixel, returned as
    // 65536. A negative gap becomes 0.
    const FT_Pos gap = s.height - (s.ascender - s.descender);
    m.lineGap = static_cast<int32_t>((gap > 0 ? gap : 0) * 1024);
    return m;
}

const FE_Glyph* FE_GetGlyph(FE_Face* face, uint32_t code) {
    if (face == nullptr || face->scaleX == 0) return nullptr;
    // Scales fill the upper half, the code the lower. Without the multiplier, equal x and y scales
    // would cancel to 0 and every square size would share keys.
    const uint64_t key = (uint64_t(uint32_t(face->scaleX) ^ (uint32_t(face->scaleY) * 2654435761u)) << 32) | code;
    auto it = face->cache.find(key);
    if (it != face->cache.end()) return &it->second.glyph;

    FT_Face f = face->face;
    // A code the font does not map gives index 0, so the font's missing-glyph shape is rendered
    // and cached under that code.
    const FT_UInt index = FT_Get_Char_Index(f, code);
    if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return nullptr;
    const FT_GlyphSlot slot = f->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // An empty bitmap, as for a space, passes whatever its mode, because its advances still
    // matter.
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.rows * bm.width != 0) return nullptr;
    const size_t bytes = size_t(bm.rows) * size_t(bm.width);
    // The whole cache goes at once, ending earlier glyph pointers. A glyph bigger than the budget
    // is still stored.
    if (face->cacheBytes + bytes + sizeof(CachedGlyph) > kCacheBudget) {
        face->cache.clear();
        face->cacheBytes = 0;
    }
    CachedGlyph& c = face->cache[key];
    c.coverage.resize(bytes);
    for (unsigned r = 0; r < bm.rows; ++r) {
        // Source rows are pitch bytes apart, while the copy is packed at the width. Halving maps
        // 255 to 127.
        const uint8_t* src = bm.buffer + ptrdiff_t(r) * bm.pitch;
        for (unsigned x = 0; x < bm.width; ++x) c.coverage[size_t(r) * bm.width + x] = src[x] >> 1;
    }
    c.glyph.left = slot->bitmap_left * 64;
    c.glyph.top = slot->bitmap_top * 64;
    c.glyph.width = static_cast<int32_t>(bm.width);
    c.glyph.height = static_cast<int32_t>(bm.rows);
    c.glyph.coverage = c.coverage.data();
    c.glyph.advanceX = static_cast<int32_t>(slot->advance.x * 1024);
    c.glyph.advanceY = static_cast<int32_t>(slot->advance.y * 1024);
    face->cacheBytes += bytes + sizeof(CachedGlyph);
    // Clearing the cache does not reset this, so a glyph rendered again counts again.
    ++face->rasterised;
    return &c.glyph;
}

uint32_t FE_GlyphsRasterised(const FE_Face* face) { return face != nullptr ? face->rasterised : 0; }
