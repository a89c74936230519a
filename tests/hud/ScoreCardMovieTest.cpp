// The sample disc's scorecard and end-of-round movies: the round's root movie loads them into their
// clips; the scorecard's absolute texts and the screen's own ("/scor/scor/...") reach the same clip, and
// the end-of-round menus show their levels and answer the screen; the ball choice shows its two balls.

#include <string>
#include <utility>

#include "core/Locale.h"
#include "course/HoleLoader.h"
#include "hud/UIBattleGolf.h"
#include "hud/UIEndGame.h"
#include "hud/UIScoreCard.h"
#include "hud/UIShotSelect.h"
#include "tests/hud/RoundMoviesFixture.h"
#include "tests/ui/StringTables.h"
#include "uiruntime/ZifAllocator.h"

namespace {

class CardMovies : public RoundMoviesTest {
protected:
    std::vector<const char*> MoviePaths() const override {
        return {"data/ui/round_root.zfx", "data/movies/round/scorecard.zfx", "data/movies/round/endgame.zfx",
                "data/movies/round/shotselect.zfx", "data/movies/round/battleaddremove.zfx",
                "data/movies/round/battleclubs.zfx"};
    }
    void SetUp() override {
        RoundMoviesTest::SetUp();
        HoleLoader_ResetQueueNextHole();
    }
    void TearDown() override {
        gUIScoreCard.mState = ZifScreenSubscriber::kClosed;
        RoundMoviesTest::TearDown();
    }
};

TEST_F(CardMovies, TheCardsClipsAreThereAndHiddenUntilTheScreensOpen) {
    for (const char* clip : {"iScoreCard.scoreCardClip.scoreLineClip4.score9", "iScoreCard.clipCommon.viewCard",
                             "iScoreCard.clipCommon.viewContinue", "iScoreCard.skinLeaderClip",
                             "iScoreCard.leaderClip.linePlayer", "iScoreCard.challengeClip", "iScoreCard.skillsClip",
                             "iEndGame.level3.menu.m7", "iEndGame.skills", "scor", "endg", "escr"})
        EXPECT_TRUE(IsClip(clip)) << clip;
    EXPECT_EQ(Number("iScoreCard._visible"), 0);
    EXPECT_EQ(Number("iEndGame._visible"), 0);
    EXPECT_EQ(Number("iescr._visible"), 0);
    // The course rows and the total column are named in the player's language.
    for (const auto& [var, key] : {std::pair{"lblHole", "UI_ScrRowHole"}, std::pair{"lblPar", "UI_ScrRowPar"},
                                   std::pair{"lblHcp", "UI_ScrRowHcp"}, std::pair{"lblTotal", "UI_ScrColTotal"}})
        EXPECT_EQ(TextOf((std::string("iScoreCard.scoreCardClip.") + var).c_str()), Locale_GetString(key)) << var;
    // The elimination card shows with its screen and goes with it.
    gHudMovie->Call("gotoAndPlay", "escr", "open");
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("iescr._visible"), 1);
    gHudMovie->Call("gotoAndPlay", "escr", "close");
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("iescr._visible"), 0);
}

TEST_F(CardMovies, TheScreensOwnTextsAndTheAbsoluteOnesMeetInTheCard) {
    GetGamePlayer(0)->hole.strokes[0] = 3;
    GetGamePlayer(1)->hole.strokes[0] = 5;
    GameMgr()->GetGameData()->currentHoleIndex = 1;
    GameMgr()->GetGameData()->SetHoleAsSelected(0, 1);
    GamePlayerMgr()->mNumPlayers = 2;
    gUIScoreCard.mViews[0] = 1;
    gUIScoreCard.mCurrentView = 0;
    gUIScoreCard.mFirstHole = 0;
    gUIScoreCard.UpdateData();
    EXPECT_EQ(TextOf("iScoreCard.scoreCardClip.txtScoreHeading1"), "1");
    EXPECT_EQ(TextOf("iScoreCard.scoreCardClip.scoreLineClip1.score1.txtScore1"), "3");
    EXPECT_EQ(TextOf("iScoreCard.scoreCardClip.scoreLineClip1.txtScoreC"), "3");
    // Every player's line has its nine and its total.
    EXPECT_EQ(TextOf("iScoreCard.scoreCardClip.scoreLineClip2.txtScoreA"), "5");
    EXPECT_EQ(TextOf("iScoreCard.scoreCardClip.scoreLineClip2.txtScoreC"), "5");
    GameMgr()->GetGameData()->SetHoleAsSelected(0, 0);
    GetGamePlayer(0)->hole.strokes[0] = 0;
    GetGamePlayer(1)->hole.strokes[0] = 0;
}

TEST_F(CardMovies, OpeningTheCardFillsItAndShowsTheViewsLayout) {
    gUIScoreCard.mViews[0] = 4;
    gUIScoreCard.mMovieDispMode = 4;
    gUIScoreCard.mDismissed = 1;
    gHudMovie->Call("gotoAndPlay", "scor", "open");
    ZIF_vUpdate(20);
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("iScoreCard._visible"), 1) << "the open frame's stop holds it: the card stays shown";
    EXPECT_EQ(gUIScoreCard.mDismissed, 0) << "the movie's ud refilled the card";
    EXPECT_EQ(Number("iScoreCard.skinLeaderClip._visible"), 1);
    EXPECT_EQ(Number("iScoreCard.leaderClip._visible"), 0);
    gUIScoreCard.mViews[0] = 0;
}

// Each display mode shows its one panel: the leaderboard for modes 5, 12 and 13, the challenge, skills and
// skins panels for 9, 11 and 4, and the grid for every other mode.
TEST_F(CardMovies, EachDisplayModeShowsItsPanel) {
    const char* const panels[5] = {"leaderClip", "challengeClip", "skillsClip", "skinLeaderClip", "scoreCardClip"};
    const std::vector<std::pair<int32_t, int>> table = {{0, 4}, {1, 4}, {3, 4},  {4, 3},  {5, 0},
                                                        {9, 1}, {11, 2}, {12, 0}, {13, 0}, {14, 4}};
    for (const auto& [mode, shown] : table) {
        gUIScoreCard.mMovieDispMode = mode;
        gHudMovie->Call("NewDispMode", "iScoreCard");
        for (int p = 0; p < 5; ++p)
            EXPECT_EQ(Number((std::string("iScoreCard.") + panels[p] + "._visible").c_str()), p == shown ? 1 : 0)
                << "mode " << mode << ", " << panels[p];
    }
    gUIScoreCard.mMovieDispMode = 0;
    gHudMovie->Call("NewDispMode", "iScoreCard");
}

TEST_F(CardMovies, OpeningTheEndOfRoundScreenShowsItsMovie) {
    gHudMovie->Call("gotoAndPlay", "endg", "open");
    ZIF_vUpdate(20);
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("iEndGame._visible"), 1);
    gHudMovie->Call("gotoAndPlay", "endg", "close");
    ZIF_vUpdate(20);
    EXPECT_EQ(Number("iEndGame._visible"), 0);
}

TEST_F(CardMovies, TheEndOfRoundMenusShowTheirLevelsAndAnswerTheScreen) {
    gHudMovie->Call("ShowMenu2", "iEndGame");
    EXPECT_EQ(Number("iEndGame.level2._visible"), 1);
    EXPECT_EQ(Number("iEndGame.level1._visible"), 0);
    gHudMovie->Call("HideSkillsButtons", "iEndGame");
    EXPECT_EQ(Number("iEndGame.skills._visible"), 0);
}

// The bar at the bottom says how to go on on every level; the golfer-editing button, captioned, goes
// with the experience level only, and stays away once the screen has hidden it.
TEST_F(CardMovies, TheEndOfRoundScreenNamesItsPromptAndItsSkillsButton) {
    ASSERT_FALSE(Locale_GetString("UI_Continue")[0] == 0);
    ASSERT_FALSE(Locale_GetString("UI_MM_MySkills")[0] == 0);
    EXPECT_EQ(TextOf("iEndGame.next.cap"), Locale_GetString("UI_Continue"));
    EXPECT_EQ(TextOf("iEndGame.skills.cap"), Locale_GetString("UI_MM_MySkills"));
    for (const int level : {1, 2, 3}) {
        gHudMovie->Call(("ShowMenu" + std::to_string(level)).c_str(), "iEndGame");
        EXPECT_EQ(Number("iEndGame.next._visible"), 1) << level;
        EXPECT_EQ(Number("iEndGame.skills._visible"), level == 3 ? 1 : 0) << level;
    }
    gHudMovie->Call("HideSkillsButtons", "iEndGame");
    gHudMovie->Call("ShowMenu1", "iEndGame");
    gHudMovie->Call("ShowMenu3", "iEndGame");
    EXPECT_EQ(Number("iEndGame.skills._visible"), 0);
}

// A player without awards: the empty awards level takes no button, so the movie moves the screen on to the
// experience level as soon as it shows; a level with awards waits for the player.
TEST_F(CardMovies, AnEmptyAwardsLevelMovesOnToTheExperienceLevelByItself) {
    GamePlayerMgr()->mNumPlayers = 1;
    GetGamePlayer(0)->shot.controller = 0;
    gUIEndGame.Init();
    gUIEndGame.mState = ZifScreenSubscriber::kOpen | ZifScreenSubscriber::kAnyState;
    gUIEndGame.Show();
    ASSERT_EQ(gUIEndGame.mRef, 1);
    for (const int32_t kind : {UIEndGame::kKindAwards, UIEndGame::kKindNoAwards}) {
        gUIEndGame.mRef = 1;
        gUIEndGame.mWrapupKind[gUIEndGame.mCurrentPlayer] = kind;
        gUIEndGame.HandleInput(256);
        ASSERT_EQ(gUIEndGame.mRef, 2);
        gHudMovie->Call("ShowMenu2", "iEndGame");
        EXPECT_EQ(gUIEndGame.mRef, kind == UIEndGame::kKindNoAwards ? 3 : 2) << kind;
    }
    gUIEndGame.mState = ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kAnyState;
    gUIEndGame.mDepth = 0;
    gUIEndGame.mRef = 0;
}

TEST_F(CardMovies, TheBallChoiceShowsBothBallsFromAPull) {
    std::snprintf(gUIShotSelect.mFirstName, sizeof gUIShotSelect.mFirstName, "Ann");
    std::snprintf(gUIShotSelect.mSecondName, sizeof gUIShotSelect.mSecondName, "Bea");
    gUIShotSelect.mCursor.mItems = gUIShotSelect.ComputedArray();
    gUIShotSelect.mNbrElems = 2;
    gUIShotSelect.mLevels[0] = {nullptr, reinterpret_cast<const UIMenuItemBaseSrc*>(&gUIShotSelect), 2, 0, 0};
    gUIShotSelect.mDepth = 1;
    gHudMovie->Call("ShowBasicMenu", "ishts");
    gHudMovie->Call("UpdateMenuItems", "ishts");
    EXPECT_EQ(Number("ishts.menu._visible"), 1);
    EXPECT_EQ(TextOf("ishts.menu.m0.n"), "Bea") << "item 0 is the partner's ball";
    EXPECT_EQ(TextOf("ishts.menu.m1.n"), "Ann");
    gUIShotSelect.mDepth = 0;
    gUIShotSelect.mNbrElems = 0;
}

TEST_F(CardMovies, TheBattleChoiceShowsItsTwoItemsAndTheWinnersLines) {
    UIBattleGolf_ChooseAddRemove& s = gUIBattleGolf_ChooseAddRemove;
    s.mMode = UIBattleGolf_ChooseAddRemove::kOnlyAdd;
    s.mInfoText = "only add";
    s.mCursor.mItems = s.ComputedArray();
    s.mNbrElems = 2;
    static const UIMenuItemBaseSrc kNone[1] = {};
    s.mLevels[0] = {nullptr, kNone, 2, 0, 0};
    s.mDepth = 1;
    gHudMovie->Call("ShowBasicMenu", "ibgar");
    gHudMovie->Call("UpdateMenuItems", "ibgar");
    EXPECT_EQ(Number("ibgar.menu._visible"), 1);
    EXPECT_EQ(TextOf("ibgar.menu.m0.n"), Locale_GetString("UI_AdClbEnabld"));
    EXPECT_EQ(TextOf("ibgar.menu.m1.n"), Locale_GetString("UI_RmvClbDsabld"));
    EXPECT_EQ(TextOf("ibgar.info"), "only add");
    gHudMovie->Call("HideBasicMenu", "ibgar");
    EXPECT_EQ(Number("ibgar.menu._visible"), 0);
    s.mDepth = 0;
    s.mNbrElems = 0;
}

TEST_F(CardMovies, TheClubGridShowsTheListedClubsAndEmptyCellsAfterThem) {
    const int savedLanguage = currentLanguage;
    Locale_Reset();
    uitest::KeepStringTable(0, {{"UI_Club03", "3 Wood"}, {"UI_Club17", "9 Iron"}});
    uitest::UseLanguage(0);
    UIBattleGolf_ChooseClub& g = gUIBattleGolf_ChooseClub;
    g.mClubCount = 2;
    g.mSourceClubs[0] = 3;
    g.mSourceClubs[1] = 17;
    g.mHelpText = "pick one";
    g.mCursor.mItems = g.ComputedArray();
    g.mNbrElems = UIBattleGolf_ChooseClub::kSlots;
    g.mLevels[0] = {nullptr, reinterpret_cast<const UIMenuItemBaseSrc*>(g.mSourceClubs), UIBattleGolf_ChooseClub::kSlots, 0,
                    0};
    g.mDepth = 1;
    gHudMovie->Call("ShowMenu1", "ibgcc");
    gHudMovie->Call("UpdateMenuItems", "ibgcc");
    EXPECT_EQ(Number("ibgcc.level1._visible"), 1);
    EXPECT_EQ(TextOf("ibgcc.help"), "pick one");
    EXPECT_EQ(TextOf("ibgcc.level1.menu.m1.n"), "9 Iron");
    EXPECT_EQ(TextOf("ibgcc.level1.menu.m2.n"), "") << "a cell past the list has no name";
    gHudMovie->Call("HideMenu1", "ibgcc");
    EXPECT_EQ(Number("ibgcc.level1._visible"), 0);
    g.mDepth = 0;
    g.mNbrElems = 0;
    g.mClubCount = 0;
    Locale_Reset();
    currentLanguage = savedLanguage;
}

TEST_F(CardMovies, TheEliminationCardKeepsWhatItsFunctionsAreTold) {
    const char* const player[4] = {"1", "3", "1", "Ann"};
    gHudMovie->CallN("SetTeamPlayer", "_root.iescr", 4, player);
    gHudMovie->Call("SetCourseName", "_root.iescr", "Pine Hill", nullptr);
    gHudMovie->Call("SetTeammatesLeft", "_root.iescr", "5", "6");
    const char* const hole[3] = {"2", "4", "350"};
    gHudMovie->CallN("SetParAndYards", "_root.iescr", 3, hole);
    EXPECT_EQ(TextOf("iescr.p1_3"), "Ann");
    EXPECT_EQ(TextOf("iescr.on1_3"), "1");
    EXPECT_EQ(TextOf("iescr.course"), "Pine Hill");
    EXPECT_EQ(TextOf("iescr.left1"), "6");
    EXPECT_EQ(TextOf("iescr.yds2"), "350");
    gHudMovie->Call("SetContinueVisibility", "_root.iescr", "0", nullptr);
    EXPECT_EQ(Number("iescr.cont._visible"), 0);
    gHudMovie->Call("SetContinueVisibility", "_root.iescr", "1", nullptr);
    EXPECT_EQ(Number("iescr.cont._visible"), 1);
}

}  // namespace

// Every movie of a round loaded into the in-round runtime, as the round's root movie loads them: the heap
// keeps room for what the round writes later (the card's texts, the screens' per-frame callbacks). With
// the heap the round was first sized with, the movies' clips took all but a few kilobytes of it, and the
// texts and the closing of the first card between holes were lost.
class AllRoundMovies : public CardMovies {
protected:
    std::vector<const char*> MoviePaths() const override {
        return {"data/ui/round_root.zfx",
                "data/movies/round/HUD.zfx",
                "data/movies/round/shotinfo.zfx",
                "data/movies/round/secondstick.zfx",
                "data/movies/round/spudhud.zfx",
                "data/movies/round/lowimpactmessages.zfx",
                "data/movies/round/highimpactmessages.zfx",
                "data/movies/round/scorecard.zfx",
                "data/movies/round/endgame.zfx",
                "data/movies/round/shotselect.zfx",
                "data/movies/round/battleaddremove.zfx",
                "data/movies/round/battleclubs.zfx"};
    }
};

TEST_F(AllRoundMovies, LeaveTheInRoundHeapRoomForTheRound) {
    ASSERT_TRUE(IsClip("iHud.fullScreenLayerClip")) << "the HUD movie is in its clip";
    ASSERT_TRUE(IsClip("iScoreCard.scoreCardClip.scoreLineClip4.score9"));
    const HE_SHeap* heap = ZifAllocator::sZifHeap;
    ASSERT_NE(heap, nullptr);
    EXPECT_GE(heap->freeBytes, heap->totalSize / 4) << heap->freeBytes << " of " << heap->totalSize << " bytes free";
}
