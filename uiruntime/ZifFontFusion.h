// The outline-font text renderer: outline fonts arrive as 'fuse' stream chunks, strings are laid out line
// by line (breaks, word wrap, alignment, first visible line) and written as 4-bit intensities straight
// into an I4 texture, or only measured. Also the list of font names the movies use, each mapped to an
// outline font or to one of the game's bitmap fonts, and the text cache that outline texts are drawn
// from.
#pragma once

#include <cstdint>

#include "uiruntime/ZifTextCache.h"

struct FE_Face;
struct TStreamData;
struct Kesto3DChunkHdrS;

// Fixed settings of the renderer.
extern int32_t gZifFFScaleAtThisPtSize;  // from this point size up, text is rasterised at half size
extern float gZifFFScaleFactorX;
extern float gZifFFScaleFactorY;
extern float gZifFFAdditionalScaleFactorX;
extern float gammaCorrection;
// Coverage (0 to 127) to intensity (0 to 127).
extern int8_t gamaCorrectTable[128];
void gammaTableInit();

class CFontFusion {
public:
    enum Alignment : int32_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };
    static constexpr int32_t kMaxFonts = 19;

    struct FontRecord {
        const uint8_t* data;  // owned by the caller
        uint32_t size;
        FE_Face* face;
        uint16_t fontId;
    };

    CFontFusion();
    ~CFontFusion();
    CFontFusion(const CFontFusion&) = delete;
    CFontFusion& operator=(const CFontFusion&) = delete;

    // The new font's index, or -1 (with a diagnostic) when the data is no font or 19 fonts are held.
    int32_t addFont(const uint8_t* data, uint32_t size);
    // The family name as UTF-16 into out (room for 64 units and a terminator); an empty name for a
    // font never added.
    void getName(int32_t font, uint16_t out[65], int32_t language);
    // Measures (bitmap null) or renders a zero-terminated UTF-16 text; returns the line count. On entry
    // width is the width limit and, when rendering, the texture's width in texels; height is the height
    // limit. On return they hold the measured size, unless a character alone did not fit the wrap width.
    // The bitmap is an I4 texture whose buffer starts on a 32-byte boundary: its offset inside its tile
    // gives the first texel row and byte, so text can start at any even x and any y.
    int32_t renderString(int32_t font, const uint16_t* text, int32_t pointSize, int32_t& width, int32_t& height,
                         uint8_t* bitmap, bool wordWrap, int32_t boxWidth, int32_t alignment, int32_t firstLine);
    // The pixel x of the right edge of the last glyph of a one-line text at the selected font and size.
    int32_t MeasureTextX(const uint16_t* text, int32_t font);
    void purge();

    int32_t getNumFonts() const { return mNumFonts; }
    int32_t getCurrentFont() const { return mCurrentFont; }
    FE_Face* getFace(int32_t font) const;

private:
    bool selectFont(int32_t font, int32_t pointSize);
    int32_t measure(const uint16_t* text, int32_t count);

    FE_Face* mScaler = nullptr;
    uint8_t mFontsAdded = 0;
    int32_t mCurrentFont = -1;
    int32_t mNumFonts = 0;
    FontRecord mFonts[kMaxFonts] = {};
};

enum eFontType : int32_t {
    kFontTypeOutline = 1,
    kFontTypeBitmap = 2,
};

struct FontNameType {
    char name[64];  // zero-padded, cut at 64 characters
    eFontType type;
    int32_t id;
};

class ZifAuxFontList {
public:
    ZifAuxFontList();
    ~ZifAuxFontList();
    ZifAuxFontList(const ZifAuxFontList&) = delete;
    ZifAuxFontList& operator=(const ZifAuxFontList&) = delete;

    void AddFont(const char* name, eFontType type, int32_t id);
    int32_t GetFontIdByName(const char* name, eFontType* type) const;
    int32_t GetCount() const { return mCount; }
    const FontNameType& Get(int32_t i) const { return mRecords[i]; }

private:
    void Append(const char* name, eFontType type, int32_t id);

    FontNameType* mRecords = nullptr;
    int32_t mCount = 0;
    int32_t mCapacity = 0;
};

class ZifFontFusion {
public:
    // A renderer from the runtime's memory, or null.
    static ZifFontFusion* Create();
    static void Destroy(ZifFontFusion* renderer);

    void SetGameMode(int32_t mode);
    // Ages the text cache once over its whole element list: 5 or more go down by one, 3 goes to 2.
    void AgeTextCache();
    // Adds an outline font and lists it under its family name; its index, or -1.
    int32_t AddFont(const uint8_t* data, uint32_t size);

    // Measures a UTF-8 text under the given settings; always 1.
    int32_t MeasureTextSize(const ZifTextData& settings, const char* text, int32_t& width, int32_t& height,
                            int32_t& lines);
    // Measures a text in the text field a path names: 1 when measured, 0 (out values unchanged) when the
    // path names no text field.
    int32_t MeasureTextSize(const char* path, const char* text, int32_t& width, int32_t& height, int32_t& lines);
    // Draws an outline-font string through the text cache.
    void DrawStringFF_Real(struct ZifTextAsset* handle, int32_t maskOperation);
    // False when the text found no spot in the cache.
    bool RenderText(struct ZifTextAsset* handle, const float matrix[4][4], int32_t maskOperation);

    CFontFusion mFontFusion;
    ZifAuxFontList mFontList;
    ZifTextCacheManager mTextCache;
    int32_t mGameMode = -1;
};

// Stream hooks of 'fuse' chunks: every chunk is accepted; a chunk's data becomes an outline font.
bool FontFusion_CheckResource(Kesto3DChunkHdrS* header);
void FontFusion_ParseResource(TStreamData* chunk);
constexpr uint32_t kFontFusionChunkId = 0x66757365;  // 'fuse'
