/*
 * Makes, measures and draws the strings of text fields. AllocateStringFF copies a request into a
 * ZifTextAsset with counted share data, measures it and writes the size back into the request;
 * drawing then needs the handle alone. The font word in the share data picks the route: outline
 * text goes to the text cache, other text through DrawStringFO and ZIF_Draw_Text to
 * Draw_TextWordWrap. That last function both measures and draws and patches its text in place
 * meanwhile, so the text must be writable.
 */
#include "uiruntime/ZifDrawText.h"

#include <bit>
#include <cstring>
#include <new>

#include "core/GLOBALS.h"
#include "core/UVecFltGC.h"
#include "graphics/DisplayStates.h"
#include "graphics/Font.h"
#include "graphics/Primitives.h"
#include "platform/base/Diag.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifFontFusion.h"

namespace {

ZifTextAsset* Asset(ZifTextHandle* h) { return reinterpret_cast<ZifTextAsset*>(h); }

// The drawing matrix: each row of the vertex matrix through the screen scale matrix.
void DrawingMatrix(float out[4][4]) {
    UVecFltGC_mat44fltMultiplyList(ZIF::gScaleMatrix, ZIF::kVertexMatrix, out, 4);
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// A font's line height; font -1 stands for font 6.
float LineHeight(int32_t font) {
    const FO_SFont* f = FO_spGetFont(font == -1 ? 6 : font);
    return f != nullptr ? f->fLineHeight : 0.0f;
}

void FreeAsset(ZifTextAsset* a) {
    if (a->share != nullptr) a->share->Release();
    ZifHostFreeSize(a, sizeof(ZifTextAsset));
}

}  // namespace

ZifFontFusion* GetFontFusion() { return ZIF::gZifFontFusion; }

// Divides the point size by the size at which the font has scale 1: font 0 at 20 points gives 1,
// font 6 at 27 points gives 27 / 18 = 1.5.
float ZifBitmapFontScale(int32_t font, float pointSize) {
    switch (font) {
    case 0: return pointSize / 20.0f;
    case 1: return pointSize / 14.0f;
    case 6: return pointSize / 18.0f;
    default: return pointSize;
    }
}

// ---- Allocation ----------------------------------------------------------------------------------------

void ZifTextAsset::FillFontData(const ZifAllocateStringParameters& r) {
    const int32_t width = static_cast<int32_t>(r.right - r.left);
    const int32_t height = static_cast<int32_t>(r.bottom - r.top);
    eFontType type = kFontTypeBitmap;
    int32_t id = 6;
    if (ZifFontFusion* ff = GetFontFusion()) id = ff->mFontList.GetFontIdByName(r.font, &type);
    // A null or empty text leaves the share data's text as it was, so readers have to check
    // data.text for null.
    if (r.text != nullptr && r.text[0] != 0) share->SetText(r.text);
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
    colour = r.textColour;
    styleFlags = r.styleFlags & 7;
    ZifTextData& d = share->data;
    // The font id and the outline mark share one word. Readers clear bits 24 to 27 with 0xF0FFFFFF
    // to get the id back.
    d.fontWord = static_cast<uint32_t>(id) | (type == kFontTypeOutline ? kZifOutlineFontBits : 0u);
    // The field carries a float's bit pattern, so it is reinterpreted and not converted:
    // 0x41400000 reads as 12.0.
    d.pointSize = std::bit_cast<float>(r.layout36);
    d.width = width;
    d.height = height;
    d.boxWidth = width;
    d.alignment = static_cast<int32_t>(r.layout28);
    d.wordWrap = static_cast<int32_t>(r.wordWrap);
    d.firstLine = r.scroll;
    d.multiline = static_cast<int32_t>(r.multiline);
}

// Measures along the route the font will be drawn by. The request's textWidth and textHeight are
// written only when a handle is returned; an outline text that gets no cache element still has its
// handle, with a size of 0 by 0.
ZifTextHandle* ZifDrawText::AllocateStringFF(ZifAllocateStringParameters* p) {
    if (p == nullptr) return nullptr;
    void* memory = ZifHostAlloc(sizeof(ZifTextAsset));
    if (memory == nullptr) {
        Diag_Printf("ZifDrawText: no memory for a text handle");
        return nullptr;
    }
    auto* a = new (memory) ZifTextAsset{nullptr, 0, 0, 0, 0, 0, 0};
    a->share = ZifShareTextData::Create();
    if (a->share == nullptr) {
        FreeAsset(a);
        return nullptr;
    }
    a->FillFontData(*p);
    ZifShareTextData* share = a->share;
    float w = 0.0f, h = 0.0f;
    if (!share->IsOutline()) {
        const int32_t font = static_cast<int32_t>(share->data.fontWord & 0xF0FFFFFFu);
        const float scale = ZifBitmapFontScale(font, share->data.pointSize);
        // Measuring is the word wrap with draw off. The box width is multiplied by the horizontal
        // screen scale for it, and Draw_TextWordWrap divides its result by the same scale. Without
        // a text the size stays 0 by 0.
        int32_t iw = 0, ih = 0;
        if (share->data.text != nullptr)
            Draw_TextWordWrap(share->data.text, font, scale, scale, 0.0f, 0.0f,
                              static_cast<float>(share->data.boxWidth) * ZIF::gScaleMatrix[0][0], 1.0f, false, &iw, &ih);
        w = static_cast<float>(iw);
        h = static_cast<float>(ih);
    } else if (ZifFontFusion* ff = GetFontFusion()) {
        ZifTextCacheManager& cache = ff->mTextCache;
        if (ZifTextCacheElem* e = cache.FindOrMakeElement(share)) {
            cache.PreRenderTextAsset(e);
            if (e->share != share) {
                // An equal text was allocated earlier: share its data and its spot.
                e->share->AddRef();
                a->share = e->share;
                share->Release();
            }
            // The size comes from the element, because the local share pointer may already be
            // freed here.
            w = static_cast<float>(e->width);
            h = static_cast<float>(e->height);
        }
    }
    p->textWidth = w;
    p->textHeight = h;
    return reinterpret_cast<ZifTextHandle*>(a);
}

void ZifDrawText::DeallocateStringFF(ZifTextHandle* handle) {
    if (handle == nullptr) return;
    ZifTextAsset* a = Asset(handle);
    // The cache entry is looked up while the asset still counts the share data, since FreeAsset
    // may free it.
    if (a->share != nullptr && a->share->IsOutline())
        if (ZifFontFusion* ff = GetFontFusion())
            if (ZifTextCacheElem* e = ff->mTextCache.FindElement(a->share)) e->state = 3;
    FreeAsset(a);
}

// ---- Drawing -------------------------------------------------------------------------------------------

void ZifDrawText::DrawStringFF(ZifTextHandle* handle, ZifMaskRenderOperation op) {
    if (handle == nullptr) return;
    ZifTextAsset* a = Asset(handle);
    if (a->share == nullptr) return;
    // The route is chosen again at each draw, so a text that DrawStringFF_Real has switched to the
    // bitmap font takes this branch from then on.
    if (!a->share->IsOutline() || GetFontFusion() == nullptr) {
        DrawStringFO(handle, op);
        return;
    }
    GetFontFusion()->DrawStringFF_Real(a, op);
}

// Sets up the cache texture with blending, draws, and then puts the transform flag and the
// material flags back on either outcome. The primitive manager's current transform is off
// meanwhile, because the corners are given together with the complete drawing matrix.
void ZifFontFusion::DrawStringFF_Real(ZifTextAsset* a, int32_t op) {
    float matrix[4][4];
    DrawingMatrix(matrix);
    DS_SDisplayStates& ds = gDisplayStates;
    PR_gspCurrentPrimitiveMgr->bUseCurrentTransform = 0;
    ds.spTextureHeader = &mTextCache.texture().header;
    ds.uiTextureStateChanges |= DS_CHANGED_TEXTUREHEADER;
    ds.uiMaterialFlags = DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.bAlphaTest = 0;
    ds.uiStateChanges |= DS_CHANGED_ALPHATEST | DS_CHANGED_TEV;
    DS_vFlushStateChanges();
    if (!RenderText(a, matrix, op)) {
        // No spot for it: from now on it is a text of the default bitmap font, for every handle sharing it.
        a->share->data.fontWord = 6;
        ZifDrawText::DrawStringFO(reinterpret_cast<ZifTextHandle*>(a), op);
    }
    PR_gspCurrentPrimitiveMgr->bUseCurrentTransform = 1;
    ds.uiMaterialFlags = DS_MATERIAL_TEXTURED;
    ds.uiStateChanges |= DS_CHANGED_TEV;
    DS_vFlushStateChanges();
}

// False, whether the element is missing or a rectangle could not be drawn, makes the caller draw
// the string with the bitmap font in the same frame.
bool ZifFontFusion::RenderText(ZifTextAsset* a, const float matrix[4][4], int32_t op) {
    ZifTextCacheElem* e = mTextCache.FindOrMakeElement(a->share);
    if (e == nullptr) return false;
    float tl[4] = {a->left, a->top, 0.1f, 1.0f};
    float br[4] = {a->right, a->bottom, 0.1f, 1.0f};
    if (a->styleFlags & 2) DS_vFlushStateChanges();
    const bool anchorBottom = (a->styleFlags & 4) != 0;
    // The shadow is the same rectangle in opaque black, moved by 2 units on both axes: a text at
    // (10, 20) has its shadow at (12, 22). It is drawn first so that the text covers it.
    if (a->styleFlags & 1) {
        float stl[4] = {tl[0] + 2.0f, tl[1] + 2.0f, tl[2], tl[3]};
        float sbr[4] = {br[0] + 2.0f, br[1] + 2.0f, br[2], br[3]};
        float saved[8];
        const bool transformed = !ZIF::gCurrentColorTransfIsIdentity;
        // Entries 4 to 7 are the added part of the colour transform. They are zeroed for the
        // shadow, since an added red of 0.5 would turn black into 0 * 1 + 0.5 = half red; the
        // factors stay. The saved values return before the failure check, so that the fallback
        // draws with the full transform.
        if (transformed) {
            std::memcpy(saved, ZIF::gCurrentColourTransform, sizeof saved);
            for (int k = 4; k < 8; ++k) ZIF::gCurrentColourTransform[k] = 0.0f;
        }
        const bool ok = mTextCache.RenderTextAsset(e, stl, sbr, matrix, 0xFF000000u, anchorBottom, op, true);
        if (transformed) std::memcpy(ZIF::gCurrentColourTransform, saved, sizeof saved);
        if (!ok) return false;
    }
    return mTextCache.RenderTextAsset(e, tl, br, matrix, a->colour, anchorBottom, op, true);
}

void ZifDrawText::DrawStringFO(ZifTextHandle* handle, ZifMaskRenderOperation) {
    if (handle == nullptr) return;
    ZifTextAsset* a = Asset(handle);
    if (a->share == nullptr || a->share->data.text == nullptr || a->share->data.text[0] == 0) return;
    const ZifTextData& d = a->share->data;
    const int32_t font = static_cast<int32_t>(d.fontWord & 0xF0FFFFFFu);
    float matrix[4][4];
    DrawingMatrix(matrix);
    const float c0[4] = {a->left, a->top, 0.0f, 1.0f};
    const float c1[4] = {a->right, a->bottom, 0.0f, 1.0f};
    float p0[4], p1[4];
    UVecFltGC_mat44fltMultiply(matrix, c0, p0);
    UVecFltGC_mat44fltMultiply(matrix, c1, p1);
    const float scale = ZifBitmapFontScale(font, d.pointSize);
    const float scaleX = scale * ZIF::kVertexMatrix[0][0];
    const float scaleY = scale * ZIF::kVertexMatrix[1][1];
    float x = p0[0];
    uint32_t mode = 0;
    // The anchor follows the alignment: 1 is the right edge, 2 the middle, anything else the left
    // edge. With edges at 0.2 and 0.6 the text starts from x = 0.6, 0.4 or 0.2.
    if (d.alignment == 1) {
        x = p1[0];
        mode = 1;
    } else if (d.alignment == 2) {
        x = p0[0] + 0.5f * (p1[0] - p0[0]);
        mode = 2;
    }
    const float y = p0[1] + 0.0111607f * scale;
    float c[4] = {static_cast<float>((a->colour >> 16) & 0xFF) / 255.0f, static_cast<float>((a->colour >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(a->colour & 0xFF) / 255.0f, static_cast<float>(a->colour >> 24) / 255.0f};
    // Factor first, then the added part. The clamp matters because ZIF_Draw_Text makes bytes of
    // 255 times each component, and 1.5 would give 382, which no byte holds.
    if (!ZIF::gCurrentColorTransfIsIdentity)
        for (int k = 0; k < 4; ++k)
            c[k] = Clamp01(ZIF::gCurrentColourTransform[k] * c[k] + ZIF::gCurrentColourTransform[4 + k]);
    // Alpha bytes from 127 (0.498) to 255 all end up as 0.503937, which ZIF_Draw_Text cuts to the
    // byte 128; lower ones pass unchanged.
    if (c[3] >= 0.49615f) c[3] = 0.503937f;
    ZIF_Draw_Text(d.text, x, y, c[0], c[1], c[2], c[3], font, mode, scaleX, scaleY, p1[0] - p0[0], 1.0f, true);
}

void ZIF_Draw_Text(char* text, float x, float y, float red, float green, float blue, float alpha, int32_t font,
                   uint32_t textMode, float scaleX, float scaleY, float width, float lineFactor, bool draw) {
    if (text == nullptr) return;
    const FO_EAddMode savedMode = FO_eGetCurrentAddMode();
    FO_vSetCurrentAddMode(FO_ADD_DRAW);
    FO_vEnableDisplayZone(0);
    FO_vSetCurrentTextMode(textMode);
    FO_SFontPacket* ctx = FO_spGetCurrentContext();
    ctx->iColourIndex = 0x12;
    ctx->Colour = GXColor{static_cast<uint8_t>(255.0f * red), static_cast<uint8_t>(255.0f * green),
                          static_cast<uint8_t>(255.0f * blue), static_cast<uint8_t>(255.0f * alpha)};
    ctx->iShadowColourIndex = 0x12;
    ctx->ShadowColour = GXColor{0, 0, 0, static_cast<uint8_t>(255.0f * alpha)};
    // The scale has to be set before the word wrap runs, as the wrap measures words at the text
    // layer's current scale.
    FO_vSetCurrentScaleFactor(scaleX * GLOBALS_GetInvWidescreenWidthRatio(), scaleY);
    FO_vSetCurrentFont(font);
    // A box with no width or with its edges swapped draws nothing, but the settings below are
    // still reset.
    if (width > 0.0f) Draw_TextWordWrap(text, font, scaleX, scaleY, x, y, width, lineFactor, draw, nullptr, nullptr);
    FO_vSetCurrentAddMode(savedMode);
    FO_vSetCurrentScaleFactor(1.0f, 1.0f);
    ctx = FO_spGetCurrentContext();
    ctx->iShadowColourIndex = 0;
    ctx->fShadowDX = 0.007f;
    ctx->fShadowDY = 0.007f;
    if (draw) {
        gDisplayStates.eZFunc = GX_ALWAYS;
        gDisplayStates.bZUpdate = 0;
        gDisplayStates.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE;
        DS_vFlushStateChanges();
    }
}

// Walks the text once, adding words to the current line while they fit. The accepted part ends at
// acceptedEnd and the pending word follows it. When the pending word does not fit, the line ends
// after the accepted part and reading goes back to the pending word; a word too wide for an empty
// line is kept whole. A null text returns 0 and leaves outWidth untouched.
int32_t Draw_TextWordWrap(char* text, int32_t font, float scaleX, float scaleY, float x, float y, float width,
                          float lineFactor, bool draw, int32_t* outWidth, int32_t* outHeight) {
    if (outHeight != nullptr) *outHeight = static_cast<int32_t>(-y);
    if (text == nullptr) return 0;
    const float L = scaleY * LineHeight(font);
    uint16_t underscores[64];
    int32_t underscoreCount = 0;
    bool moreUnderscores = false;

    int32_t lineStart = 0;
    int32_t pos = 0;
    int32_t acceptedEnd = 0;  // offset of the accepted part's end in the line; 0 for none
    float acceptedWidth = 0.0f;
    float widest = 0.0f;
    int32_t state = 0;  // 0 line start, 1 inside a word, 2 after an accepted word
    int32_t lines = 0;

    // The width of text[from, to) in the font at the text layer's current scale.
    auto measure = [&](int32_t from, int32_t to) {
        // A terminator is put in for the call and the old character put back. The range starts at
        // acceptedEnd, so it includes the space before the pending word: for "ab cd" with "ab"
        // accepted, " cd" is measured.
        const char saved = text[to];
        text[to] = 0;
        const float w = FO_fGetStringSizeWithFontID(text + from, font);
        text[to] = saved;
        return w;
    };
    // Ends the line at `end` (its kept part is text[lineStart, end)) and starts the next at `next`.
    auto breakLine = [&](int32_t end, int32_t next) {
        if (end > lineStart && draw) {
            const char saved = text[end];
            text[end] = 0;
            FO_vAddStringToDisplayList(x, y, text + lineStart);
            text[end] = saved;
        }
        lineStart = pos = next;
        // y moves only when text follows, so a final line feed adds no height: "a" with a feed is
        // one line, and "b" after it makes two. Empty lines draw nothing but still count.
        if (text[next] != 0) y += lineFactor * L;
        acceptedWidth = 0.0f;
        acceptedEnd = 0;
        state = 0;
        ++lines;
    };

    for (;;) {
        const char c = text[pos];
        const bool feed = c == '\n' || (c == '\\' && text[pos + 1] == 'n');
        if (c == '_') {
            // A space at which no line is broken.
            if (underscoreCount < 64 && pos <= 0xFFFF) {
                underscores[underscoreCount++] = static_cast<uint16_t>(pos);
                text[pos] = ' ';
            } else {
                moreUnderscores = true;
            }
            state = 1;
            ++pos;
        } else if (c == ' ') {
            if (state == 0) {
                lineStart = ++pos;
            } else if (state == 1) {
                const float pending = measure(lineStart + acceptedEnd, pos);
                // The comparison is strict. At width 10 with 6 accepted, a pending 3 gives 9 and
                // is taken, while a pending 4 gives 10 and starts a new line.
                if (acceptedWidth + pending < width) {
                    acceptedWidth += pending;
                    if (acceptedWidth > widest) widest = acceptedWidth;
                    acceptedEnd = pos - lineStart;
                    state = 2;
                    ++pos;
                } else if (acceptedEnd > 0) {
                    // The character at acceptedEnd is the space that ended the accepted word; the
                    // next line starts behind it.
                    breakLine(lineStart + acceptedEnd, lineStart + acceptedEnd + 1);
                } else {
                    // Nothing accepted yet: the word stays alone on its line.
                    if (pending > widest) widest = pending;
                    breakLine(pos, pos + 1);
                }
            } else {
                ++pos;
            }
        } else if (feed) {
            const int32_t length = c == '\n' ? 1 : 2;
            const float pending = state == 1 ? measure(lineStart + acceptedEnd, pos) : 0.0f;
            if (state == 1 && acceptedEnd > 0 && acceptedWidth + pending >= width) {
                breakLine(lineStart + acceptedEnd, lineStart + acceptedEnd + 1);  // the feed is read again
            } else {
                if (state == 1) {
                    acceptedWidth += pending;
                    if (acceptedWidth > widest) widest = acceptedWidth;
                }
                breakLine(pos, pos + length);
            }
        } else if (c == 0) {
            const float pending = state == 1 ? measure(lineStart + acceptedEnd, pos) : 0.0f;
            if (state == 1 && acceptedEnd > 0 && acceptedWidth + pending >= width) {
                breakLine(lineStart + acceptedEnd, lineStart + acceptedEnd + 1);
                continue;
            }
            // State 0 means nothing was read since the last break, so no line is counted. A line
            // ending in spaces is in state 2 and still counts.
            if (state != 0) {
                if (state == 1) acceptedWidth += pending;
                if (acceptedWidth > widest) widest = acceptedWidth;
                if (draw) FO_vAddStringToDisplayList(x, y, text + lineStart);
                ++lines;
            }
            break;
        } else {
            state = 1;
            ++pos;
        }
    }

    for (int32_t i = 0; i < underscoreCount; ++i) text[underscores[i]] = '_';
    if (moreUnderscores) Diag_Printf("Draw_TextWordWrap: a '_' after the 64th stays as it is");
    if (outWidth != nullptr)
        *outWidth = static_cast<int32_t>(scaleX * widest * GLOBALS_GetInvWidescreenWidthRatio() / ZIF::gScaleMatrix[0][0]);
    // The last line adds its full height L, without lineFactor. Starting at y = 0 with L = 0.0625
    // and lineFactor 1, three lines leave y at 0.125; a vertical scale of 1/256 then gives 0.1875
    // * 256 = 48.
    if (outHeight != nullptr) *outHeight += static_cast<int32_t>((y + L) / ZIF::gScaleMatrix[1][1]);
    return lines;
}

// ---- Measuring -----------------------------------------------------------------------------------------

int32_t ZifFontFusion::MeasureTextSize(const ZifTextData& d, const char* text, int32_t& width, int32_t& height,
                                       int32_t& lines) {
    if ((d.fontWord & kZifOutlineFontBits) == kZifOutlineFontBits) {
        UTF8ToUNICODE(text, kUnicode, 1024);
        width = TEXTURE_CACHE_WIDTH;
        height = d.height;
        lines = mFontFusion.renderString(static_cast<int32_t>(d.fontWord & 0xF0FFFFFFu), kUnicode,
                                         static_cast<int32_t>(d.pointSize), width, height, nullptr, d.wordWrap != 0,
                                         d.boxWidth, d.alignment, d.firstLine);
    } else {
        const int32_t font = static_cast<int32_t>(d.fontWord & 0xF0FFFFFFu);
        const float scale = ZifBitmapFontScale(font, d.pointSize);
        // The text is broken in place and put back; a private copy keeps the caller's text untouched.
        const size_t n = text != nullptr ? std::strlen(text) + 1 : 1;
        auto* copy = static_cast<char*>(ZifHostAlloc(n));
        if (copy == nullptr) {
            Diag_Printf("ZifFontFusion: no memory to measure a text of %zu bytes", n);
            width = height = 0;
        } else {
            std::memcpy(copy, text != nullptr ? text : "", n);
            // Lines break at the cache width here and not at the field's box width.
            Draw_TextWordWrap(copy, font, scale, scale, 0.0f, 0.0f,
                              static_cast<float>(TEXTURE_CACHE_WIDTH) * ZIF::gScaleMatrix[0][0], 1.0f, false, &width,
                              &height);
            ZifHostFreeSize(copy, n);
        }
        lines = 0;
    }
    return 1;
}

int32_t ZifFontFusion::MeasureTextSize(const char* path, const char* text, int32_t& width, int32_t& height,
                                       int32_t& lines) {
    ZifValue* context = ZifFindLevelInstance(0);
    ZifValue* v = ZifActionInterpreter::getVariable(context, nullptr, path, true, true);
    if (v == nullptr) return 0;
    ZifHold(v);
    int32_t result = 0;
    auto* field = v->getIsDefined() && v->getVtblIndex() == kZifTypeTextField ? static_cast<ZifCIH*>(v) : nullptr;
    if (field != nullptr && field->inst.raw() != 0) {
        ZifAllocateStringParameters p;
        field->FillZifAllocateStringParameters(p);
        // Only the field's layout is wanted, so FillFontData must not copy its present text into
        // the share data.
        p.text = nullptr;
        const float tw = field->textField()->textWidth;
        const float th = field->textField()->textHeight;
        if (text == nullptr) {
            width = static_cast<int32_t>(tw);
            height = static_cast<int32_t>(th);
            lines = 0;
            result = 1;
        } else if (ZifShareTextData* share = ZifShareTextData::Create()) {
            // The asset lives on the stack and has no destructor, so its share data is released by
            // hand after measuring.
            ZifTextAsset temporary{share, 0, 0, 0, 0, 0, 0};
            temporary.FillFontData(p);
            MeasureTextSize(share->data, text, width, height, lines);
            share->Release();
            result = 1;
        }
    }
    ZifRelease(v);
    return result;
}
