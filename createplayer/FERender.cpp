// Drawing the front-end golfer: directly, or (to fade it as a whole) into the frame buffer with only its
// own pixels left opaque, copied into the auxiliary texture and drawn over the scene with the golfer alpha.
#include "createplayer/FERender.h"

#include <cstring>

#include "character/Character.h"
#include "character/CharacterRender.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEObj.h"
#include "createplayer/FEStream.h"
#include "game/AuxFrameBuffer.h"
#include "character/CharSlider.h"
#include "createplayer/CrAPInfo.h"
#include "graphics/DisplayStates.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Lighting.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/Viewport.h"
#include "platform/gx/GX.h"
#include "ui/UIModule.h"

int32_t FE_bUseOffscreenBuffer = 1;
uint8_t gFEGolferPhase2Complete = 0;

namespace {

FE_sCharRenderMgr* M() { return FE_gCharRenderMgr; }

bool Shown() {
    FE_sCharRenderMgr* m = M();
    return m && m->slot.ready && !m->golferHidden;
}

RC_SRenderCtx* Ctx() { return RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr; }

void Surface(uint32_t mask) {
    DS_SDisplayStates& ds = gDisplayStates;
    ds.iSurfaceID = 0;
    ds.iSurfaceWidth = 512;
    ds.iSurfaceHeight = 496;
    ds.iSurfacePage = int32_t(gFrameIndex & 1u);
    ds.uiSurfaceWriteMask = mask;
    ds.eSurfacePixelFormat = DC_PIXELFORMAT_RGBA8;
    ds.uiStateChanges |= DS_CHANGED_SURFACE;
}

// Viewport and scissor from the current render context.
void ContextViewport() {
    if (RC_SRenderCtx* ctx = Ctx(); ctx && ctx->spViewport && ctx->spFrameBuffer) RC_vPrepareRenderCtx(ctx);
}

void Depth(GXCompare func, uint8_t write) {
    gDisplayStates.eZFunc = func;
    gDisplayStates.bZUpdate = write;
    gDisplayStates.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE;
}

void Untextured() {
    DS_SDisplayStates& ds = gDisplayStates;
    ds.bAlphaTest = 0;
    ds.eBlendMode = GX_BM_NONE;
    ds.bGlobalAlpha = 0;
    ds.uiMaterialFlags = 0;
    ds.uiStateChanges |= DS_CHANGED_ALPHATEST | DS_CHANGED_BLEND | DS_CHANGED_GLOBALALPHA | DS_CHANGED_TEV;
}

void Sprite(float z, float r, float g, float b, float a, bool textured) {
    const float pos[2][4] = {{0.0f, 0.0f, z, 1.0f}, {1.0f, 1.0f, z, 1.0f}};
    const float col[2][4] = {{r, g, b, a}, {r, g, b, a}};
    const float tex[2][4] = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};
    DS_vFlushStateChanges();
    // The sprite's colour and alpha come from its vertices, whatever lighting the golfer's draw left on.
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    PR_vAddPrimsToDisplayList(PR_SPRITES, pos, col, textured ? tex : nullptr, 2);
}

TX_STextureHeader sAuxHeader;

}  // namespace

void FE_vSetRenderSurface(uint32_t writeMask) { Surface(writeMask); }
void FE_vContextViewport() { ContextViewport(); }

bool FE_IsGolferRenderAllowed() {
    FE_sCharRenderMgr* m = M();
    // The UI manager keeps no busy bytes of its own yet; only the exit counts.
    return m && m->requestSlot->ready && !m->golferHidden && !interfaceQuit && !m->requestSlot->textureSwapPending;
}

void FE_vClearMainScreenBuf() {
    Depth(GX_ALWAYS, 1);
    Untextured();
    Surface(RS_WRITE_COLOUR_ALPHA);
    PR_vSetCurrentViewport(0.0f, 0.0f, 1.0f, 1.0f);
    Sprite(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, false);
    Depth(GX_LEQUAL, 1);
    Surface(RS_WRITE_COLOUR);
    DS_vFlushStateChanges();
}

void FE_vSetFBAlphaForCopyToAux() {
    Depth(GX_ALWAYS, 0);
    Untextured();
    Surface(RS_WRITE_ALPHA);
    PR_vSetCurrentViewport(0.0f, 0.0f, 1.0f, 1.0f);
    Sprite(0.0f, 0.0f, 0.0f, 0.0f, 0.5f, false);
    // Where nothing was drawn the depth is still at the far plane: the alpha there becomes 0.
    Depth(GX_LEQUAL, 0);
    Sprite(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, false);
    Surface(RS_WRITE_COLOUR);
    Depth(GX_LEQUAL, 1);
    DS_vFlushStateChanges();
}

void FE_vBlitOffscreenBuf() {
    FE_sCharRenderMgr* m = M();
    DS_SDisplayStates& ds = gDisplayStates;
    Depth(GX_ALWAYS, ds.bZUpdate);
    ds.bAlphaTest = 0;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.uiMaterialFlags = DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND;
    ds.uiStateChanges |= DS_CHANGED_ALPHATEST | DS_CHANGED_BLEND | DS_CHANGED_TEV;
    Surface(RS_WRITE_COLOUR);
    std::memset(&sAuxHeader, 0, sizeof sAuxHeader);
    sAuxHeader.TexObj = gFEAuxBufferTextureHeader.texObj;
    ds.spTextureHeader = &sAuxHeader;
    ds.uiTextureStateChanges |= DS_CHANGED_TEXTUREHEADER;
    PR_vSetCurrentViewport(0.0f, 0.0f, 1.0f, 1.0f);
    // The sprite's own texture coordinates, whatever the golfer's draw left in the generators.
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    Sprite(0.0f, 0.5f, 0.5f, 0.5f, m ? m->golferAlpha : 0.0f, true);
    PR_vSetCurrentFrameBuffer(512, 496, 1.0f, 1.0f);
}

void FE_RenderGolfer(unsigned char) {
    FE_sCharRenderMgr* m = M();
    if (!displayFEGolfer || !Shown()) return;
    TCharacter* g = m->slot.character;
    if (!g) return;
    LI_vSetLightingEnvironmentStates(nullptr);
    DS_SDisplayStates& ds = gDisplayStates;
    if (RC_SRenderCtx* ctx = Ctx()) {
        std::memcpy(ctx->ModelMtx, m->viewMatrix, sizeof ctx->ModelMtx);
        ctx->bModelIsIdentity = 1;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (m->viewMatrix[i][j] != (i == j ? 1.0f : 0.0f)) ctx->bModelIsIdentity = 0;
        RC_vUpdateRenderCtxTransformationMatrices(ctx);
        RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
        RC_vUpdateRenderCtxClippingMatrices(ctx);
        // The GX form of the model-view: transposed, with the first and third rows negated.
        RC_vModelViewForGX(ctx, ds.PositionMtx);
        std::memcpy(ds.ProjectionMtx, ctx->ProjMtxT, sizeof ds.ProjectionMtx);
        ds.uiStateChanges |= DS_CHANGED_MATRICES;
    }
    ds.eClipMode = GX_CLIP_DISABLE;
    ds.bAlphaTest = 1;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 3;
    ds.uiStateChanges |= DS_CHANGED_CLIPMODE | DS_CHANGED_ALPHATEST;
    Surface(RS_WRITE_COLOUR_ALPHA);
    ContextViewport();
    Depth(GX_LEQUAL, 1);
    // The bottom of the area (the menus' strip) stays clear: rows from 447 on are never drawn (the
    // display state's scissor names its last column and row).
    ds.iScissorX0 = 0;
    ds.iScissorX1 = 511;
    ds.iScissorY0 = 0;
    ds.iScissorY1 = 446;
    ds.uiStateChanges |= DS_CHANGED_SCISSOR;
    DS_vFlushStateChanges();
    if (m->displayMode == 0) CharacterRender_DrawSkin(g, 0);
    else if (m->displayMode == 1) CharacterRender_DrawClubs(g);
    LI_vDisableLightingEnvironmentStates();
    Surface(RS_WRITE_COLOUR);
    ContextViewport();
    DS_vFlushStateChanges();
    lastPlayer = 0;
    lastModel = g->model;
}

void FE_vRenderGolferAllPhase1() {
    FE_sCharRenderMgr* m = M();
    if (!m) return;
    if (m->slot.slidersChanged) {
        if (TCharacter* g = m->slot.character; g && g->crapInfo)
            CharSlider_UpdateCharacterBasedOnSliderValues(g->sliders, g->skeleton, g->skins, CrAPInfo_t::kNumSliders,
                                                          g->crapInfo->sliders, &g->faceBlender);
        m->slot.slidersChanged = 0;
    }
    gFEGolferPhase2Complete = 0;
    if (!Shown() || FE_bUseOffscreenBuffer != 1) return;
    FE_vClearMainScreenBuf();
    FE_RenderGolfer(0);
    FEObj_ObjectRender(0);
    FE_vSetFBAlphaForCopyToAux();
    AX_SAuxFrameBufferMgr* aux = AX_spCurrentAuxFrameBufferMgr_g;
    GXPixModeSync();
    GXSetTexCopySrc(0, 0, 512, 496);
    GXSetTexCopyDst(512, 496, GX_TF_RGBA8, GX_FALSE);
    if (aux && aux->pBuffer && aux->iSize >= 512 * 496 * 4) GXCopyTex(aux->pBuffer, GX_FALSE);
    GXPixModeSync();
    GXInvalidateTexAll();
    FE_vClearMainScreenBuf();
}

void FE_vRenderGolferAllPhase2() {
    if (gFEGolferPhase2Complete) return;
    gFEGolferPhase2Complete = 1;
    if (!Shown()) return;
    M()->drawnThisFrame = 1;
    if (FE_bUseOffscreenBuffer == 1) {
        FE_vBlitOffscreenBuf();
    } else {
        FE_RenderGolfer(0);
        FEObj_ObjectRender(0);
    }
}
