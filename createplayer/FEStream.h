// The viewer's stream machine: the drawing switch and current golfer, the golfer request and the state
// the viewer waits on.
#pragma once

#include <cstdint>

struct TCharacter;

// Whether the front end draws its golfer, and the golfer (player slot) it shows.
extern uint8_t displayFEGolfer;
extern int32_t currentGolfer;

// Asks for model `model` in the viewer's slot.
void FE_setupStreaming(int32_t model);
void FE_StreamUpdateState();
void FE_StreamStopAllStreaming();
bool FE_StreamIsIdle();
// Next state Idle, interrupted.
void FE_StreamInterrupt();
// Waits until the graphics processor has drawn everything queued.
void FE_WaitForDrawing();
void FE_ClearGolfersDrawn();
void FE_CharRenderMgr_SetNoModelLoaded();
// The character loader hands the front end's freshly loaded golfer to the viewer's slot.
void FE_SetLoadedGolfer(TCharacter* golfer);
// The character loader is about to free the golfer it handed over last.
void FE_ForgetLoadedGolfer(TCharacter* golfer);
