// Best ball: team hole scores and the non-counting ball, finished teams, hole winners, honours, the
// score text, the wager and the prize for beating a computer team.
#include "tests/modes/ModesFixture.h"

namespace {

class BestBallTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        LoadPlainCourses(1);  // holes 0 and 1 par 4, hole 2 par 3
        game().SetCurrentCourse(0);
        Use(19, 4);
        game().SetCurrentHole(2);
    }
};

TEST_F(BestBallTest, InitAndAnswers) {
    EXPECT_EQ(game().maxGolfers, 4);
    EXPECT_EQ(game().minGolfers, 4);
    EXPECT_EQ(game().teamPlay, 1);
    EXPECT_EQ(game().mulliganType, 2);
    EXPECT_TRUE(bestball.IsTeamGame());
    EXPECT_TRUE(bestball.UsesConfidence());
    EXPECT_EQ(bestball.GetScoreDisplayMode(0), 7);
    EXPECT_EQ(bestball.GetScoreDisplayMode(1), 0);
    void* out = nullptr;
    EXPECT_TRUE(bestball.QueryInterface(19, out));
    EXPECT_EQ(out, &bestball);
    out = nullptr;
    EXPECT_FALSE(bestball.QueryInterface(0, out));
    EXPECT_EQ(out, nullptr);
}

TEST_F(BestBallTest, TeamScoresTheBetterBallAndRecordsTheOtherAsNine) {
    struct Case {
        int32_t s0, s1, lie0, lie1;
        int32_t team, after0, after1;
    } cases[] = {
        {4, 5, 12, 12, 4, 4, 9},                           // both holed: the worse ball is recorded as 9
        {5, 4, 12, 12, 4, 9, 4}, {4, 4, 12, 12, 4, 9, 4},  // equal: the first partner's
        {6, 4, 9, 12, 4, 9, 4},                            // the first not holed
        {4, 6, 12, 9, 4, 4, 9},                            // the second not holed
    };
    for (const Case& c : cases) {
        Strokes(2, {c.s0, c.s1, 3, 3});
        Lies({c.lie0, c.lie1, 12, 12});
        EXPECT_EQ(GM_BestBallMode_GetTeamHoleScore(0, 2), c.team);
        EXPECT_EQ(GM_BestBallMode_GetTeamHoleScore(1, 2), c.team);
        bestball.EndHole();
        EXPECT_EQ(P(0).hole.strokes[2], c.after0) << c.s0 << " " << c.s1;
        EXPECT_EQ(P(1).hole.strokes[2], c.after1) << c.s0 << " " << c.s1;
        EXPECT_EQ(GM_BestBallMode_GetTeamHoleScore(0, 2), c.team);
    }
    EXPECT_EQ(GM_BestBallMode_GetTeamHoleScore(4, 2), 0);
    EXPECT_EQ(GM_BestBallMode_GetTeamHoleScore(0, 18), 0);
}

TEST_F(BestBallTest, ATeamIsFinishedOnceItsPartnerCannotBetterTheHoledBall) {
    struct Case {
        int32_t s0, s1, lie0, lie1;
        bool finished;
    } cases[] = {
        {4, 3, 12, 9, true},   // holed in 4, the partner lies 3: he can at best tie
        {5, 3, 12, 9, false},  // holed in 5, the partner lies 3: he can still do better
        {3, 5, 9, 12, false},  // the same with the partners swapped
        {4, 4, 9, 9, false},   // nobody holed
        {4, 6, 12, 12, true},
    };
    Strokes(2, {0, 0, 3, 3});
    for (const Case& c : cases) {
        Strokes(2, {c.s0, c.s1});
        Lies({c.lie0, c.lie1, 12, 12});
        EXPECT_EQ(GameModeBestBall::TeamFinished(0), c.finished) << c.s0 << " " << c.s1;
        EXPECT_EQ(GameModeBestBall::TeamFinished(1), c.finished);
        EXPECT_EQ(bestball.HoleFinished(0, 0), c.finished);
    }
    // A finished team's players no longer play: the other team's ball is away.
    Strokes(2, {4, 3, 2, 2});
    Lies({12, 9, 1, 1});
    BallAt(1, 90, 0);
    BallAt(2, 10, 0);
    BallAt(3, 20, 0);
    EXPECT_EQ(bestball.GetHonors(4, 0), 3);
}

TEST_F(BestBallTest, HoleWinnerByTeamWithPartnersTiesKeptAndOtherTiesHalved) {
    struct Case {
        int32_t s[4];
        int32_t winner;
    } cases[] = {
        {{4, 5, 4, 4}, 4},                     // 0 and 2 tie on 4: halved
        {{4, 4, 5, 5}, 0},                     // partners tied for the best
        {{5, 4, 6, 6}, 0},                     // player 1 wins for team 0
        {{6, 5, 4, 6}, 2}, {{6, 5, 5, 3}, 2},  // player 3 wins for team 1
        {{4, 5, 5, 4}, 4}, {{11, 12, 11, 13}, 4},
    };
    for (const Case& c : cases) {
        Strokes(2, {c.s[0], c.s[1], c.s[2], c.s[3]});
        EXPECT_EQ(bestball.GetHoleWinner(), c.winner) << c.s[0] << c.s[1] << c.s[2] << c.s[3];
    }
}

TEST_F(BestBallTest, HonoursGoToTheTeamThatWonTheLastHoleBetterPartnerFirst) {
    std::memset(game().holeSelected, 1, 18);
    Strokes(0, {4, 4, 4, 4});
    struct Case {
        int32_t s[4];
        PlayerNumber_t order[4];
    } cases[] = {
        {{5, 5, 4, 3}, {3, 2, 0, 1}},
        {{4, 3, 5, 5}, {1, 0, 2, 3}},
        {{4, 4, 4, 4}, {0, 1, 2, 3}},
        {{4, 0, 5, 5}, {0, 1, 2, 3}},  // no strokes never counts as better
    };
    for (const Case& c : cases) {
        Strokes(1, {c.s[0], c.s[1], c.s[2], c.s[3]});
        Lies({0, 0, 0, 0});
        for (PlayerNumber_t expected : c.order) {
            EXPECT_EQ(bestball.GetHonors(4, 0), expected) << c.s[0] << c.s[1] << c.s[2] << c.s[3];
            P(expected).shot.ball.lie = 1;
        }
    }
    // Equal strokes: the partner who completed the hole goes first.
    Strokes(1, {4, 4, 4, 4});
    P(1).hole.holeFlags[2][1] = 1;
    Lies({0, 0, 0, 0});
    EXPECT_EQ(bestball.GetHonors(4, 0), 1);
    EXPECT_EQ(bestball.GetHonors(1, 0), 0);
}

TEST_F(BestBallTest, AwayPlayerPlaysOffTheGreenFirstThenTheFarthestPutt) {
    Lies({9, 9, 9, 9});
    Strokes(2, {2, 2, 2, 2});
    BallAt(0, 3, 0);
    BallAt(1, 0, 8);
    BallAt(2, 5, 0);
    BallAt(3, 1, 1);
    EXPECT_EQ(bestball.GetHonors(4, 0), 1);
    P(3).shot.ball.lie = 10;  // the fringe
    EXPECT_EQ(bestball.GetHonors(4, 0), 3);
    P(3).flagBytes[kFlagTournament] = 1;  // sitting out
    EXPECT_EQ(bestball.GetHonors(4, 0), 1);
}

TEST_F(BestBallTest, ScoreTextIsTheTeamAgainstParOfTheCompletedHoles) {
    std::memset(game().holeSelected, 1, 18);
    game().currentGolfer = 3;
    struct Case {
        int32_t h0[4], h1[4];
        const char* text;
    } cases[] = {
        {{9, 9, 5, 4}, {9, 9, 9, 3}, "-1"},
        {{3, 3, 4, 9}, {3, 3, 9, 4}, "E"},
        {{3, 3, 6, 6}, {3, 3, 5, 9}, "+3"},
    };
    for (const Case& c : cases) {
        Strokes(0, {c.h0[0], c.h0[1], c.h0[2], c.h0[3]});
        Strokes(1, {c.h1[0], c.h1[1], c.h1[2], c.h1[3]});
        char text[8];
        bestball.GetCurrentScoreString(text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    char small[2];
    bestball.GetCurrentScoreString(small, sizeof small);
    EXPECT_STREQ(small, "+");
}

TEST_F(BestBallTest, WagerIsSettledByResultOnSixHolesOrInAPlayoffAndReturnedOtherwise) {
    bestball.SetWager(300);
    bestball.SetPlayerWagered(1, 1);
    bestball.SetPlayerWagered(2, 1);
    struct Case {
        int32_t selected;
        uint8_t playoff;
        int32_t s[4];
        int32_t places[4];  // all 0: the stakes come back
    } cases[] = {
        {6, 0, {3, 4, 5, 5}, {1, 1, 3, 3}},  {6, 0, {5, 5, 3, 4}, {3, 3, 1, 1}},
        {18, 0, {4, 5, 5, 4}, {1, 1, 1, 1}}, {5, 1, {3, 4, 5, 5}, {1, 1, 3, 3}},
        {5, 0, {3, 4, 5, 5}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EarningsLog_Reset();
        SelectFirst(c.selected);
        game().playoffMode = c.playoff;
        Strokes(0, {c.s[0], c.s[1], c.s[2], c.s[3]});
        uint32_t before[4];
        for (uint8_t p = 0; p < 4; ++p) before[p] = GetUserInfo(p)->GetUserMoney();
        bestball.EndGame();
        if (c.places[0] == 0) {
            EXPECT_TRUE(gEarningsLog.wagers.empty());
            for (uint8_t p = 0; p < 4; ++p)
                EXPECT_EQ(GetUserInfo(p)->GetUserMoney(), before[p] + (p == 1 || p == 2 ? 300u : 0u))
                    << int(p);
            continue;
        }
        ASSERT_EQ(gEarningsLog.wagers.size(), 1u) << c.selected;
        EXPECT_EQ(gEarningsLog.wagers[0].winnerTakesAll, 1);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(gEarningsLog.wagers[0].places[p], c.places[p]) << p;
        for (uint8_t p = 0; p < 4; ++p) EXPECT_EQ(GetUserInfo(p)->GetUserMoney(), before[p]);
    }
}

TEST_F(BestBallTest, PrizeForBeatingAComputerTeamIsTheMeanOfBothOpponentsRows) {
    std::memset(game().holeSelected, 1, 18);
    GetUserInfo(0)->mValid = 1;
    GetUserInfo(1)->mValid = 1;
    Computer(2, 1);
    Computer(3, 2);
    WinningsRow(1, 102, 10);
    WinningsRow(2, 200, 21);
    // Team totals 6 against 12: a margin of 6, paid as 5.
    Strokes(0, {3, 5, 6, 9});
    bestball.EndGame();
    const int32_t prize = (102 + 200 + 5 * 10 + 5 * 21) / 2;  // 457 / 2, toward zero
    ASSERT_EQ(gEarningsLog.winnings.size(), 2u);
    EXPECT_EQ(gEarningsLog.winnings[0].player, 0);
    EXPECT_EQ(gEarningsLog.winnings[0].amount, prize);
    EXPECT_EQ(gEarningsLog.winnings[1].player, 1);
    EXPECT_EQ(gEarningsLog.winnings[1].amount, 228);
    EXPECT_EQ(gEarningsLog.bonusWinnings.size(), 2u);

    // A smaller margin, a partner without a valid profile.
    EarningsLog_Reset();
    GetUserInfo(1)->mValid = 0;
    Strokes(0, {5, 5, 6, 9});  // totals 10 against 12
    bestball.EndGame();
    ASSERT_EQ(gEarningsLog.winnings.size(), 1u);
    EXPECT_EQ(gEarningsLog.winnings[0].amount, (102 + 200 + 2 * 10 + 2 * 21) / 2);

    // No prize when the winners include a computer golfer, the round is short or the team lost.
    EarningsLog_Reset();
    Computer(1, 1);
    bestball.EndGame();
    EXPECT_TRUE(gEarningsLog.winnings.empty());
    P(1).shot.controller = 1;
    SelectFirst(17);
    bestball.EndGame();
    EXPECT_TRUE(gEarningsLog.winnings.empty());
    SelectFirst(18);
    Strokes(0, {7, 7, 6, 9});
    bestball.EndGame();
    EXPECT_TRUE(gEarningsLog.winnings.empty());
}

TEST_F(BestBallTest, ComputerTeamBeatingHumansOrAnOutOfRangeLevelPaysNothing) {
    std::memset(game().holeSelected, 1, 18);
    GetUserInfo(2)->mValid = 1;
    GetUserInfo(3)->mValid = 1;
    // Team 1 human beats a computer team 0 with one golfer of an out-of-range level.
    Computer(0, 4);
    Computer(1, 50);
    Strokes(0, {6, 6, 4, 5});
    diag_.clear();
    bestball.EndGame();
    EXPECT_TRUE(gEarningsLog.winnings.empty());
    EXPECT_TRUE(diag_.contains("has no stroke-winnings row"));
    // In range, team 1 is paid.
    Computer(1, 4);
    WinningsRow(4, 60, 3);
    bestball.EndGame();
    ASSERT_EQ(gEarningsLog.winnings.size(), 2u);
    EXPECT_EQ(gEarningsLog.winnings[0].player, 2);
    EXPECT_EQ(gEarningsLog.winnings[0].amount, (60 + 60 + 4 * 3 + 4 * 3) / 2);
}

}  // namespace
