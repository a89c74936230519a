// Pause states, removed controllers and the shot clock on the virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "character/CutSceneDB.h"
#include "core/GLOBALS.h"
#include "createplayer/FEManager.h"
#include "customise/UIFaceMold.h"
#include "core/Input.h"
#include "game/GOentry.h"
#include "core/Timer.h"
#include "game/GameFlow.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "golferstate/GolferState.h"
#include "hud/GUI.h"
#include "hud/ShotClock.h"
#include "hud/UIHudPause.h"
#include "hud/UIBattleGolf.h"
#include "platform/host/Clock.h"
#include "tests/hud/HudFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "ui/UIErrorPopup.h"

namespace {

// The pause word, GUI_GamePaused, the removed-controller marks and the front end's return target
// are globals, so they are set to known values before a test and put back after it. The base SetUp
// runs first and the base TearDown last; keep that nesting in derived fixtures.
class GuiPause : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        gg.pauseWord = 0;
        GUI_GamePaused = 0;
        GUI_ResetRemovedControllers();
        gg.mode = 6;
        FE_GlobalData.returnTarget = 0;  // a round entered from the main menu
    }
    void TearDown() override {
        gg.pauseWord = 0;
        GUI_GamePaused = 0;
        GUI_ResetRemovedControllers();
        // -1 is the value that the demo test's table uses for the front end's first entry, where
        // the popup stays down. Tests here need 0, so it is set in SetUp and undone here.
        FE_GlobalData.returnTarget = -1;
        HudTest::TearDown();
    }
};

// The pause word takes four values: 0 for nothing, 1 for the menu, 2 for the removed-controller
// popup and 3 for both. The order matters: a controller pulled over the menu gives 1 to 3 and back
// to 1, while opening the menu over the popup is refused and leaves 2.
TEST_F(GuiPause, TheFourPauseStatesMoveAsTheMenuAndTheControllersDo) {
    GUI_OpenPauseMenu();
    EXPECT_EQ(gg.pauseWord, 1);
    EXPECT_TRUE(GUI_IsPauseMenuOpen());
    GUI_PauseMenuClosed();
    EXPECT_EQ(gg.pauseWord, 0);
    EXPECT_FALSE(GUI_IsPauseMenuOpen());

    GUI_ControllerPulled(1, 0);
    EXPECT_EQ(gg.pauseWord, 2);
    EXPECT_TRUE(GUI_IsControllerRemoved(1));
    GUI_OpenPauseMenu();
    EXPECT_EQ(gg.pauseWord, 2) << "the menu does not open over the removed-controller popup";
    GUI_ControllerInserted(1);
    EXPECT_EQ(gg.pauseWord, 0);
    EXPECT_FALSE(GUI_GamePaused);

    GUI_OpenPauseMenu();
    GUI_ControllerPulled(2, 0);
    EXPECT_EQ(gg.pauseWord, 3);
    GUI_ControllerInserted(2);
    EXPECT_EQ(gg.pauseWord, 1) << "back to the pause menu";
    GUI_PauseMenuClosed();
    EXPECT_EQ(gg.pauseWord, 0);
    GUI_PauseMenuClosed();
    EXPECT_EQ(gg.pauseWord, 0) << "closing a menu that is not open changes nothing";
}

TEST_F(GuiPause, ClosingThePauseMenuOverTheEndOfGameLeavesTheRound) {
    GUI_OpenPauseMenu();
    g_GuiIsEndGameUiShowing = 1;
    // The request is zeroed first so that the 1 read below can only come from closing the menu,
    // and zeroed again at the end so that no later test finds a request pending.
    GO_LeaveLoopRequest() = 0;
    GUI_PauseMenuClosed();
    EXPECT_EQ(GO_LeaveLoopRequest(), 1);
    EXPECT_EQ(g_GuiIsEndGameUiShowing, 0);
    GO_LeaveLoopRequest() = 0;
}

// The range includes 8. Numbers outside it must leave no mark and no pause, whether they arrive as
// a pull or an insert. The capture is created before the loop because it has to be listening when
// the refusals are reported.
TEST_F(GuiPause, ControllerNumbersOutsideZeroToEightAreRefused) {
    DiagCapture diag;
    for (int32_t c : {-1, 9, 200}) {
        GUI_ControllerPulled(c, 0);
        EXPECT_FALSE(GUI_IsControllerRemoved(c)) << c;
        GUI_ControllerInserted(c);
    }
    EXPECT_EQ(gg.pauseWord, 0);
    EXPECT_TRUE(diag.contains("outside 0-8"));
    GUI_ControllerPulled(8, 0);
    EXPECT_TRUE(GUI_IsControllerRemoved(8));
    GUI_ControllerInserted(8);
    EXPECT_FALSE(GUI_IsControllerRemoved(8));
}

// While the popup asks for the attachment, the remote itself going rewrites its text once; a second report,
// or a wrong attachment over a missing-remote popup, leaves the text alone.
TEST_F(GuiPause, AnAttachmentPopupTurnsIntoTheRemoteRequestOnceTheRemoteGoes) {
    // The popup's state is set to closed by hand before and after the test, so that a popup left
    // up neither enters this sequence nor leaks out of it.
    gUIErrorPopup.mState = ZifScreenSubscriber::kClosed;
    // The second argument picks the request: 1 asks for the attachment, 0 for the remote itself.
    // Only the step from 1 to 0 rewrites the text, and it clears mAttachmentPopup, which is why
    // the later pull with 1 changes nothing.
    GUI_ControllerPulled(1, 1);
    ASSERT_EQ(gg.pauseWord, 2);
    EXPECT_EQ(std::string(gUIErrorPopup.mMessage.c_str()), "UI_CntrlPlnunchuck");  // no string table: the key
    EXPECT_TRUE(gUIErrorPopup.mAttachmentPopup);
    GUI_ControllerPulled(1, 0);
    // Either of two keys is accepted, so the one received is kept and the last comparison is made
    // against that exact text.
    const std::string remote = gUIErrorPopup.mMessage.c_str();
    EXPECT_TRUE(remote == "UI_CntrlPl-WiimoteSingle" || remote == "UI_CntrlPl-Wiimotenum") << remote;
    EXPECT_FALSE(gUIErrorPopup.mAttachmentPopup);
    EXPECT_EQ(gg.pauseWord, 2);
    GUI_ControllerPulled(1, 1);
    EXPECT_EQ(std::string(gUIErrorPopup.mMessage.c_str()), remote) << "the flag is spent";
    GUI_ControllerInserted(1);
    gUIErrorPopup.mState = ZifScreenSubscriber::kClosed;
}

TEST_F(GuiPause, TheThirtyFirstFailingCheckRaisesThePopupAndAChangeOfKindRestartsTheCount) {
    // One local human on controller 0, whose remote does not exist in the test.
    GamePlayerMgr()->mNumPlayers = 1;
    gg.controller[0] = 0;
    GetGamePlayer(0)->shot.controller = 0;
    GLOBALS_SetSwingStyleOfPlayer(0, 0);
    // A connected remote would not count as missing, so the counter would never climb and the
    // expectations below would fail for a reason outside the code under test.
    if (Input_bDoesPadExist(0)) GTEST_SKIP() << "a remote is connected";
    // Thirty failing checks bring checkTimer from 0 to 30 with no controller marked yet. The next
    // call marks controller 0, sets the pause word to 2 and returns the counter to 0, so the limit
    // has to be passed and not just reached.
    for (int i = 0; i < 30; ++i) GUI_IsControllerPulled();
    EXPECT_EQ(checkTimer, 30);
    EXPECT_FALSE(GUI_IsControllerRemoved(0));
    GUI_IsControllerPulled();
    EXPECT_TRUE(GUI_IsControllerRemoved(0));
    EXPECT_EQ(gg.pauseWord, 2);
    EXPECT_EQ(checkTimer, 0);
}

// The popup stays down in the attract demo and on the front end's first entry (before any round, with no
// save message box waiting for an answer); the controller still counts as removed.
TEST_F(GuiPause, NoPopupInTheDemoNorOnTheFrontEndsFirstEntry) {
    // Each of the last two rows changes one value of the first row, demo or returnTarget, so each
    // condition is shown to hold the popup back by itself.
    struct Case {
        const char* what;
        uint8_t demo;
        int32_t returnTarget;
        int32_t pauseWord;
    } cases[] = {{"a round", 0, 0, 2}, {"the attract demo", 1, 0, 0}, {"the first front-end entry", 0, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gg.demo = c.demo;
        FE_GlobalData.returnTarget = c.returnTarget;
        GUI_ControllerPulled(1, 0);
        EXPECT_TRUE(GUI_IsControllerRemoved(1));
        EXPECT_EQ(gg.pauseWord, c.pauseWord);
        GUI_ControllerInserted(1);
        // The pause fields are cleared by hand as well as through the insert, so that a failing
        // case does not spill into the next one.
        gg.pauseWord = 0;
        GUI_GamePaused = 0;
    }
    gg.demo = 0;
}

class ControllerWatch : public GuiPause {
protected:
    // One local human on controller 0, whose remote does not exist in the test.
    void SetUp() override {
        GuiPause::SetUp();
        GamePlayerMgr()->mNumPlayers = 1;
        gg.controller[0] = 0;
        GetGamePlayer(0)->shot.controller = 0;
        GLOBALS_SetSwingStyleOfPlayer(0, 0);
        // A test puts its own manager on the stack, and the static pointer must not outlive that
        // object. The old pointer is therefore kept here and restored in TearDown, as is the face
        // editor's state.
        savedCutScenes_ = CutSceneDBManager::ms_Singleton;
        savedFaceMold_ = gUIFaceMold.mState;
    }
    void TearDown() override {
        CutSceneDBManager::ms_Singleton = savedCutScenes_;
        gUIFaceMold.mState = savedFaceMold_;
        GOLFERSTATE_Set(GSTATE_NONE, 0);
        GuiPause::TearDown();
    }
    CutSceneDBManager* savedCutScenes_ = nullptr;
    uint32_t savedFaceMold_ = 0;
};

TEST_F(ControllerWatch, NothingIsCheckedWhileACutScenePlays) {
    if (Input_bDoesPadExist(0)) GTEST_SKIP() << "a remote is connected";
    {
        CutSceneDBManager scenes;
        scenes.SetRunning(1);
        // Forty calls are more than the thirty-one that mark a controller, so an untouched counter
        // shows that the checks are skipped, not merely delayed.
        for (int i = 0; i < 40; ++i) GUI_IsControllerPulled();
        EXPECT_EQ(checkTimer, 0);
        EXPECT_FALSE(GUI_IsControllerRemoved(0));
        scenes.SetRunning(0);
        GUI_IsControllerPulled();
        EXPECT_EQ(checkTimer, 1) << "the count starts once the scene is over";
    }
}

// A waiting golfer's missing remote raises nothing in ordinary play (the battle-golf club screens are
// closed: closed and any-state bits), but does while the between-holes scorecard shows.
TEST_F(ControllerWatch, AWaitingGolfersMissingRemoteCountsOnlyWhileTheScorecardShows) {
    if (Input_bDoesPadExist(0)) GTEST_SKIP() << "a remote is connected";
    GOLFERSTATE_Set(GSTATE_WAIT, 0);
    // Masking with kClosed before comparing lets other bits, such as the any-state one, be set
    // beside it.
    ASSERT_EQ(gUIBattleGolf_ChooseClub.mState & ZifScreenSubscriber::kClosed, ZifScreenSubscriber::kClosed);
    for (int i = 0; i < 40; ++i) GUI_IsControllerPulled();
    EXPECT_FALSE(GUI_IsControllerRemoved(0));
    EXPECT_EQ(checkTimer, 0);
    g_GuiIsHoleLoadingUiShowing = 1;
    // The forty calls before left the counter at 0, so thirty-one are exactly enough here.
    for (int i = 0; i < 31; ++i) GUI_IsControllerPulled();
    g_GuiIsHoleLoadingUiShowing = 0;
    EXPECT_TRUE(GUI_IsControllerRemoved(0));
}

// With nobody missing (the only golfer waits), an open face editor takes back every controller marked
// removed; a closed one leaves them to be inserted.
TEST_F(ControllerWatch, AnOpenFaceEditorTakesItsRemovedControllersBack) {
    GOLFERSTATE_Set(GSTATE_WAIT, 0);
    ASSERT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_WAIT);
    ASSERT_EQ(GetGamePlayerCount(), 1);
    for (uint32_t state : {ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kAnyState, ZifScreenSubscriber::kOpen}) {
        SCOPED_TRACE(state);
        gUIFaceMold.mState = state;
        // Controller 3 is not the golfer's own, which is 0, so its mark comes only from this pull.
        // One check then clears the mark and the pause word if the editor is open; if it is
        // closed, the mark and the 2 stay.
        GUI_ControllerPulled(3, 0);
        ASSERT_EQ(gg.pauseWord, 2);
        GUI_IsControllerPulled();
        const bool open = state == ZifScreenSubscriber::kOpen;
        EXPECT_EQ(GUI_IsControllerRemoved(3), !open);
        EXPECT_EQ(gg.pauseWord, open ? 0 : 2);
        GUI_ControllerInserted(3);
        gg.pauseWord = 0;
        GUI_GamePaused = 0;
    }
}

// ---- the shot clock ------------------------------------------------------------------------------------

class ShotClock : public GuiPause {
protected:
    // Two human players on controllers 0 and 1 are needed, because the clock refuses to start with
    // one. The base SetUp comes first, and the tests change the 30-second limit before calling
    // ShotClock_Start.
    void SetUp() override {
        GuiPause::SetUp();
        GLOBALS_SetOptionFlag(OPTION_OFFLINE_SHOT_CLOCK, 1);
        gg.options.shotClockSeconds = 30;
        GamePlayerMgr()->mNumPlayers = 2;
        for (int p = 0; p < 2; ++p) GetGamePlayer(p)->shot.controller = p;
        _shotClockActive = 1;
        caddieTipUp = 0;
        TI_vStartCounter(0);
    }
    void TearDown() override {
        GLOBALS_SetOptionFlag(OPTION_OFFLINE_SHOT_CLOCK, 0);
        _shotClockActive = _shotClockOn = 0;
        GamePlayerMgr()->mNumPlayers = 0;
        GuiPause::TearDown();
    }
    // Only moves the virtual clock forward, with no real waiting. The tests call ShotClock_Update
    // afterwards to let the shot clock act on the new time.
    static void Wait(int32_t ms) { Clock_Step(OSMillisecondsToTicks(ms)); }
    // Walks the recorded movie lines from oldest to newest and keeps the last text set, or an
    // empty string if there was none. The prefix is 20 characters long and the closing quote is
    // dropped: a line ending in "30" has 23 characters, and 23 - 21 leaves the 2 digits.
    std::string Shown() const {
        std::string last;
        for (const std::string& l : movie.lines)
            if (l.rfind("iHud.shotClockText=\"", 0) == 0) last = l.substr(20, l.size() - 21);
        return last;
    }
};

TEST_F(ShotClock, ShowsThirtyThenTwentyNineAfterNinetyNineHundredths) {
    ShotClock_Start();
    ASSERT_EQ(_shotClockOn, 1);
    EXPECT_EQ(Shown(), "30");
    // After 0.98 s there are 29.02 s left and the text still says 30; at 1.00 s exactly 29 s are
    // left and it changes. The two waits sit on either side of that step.
    Wait(980);
    ShotClock_Update();
    EXPECT_EQ(Shown(), "30");
    Wait(20);
    ShotClock_Update();
    EXPECT_EQ(Shown(), "29");
}

TEST_F(ShotClock, TicksOnSixToOneAndNeverOnSeven) {
    gg.options.shotClockSeconds = 8;
    ShotClock_Start();
    GaudLog log;
    std::vector<std::string> ticks;
    for (int s = 0; s < 7; ++s) {
        Wait(1000);
        // The log is emptied just before the update, so a counted sound belongs to this second
        // alone. Seven steps from 8 s end with 1 s left, so the clock does not run out in the
        // loop.
        log.clear();
        ShotClock_Update();
        if (log.Count("Gaud_PlayUISound 4") > 0) ticks.push_back(Shown());
    }
    // The change to 7 comes with 7 s left: no tick; 6 (with 6.0 s left) to 1 tick.
    EXPECT_EQ(ticks, (std::vector<std::string>{"6", "5", "4", "3", "2", "1"}));
}

TEST_F(ShotClock, ACaddieTipOpenForTenSecondsCostsNoTime) {
    ShotClock_Start();
    Wait(2000);
    ShotClock_Update();
    EXPECT_EQ(Shown(), "28");
    caddieTipUp = 1;
    // The updates go on while the tip is up, and those ten seconds must not be charged. Of the
    // 12.01 s that pass, 2.01 count, leaving 27.99 s, shown as 28; charging them would show 18.
    for (int i = 0; i < 10; ++i) {
        Wait(1000);
        ShotClock_Update();
    }
    caddieTipUp = 0;
    Wait(10);
    ShotClock_Update();
    EXPECT_EQ(Shown(), "28");
}

TEST_F(ShotClock, TimeRunningOutTakesDownAnOpenPauseMenu) {
    gg.options.shotClockSeconds = 2;
    ShotClock_Start();
    gUIHud.ShowPauseMenu();
    ASSERT_EQ(mOnlinePauseMenuState, kPauseMenu);
    ASSERT_TRUE(gUIHud.IsPassivePauseMenuOpen());
    // Half a second past the 2-second limit, so one update finds the time used up, stops the clock
    // and closes the menu that the two asserts proved open.
    Wait(2500);
    ShotClock_Update();
    EXPECT_EQ(_shotClockOn, 0);
    EXPECT_EQ(mOnlinePauseMenuState, kPauseNothing);
}

TEST_F(ShotClock, RunningOutInPracticeModeEndsIt) {
    gg.options.shotClockSeconds = 1;
    // The practice flag is set and read on player 0, so that player has to be the current golfer
    // when the time runs out.
    GameMgr()->GetGameData()->currentGolfer = 0;
    ShotClock_Start();
    GetGamePlayer(0)->practiceFlags = 1;
    GetGamePlayer(0)->shot.ball.lie = 3;  // off the tee: no tee is put back
    Wait(1500);
    ShotClock_Update();
    EXPECT_EQ(_shotClockOn, 0);
    EXPECT_EQ(GetGamePlayer(0)->practiceFlags, 0);
}

TEST_F(ShotClock, OneHumanPlayerNeverStartsTheClock) {
    // This leaves one human of the two players. SetUp has already switched on the option and
    // _shotClockActive, so the refusal comes from the number of humans.
    GetGamePlayer(1)->shot.controller = kCtrlComputer;
    EXPECT_FALSE(ShotClock_IsUsable());
    ShotClock_Start();
    EXPECT_EQ(_shotClockOn, 0);
}

}  // namespace
