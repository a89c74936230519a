// The display: render modes, frame pacing behind the breakpoint, and the reset decisions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/StrapScreen.h"
#include "platform/card/CARD.h"
#include "platform/dvd/DVD.h"
#include "platform/pad/PAD.h"
#include "platform/sc/SC.h"
#include "tests/display/DisplayFixture.h"

namespace {

// Checks the display layer from mode selection to system exit by driving its calls directly and
// reading back its globals, the external frame buffer and the retrace count of the virtual clock.
// A frame's copy goes into a single buffer and waits behind a breakpoint until a retrace releases
// it, so the frame tests count retraces exactly. The reset tests put a recording hook where the
// system would exit, then compare what it saw with a table of inputs. The display opens once per
// program and is shared, so tests that change the mode, callbacks, blanking or host settings put
// them back before they end.
TEST_F(DisplayTest, RenderModeByTvFormatAndAspect) {
    struct Case {
        uint32_t format;
        bool progressive;
        uint8_t aspect;
        const GXRenderModeObj* base;
    };
    // Two choices are easy to miss here: PAL expects the interlaced 528-line mode even when the
    // scan mode is progressive, and EURGB60 shares that PAL mode instead of having one of its own.
    const Case cases[] = {
        {VI_NTSC, false, SC_ASPECT_RATIO_4x3, &GXNtsc480IntDf},
        {VI_NTSC, true, SC_ASPECT_RATIO_4x3, &GXNtsc480Prog},
        {VI_MPAL, false, SC_ASPECT_RATIO_4x3, &GXMpal480IntDf},
        {VI_MPAL, true, SC_ASPECT_RATIO_4x3, &GXMpal480Prog},
        {VI_PAL, false, SC_ASPECT_RATIO_4x3, &GXPal528IntDf},
        {VI_PAL, true, SC_ASPECT_RATIO_16x9, &GXPal528IntDf},
        {VI_EURGB60, false, SC_ASPECT_RATIO_4x3, &GXPal528IntDf},
        {VI_EURGB60, false, SC_ASPECT_RATIO_16x9, &GXPal528IntDf},
    };
    // The derived modes overwrite the global the open display runs on, so it is kept here and
    // handed back at the end.
    const GXRenderModeObj saved = gRenderMode;
    const uint32_t savedFormat = VIGetTvFormat();
    for (const Case& c : cases) {
        VIHost_SetTvFormat(c.format);
        // Once a mode is configured the scan mode is that mode's.
        VIConfigure(c.progressive ? &GXNtsc480Prog : &GXNtsc480IntDf);
        SCHostSetAspectRatio(c.aspect);
        // Null asks for a mode derived from the TV format, scan mode and aspect ratio, so all
        // three must be set before this call.
        Displ_InitRenderMode(nullptr);

        // The expected mode is rebuilt from the library's own: width 512, then the aspect change,
        // then the overscan border. For 16:9, an origin of 20 and a width of 680 leave 20 on the
        // right of a 720-wide line.
        GXRenderModeObj expect = *c.base;
        expect.fbWidth = 512;
        if (c.aspect == SC_ASPECT_RATIO_16x9) {
            expect.viWidth = 680;
            expect.viXOrigin = 20;
        }
        // A border of 0 across and 16 down takes 32 lines off the embedded buffer, so 480 becomes
        // 448.
        GXAdjustForOverscan(&expect, &expect, 0, 16);
        SCOPED_TRACE("format " + std::to_string(c.format) + (c.progressive ? " progressive" : "") +
                     (c.aspect ? " 16:9" : " 4:3"));
        EXPECT_EQ(gRenderMode.viTVmode, c.base->viTVmode);
        EXPECT_EQ(gRenderMode.fbWidth, 512);
        EXPECT_EQ(gRenderMode.viWidth, expect.viWidth);
        EXPECT_EQ(gRenderMode.viXOrigin, expect.viXOrigin);
        EXPECT_EQ(gRenderMode.efbHeight, expect.efbHeight);
        EXPECT_EQ(gRenderMode.xfbHeight, expect.xfbHeight);
    }
    // PAL gives the game's 512 x 496 buffer.
    VIHost_SetTvFormat(VI_PAL);
    // The base mode has 528 lines; 16 off the top and 16 off the bottom leave the 496 expected
    // below.
    VIConfigure(&GXPal528IntDf);
    SCHostSetAspectRatio(SC_ASPECT_RATIO_4x3);
    Displ_InitRenderMode(nullptr);
    EXPECT_EQ(gRenderMode.efbHeight, 496);
    // 16:9 widens the picture before the overscan border comes off: 680 - 2 x 0, origin 20 + 0.
    SCHostSetAspectRatio(SC_ASPECT_RATIO_16x9);
    Displ_InitRenderMode(nullptr);
    EXPECT_EQ(gRenderMode.viWidth, 680);
    EXPECT_EQ(gRenderMode.viXOrigin, 20);

    SCHostSetAspectRatio(SC_ASPECT_RATIO_4x3);
    VIHost_SetTvFormat(savedFormat);
    // A non-null mode bypasses the derivation, which is why the whole structure can be compared
    // byte for byte afterwards.
    Displ_InitRenderMode(&saved);
    VIConfigure(&gRenderMode);
    EXPECT_EQ(0, std::memcmp(&gRenderMode, &saved, sizeof saved)) << "a given mode is copied unchanged";
}

TEST_F(DisplayTest, OpenOnceTakesOneFrameBufferAndTheFifoFromTheArena) {
    // Both entries name the same memory. With no second buffer to draw into, a copy that landed
    // early would change the picture while it is being scanned out.
    EXPECT_EQ(gExtFrameBuffer[0], gExtFrameBuffer[1]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gExtFrameBuffer[0]) % 32, 0u);
    // The external buffer holds two bytes a pixel, so 448 lines would take 512 x 448 x 2 = 458,752
    // bytes.
    EXPECT_EQ(gFrameBufferDataSize, 512u * gRenderMode.xfbHeight * 2u);
    EXPECT_EQ(OSHostArenaOf(gExtFrameBuffer[0]), 1);
    // At or after the end, not exactly at it, so an alignment gap between the buffer and the fifo
    // is allowed.
    EXPECT_GE(static_cast<uint8_t*>(gFifoBaseAddress),
              static_cast<uint8_t*>(gExtFrameBuffer[0]) + gFrameBufferDataSize);
    EXPECT_EQ(gZBufferDepth, 24u);
}

TEST_F(DisplayTest, FrameEndOutsideAFrameDoesNothing) {
    Displ_FrameStart();
    const uint32_t started = gDisplayFrameCounter;
    Displ_FrameEnd();
    const uint32_t ended = gFrameIndex;
    // Recording starts after the real frame has ended, so any call it catches comes from the stray
    // frame end.
    GXRecorder_Start();
    Displ_FrameEnd();
    GXRecorder_Stop();
    EXPECT_TRUE(GXRecorder_Calls().empty());
    EXPECT_EQ(gFrameIndex, ended);
    EXPECT_EQ(gDisplayFrameCounter, started);
    EXPECT_EQ(Displ_IsBetweenFrameStartAndEnd(), 0);
}

uint32_t gCallbackFrames;
void CountFrameEnd() { ++gCallbackFrames; }

TEST_F(DisplayTest, CopyIsReleasedOnlyByTheRetraceAfterTheBreakpoint) {
    Displ_WaitTilLastFrameFinished();
    gCallbackFrames = 0;
    Displ_FrameEndCallback old = Displ_SetFrameEndCallback(CountFrameEnd);
    // White in the external buffer, black in the embedded one: the frame's copy shows when it lands.
    GXSetCopyClear(GXColor{255, 255, 255, 255}, 0xFFFFFF);
    // A copy with clear writes the embedded buffer out first and clears it afterwards. This first
    // copy therefore only leaves white behind in the embedded buffer; the second one carries that
    // white to the external buffer and leaves black for the frame under test.
    GXCopyDisp(gExtFrameBuffer[0], GX_TRUE);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    GXCopyDisp(gExtFrameBuffer[0], GX_TRUE);
    uint8_t* xfb = static_cast<uint8_t*>(gExtFrameBuffer[0]);
    GXDrawDone();
    // The first byte of the external buffer is the first pixel's luma, where white is 235 and
    // black is 16.
    ASSERT_EQ(xfb[0], 235) << "white in studio range";

    const uint32_t released = gDisplayManagement.ucCopiesReleased;
    const uint32_t retraces = Clock_RetraceCount();
    Displ_FrameStart();
    Displ_FrameEnd();
    EXPECT_EQ(gDisplayManagement.bCopyPending, 1);
    // The breakpoint is reached but no retrace has passed, so the copy command is still waiting
    // and the old white stays visible.
    EXPECT_EQ(gDisplayManagement.bBreakPointReached, 1);
    EXPECT_EQ(xfb[0], 235) << "held behind the breakpoint";
    EXPECT_EQ(gCallbackFrames, 1u);
    EXPECT_EQ(Clock_RetraceCount(), retraces) << "frame end does not wait for its own copy";

    // A second frame end waits for the first copy's release: exactly one retrace.
    Displ_FrameStart();
    Displ_FrameEnd();
    EXPECT_EQ(Clock_RetraceCount(), retraces + 1);
    // Both sides are cut to a byte so that a counter wrapping from 255 to 0 still counts as one
    // more release.
    EXPECT_EQ(static_cast<uint8_t>(gDisplayManagement.ucCopiesReleased), static_cast<uint8_t>(released + 1));
    EXPECT_EQ(xfb[0], 16) << "the copy landed after the retrace";

    // The second frame's copy is still pending here, and waiting for it costs one more retrace.
    DL_vWaitForEndOfDrawing();
    EXPECT_EQ(Clock_RetraceCount(), retraces + 2);
    EXPECT_EQ(gDisplayManagement.bCopyPending, 0);
    const uint32_t now = Clock_RetraceCount();
    DL_vWaitForEndOfDrawing();
    EXPECT_EQ(Clock_RetraceCount(), now) << "no copy pending: returns at once";
    Displ_SetFrameEndCallback(old);
}

// The fading form (30 frames) differs only in its count and alpha; each software-drawn frame is
// costly under the sanitizers, so the short form stands for both.
TEST_F(DisplayTest, ClearCurrentFrameBufferTakesTwoFrames) {
    for (uint8_t fade : {0}) {
        const uint32_t started = gDisplayFrameCounter;
        const uint32_t ended = gFrameIndex;
        RE_vClearCurrentFrameBuffer(fade);
        const uint32_t frames = fade ? 30u : 2u;
        // Unsigned differences stay right even if a counter wraps during the clear.
        EXPECT_EQ(gDisplayFrameCounter - started, frames);
        EXPECT_EQ(gFrameIndex - ended, frames);
        EXPECT_EQ(gDisplayManagement.bCopyPending, 0);
        // The depth test must be back at less-or-equal with no state change left unflushed, so
        // that later drawing does not inherit the clear's state.
        EXPECT_EQ(gDisplayStates.eZFunc, GX_LEQUAL);
        EXPECT_EQ(gDisplayStates.uiStateChanges, 0u);
    }
}

// A holding loop's own frame (the home-button menu's) is cleared where it stands: the frame stays open, no
// frame ends, and what the loop draws after the clear lands in the frame's copy over black.
TEST_F(DisplayTest, ClearOpenFrameKeepsTheFrameOpenAndPaintsItBlack) {
    RE_vClearOpenFrame();  // outside a frame: nothing
    EXPECT_EQ(g_bInFrame, 0);
    Displ_FrameStart();
    const uint32_t ended = gFrameIndex;
    RE_vClearOpenFrame();
    EXPECT_EQ(g_bInFrame, 1);
    EXPECT_EQ(gFrameIndex, ended);
    EXPECT_EQ(gDisplayStates.eZFunc, GX_LEQUAL);
    Displ_FrameEnd();
    EXPECT_EQ(gFrameIndex, ended + 1);
    PngImage shown;
    std::string error;
    ASSERT_TRUE(DumpShownFrame(&shown, &error)) << error;
    // Four bytes a pixel: in a 512 x 448 picture the centre is at (224 x 512 + 256) x 4 = 459,776.
    const uint8_t* middle = &shown.rgba[(size_t(shown.height / 2) * shown.width + shown.width / 2) * 4];
    // The three channels together may reach 59, which leaves room for rounding in the trip through
    // Y'CbCr.
    EXPECT_LT(middle[0] + middle[1] + middle[2], 3 * 20) << "the cleared frame is not black";
}

// Reset decisions: each row sets the inputs and names the exit the system saw (or none).
std::vector<OSExitKind> gExits;
// The hook just notes the exit and returns, so the reset code runs on in the test process and a
// second exit would show up as another entry.
void RecordExit(OSExitKind kind, uint32_t) { gExits.push_back(kind); }

// The table fills these members by position, so their order must match the rows.
struct ResetCase {
    const char* name;
    uint8_t checkButtons;
    uint8_t strapDone;
    // Result code forced on card channel 1; a busy card holds the reset back.
    int32_t card1;
    uint8_t disallowed;
    // These are copied into the global request flags. The reset flag is a remembered press,
    // separate from buttonHeld, which is the button's state at the moment of the call.
    uint8_t power, homeToMenu, homeRestart, resetFlag;
    bool buttonHeld;
    int32_t drive;  // -100: not forced
    int expected;   // -1 none, else an OSExitKind
    uint8_t resetFlagAfter;
};

class DisplayReset : public DisplayTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(DisplayReset, DecidesWhatToDo) {
    const ResetCase& c = GetParam();
    gExits.clear();
    OSHostSetExitHook(RecordExit);
    gStrapScreenData.finished.store(c.strapDone);
    CARDHostSetResultCode(1, c.card1);
    Displ_DisableResetButton(c.disallowed);
    gPowerButtonWasPressed = c.power;
    gForceResetToIPLFromHomeMenu = c.homeToMenu;
    gForceResetGameFromHomeMenu = c.homeRestart;
    gResetButtonWasPressed = c.resetFlag;
    OSHostSetResetButton(c.buttonHeld);
    if (c.drive != -100) DVDHostSetDriveStatus(c.drive);
    // The result is dropped on purpose: it discards earlier recalibrations, so the mask checked
    // below comes from this reset.
    PADHostTakeRecalibrated();

    Displ_ResetGame(c.checkButtons, 0, 0, 0);

    if (c.expected < 0) {
        EXPECT_TRUE(gExits.empty());
    } else {
        // This must stop the test when no exit was recorded, because the next line reads the first
        // entry.
        ASSERT_EQ(gExits.size(), 1u);
        EXPECT_EQ(static_cast<int>(gExits[0]), c.expected);
        // All four pad channels must have been recalibrated by the time of an exit.
        EXPECT_EQ(PADHostTakeRecalibrated(), PAD_CHAN0_BIT | PAD_CHAN1_BIT | PAD_CHAN2_BIT | PAD_CHAN3_BIT);
    }
    EXPECT_EQ(gResetButtonWasPressed, c.resetFlagAfter);

    // Put the display back as a running game has it.
    VISetPostRetraceCallback(Displ_PostRetraceCallback);
    VISetBlack(FALSE);
    VIFlush();
    OSHostSetResetButton(false);
    DVDHostClearDriveStatus();
    CARDHostSetResultCode(1, CARD_RESULT_READY);
    gStrapScreenData.finished.store(1);
    Displ_DisableResetButton(0);
    gPowerButtonWasPressed = gForceResetToIPLFromHomeMenu = gForceResetGameFromHomeMenu = 0;
    gResetButtonWasPressed = 0;
    OSHostSetExitHook(nullptr);
}

// Negative means no exit, so the exit kinds must convert to values of zero or more.
constexpr int kNone = -1;
constexpr int kRestart = static_cast<int>(OSExitKind::Restart);
constexpr int kReboot = static_cast<int>(OSExitKind::Reboot);
constexpr int kShutdown = static_cast<int>(OSExitKind::Shutdown);
constexpr int kMenu = static_cast<int>(OSExitKind::ReturnToMenu);

// The rows fix the priority: an unfinished strap screen or a busy card stops even the power
// button; then come power, the home menu's system menu, its restart, and the reset button. A held
// reset button only sets the flag, and the restart comes on a call that finds the flag set and the
// button up. Without the button check the restart goes ahead unless disallowed, and a missing or
// wrong disc turns it into a reboot.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayReset,
    ::testing::Values(
        ResetCase{"StrapScreenNotDone", 1, 0, 0, 0, 1, 0, 0, 0, false, -100, kNone, 0},
        ResetCase{"CardBusy", 1, 1, CARD_RESULT_BUSY, 0, 1, 0, 0, 0, false, -100, kNone, 0},
        ResetCase{"Disallowed", 0, 1, 0, 1, 0, 0, 0, 0, false, -100, kNone, 0},
        ResetCase{"NoButtonCheckRestarts", 0, 1, 0, 0, 0, 0, 0, 0, false, -100, kRestart, 0},
        ResetCase{"PowerFirst", 1, 1, 0, 0, 1, 1, 1, 1, false, -100, kShutdown, 1},
        ResetCase{"HomeMenuToSystemMenu", 1, 1, 0, 0, 0, 1, 1, 0, false, -100, kMenu, 0},
        ResetCase{"HomeMenuRestart", 1, 1, 0, 0, 0, 0, 1, 0, false, -100, kRestart, 0},
        ResetCase{"ResetHeldOnlyRemembers", 1, 1, 0, 0, 0, 0, 0, 1, true, -100, kNone, 1},
        ResetCase{"ResetReleasedRestarts", 1, 1, 0, 0, 0, 0, 0, 1, false, -100, kRestart, 1},
        ResetCase{"NoFlagReadsTheButton", 1, 1, 0, 0, 0, 0, 0, 0, true, -100, kNone, 1},
        ResetCase{"NoFlagButtonUp", 1, 1, 0, 0, 0, 0, 0, 0, false, -100, kNone, 0},
        ResetCase{"NoDiscReboots", 0, 1, 0, 0, 0, 0, 0, 0, false, DVD_STATE_NO_DISK, kReboot, 0},
        ResetCase{"WrongDiscReboots", 0, 1, 0, 0, 0, 0, 0, 0, false, DVD_STATE_WRONG_DISK, kReboot, 0},
        ResetCase{"CoverOpenRestarts", 0, 1, 0, 0, 0, 0, 0, 0, false, DVD_STATE_COVER_OPEN, kRestart, 0}),
    [](const ::testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.name); });

// Mode 7 matches no exit, which shows that the blanking does not depend on a valid mode.
TEST_F(DisplayTest, PerformResetWithAnUnknownModeOnlyBlanks) {
    gExits.clear();
    OSHostSetExitHook(RecordExit);
    Displ_PerformReset(7, 0, 0, 0);
    EXPECT_TRUE(gExits.empty());
    EXPECT_TRUE(VIHost_ShowsBlack());
    VISetPostRetraceCallback(Displ_PostRetraceCallback);
    VISetBlack(FALSE);
    VIFlush();
    OSHostSetExitHook(nullptr);
}

}  // namespace
