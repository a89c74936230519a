#include "graphics/LLDisp_Gc.h"

#include <cstring>

#include "audio/GaudCycle.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/IntMgr.h"
#include "core/threads.h"
#include "core/xfont.h"
#include "game/StrapScreen.h"
#include "graphics/DisplayStates.h"
#include "graphics/PostFx.h"
#include "graphics/Primitives.h"
#include "platform/card/CARD.h"
#include "platform/dvd/DVD.h"
#include "platform/gx/GX.h"
#include "platform/os/OS.h"
#include "platform/pad/PAD.h"
#include "platform/sc/SC.h"
#include "platform/vi/VI.h"

GXRenderModeObj gRenderMode;
void* gExtFrameBuffer[2];
uint32_t gFrameBufferDataSize;
void* gFifoBaseAddress;
GXFifoObj* gFifoObj;
GXTexRegion gTexRegions[16];
uint32_t gZBufferDepth = 24;
Displ_SDisplayManagement gDisplayManagement;
uint8_t g_bInFrame;
uint32_t gDisplayFrameCounter;
uint32_t gFrameIndex;
Displ_FrameEndCallback gFrameEndCallback;
volatile uint8_t gResetButtonWasPressed;
volatile uint8_t gPowerButtonWasPressed;
uint8_t gResetButtonDisallowed;
uint8_t gForceResetGameFromHomeMenu;
uint8_t gForceResetToIPLFromHomeMenu;
int32_t RE_geCurrentDisplayMode;

namespace {

constexpr uint32_t kFifoSize = 0x64000;

uint8_t* AlignUp32(void* p) {
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t{31});
}

// The copy flag is cleared only by the post-retrace callback, so waiting a retrace at a time is the
// same as spinning on it, and lets a virtual clock move on.
void WaitWhileCopyPending() {
    while (gDisplayManagement.bCopyPending) VIWaitForRetrace();
}

void OpenFrame() {
    g_bInFrame = 1;
    gDisplayFrameCounter += 1;
    const float w = gRenderMode.fbWidth;
    const float h = gRenderMode.efbHeight;
    if (gRenderMode.field_rendering) {
        const uint32_t field =
            VIGetNextField() ^
            (static_cast<uint8_t>(gDisplayManagement.ucFieldFramesStarted - gDisplayManagement.ucCopiesReleased) & 1u);
        GXSetViewportJitter(0, 0, w, h, 0, 1, field);
        gDisplayManagement.ucFieldFramesStarted += 1;
    } else {
        GXSetViewport(0, 0, w, h, 0, 1);
    }
    GXInvalidateVtxCache();
}

}  // namespace

// ---- start-up and modes ----------------------------------------------------------------------------

void Displ_InitRenderMode(const GXRenderModeObj* mode) {
    if (mode) {
        gRenderMode = *mode;
        return;
    }
    const uint32_t scan = VIGetScanMode();
    const GXRenderModeObj* chosen = nullptr;
    switch (VIGetTvFormat()) {
        case VI_NTSC:
            chosen = scan == VI_PROGRESSIVE ? &GXNtsc480Prog : &GXNtsc480IntDf;
            break;
        case VI_MPAL:
            chosen = scan == VI_PROGRESSIVE ? &GXMpal480Prog : &GXMpal480IntDf;
            break;
        case VI_PAL:
        case VI_EURGB60:
            chosen = &GXPal528IntDf;
            break;
        default:
            OSPanic("LLDisp_Gc", 457, "Displ_InitRenderMode: Invalid TV format\n");
    }
    // None of these modes is anti-aliased, so the anti-aliased set-up of Displ_InitGXandFifo (16-bit colour
    // and depth, the copy's sample pattern) is never reached: the graphics processor applies the copy's
    // vertical filter but does not emulate the sample pattern.
    gRenderMode = *chosen;
    gRenderMode.fbWidth = 512;
    if (SCGetAspectRatio() == SC_ASPECT_RATIO_16x9) {
        gRenderMode.viWidth = 680;
        gRenderMode.viXOrigin = 20;
    }
    GXAdjustForOverscan(&gRenderMode, &gRenderMode, 0, 16);
}

void Displ_InitGXandFifo() {
    uint8_t* base = AlignUp32(OSGetArenaLo());
    gFifoBaseAddress = base;
    OSSetArenaLo(AlignUp32(base + kFifoSize));
    gFifoObj = GXInit(base, kFifoSize);

    for (uint32_t i = 0; i < 16; ++i)
        GXInitTexCacheRegion(&gTexRegions[i], GX_FALSE, i * 0x8000, GX_TEXCACHE_32K, 0x80000 + i * 0x8000,
                             GX_TEXCACHE_32K);

    const uint16_t w = gRenderMode.fbWidth;
    const uint16_t efbH = gRenderMode.efbHeight;
    const uint16_t xfbH = gRenderMode.xfbHeight;
    GXSetViewport(0, 0, w, efbH, 0, 1);
    GXSetScissor(0, 0, w, efbH);
    GXSetDispCopySrc(0, 0, w, efbH);
    GXSetDispCopyDst(w, xfbH);
    GXSetDispCopyYScale(static_cast<float>(xfbH) / static_cast<float>(efbH));
    GXSetCopyFilter(gRenderMode.aa, gRenderMode.sample_pattern, GX_TRUE, gRenderMode.vfilter);

    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    GXSetNumChans(1);
    GXSetCullMode(GX_CULL_NONE);

    if (gRenderMode.aa) {
        GXSetDither(GX_TRUE);
        GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR);
        gZBufferDepth = 16;
    } else {
        GXSetDither(GX_TRUE);
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_NEAR);
        gZBufferDepth = 24;
    }

    GXCopyDisp(gExtFrameBuffer[gDisplayManagement.ucCurrentBuffer], GX_TRUE);

    const float gamma[3] = {1.0f, 1.0f, 1.0f};
    const float mean = (gamma[0] + gamma[1] + gamma[2]) / 3.0f;
    GXSetDispCopyGamma(mean < 1.7f ? GX_GM_1_0 : mean < 2.2f ? GX_GM_1_7 : GX_GM_2_2);
}

int32_t Displ_OpenOnce() {
    VIInit();
    Displ_InitRenderMode(nullptr);

    // One external frame buffer from the low end of the main arena, for the whole run.
    uint8_t* buffer = AlignUp32(OSGetArenaLo());
    gExtFrameBuffer[0] = buffer;
    gExtFrameBuffer[1] = buffer;
    gFrameBufferDataSize = ((gRenderMode.fbWidth + 15u) & ~15u) * gRenderMode.xfbHeight * 2u;
    OSSetArenaLo(AlignUp32(buffer + gFrameBufferDataSize));

    gDisplayManagement.ucCopiesReleased = 0;
    gDisplayManagement.ucFieldFramesStarted = 0;
    gDisplayManagement.ucCurrentBuffer = 0;

    XFONTInit(gRenderMode.fbWidth, gRenderMode.xfbHeight, gFrameBufferDataSize);
    m_xfb = buffer;

    VIConfigure(&gRenderMode);
    Displ_InitGXandFifo();

    gDisplayManagement.bCopyPending = 0;
    gDisplayManagement.bBreakPointReached = 0;
    VISetPostRetraceCallback(Displ_PostRetraceCallback);
    GXSetBreakPtCallback(Displ_BreakPointCallback);

    VISetNextFrameBuffer(buffer);
    VIWaitForRetrace();
    if (gRenderMode.viTVmode & 1) VIWaitForRetrace();

    // Black in Y'CbCr: Y 16, Cb 128, Y 16, Cr 128.
    const uint8_t black[4] = {0x10, 0x80, 0x10, 0x80};
    for (int e = 0; e < 2; ++e) {
        if (e == 1 && gExtFrameBuffer[1] == gExtFrameBuffer[0]) break;
        uint8_t* p = static_cast<uint8_t*>(gExtFrameBuffer[e]);
        for (uint32_t i = 0; i < gFrameBufferDataSize / 4; ++i) std::memcpy(p + i * 4, black, 4);
    }

    GXCopyDisp(gExtFrameBuffer[0], GX_TRUE);
    GXCopyDisp(gExtFrameBuffer[1], GX_TRUE);
    VISetBlack(FALSE);
    VIFlush();
    OSSetResetCallback(Displ_ResetCallback);
    return 0;
}

GXRenderModeObj* getDefaultRendermodeObject() { return &gRenderMode; }

void RE_vSetInterlacedMode() { RE_geCurrentDisplayMode = 0; }

int32_t RE_vGetCurrentDisplayMode() { return RE_geCurrentDisplayMode; }

// ---- frames ----------------------------------------------------------------------------------------

void Displ_FrameStart() { OpenFrame(); }

void Displ_FrameEnd() {
    if (!g_bInFrame) return;
    g_bInFrame = 0;

    WaitWhileCopyPending();

    GXSetDrawDone();
    GXFlush();
    void* readPtr = nullptr;
    void* writePtr = nullptr;
    GXGetFifoPtrs(GXGetCPUFifo(), &readPtr, &writePtr);

    // The retrace must not see the flag set without the breakpoint, or the reverse.
    IntMgr_vEnter();
    gDisplayManagement.bCopyPending = 1;
    GXEnableBreakPt(writePtr);
    IntMgr_vExit();

    PostFx_CopyScreenToBlurTexture();

    // The copy clears depth and alpha of the embedded buffer, never colour. Direct calls: the display
    // states are not told.
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetAlphaUpdate(GX_TRUE);
    GXSetColorUpdate(GX_FALSE);
    GXCopyDisp(gExtFrameBuffer[gDisplayManagement.ucCurrentBuffer], GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    GXSetAlphaUpdate(GX_FALSE);

    gFrameIndex += 1;
    if (gFrameEndCallback) gFrameEndCallback();
}

uint8_t Displ_IsBetweenFrameStartAndEnd() { return g_bInFrame; }

void Displ_WaitTilLastFrameFinished() { WaitWhileCopyPending(); }

Displ_FrameEndCallback Displ_SetFrameEndCallback(Displ_FrameEndCallback fn) {
    Displ_FrameEndCallback old = gFrameEndCallback;
    gFrameEndCallback = fn;
    return old;
}

void Displ_SwapScreens() {}

void Displ_WaitVBL() {}

void Displ_BreakPointCallback() { gDisplayManagement.bBreakPointReached = 1; }

void Displ_PostRetraceCallback(uint32_t) {
    if (!gDisplayManagement.bBreakPointReached) return;
    gDisplayManagement.ucCopiesReleased = static_cast<uint8_t>(gDisplayManagement.ucCopiesReleased + 1);
    GXDisableBreakPt();
    gDisplayManagement.bCopyPending = 0;
    gDisplayManagement.bBreakPointReached = 0;
}

namespace {

// One black sprite over the whole screen in the open frame, at the primitive colour's alpha, through the
// display states (depth always, blending, no alpha test).
void DrawBlackSprite() {
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    const float sprite[2][4] = {{0, 0, 0, 1}, {1, 1, 0, 1}};
    DS_SDisplayStates& ds = gDisplayStates;
    ds.iScissorX0 = 0;
    ds.iScissorX1 = 512;
    ds.iScissorY0 = 0;
    ds.iScissorY1 = 496;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.uiMaterialFlags = DS_MATERIAL_BLEND;
    ds.bAlphaTest = 0;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.eZFunc = GX_ALWAYS;
    ds.uiStateChanges |=
        DS_CHANGED_ZFUNC | DS_CHANGED_ALPHATEST | DS_CHANGED_BLEND | DS_CHANGED_TEV | DS_CHANGED_SCISSOR;
    pr->bUseCurrentTransform = 0;
    DS_vFlushStateChanges();
    PR_vAddPrimsToDisplayList(PR_SPRITES, sprite, nullptr, nullptr, 2);
}

// After the sprites: alpha test off and the usual depth function again.
void RestoreAfterBlackSprite() {
    DS_SDisplayStates& ds = gDisplayStates;
    ds.bAlphaTest = 0;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.eZFunc = GX_LEQUAL;
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ALPHATEST;
    DS_vFlushStateChanges();
}

}  // namespace

void RE_vClearCurrentFrameBuffer(uint8_t fade) {
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    pr->Colour[0] = pr->Colour[1] = pr->Colour[2] = 0.0f;
    pr->Colour[3] = fade ? 0.1f : 0.5f;
    PR_vSetCurrentViewport(0.0f, 0.0f, 1.0f, 1.0f);

    WaitWhileCopyPending();

    const int frames = fade ? 30 : 2;
    for (int i = 0; i < frames; ++i) {
        if (fade && i >= frames - 2) pr->Colour[3] = 0.5f;
        OpenFrame();
        DrawBlackSprite();
        Input_vUpdate();
        Gaud_Cycle();
        SYNCTASK_run();
        Displ_FrameEnd();
        WaitWhileCopyPending();
    }

    RestoreAfterBlackSprite();
    WaitWhileCopyPending();
}

void RE_vClearOpenFrame() {
    if (!g_bInFrame) return;
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    pr->Colour[0] = pr->Colour[1] = pr->Colour[2] = 0.0f;
    pr->Colour[3] = 1.0f;
    PR_vSetCurrentViewport(0.0f, 0.0f, 1.0f, 1.0f);
    DrawBlackSprite();
    RestoreAfterBlackSprite();
}

// ---- buttons and reset -----------------------------------------------------------------------------

void Displ_ResetCallback() { gResetButtonWasPressed = 1; }

void Displ_PowerButtonCallbackFunc() { gPowerButtonWasPressed = 1; }

void Displ_InitPowerCallback() {
    gPowerButtonWasPressed = 0;
    OSSetPowerCallback(Displ_PowerButtonCallbackFunc);
}

uint8_t Displ_ResetButtonPressed() { return gResetButtonWasPressed; }

uint8_t Displ_PowerButtonPressed() { return gPowerButtonWasPressed; }

void Displ_DisableResetButton(uint8_t disallow) { gResetButtonDisallowed = disallow; }

void Displ_HomeMenuReset(uint8_t toSystemMenu) {
    if (toSystemMenu) gForceResetToIPLFromHomeMenu = 1;
    else gForceResetGameFromHomeMenu = 1;
}

uint8_t Displ_ForceResetOfGameFromHBM() { return gForceResetGameFromHomeMenu; }

uint8_t Displ_ForceResetToIPLFromHBM() { return gForceResetToIPLFromHomeMenu; }

void Displ_ResetGame(uint8_t checkButtons, int32_t a, uint32_t b, uint8_t c) {
    if (!strapScreenComplete()) return;
    if (CARDGetResultCode(0) == CARD_RESULT_BUSY || CARDGetResultCode(1) == CARD_RESULT_BUSY) return;
    if (gResetButtonDisallowed) return;
    if (!checkButtons) {
        Displ_PerformReset(1, a, b, c);
        return;
    }
    int32_t mode;
    if (gPowerButtonWasPressed) {
        mode = 0;
    } else if (gForceResetToIPLFromHomeMenu) {
        mode = 2;
    } else if (gForceResetGameFromHomeMenu) {
        mode = 1;
    } else if (gResetButtonWasPressed) {
        if (OSGetResetButtonState()) return;  // the reset happens when the button is let go
        mode = 1;
    } else {
        gResetButtonWasPressed = static_cast<uint8_t>(OSGetResetButtonState() ? 1 : 0);
        return;
    }
    Displ_PerformReset(mode, a, b, c);
}

void Displ_PerformReset(int32_t mode, int32_t, uint32_t, uint8_t) {
    GLOBALS_PrepareShutdown();
    WaitWhileCopyPending();
    GXDrawDone();
    VISetPostRetraceCallback(nullptr);
    for (int i = 0; i < 2; ++i) {
        VISetBlack(TRUE);
        VIFlush();
        VIWaitForRetrace();
    }
    PADRecalibrate(PAD_CHAN0_BIT);
    PADRecalibrate(PAD_CHAN1_BIT);
    PADRecalibrate(PAD_CHAN2_BIT);
    PADRecalibrate(PAD_CHAN3_BIT);
    switch (mode) {
        case 0:
            OSShutdownSystem();
            break;
        case 1: {
            (void)OSGetResetCode();
            const int32_t status = DVDGetDriveStatus();
            if (status == DVD_STATE_FATAL_ERROR || status == DVD_STATE_NO_DISK || status == DVD_STATE_WRONG_DISK ||
                status == DVD_STATE_MOTOR_STOPPED || status == DVD_STATE_RETRY)
                OSRebootSystem();
            else
                OSRestart(0x80000001u);
            break;
        }
        case 2:
            OSReturnToMenu();
            break;
        default:
            break;  // no reset; the screen stays black
    }
}
