/*
 * Turns outline fonts into text drawn in 4-bit tiled textures, and resolves font names to a type
 * and an id. A font arrives as a stream chunk, becomes a face in a numbered slot, and is then
 * entered in the name list under its family name or an alias. Drawing selects a face and scale,
 * breaks the text into lines by measuring them, and merges glyph coverage into the texture through
 * a gamma table. The selected face and its scale are shared state: measuring uses whatever was
 * selected last, so a selection has to come first.
 */
#include "uiruntime/ZifFontFusion.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <new>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "game/GameFlow.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"
#include "platform/fontengine/FontEngine.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifStreamSupport.h"

// Point sizes from this value up are rendered at the reduced scale factors: 63 stays at 63 pixels,
// while 64 is rendered at 32.
int32_t gZifFFScaleAtThisPtSize = 64;
float gZifFFScaleFactorX = 0.5f;
float gZifFFScaleFactorY = 0.5f;
float gZifFFAdditionalScaleFactorX = 1.0f;
float gammaCorrection = 4.0f;
int8_t gamaCorrectTable[128];

// Maps coverage 0..127 to i/128 raised to 1/gammaCorrection, scaled by 128. With gamma 4, entry 8
// is (1/16)^(1/4) = 0.5, stored as 64, and entry 127 comes to 127.75, stored as 127, so the values
// fit a signed byte. A later change to gammaCorrection takes effect once this runs again.
void gammaTableInit() {
    for (int i = 0; i < 128; ++i) {
        const double v = std::pow(i / 128.0, 1.0 / gammaCorrection);
        gamaCorrectTable[i] = static_cast<int8_t>(static_cast<int>(128.0 * (v < 1.0 ? v : 1.0)));
    }
}

namespace {

// Line-break characters as the layout sees them; `consumed` is how many units end the line.
bool LineBreakAt(const uint16_t* t, int32_t& consumed) {
    // Looking at t[1] stays inside the string, since t[0] is not the terminator here. "\r\n" has
    // to be taken as one break, or it would count as two lines.
    if (t[0] == '\r') {
        consumed = t[1] == '\n' ? 2 : 1;
        return true;
    }
    if (t[0] == '\n') {
        consumed = 1;
        return true;
    }
    // A backslash followed by the letter n, written out as two characters, also breaks the line.
    if (t[0] == '\\' && t[1] == 'n') {
        consumed = 2;
        return true;
    }
    return false;
}

// ORs a nibble into an I4 texture whose tile grid starts at `tiles`, `tilesPerRow` tiles across.
inline void PutNibble(uint8_t* tiles, int32_t tilesPerRow, int32_t x, int32_t y, uint8_t value) {
    // A tile is 8x8 texels in 32 bytes, 4 bytes a row, with the even column in the high nibble.
    // With 4 tiles per row, x = 11, y = 9 is tile 5, row 1, column 3: byte 160 + 4 + 1 = 165, low
    // nibble. The OR keeps the neighbouring texel and adds to ink already there, so overlapping
    // glyphs merge.
    uint8_t* b = tiles + (static_cast<int64_t>(y >> 3) * tilesPerRow + (x >> 3)) * 32 + (y & 7) * 4 + ((x & 7) >> 1);
    *b |= (x & 1) ? value : static_cast<uint8_t>(value << 4);
}

}  // namespace

// ---- CFontFusion -----------------------------------------------------------------------------------------

CFontFusion::CFontFusion() { gammaTableInit(); }

CFontFusion::~CFontFusion() { purge(); }

FE_Face* CFontFusion::getFace(int32_t font) const {
    return font >= 0 && font < mNumFonts ? mFonts[font].face : nullptr;
}

// Returns the new font's index, or -1 when the table is full or the font engine refuses the data.
// The record keeps the data pointer it was given, so the caller decides how long those bytes live.
int32_t CFontFusion::addFont(const uint8_t* data, uint32_t size) {
    if (mNumFonts >= kMaxFonts) {
        Diag_Printf("CFontFusion: a font beyond %d is refused", kMaxFonts);
        return -1;
    }
    FE_Face* face = FE_NewFaceFromMemory(data, size);
    if (face == nullptr) {
        Diag_Printf("CFontFusion: the outline font of %u bytes is refused", size);
        return -1;
    }
    const int32_t index = mNumFonts++;
    mFonts[index] = FontRecord{data, size, face, static_cast<uint16_t>(index)};
    // The font is made at 12 pixels; renders set their own size.
    FE_SetScale(face, 12 << 16, 12 << 16);
    // Dropping the selection makes the next selectFont or MeasureTextX look its face up again.
    mScaler = nullptr;
    mCurrentFont = -1;
    mFontsAdded = 1;
    return index;
}

// Leaves an empty string for an unknown font. When the engine reports no wide name, the narrow one
// is widened instead; the cast through uint8_t stops bytes above 127 from being sign-extended
// (0xE9 becomes 0x00E9, not 0xFFE9).
void CFontFusion::getName(int32_t font, uint16_t out[65], int32_t) {
    out[0] = 0;
    FE_Face* face = getFace(font);
    if (face == nullptr) return;
    char narrow[65];
    if (FE_GetFamilyName(face, out, narrow, 65) > 0) return;
    int32_t i = 0;
    for (; i < 64 && narrow[i] != 0; ++i) out[i] = static_cast<uint8_t>(narrow[i]);
    out[i] = 0;
}

void CFontFusion::purge() {
    if (!mFontsAdded) return;
    for (int32_t i = 0; i < mNumFonts; ++i) {
        FE_DeleteFace(mFonts[i].face);
        mFonts[i] = FontRecord{};
    }
    mNumFonts = 0;
    // The scaler points at one of the faces just deleted, so it has to be cleared with them.
    mScaler = nullptr;
    mCurrentFont = -1;
    mFontsAdded = 0;
}

// Makes the font current and sets its size in 16.16 pixels. The scale is set even when the font is
// unchanged, because the size may differ. At 64 points with the default factors, both axes get 32
// * 65536.
bool CFontFusion::selectFont(int32_t font, int32_t pointSize) {
    FE_Face* face = getFace(font);
    if (face == nullptr) return false;
    if (font != mCurrentFont || mScaler == nullptr) {
        mScaler = face;
        mCurrentFont = font;
    }
    const bool large = pointSize >= gZifFFScaleAtThisPtSize;
    const float fx = large ? gZifFFScaleFactorX : 1.0f;
    const float fy = large ? gZifFFScaleFactorY : 1.0f;
    const int32_t sx = static_cast<int32_t>(gZifFFAdditionalScaleFactorX * fx * static_cast<float>(pointSize) * 65536.0f);
    const int32_t sy = static_cast<int32_t>(fy * static_cast<float>(pointSize) * 65536.0f);
    return FE_SetScale(mScaler, sx, sy);
}

namespace {
// Pen positions are 16.16 words that wrap as 32-bit words do; a font's huge advances must not turn
// into undefined arithmetic.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
}  // namespace

// Returns the right edge in pixels of the last glyph found, not the pen's final position.
// Characters without a glyph are skipped and take no width. A face must already be selected.
int32_t CFontFusion::measure(const uint16_t* text, int32_t count) {
    int32_t pen = 0;  // 16.16
    int32_t right = 0;
    for (int32_t i = 0; i < count && text[i] != 0; ++i) {
        const FE_Glyph* g = FE_GetGlyph(mScaler, text[i]);
        if (g == nullptr) continue;
        // The shift turns the 16.16 pen into 1/64 pixels, the unit of g->left. A pen at 10.5
        // pixels gives 672; with left 32 that is 704 / 64 = 11, and a width of 7 puts the edge at
        // 18.
        right = ((pen >> 10) + g->left) / 64 + g->width;
        pen = WrapAdd(pen, g->advanceX);
    }
    return right;
}

// Selects the face but sets no size, so the result is in the scale that face was last given: 12
// pixels after addFont, or that of its latest selectFont.
int32_t CFontFusion::MeasureTextX(const uint16_t* text, int32_t font) {
    if (text == nullptr) return 0;
    if (font != mCurrentFont || mScaler == nullptr) {
        FE_Face* face = getFace(font);
        if (face == nullptr) return 0;
        mScaler = face;
        mCurrentFont = font;
    }
    int32_t n = 0;
    while (text[n] != 0) ++n;
    return measure(text, n);
}

// Lays text out and, when bitmap is not null, draws it; a null bitmap gives the measurements
// alone. On entry width and height are the texture's size, and on a normal return they hold the
// extent used. The result is the number of lines, including those skipped before firstLine.
int32_t CFontFusion::renderString(int32_t font, const uint16_t* text, int32_t pointSize, int32_t& width,
                                  int32_t& height, uint8_t* bitmap, bool wordWrap, int32_t boxWidth,
                                  int32_t alignment, int32_t firstLine) {
    // A font never added renders nothing.
    if (text == nullptr || !selectFont(font, pointSize)) {
        width = height = 0;
        return 0;
    }
    const int32_t textureWidth = width;
    const int32_t widthLimit = width < boxWidth ? width : boxWidth;
    const int32_t heightLimit = height;
    // Four pixels are held back for a margin of two on either side, matching the +2 in the pen's
    // start below.
    const int32_t wrapWidth = widthLimit - 4;
    const FE_Metrics m = FE_GetMetrics(mScaler);
    const int32_t lineAdvance = m.ascender - m.descender + m.lineGap / 3;  // 16.16
    int32_t penY = m.ascender + 0x28000;                                  // + 2.5 pixels

    // The bitmap's place inside its tile: the first texel row and byte.
    uint8_t* tiles = nullptr;
    int32_t originX = 0, originY = 0;
    const int32_t tilesPerRow = textureWidth / 8;
    if (bitmap != nullptr) {
        // The bitmap may begin inside a 32-byte tile, and its low five address bits say where. An
        // offset of 13 means row 3 (13 / 4) and column 2 (13 % 4 * 2), so drawing counts from the
        // tile's start with that origin added. This relies on tiles being aligned to 32 bytes.
        const int32_t offset = static_cast<int32_t>(reinterpret_cast<uintptr_t>(bitmap) & 31u);
        tiles = bitmap - offset;
        originY = offset / 4;
        originX = (offset % 4) * 2;
    }

    uint16_t line[1024];
    int32_t measuredW = 0, measuredH = 0;
    int32_t lines = 0;
    int32_t i = 0;
    bool done = false;
    while (!done) {
        // Collect one line.
        int32_t n = 0;
        for (;;) {
            int32_t consumed = 0;
            // The line gathered so far is still laid out after this, so empty text counts as one
            // line and a trailing break adds an empty last one.
            if (text[i] == 0) {
                done = true;
                break;
            }
            if (LineBreakAt(text + i, consumed)) {
                i += consumed;
                break;
            }
            if (n >= 1023) break;  // a line longer than the buffer goes on in the next
            const uint16_t c = text[i];
            if (!wordWrap) {
                line[n++] = c;
                ++i;
                continue;
            }
            if (c == ' ') {
                // The space and the word after it, which ends at a break, the end or a space that does
                // not stand before '!' or '?'.
                const int32_t start = n;
                // The word is added on trial, and i moves past it only if it fits. In "Go now !"
                // the trial after "Go" takes " now !" whole, so the mark cannot be parted from its
                // word.
                int32_t j = i;
                line[n++] = text[j++];
                while (n < 1023 && text[j] != 0 && !LineBreakAt(text + j, consumed) &&
                       !(text[j] == ' ' && text[j + 1] != '!' && text[j + 1] != '?'))
                    line[n++] = text[j++];
                line[n] = 0;
                if (measure(line, n) + 2 < wrapWidth) {
                    i = j;
                    continue;
                }
                n = start;  // the line ends at the space, which is dropped
                ++i;
                break;
            }
            line[n++] = c;
            line[n] = 0;
            // This path also handles a word too long for a line, which is split between
            // characters. The character that overflowed is removed but i stays on it, so it opens
            // the next line.
            if (measure(line, n) >= wrapWidth) {
                --n;
                // Without this return i would never advance and the loop would not end. Width and
                // height keep the values the caller passed in.
                if (n == 0) return lines;  // one character alone does not fit: stop here
                break;
            }
            ++i;
        }
        line[n] = 0;

        // Lay the line out.
        ++lines;
        // Skipped lines are counted but do not move the pen down, so line firstLine is drawn at
        // the top.
        if (lines < firstLine) continue;
        const int32_t w = measure(line, n);
        int32_t offset = 0;
        if (alignment == kAlignRight) offset = boxWidth - 4 - w;
        else if (alignment == kAlignCentre) offset = (boxWidth - 4 - w) / 2;
        if (offset < 0) offset = 0;
        int32_t penX = (offset + 2) << 16;
        for (int32_t k = 0; k < n; ++k) {
            const uint16_t c = line[k];
            const FE_Glyph* g = FE_GetGlyph(mScaler, c);
            if (g == nullptr) continue;
            const int32_t left = ((penX >> 10) + g->left) / 64;
            int32_t top = ((penY >> 10) - g->top) / 64;
            if (top < 0) top = 0;
            int32_t gw = g->width;
            int32_t gh = g->height;
            // Clips to the limits. A glyph lying wholly beyond one gets a size of zero or less,
            // which the test before drawing rejects.
            if (left + gw > widthLimit) gw = widthLimit - left;
            if (top + gh > heightLimit) gh = heightLimit - top;
            if (left + gw > measuredW) measuredW = left + gw;
            if (top + gh > measuredH) measuredH = top + gh;
            // '|', '_' and the character right after a '|' are not drawn, yet they still advance
            // the pen and count towards the measured size.
            const bool ink = c != '|' && c != '_' && !(k > 0 && line[k - 1] == '|');
            if (tiles != nullptr && ink && gw > 0 && gh > 0) {
                const int32_t firstColumn = left < 0 ? -left : 0;  // columns left of 0 are clipped
                for (int32_t row = 0; row < gh; ++row) {
                    // Rows are spaced by the glyph's full width, not by the clipped gw.
                    const uint8_t* src = g->coverage + static_cast<int64_t>(row) * g->width;
                    for (int32_t col = firstColumn; col < gw; ++col) {
                        // Capped at 127 to stay within the 128-entry table. Coverage 8 looks up 64
                        // and becomes nibble 8; full coverage looks up 127 and becomes 15.
                        const uint8_t cov = src[col] > 127 ? 127 : src[col];
                        const int32_t t = gamaCorrectTable[cov];
                        const uint8_t v = static_cast<uint8_t>(t >= 128 ? 15 : t / 8);
                        if (v != 0) PutNibble(tiles, tilesPerRow, originX + left + col, originY + top + row, v);
                    }
                }
            }
            penX = WrapAdd(penX, g->advanceX);
            penY = WrapAdd(penY, g->advanceY);
        }
        // An empty line is counted but takes no height.
        if (n > 0) penY = WrapAdd(penY, lineAdvance);
    }

    if (measuredW > 0) {
        // Adds a margin of 2 without passing the limit: with a limit of 128, 100 becomes 102 and
        // 127 becomes 128.
        measuredW = measuredW + 2 < widthLimit ? measuredW + 2 : (measuredW > widthLimit ? measuredW : widthLimit);
        measuredH = measuredH + 2 < heightLimit ? measuredH + 2 : (measuredH > heightLimit ? measuredH : heightLimit);
    } else {
        measuredW = 0;
        measuredH = 0;
    }
    width = measuredW;
    height = measuredH;
    return lines;
}

// ---- Font names ------------------------------------------------------------------------------------------

ZifAuxFontList::ZifAuxFontList() { Append("_sans", kFontTypeBitmap, 6); }

ZifAuxFontList::~ZifAuxFontList() {
    if (mRecords != nullptr) ZifHostFreeSize(mRecords, sizeof(FontNameType) * static_cast<size_t>(mCapacity));
}

// Capacity goes 8, 16, 32 and so on. If the allocation fails, the name is dropped and the existing
// records stay as they were.
void ZifAuxFontList::Append(const char* name, eFontType type, int32_t id) {
    if (mCount == mCapacity) {
        const int32_t capacity = mCapacity == 0 ? 8 : mCapacity * 2;
        auto* grown = static_cast<FontNameType*>(ZifHostAlloc(sizeof(FontNameType) * static_cast<size_t>(capacity)));
        if (grown == nullptr) {
            Diag_Printf("ZifAuxFontList: no memory for the font name \"%.64s\"", name);
            return;
        }
        if (mRecords != nullptr) {
            std::memcpy(grown, mRecords, sizeof(FontNameType) * static_cast<size_t>(mCount));
            // The size given back is that of the whole allocation, hence the capacity and not the
            // count.
            ZifHostFreeSize(mRecords, sizeof(FontNameType) * static_cast<size_t>(mCapacity));
        }
        mRecords = grown;
        mCapacity = capacity;
    }
    FontNameType& r = mRecords[mCount++];
    std::memset(r.name, 0, sizeof r.name);
    // A name of 64 or more characters is stored without a terminator, so readers must bound their
    // comparisons at 64.
    if (name != nullptr) std::memcpy(r.name, name, strnlen(name, sizeof r.name));  // cut at 64, zero-padded
    r.type = type;
    r.id = id;
}

// Enters the font under the names movies may ask for: the two Bold faces are listed as Black, and
// Regular gets a second record, "Quor Sans", with the same id. These comparisons are
// case-sensitive, unlike the lookup.
void ZifAuxFontList::AddFont(const char* name, eFontType type, int32_t id) {
    if (name == nullptr) name = "";
    if (std::strncmp(name, "Quor Sans Bold Italic", 64) == 0) {
        Append("Quor Sans Black Italic", type, id);
    } else if (std::strncmp(name, "Quor Sans Bold", 64) == 0) {
        Append("Quor Sans Black", type, id);
    } else {
        Append(name, type, id);
        if (std::strncmp(name, "Quor Sans Regular", 64) == 0) Append("Quor Sans", type, id);
    }
}

// Finds a record whose name starts with the requested one, ignoring case. An exact match ends the
// search; otherwise the last prefix match wins. A null or unmatched name falls back to record 0
// or, depending on gg.mode, to outline font 0.
int32_t ZifAuxFontList::GetFontIdByName(const char* name, eFontType* type) const {
    const FontNameType* found = nullptr;
    if (name != nullptr) {
        if (strncasecmp(name, "Quor Sans Black", 64) == 0) name = "Quor Sans Condensed Regular";
        else if (strncasecmp(name, "Quor Sans Black Italic", 64) == 0) name = "Quor Sans Condensed Italic";
        const size_t length = strnlen(name, 64);
        for (int32_t i = 0; i < mCount; ++i) {
            const FontNameType& r = mRecords[i];
            if (strncasecmp(r.name, name, length) != 0) continue;
            found = &r;
            if (strnlen(r.name, 64) == length) break;  // the whole name equals it
        }
    }
    if (found == nullptr && mCount > 0) {
        found = &mRecords[0];
        const int32_t state = gg.mode;
        if (state == 1 || (state >= 4 && state <= 8 && mRecords[0].type != kFontTypeOutline)) {
            // Outline font 0, when one was added.
            for (int32_t i = 0; i < mCount; ++i)
                if (mRecords[i].type == kFontTypeOutline && mRecords[i].id == 0) {
                    if (type != nullptr) *type = kFontTypeOutline;
                    return 0;
                }
        }
    }
    // Reached when the list is empty, as after a failed allocation in the constructor; the answer
    // equals the "_sans" record.
    if (found == nullptr) {
        if (type != nullptr) *type = kFontTypeBitmap;
        return 6;
    }
    if (type != nullptr) *type = found->type;
    return found->id;
}

// ---- ZifFontFusion ---------------------------------------------------------------------------------------

ZifFontFusion* ZifFontFusion::Create() {
    void* memory = ZifHostAlloc(sizeof(ZifFontFusion));
    if (memory == nullptr) return nullptr;
    auto* f = new (memory) ZifFontFusion();
    // The cache points at a member of the same object, so the renderer must not be moved or copied
    // bytewise.
    f->mTextCache.mRenderer = &f->mFontFusion;
    return f;
}

void ZifFontFusion::Destroy(ZifFontFusion* renderer) {
    if (renderer == nullptr) return;
    renderer->~ZifFontFusion();
    ZifHostFreeSize(renderer, sizeof(ZifFontFusion));
}

// Modes share cache sizes in pairs, so 4 and 5 both use entry 2. Mode 2 turns into 6, entry 3,
// while GM_Currently_TutorialMode() holds. A mode outside 0..7 changes nothing.
void ZifFontFusion::SetGameMode(int32_t mode) {
    if (mode == 2 && GM_Currently_TutorialMode()) mode = 6;
    if (mode < 0 || mode > 7) return;
    mGameMode = mode;
    const TextureCacheSize& s = kGameModeTextureCacheSizes[mode / 2];
    mTextCache.SetTextureCacheSize(s.width, s.height, s.bits);
}

void ZifFontFusion::AgeTextCache() { mTextCache.Age(); }

int32_t ZifFontFusion::AddFont(const uint8_t* data, uint32_t size) {
    const int32_t index = mFontFusion.addFont(data, size);
    if (index < 0) return -1;
    uint16_t wide[65];
    mFontFusion.getName(index, wide, 1033);
    char name[65];
    int32_t i = 0;
    // Keeps the low byte of each unit, because the name list holds narrow strings.
    for (; i < 64 && wide[i] != 0; ++i) name[i] = static_cast<char>(wide[i] & 0xFF);
    name[i] = 0;
    mFontList.AddFont(name, kFontTypeOutline, index);
    return index;
}

// ---- Stream hooks ----------------------------------------------------------------------------------------

bool FontFusion_CheckResource(Kesto3DChunkHdrS*) { return true; }

// Takes over the chunk: it is freed here if there is no renderer or the font is refused. Once the
// font is added the chunk must stay, since the font record refers to its data.
void FontFusion_ParseResource(TStreamData* chunk) {
    if (chunk == nullptr) return;
    ZifFontFusion* renderer = ZIF::gZifFontFusion;
    if (renderer == nullptr) {
        Diag_Printf("FontFusion: no font renderer; the 'fuse' chunk is dropped");
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    if (renderer->AddFont(chunk->data.get(), chunk->dataSize) < 0) {
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    // The font's data stays with its stream record, which the stream support keeps until it closes.
    if (ZifStreamSupport* support = GetZifStreamSupport()) {
        support->mReleaseManager.AddStreamToReleaseLater(chunk);
    } else {
        Diag_Printf("FontFusion: no stream support to keep the 'fuse' chunk; it stays until its arena is freed");
    }
}
