// The text texture cache: each distinct outline text is rendered once into a spot of one shared I4
// texture and drawn every frame as a single textured rectangle. Placement tries the three sides of each
// cached text; when the texture is full, the least recently drawn texts of the lowest states are
// overwritten first, and as a last resort everything else is evicted. When the runtime's heap runs out,
// the cached texts no handle holds are freed (ZifHostAlloc asks for it before it gives up).
//
// Element states: 1 new; 2 placed and aged; 3 placed but not rendered, or its text freed; 4 rendered and
// not drawn since; 5 and 6 drawn since it was last rendered (ageing takes 6 to 5 and 5 to 4).
#pragma once

#include <cstdint>

#include "graphics/DisplayStates.h"

class CFontFusion;

// A text's settings: what measuring and rendering take.
struct ZifTextData {
    uint32_t fontWord;  // bits 24 to 27 set: outline font index in the low bits; else a bitmap font
    float pointSize;
    int32_t width;
    int32_t height;
    int32_t boxWidth;
    int32_t alignment;
    int32_t wordWrap;
    int32_t firstLine;
    int32_t multiline;
    char* text;  // owned, UTF-8
};

constexpr uint32_t kZifOutlineFontBits = 0x0F000000;

struct ZifTextCacheElem;

// Counted text settings shared by every text handle with equal settings and text.
class ZifShareTextData {
public:
    // New share data with the defaults (size 18, 512 x 512, box 512, left, wrapped, multiline, no text)
    // and a count of 1, or null without memory.
    static ZifShareTextData* Create();

    virtual void AddRef();
    virtual void Release();
    virtual ~ZifShareTextData();

    bool Equals(const ZifShareTextData& other) const;
    bool IsOutline() const { return (data.fontWord & kZifOutlineFontBits) == kZifOutlineFontBits; }
    // Replaces the text by a copy; false (text unchanged) without memory.
    bool SetText(const char* text);

    ZifTextData data;
    ZifTextCacheElem* element = nullptr;
    int32_t refCount = 1;
};

struct ZifTextCacheElem {
    ZifShareTextData* share;  // counted
    int32_t state;
    int32_t x, y, width, height;
    ZifTextCacheElem* prev;
    ZifTextCacheElem* next;
};

// The cache texture.
struct DrawTextRender {
    TX_STextureHeader header;
    uint32_t format;
    int32_t width;
    int32_t height;
    uint8_t* texels;

    // Makes written texels visible to the graphics processor.
    void ReleaseTextureData(int32_t x, int32_t y, int32_t width, int32_t height);
};

struct DrawTextRenderBase {
    // Draws the cached rectangle as one textured quad when the mask operation lets it.
    static void RenderSprite(const float matrix[4][4], float topLeft[4], float bottomRight[4], const float uvTopLeft[2],
                             const float uvBottomRight[2], uint32_t colour, int32_t maskOperation);
};

extern int32_t TEXTURE_CACHE_WIDTH;
extern int32_t TEXTURE_CACHE_HEIGHT;
extern int32_t TEXTURE_CACHE_BITDEPTH;
extern float ONE_OVER_TEXTURE_CACHE_WIDTH;
extern float ONE_OVER_TEXTURE_CACHE_HEIGHT;

struct TextureCacheSize {
    int32_t width, height, bits;
};
extern const TextureCacheSize kGameModeTextureCacheSizes[4];

constexpr int32_t kZifTextCacheMaxElements = 180;

class ZifTextCacheManager {
public:
    ZifTextCacheManager();
    ~ZifTextCacheManager();
    ZifTextCacheManager(const ZifTextCacheManager&) = delete;
    ZifTextCacheManager& operator=(const ZifTextCacheManager&) = delete;

    void SetTextureCacheSize(int32_t width, int32_t height, int32_t bits);
    void ClearTextCache();
    // Frees every cached text that no text handle holds any more (the cache's reference is its last):
    // the memory of freed texts goes back to the runtime when it runs short. Their texels stay, unused.
    // The number of texts freed.
    int32_t FreeUnheldTexts();
    // The element of the share data: its back pointer, else the first equal one; null when none.
    ZifTextCacheElem* FindElement(ZifShareTextData* share) const;
    // As FindElement, else a new element at the head (state 1, spot (2, 1), 0 x 0); null without memory.
    ZifTextCacheElem* FindOrMakeElement(ZifShareTextData* share);
    bool RenderTextAsset(ZifTextCacheElem* element, float topLeft[4], float bottomRight[4], const float matrix[4][4],
                         uint32_t colour, bool anchorBottom, int32_t maskOperation, bool draw);
    bool PreRenderTextAsset(ZifTextCacheElem* element);
    bool FindSpotForText(ZifTextCacheElem* element);
    // 0 no, 1 placed, 2 placed in other's place.
    int32_t AssignSpot(ZifTextCacheElem* element, ZifTextCacheElem* other, int32_t side, int32_t threshold);
    bool GetSpotPosition(const ZifTextCacheElem* other, int32_t side, int32_t width, int32_t height, int32_t& x,
                         int32_t& y) const;
    void Age();

    ZifTextCacheElem* head() const { return mHead; }
    int32_t count() const { return mCount; }
    DrawTextRender& texture() { return mTexture; }
    // The renderer that renders new texts; set by the owner.
    CFontFusion* mRenderer = nullptr;

private:
    void Unlink(ZifTextCacheElem* e);
    void PushHead(ZifTextCacheElem* e);
    void Remove(ZifTextCacheElem* e);
    bool Overlaps(int32_t x, int32_t y, int32_t w, int32_t h, const ZifTextCacheElem* e) const;
    bool RenderNew(ZifTextCacheElem* element);

    ZifTextCacheElem* mHead = nullptr;
    ZifTextCacheElem* mTail = nullptr;
    DrawTextRender mTexture{};
    int32_t mCount = 0;
};

// UTF-8 to zero-terminated UTF-16, at most `capacity` units with the terminator (the text is cut there).
void UTF8ToUNICODE(const char* utf8, uint16_t* out, int32_t capacity = 1024);
// The one conversion buffer of the outline renderer's callers.
extern uint16_t kUnicode[1024];
