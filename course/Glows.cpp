/*
 * Keeps one fixed list of light sprites and draws it over the scene in two blended passes. For a
 * view, the update empties the list, projects the sun to the screen and stores its depth coverage;
 * the render step then lets the sun flare add its sprites and draws whatever the list holds. The
 * list and the shader object are shared by the views, so a view must be rendered before the update
 * for the next one clears the list. Both are allocated when the module starts, and a failed
 * allocation leaves a null pointer that adding and drawing test for.
 */
#include "course/Glows.h"

#include <cmath>
#include <cstring>

#include "core/GolfAllocator.h"
#include "course/SunFlare.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/GoShaderObject_Effects.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"

SD_SShaderObject_Dynamic* _GlowShaderObject = nullptr;
TGlowRenderList* gGlowDefsThisFrame = nullptr;
TGlowRenderList* gCurrentGlowDefsThisFrame = nullptr;

namespace {

void* AllocClass1(uint32_t size) {
    QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    QV::TagValuePair align(QV::kTagAlignment, 16, &cls);
    return gGolfAllocator.Alloc(size, align);
}

RC_SRenderCtx* Current() { return RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr; }

// The flag and the derived matrices are renewed together with the model matrix, so later drawing
// does not combine an old transform with the identity.
void WorldIdentity(RC_SRenderCtx* ctx) {
    if (!ctx) return;
    std::memset(ctx->ModelMtx, 0, sizeof ctx->ModelMtx);
    for (int i = 0; i < 4; ++i) ctx->ModelMtx[i][i] = 1.0f;
    ctx->bModelIsIdentity = 1;
    RC_vUpdateRenderCtxTransformationMatrices(ctx);
}

void Pass(uint32_t selector, GXBlendMode mode, GXBlendFactor src, GXBlendFactor dst, uint32_t dirty) {
    gDisplayStates.eBlendMode = mode;
    gDisplayStates.eBlendSrc = src;
    gDisplayStates.eBlendDst = dst;
    gDisplayStates.uiStateChanges |= dirty;
    DS_vFlushStateChanges();
    // Without a camera the model-view matrix serves as world-to-view, because the caller has
    // already set the model matrix to identity.
    RC_SRenderCtx* ctx = Current();
    // The third word is the world-to-view matrix.
    float(*view)[4] = ctx ? (ctx->spCamera ? ctx->spCamera->ViewMtx : ctx->ModelViewMtx) : nullptr;
    SD_SRefreshData_Glows r{gCurrentGlowDefsThisFrame, selector, view};
    SD_vShaderObject_Glows_Dynamic_Refresh(_GlowShaderObject, &r, 0);
    SD_vShaderObject_Glows_Dynamic_Render(_GlowShaderObject);
}

}  // namespace

void GLW_vInitModule(int32_t views) {
    _GlowShaderObject = static_cast<SD_SShaderObject_Dynamic*>(AllocClass1(sizeof(SD_SShaderObject_Dynamic)));
    if (_GlowShaderObject) {
        std::memset(_GlowShaderObject, 0, sizeof *_GlowShaderObject);
        _GlowShaderObject->eType = SD_Glows;
        _GlowShaderObject->spInterface = &spShaderObjectInterfaces_g[SD_Glows].Dynamic;
        if (_GlowShaderObject->spInterface->Dynamic_Init) _GlowShaderObject->spInterface->Dynamic_Init(_GlowShaderObject, nullptr);
    }
    gGlowDefsThisFrame = static_cast<TGlowRenderList*>(AllocClass1(sizeof(TGlowRenderList)));
    // Zeroing the count is enough; the entries stay uninitialised until a glow is copied over
    // them.
    if (gGlowDefsThisFrame) gGlowDefsThisFrame->iCount = 0;
    gCurrentGlowDefsThisFrame = gGlowDefsThisFrame;
    SF_vInitModule(views);
}

void GLW_vCloseModule() {
    // The flare closes first, while the glow list still exists; the shader type's close hook
    // likewise runs before its object is freed.
    SF_vCloseModule();
    if (_GlowShaderObject) {
        if (_GlowShaderObject->spInterface && _GlowShaderObject->spInterface->Dynamic_Close)
            _GlowShaderObject->spInterface->Dynamic_Close(_GlowShaderObject);
        gGolfAllocator.Free(_GlowShaderObject, 0);
    }
    _GlowShaderObject = nullptr;
    if (gGlowDefsThisFrame) gGolfAllocator.Free(gGlowDefsThisFrame, 0);
    // Both names point to the same allocation, so one free serves and both must be cleared.
    gGlowDefsThisFrame = gCurrentGlowDefsThisFrame = nullptr;
}

bool GLW_boAddGlow(const TGlowDefS* d) {
    TGlowRenderList* list = gCurrentGlowDefsThisFrame;
    if (!list || !d || list->iCount >= GLOW_MAX_DEFS) return false;
    list->asGlows[list->iCount++] = *d;
    return true;
}

void GLW_vUpdateGlows(int32_t view) {
    // Cleared before the flare tests, so a view with the flare off does not draw the previous
    // view's sprites.
    if (gCurrentGlowDefsThisFrame) gCurrentGlowDefsThisFrame->iCount = 0;
    SF_SSunFlareMgr* sf = SF_spCurrentSunFlareMgr_g;
    if (!sf || !sf->bEnabled || sf->iListSet == -1) return;
    // Only views the flare made a record for: the others have nowhere to keep the sun.
    if (view < 0 || view >= sf->iNumViews) return;
    RC_SRenderCtx* ctx = ViewController_GetRenderContext(view);
    if (!ctx) return;
    const float p[4] = {sf->SunPosition[0], sf->SunPosition[1], sf->SunPosition[2], 1.0f};
    float q[4];
    const float(*m)[4] = ctx->ModelViewProjMtx;
    for (int j = 0; j < 4; ++j) q[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + p[3] * m[3][j];
    const float w = q[3];
    // Near w = 0 the divide is replaced by a factor of 10000 with w's sign. That equals 1 /
    // 0.0001, so the result does not jump at the threshold.
    if (std::fabs(w) > 0.0001f) {
        for (float& v : q) v /= w;
    } else {
        const float s = w < 0.0f ? -10000.0f : 10000.0f;
        for (float& v : q) v *= s;
    }
    SF_SSunFlareViewportInfo& r = sf->asViews[view];
    // Maps -1..1 to 0..1: a projected x of 0.5 becomes 0.75.
    r.fScreenX = 0.5f * (1.0f + q[0]);
    r.fScreenY = 0.5f * (1.0f + q[1]);
    r.fDepth = q[2];
    r.bBehind = w < 0.0f ? 1 : 0;
    // Even frames write slot 1 and odd frames slot 0, so the other slot keeps the preceding
    // result. The position and depth above must be set first, since the record is passed in.
    r.fCoverage[1 - (gFrameIndex & 1)] = SF_fComputeZBufferCoverage(view, &r);
    SF_vSaveZBufferInformation(view);
}

void GLW_vRenderGlows(int32_t view) {
    SF_SSunFlareMgr* sf = SF_spCurrentSunFlareMgr_g;
    if (sf && sf->bEnabled && sf->iListSet != -1 && sf->iListSet != 3 && view >= 0 && view < sf->iNumViews)
        SF_vLocalAddSunFlareToDisplayList(view);
    ColGlow_RenderAllGlowInCurrentList();
    WorldIdentity(Current());
}

void ColGlow_RenderAllGlowInCurrentList() {
    TGlowRenderList* list = gCurrentGlowDefsThisFrame;
    if (!list || list->iCount <= 0 || !_GlowShaderObject) return;
    RC_SRenderCtx* ctx = Current();
    if (ctx) {
        // With the camera's own matrix as model matrix, model times view cancels out and sprites
        // can be given in view space; that is why Pass hands over the world-to-view matrix
        // separately.
        if (ctx->spCamera)
            std::memcpy(ctx->ModelMtx, ctx->spCamera->CameraMtx, sizeof ctx->ModelMtx);
        else
            WorldIdentity(ctx);
        ctx->bModelIsIdentity = ctx->spCamera ? 0 : 1;
        RC_vUpdateRenderCtxTransformationMatrices(ctx);
        RC_vModelViewForGX(ctx, gDisplayStates.PositionMtx);
        std::memcpy(gDisplayStates.ProjectionMtx, ctx->ProjMtx, sizeof gDisplayStates.ProjectionMtx);
        gDisplayStates.uiStateChanges |= DS_CHANGED_VIEWPORT | DS_CHANGED_SCISSOR | DS_CHANGED_MATRICES;
    }
    const uint32_t firstDirty = DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_ALPHATEST | DS_CHANGED_BLEND |
                                DS_CHANGED_TEV | DS_CHANGED_MATRICES;
    // Pass 1: the depth-tested glows, blended over the scene; pass 0: the screen glows, added.
    Pass(1, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, firstDirty);
    Pass(0, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE);
    WorldIdentity(ctx);
    gDisplayStates.eBlendMode = GX_BM_BLEND;
    gDisplayStates.eBlendSrc = GX_BL_SRCALPHA;
    gDisplayStates.eBlendDst = GX_BL_INVSRCALPHA;
    gDisplayStates.uiStateChanges |= firstDirty | DS_CHANGED_VIEWPORT | DS_CHANGED_SCISSOR;
    DS_vFlushStateChanges();
}
