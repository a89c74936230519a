// The home-button menu glue: resource loading, the not-allowed icon's fade, the guard after a close, a
// request without resources, and what opening and closing the menu during a hole pause and restore.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "audio/ControllerAudio.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/HomeButton.h"
#include "core/Timer.h"
#include "graphics/ObjectLib.h"
#include "hud/ShotClock.h"
#include "platform/ax/AX.h"
#include "platform/dvd/DVD.h"
#include "platform/gx/GXRecorder.h"
#include "platform/sc/SC.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/HomeButtonWriter.h"

namespace {

namespace fs = std::filesystem;

// Empty because only its address matters: the shot clock test registers it before the menu opens
// and expects the same pointer back after the close.
void AuxA(void*, void*) {}

class HomeButton : public DisplayTest {
protected:
    // Writes a full set of resources but does not load them, so a test can damage or remove a file
    // before it calls Init. The process id in the path keeps test processes running side by side
    // out of each other's files.
    void SetUp() override {
        DisplayTest::SetUp();
        root = fs::temp_directory_path() / ("korvo_hbm_" + std::to_string(::getpid()));
        fs::remove_all(root);
        std::string error;
        ASSERT_TRUE(HomeButtonWriteResources(root.string(), &error)) << error;
        SCHostSetLanguage(SC_LANG_ENGLISH);
        // Starts each test with the speaker alarm off, so a later check that it runs shows what
        // the glue did.
        killSpeakerAlarm();
        gg.mode = 0;
        gg.pauseWord = 0;
    }
    void TearDown() override {
        killSpeakerAlarm();
        Displ_SetFrameEndCallback(nullptr);
        // The blocks are reachable only through gHomeButton, so they must be freed before the
        // state is reset below.
        for (void* block : gHomeButton.files) gGolfAllocator.Free(block, 0);
        gGolfAllocator.Free(gHomeButton.work, 0);
        gGolfAllocator.Free(gHomeButton.soundWork, 0);
        gHomeButton = HomeButtonState{};
        _shotClockOn = 0;
        gg.mode = 0;
        gg.pauseWord = 0;
        fs::remove_all(root);
        DisplayTest::TearDown();
    }
    void Init() {
        ASSERT_TRUE(DVDHostSetRoot(root.string().c_str()));
        HOMEBUTTON_HomeButtonInitOnce();
    }
    // Time passing for the glue: its recorded moments move back rather than the clock forward, which keeps
    // the test clear of the platform threads.
    static void Ms(int64_t ms) {
        // Calls add up: Ms(99) then Ms(1) makes a close 100 ms old. Only these two moments move;
        // the shot clock's counter does not.
        gHomeButton.iconStart -= OSMillisecondsToTicks(ms);
        gHomeButton.lastClose -= OSMillisecondsToTicks(ms);
    }

    fs::path root;
};

TEST_F(HomeButton, WriterMakesTheSizesTheGlueChecks) {
    EXPECT_EQ(HomeButtonIconTpl().size(), 6336u);
    Init();
    EXPECT_EQ(gHomeButton.filesLoaded, 1);
    EXPECT_EQ(gHomeButton.iconLoaded, 1);
    // The menu starts disabled, which the icon test relies on; tests that want the menu call
    // HOMEBUTTON_EnableHomebutton(1) after Init.
    EXPECT_EQ(gHomeButton.disabled, 1);
    // Four characters packed with the first in the highest byte, 0x68627445; the last one goes
    // with the language chosen in SetUp.
    EXPECT_EQ(gHomeButton.languageCode, ('h' << 24 | 'b' << 16 | 't' << 8 | 'E'));
}

TEST_F(HomeButton, LayoutOfAnyOtherSizeLeavesTheMenuUnavailable) {
    // The file stays in place and only its length changes, so the refusal comes from the size
    // check and not from a failed open.
    fs::resize_file(root / "data/hbttn2/homeBtn_ENG.arc", 432161);
    DiagCapture diag;
    Init();
    EXPECT_EQ(gHomeButton.filesLoaded, 0);
    EXPECT_TRUE(diag.contains("homeBtn_ENG.arc"));
}

TEST_F(HomeButton, BanIconFadesInHoldsOneSecondAndFadesOutOverAQuarter) {
    Init();
    // Moves lastClose beyond the 100 ms guard, so the press is not ignored.
    Ms(200);
    _HOMEBUTTON_HomeButtonPressed(0);  // disabled: the icon instead of the menu
    EXPECT_EQ(gHomeButton.iconShowing, 1);
    EXPECT_EQ(gHomeButton.inMenu, 0);
    Ms(1);
    HOMEBUTTON_UpdateFrame(0);
    EXPECT_EQ(gHomeButton.iconPhase, 1);
    EXPECT_EQ(gHomeButton.iconAlpha, 255);
    // By the summed steps this update comes 998 ms after the press, still in the hold, and the
    // next at 1000 ms, where the fade-out begins.
    Ms(997);
    HOMEBUTTON_UpdateFrame(0);
    EXPECT_EQ(gHomeButton.iconPhase, 1);
    Ms(2);
    HOMEBUTTON_UpdateFrame(0);
    EXPECT_EQ(gHomeButton.iconPhase, 2);
    Ms(125);
    HOMEBUTTON_UpdateFrame(0);
    // Halfway through the 250 ms fade: 255 * (1 - 125 / 250) = 127.5, so either rounding passes.
    EXPECT_NEAR(gHomeButton.iconAlpha, 128, 1);
    Ms(125);
    HOMEBUTTON_UpdateFrame(0);
    EXPECT_EQ(gHomeButton.iconShowing, 0);
    EXPECT_EQ(gHomeButton.iconAlpha, 0);
}

TEST_F(HomeButton, AFrameWithTheIconRestoresTheObjectLibrarysVertexFormats) {
    GXRecorder_Start();
    // Records what the library itself sets, so the expected list follows any change to its
    // formats.
    OL_vInitVertexFormats();
    const std::vector<GXRecordedCall> formats = GXRecorder_Find("GXSetVtxAttrFmt");
    GXRecorder_Stop();
    ASSERT_FALSE(formats.empty());

    Init();
    Ms(200);
    _HOMEBUTTON_HomeButtonPressed(0);
    Ms(1);
    GXRecorder_Start();
    HOMEBUTTON_UpdateFrame(0);
    std::vector<GXRecordedCall> calls = GXRecorder_Calls();
    GXRecorder_Stop();
    // The icon sets a format of its own; after it, the object library's formats are set again in full.
    std::vector<std::string> set;
    for (const GXRecordedCall& c : calls)
        if (c.name == "GXSetVtxAttrFmt") set.push_back(c.text());
    // Strictly more calls than the library makes means the icon set a format too. It also keeps
    // the tail's start below from falling before the beginning of the vector.
    ASSERT_GT(set.size(), formats.size());
    const std::vector<std::string> tail(set.end() - static_cast<std::ptrdiff_t>(formats.size()), set.end());
    std::vector<std::string> expected;
    for (const GXRecordedCall& c : formats) expected.push_back(c.text());
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(GXRecorder_Find("GXSetNumChans").empty(), false);
}

TEST_F(HomeButton, SecondPressWithin100MsOfACloseIsIgnored) {
    Init();
    HOMEBUTTON_EnableHomebutton(1);
    // Stands in for a real close. The guard's limit is exclusive: at 99 ms the press is dropped,
    // at 100 ms it is taken.
    gHomeButton.lastClose = OSGetTime();
    Ms(99);
    _HOMEBUTTON_HomeButtonPressed(0);
    EXPECT_EQ(gHomeButton.inMenu, 0);
    Ms(1);
    _HOMEBUTTON_HomeButtonPressed(0);
    EXPECT_EQ(gHomeButton.inMenu, 1);
    EXPECT_EQ(gHomeButton.opening, 1);
}

TEST_F(HomeButton, RequestWithoutResourcesNeitherPausesNorShowsAMenu) {
    fs::remove(root / "data/hbttn2/config.txt");
    Init();
    HOMEBUTTON_EnableHomebutton(1);
    // The same mode as in the shot clock test, where opening sets pauseWord to 1; the zero
    // expected here therefore comes from the refusal.
    gg.mode = 6;
    Ms(200);
    _HOMEBUTTON_HomeButtonPressed(0);
    // Created after the press, so the message must come from HOMEBUTTON_UpdateFrame, where the
    // request is turned down.
    DiagCapture diag;
    EXPECT_FALSE(HOMEBUTTON_UpdateFrame(0));
    EXPECT_EQ(gHomeButton.inMenu, 0);
    EXPECT_EQ(gg.pauseWord, 0);
    EXPECT_EQ(gHomeButton.iconShowing, 0);  // the icon palette never loaded
    EXPECT_TRUE(ControllerAudio_AlarmRunning());  // the speakers are given back at once
    EXPECT_TRUE(diag.contains("resources are missing"));
}

TEST_F(HomeButton, LeavingTheMenuDuringAHoleRestoresTheShotClockAndAudioState) {
    Init();
    HOMEBUTTON_EnableHomebutton(1);
    gg.mode = 6;
    TI_vInitModule();
    TI_vStartCounter(0);
    _shotClockOn = 1;
    _shotClockPaused = 0;
    // An arbitrary base: how far the start has moved is read below as the difference from 1000.
    _shotClockStartTime = 1000;
    _shotClockLastUpdate = TI_sReadCounter(0);
    AXSetMode(AX_MODE_SURROUND);
    int ctx = 0;
    AXRegisterAuxACallback(AuxA, &ctx);
    Ms(200);

    KPADStatus pad{};
    HOMEBUTTON_UpdateControllerData(0, &pad);
    _HOMEBUTTON_HomeButtonPressed(0);
    EXPECT_TRUE(HOMEBUTTON_UpdateFrame(0));  // opens
    EXPECT_EQ(gg.pauseWord, 1);
    EXPECT_EQ(_shotClockPaused, 1);
    EXPECT_FALSE(ControllerAudio_AlarmRunning());  // the speaker feed stops while the menu shows
    // Both settings are changed while the menu is open; otherwise the checks after the close would
    // pass even if nothing were restored.
    AXSetMode(AX_MODE_STEREO);  // the menu's own sound
    AXRegisterAuxACallback(nullptr, nullptr);

    // Real fields have to pass here because the shot clock reads a counter that Ms does not move.
    // 25 fields of 20 ms make 500 ms, and the 480 ms checked below leaves one field of slack.
    for (int field = 0; field < 25; ++field) Clock_WaitForRetrace();  // half a second in the menu
    const uint64_t before = _shotClockLastUpdate;
    pad.trig = WPAD_BUTTON_B;
    HOMEBUTTON_UpdateControllerData(0, &pad);  // as controller input does each frame
    EXPECT_TRUE(HOMEBUTTON_UpdateFrame(0));  // closes
    EXPECT_EQ(gHomeButton.inMenu, 0);
    EXPECT_EQ(gg.pauseWord, 0);
    EXPECT_EQ(_shotClockPaused, 0);
    // Start and last update move on by the same amount, so their difference, the time used on the
    // shot, does not grow while the menu is open.
    EXPECT_EQ(_shotClockStartTime - 1000, _shotClockLastUpdate - before);
    EXPECT_GE(_shotClockLastUpdate - before, static_cast<uint64_t>(OSMillisecondsToTicks(480)));
    EXPECT_EQ(AXGetMode(), AX_MODE_SURROUND);
    AXAuxCallback cb;
    void* cbCtx;
    AXGetAuxACallback(&cb, &cbCtx);
    EXPECT_EQ(cb, &AuxA);
    EXPECT_EQ(cbCtx, &ctx);
    EXPECT_TRUE(ControllerAudio_AlarmRunning());  // and runs again after it

    // And a new press right after the close is ignored.
    _HOMEBUTTON_HomeButtonPressed(0);
    EXPECT_EQ(gHomeButton.inMenu, 0);
    // The glue holds a pointer to the pad, a local of this test, so it is detached before the pad
    // goes out of scope.
    HOMEBUTTON_UpdateControllerData(0, nullptr);
}

TEST_F(HomeButton, MenuChoicesAskTheDisplayForTheRightReset) {
    Init();
    HOMEBUTTON_EnableHomebutton(1);
    KPADStatus pad{};
    HOMEBUTTON_UpdateControllerData(0, &pad);
    // The choice is also the number of presses of Down before A: one asks for the game reset, two
    // for the reset to the IPL.
    for (int choice : {1, 2}) {
        gForceResetGameFromHomeMenu = gForceResetToIPLFromHomeMenu = 0;
        // The second round's press follows the first round's close, which would otherwise still be
        // inside the guard.
        Ms(200);
        _HOMEBUTTON_HomeButtonPressed(0);
        // Clears the A left from the previous round, so the menu does not open with a button
        // already pressed.
        pad.trig = 0;
        HOMEBUTTON_UpdateFrame(0);
        HOMEBUTTON_UpdateControllerData(0, &pad);  // as controller input does each frame
        for (int i = 0; i < choice; ++i) {
            // Changing the pad in place is enough, since the glue reads it through the pointer
            // given above; a copy would still hold the zero trigger.
            pad.trig = WPAD_BUTTON_DOWN;
            HOMEBUTTON_UpdateFrame(0);
        }
        pad.trig = WPAD_BUTTON_A;
        HOMEBUTTON_UpdateFrame(0);
        EXPECT_EQ(gHomeButton.inMenu, 0);
        EXPECT_EQ(gForceResetGameFromHomeMenu, choice == 1 ? 1 : 0) << choice;
        EXPECT_EQ(gForceResetToIPLFromHomeMenu, choice == 2 ? 1 : 0) << choice;
    }
    // TearDown does not touch these globals, so a reset request left set would carry over into
    // later tests.
    gForceResetGameFromHomeMenu = gForceResetToIPLFromHomeMenu = 0;
    HOMEBUTTON_UpdateControllerData(0, nullptr);
}

}  // namespace
