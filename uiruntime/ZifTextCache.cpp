/*
 * Keeps rendered texts in one shared 4-bit texture, so that a text is rasterised once and then
 * drawn as a sprite. FindOrMakeElement ties a text's share data to a cache element;
 * RenderTextAsset has RenderNew measure a new text, place it with FindSpotForText and write its
 * texels. The list runs from the most recently used element at the head to the oldest at the tail,
 * and an element's state tells how readily its spot is given up. Rendering fails until there is a
 * renderer and SetTextureCacheSize has provided the texture.
 */
#include "uiruntime/ZifTextCache.h"

#include <cstring>
#include <new>

#include "core/GolfAllocator.h"
#include "core/UVecFltGC.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Primitives.h"
#include "platform/base/Diag.h"
#include "platform/gx/GX.h"
#include "platform/os/OS.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifFontFusion.h"
#include "uiruntime/ZifRenderer.h"

// The size in force, used for placing texts and for texel addresses. SetTextureCacheSize changes
// all five values together, since the reciprocals turn texel positions into texture coordinates.
int32_t TEXTURE_CACHE_WIDTH = 512;
int32_t TEXTURE_CACHE_HEIGHT = 256;
int32_t TEXTURE_CACHE_BITDEPTH = 8;
float ONE_OVER_TEXTURE_CACHE_WIDTH = 1.0f / 512.0f;
float ONE_OVER_TEXTURE_CACHE_HEIGHT = 1.0f / 256.0f;

// Width, height and bits per texel. The 4 bits match the GX_TF_I4 format that SetTextureCacheSize
// gives the texture; 1024 x 512 takes 262144 bytes.
const TextureCacheSize kGameModeTextureCacheSizes[4] = {
    {1024, 512, 4},
    {512, 256, 4},
    {512, 512, 4},
    {512, 512, 4},
};

// One scratch buffer for all texts: it holds the text being rendered, and the next conversion
// overwrites it. It has room for 1023 units and the terminator.
uint16_t kUnicode[1024];

// ---- UTF-8 ------------------------------------------------------------------------------------------------

void UTF8ToUNICODE(const char* utf8, uint16_t* out, int32_t capacity) {
    if (out == nullptr || capacity <= 0) return;
    int32_t n = 0;
    auto put = [&](uint16_t u) {
        // The last unit is kept for the terminator, so the write after the loop stays in bounds
        // even when the text is cut.
        if (n >= capacity - 1) return false;
        out[n++] = u;
        return true;
    };
    const uint8_t* s = reinterpret_cast<const uint8_t*>(utf8 != nullptr ? utf8 : "");
    auto cont = [](uint8_t b) { return b >= 0x80 && b <= 0xBF; };
    bool cut = false;
    while (*s != 0 && !cut) {
        const uint8_t b0 = s[0];
        if (b0 <= 0x7F) {
            cut = !put(b0);
            s += 1;
        } else if (b0 >= 0xC0 && b0 <= 0xDF) {
            // A broken sequence ends the text here, with what was converted so far. The terminator
            // is no continuation byte either, so a sequence cut short by the end is not read past
            // it.
            if (!cont(s[1])) break;
            uint16_t u = static_cast<uint16_t>(((b0 & 0x1F) << 6) | (s[1] & 0x3F));
            // These two code points are the Windows-1252 positions of the oe ligature and the
            // trade mark sign, so they are mapped to the Unicode characters. The bytes C2 99 give
            // 0x99 and thus 0x2122.
            if (u == 0x9C) u = 0x0153;
            else if (u == 0x99) u = 0x2122;
            cut = !put(u);
            s += 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (!cont(s[1]) || !cont(s[2])) break;
            cut = !put(static_cast<uint16_t>(((b0 & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F)));
            // Reached only where a character should start: a lone byte 0x85, the Windows-1252
            // ellipsis, becomes three full stops.
            s += 3;
        } else if (b0 == 0x85) {
            cut = !put('.') || !put('.') || !put('.');
            s += 1;
        } else {
            // Any other lead byte, such as that of a four-byte sequence, shows one question mark
            // and ends the text.
            put('?');
            break;
        }
    }
    if (cut) Diag_Printf("UTF8ToUNICODE: the text is longer than %d units and is cut", capacity - 1);
    out[n] = 0;
}

// ---- Share data -----------------------------------------------------------------------------------------

ZifShareTextData* ZifShareTextData::Create() {
    void* memory = ZifHostAlloc(sizeof(ZifShareTextData));
    if (memory == nullptr) {
        Diag_Printf("ZifShareTextData: no memory");
        return nullptr;
    }
    auto* s = new (memory) ZifShareTextData();
    s->data = ZifTextData{0, 18.0f, 512, 512, 512, 0, 1, 0, 1, nullptr};
    return s;
}

void ZifShareTextData::AddRef() { ++refCount; }

// The last holder's call destroys the object and gives its memory back to the host allocator, so
// the object must come from Create and may not be touched afterwards.
void ZifShareTextData::Release() {
    if (--refCount > 0) return;
    this->~ZifShareTextData();
    ZifHostFreeSize(this, sizeof(ZifShareTextData));
}

ZifShareTextData::~ZifShareTextData() {
    // The size of the block is worked out from the text itself, so a text must not be shortened in
    // place after SetText.
    if (data.text != nullptr) ZifHostFreeSize(data.text, std::strlen(data.text) + 1);
    data.text = nullptr;
}

// Copies before it frees the old text: a failure keeps the old text, and the argument may be that
// text. Null is not accepted.
bool ZifShareTextData::SetText(const char* text) {
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(ZifHostAlloc(n));
    if (copy == nullptr) {
        Diag_Printf("ZifShareTextData: no memory for a text of %zu bytes", n);
        return false;
    }
    std::memcpy(copy, text, n);
    if (data.text != nullptr) ZifHostFreeSize(data.text, std::strlen(data.text) + 1);
    data.text = copy;
    return true;
}

bool ZifShareTextData::Equals(const ZifShareTextData& o) const {
    if (this == &o) return true;
    const ZifTextData& a = data;
    const ZifTextData& b = o.data;
    if (a.fontWord != b.fontWord || a.pointSize != b.pointSize || a.width != b.width || a.height != b.height ||
        a.boxWidth != b.boxWidth || a.alignment != b.alignment || a.firstLine != b.firstLine ||
        a.wordWrap != b.wordWrap || a.multiline != b.multiline)
        return false;
    // Covers the same block and two null texts; a null text does not equal an empty one.
    if (a.text == b.text) return true;
    return a.text != nullptr && b.text != nullptr && std::strcmp(a.text, b.text) == 0;
}

// ---- The cache texture ---------------------------------------------------------------------------------

void DrawTextRender::ReleaseTextureData(int32_t x, int32_t y, int32_t w, int32_t h) {
    // An I4 tile is 8 x 8 texels in 32 bytes, and the tiles of one tile row lie side by side in
    // memory, so each tile row is one range to store. With x = 8 and w = 20 the tiles are 1 to 28
    // / 8 = 3, which makes 96 bytes per row.
    if (texels != nullptr && width > 0) {
        if (x < 0) x = 0;
        if (y < 0) y = 0;
        const int32_t tilesPerRow = width / 8;
        const int32_t firstTile = x / 8;
        int32_t lastTile = (x + w) / 8;
        if (lastTile >= tilesPerRow) lastTile = tilesPerRow - 1;
        for (int32_t row = y / 8; row <= (y + h) / 8 && row < height / 8; ++row)
            DCStoreRangeNoSync(texels + (static_cast<int64_t>(row) * tilesPerRow + firstTile) * 32,
                               static_cast<uint32_t>((lastTile - firstTile + 1) * 32));
    }
    // The stores above do not wait, so this sync makes sure they are done before the graphics
    // processor's texture cache is dropped and it reads the new texels.
    PPCSync();
    GXInvalidateTexAll();
}

// Draws one rectangle of the cache texture, unless the masking operation rules it out. Only two
// opposite corners go through the matrix, so the sprite stays parallel to the axes.
void DrawTextRenderBase::RenderSprite(const float matrix[4][4], float topLeft[4], float bottomRight[4],
                                      const float uvTopLeft[2], const float uvBottomRight[2], uint32_t colour,
                                      int32_t maskOperation) {
    if (!ZIF_MaskingOperation(maskOperation)) return;
    // The colour word holds alpha, red, green and blue from the top byte down. 0xFFFFFFFF gives
    // 0.75 for each colour part and 0.5 for alpha, which the step further down lifts to 0.503937
    // when no colour transform applies.
    float c[4] = {static_cast<float>((colour >> 16) & 0xFF) / 340.0f, static_cast<float>((colour >> 8) & 0xFF) / 340.0f,
                  static_cast<float>(colour & 0xFF) / 340.0f, static_cast<float>(colour >> 24) / 510.0f};
    float tl[4], br[4];
    UVecFltGC_mat44fltMultiply(matrix, topLeft, tl);
    UVecFltGC_mat44fltMultiply(matrix, bottomRight, br);
    if (!ZIF::gCurrentColorTransfIsIdentity) {
        for (int k = 0; k < 4; ++k) {
            // The transform holds four factors followed by four offsets; the result is clamped to
            // 0 to 1.
            float v = ZIF::gCurrentColourTransform[k] * c[k] + ZIF::gCurrentColourTransform[4 + k];
            c[k] = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        }
    }
    if (c[3] >= 0.49615f) c[3] = 0.503937f;
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    for (int k = 0; k < 4; ++k) pr->Colour[k] = c[k];
    DS_vFlushStateChanges();
    float positions[2][4];
    float uvs[2][4];
    ZifCreate2DRect(positions, uvs, tl[0], tl[1], br[0], br[1], 0.0f);
    // Set after ZifCreate2DRect, which is handed the same array, so that the cache coordinates are
    // the ones that count.
    uvs[0][0] = uvTopLeft[0];
    uvs[0][1] = uvTopLeft[1];
    uvs[1][0] = uvBottomRight[0];
    uvs[1][1] = uvBottomRight[1];
    PR_vAddPrimsToDisplayList(PR_SPRITES, positions, nullptr, uvs, 2);
}

// ---- The manager ---------------------------------------------------------------------------------------

ZifTextCacheManager::ZifTextCacheManager() = default;

ZifTextCacheManager::~ZifTextCacheManager() {
    ClearTextCache();
    if (mTexture.texels != nullptr) gGolfAllocator.Free(mTexture.texels, 0);
    mTexture.texels = nullptr;
}

// Does nothing when the size is unchanged and the texture exists; after a failed allocation the
// same call tries again. The old texels are freed before the new ones are allocated, so both need
// not fit at once.
void ZifTextCacheManager::SetTextureCacheSize(int32_t width, int32_t height, int32_t bits) {
    if (width == TEXTURE_CACHE_WIDTH && height == TEXTURE_CACHE_HEIGHT && bits == TEXTURE_CACHE_BITDEPTH &&
        mTexture.texels != nullptr)
        return;
    TEXTURE_CACHE_WIDTH = width;
    TEXTURE_CACHE_HEIGHT = height;
    TEXTURE_CACHE_BITDEPTH = bits;
    ONE_OVER_TEXTURE_CACHE_WIDTH = 1.0f / static_cast<float>(width);
    ONE_OVER_TEXTURE_CACHE_HEIGHT = 1.0f / static_cast<float>(height);
    if (mTexture.texels != nullptr) {
        // The graphics processor may still read the old texels.
        Displ_WaitTilLastFrameFinished();
        gGolfAllocator.Free(mTexture.texels, 0);
    }
    const uint32_t bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * static_cast<uint32_t>(bits) / 8;
    mTexture.texels = static_cast<uint8_t*>(gGolfAllocator.Alloc(bytes, QV::TagValuePair(QV::kTagAlignment, 32)));
    mTexture.width = width;
    mTexture.height = height;
    mTexture.format = GX_TF_I4;
    if (mTexture.texels == nullptr) {
        Diag_Printf("ZifTextCacheManager: no memory for a %d x %d text cache; outline texts use the bitmap fonts",
                    width, height);
    } else {
        std::memset(mTexture.texels, 0xFF, bytes);
        GXInitTexObj(&mTexture.header.TexObj, mTexture.texels, static_cast<uint16_t>(width),
                     static_cast<uint16_t>(height), GX_TF_I4, GX_CLAMP, GX_CLAMP, GX_FALSE);
        mTexture.header.bHasTlut = 0;
    }
    // The elements' positions belong to the old texture, so all texts must be rendered anew.
    ClearTextCache();
}

// The element must be in the list: one without neighbours is taken for the only entry, and both
// ends would become null. mCount stays as it is, because RenderTextAsset relinks the element at
// once.
void ZifTextCacheManager::Unlink(ZifTextCacheElem* e) {
    if (e->prev != nullptr) e->prev->next = e->next;
    else mHead = e->next;
    if (e->next != nullptr) e->next->prev = e->prev;
    else mTail = e->prev;
    e->prev = e->next = nullptr;
}

void ZifTextCacheManager::PushHead(ZifTextCacheElem* e) {
    e->prev = nullptr;
    e->next = mHead;
    if (mHead != nullptr) mHead->prev = e;
    mHead = e;
    if (mTail == nullptr) mTail = e;
}

void ZifTextCacheManager::Remove(ZifTextCacheElem* e) {
    Unlink(e);
    if (e->share != nullptr) {
        // The back pointer goes before Release, which may destroy the share data. It is cleared
        // only if it names this element, so that FindElement never returns freed memory through
        // it.
        if (e->share->element == e) e->share->element = nullptr;
        e->share->Release();
    }
    ZifHostFreeSize(e, sizeof(ZifTextCacheElem));
    --mCount;
}

void ZifTextCacheManager::ClearTextCache() {
    while (mHead != nullptr) Remove(mHead);
    mCount = 0;
}

int32_t ZifTextCacheManager::FreeUnheldTexts() {
    int32_t freed = 0;
    for (ZifTextCacheElem* e = mHead; e != nullptr;) {
        // Remove frees the element, so its successor is read first.
        ZifTextCacheElem* next = e->next;
        // A count of 1 is the reference taken in FindOrMakeElement: nobody but the cache holds the
        // text any more.
        if (e->share == nullptr || e->share->refCount <= 1) {
            Remove(e);
            ++freed;
        }
        e = next;
    }
    return freed;
}

// Lowers the protection of texts that are no longer drawn. A drawn text has state 6; two calls
// without another draw bring it to 4, where it stays. State 3 drops to 2, the first level that
// FindSpotForText gives up.
void ZifTextCacheManager::Age() {
    for (ZifTextCacheElem* e = mHead; e != nullptr; e = e->next) {
        if (e->state >= 5) --e->state;
        else if (e->state == 3) e->state = 2;
    }
}

ZifTextCacheElem* ZifTextCacheManager::FindElement(ZifShareTextData* share) const {
    if (share == nullptr) return nullptr;
    // The direct link saves the search. Without it, share data with equal contents finds the
    // element made for another one, so equal texts use a single spot.
    if (share->element != nullptr) return share->element;
    for (ZifTextCacheElem* e = mHead; e != nullptr; e = e->next)
        if (e->share != nullptr && e->share->Equals(*share)) return e;
    return nullptr;
}

ZifTextCacheElem* ZifTextCacheManager::FindOrMakeElement(ZifShareTextData* share) {
    if (share == nullptr) return nullptr;
    if (ZifTextCacheElem* e = FindElement(share)) return e;
    void* memory = ZifHostAlloc(sizeof(ZifTextCacheElem));
    if (memory == nullptr) {
        Diag_Printf("ZifTextCacheManager: no memory for a cache element; the text uses a bitmap font");
        return nullptr;
    }
    auto* e = new (memory) ZifTextCacheElem{share, 1, 2, 1, 0, 0, nullptr, nullptr};
    // The cache's own hold on the share data, given back in Remove.
    share->AddRef();
    PushHead(e);
    ++mCount;
    return e;
}

// Gives the candidate position next to another element: side 1 is to its right, 2 below it at the
// left edge, 3 straight below it, 4 its own place. The gaps of two columns and one row are the
// margin that RenderNew clears: beside a text at x = 2 with width 30 the next starts at 34, and
// its margin at 32. False when the text would leave the texture.
bool ZifTextCacheManager::GetSpotPosition(const ZifTextCacheElem* other, int32_t side, int32_t width, int32_t height,
                                          int32_t& x, int32_t& y) const {
    switch (side) {
    case 1:
        x = other->x + other->width + 2;
        y = other->y;
        break;
    case 2:
        x = 2;
        y = other->y + other->height + 1;
        break;
    case 3:
        // At the left edge this would be the same position as side 2.
        if (other->x == 2) return false;
        x = other->x;
        y = other->y + other->height + 1;
        break;
    case 4:
        x = other->x;
        y = other->y;
        break;
    default:
        return false;
    }
    return x + width <= TEXTURE_CACHE_WIDTH && y + height <= TEXTURE_CACHE_HEIGHT;
}

bool ZifTextCacheManager::Overlaps(int32_t x, int32_t y, int32_t w, int32_t h, const ZifTextCacheElem* e) const {
    // Edges that only touch do not overlap: a text at x = 2 with width 10 leaves x = 12 free.
    // Margins are not counted.
    return x < e->x + e->width && e->x < x + w && y < e->y + e->height && e->y < y + h;
}

// Tries one position and returns 0 when it is unusable, 1 when only elements with a state up to
// the threshold may lie there, and 2 when the text fits inside the other element's spot. It
// removes nothing: the caller must remove the elements that are overwritten.
int32_t ZifTextCacheManager::AssignSpot(ZifTextCacheElem* element, ZifTextCacheElem* other, int32_t side,
                                        int32_t threshold) {
    int32_t x = 0, y = 0;
    if (!GetSpotPosition(other, side, element->width, element->height, x, y)) return 0;
    int32_t result = 0;
    // A text within a spot that is being given up cannot reach past it, so no other element needs
    // checking.
    if (side == 4 && other->state <= threshold && other->width >= element->width && other->height >= element->height) {
        result = 2;
    } else {
        for (ZifTextCacheElem* e = mHead; e != nullptr; e = e->next)
            if (e != element && e->state > threshold && Overlaps(x, y, element->width, element->height, e)) return 0;
        result = 1;
    }
    // Two texels share a byte, so an even column lets the text start on a whole byte, as the
    // address passed to renderString requires.
    element->x = x & ~1;
    element->y = y;
    element->state = 3;
    return result;
}

// Finds room in rising order of cost: free space beside other texts, then spots of texts with low
// states, and at last the whole texture. Elements may be removed on the way, so pointers to other
// elements are not valid after the call. False only when the text is too large even for an empty
// texture.
bool ZifTextCacheManager::FindSpotForText(ZifTextCacheElem* element) {
    // The margin at the left and top is taken off: in a 512 wide texture 510 texels fit, from
    // column 2 to 511.
    if (element->width > TEXTURE_CACHE_WIDTH - 2 || element->height > TEXTURE_CACHE_HEIGHT - 1) return false;
    bool alone = true;
    for (ZifTextCacheElem* e = mHead; e != nullptr && alone; e = e->next) alone = e == element;
    if (alone) {
        element->x = 2;
        element->y = 1;
        element->state = 3;
        return true;
    }
    element->state = 0;
    // With the list full this pass is skipped, so that a new text has to replace an old one.
    if (mCount < kZifTextCacheMaxElements) {
        for (ZifTextCacheElem* o = mHead; o != nullptr; o = o->next) {
            if (o == element) continue;
            for (int32_t side = 1; side <= 3; ++side)
                if (AssignSpot(element, o, side, 0) != 0) return true;
        }
    }
    // Texts with the lowest states go first and, among these, the least recently used, since the
    // search starts at the tail. At threshold 4 a text with state 5 or 6 still blocks a spot.
    for (int32_t threshold = 2; threshold <= 7; ++threshold) {
        for (ZifTextCacheElem* o = mTail; o != nullptr; o = o->prev) {
            if (o == element || o->state > threshold) continue;
            const int32_t r = AssignSpot(element, o, 4, threshold);
            if (r == 0) continue;
            if (r == 2) {
                Remove(o);
            } else {
                // The new text reaches beyond the other element's spot, so every element it covers
                // has to go; AssignSpot has made sure that none of them is above the threshold.
                for (ZifTextCacheElem* e = mHead; e != nullptr;) {
                    ZifTextCacheElem* next = e->next;
                    if (e != element && e->state <= threshold &&
                        Overlaps(element->x, element->y, element->width, element->height, e))
                        Remove(e);
                    e = next;
                }
            }
            return true;
        }
    }
    // No existing position leaves enough room: a text 300 wide does not fit at x = 300 in 512
    // columns. Emptying the list always makes room, as the size was checked at the start.
    for (ZifTextCacheElem* e = mHead; e != nullptr;) {
        ZifTextCacheElem* next = e->next;
        if (e != element) Remove(e);
        e = next;
    }
    element->x = 2;
    element->y = 1;
    element->state = 3;
    return true;
}

// Renders in two passes: the first, without a destination, gives the size that the search for a
// spot needs, and the second writes the texels. On failure the caller gets false and the element
// stays in the list.
bool ZifTextCacheManager::RenderNew(ZifTextCacheElem* element) {
    ZifShareTextData* share = element->share;
    if (mRenderer == nullptr || mTexture.texels == nullptr || share == nullptr) return false;
    const ZifTextData& d = share->data;
    const int32_t font = static_cast<int32_t>(d.fontWord & 0xF0FFFFFFu);
    UTF8ToUNICODE(d.text, kUnicode, 1024);
    // These go in as limits and come back as the measured size; the second pass therefore starts
    // from fresh copies.
    int32_t w = TEXTURE_CACHE_WIDTH;
    int32_t h = d.height;
    const int32_t size = static_cast<int32_t>(d.pointSize);
    mRenderer->renderString(font, kUnicode, size, w, h, nullptr, d.wordWrap != 0, d.boxWidth, d.alignment, d.firstLine);
    element->width = w;
    element->height = h;
    if (!FindSpotForText(element)) return false;
    // Set only once the text has a place, so that later lookups find the element without a search.
    share->element = element;

    // The spot may have belonged to a text just removed, which the last frame can still be
    // drawing.
    Displ_WaitTilLastFrameFinished();
    // Clear the spot and its margin: two texels left, one row above.
    const int32_t tilesPerRow = TEXTURE_CACHE_WIDTH / 8;
    const int32_t x0 = element->x - 2 < 0 ? 0 : element->x - 2;
    const int32_t y0 = element->y - 1 < 0 ? 0 : element->y - 1;
    const int32_t x1 = element->x + w < TEXTURE_CACHE_WIDTH ? element->x + w : TEXTURE_CACHE_WIDTH - 1;
    const int32_t y1 = element->y + h < TEXTURE_CACHE_HEIGHT ? element->y + h : TEXTURE_CACHE_HEIGHT - 1;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            // Tile, then row of 4 bytes, then byte. With 64 tiles per row texel (10, 9) lies at (1
            // * 64 + 1) * 32 + 1 * 4 + 1 = 2085. An even column is the upper half of its byte, so
            // the mask keeps the other texel.
            uint8_t* b = mTexture.texels + (static_cast<int64_t>(y >> 3) * tilesPerRow + (x >> 3)) * 32 + (y & 7) * 4 +
                         ((x & 7) >> 1);
            *b &= (x & 1) ? 0xF0 : 0x0F;
        }
    uint8_t* at = mTexture.texels + (static_cast<int64_t>(element->y >> 3) * tilesPerRow + (element->x >> 3)) * 32 +
                  (element->y & 7) * 4 + ((element->x & 7) >> 1);
    int32_t rw = TEXTURE_CACHE_WIDTH;
    int32_t rh = d.height;
    UTF8ToUNICODE(d.text, kUnicode, 1024);
    mRenderer->renderString(font, kUnicode, size, rw, rh, at, d.wordWrap != 0, d.boxWidth, d.alignment, d.firstLine);
    // The cleared margin is written back together with the text, hence the shifted corner and the
    // larger size.
    mTexture.ReleaseTextureData(element->x - 2, element->y - 1, w + 2, h + 1);
    element->state = 4;
    return true;
}

// Makes sure the text is in the texture and, if asked, draws it. The corners are also results:
// those that depend on the text's size are overwritten. True with an unlisted state means that
// nothing was drawn or moved.
bool ZifTextCacheManager::RenderTextAsset(ZifTextCacheElem* element, float topLeft[4], float bottomRight[4],
                                          const float matrix[4][4], uint32_t colour, bool anchorBottom,
                                          int32_t maskOperation, bool draw) {
    if (element == nullptr) return false;
    switch (element->state) {
    case 1:
        if (!RenderNew(element)) return false;
        break;
    case 2:
    case 3:
        // The texels are still there; raising the state protects the spot again without rendering.
        element->state = 4;
        break;
    case 4:
    case 5:
    case 6:
        break;
    default:
        return true;
    }
    if (draw) {
        element->state = 6;
        const float uv0[2] = {static_cast<float>(element->x) * ONE_OVER_TEXTURE_CACHE_WIDTH,
                              static_cast<float>(element->y) * ONE_OVER_TEXTURE_CACHE_HEIGHT};
        // Ends on the last texel, not one past it: x = 2 and width 30 in 512 columns give 2 / 512
        // to 31 / 512.
        const float uv1[2] = {static_cast<float>(element->x + element->width - 1) * ONE_OVER_TEXTURE_CACHE_WIDTH,
                              static_cast<float>(element->y + element->height - 1) * ONE_OVER_TEXTURE_CACHE_HEIGHT};
        if (anchorBottom) {
            // The bottom edge stays and the top follows from the height: bottom 100 and height 20
            // give top 80.
            topLeft[1] = bottomRight[1] - static_cast<float>(element->height);
        } else {
            bottomRight[0] = topLeft[0] + static_cast<float>(element->width);
            bottomRight[1] = topLeft[1] + static_cast<float>(element->height);
        }
        if (anchorBottom) bottomRight[0] = topLeft[0] + static_cast<float>(element->width);
        DrawTextRenderBase::RenderSprite(matrix, topLeft, bottomRight, uv0, uv1, colour, maskOperation);
    }
    // Moving a used element to the head keeps the list in order of use, on which the search from
    // the tail relies.
    Unlink(element);
    PushHead(element);
    return true;
}

// Renders ahead of the first draw. The corners and the matrix are only placeholders, as nothing is
// drawn, and a new text ends in state 4 rather than 6.
bool ZifTextCacheManager::PreRenderTextAsset(ZifTextCacheElem* element) {
    float tl[4] = {0, 0, 0, 1};
    float br[4] = {0, 0, 0, 1};
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    return RenderTextAsset(element, tl, br, identity, 0, false, 0, false);
}
