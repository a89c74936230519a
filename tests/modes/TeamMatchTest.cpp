// Four-ball and alternate shot: team best and marks, finished holes and dormie, team honours, the shared
// ball with tee-shot choices in greensome and bloodsome, and the team wagers.
#include "course/TerrainGameData.h"
#include "game/GameFlowNeighbours.h"
#include "tests/modes/ModesFixture.h"

namespace {

class TeamMatchTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        tiedQue = 0;
        // Every pin at the origin: balls are placed by their distance to it.
        for (int32_t placement = 0; placement < 4; ++placement)
            if (float* cup = Ter_GetCupLocation(placement)) cup[0] = cup[1] = cup[2] = 0.0f;
    }
    void TearDown() override {
        BloodGreenSome::m_ModeActive = 0;
        BloodGreenSome::m_GreensomeMode = 1;
        ModesTest::TearDown();
    }
};

TEST_F(TeamMatchTest, FourBallHoleEndsAndWinners) {
    Use(20, 4);
    SelectFirst(18);
    game().currentHoleIndex = 3;
    struct Case {
        uint8_t specials;
        int32_t strokes[4];
        int32_t lies[4];
        bool settled0;
        int32_t best0;
        bool finished;
        int32_t winner;
    } cases[] = {
        // Player 0 holed in 4 while player 1 lies 3: settled; on 2 strokes he could still make 3.
        {0, {4, 3, 3, 3}, {12, 9, 9, 9}, true, 4, false, 4},
        {0, {4, 2, 3, 3}, {12, 9, 9, 9}, false, 3, false, 4},
        // Settled on 4 against members on the green in 4 and holed in 6: team 1's best is 5.
        {0, {4, 4, 4, 6}, {12, 9, 9, 12}, true, 4, true, 0},
        // Specials: the hole ends only with every player holed, a team settles only with both holed.
        {1, {4, 4, 6, 6}, {12, 9, 12, 12}, false, 4, false, 4},
        {1, {4, 5, 6, 6}, {12, 12, 12, 12}, true, 4, true, 0},
    };
    for (const Case& c : cases) {
        game().specials = c.specials;
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            P(p).hole.strokes[3] = c.strokes[p];
            P(p).shot.ball.lie = c.lies[p];
        }
        EXPECT_EQ(fourball.TeamSettled(0), c.settled0) << c.strokes[1];
        EXPECT_EQ(GameModeFourBall::TeamBest(0), c.best0);
        EXPECT_EQ(fourball.HoleFinished(0, 0), c.finished) << c.strokes[1];
        EXPECT_EQ(fourball.GetHoleWinner(), c.winner) << c.strokes[1];
    }
    game().specials = 0;
    // Both members of a team concede: over, the other team wins whatever the strokes.
    for (PlayerNumber_t p : {2, 3}) {
        P(p).shot.ball.lie = 12;
        GOLFERSTATE_Set(GSTATE_CONCEDED, p);
    }
    P(0).shot.ball.lie = P(1).shot.ball.lie = 9;
    EXPECT_TRUE(fourball.HoleFinished(0, 0));
    EXPECT_EQ(fourball.GetHoleWinner(), 0);
    GOLFERSTATE_Set(0, 2);
    GOLFERSTATE_Set(0, 3);
    // Dormie: two up with two holes left, settled on 4 against a best of 4.
    game().currentHoleIndex = 16;
    P(0).hole.gameScore = 2;
    for (PlayerNumber_t p = 0; p < 4; ++p) P(p).hole.strokes[16] = (int32_t[]){4, 4, 3, 3}[p];
    Lies({12, 9, 9, 9});
    EXPECT_TRUE(fourball.HoleFinished(0, 0));
    EXPECT_EQ(fourball.GetHoleWinner(), 4);
    EXPECT_TRUE(fourball.GameFinished(1));
}

TEST_F(TeamMatchTest, FourBallHonoursAndWhoStillPlays) {
    Use(20, 4);
    SelectFirst(18);
    game().currentHoleIndex = 2;
    // Team 1 won hole 1; player 3 had fewer strokes there.
    P(2).hole.points[1] = 1;
    for (PlayerNumber_t p = 0; p < 4; ++p) P(p).hole.strokes[1] = (int32_t[]){5, 5, 4, 3}[p];
    Lies({0, 0, 0, 0});
    EXPECT_EQ(fourball.GetHonors(4, 0), 3);
    EXPECT_EQ(fourball.GetHonors(3, 0), 2);
    // Opponents settled on 4: a player on 4 strokes does not play again, one on 3 does.
    for (PlayerNumber_t p = 0; p < 4; ++p) P(p).hole.strokes[2] = (int32_t[]){4, 3, 4, 5}[p];
    Lies({9, 9, 12, 9});
    BallAt(0, 30, 0);
    BallAt(1, 10, 0);
    EXPECT_EQ(fourball.GetHonors(4, 0), 1);
}

TEST_F(TeamMatchTest, FourBallPlayoffsAndWagers) {
    Use(20, 4);
    SelectFirst(5);
    game().currentHoleIndex = 4;
    P(0).hole.gameScore = P(2).hole.gameScore = 2;
    EXPECT_FALSE(fourball.GameFinished(0));
    EXPECT_EQ(game().playoffMode, 1);
    EXPECT_EQ(tiedQue, 14);
    EXPECT_FALSE(fourball.GameFinished(0)) << "a halved playoff hole starts another";
    EXPECT_EQ(game().playoffHoleCount, 2);
    // Five holes without a playoff return every stake.
    game().playoffMode = 0;
    SelectFirst(5);
    fourball.SetWager(40);
    fourball.SetPlayerWagered(1, 1);
    const uint32_t before = GetUserInfo(1)->GetUserMoney();
    fourball.EndGame();
    EXPECT_TRUE(gEarningsLog.wagers.empty());
    EXPECT_EQ(GetUserInfo(1)->GetUserMoney(), before + 40);
    // A full round won by the human team over two computer golfers pays both members half the sum.
    SelectFirst(18);
    P(0).hole.gameScore = 9;
    for (uint8_t p : {0, 1}) GetUserInfo(p)->mValid = 1;
    Computer(2, 1);
    Computer(3, 2);
    WinningsRow(1, 1000, 100);
    WinningsRow(2, 2000, 300);
    EarningsLog_Reset();
    fourball.EndGame();
    ASSERT_EQ(gEarningsLog.wagers.size(), 1u);
    EXPECT_EQ(gEarningsLog.wagers[0].winnerTakesAll, 1);
    EXPECT_EQ(gEarningsLog.wagers[0].places[0], 1);
    EXPECT_EQ(gEarningsLog.wagers[0].places[2], 3);
    ASSERT_EQ(gEarningsLog.winnings.size(), 2u);
    EXPECT_EQ(gEarningsLog.winnings[0].amount, (1000 + 500 + 2000 + 1500) / 2) << "margin 7 paid as 5";
}

// ---- alternate shot -----------------------------------------------------------------------------------

TEST_F(TeamMatchTest, PlainAlternateShotSharesEveryShotAndPassesTheTurn) {
    Use(21, 4);
    EXPECT_EQ(alternateshot.InGreenBloodsome(), 0);
    SelectFirst(18);
    game().currentHoleIndex = 0;
    Lies({0, 0, 0, 0});
    EXPECT_EQ(alternateshot.GetHonors(4, 0), 0);
    P(0).hole.strokes[0] = 1;
    P(0).shot.ball.lie = 1;
    BallAt(0, 50, 0);
    alternateshot.EndGolferTurn(0);
    EXPECT_EQ(P(1).hole.strokes[0], 1);
    EXPECT_FLOAT_EQ(P(1).shot.ball.position[0], 50.0f);
    EXPECT_EQ(P(1).shot.ball.owner, 1);
    EXPECT_EQ(alternateshot.m_NextHitter[0], 1);
    // Team 1 tees off (its stroke count is the smallest), then player 1 plays team 0's ball.
    EXPECT_EQ(alternateshot.GetHonors(4, 0), 2);
    P(2).hole.strokes[0] = 1;
    P(2).shot.ball.lie = 1;
    BallAt(2, 10, 0);
    alternateshot.EndGolferTurn(2);
    BallAt(3, 10, 0);
    EXPECT_EQ(alternateshot.GetHonors(4, 0), 1);
    // Partner 4 has no record: the screen queries refuse.
    EXPECT_FALSE(GameModeAlternateShot::IsAITeam(4));
    EXPECT_FALSE(alternateshot.HighlightSecond(-1));
    EXPECT_FALSE(alternateshot.ShouldSelectShot(4));
    EXPECT_EQ(GameModeAlternateShot::GetPartnerIndex(5), 4);
}

TEST_F(TeamMatchTest, ComputerGreensomeAndBloodsomeChoices) {
    struct Case {
        int32_t type;
        float ownDistance;
        int32_t ownLie;
        float partnerDistance;
        int32_t partnerLie;
        bool partnersBall;
    } cases[] = {
        {30, 2, 13, 20, 3, true},    // greensome: water at 2 (200) loses to rough at 20 (24)
        {30, 20, 3, 2, 13, false},
        {31, 2, 13, 20, 3, false},   // bloodsome: the opponents impose the worse ball
        {31, 20, 3, 2, 13, true},
    };
    for (const Case& c : cases) {
        Use(c.type, 4);
        SelectFirst(18);
        game().currentHoleIndex = 0;
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            Computer(p, 0);
            P(p).hole.strokes[0] = 0;
        }
        // Player 0 teed off first (its turn passed); player 1's tee shot asks for the choice.
        P(0).hole.strokes[0] = 1;
        P(0).shot.ball.lie = c.partnerLie;
        BallAt(0, c.partnerDistance, 0);
        alternateshot.EndGolferTurn(0);
        EXPECT_EQ(alternateshot.m_NextHitter[0], 1);
        P(1).hole.strokes[0] = 1;
        P(1).shot.ball.lie = c.ownLie;
        BallAt(1, c.ownDistance, 0);
        EXPECT_EQ(alternateshot.HighlightSecond(1), c.partnersBall) << "the screen proposes the same ball";
        alternateshot.EndGolferTurn(1);
        EXPECT_EQ(alternateshot.m_NumShotSelections, 1);
        const float kept = c.partnersBall ? c.partnerDistance : c.ownDistance;
        EXPECT_FLOAT_EQ(P(0).shot.ball.position[0], kept) << c.type << " " << c.ownDistance;
        EXPECT_FLOAT_EQ(P(1).shot.ball.position[0], kept);
        // The partner whose tee shot was not kept plays next.
        EXPECT_EQ(alternateshot.m_NextHitter[0], c.partnersBall ? 1 : 0) << c.type << " " << c.ownDistance;
    }
}

TEST_F(TeamMatchTest, TwoChoicesAHoleMarksAndTeeParity) {
    Use(30, 4);
    SelectFirst(18);
    game().currentHoleIndex = 0;
    alternateshot.m_NumShotSelections = 2;
    P(0).hole.strokes[0] = P(1).hole.strokes[0] = 2;
    EXPECT_FALSE(alternateshot.ShouldSelectShot(0)) << "no third choice on a hole";
    // Greensome: the mark is 1 while a partner has not teed off.
    P(1).hole.strokes[0] = 0;
    EXPECT_EQ(GameModeAlternateShot::TeamMark(0), 1);
    // Holed out in 4 against 4 on the green: the other team's mark is 5 and the hole is won at once.
    Use(21, 4);
    SelectFirst(18);
    game().currentHoleIndex = 3;
    for (PlayerNumber_t p = 0; p < 4; ++p) P(p).hole.strokes[3] = 4;
    Lies({12, 12, 9, 9});
    EXPECT_EQ(GameModeAlternateShot::TeamMark(0), 4);
    EXPECT_EQ(GameModeAlternateShot::TeamMark(2), 5);
    EXPECT_TRUE(alternateshot.HoleFinished(0, 0));
    EXPECT_EQ(alternateshot.GetHoleWinner(), 0);
    alternateshot.EndHole();
    EXPECT_EQ(P(0).hole.gameScore, 1);
    EXPECT_EQ(P(1).hole.gameScore, 0) << "only the first player of a team counts holes";
    // Four selected holes played (0-3): the first players tee off next.
    EXPECT_EQ(alternateshot.m_NextHitter[0], 0);
    game().currentHoleIndex = 4;
    alternateshot.EndHole();
    EXPECT_EQ(alternateshot.m_NextHitter[1], 1);
    // A hole won by team 1 puts players 2 and 3 first on the following tees.
    game().currentHoleIndex = 5;
    P(2).hole.points[4] = 1;
    P(0).hole.points[4] = 0;
    P(0).hole.points[3] = 1;
    alternateshot.m_NextHitter[0] = alternateshot.m_NextHitter[1] = 0;
    Lies({0, 0, 0, 0});
    for (PlayerNumber_t p = 0; p < 4; ++p) P(p).hole.strokes[5] = 0;
    EXPECT_EQ(alternateshot.GetTeeHonors(4), 2);
}

TEST_F(TeamMatchTest, AlternateShotWagerSettlesAsBestBall) {
    Use(21, 4);
    alternateshot.SetWager(10);
    alternateshot.SetPlayerWagered(0, 1);
    struct Case {
        int32_t selected;
        uint8_t playoff;
        bool settled;
    } cases[] = {{5, 0, false}, {6, 0, true}, {5, 1, true}};
    P(2).hole.gameScore = 2;
    for (const Case& c : cases) {
        EarningsLog_Reset();
        SelectFirst(c.selected);
        game().playoffMode = c.playoff;
        const uint32_t before = GetUserInfo(0)->GetUserMoney();
        alternateshot.EndGame();
        EXPECT_EQ(gEarningsLog.wagers.size(), c.settled ? 1u : 0u) << c.selected;
        if (c.settled) {
            EXPECT_EQ(gEarningsLog.wagers[0].places[2], 1);
        }
        EXPECT_EQ(GetUserInfo(0)->GetUserMoney(), before + (c.settled ? 0 : 10));
    }
}

}  // namespace
