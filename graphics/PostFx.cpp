#include "graphics/PostFx.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "audio/Gaud.h"
#include "camera/CameraTuning.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/HomeButton.h"
#include "core/Misc.h"
#include "game/AuxFrameBuffer.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/ScreenMask.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "platform/gx/GX.h"

PostFx_SCameraFade gCameraFades[POSTFX_NUM_VIEWS];
PostFx_SCameraBlur gCameraBlurs[POSTFX_NUM_VIEWS];
PostFx_SCameraFocus gCameraFoci[POSTFX_NUM_VIEWS];
PostFx_SCameraTint gCameraTints[POSTFX_NUM_VIEWS];
float gScreenDimAmounts[POSTFX_NUM_VIEWS];

void* gGameCubeBlurTexture = nullptr;
TX_STextureHeader gPostFXBlurTextureHeader[2];
TX_STextureHeader gPostFXPopBlurTextureHeader;
uint8_t gCopyScreenEnabled = 1;
uint8_t gAntialiasBlurTexture = 0;

namespace {

bool gInitialised = false;
bool gPopTextureReady = false;

constexpr uint32_t kBlurTextureBytes = POSTFX_BLUR_WIDTH * POSTFX_BLUR_HEIGHT * 2;
constexpr uint32_t kPopTextureBytes = POSTFX_POP_WIDTH * POSTFX_POP_HEIGHT * 2;

bool ValidView(int32_t view, const char* who) {
    if (view >= 0 && view < POSTFX_NUM_VIEWS) return true;
    Diag_Printf("%s: view %d refused (views are 0 to 3)", who, static_cast<int>(view));
    return false;
}

void ClearRequests() {
    for (int v = 0; v < POSTFX_NUM_VIEWS; ++v) {
        gCameraFades[v].bOn = 0;
        gCameraBlurs[v].bOn = 0;
        gCameraFoci[v].bOn = 0;
        gCameraTints[v].bEnabled = 0;
        gScreenDimAmounts[v] = 0.0f;
    }
}

void SetUpTextureHeaders() {
    for (TX_STextureHeader& h : gPostFXBlurTextureHeader) {
        std::memset(&h, 0, sizeof h);
        if (gGameCubeBlurTexture)
            GXInitTexObj(&h.TexObj, gGameCubeBlurTexture, POSTFX_BLUR_WIDTH, POSTFX_BLUR_HEIGHT, GX_TF_RGB565,
                         GX_CLAMP, GX_CLAMP, GX_FALSE);
        h.bHasTlut = 0;
    }
    std::memset(&gPostFXPopBlurTextureHeader, 0, sizeof gPostFXPopBlurTextureHeader);
    const AX_SAuxFrameBufferMgr* aux = AX_spCurrentAuxFrameBufferMgr_g;
    gPopTextureReady = false;
    if (!aux || !aux->pBuffer) return;
    if (aux->iSize < 0 || static_cast<uint32_t>(aux->iSize) < kPopTextureBytes) {
        Diag_Printf("PostFx: the auxiliary buffer holds %d bytes, the pop texture needs %u; no pop vignette",
                    static_cast<int>(aux->iSize), kPopTextureBytes);
        return;
    }
    GXInitTexObj(&gPostFXPopBlurTextureHeader.TexObj, aux->pBuffer, POSTFX_POP_WIDTH, POSTFX_POP_HEIGHT,
                 GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    gPopTextureReady = true;
}

// The states every effect draws with, and those it leaves behind.
void BeginEffect(bool ownCoordinates = true) {
    DS_SDisplayStates& ds = gDisplayStates;
    if (ownCoordinates) PR_gspCurrentPrimitiveMgr->bUseCurrentTransform = 0;
    ds.bZUpdate = 0;
    ds.eZFunc = GX_ALWAYS;
    ds.bAlphaTest = 0;
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_ALPHATEST;
    DS_vFlushStateChanges();
}

void EndEffect() {
    DS_SDisplayStates& ds = gDisplayStates;
    ds.bZUpdate = 1;
    ds.eZFunc = GX_LEQUAL;
    ds.bAlphaTest = 1;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_ALPHATEST;
    DS_vFlushStateChanges();
}

void SetMaterial(uint32_t flags) {
    gDisplayStates.uiMaterialFlags = flags;
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
}

void SetBlend(GXBlendFactor src, GXBlendFactor dst) {
    DS_SDisplayStates& ds = gDisplayStates;
    ds.eBlendSrc = src;
    ds.eBlendDst = dst;
    ds.eBlendMode = GX_BM_BLEND;
    ds.uiStateChanges |= DS_CHANGED_BLEND;
}

void SetAlphaLessOff() {
    DS_SDisplayStates& ds = gDisplayStates;
    ds.eAlphaFunc = GX_LESS;
    ds.ucAlphaRef = 255;
    ds.bAlphaTest = 0;
    ds.uiStateChanges |= DS_CHANGED_ALPHATEST;
}

void SetTextureHeader(TX_STextureHeader* header) {
    gDisplayStates.spTextureHeader = header;
    gDisplayStates.uiTextureStateChanges |= DS_CHANGED_TEXTUREHEADER;
}

void SetSurface(int32_t id, int32_t width, int32_t height, int32_t page, uint32_t mask) {
    DS_SDisplayStates& ds = gDisplayStates;
    ds.iSurfaceID = id;
    ds.iSurfaceWidth = width;
    ds.iSurfaceHeight = height;
    ds.iSurfacePage = page;
    ds.uiSurfaceWriteMask = mask;
    ds.eSurfacePixelFormat = DC_PIXELFORMAT_RGBA8;
    ds.uiStateChanges |= DS_CHANGED_SURFACE;
}

void SetColour(float r, float g, float b, float a) {
    float* c = PR_gspCurrentPrimitiveMgr->Colour;
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

void DrawRect(float x0, float y0, float x1, float y1, const float (*texcoords)[4] = nullptr) {
    const float rect[2][4] = {{x0, y0, 0.0f, 1.0f}, {x1, y1, 0.0f, 1.0f}};
    PR_vAddPrimsToDisplayList(PR_SPRITES, rect, nullptr, texcoords, 2);
}

// The view's rectangle (x0, y0, x1, y1) as fractions of the screen; the whole screen without a context.
void ViewRect(const RC_SRenderCtx* ctx, float r[4]) {
    if (!ctx || !ctx->spViewport) {
        r[0] = r[1] = 0.0f;
        r[2] = r[3] = 1.0f;
        return;
    }
    const VM_SViewport& v = *ctx->spViewport;
    r[0] = v.fX;
    r[1] = v.fY;
    r[2] = v.fX + v.fWidth;
    r[3] = v.fY + v.fHeight;
}

TX_STextureHeader* BlurHeader(int32_t page) { return &gPostFXBlurTextureHeader[page == 0 ? 1 : 0]; }

// A uniform float in [0, 1): the 23 low bits of a draw become the mantissa of a float in [1, 2).
float Random01() {
    const uint32_t v = Misc_RandFunc(RANDOM_COSMETIC);
    return std::bit_cast<float>(0x3F800000u | (v & 0x007FFFFFu)) - 1.0f;
}

void LoadMatrices(const RC_SRenderCtx* ctx) {
    RC_vModelViewForGX(ctx, gDisplayStates.PositionMtx);
    std::memcpy(gDisplayStates.ProjectionMtx, ctx->ProjMtxT, sizeof gDisplayStates.ProjectionMtx);
    gDisplayStates.uiStateChanges |= DS_CHANGED_MATRICES;
}

}  // namespace

void PostFx_Init() {
    if (gInitialised) return;
    gInitialised = true;
    const QV::TagValuePair cls(QV::kTagMemoryClass, 0);
    const QV::TagValuePair align(QV::kTagAlignment, 32, &cls);
    gGameCubeBlurTexture = gGolfAllocator.Alloc(kBlurTextureBytes, align);
    if (!gGameCubeBlurTexture) Diag_Printf("PostFx_Init: no memory for the blur texture; no blur this run");
    ClearRequests();
    SetUpTextureHeaders();
}

void PostFx_DeInit() {}

void PostFx_InitTextureHeaders() { SetUpTextureHeaders(); }

uint8_t PostFx_antialiasBlurTexture(uint8_t on) {
    const uint8_t old = gAntialiasBlurTexture;
    gAntialiasBlurTexture = on;
    return old;
}

void PostFx_CopyScreenToBlurTexture() {
    if (HOMEBUTTON_InHomeButton() || !gGameCubeBlurTexture || !gCopyScreenEnabled) return;
    GXSetZMode(GX_FALSE, GX_LEQUAL, GX_FALSE);
    const GXRenderModeObj* rm = getDefaultRendermodeObject();
    if (!gAntialiasBlurTexture) GXSetCopyFilter(GX_FALSE, rm->sample_pattern, GX_FALSE, rm->vfilter);
    GXSetTexCopySrc(0, 0, POSTFX_BLUR_WIDTH, POSTFX_BLUR_HEIGHT);
    GXSetTexCopyDst(POSTFX_BLUR_WIDTH, POSTFX_BLUR_HEIGHT, GX_TF_RGB565, GX_FALSE);
    GXCopyTex(gGameCubeBlurTexture, GX_FALSE);
    GXPixModeSync();
    GXInvalidateTexAll();
    GXSetCopyFilter(rm->aa, rm->sample_pattern, GX_TRUE, rm->vfilter);
}

void PostFx_EnableScreenTint(uint8_t on) {
    for (PostFx_SCameraTint& t : gCameraTints) t.bEnabled = on;
}

void PostFx_SetScreenTintColor(float* rgba) {
    if (!rgba) return;
    for (PostFx_SCameraTint& t : gCameraTints) std::memcpy(t.Colour, rgba, sizeof t.Colour);
}

void PostFx_SetScreenTintBlendMode(BL_ETintBlendMode mode) {
    for (PostFx_SCameraTint& t : gCameraTints) t.eBlendMode = mode;
}

void PostFx_SetScreenDimmingPercentage(int32_t view, float amount) {
    if (ValidView(view, "PostFx_SetScreenDimmingPercentage")) gScreenDimAmounts[view] = amount;
}

void PostFx_SetBlur(uint8_t on, float shake, float alpha, int32_t view) {
    if (!ValidView(view, "PostFx_SetBlur")) return;
    gCameraBlurs[view].bOn = on;
    gCameraBlurs[view].fShake = shake;
    gCameraBlurs[view].fAlpha = alpha;
    if (shake >= POSTFX_SHAKE_SOUND_THRESHOLD) Gaud_CameraShake(0, 1);
}

void PostFx_SetFullScreenFade(uint8_t on, float* rgba) {
    for (PostFx_SCameraFade& f : gCameraFades) {
        f.bOn = on;
        if (on && rgba) std::memcpy(f.Colour, rgba, sizeof f.Colour);
    }
}

void PostFx_DrawScreenDimmingLayer(int32_t view) {
    if (!ValidView(view, "PostFx_DrawScreenDimmingLayer") || gScreenDimAmounts[view] == 0.0f) return;
    BeginEffect();
    SetMaterial(DS_MATERIAL_BLEND);
    SetBlend(GX_BL_SRCALPHA, GX_BL_INVSRCALPHA);
    DS_vFlushStateChanges();
    SetColour(0.0f, 0.0f, 0.0f, gScreenDimAmounts[view] * CameraTuning_Get().m_DimmingStrength);
    DrawRect(0.0f, 0.0f, 1.0f, 1.0f);
    EndEffect();
}

void PostFx_DrawScreenTint(int32_t view) {
    if (!ValidView(view, "PostFx_DrawScreenTint") || gCameraTints[view].bEnabled != 1) return;
    const PostFx_SCameraTint& t = gCameraTints[view];
    BeginEffect();
    PR_vSetCurrentViewportToBeFullScreen();
    SetMaterial(DS_MATERIAL_BLEND);
    switch (t.eBlendMode) {
        case BL_TINT_ADD: SetBlend(GX_BL_SRCALPHA, GX_BL_ONE); break;
        case BL_TINT_SUBTRACT: SetBlend(GX_BL_ONE, GX_BL_ONE); break;
        default: SetBlend(GX_BL_SRCALPHA, GX_BL_INVSRCALPHA); break;
    }
    DS_vFlushStateChanges();
    SetColour(t.Colour[0], t.Colour[1], t.Colour[2], t.Colour[3]);
    DrawRect(0.0f, 0.0f, 1.0f, 1.0f);
    // Leave the ordinary blend behind, not a subtraction.
    SetBlend(GX_BL_SRCALPHA, GX_BL_INVSRCALPHA);
    EndEffect();
}

void PostFx_SetUpViewsForBlurring() {
    for (int v = 0; v < POSTFX_NUM_VIEWS; ++v) {
        if (!gCameraBlurs[v].bOn) continue;
        float r[4];
        ViewRect(RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx, r);
        MS_vAddPrepareMaskToDisplayState(1, r[0], r[1], r[2], r[3]);
        return;
    }
}

void PostFx_RestoreViewsForBlurring() {
    for (const PostFx_SCameraBlur& b : gCameraBlurs)
        if (b.bOn) MS_vAddEnableMaskToDisplayState(MS_MASK_INVERTED);
}

void PostFx_DrawSplitScreenDecorations() {
    static const float kPositions[8][4] = {{0.495f, 0, 1, 1}, {0.495f, 1, 1, 1}, {0.5f, 0, 1, 1}, {0.5f, 1, 1, 1},
                                           {0.5f, 0, 1, 1},   {0.5f, 1, 1, 1},   {0.505f, 0, 1, 1}, {0.505f, 1, 1, 1}};
    static const float kEdge[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    static const float kLine[4] = {0.1f, 0.2f, 0.5f, 0.4f};
    float colours[8][4];
    for (int i = 0; i < 8; ++i) std::memcpy(colours[i], kPositions[i][0] == 0.5f ? kLine : kEdge, sizeof colours[i]);
    BeginEffect();
    PR_vSetCurrentViewportToBeFullScreen();
    SetMaterial(DS_MATERIAL_BLEND);
    SetBlend(GX_BL_SRCALPHA, GX_BL_INVSRCALPHA);
    DS_vFlushStateChanges();
    PR_vAddPrimsToDisplayList(PR_TRIANGLESTRIP, kPositions, colours, nullptr, 8);
    EndEffect();
}

void PostFx_DrawPostFx() {
    const int32_t page = static_cast<int32_t>(gFrameIndex & 1u);
    for (int v = 0; v < POSTFX_NUM_VIEWS; ++v) {
        PostFx_SCameraFocus& f = gCameraFoci[v];
        if (!f.bOn || !ViewController_IsActive(v)) continue;
        PostFx_DoPopBlurRadial(f.fCentreX, f.fCentreY, f.Colour, f.bCopy, v, page);
        f.bOn = 0;
    }
    for (int v = 0; v < POSTFX_NUM_VIEWS; ++v) {
        PostFx_SCameraBlur& b = gCameraBlurs[v];
        if (!b.bOn || !ViewController_IsActive(v)) continue;
        PostFx_vAddBluringSpriteToViewport(page, b.fAlpha, b.fShake, v, 0);
        b.bOn = 0;
    }
    MS_vAddDisableMaskToDisplayState();
    PostFx_DrawFades();
}

void PostFX_FillInRadialPoints(float x0, float y0, float x1, float y1, float cx, float cy, const float* rgba,
                               float (*positions)[4], float (*texcoords)[4], float (*colours)[4]) {
    // R: from the centre to the farthest corner of the unit square.
    const float fx = std::fmax(cx, 1.0f - cx);
    const float fy = std::fmax(cy, 1.0f - cy);
    const float radius = std::sqrt(fx * fx + fy * fy);
    const float corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    float points[18][2];
    points[0][0] = cx;
    points[0][1] = cy;
    int n = 1;
    for (int e = 0; e < 4; ++e)
        for (int i = 0; i < 4; ++i) {
            const float t = static_cast<float>(i) / 4.0f;
            points[n][0] = corners[e][0] + (corners[e + 1][0] - corners[e][0]) * t;
            points[n][1] = corners[e][1] + (corners[e + 1][1] - corners[e][1]) * t;
            ++n;
        }
    points[17][0] = x0;
    points[17][1] = y0;
    for (int i = 0; i < 18; ++i) {
        const float x = points[i][0], y = points[i][1];
        positions[i][0] = x;
        positions[i][1] = y;
        positions[i][2] = 1.0f;
        positions[i][3] = 1.0f;
        texcoords[i][0] = x;
        texcoords[i][1] = y * 1.9375f;
        texcoords[i][2] = texcoords[i][3] = 0.0f;
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        float a = rgba[3] * d / radius;
        a = std::fmax(0.0f, std::fmin(a, rgba[3]));
        colours[i][0] = rgba[0];
        colours[i][1] = rgba[1];
        colours[i][2] = rgba[2];
        colours[i][3] = i == 0 ? 0.0f : a;
    }
}

void PostFx_DoPopBlurRadial(float cx, float cy, float* rgba, uint8_t copy, int32_t view, int32_t page) {
    if (!ValidView(view, "PostFx_DoPopBlurRadial") || !rgba) return;
    if (!gPopTextureReady) {
        Diag_Printf("PostFx_DoPopBlurRadial: no auxiliary buffer for the pop texture; vignette of view %d not drawn",
                    static_cast<int>(view));
        return;
    }
    RC_SRenderCtx* ctx = ViewController_GetRenderContext(view);
    float r[4];
    ViewRect(ctx, r);
    BeginEffect();
    if (copy && ctx) PostFx_CopyScreenToBuffer(page, ctx);
    PR_vSetCurrentViewportToBeFullScreen();
    const float w = r[2] - r[0], h = r[3] - r[1];
    const float centreX = r[0] + cx * w, centreY = r[1] + cy * h;
    SetMaterial(copy ? DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND : DS_MATERIAL_BLEND);
    SetBlend(GX_BL_SRCALPHA, GX_BL_INVSRCALPHA);
    SetAlphaLessOff();
    SetTextureHeader(&gPostFXPopBlurTextureHeader);
    DS_vFlushStateChanges();
    float positions[18][4], texcoords[18][4], colours[18][4];
    PostFX_FillInRadialPoints(r[0], r[1], r[2], r[3], centreX, centreY, rgba, positions, texcoords, colours);
    PR_vAddPrimsToDisplayList(PR_TRIANGLEFAN, positions, colours, texcoords, 18);
    EndEffect();
}

void PostFx_CopyScreenToBuffer(int32_t page, RC_SRenderCtx* ctx) {
    if (!ctx || !ctx->spViewport || !gGameCubeBlurTexture) return;
    float r[4];
    ViewRect(ctx, r);
    SetMaterial(DS_MATERIAL_TEXTURED);
    SetAlphaLessOff();
    SetTextureHeader(BlurHeader(page));
    SetSurface(1, 256, 248, 0, RS_WRITE_COLOUR_ALPHA);
    PR_vSetCurrentFrameBuffer(POSTFX_POP_WIDTH, POSTFX_POP_HEIGHT, 1.0f, 1.0f);
    PR_vSetCurrentViewport(0.0f, 0.0f, 1.0f, 1.0f);
    DS_vFlushStateChanges();
    SetColour(0.5f, 0.5f, 0.5f, 1.0f);
    const float tex[2][4] = {{r[0], r[1], 0.0f, 0.0f}, {r[2], r[3], 0.0f, 0.0f}};
    DrawRect(r[0], r[1], r[2], r[3], tex);
    SetSurface(0, 512, 496, static_cast<int32_t>(gFrameIndex & 1u), RS_WRITE_COLOUR);
    PR_vSetCurrentFrameBuffer(512, 496, 1.0f, 1.0f);
    const VM_SViewport& v = *ctx->spViewport;
    PR_vSetCurrentViewport(v.fX, v.fY, v.fWidth, v.fHeight);
    DS_vFlushStateChanges();
}

void PostFx_vAddBluringSpriteToViewport(int32_t page, float alpha, float shake, int32_t view, uint8_t plain) {
    if (!ValidView(view, "PostFx_vAddBluringSpriteToViewport") || !gGameCubeBlurTexture) return;
    DS_SDisplayStates& ds = gDisplayStates;
    float r[4];
    ViewRect(ViewController_GetRenderContext(view), r);
    BeginEffect();
    PR_vSetCurrentViewportToBeFullScreen();
    MS_vAddDisableMaskToDisplayState();
    SetMaterial(plain ? DS_MATERIAL_TEXTURED : DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND);
    ds.ucGlobalAlpha = F2U8(255.0f * alpha);
    ds.bGlobalAlpha = 1;
    ds.uiStateChanges |= DS_CHANGED_GLOBALALPHA;
    SetBlend(GX_BL_SRCALPHA, GX_BL_INVSRCALPHA);
    SetAlphaLessOff();
    SetTextureHeader(BlurHeader(page));
    DS_vFlushStateChanges();

    const float dx = shake * (Random01() - 0.5f);
    const float dy = shake * (Random01() - 0.5f);
    SetColour(0.5f, 0.5f, 0.5f, 1.0f);
    const float tex[2][4] = {{r[0], r[1], 0.0f, 0.0f}, {r[2], r[3], 0.0f, 0.0f}};
    DrawRect(r[0] + dx, r[1] + dy, r[2] + dx, r[3] + dy, tex);
    ds.bGlobalAlpha = 0;
    ds.uiStateChanges |= DS_CHANGED_GLOBALALPHA;
    EndEffect();
}

void PostFx_DrawFades() {
    RC_SRenderCtx* k = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
    if (!k || !k->spViewport) {
        Diag_Printf("PostFx_DrawFades: no current render context; fades not drawn");
        return;
    }
    VM_SViewport* kv = k->spViewport;
    const float own[4] = {kv->fX, kv->fY, kv->fWidth, kv->fHeight};
    BeginEffect();
    PR_vSetCurrentViewportToBeFullScreen();
    SetMaterial(DS_MATERIAL_BLEND);
    SetBlend(GX_BL_SRCALPHA, GX_BL_INVSRCALPHA);
    DS_vFlushStateChanges();
    for (int v = 0; v < POSTFX_NUM_VIEWS; ++v) {
        PostFx_SCameraFade& f = gCameraFades[v];
        if (!f.bOn || !ViewController_IsActive(v)) continue;
        float r[4];
        ViewRect(ViewController_GetRenderContext(v), r);
        kv->fX = r[0];
        kv->fY = r[1];
        kv->fWidth = r[2] - r[0];
        kv->fHeight = r[3] - r[1];
        VM_vUpdateInternalViewportRectData(kv);
        k->bModelIsIdentity = 1;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) k->ModelMtx[i][j] = i == j ? 1.0f : 0.0f;
        RC_vUpdateRenderCtxTransformationMatrices(k);
        RC_vPrepareRenderCtx(k);
        LoadMatrices(k);
        DS_vFlushStateChanges();
        SetColour(f.Colour[0], f.Colour[1], f.Colour[2], f.Colour[3]);
        DrawRect(0.0f, 0.0f, 1.0f, 1.0f);
        f.bOn = 0;
    }
    kv->fX = own[0];
    kv->fY = own[1];
    kv->fWidth = own[2];
    kv->fHeight = own[3];
    VM_vUpdateInternalViewportRectData(kv);
    RC_vUpdateRenderCtxScreenMatricesAndInfo(k);
    RC_vUpdateRenderCtxTransformationMatrices(k);
    RC_vPrepareRenderCtx(k);
    LoadMatrices(k);
    EndEffect();
}
