// The display: opens the video output and the graphics processor once, chooses the render mode, owns
// the one external frame buffer and paces the frames. At frame end the copy to the external frame
// buffer is queued behind a graphics breakpoint that only the next retrace releases, so the copy always
// lands just after a retrace and the processor is never more than one frame ahead of the graphics
// processor. Also the reset and power buttons, the home-button menu's reset requests and the orderly
// restart, reboot, shutdown or return to the system menu.
#pragma once

#include <cstdint>

#include "platform/gx/GXStruct.h"

// The frame-pacing record. Interrupt level (the breakpoint and retrace callbacks) writes the release
// fields; the drawing thread only polls them.
struct Displ_SDisplayManagement {
    volatile uint8_t bCopyPending;         // a frame-end copy waits behind the breakpoint
    uint8_t ucCurrentBuffer;               // index into gExtFrameBuffer, always 0
    volatile uint8_t ucCopiesReleased;     // breakpoint releases, wrapping
    uint8_t ucFieldFramesStarted;          // frame starts in field-rendering modes, wrapping
    volatile uint8_t bBreakPointReached;   // set by the breakpoint callback
};

using Displ_FrameEndCallback = void (*)();

extern GXRenderModeObj gRenderMode;
extern void* gExtFrameBuffer[2];  // both entries hold the one buffer
extern uint32_t gFrameBufferDataSize;
extern void* gFifoBaseAddress;
extern GXFifoObj* gFifoObj;
extern GXTexRegion gTexRegions[16];
extern uint32_t gZBufferDepth;  // 24, or 16 in an anti-aliased mode
extern Displ_SDisplayManagement gDisplayManagement;
extern uint8_t g_bInFrame;
extern uint32_t gDisplayFrameCounter;  // frames started
extern uint32_t gFrameIndex;           // frames ended; its low bit alternates per-frame buffers
extern Displ_FrameEndCallback gFrameEndCallback;
extern volatile uint8_t gResetButtonWasPressed;
extern volatile uint8_t gPowerButtonWasPressed;
extern uint8_t gResetButtonDisallowed;
extern uint8_t gForceResetGameFromHomeMenu;
extern uint8_t gForceResetToIPLFromHomeMenu;
extern int32_t RE_geCurrentDisplayMode;  // 0 interlaced

// Start-up and modes.
int32_t Displ_OpenOnce();
void Displ_InitRenderMode(const GXRenderModeObj* mode);
void Displ_InitGXandFifo();
GXRenderModeObj* getDefaultRendermodeObject();
void RE_vSetInterlacedMode();
int32_t RE_vGetCurrentDisplayMode();

// Frames.
void Displ_FrameStart();
void Displ_FrameEnd();
uint8_t Displ_IsBetweenFrameStartAndEnd();
void Displ_WaitTilLastFrameFinished();
Displ_FrameEndCallback Displ_SetFrameEndCallback(Displ_FrameEndCallback fn);
void Displ_SwapScreens();
void Displ_WaitVBL();
void RE_vClearCurrentFrameBuffer(uint8_t fade);
// Clears the picture of the open frame to black without ending it (holding loops that draw their own
// frames over a fresh picture); nothing outside a frame.
void RE_vClearOpenFrame();

// Interrupt level: the graphics breakpoint was reached; a retrace has passed.
void Displ_BreakPointCallback();
void Displ_PostRetraceCallback(uint32_t retraceCount);

// Buttons and reset.
void Displ_ResetCallback();
void Displ_PowerButtonCallbackFunc();
void Displ_InitPowerCallback();
uint8_t Displ_ResetButtonPressed();
uint8_t Displ_PowerButtonPressed();
void Displ_DisableResetButton(uint8_t disallow);
void Displ_HomeMenuReset(uint8_t toSystemMenu);
uint8_t Displ_ForceResetOfGameFromHBM();
uint8_t Displ_ForceResetToIPLFromHBM();
void Displ_ResetGame(uint8_t checkButtons, int32_t a, uint32_t b, uint8_t c);
void Displ_PerformReset(int32_t mode, int32_t a, uint32_t b, uint8_t c);
