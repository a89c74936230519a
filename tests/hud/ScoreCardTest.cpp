// The scorecard: when it opens, which nine it shows, the continue prompt and the all-computer answer,
// the flip between views, and the grid of each layout against a small round of the test's own.
#include <cstring>

#include "career/GameModeDriver.h"
#include "core/Locale.h"
#include "frontend/FE_Options.h"
#include "course/HoleLoader.h"
#include "game/CourseTable.h"
#include "hud/GUI.h"
#include "hud/UIScoreCard.h"
#include "modes/GameModeSkins.h"
#include "modes/GameSkillsChallenge.h"
#include "tests/hud/HudFixture.h"
#include "ui/UIErrorPopup.h"

namespace {

// A game mode whose two scorecard views (and whether it counts as an arcade mode) the test chooses.
class CardMode : public GameModeSkins {
public:
    int32_t GetScoreDisplayMode(uint8_t view) override { return views[view & 1]; }
    bool IsArcadeMode() override { return arcade; }
    bool QueryInterface(GM_ModeType_t type, void*& out) override {
        if (type == 2 && skins) return GameModeSkins::QueryInterface(type, out);
        out = nullptr;
        return false;
    }
    int32_t views[2] = {1, 0};
    bool skins = false;
    bool arcade = false;
};

class ScoreCard : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
        SetMode(0, {1, 0});
        IGameData* d = GameMgr()->GetGameData();
        d->currentHoleIndex = 3;
        d->teamPlay = 0;
        d->handicapped = 0;
        d->currentCourse = 0;
        for (int32_t h = 0; h < kRoundHoles; ++h) {
            d->SetHoleAsSelected(h, 1);
            d->roundCourse[h] = 0;
            d->roundHole[h] = h;
            CourseHoleInfo_t& info = gCourseInfo[0].holes[h];
            info.par = 4;
            info.handicap = h + 1;
            for (auto& y : info.yardage) y = 100;
        }
        GamePlayerMgr()->mNumPlayers = 4;
        gg.numberOfPlayers = 4;
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            GamePlayer* g = GetGamePlayer(p);
            std::memset(&g->hole, 0, sizeof g->hole);
            gg.teeColour[p] = 0;
            gg.controller[p] = p;
        }
        HoleLoader_ResetQueueNextHole();
        g_GuiIsEndGameUiShowing = 0;
        gUIErrorPopup.mState = ZifScreenSubscriber::kClosed;
        gUIScoreCard.mState = ZifScreenSubscriber::kClosed;
        gUIScoreCard.mFirstHole = 0;
        gUIScoreCard.mCurrentView = 0;
    }
    void TearDown() override {
        gUIScoreCard.mState = ZifScreenSubscriber::kClosed;
        HoleLoader_ResetQueueNextHole();
        g_GuiIsEndGameUiShowing = 0;
        GameMgr()->SetGameModeForTest(nullptr);
        GameMgr()->CreateGameMode(0);
        std::memset(gCourseInfo, 0, sizeof gCourseInfo);
        HudTest::TearDown();
    }
    void SetMode(int32_t id, std::initializer_list<int32_t> views) {
        GameMgr()->CreateGameMode(id);
        mode.views[0] = views.begin()[0];
        mode.views[1] = views.begin()[1];
        mode.SetGameData(GameMgr()->GetGameData());
        GameMgr()->SetGameModeForTest(&mode);
    }
    static void Strokes(PlayerNumber_t p, std::initializer_list<int32_t> s) {
        int32_t h = 0;
        for (int32_t v : s) GetGamePlayer(p)->hole.strokes[h++] = v;
    }
    static void Results(PlayerNumber_t p, std::initializer_list<int32_t> r) {
        int32_t h = 0;
        for (int32_t v : r) GetGamePlayer(p)->hole.points[h++] = v;
    }
    // The value last written to a path ("" when never).
    std::string Value(const std::string& path) const {
        auto it = movie.values.find(path);
        return it == movie.values.end() ? "<unwritten>" : it->second;
    }
    static std::string Q(const char* text) { return std::string("\"") + text + "\""; }
    std::string Cell(int line, int col) const {
        return Value("/scor/scor/scoreCardClip.scoreLineClip" + std::to_string(line) + ".score" + std::to_string(col) +
                     ".txtScore1");
    }
    bool Icon(int line, int col, const char* frame) const {
        return Wrote("gotoAndPlay iScoreCard.scoreCardClip.scoreLineClip" + std::to_string(line) + ".score" +
                     std::to_string(col) + " " + frame);
    }
    // The icon frame last played on a cell's clip ("" when never).
    std::string LastIcon(int line, int col) const {
        const std::string prefix = "gotoAndPlay iScoreCard.scoreCardClip.scoreLineClip" + std::to_string(line) +
                                   ".score" + std::to_string(col) + " ";
        for (auto it = movie.lines.rbegin(); it != movie.lines.rend(); ++it)
            if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
        return "";
    }
    std::string Nine(int line) const {
        return Value("iScoreCard.scoreCardClip.scoreLineClip" + std::to_string(line) + ".txtScoreA");
    }
    std::string Total(int line) const {
        return Value("/scor/scor/scoreCardClip.scoreLineClip" + std::to_string(line) + ".txtScoreC");
    }
    bool Wrote(const std::string& line) const {
        return std::find(movie.lines.begin(), movie.lines.end(), line) != movie.lines.end();
    }
    CardMode mode;
};

TEST_F(ScoreCard, AGameTypeWithoutAViewNeverOpensTheCard) {
    SetMode(0, {0, 0});
    gUIScoreCard.Show(0);
    EXPECT_NE(gUIScoreCard.mState & ZifScreenSubscriber::kClosed, 0u);
    // The nine is still chosen and the flags still set.
    EXPECT_EQ(Value("iScoreCard.scoreCardClip.txtHoleSet"), Q(Locale_GetString("UI_Frnt9s")));
    EXPECT_EQ(gUIScoreCard.mContinueOffered, 0);

    SetMode(0, {1, 0});
    gUIScoreCard.Show(0);
    EXPECT_EQ(gUIScoreCard.mState & ZifScreenSubscriber::kClosed, 0u);
}

TEST_F(ScoreCard, TheNineFollowsTheHoleJustPlayed) {
    struct Case {
        int32_t hole;
        bool queued;
        int32_t first;
    } cases[] = {{3, false, 0}, {9, false, 9}, {9, true, 0}, {10, true, 9}, {0, true, 9}};
    for (const Case& c : cases) {
        GameMgr()->GetGameData()->currentHoleIndex = c.hole;
        if (c.queued) HoleLoader_QueueNextHole();
        else HoleLoader_ResetQueueNextHole();
        gUIScoreCard.mState = ZifScreenSubscriber::kClosed;
        gUIScoreCard.Show(0);
        EXPECT_EQ(gUIScoreCard.mFirstHole, c.first) << c.hole << " queued " << c.queued;
    }
}

TEST_F(ScoreCard, OneViewShowsNoFlipButtonAndIgnoresTheFlip) {
    gUIScoreCard.Show(0);
    gUIScoreCard.IsLoadingScreenDone();
    EXPECT_EQ(Value("iScoreCard.clipCommon.viewCard._visible"), "0");
    EXPECT_EQ(Value("iScoreCard.clipCommon.viewContinue._visible"), "1");
    EXPECT_EQ(gUIScoreCard.HandleInput(512), 0);
    EXPECT_EQ(gUIScoreCard.mCurrentView, 0);
    EXPECT_EQ(gUIScoreCard.mMovieDispMode, 1);

    // Two views: the button names the other view and the flip swaps them.
    SetMode(0, {3, 1});
    gUIScoreCard.mState = ZifScreenSubscriber::kClosed;
    gUIScoreCard.Show(1);
    gUIScoreCard.UpdateData();
    EXPECT_EQ(Value("iScoreCard.clipCommon.viewCard._visible"), "1");
    gUIScoreCard.HandleInput(512);
    EXPECT_EQ(gUIScoreCard.mCurrentView, 1);
    EXPECT_EQ(gUIScoreCard.mMovieDispMode, 1);
    EXPECT_TRUE(Wrote("NewDispMode iScoreCard"));
}

TEST_F(ScoreCard, ContinueWaitsForThePlayerUnlessEveryoneIsAComputer) {
    gUIScoreCard.Show(0);
    gUIScoreCard.UpdateData();  // the movie's refill as the card opens
    gUIScoreCard.mState = ZifScreenSubscriber::kOpen;
    EXPECT_FALSE(gUIScoreCard.IsLoadingScreenDone());
    EXPECT_EQ(gUIScoreCard.mContinueOffered, 1);
    gUIScoreCard.HandleInput(256);
    EXPECT_TRUE(gUIScoreCard.IsLoadingScreenDone());

    // Every player a computer: done at once, except under an error popup outside the demo.
    for (PlayerNumber_t p = 0; p < 4; ++p) gg.controller[p] = 9;
    gUIScoreCard.Show(0);
    gUIScoreCard.mState = ZifScreenSubscriber::kOpen;
    gUIScoreCard.mDismissed = 0;
    EXPECT_TRUE(gUIScoreCard.IsLoadingScreenDone());
    gUIErrorPopup.mState = ZifScreenSubscriber::kOpen;
    EXPECT_FALSE(gUIScoreCard.IsLoadingScreenDone());
    gg.demo = 1;
    EXPECT_TRUE(gUIScoreCard.IsLoadingScreenDone());
}

TEST_F(ScoreCard, StrokeGridShowsFinishedHolesWithTheirIcons) {
    Strokes(0, {1, 3, 5, 4});
    Strokes(1, {2, 4, 4, 4});
    GameMgr()->GetGameData()->SetHoleAsSelected(1, 0);
    gUIScoreCard.Show(0);
    gUIScoreCard.UpdateData();
    EXPECT_EQ(Cell(1, 1), Q("1"));
    EXPECT_TRUE(Icon(1, 1, "ia"));
    EXPECT_EQ(Cell(1, 2), Q("")) << "an unselected hole shows nothing";
    EXPECT_EQ(Cell(1, 3), Q("5"));
    EXPECT_TRUE(Icon(1, 3, "i3"));
    EXPECT_EQ(Cell(2, 1), Q("2"));
    EXPECT_TRUE(Icon(2, 1, "i0"));
    EXPECT_EQ(Cell(1, 4), Q("")) << "the current hole is not finished";
    EXPECT_TRUE(Icon(1, 4, "i2"));

    // At the end of the round the current hole shows too.
    g_GuiIsEndGameUiShowing = 1;
    gUIScoreCard.UpdateData();
    EXPECT_EQ(Cell(1, 4), Q("4"));
}

TEST_F(ScoreCard, FourBallShowsEachSidesBetterBallWithTheFirstPlayersIcon) {
    SetMode(20, {1, 0});
    Strokes(0, {5});
    Strokes(1, {3});
    Strokes(2, {4});
    Strokes(3, {6});
    gUIScoreCard.Show(0);
    gUIScoreCard.UpdateData();
    EXPECT_EQ(Cell(1, 1), Q("3"));
    EXPECT_TRUE(Icon(1, 1, "i3")) << "player 0's five over par";
    EXPECT_EQ(Cell(3, 1), Q("4"));
}

TEST_F(ScoreCard, MatchColumnsTotalsAndDormie) {
    SetMode(0, {2, 0});
    GamePlayerMgr()->mNumPlayers = 2;
    GameMgr()->GetGameData()->currentHoleIndex = 16;
    // Player 0 wins holes 1 and 2, player 1 holes 3 and 4: 1 up, 2 up, 1 up, all square.
    Results(0, {1, 1, 0, 0});
    Results(1, {0, 0, 1, 1});
    gUIScoreCard.Show(0);
    EXPECT_EQ(gUIScoreCard.mFirstHole, 9);
    gUIScoreCard.UpdateData();
    // The back nine starts from the front nine's running score: all square after hole 4.
    EXPECT_EQ(Cell(1, 1), Q(Locale_GetString("UI_AS")));
    gUIScoreCard.HandleInput(4096);  // to the front nine
    EXPECT_EQ(gUIScoreCard.mFirstHole, 0);
    EXPECT_TRUE(Icon(1, 2, "im"));
    EXPECT_TRUE(Icon(2, 2, "i2"));
    EXPECT_EQ(Cell(1, 3), Q(Locale_GetString("UI_UP")));
    EXPECT_EQ(Cell(2, 3), Q(""));
    EXPECT_EQ(Cell(1, 4), Q(Locale_GetString("UI_AS")));
    EXPECT_EQ(Cell(2, 4), Q(Locale_GetString("UI_AS")));
    EXPECT_EQ(Cell(2, 5), Q(Locale_GetString("UI_AS"))) << "a finished hole without a winner keeps the match level";

    // Totals: level.
    GetGamePlayer(0)->hole.gameScore = 3;
    GetGamePlayer(1)->hole.gameScore = 3;
    gUIScoreCard.UpdateData();
    EXPECT_EQ(Value("iScoreCard.scoreCardClip.scoreLineClip1.txtScoreA"), Q(Locale_GetString("UI_AS")));
    EXPECT_EQ(Value("iScoreCard.scoreCardClip.scoreLineClip2.txtScoreA"), Q(Locale_GetString("UI_AS")));

    // Two up with holes 17 and 18 left: dormie, but never once the round has ended.
    GetGamePlayer(0)->hole.gameScore = 5;
    gUIScoreCard.UpdateData();
    EXPECT_EQ(Value("/scor/scor/scoreCardClip.scoreLineClip1.txtScoreC"), Q(Locale_GetString("UI_Dormie")));
    EXPECT_NE(Value("iScoreCard.scoreCardClip.txtLeader"), Q(""));
    g_GuiIsEndGameUiShowing = 1;
    movie.values.clear();
    gUIScoreCard.UpdateData();
    EXPECT_EQ(Value("iScoreCard.scoreCardClip.txtLeader"), Q(""));
    EXPECT_NE(Value("/scor/scor/scoreCardClip.scoreLineClip1.txtScoreC"), Q(Locale_GetString("UI_Dormie")));
}

TEST_F(ScoreCard, MetricYardagesAreTruncated) {
    gg.options.metric = 1;
    gUIScoreCard.Show(0);
    gUIScoreCard.UpdateData();
    gg.options.metric = 0;
    EXPECT_EQ(Value("iScoreCard.scoreCardClip.txtYard1"), Q("91"));
    EXPECT_EQ(Value("iScoreCard.scoreCardClip.txtYardA"), Q("822"));  // 900 yards
}

TEST_F(ScoreCard, SkinsStandingsKeepPlayerOrderOnTiesAndListTheLastTwoPlayedHoles) {
    SetMode(2, {4, 4});
    mode.skins = true;
    mode.m_MoneyTotal[0] = 100;
    mode.m_MoneyTotal[1] = 300;
    mode.m_MoneyTotal[2] = 100;
    mode.m_MoneyTotal[3] = 0;
    GamePlayerMgr()->mNumPlayers = 4;
    // Holes 1-3 played; hole 2 unselected; hole 3 tied by players 1 and 2 (no skin).
    Strokes(0, {4, 4, 5});
    Strokes(1, {3, 5, 4});
    Strokes(2, {5, 5, 4});
    Strokes(3, {5, 5, 6});
    Results(1, {1});
    GameMgr()->GetGameData()->SetHoleAsSelected(1, 0);
    gUIScoreCard.Show(0);
    gUIScoreCard.UpdateData();
    char name[4][32];
    for (int p = 0; p < 4; ++p) GM_vGetGolferName(p, name[p], 32);
    EXPECT_EQ(Value("iScoreCard.skinLeaderClip.txtPlayer1"), Q(name[1]));
    EXPECT_EQ(Value("iScoreCard.skinLeaderClip.txtPlayer2"), Q(name[0]));
    EXPECT_EQ(Value("iScoreCard.skinLeaderClip.txtPlayer3"), Q(name[2]));
    EXPECT_EQ(Value("iScoreCard.skinLeaderClip.txtPlayer4"), Q(name[3]));
    EXPECT_EQ(Cell(2, 1), Q("$"));
    EXPECT_EQ(Value("iScoreCard.skinLeaderClip.txtPrevHole1"), Q("3"));
    EXPECT_EQ(Value("iScoreCard.skinLeaderClip.txtPrevTie1"),
              Q((std::string(name[1]) + " 4, " + name[2] + " 4").c_str()));
    EXPECT_EQ(Value("iScoreCard.skinLeaderClip.txtPrevHole2"), Q("1")) << "hole 2 is not selected";
    EXPECT_EQ(Value("iScoreCard.skinLeaderClip.txtPrevTie2"), Q((std::string(name[1]) + " 3").c_str()));

    // The flip shows the plain stroke form.
    gUIScoreCard.HandleInput(512);
    EXPECT_EQ(gUIScoreCard.mMovieDispMode, 1);
}

// Stableford: a column shows once any player has a stroke on the hole (whatever the current hole), each
// player's points with the scored/lost icons; the sums count selected holes only, the nine's sum only its
// own holes. An arcade mode shows the same numbers without icons.
TEST_F(ScoreCard, StablefordShowsPointsOnceAnyoneHasPlayedAndSumsSelectedHoles) {
    SetMode(0, {3, 1});
    GameMgr()->GetGameData()->currentHoleIndex = 0;  // no hole finished by the stroke rule
    Strokes(0, {4, 0, 3});
    Strokes(2, {6, 5, 0});
    Results(0, {2, 0, 5});
    Results(1, {0});
    Results(2, {-1, 1});
    Results(3, {3});
    GetGamePlayer(0)->hole.points[10] = 4;  // back nine: in the total, not the front nine's sum
    GetGamePlayer(0)->hole.strokes[10] = 3;
    GameMgr()->GetGameData()->SetHoleAsSelected(2, 0);
    gUIScoreCard.Show(0);
    gUIScoreCard.UpdateData();

    struct Want {
        int line, col;
        const char* text;
        const char* icon;
    } wants[] = {
        {1, 1, "2", "i0"}, {2, 1, "0", "i2"}, {3, 1, "-1", "i3"}, {4, 1, "3", "i0"},
        {1, 2, "0", "i2"},  // only player 2 played the second hole: it shows for everyone
        {3, 2, "1", "i0"},
        {1, 3, "", "i2"},   // not selected
        {1, 4, "", "i2"},   // nobody has played it
    };
    for (const Want& w : wants) {
        EXPECT_EQ(Cell(w.line, w.col), Q(w.text)) << w.line << "," << w.col;
        EXPECT_EQ(LastIcon(w.line, w.col), w.icon) << w.line << "," << w.col;
    }
    EXPECT_EQ(Nine(1), Q("2"));
    EXPECT_EQ(Total(1), Q("6"));
    EXPECT_EQ(Nine(3), Q("0"));
    EXPECT_EQ(Total(3), Q("0"));
    EXPECT_EQ(Value("iScoreCard.legend_mc._visible"), "0");
    // Two views: the flip button shows and the flip swaps to the stroke form and back.
    gUIScoreCard.IsLoadingScreenDone();
    EXPECT_EQ(Value("iScoreCard.clipCommon.viewCard._visible"), "1");
    gUIScoreCard.HandleInput(512);
    EXPECT_EQ(gUIScoreCard.mMovieDispMode, 1);
    gUIScoreCard.HandleInput(512);
    EXPECT_EQ(gUIScoreCard.mMovieDispMode, 3);

    // In an arcade mode the same points carry no icons.
    mode.arcade = true;
    movie.lines.clear();
    gUIScoreCard.UpdateData();
    EXPECT_EQ(Cell(1, 1), Q("2"));
    EXPECT_EQ(LastIcon(1, 1), "i2");
    EXPECT_EQ(LastIcon(3, 1), "i2");
}

// Best ball: the two sides' better balls on lines 1 and 3 with the stroke icons against par, lines 2 and 4
// empty; a hole shows once player 0 has played it; the nine's sums go to lines 1 and 3 only.
TEST_F(ScoreCard, BestBallShowsEachSidesBetterBallOnItsFirstLine) {
    SetMode(0, {7, 0});
    GameMgr()->GetGameData()->teamPlay = 1;
    Strokes(0, {5, 0, 2});
    Strokes(1, {3, 4, 1});
    Strokes(2, {4, 3, 6});
    Strokes(3, {6, 3, 5});
    gUIScoreCard.Show(0);
    gUIScoreCard.UpdateData();

    struct Want {
        int line, col;
        const char* text;
        const char* icon;
    } wants[] = {
        {1, 1, "3", "i0"}, {3, 1, "4", "i2"},
        {1, 2, "", "i2"},  {3, 2, "", "i2"},  // player 0 has not played the second hole
        {1, 3, "1", "ia"}, {3, 3, "5", "i3"},
        {2, 1, "", "i2"},  {4, 1, "", "i2"},  {2, 3, "", "i2"},
    };
    for (const Want& w : wants) {
        EXPECT_EQ(Cell(w.line, w.col), Q(w.text)) << w.line << "," << w.col;
        EXPECT_EQ(LastIcon(w.line, w.col), w.icon) << w.line << "," << w.col;
    }
    EXPECT_EQ(Nine(1), Q("4"));
    EXPECT_EQ(Nine(3), Q("9"));
    EXPECT_EQ(Nine(2), Q(""));
    EXPECT_EQ(Nine(4), Q(""));
    EXPECT_EQ(Value("iScoreCard.scoreCardClip.scoreLineClip2._visible"), "0") << "two team lines";
    // One view: no flip button.
    gUIScoreCard.IsLoadingScreenDone();
    EXPECT_EQ(Value("iScoreCard.clipCommon.viewCard._visible"), "0");
}

// Skillz 18: each player's points on the holes player 0 has played, as plain numbers (no icons, whatever
// their sign); the nine's sum and the sum over every selected hole, on each nine.
TEST_F(ScoreCard, Skillz18ShowsPlainPointsAndBothSumsOnEitherNine) {
    SetMode(0, {8, 1});
    GamePlayerMgr()->mNumPlayers = 2;
    GameMgr()->GetGameData()->currentHoleIndex = 11;
    Strokes(0, {4, 0, 5});
    Strokes(1, {4, 3, 5});
    Results(0, {30, 0, -10});
    Results(1, {-5, 20, 15});
    for (PlayerNumber_t p = 0; p < 2; ++p) {
        GetGamePlayer(p)->hole.strokes[9] = 4;
        GetGamePlayer(p)->hole.points[9] = p == 0 ? 7 : 0;
    }
    GetGamePlayer(0)->hole.points[12] = 100;  // an unselected hole counts nowhere
    GameMgr()->GetGameData()->SetHoleAsSelected(12, 0);
    gUIScoreCard.Show(0);
    EXPECT_EQ(gUIScoreCard.mFirstHole, 9);
    gUIScoreCard.UpdateData();
    EXPECT_EQ(Cell(1, 1), Q("7"));
    EXPECT_EQ(Cell(2, 1), Q("0"));
    EXPECT_EQ(Nine(1), Q("7"));
    EXPECT_EQ(Total(1), Q("27"));
    EXPECT_EQ(Nine(2), Q("0"));
    EXPECT_EQ(Total(2), Q("30"));
    EXPECT_EQ(Cell(3, 1), Q("")) << "no third player";
    EXPECT_EQ(Value("iScoreCard.scoreCardClip.txtGolferName3"), Q(""));

    gUIScoreCard.HandleInput(4096);  // to the front nine
    EXPECT_EQ(gUIScoreCard.mFirstHole, 0);
    struct Want {
        int line, col;
        const char* text;
    } wants[] = {{1, 1, "30"}, {2, 1, "-5"}, {1, 2, ""}, {2, 2, ""}, {1, 3, "-10"}, {2, 3, "15"}};
    for (const Want& w : wants) {
        EXPECT_EQ(Cell(w.line, w.col), Q(w.text)) << w.line << "," << w.col;
        EXPECT_EQ(LastIcon(w.line, w.col), "i2") << w.line << "," << w.col;
    }
    EXPECT_EQ(Nine(1), Q("20"));
    EXPECT_EQ(Total(1), Q("27"));
    EXPECT_EQ(Nine(2), Q("30"));
    EXPECT_EQ(Total(2), Q("30"));
}

TEST_F(ScoreCard, SkillsChallengeShotsReadAsFoulHoledOrDistance) {
    GameMgr()->CreateGameMode(6);  // a skills challenge that shows distances to the pin
    auto* sc = static_cast<GameSkillsChallenge*>(GameMgr()->GetGameMode());
    sc->SetGameData(GameMgr()->GetGameData());
    sc->m_SCMode = 1;
    sc->m_CurrentRound = 1;
    sc->m_NumRounds = 3;
    sc->m_PinScores[0][0] = -1.0f;
    sc->m_PinScores[1][0] = 0.0f;
    gUIScoreCard.UpdateChallenge();
    const std::string shot0 = Locale_GetStringIndexed("UI_ShotNum0", 0);
    const std::string shot1 = Locale_GetStringIndexed("UI_ShotNum0", 1);
    EXPECT_EQ(Value("/scor/scor/challengeClip.dist00"), Q((shot0 + ": " + Locale_GetString("UI_HdFoul")).c_str()));
    EXPECT_EQ(Value("/scor/scor/challengeClip.dist10"), Q((shot0 + ": " + Locale_GetString("UI_HdInCup")).c_str()));
    EXPECT_EQ(Value("/scor/scor/challengeClip.dist01"), Q((shot1 + ":").c_str())) << "not played yet";
    EXPECT_EQ(Value("/scor/scor/challengeClip.txtLead"), Q(""));
}

TEST_F(ScoreCard, LettersOutsideTheWordLeaveThePreviousText) {
    GameMgr()->CreateGameMode(16);
    GameMgr()->GetGameMode()->SetGameData(GameMgr()->GetGameData());
    const char* path = "iScoreCard.skillsClip.player1A";
    for (int32_t letters : {0, 3, 5}) {
        GetGamePlayer(0)->skillZone.m_SZLetters = letters;
        gUIScoreCard.UpdateSkillZone();
    }
    EXPECT_EQ(Value(path), Q("K-O-R-V-O"));
    EXPECT_EQ(Value("iScoreCard.skillsClip.txtSkills"), Q(Locale_GetString("UI_KORVO")));
    for (int32_t letters : {6, -1}) {
        GetGamePlayer(0)->skillZone.m_SZLetters = letters;
        gUIScoreCard.UpdateSkillZone();
        EXPECT_EQ(Value(path), Q("K-O-R-V-O")) << letters;
    }
    GetGamePlayer(0)->skillZone.m_SZLetters = 0;
    gUIScoreCard.UpdateSkillZone();
    EXPECT_EQ(Value(path), Q(Locale_GetString("UI_NOLETTERS")));
}

TEST(ScoreCardSort, TheExchangeSortPutsTheLargestFirstAndKeepsTiesInItsOwnOrder) {
    // 178 entries: value = id % 7, so every value is tied many times.
    int32_t values[178], ids[178];
    for (int32_t i = 0; i < 178; ++i) {
        values[i] = i % 7;
        ids[i] = i;
    }
    UIScoreCard_ExchangeSort(values, ids, 178);
    for (int32_t i = 1; i < 178; ++i) ASSERT_GE(values[i - 1], values[i]) << i;
    // Ties come out in the order the exchanges leave them, not the input order.
    float v[4] = {1.0f, 2.0f, 1.0f, 2.0f};
    int32_t id[4] = {0, 1, 2, 3};
    UIScoreCard_ExchangeSort(v, id, 4);
    EXPECT_EQ(std::vector<int32_t>(id, id + 4), (std::vector<int32_t>{1, 3, 2, 0}));
}

}  // namespace
