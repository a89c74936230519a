// The character select screen on a small roster and the four profile slots, driven by presses of
// controller 0 as the screen receives them; movie calls are recorded and interface sounds read from the
// game-audio log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "career/GameModeDriver.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "createplayer/FEManager.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UICharBio.h"
#include "frontend/UICharacterSel.h"
#include "frontend/UILoadProfile.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GolferStats.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/support/ProfileSetup.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UI_ComponentManager.h"

namespace {

class RecordingMovie : public FrontEndMovie {
public:
    void Call(const char* function, const char* target, const char* argument) override {
        lines.push_back(std::string(function) + " " + (target ? target : "-") + (argument ? std::string(" ") + argument : ""));
    }
    void SetInt(const char* path, int32_t value) override { lines.push_back(std::string("set ") + path + " " + std::to_string(value)); }
    void SetFloat(const char*, float) override {}
    void PlayVideo(const char*, uint8_t) override {}
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::vector<std::string> lines;
};

class NoComputerMode : public GameModeBase {
public:
    bool IsCPUPlayerDisabled() override { return true; }
};

// A mode that answers for one mode type.
class TypedMode : public GameModeBase {
public:
    explicit TypedMode(GM_ModeType_t type) : type_(type) {}
    bool QueryInterface(GM_ModeType_t type, void*& out) override {
        out = nullptr;
        return type == type_;
    }

private:
    GM_ModeType_t type_;
};

// Connected controllers for the screen's controller cycle, and the type of each.
uint32_t gConnected = 0;
uint32_t gTypes[4] = {};
bool PadExists(int32_t c) { return c >= 0 && c < 4 && ((gConnected >> c) & 1) != 0; }
uint32_t PadType(int32_t c) { return c >= 0 && c < 4 ? gTypes[c] : 255; }

int gDoneCalls = 0;
void Done() { ++gDoneCalls; }

using S = UICharacterSel;
constexpr int32_t kLoadUser = 55, kFirstProfile = 56, kReserved = 60;

class CharacterSelect : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        OpenProfilesOnce();
        for (uint8_t s = 0; s < 4; ++s) {
            ResetProfile(s);
            GetUserInfo(s)->mPresent = 0;
            GetUserInfo(s)->mValid = 0;
        }
        USERMgr()->SetCurrentPlayer(0);
        saved_ = gFrontEndMovie;
        gFrontEndMovie = &movie;
        for (int32_t g = 0; g <= 64; ++g) savedRoster_[g] = *GolferStats::GetGolferStats(g);
        for (int32_t g = 0; g <= 60; ++g) {
            GolferData_t* r = GolferStats::GetGolferStats(g);
            r->golferIndex = static_cast<uint8_t>(g);
            r->availableFromStart = 1;
            std::snprintf(r->lastName, sizeof r->lastName, "Golfer%d", g);
            std::snprintf(r->nickname, sizeof r->nickname, "Nick%d", g);
        }
        ASSERT_TRUE(GameMgr()->CreateGameMode(0));
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
        GM_SkillZoneTeeFlag() = 0;
        for (SelectedPlayer_t& r : selectedPlayers) SelectedPlayer_Free(&r);
        gUILoadProfile.m_pnText = "";
        gConnected = 1;
        std::fill(std::begin(gTypes), std::end(gTypes), 0u);
        gDoneCalls = 0;
        s().mPadExists = &PadExists;
        s().mControllerType = &PadType;
        s().mState = ZifScreenSubscriber::kClosed;
        s().mQuickPlayAllGolfers = 0;
        s().Init();
    }
    void TearDown() override {
        s().Close();
        s().mList.vFlush();
        s().mPadExists = &Input_bDoesPadExist;
        s().mControllerType = &Input_GetControllerType;
        s().mDoneCallback = nullptr;
        s().mRestrictToProfile = s().mHideLoadUser = 0;
        s().mOf = 0;
        for (int32_t g = 0; g <= 64; ++g) *GolferStats::GetGolferStats(g) = savedRoster_[g];
        for (uint8_t p = 0; p < 4; ++p) GetUserInfo(p)->mPresent = 0;
        GameMgr()->SetGameModeForTest(nullptr);
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
        gFrontEndMovie = saved_;
        ZifRuntimeTest::TearDown();
    }
    static S& s() { return gUICharacterSel; }
    // The screen's opening steps as its open sequence runs them.
    static void Open(int32_t panels, int32_t fixed = 0) {
        s().mNp = panels;
        s().mOf = fixed;
        for (int32_t p = 0; p < panels; ++p) s().ResetPanel(p);
        if (panels == 1) s().mPanels[0].mPanelChosen = 1;
        for (int32_t& c : s().mControllerPanel) c = -1;
        S::ShowCharSelSequence_func(nullptr, false, nullptr);
    }
    static void Press(int32_t button) { s().HandleInput(button); }
    static void Cursor(int32_t panel, int32_t position) { s().mIterators[panel].mActiveIndex = position; }
    static UICharItem& Entry(int32_t i) { return s().mList.data[i]; }
    // A present profile in a slot with a user name, playing a roster golfer (0-60) or its created golfer.
    static UserInfo* Profile(uint8_t slot, const char* name, int32_t golfer) {
        UserInfo* u = GetUserInfo(slot);
        u->mPresent = 1;
        u->SetUserName(name);
        u->mGolferType = golfer;
        u->mTeamMemberIndex = 0;
        return u;
    }
    static void Hold(int32_t player, const char* name) {
        SelectedPlayer_t& r = selectedPlayers[player];
        std::snprintf(r.profileName, sizeof r.profileName, "%s", name);
        r.teamMemberIndex = 0;
    }
    // Takes the driven panel from free (or chosen, with one panel) to ready on a list position.
    static void ReadyOn(int32_t position) {
        const int32_t p = s().mControllerPanel[0];
        if (!s().mPanels[p].mPanelChosen) Press(S::kCross);
        Cursor(p, position);
        Press(S::kCross);  // golfer
        Press(S::kCross);  // controller and styles
        if (s().mNp > 1) Press(S::kCross);  // ready
    }

    RecordingMovie movie;
    FrontEndMovie* saved_ = nullptr;
    GolferData_t savedRoster_[65];
};

TEST_F(CharacterSelect, TheListHoldsTheRosterThenTheLoadUserProfilesAndHiddenEntryWithRoundedRatings) {
    GolferData_t* g0 = GolferStats::GetGolferStats(0);
    g0->displayAttr[0] = 74;  // (74 + 5) / 10 = 7, plus 1 at level 4
    g0->attrLevel[0] = 4;
    g0->displayAttr[4] = 55;  // cA: 6
    g0->displayAttr[1] = -6;  // cB: (-6 + 5) / 10 truncates to 0, not -1
    g0->displayAttr[5] = 95;  // cM, the last rating: 10
    Open(1);
    ASSERT_EQ(s().mList.count, 61);
    EXPECT_EQ(s().mList.capacity, 62) << "57 reserved, then grown by 5";
    EXPECT_EQ(Entry(33).id, 33);
    EXPECT_EQ(Entry(34).id, 40) << "ids 34-39 are not listed";
    EXPECT_EQ(Entry(54).id, 60);
    EXPECT_EQ(Entry(34).idx, 34);
    EXPECT_STREQ(Entry(34).t1.get(), "Golfer40");
    EXPECT_STREQ(Entry(34).t2.get(), "Nick40");
    EXPECT_EQ(s().mLoadUserEntry, kLoadUser);
    EXPECT_EQ(s().mFirstProfileEntry, kFirstProfile);
    EXPECT_EQ(s().mLastProfileEntry, 59);
    EXPECT_EQ(s().mReservedEntry, kReserved);
    EXPECT_EQ(Entry(kLoadUser).id, -1);
    EXPECT_EQ(Entry(kFirstProfile).id, -3) << "no profile present";
    EXPECT_STREQ(Entry(kFirstProfile).t2.get(), "EMPTY");
    EXPECT_EQ(Entry(kReserved).id, -3);
    EXPECT_STREQ(Entry(kReserved).t2.get(), "TEST");
    const UICharItem& e = Entry(0);
    EXPECT_EQ(e.ratings[0], 8);
    EXPECT_EQ(e.ratings[2], 6);
    EXPECT_EQ(e.ratings[1], 0);
    EXPECT_EQ(e.ratings[9], 10);
    EXPECT_TRUE(movie.Has("AddGolferPicsToArray iCharSel"));
    EXPECT_TRUE(movie.Has("set iCharSel.golferTempYeah 60"));
    // The reserved entry is never reached: from the last profile entry the list wraps to the top.
    Cursor(0, 59);
    s().SelectNextPlayer(0);
    EXPECT_EQ(s().CurrentPosition(0), 0);
    s().SelectPrevPlayer(0);
    EXPECT_EQ(s().CurrentPosition(0), kLoadUser) << "back over the empty profile entries";
}

TEST_F(CharacterSelect, LockedGolfersRefuseChoiceAndShirtsUnlessAProfileOrTheQuickPlayFlagOpensThem) {
    GolferStats::GetGolferStats(5)->availableFromStart = 0;
    GolferStats::GetGolferStats(6)->availableFromStart = 0;
    UserInfo* ann = Profile(2, "Ann", 61);
    ann->SetUnlockBit(6, true);
    Open(1);
    EXPECT_EQ(Entry(5).lk, 1);
    EXPECT_EQ(Entry(6).lk, 0) << "a present profile has unlocked it";
    Cursor(0, 5);
    GaudLog log;
    Press(S::kCircle);
    Press(S::kCross);
    EXPECT_EQ(log.Count("Gaud_PlayUISound 2"), 2);
    EXPECT_EQ(s().mPanels[0].mGolferChosen, 0);
    // Multi-player quick play: every golfer is free, but position 1 is skipped.
    s().mQuickPlayAllGolfers = 1;
    Open(2);
    EXPECT_EQ(Entry(5).lk, 0);
    Cursor(0, 0);
    s().SelectNextPlayer(0);
    EXPECT_EQ(s().CurrentPosition(0), 2);
    // Backing out of the screen from a free panel clears the flag.
    Press(S::kTriangle);
    EXPECT_EQ(s().mQuickPlayAllGolfers, 0);
}

TEST_F(CharacterSelect, AProfileHeldByAnotherPlayerShowsTakenAndIsRefusedButStaysWithItsHolder) {
    Profile(0, "Ann", 61);
    Profile(1, "Ben", 61);
    Open(2);
    Hold(1, "Ann");  // player 1 already holds Ann
    s().mTotalPlayers = 2;
    Press(S::kCross);  // panel 0 chosen
    Cursor(0, kFirstProfile);
    s().UpdatePanel(0, 0);
    EXPECT_EQ(Entry(kFirstProfile).lk, 2);
    EXPECT_FALSE(s().IsTeamPlayerAvailable(kFirstProfile, 0));
    EXPECT_TRUE(s().IsTeamPlayerAvailable(kFirstProfile, 1)) << "the holder's own record";
    EXPECT_TRUE(s().IsTeamPlayerAvailable(kFirstProfile + 1, 0));
    GaudLog log;
    Press(S::kCross);
    EXPECT_EQ(log.Count("Gaud_PlayUISound 2"), 1);
    EXPECT_EQ(s().mPanels[0].mGolferChosen, 0);
    // Ben is free for panel 0; his stored swing style is none of the four, so the default plays.
    GetUserInfo(1)->mSwingMechanic = 7;
    GLOBALS_SetGlobalSwingStyle(1);
    Cursor(0, kFirstProfile + 1);
    Press(S::kCross);
    EXPECT_EQ(s().mPanels[0].mGolferChosen, 1);
    EXPECT_EQ(GLOBALS_GetSwingStyleOfPlayer(0), 1);
    EXPECT_TRUE(log.contains("swing style 7"));
}

TEST_F(CharacterSelect, AFixedPlayersProfileCannotBeTakenByTheGuestPanelNumberedLikeIt) {
    // Tour guests: player 0 is the user (Ann), the one panel is player 1.
    Profile(0, "Ann", 61);
    Profile(1, "Ben", 61);
    Hold(0, "Ann");
    Open(1, 1);
    DiagCapture diag;
    EXPECT_FALSE(s().IsTeamPlayerAvailable(kFirstProfile, 0)) << "record 0 is the user's, not the panel's";
    EXPECT_TRUE(diag.contains("panel 0 (player 1) cannot take it"));
    // The panel's own record (player 1) holding a profile does not refuse it to the panel.
    Hold(1, "Ben");
    EXPECT_TRUE(s().IsTeamPlayerAvailable(kFirstProfile + 1, 0));
}

TEST_F(CharacterSelect, AProfileNameNoSlotCarriesChangesNothing) {
    Profile(0, "Ann", 61);
    Profile(1, "Ben", 61);
    Open(1);
    UserManager* users = USERMgr();
    DiagCapture diag;
    // No valid mark.
    Hold(0, "Ghost");
    s().InitTeamPlayersCharSelArray();
    EXPECT_EQ(GetUserInfo(0)->mValid, 0);
    EXPECT_EQ(GetUserInfo(1)->mValid, 0);
    EXPECT_TRUE(diag.contains("no slot carries the profile \"Ghost\""));
    // No cursor move when profile select hands back such a name.
    Cursor(0, 3);
    gUILoadProfile.m_pnText = "Ghost";
    s().RegainFocus(ZifSignature("prof"));
    EXPECT_EQ(s().CurrentPosition(0), 3);
    // No swap at the commit.
    const int32_t before[4] = {users->mSlotPlayerNumber[0], users->mSlotPlayerNumber[1], users->mSlotPlayerNumber[2],
                               users->mSlotPlayerNumber[3]};
    s().mDoneCallback = &Done;
    GetUserInfo(0)->mPresent = 0;  // the game set-up then moves no profile of its own
    s().SetCharacterSettingsAndContinue();
    EXPECT_TRUE(diag.contains("no slot carries the profile \"Ghost\"; the profiles stay as they are"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(users->mSlotPlayerNumber[i], before[i]);
    EXPECT_EQ(users->mCurrentPlayer, 0);
    EXPECT_EQ(gDoneCalls, 1);
    // A name a slot does carry moves the cursor onto its profile entry.
    gUILoadProfile.m_pnText = "Ben";
    users->RestoreUserInfoPointersForRound(1);
    s().RegainFocus(ZifSignature("prof"));
    EXPECT_EQ(s().CurrentPosition(0), kFirstProfile + 1);
}

TEST_F(CharacterSelect, PanelsOnTheSameGolferNeverShareAShirt) {
    Profile(0, "Ann", 61);
    Open(2);
    Cursor(1, 7);
    s().mPanels[1].mPanelChosen = 1;
    s().mPanels[1].mShirt = 0;
    Cursor(0, 7);
    Press(S::kCross);  // panel 0 chosen on golfer 7: shirt 0 is worn
    EXPECT_EQ(s().mPanels[0].mShirt, 1);
    GaudLog log;
    Press(S::kCircle);
    Press(S::kCircle);
    EXPECT_EQ(s().mPanels[0].mShirt, 3);
    Press(S::kCircle);
    EXPECT_EQ(s().mPanels[0].mShirt, 1) << "0 skipped";
    EXPECT_EQ(log.Count("Gaud_PlayUISound 4"), 3);
    // Another golfer is free of the other panel's shirt.
    EXPECT_EQ(s().GetAnAvailableShirt(0, 0), 1);
    Cursor(0, 8);
    EXPECT_EQ(s().GetAnAvailableShirt(0, 0), 0);
    // A profile entry keeps shirt 0 and refuses CIRCLE.
    Cursor(0, kFirstProfile);
    EXPECT_EQ(s().GetAnAvailableShirt(0, 2), 0);
    Press(S::kCircle);
    EXPECT_EQ(log.Count("Gaud_PlayUISound 2"), 1);
    EXPECT_TRUE(movie.Has("set iCharSel.panel.changeShirtBut._alpha 0")) << "the shirt button hides";
}

TEST_F(CharacterSelect, TheControllerCycleHasAComputerStepOnlyWhereComputersMayPlay) {
    Profile(1, "Ben", 61);
    Open(2);
    gConnected = 0b0011;
    struct Case {
        const char* what;
        int32_t panel;
        int32_t position;
        int setUp;  // 0 none, 1 tour season, 2 skill-zone tee, 3 mode without computers
        int32_t from;
        int32_t next;
        int32_t previous;
    };
    const Case cases[] = {
        {"panel 1 on a roster golfer", 1, 3, 0, 1, -1, 0},
        {"from the computer", 1, 3, 0, -1, 0, 1},
        {"panel 0", 0, 3, 0, 1, 0, 0},
        {"tour season", 1, 3, 1, 1, 0, 0},
        {"skill-zone tee", 1, 3, 2, 1, 0, 0},
        {"mode without computers", 1, 3, 3, 1, 0, 0},
        {"a profile's created golfer", 1, kFirstProfile + 1, 0, 1, 0, 0},
    };
    NoComputerMode noComputer;
    GameModeBase* mode = GameMgr()->GetGameMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GMDriverMgr()->CreateGameModeDriver(c.setUp == 1 ? GM_DRIVER_TOUR : GM_DRIVER_QUICKPLAY);
        GM_SkillZoneTeeFlag() = c.setUp == 2 ? 1 : 0;
        GameMgr()->SetGameModeForTest(c.setUp == 3 ? &noComputer : mode);
        Cursor(c.panel, c.position);
        s().mAp = c.panel;
        EXPECT_EQ(s().NextAvailableController(c.from), c.next);
        EXPECT_EQ(s().PreviousAvailableController(c.from), c.previous);
    }
    GameMgr()->SetGameModeForTest(mode);
    GM_SkillZoneTeeFlag() = 0;
    // With no controller and no computer step the cycle goes round once and keeps the controller.
    gConnected = 0;
    s().mAp = 0;
    DiagCapture diag;
    EXPECT_EQ(s().NextAvailableController(2), 2);
    EXPECT_TRUE(diag.contains("controller 2 stays"));
}

TEST_F(CharacterSelect, SwingStyleThreeNeedsTheStickControllerForcesItsPuttAndDropsThePuttRow) {
    Open(1);
    Cursor(0, 3);
    GLOBALS_SetGlobalSwingStyle(2);
    GLOBALS_SetGlobalPuttStyle(0);
    Press(S::kCross);  // golfer chosen, controller 0 plays
    ASSERT_EQ(s().mPanels[0].mGolferChosen, 1);
    CharSelPanel_t& pan = s().mPanels[0];
    Press(S::kDown);
    EXPECT_EQ(pan.mOptionRow, 1);
    EXPECT_EQ(s().mSlo, 2);
    // A plain controller: after style 2 comes 0.
    Press(S::kRight);
    EXPECT_EQ(GLOBALS_GetSwingStyleOfPlayer(0), 0);
    Press(S::kLeft);
    EXPECT_EQ(GLOBALS_GetSwingStyleOfPlayer(0), 2);
    // The stick controller: style 3 with putt style 3.
    gTypes[0] = 1;
    Press(S::kRight);
    EXPECT_EQ(GLOBALS_GetSwingStyleOfPlayer(0), 3);
    EXPECT_EQ(GLOBALS_GetPuttStyleOfPlayer(0), 3);
    EXPECT_TRUE(movie.Has("UpdateListOptions iCharSel"));
    Press(S::kDown);
    EXPECT_EQ(pan.mOptionRow, 0) << "no putt row";
    Press(S::kUp);
    EXPECT_EQ(pan.mOptionRow, 1);
    EXPECT_EQ(s().mSlo, 2);
    // Pointer rows: y 200 is the putt row, but row 0 with style 3.
    s().HandleMouseInput(100, 200);
    EXPECT_EQ(pan.mOptionRow, 0);
    s().HandleMouseInput(100, 180);
    EXPECT_EQ(pan.mOptionRow, 1);
    // Leaving style 3 gives putt style 1.
    Press(S::kRight);
    EXPECT_EQ(GLOBALS_GetSwingStyleOfPlayer(0), 0);
    EXPECT_EQ(GLOBALS_GetPuttStyleOfPlayer(0), 1);
    Press(S::kDown);
    EXPECT_EQ(pan.mOptionRow, 2);
    Press(S::kRight);
    EXPECT_EQ(GLOBALS_GetPuttStyleOfPlayer(0), 2);
    Press(S::kRight);
    EXPECT_EQ(GLOBALS_GetPuttStyleOfPlayer(0), 0);
    s().HandleMouseInput(100, 230);
    EXPECT_EQ(pan.mOptionRow, 0);
}

TEST_F(CharacterSelect, WithThreePanelsThePointerAtX200PicksTheMiddleColumn) {
    Open(3);
    ASSERT_EQ(s().mControllerPanel[0], 0);
    s().HandleMouseInput(200, 100);  // 200 x 3 / 512 = 1.17
    EXPECT_EQ(s().mControllerPanel[0], 1);
    s().HandleMouseInput(511, 100);
    EXPECT_EQ(s().mControllerPanel[0], 2);
    s().HandleMouseInput(0, 100);
    EXPECT_EQ(s().mControllerPanel[0], 0);
}

TEST_F(CharacterSelect, TheCommitWritesPlayersShirtsControllersAndRoundPlayers) {
    Profile(0, "Ann", 61);
    gConnected = 0b0001;
    s().ShowOutOfFlow(2, 0, &Done, nullptr, 0);
    Open(2);
    ReadyOn(7);
    EXPECT_EQ(s().mPanels[0].mReady, 1);
    EXPECT_EQ(selectedPlayers[0].listEntry, 7);
    Press(S::kRight);
    ASSERT_EQ(s().mControllerPanel[0], 1);
    Press(S::kCross);
    Cursor(1, 6);
    Press(S::kRight);  // onto golfer 7, whose shirt 0 panel 0 wears
    EXPECT_EQ(s().CurrentPosition(1), 7);
    EXPECT_EQ(s().mPanels[1].mShirt, 1);
    Press(S::kCross);
    ASSERT_EQ(s().mPanels[1].mGolferChosen, 1);
    Press(S::kRight);  // row 0: the computer after controller 0
    EXPECT_EQ(s().mPanels[1].mPlayController, -1);
    EXPECT_TRUE(movie.Has("EnableSwing iCharSel 0"));
    Press(S::kCross);
    Press(S::kCross);
    ASSERT_EQ(s().mPanels[1].mReady, 1);
    GaudLog log;
    Press(S::kCross);  // every panel ready: commit
    EXPECT_EQ(s().mCommitted, 1);
    EXPECT_EQ(gDoneCalls, 1);
    EXPECT_EQ(gg.numberOfPlayers, 2);
    EXPECT_EQ(gg.golfer[0], 7);
    EXPECT_EQ(gg.golfer[1], 7);
    EXPECT_EQ(gg.characterStyle[0].styleByte, 0);
    EXPECT_EQ(gg.characterStyle[1].styleByte, 1) << "the second panel on the same golfer wears another shirt";
    EXPECT_EQ(gg.controller[1], 9);
    EXPECT_EQ(FE_GlobalData.cpuPlayer[0], 0);
    EXPECT_EQ(FE_GlobalData.cpuPlayer[1], 1);
    const RoundPlayers& round = USERMgr()->GetRoundPlayers();
    EXPECT_EQ(round.mNumPlayers, 2);
    EXPECT_EQ(round.mPlayers[0].mIsGuest, 1);
    EXPECT_EQ(round.mPlayers[1].mIsGuest, 1);
    EXPECT_TRUE(log.contains("setup player 1 golfer 7 controller 9 cpu 1 shirt 1"));
    USERMgr()->RestoreUserInfoPointersForRound(1);
}

TEST_F(CharacterSelect, CreatedGolfersAreNumberedInPanelOrderCountingTheFixedPlayerAndProfilesOnRosterGolfers) {
    // Player 0 is fixed (a tour's user); the panels are players 1-3.
    Profile(0, "Ann", 61);
    Profile(1, "Ben", 12);  // plays roster golfer 12
    Profile(2, "Cid", 61);  // plays a created golfer
    gConnected = 0b1111;
    s().ShowOutOfFlow(3, 1, &Done, nullptr, 0);
    Open(3, 1);
    ReadyOn(kFirstProfile + 1);
    Press(S::kRight);
    ReadyOn(kFirstProfile + 2);
    Press(S::kRight);
    ReadyOn(4);
    Press(S::kCross);
    ASSERT_EQ(s().mCommitted, 1);
    EXPECT_EQ(gg.golfer[0], 61);
    EXPECT_EQ(FE_GlobalData.cpuPlayer[0], 0);
    EXPECT_EQ(gg.golfer[1], 12) << "the profile's roster golfer";
    EXPECT_EQ(gg.golfer[2], 63) << "62 was used up by the profile on a roster golfer";
    EXPECT_EQ(gg.golfer[3], 4);
    const RoundPlayers& round = USERMgr()->GetRoundPlayers();
    EXPECT_EQ(round.mNumPlayers, 4);
    EXPECT_EQ(round.mPlayers[1].mIsGuest, 0);
    EXPECT_STREQ(round.mPlayers[1].mUserName, "Ben");
    EXPECT_EQ(round.mPlayers[3].mIsGuest, 1);
    USERMgr()->RestoreUserInfoPointersForRound(1);
}

TEST_F(CharacterSelect, ASelectionForOneProfileShowsOnlyItsEntryAndHandsTheNameBack) {
    Profile(0, "Ann", 10);
    Profile(1, "Ben", 30);
    gg.golfer[0] = 17;
    s().ShowOutOfFlow(1, 0, &Done, "Ben", 0);
    Open(1);
    EXPECT_EQ(s().mProfileRangeFirst, kFirstProfile + 1);
    EXPECT_EQ(s().mProfileRangeLast, kFirstProfile + 1);
    EXPECT_EQ(s().CurrentPosition(0), kFirstProfile + 1);
    EXPECT_FALSE(s().IsDisplayablePlayer(&Entry(kLoadUser), kLoadUser));
    EXPECT_FALSE(s().IsDisplayablePlayer(&Entry(3), 3));
    s().SelectNextPlayer(0);
    EXPECT_EQ(s().CurrentPosition(0), kFirstProfile + 1);
    Press(S::kCross);
    Press(S::kCross);
    EXPECT_EQ(gDoneCalls, 1);
    EXPECT_EQ(selectedPlayers[0].listEntry, -1);
    EXPECT_STREQ(selectedPlayers[0].profileName, "Ben");
    EXPECT_EQ(selectedPlayers[0].teamMemberIndex, 0);
    EXPECT_EQ(selectedPlayers[0].shirt, -1);
    EXPECT_EQ(gg.golfer[0], 17) << "the game set-up is not written";
    // The golfer filter: a profile on golfer 30 passes, one on golfer 10 does not.
    s().ShowOutOfFlow(1, 0, &Done, "Ann", 1);
    Open(1);
    EXPECT_EQ(s().mProfileRangeFirst, -1);
    s().ShowOutOfFlow(1, 0, &Done, "Ben", 1);
    Open(1);
    EXPECT_EQ(s().mProfileRangeFirst, kFirstProfile + 1);
}

// With one panel the golfer's record is written and committed in one press: the profile chosen there still
// takes part in the game (valid), one chosen before and not now does not, and after the round the front end
// offers the chosen profile for saving. A roster golfer chosen the same way marks no profile.
TEST_F(CharacterSelect, OnePanelCommitMarksExactlyTheChosenProfileValidSoItsRoundIsOfferedForSaving) {
    UserManager* users = USERMgr();
    int32_t slots[4];
    std::memcpy(slots, users->mSlotPlayerNumber, sizeof slots);
    struct Case {
        const char* what;
        int32_t position;
        uint8_t annValid, benValid;
    };
    for (const Case& c : {Case{"Ben's profile entry", kFirstProfile + 1, 0, 1}, Case{"a roster golfer", 3, 0, 0}}) {
        SCOPED_TRACE(c.what);
        UserInfo* ann = Profile(0, "Ann", 61);
        ann->mValid = 1;  // in the game set up before
        UserInfo* ben = Profile(1, "Ben", 61);
        ben->mValid = 0;
        for (SelectedPlayer_t& r : selectedPlayers) SelectedPlayer_Free(&r);
        s().mDoneCallback = &Done;
        Open(1);
        Cursor(0, c.position);
        Press(S::kCross);  // golfer
        Press(S::kCross);  // one panel: the controller confirmation commits
        ASSERT_EQ(s().mCommitted, 1);
        users->RestoreUserInfoPointersForRound(1);
        EXPECT_EQ(ann->mValid, c.annValid) << "Ann";
        EXPECT_EQ(ben->mValid, c.benValid) << "Ben";
        // Back in the front end after the round: Ben, now player 0, is saved; nobody otherwise.
        users->FrontEndInit();
        EXPECT_EQ(users->mNeedToSave[0], c.benValid);
        EXPECT_EQ(users->SaveUserAfterGameCompletion(), c.benValid != 0 ? 2 : 0);
        users->ClearNeedToSaveStates();
        std::memcpy(users->mSlotPlayerNumber, slots, sizeof slots);
        users->SetCurrentPlayer(0);
        s().mCommitted = 0;
    }
}

TEST_F(CharacterSelect, ModesWithoutACourseChoiceGoOnToTheLoadingScreen) {
    Open(1);
    TypedMode mode(22);
    GameMgr()->SetGameModeForTest(&mode);
    ASSERT_FALSE(UI_ComponentManager::LoadingScreenIsVisible());
    Cursor(0, 3);
    Press(S::kCross);
    Press(S::kCross);  // one panel: the controller confirmation commits
    EXPECT_EQ(s().mCommitted, 1);
    EXPECT_TRUE(UI_ComponentManager::LoadingScreenIsVisible());
    EXPECT_EQ(gg.golfer[0], 3);
    USERMgr()->RestoreUserInfoPointersForRound(1);
}

// The timed skill game has a course choice after character select; launched from a skill-zone tee (course,
// hole and tee already chosen) it goes on to the loading screen like the modes without a course choice.
TEST_F(CharacterSelect, TheTimedSkillGameGoesToLoadingOnlyWhenLaunchedFromASkillZoneTee) {
    TypedMode mode(14);
    for (const uint8_t tee : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "tee flag " << int(tee));
        Open(1);
        GameMgr()->SetGameModeForTest(&mode);
        GM_SkillZoneTeeFlag() = tee;
        Cursor(0, 3);
        Press(S::kCross);
        Press(S::kCross);  // one panel: the controller confirmation commits
        EXPECT_EQ(s().mCommitted, 1);
        // The loading request stays until the runtime restarts: the case without the flag comes first.
        EXPECT_EQ(UI_ComponentManager::LoadingScreenIsVisible(), tee == 1);
        USERMgr()->RestoreUserInfoPointersForRound(1);
        s().mState = ZifScreenSubscriber::kClosed;
    }
    GM_SkillZoneTeeFlag() = 0;
}

TEST_F(CharacterSelect, TheLoadUserEntryOpensProfileSelectForTheRightMode) {
    Open(1);
    Cursor(0, kLoadUser);
    Press(S::kCross);
    // 158 asks about the stored round of the chosen profile (no profile chosen yet), 156 does not.
    EXPECT_EQ(gUILoadProfile.m_checkMidRoundSave, 1);
    gUILoadProfile.Hide();
    s().mOf = 1;
    Press(S::kCross);
    EXPECT_EQ(gUILoadProfile.m_checkMidRoundSave, 0);
    gUILoadProfile.Hide();
    // SQUARE on a free roster golfer with one panel opens its biography.
    Cursor(0, 9);
    Press(S::kSquare);
    EXPECT_EQ(gUICharBio.mGolfer, 9);
}

}  // namespace
