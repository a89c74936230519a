/*
 * Blurs a player's view by copying the frame to a half-size RGB565 texture and blending it back
 * over the same view in five shifted passes. DF_vInit must run after the auxiliary buffer manager
 * exists, because it caches that buffer's pointer and builds the texture header from it.
 * DF_vSetOnByPercent and DF_vTurnOff edit the per-player entries; DF_vRender reads them, makes the
 * copy and hands over to DF_vDrawBufferToScreen.
 */
#include "course/SoftFocus.h"

#include <algorithm>
#include <cstring>

#include "game/AuxFrameBuffer.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/Viewport.h"
#include "platform/gx/GX.h"

DF_SPlayerEntry DF_playerMgr[4];
TX_STextureHeader DF_txAuxTextureHeader;
namespace {
DF_SMgr sMgr;
bool ValidPlayer(PlayerNumber_t p) { return p >= 0 && p <= 3; }
}  // namespace
DF_SMgr* DF_gpCurrentMgr = &sMgr;

void DF_vInit() {
    DF_gpCurrentMgr->pAuxBuffer = AX_spCurrentAuxFrameBufferMgr_g ? AX_spCurrentAuxFrameBufferMgr_g->pBuffer : nullptr;
    for (DF_SPlayerEntry& e : DF_playerMgr) {
        e.bOn = 0;
        e.fStrength = 0.0f;
        e.fPercent = 1.0f;
        e.fColour[0] = e.fColour[1] = e.fColour[2] = 0.5f;
    }
    std::memset(&DF_txAuxTextureHeader, 0, sizeof DF_txAuxTextureHeader);
    if (DF_gpCurrentMgr->pAuxBuffer) {
        GXInitTexObj(&DF_txAuxTextureHeader.TexObj, DF_gpCurrentMgr->pAuxBuffer, 256, 248, GX_TF_RGB565, GX_CLAMP,
                     GX_CLAMP, GX_FALSE);
    }
}

void DF_vSetOnByPercent(PlayerNumber_t player, float percent) {
    if (!ValidPlayer(player)) return;
    DF_SPlayerEntry& e = DF_playerMgr[player];
    // NaN compares unequal to itself and becomes 0 here; std::clamp would pass it through and the
    // entry would count as on.
    const float p = percent != percent ? 0.0f : std::clamp(percent, 0.0f, 1.0f);
    e.fStrength = 0.8f;
    e.bOn = p != 0.0f;
    e.fPercent = p;
}

void DF_vTurnOff(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    DF_playerMgr[player].fStrength = 0.0f;
    DF_playerMgr[player].bOn = 0;
}

// Later passes shift less, lie at smaller depth and are fainter. At full percent and strength 0.8,
// pass 0 gives offset 0.0176, depth 1 and alpha 0.8; pass 4 gives 0.0007, 0.798 and 0.16.
DF_SPass DF_ComputePass(const DF_SPlayerEntry& e, int32_t i) {
    DF_SPass p;
    p.fOffset = dofX * float(5 - i) / (dofDiv * float(i + 1));
    p.fDepth = std::clamp(1.0f - (dofZ + dofSpacing * float(i * i * i)), 0.0f, 1.0f);
    p.fAlpha = e.fStrength * e.fPercent / (dofAlphaDiv * float(i + 1));
    return p;
}

void DF_vRender(PlayerNumber_t player) {
    if (!ValidPlayer(player) || !DF_playerMgr[player].bOn || !DF_gpCurrentMgr->pAuxBuffer) return;
    GXSetTexCopySrc(0, 0, 512, 496);
    // GX_TRUE makes the copy average 2 x 2 pixels, which turns the 512 x 496 source into 256 x
    // 248.
    GXSetTexCopyDst(256, 248, GX_TF_RGB565, GX_TRUE);
    GXCopyTex(DF_gpCurrentMgr->pAuxBuffer, GX_FALSE);
    // The buffer is reused for every copy, so texels cached from an earlier one must be dropped
    // before drawing.
    GXInvalidateTexAll();
    DF_vDrawBufferToScreen(player);
}

void DF_vDrawBufferToScreen(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    const DF_SPlayerEntry& e = DF_playerMgr[player];
    gDisplayStates.spTextureHeader = &DF_txAuxTextureHeader;
    gDisplayStates.uiTextureStateChanges |= DS_CHANGED_TEXTUREHEADER;
    gDisplayStates.eBlendMode = GX_BM_BLEND;
    gDisplayStates.eBlendSrc = GX_BL_SRCALPHA;
    gDisplayStates.eBlendDst = GX_BL_INVSRCALPHA;
    gDisplayStates.bGlobalAlpha = 1;
    gDisplayStates.uiStateChanges |= DS_CHANGED_BLEND | DS_CHANGED_GLOBALALPHA;
    RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
    const VM_SViewport* vp = ctx ? ctx->spViewport : nullptr;
    // Without a current viewport the sprite covers the whole 512 x 496 frame.
    const float x0 = vp ? vp->fX : 0.0f, y0 = vp ? vp->fY : 0.0f;
    const float x1 = vp ? vp->fX + vp->fWidth : 512.0f, y1 = vp ? vp->fY + vp->fHeight : 496.0f;
    for (int32_t i = 0; i < 5; ++i) {
        const DF_SPass p = DF_ComputePass(e, i);
        // Odd passes shift right and even ones left in u, while v shifts the same way in all five.
        const float ox = (i & 1) ? p.fOffset : -p.fOffset, oy = -p.fOffset;
        const float pos[2][4] = {{x0, y0, p.fDepth, 1.0f}, {x1, y1, p.fDepth, 1.0f}};
        const float col[2][4] = {{e.fColour[0], e.fColour[1], e.fColour[2], p.fAlpha},
                                 {e.fColour[0], e.fColour[1], e.fColour[2], p.fAlpha}};
        const float tex[2][4] = {{0.0f + ox, 0.0f + oy, 0.0f, 0.0f}, {1.0f + ox, 1.0f + oy, 0.0f, 0.0f}};
        // The alpha differs per pass, so it is flagged and flushed before each sprite; 0.8 becomes
        // 204.
        gDisplayStates.ucGlobalAlpha = uint8_t(255.0f * p.fAlpha);
        gDisplayStates.uiStateChanges |= DS_CHANGED_GLOBALALPHA;
        DS_vFlushStateChanges();
        PR_vAddPrimsToDisplayList(PR_SPRITES, pos, col, tex, 2);
    }
    // The surface alternates with the parity of the frame index.
    gDisplayStates.iSurfaceID = int32_t(gFrameIndex & 1);
    gDisplayStates.iSurfaceWidth = 512;
    gDisplayStates.iSurfaceHeight = 496;
    gDisplayStates.uiStateChanges |= DS_CHANGED_SURFACE;
    PR_vSetCurrentFrameBuffer(512, 496, 1.0f, 1.0f);
    if (vp) PR_vSetCurrentViewport(vp->fX, vp->fY, vp->fWidth, vp->fHeight);
    gDisplayStates.bAlphaTest = 0;
    gDisplayStates.eBlendMode = GX_BM_NONE;
    gDisplayStates.bGlobalAlpha = 0;
    gDisplayStates.uiStateChanges |= DS_CHANGED_ALPHATEST | DS_CHANGED_BLEND | DS_CHANGED_GLOBALALPHA;
    DS_vFlushStateChanges();
}
