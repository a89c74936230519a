// Drawing the front-end golfer in the front end's 3-D layer.
#pragma once

#include <cstdint>

// 1: the golfer is drawn through the auxiliary texture (to fade it as a whole); 0: directly.
extern int32_t FE_bUseOffscreenBuffer;
// The second pass ran this frame.
extern uint8_t gFEGolferPhase2Complete;

bool FE_IsGolferRenderAllowed();
void FE_vRenderGolferAllPhase1();
void FE_vRenderGolferAllPhase2();
void FE_RenderGolfer(unsigned char unused);
void FE_vClearMainScreenBuf();
void FE_vSetFBAlphaForCopyToAux();
void FE_vBlitOffscreenBuf();

// The render surface of the front-end passes (surface 0, 512 x 496, this frame's buffer, the write mask
// given, RGBA8) and the current render context's viewport and scissor; shared by the golfer's and the
// front-end ball's drawing.
void FE_vSetRenderSurface(uint32_t writeMask);
void FE_vContextViewport();
