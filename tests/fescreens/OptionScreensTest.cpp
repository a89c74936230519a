// The option tables' change callbacks and difficulty summary, and the options screen's steps, cycle and
// handlers, on the real toggle menu (its items filled as its open sequence fills them).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "frontend/FE_Options.h"
#include "frontend/OptionTables.h"
#include "frontend/UIOptions.h"
#include "frontend/UIQVSportsTunz.h"
#include "game/GameManager.h"
#include "game/GameFlow.h"
#include "game/GamePlayerManager.h"
#include "savegame/MemCardDialogs.h"
#include "savegame/SavedGameTask.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UIMenuVert.h"

namespace {

class OptionScreens : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        OpenProfilesOnce();
        GLOBALS_SetDefaultOptions(&gg.options);
        savedMemCardMgr_ = gMemCardMgr;
        MemCardMgr_Reset(&record_, "test");
        gMemCardMgr = &record_;
        GameMgr()->SetGameModeForTest(nullptr);
        gg.pauseWord = 0;
        gg.mode = 3;
        GLOBALS_setNumberOfPlayers(1);
        for (int p = 0; p < 4; ++p) gg.controller[p] = p;
        Locale_SetLanguage(static_cast<Locale_Language_e>(0));
        gUIMenuToggle.Close();
        gUIMenuToggle.Init();
    }
    void TearDown() override {
        gUIMenuToggle.Close();
        gUIMenuToggle.Init();
        SavedGameTask::ResetMachine();
        gMemCardMgr = savedMemCardMgr_;
        ZifRuntimeTest::TearDown();
    }
    // Opens the toggle menu on rows with the handler and fills its items, as its open sequence does.
    static void Open(const UIOptionRow* rows, int32_t count, UIResponseHandler* handler = nullptr) {
        gUIMenuToggle.ShowMenu(handler, rows, count, 36, kMenuAllocCopy);
        gUIMenuToggle.SetLevelItems();
    }
    static void Fill() { gUIMenuToggle.SetLevelItems(); }
    static bool On(int32_t id) {
        const int32_t i = OptionRowIndex(id);
        return i >= 0 && gUIMenuToggle.IsItemEnabled(i) && gUIMenuToggle.mItems.data[i].enabled != 0;
    }
    static int32_t Shown() { return gUIMenuToggle.mItems.count; }
    static void SetMode(int32_t type) {
        GM_SetModeType(type);
    }

    MemCardMgr record_;
    MemCardMgr* savedMemCardMgr_ = nullptr;
};

// ---- the difficulty summary and the master callbacks ----

TEST_F(OptionScreens, DifficultySummaryAtTheEndsAndWithTheSwingRowLeftOut) {
    GLOBALS_SetGlobalPuttStyle(static_cast<PUTT_STYLE_e>(1));
    Open(gDiffOptArray, 22);
    // Every summed row at its maximum: 100 whatever the float sum comes to.
    for (int32_t id : {34, 57, 58, 59, 60, 61, 63, 64, 65}) {
        const int32_t row = OptionTableRow(gDiffOptArray, 22, id);
        OptionRowSetValue(id, gDiffOptArray[row].valueCount - 1);
    }
    EXPECT_EQ(DiffRefreshAggregate(), 100);
    for (int32_t id : {34, 57, 58, 59, 60, 61, 63, 64, 65}) OptionRowSetValue(id, 0);
    EXPECT_EQ(DiffRefreshAggregate(), 0);
    // Swing difficulty alone at its maximum (weight 2 of the 11 the table's rows carry): 18.
    OptionRowSetValue(34, 2);
    EXPECT_EQ(DiffRefreshAggregate(), 18);
    // With putt style 3 the swing row is left out: nothing is above 0.
    GLOBALS_SetGlobalPuttStyle(static_cast<PUTT_STYLE_e>(3));
    EXPECT_EQ(DiffRefreshAggregate(), 0);
}

TEST_F(OptionScreens, GlobalMasterFillsTheRowsAndSparesTheSwingRowUnderPuttStyleThree) {
    struct Case {
        int32_t puttStyle, level, swingRow, green, aiPower, swingAid;
    };
    const Case cases[] = {{1, 3, 2, 99, 109, 2}, {1, 0, 0, 13, 13, 0}, {3, 3, 1, 99, 109, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.puttStyle * 10 + c.level);
        GLOBALS_SetGlobalPuttStyle(static_cast<PUTT_STYLE_e>(c.puttStyle));
        Open(gDiffOptArray, 22);
        OptionRowSetValue(34, 1);
        DiffMasterCallback(50, c.level);
        EXPECT_EQ(OptionRowValue(34, -1), c.swingRow);
        EXPECT_EQ(GLOBALS_GetGlobalPuttStyle(), c.puttStyle == 3 ? 3 : c.swingRow);
        EXPECT_EQ(OptionRowValue(56, -1), c.level);
        EXPECT_EQ(OptionRowValue(62, -1), c.level);
        EXPECT_EQ(OptionRowValue(57, -1), c.green);
        EXPECT_EQ(OptionRowValue(63, -1), c.aiPower);
        EXPECT_EQ(OptionRowValue(67, -1), c.swingAid);
        gUIMenuToggle.Close();
        gUIMenuToggle.Init();
    }
    // Custom (4) changes nothing; a slider move makes both masters custom.
    Open(gDiffOptArray, 22);
    OptionRowSetValue(57, 40);
    DiffMasterCallback(50, 4);
    EXPECT_EQ(OptionRowValue(57, -1), 40);
    OptionRowSetValue(50, 2);
    DiffEnviroCallback(57, 41);
    EXPECT_EQ(OptionRowValue(50, -1), 4);
    EXPECT_EQ(OptionRowValue(56, -1), 4);
}

// ---- the quick-play rows ----

TEST_F(OptionScreens, QuickPlayModeRowsDriveMulligansAndTee) {
    Open(gPlayNowOptArray, 14);
    struct Case {
        int32_t id, value;  // row and value: the game-mode type is the list's entry
        int32_t tee;
        bool teeOn, mulligansOn;
    };
    const Case cases[] = {
        {38, 1, 2, false, false},  // skills 18
        {39, 1, 0, true, true},    // match
        {39, 6, 0, true, false},   // one ball: mulligans off, the tee as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id * 10 + c.value);
        OptionRowSetValue(21, 0);
        OptionRowSetValue(32, 1);
        PlayNowOptionsMulliganChangeCallback(c.id, c.value);
        EXPECT_EQ(OptionRowValue(21, -1), c.tee);
        EXPECT_EQ(On(21), c.teeOn);
        EXPECT_EQ(On(32), c.mulligansOn);
        if (!c.mulligansOn) {
            EXPECT_EQ(OptionRowValue(32, -1), 0);
        }
    }
    // The tee row's value 2 is stored as tee 0.
    GM_vPlayNowSetTee(2);
    EXPECT_EQ(GM_vPlayNowGetTee(), 2);
}

TEST_F(OptionScreens, QuickPlayPlayerCountSwitchesExactlyOneModeRow) {
    Open(gPlayNowOptArray, 14);
    for (int32_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        PlayNowOptionsNumGolferCallback(37, n);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(On(38 + k), k == n);
        EXPECT_EQ(On(43), n == 0);
    }
    PlayNowOptionsGolferProfileCallback(42, 1);
    EXPECT_FALSE(On(43));
}

// ---- swing style ----

TEST_F(OptionScreens, SwingStyleThreeWithoutTheAttachmentFallsBack) {
    Open(gGameOptArray, 15);
    OptionRowSetValue(33, 3);
    SwingStyleChangeCallback(33, 3);
    EXPECT_STREQ(UIMemCardConfirmPopup::sMessage, Locale_GetString("UI_MustHaveNunchuk"));
    EXPECT_EQ(OptionRowValue(33, -1), 2);
    // Back from 3 on the swing-difficulty row: it becomes 1 and selectable again.
    OptionRowSetValue(34, 3);
    OptionRowEnable(34, false);
    SwingStyleChangeCallback(33, 1);
    EXPECT_EQ(OptionRowValue(34, -1), 1);
    EXPECT_TRUE(On(34));
}

// ---- handicaps and the course step ----

TEST_F(OptionScreens, TwoHumansShowNineCourseRowsWithHandicapsAboveTheLowest) {
    ResetProfile(0);
    ResetProfile(1);
    GetUserInfo(0)->mHandicap = 12;
    GetUserInfo(1)->mHandicap = 37;  // none yet: counts as 0
    SetMode(0);
    GLOBALS_setNumberOfPlayers(2);
    gUIOptions.ShowCourseOptions();
    Fill();
    EXPECT_EQ(Shown(), 9);
    EXPECT_FALSE(On(45));
    EXPECT_FALSE(On(46));
    EXPECT_EQ(OptionRowValue(45, -1), 12);
    EXPECT_EQ(OptionRowValue(46, -1), 0);
    HandicapsChangeCallback(44, 1);
    EXPECT_TRUE(On(45));
    EXPECT_TRUE(On(46));

    // One human: no handicaps, six rows, the game data's flag cleared.
    gUIMenuToggle.Close();
    gUIMenuToggle.Init();
    gg.controller[1] = 9;
    GameMgr()->GetGameData()->SetHandicapped(1);
    gUIOptions.ShowCourseOptions();
    Fill();
    EXPECT_EQ(Shown(), 6);
    EXPECT_FALSE(On(44));
    EXPECT_EQ(GameMgr()->GetGameData()->handicapped, 0);
}

TEST_F(OptionScreens, AHandicapRowWithoutAProfileGetsAnEmptyName) {
    Open(gCourseOptArray, 11);
    UserManager* mgr = USERMgr();
    for (int32_t s = 0; s < 4; ++s)
        if (mgr->mSlotPlayerNumber[s] == 2) mgr->mSlotPlayerNumber[s] = 7;
    DiagCapture diag;
    Player3HandicapTitleNameAndActiveOption();
    EXPECT_STREQ(gUIMenuToggle.mItems.data[OptionRowIndex(47)].name, "");
    EXPECT_TRUE(diag.contains("no profile carries player 2"));
    for (int32_t s = 0; s < 4; ++s) mgr->mSlotPlayerNumber[s] = s;
}

// ---- the options cycle ----

TEST_F(OptionScreens, ForwardFromTheSoundtrackAppliesNothingAndAcceptSaves) {
    gUIOptions.mSaveOnAccept = 1;
    gUIOptions.mCurrentStep = UIOptions::kStepSoundtrack;
    gUIQVSportsTunz.Init();
    gUIQVSportsTunz.Show();
    ASSERT_EQ(gUIQVSportsTunz.mDepth, 1);
    const int32_t speedGolf = GM_vGetSpeedGolfOption();
    gUIOptions.ShowNextScreenInFlow();
    EXPECT_EQ(gUIOptions.mCurrentStep, UIOptions::kStepGame);
    EXPECT_EQ(gUIQVSportsTunz.mDepth, 0) << "the soundtrack screen hid";
    Fill();
    EXPECT_EQ(Shown(), 15);
    EXPECT_EQ(GM_vGetSpeedGolfOption(), speedGolf);

    // Accept with CROSS in the soundtrack step hides it and saves the options.
    gUIOptions.mCurrentStep = UIOptions::kStepSoundtrack;
    gUIOptions.mSaveOnAccept = 0;
    gUIQVSportsTunz.Show();
    ASSERT_EQ(gUIQVSportsTunz.mDepth, 1);
    EXPECT_EQ(gUIOptions.HandleInput(256), 0);
    EXPECT_EQ(gUIQVSportsTunz.mDepth, 0);
    EXPECT_EQ(gMemCardMgr->m_eAction, UIOptions::kSaveOptionsAction);
    EXPECT_EQ(gUIOptions.mSaveOnAccept, 1);
    EXPECT_EQ(gUIOptions.HandleInput(4), 1);  // other buttons pass on
}

TEST_F(OptionScreens, ClubHouseGameOptionsHaveNoTauntsAndNoShotClock) {
    gg.mode = 15;
    gUIOptions.ShowGameOptions();
    Fill();
    EXPECT_EQ(Shown(), 14);
    EXPECT_FALSE(On(12));
    EXPECT_EQ(OptionRowValue(12, -1), 0);
    gg.mode = 3;
}

TEST_F(OptionScreens, InRoundOptionsClosingMakesSwingStyleThreePuttStyleThree) {
    gg.pauseWord = 1;
    GameMgr()->GetGameData()->currentGolfer = 0;
    GLOBALS_SetSwingStyleOfPlayer(static_cast<SWING_STYLE_e>(3), 0);
    GLOBALS_SetPuttStyleOfPlayer(static_cast<PUTT_STYLE_e>(1), 0);
    gUIOptions.onHide();
    EXPECT_EQ(GLOBALS_GetPuttStyleOfPlayer(0), 3);
    GLOBALS_SetSwingStyleOfPlayer(static_cast<SWING_STYLE_e>(1), 0);
    gg.pauseWord = 1;  // the first closing resumed the game
    gUIOptions.onHide();
    EXPECT_EQ(GLOBALS_GetPuttStyleOfPlayer(0), 1);
    // Not paused: nothing.
    gg.pauseWord = 0;
    GLOBALS_SetSwingStyleOfPlayer(static_cast<SWING_STYLE_e>(3), 0);
    gUIOptions.onHide();
    EXPECT_EQ(GLOBALS_GetPuttStyleOfPlayer(0), 1);
}

}  // namespace
