// The main menu against a recording movie: the entries, the return targets, the strap notice, the logo,
// the movie variants and videos, play now and its starter, the save check and the launch refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <cstring>
#include <vector>

#include "ai/Confidence.h"
#include "career/GameModeDriver.h"
#include "career/MidRoundSave.h"
#include "career/SeasonInfo.h"
#include "career/VkaTourSim.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "customise/UIFaceMold.h"
#include "frontend/FE_Options.h"
#include "tests/support/FrontEndReset.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UICalendar.h"
#include "frontend/UICharacterSel.h"
#include "frontend/UIEliminationTeamSelect.h"
#include "frontend/UILoadProfile.h"
#include "frontend/UIMainMenu.h"
#include "frontend/UIOptions.h"
#include "frontend/UISponsorPopup.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "modes/ElimLineupManager.h"
#include "platform/base/Endian.h"
#include "savegame/MemCardDialogs.h"
#include "savegame/SavedGameTask.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UI_Manager.h"
#include "ui/UIMenuVert.h"

namespace {

class RecordingMovie : public FrontEndMovie {
public:
    void Call(const char* function, const char* target, const char* argument) override {
        lines.push_back(std::string(function) + " " + (target ? target : "-") + (argument ? std::string(" ") + argument : ""));
    }
    void SetFloat(const char* path, float value) override { floats[path] = value; }
    void PlayVideo(const char* path, uint8_t) override { videos.push_back(path); }
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::vector<std::string> lines, videos;
    std::map<std::string, float> floats;
};

class MainMenu : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        OpenProfilesOnce();
        for (uint8_t s = 0; s < 4; ++s) ResetProfile(s);
        GLOBALS_SetDefaultOptions(&gg.options);
        FrontEndReset();
        gFrontEndMovie = &movie;
        saved_ = gMemCardMgr;
        MemCardMgr_Reset(&record_, "test");
        gMemCardMgr = &record_;
        gg.demo = 0;
        gg.mode = 3;
        Locale_SetLanguage(static_cast<Locale_Language_e>(0));
        MIDROUND_SAVE_t* s = USERMgr()->GetMidRoundSave();
        s->hole = 0;
        s->gameModeId = -1;
        UIMainMenu& m = gUIMainMenu;
        m.mStrapWaiting = 0;
        m.mSaveCheckPending = 0;
        m.mLogoAngle = 0.0f;
        m.mLogoKick = -5.0f;
        m.mLogoSpin = -1.15f;
        gUIOptions.mStartRequested = 0;
    }
    void TearDown() override {
        gFrontEndMovie = FrontEndMovie_Default();
        SavedGameTask::ResetMachine();
        gMemCardMgr = saved_;
        gUIMainMenu.mSequence.ClearSequence();
        gUIMainMenu.mState = ZifScreenSubscriber::kClosed;
        ZifRuntimeTest::TearDown();
    }
    static void Entry(UIMainMenu::Entry e, int32_t v) { gUIMainMenu.mEntries[e] = v; }
    static void StartedAction(int32_t action) { EXPECT_EQ(gMemCardMgr->m_eAction, action); }
    static void PutMidRoundSaveOn(int32_t slot) {
        MIDROUND_SAVE_t* s = USERMgr()->GetMidRoundSave();
        s->userSlot = slot;
        s->hole = 3;
        s->gameModeId = 0;
        s->profileBound = 0;
    }
    RecordingMovie movie;
    MemCardMgr record_;
    MemCardMgr* saved_ = nullptr;
};

TEST_F(MainMenu, MovieVariantsByLanguageAndScreen) {
    EXPECT_STREQ(UIMainMenu::MovieVariant(9, 0), "ENGLISH");
    EXPECT_STREQ(UIMainMenu::MovieVariant(9, 1), "ENGLISHWS");
    EXPECT_STREQ(UIMainMenu::MovieVariant(3, 1), "FRENCHWS");
    EXPECT_STREQ(UIMainMenu::MovieVariant(0, 0), "JAPANESE");
    EXPECT_STREQ(UIMainMenu::MovieVariant(6, 1), "DUTCHWS");
}

TEST_F(MainMenu, FrontEndEntryOnlyOnOneAndByReturnTarget) {
    Entry(UIMainMenu::kFe, 2);
    FE_GlobalData.returnTarget = 49;
    gUIMainMenu.NotifyFrontEnd();
    EXPECT_TRUE(movie.lines.empty());

    Entry(UIMainMenu::kFe, 1);
    gUIMainMenu.NotifyFrontEnd();
    EXPECT_TRUE(movie.Has("ShowScreen - titl"));

    FE_GlobalData.returnTarget = 7;  // any other: the save check is due when the menu opens
    gUIMainMenu.NotifyFrontEnd();
    EXPECT_EQ(gUIMainMenu.mSaveCheckPending, 1);

    FE_GlobalData.returnTarget = -1;  // first entry: the stored rounds are read first
    gUIMainMenu.NotifyFrontEnd();
    StartedAction(UIMainMenu::kLoadMidRoundSavesAction);
    EXPECT_EQ(gUIMainMenu.mRewardsChecked, 0);
}

TEST_F(MainMenu, StrapNoticeListensAfterTwoSecondsAndFadesAfterFifteen) {
    gUIMainMenu.mSw = 1;
    gUIMainMenu.mStrapWaiting = 1;
    gUIMainMenu.mStrapTimer = 0.0f;
    gg.frameTime = 1.0f;
    gUIMainMenu.CheckStrapTimeOut();  // 1 s
    gUIMainMenu.CheckStrapTimeOut();  // 2 s: not yet above 2
    EXPECT_FALSE(movie.Has("gotoAndPlay iStartup lFadeOut"));
    for (int i = 0; i < 13; ++i) gUIMainMenu.CheckStrapTimeOut();  // 15 s: not above 15
    EXPECT_EQ(gUIMainMenu.mStrapWaiting, 1);
    gUIMainMenu.CheckStrapTimeOut();
    EXPECT_TRUE(movie.Has("gotoAndPlay iStartup lFadeOut"));
    EXPECT_EQ(gUIMainMenu.mStrapWaiting, 0);
    // A button while waiting fades at once and is consumed; otherwise buttons pass.
    gUIMainMenu.mStrapWaiting = 1;
    EXPECT_EQ(gUIMainMenu.HandleInput(256), 0);
    EXPECT_EQ(gUIMainMenu.HandleInput(256), 1);
}

TEST_F(MainMenu, LogoWrapsAtEighteenHundredAndFlipsItsSpin) {
    UIMainMenu& m = gUIMainMenu;
    m.mLogoKick = 0.0f;
    m.mLogoAngle = 1800.5f;
    m.RotateLilLogoThread();
    EXPECT_FLOAT_EQ(m.mLogoAngle, 0.5f - 1.15f * -1.0f);
    EXPECT_FLOAT_EQ(m.mLogoSpin, 1.15f);
    m.mLogoAngle = -1801.0f;
    m.RotateLilLogoThread();
    EXPECT_LT(m.mLogoAngle, 1800.0f);
    EXPECT_FLOAT_EQ(m.mLogoSpin, -1.15f);
    // The kick decays by 0.35 a frame and stops near 0.
    m.mLogoKick = 0.4f;
    m.RotateLilLogoThread();
    EXPECT_FLOAT_EQ(m.mLogoKick, 0.0f);
}

TEST_F(MainMenu, FaceMoldFiveActsAsOneAndRewritesTheVariable) {
    gUIFaceMold.mNewUser = 0;
    gUIFaceMold.mEntryKind = 1;
    gUIFaceMold.mShown = 0;
    Entry(UIMainMenu::kFm, 5);
    gUIMainMenu.NotifyFaceMold();
    EXPECT_EQ(gUIMainMenu.mEntries[UIMainMenu::kFm], 1);
    EXPECT_EQ(gUIFaceMold.mNewUser, 1);
    EXPECT_EQ(gUIFaceMold.mEntryKind, 0);
    EXPECT_EQ(gUIFaceMold.mShown, 1);
    EXPECT_EQ(gUIFaceMold.GetMode(), 0);
    EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), 1) << "a new golfer starts on the name screen";
    gUIFaceMold.Close();
    gUIFaceMold.mDepth = 0;
    gUIFaceMold.mState = ZifScreenSubscriber::kClosed;
    gUIFaceMold.mNewUser = 0;
}

// "Edit a golfer" picks the profile first; once it is chosen the golfer level opens again for the editor's
// entries (before, nothing followed the choice and the player was left on the main menu's art).
TEST_F(MainMenu, EditingAGolferReopensTheGolferLevelOnceTheProfileIsChosen) {
    Entry(UIMainMenu::kFm, -1);
    gUIMainMenu.NotifyFaceMold();
    ASSERT_NE(gUILoadProfile.m_doneCallback, nullptr);
    EXPECT_FALSE(movie.Has("DoFaceMoldLevel2 iMainMenu"));
    gUILoadProfile.m_doneCallback();
    EXPECT_TRUE(movie.Has("DoFaceMoldLevel2 iMainMenu"));
    gUILoadProfile.m_doneCallback = nullptr;
}

TEST_F(MainMenu, VideosOnlyOutsideTextLanguageZeroAndFrenchGetsItsSuffix) {
    Entry(UIMainMenu::kOp, 19);
    gUIMainMenu.NotifyOptions();
    EXPECT_TRUE(movie.videos.empty());
    Locale_SetLanguage(static_cast<Locale_Language_e>(1));
    gUIMainMenu.NotifyOptions();
    Locale_SetLanguage(static_cast<Locale_Language_e>(2));
    Entry(UIMainMenu::kOp, 36);
    gUIMainMenu.NotifyOptions();
    const std::vector<std::string> want = {"data/moviesp/confidnc_fr.NGC", "data/moviesp/oneball.NGC"};
    EXPECT_EQ(movie.videos, want);
    // The wide French logo's path fits; a name past the buffer is refused whole.
    EXPECT_TRUE(gUIMainMenu.PlayVideo("QVS_16x9AN_ntsc", 0));
    DiagCapture diag;
    EXPECT_FALSE(gUIMainMenu.PlayVideo("a_video_name_much_longer_than_any_path_can_hold", 0));
    EXPECT_TRUE(diag.contains("too long"));
    EXPECT_EQ(movie.videos.size(), 3u);
}

TEST_F(MainMenu, GameModeEntryAsksForTheStoredRoundOfItsDriver) {
    struct Case {
        int32_t gm, driver;
    };
    const Case cases[] = {{11, 7}, {12, 6}, {23, 0}, {24, 2}, {32, 5}, {34, 5}, {35, 7}, {37, 0}, {0, 3}};
    for (const Case& c : cases) {
        SavedGameTask::ResetMachine();
        Entry(UIMainMenu::kGm, c.gm);
        gUIMainMenu.NotifyGameMode();
        EXPECT_EQ(gMemCardMgr->m_Param.word[1], c.driver) << c.gm;
        EXPECT_EQ(gMemCardMgr->m_Param.word[2], c.gm);
    }
    // 12: the elimination team select, which starts the mode when both teams are accepted.
    gUIEliminationTeamSelect.Init();
    Entry(UIMainMenu::kGm, 12);
    gUIMainMenu.ImplementGameModeSelection();
    EXPECT_EQ(gUIEliminationTeamSelect.mDoneCallback, &StartEliminationMode);
    gUIEliminationTeamSelect.Close();
    // Its done callback makes the elimination driver current and starts the event: every seated golfer
    // is marked still in (an empty slot keeps its word) and the first match is seated.
    ElimLineupManager& lineups = s_ElimLineupManager;
    lineups.ResetLineup();
    ASSERT_TRUE(lineups.AddGolferToLineup(0, 3, 0, 0, nullptr, SWING_STYLE_e{}, PUTT_STYLE_e{}));
    ASSERT_TRUE(lineups.AddGolferToLineup(1, 5, 0, 9, nullptr, SWING_STYLE_e{}, PUTT_STYLE_e{}));
    lineups.m_Lineup[0][0].knockedOutHole = 4;
    lineups.m_Lineup[1][0].knockedOutHole = 4;
    lineups.m_Lineup[1][1].knockedOutHole = 7;  // an empty slot
    StartEliminationMode();
    EXPECT_EQ(GMDriverMgr()->GetGameModeDriverType(), GM_DRIVER_ELIMINATION);
    EXPECT_EQ(lineups.m_Lineup[0][0].knockedOutHole, ElimLineupManager::kStillIn);
    EXPECT_EQ(lineups.m_Lineup[1][0].knockedOutHole, ElimLineupManager::kStillIn);
    EXPECT_EQ(lineups.m_Lineup[1][1].knockedOutHole, 7);
    EXPECT_EQ(gg.golfer[0], 3);
    EXPECT_EQ(gg.golfer[1], 5);
    EXPECT_EQ(gg.controller[1], 9);
    // 28: the mode type and nothing else (no driver, no screen call on the movie).
    GMDriverMgr()->SetGameModeDriverForTest(nullptr);
    movie.lines.clear();
    Entry(UIMainMenu::kGm, 28);
    gUIMainMenu.ImplementGameModeSelection();
    EXPECT_EQ(GameMgr()->DEPRECATED_GetGameModeID(), 28);
    EXPECT_EQ(GMDriverMgr()->GetGameModeDriver(), nullptr);
    EXPECT_TRUE(movie.lines.empty());
}

TEST_F(MainMenu, PlayNowIsBlockedByTheFourthSlotsStoredRound) {
    PutMidRoundSaveOn(3);
    gUIMainMenu.NotifyPlayNow();
    EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, Locale_GetString("UI_MRS_OptNotAvailable"));
    ASSERT_EQ(gUIMemCardMenuPopup.mNumChoices, 2);
    // Losing the progress asks again; yes clears the save and runs play now again (the quick-play step).
    gUIMemCardMenuPopup.onClose(UIResponseValue(1));
    EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, Locale_GetString("UI_MRS_ConfirmNoSave"));
    gUIMemCardMenuPopup.onClose(UIResponseValue(1));
    EXPECT_EQ(USERMgr()->GetMidRoundSave()->hole, 0);
    EXPECT_EQ(gUIMenuToggle.mLevels[0].count, 14);
}

TEST_F(MainMenu, StartPlayNowTeesPercentagesAndFlags) {
    uint8_t* q = gg.options.quickPlay;
    StoreBig<int32_t>(q + kQuickPlayTee, 7);
    StoreBig<float>(q + kQuickPlayConditions + 4 * COND_GREEN_HARDNESS, 0.555f);
    GM_SetModeType(0);
    StartPlayNow();
    for (int p = 0; p < 4; ++p) EXPECT_EQ(gg.teeColour[p], 2);
    EXPECT_FLOAT_EQ(gg.options.greenHardness, 0.55f);
    EXPECT_FLOAT_EQ(LoadBig<float>(q + kQuickPlayConditions + 4 * COND_GREEN_HARDNESS), 0.55f);
    EXPECT_NE(gg.gameFlags & 0x00800000u, 0u);
    GM_SetModeType(13);
    StoreBig<int32_t>(q + kQuickPlayTee, 1);
    StartPlayNow();
    for (int p = 0; p < 4; ++p) EXPECT_EQ(gg.teeColour[p], 0);
}

// The hole selection: a set type selects that set; 0 keeps a selection the mode already has, and a mode
// with none plays all 18 holes instead of a round of no holes.
TEST_F(MainMenu, StartPlayNowHoleSelection) {
    uint8_t* q = gg.options.quickPlay;
    GM_SetModeType(0);
    GameModeBase* mode = GameMgr()->GetGameMode();
    ASSERT_NE(mode, nullptr);
    IGameData* data = GameMgr()->GetGameData();
    StoreBig<int32_t>(q + kQuickPlayHoleSelection, 2);  // the front nine
    StartPlayNow();
    EXPECT_EQ(mode->GetNumberHolesToPlay(), 9);
    EXPECT_TRUE(data->IsHoleSelected(8));
    EXPECT_FALSE(data->IsHoleSelected(9));
    StoreBig<int32_t>(q + kQuickPlayHoleSelection, 0);
    mode->SelectHoleSet(0);
    mode->SelectSingleHole(4);
    StartPlayNow();
    EXPECT_EQ(mode->GetNumberHolesToPlay(), 1);
    EXPECT_TRUE(data->IsHoleSelected(4));
    mode->SelectHoleSet(0);
    StartPlayNow();
    EXPECT_EQ(mode->GetNumberHolesToPlay(), 18);
    StoreBig<int32_t>(q + kQuickPlayHoleSelection, 1);
}

// The settings no option row edits: weather 2 asks for the alternative weather (any other value the
// normal one), the reactive-proofing and expert bytes switch their features on.
TEST_F(MainMenu, StartPlayNowTakesWeatherProofingAndExpertFromTheBlock) {
    uint8_t* q = gg.options.quickPlay;
    GM_SetModeType(0);
    for (const auto& [weather, flags, wantWeather] : {std::tuple<int32_t, uint8_t, int32_t>{2, 1, 2}, {3, 0, 0}, {0, 1, 0}}) {
        SCOPED_TRACE(weather);
        StoreBig<int32_t>(q + 0x44, weather);
        q[0x3D] = flags;
        q[0x3E] = flags;
        gg.options.weather = 7;
        StartPlayNow();
        EXPECT_EQ(gg.options.weather, wantWeather);
        EXPECT_EQ(GameMgr()->GetGameData()->ReactiveKorvoProofingOn(), flags);
        EXPECT_EQ(gg.expertMode, flags);
    }
    std::memset(q + 0x3D, 0, 0x50 - 0x3D);
}

// A play-now round of the profile's created golfer swings and putts as the profile chose and carries the
// created golfer's style word; a roster golfer plays the global styles with the fixed roster word.
TEST_F(MainMenu, PlayNowTakesTheCreatedGolfersStylesAndStyleWordFromItsProfile) {
    uint8_t* q = gg.options.quickPlay;
    q[kQuickPlayNumPlayers] = 1;
    StoreBig<int32_t>(q + kQuickPlayGameMode, 0);
    gUIOptions.mStartRequested = 1;
    GLOBALS_SetGlobalSwingStyle(1);
    GLOBALS_SetGlobalPuttStyle(1);
    UserInfo* u = USERMgr()->GetCurrentUserInfo();
    ASSERT_NE(u, nullptr);
    u->mPresent = 1;
    u->mSwingMechanic = 3;
    u->mPuttMechanic = 2;
    u->mGolferData.characterStyle = 0x34;
    StoreBig<int32_t>(q + kQuickPlayGolfer, 61);
    gUIMainMenu.NotifyPlayNowCB(1);
    EXPECT_EQ(gg.golfer[0], 61);
    EXPECT_EQ(GLOBALS_GetSwingStyleOfPlayer(0), 3);
    EXPECT_EQ(GLOBALS_GetPuttStyleOfPlayer(0), 2);
    EXPECT_EQ(gg.characterStyleWord[0], 0x34u);

    StoreBig<int32_t>(q + kQuickPlayGolfer, 3);
    gUIMainMenu.NotifyPlayNowCB(1);
    EXPECT_EQ(gg.golfer[0], 3);
    EXPECT_EQ(GLOBALS_GetSwingStyleOfPlayer(0), 1);
    EXPECT_EQ(GLOBALS_GetPuttStyleOfPlayer(0), 1);
    EXPECT_EQ(gg.characterStyleWord[0], 44563524u);
}

// The menu's first opening shows the new-event chiron only while player 0's confidence record holds a new
// training event.
TEST_F(MainMenu, TheNewEventChironShowsOnlyForANewTrainingEvent) {
    Confidence* c = GetUserConfidence(0);
    ASSERT_NE(c, nullptr);
    for (uint8_t fresh : {uint8_t{0}, uint8_t{1}}) {
        c->newTrainingEvent = fresh;
        movie.lines.clear();
        UIMainMenu::StartMenusFirstTimeSequence_func(nullptr, true, nullptr);
        EXPECT_TRUE(movie.Has("StartMenus iMainMenu"));
        EXPECT_EQ(movie.Has("ShowNewEventChiron _root.iTbox"), fresh != 0);
    }
    c->newTrainingEvent = 0;
}

TEST_F(MainMenu, PlayNowWithAnUnusablePlayerCountPlaysAlone) {
    uint8_t* q = gg.options.quickPlay;
    q[kQuickPlayNumPlayers] = 0;
    StoreBig<int32_t>(q + kQuickPlayGameMode, 0);
    StoreBig<int32_t>(q + kQuickPlayGolfer, 3);
    gUIOptions.mStartRequested = 1;
    DiagCapture diag;
    gUIMainMenu.NotifyPlayNowCB(1);
    EXPECT_TRUE(diag.contains("play-now player count 0"));
    EXPECT_EQ(gg.golfer[0], 3);
    EXPECT_EQ(gUICharacterSel.mQuickPlayAllGolfers, 0);
    // Mode 23 for the count goes to the calendar with the tour driver.
    q[kQuickPlayNumPlayers] = 1;
    StoreBig<int32_t>(q + kQuickPlayGameMode, 23);
    gUIMainMenu.NotifyPlayNowCB(1);
    EXPECT_EQ(gUICalendar.mState & ZifScreenSubscriber::kClosed, 0u) << "the calendar opens";
    gUICalendar.mSequence.ClearSequence();
    gUICalendar.mState = ZifScreenSubscriber::kClosed;
    EXPECT_EQ(GMDriverMgr()->GetGameModeDriverType(), 0);
}

TEST_F(MainMenu, SkillZoneLaunchRefusesWhatTheGameCannotMake) {
    struct Case {
        int32_t gmm, hole, tee;
    };
    const Case cases[] = {{5, 0, 0}, {0, 18, 0}, {0, -1, 0}, {0, 3, 4}};
    for (const Case& c : cases) {
        GM_SkillZoneTeeFlag() = 0;
        gUIMainMenu.mGmm = c.gmm;
        gUIMainMenu.mHole = c.hole;
        gUIMainMenu.mTee = c.tee;
        DiagCapture diag;
        const ValueType* row = gUIMainMenu.FindVariable("tee");
        ASSERT_NE(row, nullptr);
        row->setNotify.get()(&gUIMainMenu);
        EXPECT_EQ(GM_SkillZoneTeeFlag(), 0) << c.gmm << " " << c.hole << " " << c.tee;
        EXPECT_TRUE(diag.contains("skill-zone launch refused"));
    }
}

TEST_F(MainMenu, SaveCheckSkipsTheTargetsThatOfferNoSave) {
    UserInfo* u = USERMgr()->GetCurrentUserInfo();
    ASSERT_NE(u, nullptr);
    u->mPresent = 1;
    for (int32_t target : {11, 28, 49}) {
        FE_GlobalData.returnTarget = target;
        gUIMainMenu.mPlayersSaved = 0;
        gUIMainMenu.mSponsorSavePending = 0;
        gUIMainMenu.CheckToSeeIfGameSaveNeeded();
        EXPECT_EQ(gUIMainMenu.mPlayersSaved, 1) << target;
    }
    EXPECT_EQ(FE_GlobalData.returnTarget, 49);
    FE_GlobalData.returnTarget = 11;
    gUIMainMenu.CheckToSeeIfGameSaveNeeded();
    EXPECT_EQ(FE_GlobalData.returnTarget, 0);
    // Back from the attract demo: nothing is offered, and only this once.
    FE_SetReturnFromDemo();
    gUIMainMenu.mPlayersSaved = 0;
    gUIMainMenu.CheckToSeeIfGameSaveNeeded();
    EXPECT_EQ(gUIMainMenu.mPlayersSaved, 1);
    EXPECT_EQ(FE_GlobalData.returnFromDemo, 0);
}

TEST_F(MainMenu, SponsorPopupClosingByKind) {
    UISponsorPopup& p = gUISponsorPopup;
    // Outside the star challenge (whose START goes elsewhere), with no leaderboard offer open.
    GM_SetModeType(0);
    p.mFromBoard = 0;
    // A new offer after a round: START queues the next check and leaves the popup up.
    p.ShowVkaSponsorPopup(3, 5000, 250, 0, 0);
    EXPECT_TRUE(movie.Has("InitLabels ispon"));
    const uint32_t state = p.mState;
    const int32_t steps = gUIMainMenu.mSequence.steps.count;
    EXPECT_EQ(p.HandleInput(4096), 0);
    EXPECT_EQ(p.mState, state);
    EXPECT_EQ(gUIMainMenu.mSequence.steps.count, steps + 1);
    // The reward popup of the first entry: the waiting step hears it closed.
    p.ShowVkaSponsorPopup(3, 5000, 250, 1, 1);
    gUIMainMenu.mSponsorPopupClosed = 0;
    p.HandleInput(256);
    EXPECT_EQ(gUIMainMenu.mSponsorPopupClosed, 1);
    // Other buttons do nothing.
    gUIMainMenu.mSponsorPopupClosed = 0;
    p.HandleInput(16);
    EXPECT_EQ(gUIMainMenu.mSponsorPopupClosed, 0);
    p.mState = ZifScreenSubscriber::kClosed;
}

TEST_F(MainMenu, ReturnsFromCareerEventsAndTheProShop) {
    Entry(UIMainMenu::kFe, 1);
    for (int32_t target : {23, 24, 28}) {
        FE_GlobalData.returnTarget = target;
        gUIMainMenu.mWm = 1;
        const int32_t steps = gUIMainMenu.mSequence.steps.count;
        gUIMainMenu.NotifyFrontEnd();
        EXPECT_EQ(gUISponsorPopup.mSavedTarget, target);
        EXPECT_EQ(gUIMainMenu.mWm, 0);
        EXPECT_GT(gUIMainMenu.mSequence.steps.count, steps) << target;
    }
    // An unstored round in progress is written before anything else.
    PutMidRoundSaveOn(0);
    USERMgr()->GetMidRoundSave()->store = 1;
    FE_GlobalData.returnTarget = 10;
    gUIMainMenu.mSequence.ClearSequence();
    gUIMainMenu.NotifyFrontEnd();
    ASSERT_EQ(gUIMainMenu.mSequence.steps.count, 1);
    EXPECT_EQ(gUIMainMenu.mSequence.steps.data[0].function, &UIMainMenu::CheckForMidRoundSaveToStore_func);
    // Opening after a return to the pro shop keeps the alternative entry; the target is spent.
    FE_GlobalData.returnTarget = 41;
    gUIMainMenu.OnShow();
    EXPECT_EQ(gAltProshopEntry, 1);
    EXPECT_EQ(FE_GlobalData.returnTarget, 0);
    gUIMainMenu.OnShow();
    EXPECT_EQ(gAltProshopEntry, 0);
}

TEST_F(MainMenu, FirstEntryWaitsForTheRewardsAndTheBrowsePopupBeforeTheTitle) {
    UIMainMenu& m = gUIMainMenu;
    m.mRewardsChecked = 0;
    gUIMemCardBrowsePopup.mState = ZifScreenSubscriber::kClosed;
    EXPECT_EQ(UIMainMenu::CheckForOldSaveGames_func(m.Handle(), true, nullptr), 0);
    m.mRewardsChecked = 1;
    gUIMemCardBrowsePopup.mState = 0;  // the browse popup is up
    EXPECT_EQ(UIMainMenu::CheckForOldSaveGames_func(m.Handle(), false, nullptr), 0);
    EXPECT_FALSE(movie.Has("ShowScreen - titl"));
    gUIMemCardBrowsePopup.mState = ZifScreenSubscriber::kClosed;
    FE_GlobalData.introVideo = 1;
    EXPECT_EQ(UIMainMenu::CheckForOldSaveGames_func(m.Handle(), false, nullptr), 2);
    EXPECT_TRUE(movie.Has("ShowScreen - titl"));
    ASSERT_EQ(movie.videos.size(), 1u);
    EXPECT_EQ(movie.videos[0], "data/moviesp/qvs.NGC");
}

TEST_F(MainMenu, DemoEntryAndExitByState) {
    const ValueType* dm = gUIMainMenu.FindVariable("dm");
    ASSERT_NE(dm, nullptr);
    FE_GlobalData.returnTarget = 49;
    gg.demo = 1;
    Entry(UIMainMenu::kDm, 0);
    dm->setNotify.get()(&gUIMainMenu);
    EXPECT_EQ(FE_GlobalData.returnTarget, 0);
    EXPECT_EQ(gg.demo, 0);
    // Leaving: in the demo with the fade; in the front end through the game's exit.
    gUIManager.exitWithFade = 0;
    gg.demo = 1;
    gUIMainMenu.NotifyExit();
    EXPECT_EQ(gUIManager.exitWithFade, 1);
    gUIManager.exitWithFade = 0;
    gg.demo = 0;
    gg.mode = 5;
    gUIMainMenu.NotifyExit();
    EXPECT_EQ(gUIManager.exitWithFade, 1);
    gg.mode = 3;
}

TEST_F(MainMenu, PointsRacePlayoffsContinueOrStartAfresh) {
    // The playoffs run on the temporary profile's season, filled from the profile's points-race data.
    UserInfo* user = USERMgr()->GetCurrentUserInfo();
    SeasonInfo* season = USERMgr()->GetTempUserInfoSlot(0)->GetSeasonInfo();
    ASSERT_NE(season, nullptr);
    season->SetSeason(0);
    season->SetEventID(47);
    season->SetRound(2);
    user->StoreVantuFantasyDataFromTempUserInfoOne();
    StartVKATourLevelVantu();
    EXPECT_EQ(season->GetEventID(), 48);
    EXPECT_EQ(season->GetRound(), 0);
    EXPECT_EQ(gUICalendar.mState & ZifScreenSubscriber::kClosed, 0u) << "the calendar opens";
    gUICalendar.mSequence.ClearSequence();
    gUICalendar.mState = ZifScreenSubscriber::kClosed;

    season->SetEventID(52);
    user->StoreVantuFantasyDataFromTempUserInfoOne();
    StartVKATourLevelVantu();
    EXPECT_EQ(season->GetEventID(), 44);
    EXPECT_EQ(season->GetSeason(), 0);
    // The swaps only move points: ids 0-172 keep the values 0-172 between them, the user has 71.
    float sum = 0.0f;
    for (int32_t id = 0; id < 173; ++id) sum += GM_VkaTourSim_GetVantuCupPoints(0, id);
    EXPECT_GT(sum, 0.0f);
    EXPECT_EQ(season->GetVisitedVantuWelcomePopup(), 1);
}

}  // namespace
