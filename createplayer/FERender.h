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
