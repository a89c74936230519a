#include "graphics/DisplayStates.h"

#include <cstring>

#include "graphics/RenderCtx.h"
#include "graphics/RenderSurface.h"
#include "graphics/ScreenMask.h"
#include "graphics/Texture.h"
#include "platform/gx/GX.h"
#include "platform/mtx/MTX.h"

DS_SDisplayStates gDisplayStates;
int32_t gHackReverseZbufferState = 0;
DS_SBatchMgr DS_gsBatchMgr;
DS_SBatchMgr* DS_gspCurrentBatchMgr = &DS_gsBatchMgr;

namespace {

void Identity(float m[4][4]) {
    std::memset(m, 0, sizeof(float) * 16);
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0f;
}

void SetBlend(GXBlendMode mode) {
    DS_SDisplayStates& ds = gDisplayStates;
    ds.eBlendMode = mode;
    GXSetBlendMode(mode, ds.eBlendSrc, ds.eBlendDst, GX_LO_CLEAR);
}

// The combiner of an untextured draw: vertex colour, alpha doubled (so alpha 128 is opaque).
void SetUntexturedCombiner() {
    if (!gMSMaskOn) {
        GXSetNumTexGens(0);
        GXSetNumTevStages(1);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
        GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
        return;
    }
    GXSetNumTexGens(1);
    GXSetNumTevStages(2);
    MS_vSetMaskTevStage(TX_sgspCurrentTextureManager->bGlobalAlpha);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_APREV, GX_CA_RASA, GX_CA_ZERO);
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
}

void FlushStates() {
    DS_SDisplayStates& ds = gDisplayStates;
    if (ds.uiStateChanges & (DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE))
        GXSetZMode(ds.eZFunc != GX_ALWAYS ? GX_TRUE : GX_FALSE, ds.eZFunc, ds.bZUpdate ? GX_TRUE : GX_FALSE);

    if (ds.uiStateChanges & DS_CHANGED_BLEND) {
        if (ds.eBlendSrc == GX_BL_ONE) ds.eBlendMode = GX_BM_SUBTRACT;
        SetBlend(ds.eBlendMode);
    }

    if (ds.uiStateChanges & DS_CHANGED_GLOBALALPHA) {
        TX_sgspCurrentTextureManager->bGlobalAlpha = ds.bGlobalAlpha;
        GXSetTevKColor(GX_KCOLOR0, GXColor{0, 0, 0, ds.bGlobalAlpha ? ds.ucGlobalAlpha : uint8_t{255}});
    }

    if (ds.uiStateChanges & DS_CHANGED_ALPHATEST) {
        if (!ds.bAlphaTest) {
            GXSetZCompLoc(GX_TRUE);
            GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
        } else {
            GXSetZCompLoc(GX_FALSE);
            GXSetAlphaCompare(ds.eAlphaFunc, ds.ucAlphaRef, GX_AOP_AND, GX_ALWAYS, 0);
        }
    }

    if (ds.uiStateChanges & DS_CHANGED_TEV) {
        if (!(ds.uiMaterialFlags & DS_MATERIAL_TEXTURED)) SetUntexturedCombiner();
        ds.uiStateChanges |= DS_CHANGED_FOG;  // the fog follows the material
        if (!(ds.uiMaterialFlags & DS_MATERIAL_BLEND)) {
            SetBlend(GX_BM_NONE);
        } else if (ds.eBlendMode == GX_BM_NONE || (ds.eBlendMode == GX_BM_SUBTRACT && ds.eBlendSrc != GX_BL_ONE)) {
            SetBlend(GX_BM_BLEND);
        }
    }

    if (ds.uiStateChanges & DS_CHANGED_CLIPMODE) GXSetClipMode(ds.eClipMode);

    if (ds.uiStateChanges & DS_CHANGED_FOG) {
        const GXFogType type = (ds.uiMaterialFlags & DS_MATERIAL_FOG) ? ds.eFogType : GX_FOG_NONE;
        GXSetFog(type, ds.fFogStart, ds.fFogEnd, ds.fFogNearZ, ds.fFogFarZ,
                 GXColor{ds.FogColor[0], ds.FogColor[1], ds.FogColor[2], ds.FogColor[3]});
    }

    if (ds.uiStateChanges & DS_CHANGED_MATRICES) {
        GXLoadPosMtxImm(ds.PositionMtx, GX_PNMTX0);
        Mtx normal;
        PSMTXInvXpose(ds.PositionMtx, normal);
        GXLoadNrmMtxImm(normal, GX_PNMTX0);
        // Without a current render context the projection counts as perspective.
        const RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
        const bool ortho = ctx && ctx->spCamera && ctx->spCamera->iProjectionType != 0;
        GXSetProjection(ds.ProjectionMtx, ortho ? GX_ORTHOGRAPHIC : GX_PERSPECTIVE);
    }

    if (ds.uiStateChanges & DS_CHANGED_SCISSOR)
        GXSetScissor(static_cast<uint32_t>(ds.iScissorX0), static_cast<uint32_t>(ds.iScissorY0),
                     static_cast<uint32_t>(ds.iScissorX1 - ds.iScissorX0 + 1),
                     static_cast<uint32_t>(ds.iScissorY1 - ds.iScissorY0 + 1));

    if (ds.uiStateChanges & DS_CHANGED_VIEWPORT)
        GXSetViewport(ds.fViewportX, ds.fViewportY, ds.fViewportW, ds.fViewportH, ds.fViewportNear,
                      ds.fViewportFar);

    if (ds.uiStateChanges & DS_CHANGED_SURFACE)
        RS_vSetCurrentSurface(ds.iSurfaceID, ds.iSurfaceWidth, ds.iSurfaceHeight, ds.iSurfacePage,
                              ds.uiSurfaceWriteMask, ds.eSurfacePixelFormat);

    ds.uiStateChanges = 0;
}

// The stages that turn a video frame's three planes into colour.
void SetVideoStages(uint32_t s) {
    const GXTevStageID s0 = static_cast<GXTevStageID>(s);
    const GXTevStageID s1 = static_cast<GXTevStageID>(s + 1);
    const GXTevStageID s2 = static_cast<GXTevStageID>(s + 2);
    const GXTevStageID s3 = static_cast<GXTevStageID>(s + 3);

    GXSetTevOrder(s0, GX_TEXCOORD1, GX_TEXMAP2, GX_COLOR_NULL);
    GXSetTevColorIn(s0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_C0);
    GXSetTevColorOp(s0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
    GXSetTevAlphaIn(s0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_A0);
    GXSetTevAlphaOp(s0, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
    GXSetTevKColorSel(s0, GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(s0, GX_TEV_KASEL_K0_A);
    GXSetTevSwapMode(s0, GX_TEV_SWAP0, GX_TEV_SWAP0);

    GXSetTevOrder(s1, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR_NULL);
    GXSetTevColorIn(s1, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_CPREV);
    GXSetTevColorOp(s1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_FALSE, GX_TEVPREV);
    GXSetTevAlphaIn(s1, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_APREV);
    GXSetTevAlphaOp(s1, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
    GXSetTevKColorSel(s1, GX_TEV_KCSEL_K1);
    GXSetTevKAlphaSel(s1, GX_TEV_KASEL_K1_A);
    GXSetTevSwapMode(s1, GX_TEV_SWAP0, GX_TEV_SWAP0);

    GXSetTevOrder(s2, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevColorIn(s2, GX_CC_ZERO, GX_CC_TEXC, GX_CC_ONE, GX_CC_CPREV);
    GXSetTevColorOp(s2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaIn(s2, GX_CA_TEXA, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    GXSetTevAlphaOp(s2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevSwapMode(s2, GX_TEV_SWAP0, GX_TEV_SWAP0);

    GXSetTevOrder(s3, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    GXSetTevColorIn(s3, GX_CC_APREV, GX_CC_CPREV, GX_CC_KONST, GX_CC_ZERO);
    GXSetTevColorOp(s3, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaIn(s3, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
    GXSetTevAlphaOp(s3, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevKColorSel(s3, GX_TEV_KCSEL_K2);
    GXSetTevSwapMode(s3, GX_TEV_SWAP0, GX_TEV_SWAP0);
}

void FlushTextureStates() {
    DS_SDisplayStates& ds = gDisplayStates;
    const uint8_t globalAlpha = TX_sgspCurrentTextureManager->bGlobalAlpha;
    uint32_t s = 0;

    if ((ds.uiTextureStateChanges & DS_CHANGED_TEXTURE) && (ds.uiMaterialFlags & DS_MATERIAL_TEXTURED))
        TX_vSetupTexture(ds.spTextureGroup, ds.spTexture);

    if (ds.uiTextureStateChanges & DS_CHANGED_TEXTUREHEADER) {
        if (gMSMaskOn) {
            MS_vSetMaskTevStage(globalAlpha);
            s = 1;
        }
        const GXTevStageID stage = static_cast<GXTevStageID>(s);
        GXSetNumTexGens(1);
        GXSetTevOrder(stage, GX_TEXCOORD0, static_cast<GXTexMapID>(GX_TEXMAP0 + s), GX_COLOR0A0);
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
        GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
        const GXTevAlphaArg x = gMSMaskOn ? GX_CA_APREV : globalAlpha ? GX_CA_KONST : GX_CA_RASA;
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, x, GX_CA_ZERO);
        GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
        if (ds.spTextureHeader) {
            if (ds.spTextureHeader->bHasTlut) GXLoadTlut(&ds.spTextureHeader->TlutObj, GX_TLUT0 + s);
            GXLoadTexObj(&ds.spTextureHeader->TexObj, static_cast<GXTexMapID>(GX_TEXMAP0 + s));
        }
        GXSetNumTevStages(static_cast<uint8_t>(s + 1));
    }

    if ((ds.uiTextureStateChanges & DS_CHANGED_VIDEOTEXTURES) && ds.spVideoTextures) {
        if (gMSMaskOn) {
            MS_vSetMaskTevStage(globalAlpha);
            s += 1;
        }
        GXLoadTexObj(&ds.spVideoTextures[0], GX_TEXMAP0);
        GXLoadTexObj(&ds.spVideoTextures[2], GX_TEXMAP1);
        GXLoadTexObj(&ds.spVideoTextures[1], GX_TEXMAP2);
        GXSetNumTexGens(static_cast<uint8_t>(s + 2));
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
        GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
        GXSetNumTevStages(static_cast<uint8_t>(s + 4));
        SetVideoStages(s);
        GXSetTevColorS10(GX_TEVREG0, GXColorS10{-90, 0, -114, 135});
        GXSetTevKColor(GX_KCOLOR0, GXColor{0, 0, 226, 88});
        GXSetTevKColor(GX_KCOLOR1, GXColor{179, 0, 0, 182});
        GXSetTevKColor(GX_KCOLOR2, GXColor{255, 0, 255, 0});
        GXSetTevSwapModeTable(GX_TEV_SWAP0, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA);
    }

    ds.uiTextureStateChanges = 0;
}

}  // namespace

void DS_vInitModule() {
    DS_SDisplayStates& ds = gDisplayStates;
    ds.eZFunc = GX_LEQUAL;
    ds.bZUpdate = 1;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 100;
    ds.bAlphaTest = 0;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.eBlendMode = GX_BM_BLEND;
    ds.ucGlobalAlpha = 255;
    ds.bGlobalAlpha = 0;
    ds.uiMaterialFlags = DS_MATERIAL_TEXTURED | DS_MATERIAL_FOG | DS_MATERIAL_BLEND;
    ds.eFogType = GX_FOG_PERSP_LIN;
    ds.fFogStart = 100.0f;
    ds.fFogEnd = 2048.0f;
    ds.FogColor[0] = ds.FogColor[1] = ds.FogColor[2] = ds.FogColor[3] = 255;
    Identity(ds.PositionMtx);
    Identity(ds.ProjectionMtx);
    ds.eClipMode = GX_CLIP_ENABLE;
    ds.spTextureGroup = nullptr;
    ds.spTexture = nullptr;
    ds.uiStateChanges = 0;
    ds.uiTextureStateChanges = 0;
    GXSetCurrentMtx(GX_PNMTX0);

    DS_SBatchMgr* mgr = DS_gspCurrentBatchMgr;
    mgr->uiSearchStart = 0;
    mgr->uiNumTaken = 0;
    for (auto& b : mgr->asBatches) b.uiSize = 0;
}

void DS_vCloseModule() {}

void DS_vFlushStateChanges() {
    if (gDisplayStates.uiStateChanges) FlushStates();
    if (gDisplayStates.uiTextureStateChanges) FlushTextureStates();
}
