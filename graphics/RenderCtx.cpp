#include "graphics/RenderCtx.h"

#include <cmath>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UVecFltGC.h"
#include "core/mat44flt.h"
#include "graphics/DisplayStates.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Primitives.h"
#include "platform/base/FloatConv.h"
#include "platform/gx/GX.h"

RC_SRenderCtxMgr RC_sRenderCtxMgr_g;
RC_SRenderCtxMgr* RC_spCurrentRenderCtxMgr_g = &RC_sRenderCtxMgr_g;

namespace {

void Identity(float m[4][4]) {
    std::memset(m, 0, sizeof(float) * 16);
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0f;
}

// out = a . b: a row vector goes through a first, then b.
void Multiply(const float a[4][4], const float b[4][4], float out[4][4]) {
    float tmp[4][4];
    UVecFltGC_mat44fltMultiplyList(b, a, tmp, 4);
    std::memcpy(out, tmp, sizeof tmp);
}

// Depth of the clearing rectangle in the primitive drawer's unit coordinates: its orthographic range
// puts 0 on the near plane and 1 on the far one.
constexpr float kClearDepth = 1.0f;

void CullPair(float k, float pair[2]) {
    const float n = std::sqrt(1.0f + k * k);
    pair[0] = k / n;
    pair[1] = 1.0f / n;
}

void SetSurface(uint32_t mask) {
    DS_SDisplayStates& ds = gDisplayStates;
    ds.iSurfaceID = 0;
    ds.iSurfaceWidth = 512;
    ds.iSurfaceHeight = 496;
    ds.iSurfacePage = static_cast<int32_t>(gFrameIndex & 1u);
    ds.uiSurfaceWriteMask = mask;
    ds.eSurfacePixelFormat = DC_PIXELFORMAT_RGBA8;
    ds.uiStateChanges |= DS_CHANGED_SURFACE;
}

}  // namespace

void RC_vInitModule() { RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr; }

void RC_vCloseModule() {}

RC_SRenderCtx* RC_spCreateRenderCtx(CA_SCamera* camera, FB_SFrameBuffer* frameBuffer, VM_SViewport* viewport) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    const QV::TagValuePair align(QV::kTagAlignment, 16, &cls);
    auto* ctx = static_cast<RC_SRenderCtx*>(gGolfAllocator.Alloc(sizeof(RC_SRenderCtx), align));
    if (!ctx) return nullptr;
    std::memset(ctx, 0, sizeof *ctx);
    ctx->spCamera = camera;
    ctx->spViewport = viewport;
    ctx->spFrameBuffer = frameBuffer;
    Identity(ctx->ModelMtx);
    ctx->bModelIsIdentity = 1;
    std::memcpy(ctx->ModelViewMtx, camera->ViewMtx, sizeof ctx->ModelViewMtx);
    std::memcpy(ctx->ModelViewProjMtx, ctx->ViewProjMtx, sizeof ctx->ModelViewProjMtx);
    ctx->ClearColour[0] = 0.0f;
    ctx->ClearColour[1] = 0.0f;
    ctx->ClearColour[2] = 0.5f;
    ctx->ClearColour[3] = 0.0f;
    ctx->Reserved[0] = 1.0f;
    ctx->Reserved[1] = 16773216.0f;
    RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
    return ctx;
}

void RC_vReleaseRenderCtx(RC_SRenderCtx* ctx) {
    if (RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx == ctx) RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
    gGolfAllocator.Free(ctx, 0);
}

void RC_vUpdateRenderCtxScreenMatricesAndInfo(RC_SRenderCtx* ctx) {
    const CA_SCamera& c = *ctx->spCamera;
    const VM_SViewport& v = *ctx->spViewport;
    const FB_SFrameBuffer& fb = *ctx->spFrameBuffer;

    const float t = std::tan(0.5f * c.fFieldOfView);
    const float cot = 1.0f / t;
    ctx->fTanHalfFov = t;
    ctx->fCotHalfFov = cot;
    ctx->iReserved = 0;

    const float f = cot * 0.5f * (v.fWidth * fb.fWidth);
    ctx->fFocalLength = f;
    ctx->fLodBias = -(std::log(RC_INV_REFERENCE_FOCAL_LENGTH * f) * 1.442695f);
    ctx->ViewportCentre[0] = v.fX + 0.5f * v.fWidth;
    ctx->ViewportCentre[1] = 1.0f - (v.fY + 0.5f * v.fHeight);
    ctx->fNearPlane = f * (c.fNear / RC_REFERENCE_FOCAL_LENGTH);
    ctx->fFarPlane = c.fFar;

    const float kx = cot * v.fInvXScale * fb.fInvXScale;
    const float ky = cot * v.fInvYScale * fb.fInvYScale * v.fAspect * fb.fAspect;
    ctx->fHorizontalFactor = kx;
    ctx->fVerticalFactor = ky;
    const float w = GLOBALS_IsWidescreenEnabled() ? 1.75f : 1.0f;
    CullPair(kx * w, ctx->CullNormalH);
    CullPair(ky * w, ctx->CullNormalV);
    CullPair(2.0f * kx * w, ctx->CullWideH);
    CullPair(2.0f * ky * w, ctx->CullWideV);

    const float sy = v.fWidth / v.fYScale / v.fHeight;
    if (c.iProjectionType == 0) {
        mat44flt_BuildScreenMatrix(ctx->ProjMtx, cot, v.fInvXScale, sy, ctx->fNearPlane, ctx->fFarPlane);
    } else {
        float screen[4][4], proj[4][4];
        mat44flt_BuildOrthoScreenMatrix(screen, v.fInvXScale, sy, ctx->fNearPlane, ctx->fFarPlane);
        mat44flt_BuildOrthoProjMatrix(proj, c.fOrthoWidth, c.fOrthoHeight);
        Multiply(screen, proj, ctx->ProjMtx);
    }
    mat44flt_TransposeInto(ctx->ProjMtx, ctx->ProjMtxT);
    Multiply(c.ViewMtx, ctx->ProjMtx, ctx->ViewProjMtx);
}

void RC_vUpdateRenderCtxTransformationMatrices(RC_SRenderCtx* ctx) {
    if (ctx->bModelIsIdentity) {
        std::memcpy(ctx->ModelViewMtx, ctx->spCamera->ViewMtx, sizeof ctx->ModelViewMtx);
        std::memcpy(ctx->ModelViewProjMtx, ctx->ViewProjMtx, sizeof ctx->ModelViewProjMtx);
    } else {
        Multiply(ctx->ModelMtx, ctx->spCamera->ViewMtx, ctx->ModelViewMtx);
        Multiply(ctx->ModelMtx, ctx->ViewProjMtx, ctx->ModelViewProjMtx);
    }
    mat44flt_TransposeInto(ctx->ModelViewMtx, ctx->ModelViewMtxT);
}

void RC_vUpdateRenderCtxClippingMatrices(RC_SRenderCtx*) {}

void RC_vModelViewForGX(const RC_SRenderCtx* ctx, float out[4][4]) {
    std::memcpy(out, ctx->ModelViewMtxT, sizeof(float) * 16);
    for (int c = 0; c < 4; ++c) {
        out[0][c] = -out[0][c];
        out[2][c] = -out[2][c];
    }
}

void RC_vPrepareRenderCtx(RC_SRenderCtx* ctx) {
    const VM_SViewport& v = *ctx->spViewport;
    const FB_SFrameBuffer& fb = *ctx->spFrameBuffer;
    DS_SDisplayStates& ds = gDisplayStates;
    ds.fViewportX = fb.fX + v.fX * fb.fWidth;
    ds.fViewportY = fb.fY + v.fY * fb.fHeight;
    ds.fViewportW = v.fWidth * fb.fWidth;
    ds.fViewportH = v.fHeight * fb.fHeight;
    ds.fViewportNear = 0.0f;
    ds.fViewportFar = 1.0f;
    ds.uiStateChanges |= DS_CHANGED_VIEWPORT;

    // Whole pixels of the 512 x 496 buffer; right and bottom edges inclusive.
    ds.iScissorX0 = F2I32(512.0f * v.fX);
    ds.iScissorX1 = F2I32(512.0f * (v.fX + v.fWidth)) - 1;
    ds.iScissorY0 = F2I32(496.0f * v.fY);
    ds.iScissorY1 = F2I32(496.0f * (v.fY + v.fHeight)) - 1;
    ds.uiStateChanges |= DS_CHANGED_SCISSOR;

    DS_vFlushStateChanges();
    ds.fFogNearZ = ctx->fNearPlane;
    ds.fFogFarZ = ctx->fFarPlane;
}

namespace {

// Draws the clearing rectangle across the primitive drawer's current viewport with a screen matrix of
// the clear's own. The drawer's matrix scales z by (2^d - 1) / 2^d, which leaves depth 1 one step short
// of the far value (all ones, as the copy clear leaves it): geometry on the far plane would then fail its
// less-or-equal test. The clear's matrix is the drawer's with z unscaled, so the rectangle lies exactly on
// the far plane. Viewport, projection and the scene's matrices are given back afterwards, as the drawer
// does for its own transform.
void DrawClearRect(const float colour[4]) {
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    float clearMtx[3][4];
    std::memcpy(clearMtx, pr->ScreenPosMtx, sizeof clearMtx);
    clearMtx[2][2] = -1.0f;
    float savedProj[7];
    float savedViewport[6];
    GXGetProjectionv(savedProj);
    GXGetViewportv(savedViewport);
    GXSetViewport(static_cast<float>(pr->iViewportPixX), static_cast<float>(pr->iViewportPixY),
                  static_cast<float>(pr->iViewportPixW), static_cast<float>(pr->iViewportPixH), 0.0f, 1.0f);
    GXSetProjection(pr->ScreenProjMtx, GX_ORTHOGRAPHIC);
    GXLoadPosMtxImm(clearMtx, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);

    std::memcpy(pr->Colour, colour, sizeof pr->Colour);
    const float rect[2][4] = {{0.0f, 0.0f, kClearDepth, 1.0f}, {1.0f, 1.0f, kClearDepth, 1.0f}};
    pr->bUseCurrentTransform = 1;
    PR_vAddPrimsToDisplayList(PR_SPRITES, rect, nullptr, nullptr, 2);
    pr->bUseCurrentTransform = 0;

    GXSetProjectionv(savedProj);
    GXSetViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3], savedViewport[4],
                  savedViewport[5]);
    if (const RC_SRenderCtx* current = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx) {
        RC_vModelViewForGX(current, gDisplayStates.PositionMtx);
        std::memcpy(gDisplayStates.ProjectionMtx, current->ProjMtxT, sizeof gDisplayStates.ProjectionMtx);
        gDisplayStates.uiStateChanges |= DS_CHANGED_MATRICES;
    }
}

}  // namespace

void RC_vClearRenderCtx(RC_SRenderCtx* ctx, uint32_t flags) {
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    DS_SDisplayStates& ds = gDisplayStates;
    pr->bUseCurrentTransform = 0;
    ds.uiMaterialFlags = 0;
    ds.uiStateChanges |= DS_CHANGED_TEV;
    ds.bZUpdate = (flags & RC_CLEAR_DEPTH) ? 1 : 0;
    ds.uiStateChanges |= DS_CHANGED_ZUPDATE;
    SetSurface((flags & RC_CLEAR_COLOUR) ? RS_WRITE_COLOUR_ALPHA : RS_WRITE_NONE);
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.bAlphaTest = 0;
    // The state cache turns compare-always into "depth test off", and with the test off no depth is
    // written either. A depth clear must write, so it compares greater-or-equal instead: the rectangle
    // lies on the far plane, at or behind every stored depth, so the compare passes everywhere, as
    // "always" would, and the cache stays in step with the graphics processor.
    ds.eZFunc = (flags & RC_CLEAR_DEPTH) ? GX_GEQUAL : GX_ALWAYS;
    ds.uiStateChanges |= DS_CHANGED_ALPHATEST | DS_CHANGED_ZFUNC;
    DS_vFlushStateChanges();

    static const float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    DrawClearRect(ctx ? ctx->ClearColour : kGrey);

    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.bAlphaTest = 0;
    ds.eZFunc = GX_LEQUAL;
    ds.bZUpdate = 1;
    SetSurface(RS_WRITE_COLOUR);
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_ALPHATEST;
    DS_vFlushStateChanges();
}
