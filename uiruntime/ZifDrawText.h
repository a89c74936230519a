// Host strings of text fields (host slots 18 to 20) and the text measuring that goes with them. A text
// whose font name maps to an outline font is rendered once into the text cache and drawn as one textured
// rectangle, optionally with a drop shadow; every other text, and an outline text that cannot be cached,
// is drawn each frame with the game's bitmap fonts, broken into lines here.
#pragma once

#include <cstdint>

#include "uiruntime/ZIF.h"
#include "uiruntime/ZifTextCache.h"

struct ZifAllocateStringParameters;
class ZifFontFusion;

// The drawable string behind a text handle.
struct ZifTextAsset {
    ZifShareTextData* share;  // counted
    float left, top, right, bottom;
    uint32_t colour;      // 0xAARRGGBB
    uint32_t styleFlags;  // 1 drop shadow, 2 flush first, 4 anchor at the bottom

    // Fills the handle and its share data from a request.
    void FillFontData(const ZifAllocateStringParameters& request);
};

namespace ZifDrawText {
// Null when the handle or its share data cannot be allocated; drawing and freeing ignore null.
ZifTextHandle* AllocateStringFF(ZifAllocateStringParameters* parameters);
void DeallocateStringFF(ZifTextHandle* handle);
void DrawStringFF(ZifTextHandle* handle, ZifMaskRenderOperation op);
// Draws the string with a bitmap font.
void DrawStringFO(ZifTextHandle* handle, ZifMaskRenderOperation op);
}  // namespace ZifDrawText

// The text layer's scale for a bitmap font at a point size.
float ZifBitmapFontScale(int32_t font, float pointSize);

// Draws a text with a bitmap font at normalised screen position (x, y); colour components 0 to 1.
void ZIF_Draw_Text(char* text, float x, float y, float red, float green, float blue, float alpha, int32_t font,
                   uint32_t textMode, float scaleX, float scaleY, float width, float lineFactor, bool draw);
// Breaks a text into lines no wider than width, draws them when draw is set and measures the block when
// outWidth or outHeight is given; the number of lines. The text is modified during the call and restored.
int32_t Draw_TextWordWrap(char* text, int32_t font, float scaleX, float scaleY, float x, float y, float width,
                          float lineFactor, bool draw, int32_t* outWidth, int32_t* outHeight);

ZifFontFusion* GetFontFusion();
