// One ball: the circle of trust and lost turns, points by the order of play, team turns, the playoff
// among the leaders and the finishing places.
#include <cstring>

#include "frontend/UIMainMenu.h"
#include "game/GameCoreLinks.h"
#include "course/TerrainGameData.h"
#include "game/GameFlowNeighbours.h"
#include "tests/modes/ModesFixture.h"

namespace {

class OneBallTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        gUIMainMenu.mTo = 0;
        tiedQue = 0;
        // Every pin at the origin: balls are placed by their distance to it.
        for (int32_t placement = 0; placement < 4; ++placement)
            if (float* cup = Ter_GetCupLocation(placement)) cup[0] = cup[1] = cup[2] = 0.0f;
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            std::memset(P(p).defaultBonus, 0, sizeof P(p).defaultBonus);
            std::memset(P(p).bonuses, 0, sizeof P(p).bonuses);
        }
    }
    void TearDown() override {
        gUIMainMenu.mTo = 0;
        ModesTest::TearDown();
    }
    // The cup is at the origin unless a terrain places one: balls are put at a distance along x.
    void At(PlayerNumber_t p, float d) { BallAt(p, d, 0); }
    void Points(PlayerNumber_t p, int32_t hole, int32_t points) { P(p).hole.points[hole] = points; }
};

TEST_F(OneBallTest, TheCircleOfTrustAndTheTurnsAShotCosts) {
    Use(17, 2);
    game().currentCourse = 3;
    game().currentHoleIndex = 2;
    struct Circle {
        float distance;
        float weight, radius;
    } circles[] = {{300, 1.0f, 150}, {100, 0.8f, 50}, {10, 0.5f, 5}, {2, 0.1f, 1}, {1, 0.03f, 0.5f},
                   {400, 1.0f, 225},  // 2r - 175 from a radius of 200
                   {0.1f, 0.03f, 0.05f}};
    for (const Circle& c : circles) {
        At(0, c.distance);
        oneball.DrawCircleofTrust(0);
        EXPECT_FLOAT_EQ(oneball.m_fCircleWeight, c.weight) << c.distance;
        EXPECT_FLOAT_EQ(oneball.m_fCircleRadius, c.radius) << c.distance;
        EXPECT_EQ(oneball.m_bCircleDrawn, c.radius > 0.1f ? 1 : 0);
    }
    // Course 16, round hole 5: a radius above 170 is held at 280.
    game().currentCourse = 16;
    game().currentHoleIndex = 5;
    At(0, 342);
    oneball.DrawCircleofTrust(0);
    EXPECT_FLOAT_EQ(oneball.m_fCircleRadius, 280.0f);
    At(0, 340);
    oneball.DrawCircleofTrust(0);
    EXPECT_FLOAT_EQ(oneball.m_fCircleRadius, 170.0f);

    // Lost turns against a circle of radius r: beyond r one, beyond 100 + 2r two.
    game().currentCourse = 3;
    struct Shot {
        float stop;
        int32_t lost;
    } shots[] = {{10, 0}, {21, 1}, {140, 1}, {141, 2}, {0, 0}};
    for (const Shot& s : shots) {
        oneball.Init();
        oneball.m_fCircleRadius = 20.0f;
        Lies({s.stop == 0 ? 12 : 1, 0});
        At(0, s.stop);
        oneball.EndGolferTurn(0);
        EXPECT_EQ(oneball.m_LostTurns[0], s.lost) << s.stop;
    }
}

TEST_F(OneBallTest, LostTurnsAreServedAndTheBallIsShared) {
    Use(17, 3);
    Lies({1, 1, 1});
    oneball.m_fCircleRadius = 50.0f;
    oneball.m_Honors = 0;
    At(0, 250);  // beyond 100 + 2 x 50: two lost turns for player 0
    oneball.EndGolferTurn(0);
    EXPECT_EQ(oneball.m_LostTurns[0], 2);
    EXPECT_EQ(oneball.m_Honors, 1);
    EXPECT_FLOAT_EQ(P(2).shot.ball.position[0], 250.0f) << "every player's ball is the shared ball";
    EXPECT_EQ(P(2).shot.ball.owner, 2);
    // Player 1 hits inside the circle; player 2 next, then player 0 serves a turn and 1 plays again.
    oneball.m_fCircleRadius = 500.0f;
    oneball.EndGolferTurn(1);
    EXPECT_EQ(oneball.m_Honors, 2);
    EXPECT_EQ(oneball.NextHonors(), 1);
    EXPECT_EQ(oneball.m_LostTurns[0], 2) << "NextHonors changes nothing";
    oneball.m_fCircleRadius = 500.0f;
    oneball.EndGolferTurn(2);
    EXPECT_EQ(oneball.m_Honors, 1);
    EXPECT_EQ(oneball.m_LostTurns[0], 1);
}

TEST_F(OneBallTest, PointsByTheOrderOfPlayAndTeamTurns) {
    struct Case {
        int32_t players;
        uint8_t teams;
        int32_t holer;
        int32_t lost[4];
        int32_t points[4];
        int32_t won[4];
    } cases[] = {
        {2, 0, 1, {}, {0, 1, 0, 0}, {0, 1, 0, 0}},
        {3, 0, 2, {}, {2, 0, 4, 0}, {0, 0, 1, 0}},
        {4, 0, 1, {}, {0, 4, 2, 1}, {0, 1, 0, 0}},
        {4, 0, 1, {0, 0, 1, 0}, {0, 4, 0, 1}, {0, 1, 0, 0}},  // a player with lost turns scores nothing
        {4, 0, 3, {}, {2, 1, 0, 4}, {0, 0, 0, 1}},
        {4, 1, 3, {}, {0, 0, 1, 1}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        Use(c.teams ? 33 : 17, c.players);  // 33: the main menu's team option
        SelectFirst(18);
        game().currentHoleIndex = 4;
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            P(p).shot.ball.lie = p == c.holer ? 12 : 0;
            oneball.m_LostTurns[p] = c.lost[p];
        }
        oneball.m_Honors = c.holer;
        oneball.EndHole();
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            EXPECT_EQ(P(p).hole.points[4], c.points[p]) << c.players << " " << p;
            EXPECT_EQ(P(p).hole.gameScore, c.won[p]) << c.players << " " << p;
            P(p).hole.gameScore = 0;
            P(p).hole.points[4] = 0;
        }
        for (int32_t lost : oneball.m_LostTurns) EXPECT_EQ(lost, 0);
    }
    // Teams on: turns pass between the teams, the members of a team taking turns.
    Use(33, 4);
    EXPECT_EQ(game().minGolfers, 4);
    EXPECT_TRUE(oneball.IsTeamGame());
    Lies({1, 1, 1, 1});
    oneball.m_fCircleRadius = 1000.0f;
    PlayerNumber_t order[5];
    for (PlayerNumber_t& next : order) {
        oneball.m_fCircleRadius = 1000.0f;
        oneball.EndGolferTurn(oneball.m_Honors);
        next = oneball.m_Honors;
    }
    const PlayerNumber_t want[5] = {2, 1, 3, 0, 2};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(order[k], want[k]) << k;
    EXPECT_EQ(oneball.GetTeamMember(2), 3);
    EXPECT_EQ(oneball.GetTeamMember(7), 4);
}

TEST_F(OneBallTest, ATieForTheMostPointsGoesToAOneHolePlayoffAmongTheLeaders) {
    Use(17, 4);
    SelectFirst(3);
    game().currentHoleIndex = 2;
    Points(0, 0, 4);
    Points(1, 1, 4);
    Points(2, 2, 2);
    oneball.m_HoleStarter = 2;
    EXPECT_TRUE(oneball.GoToPlayoff(1));
    EXPECT_EQ(oneball.m_InPlay[2], 2);
    EXPECT_EQ(oneball.m_InPlay[3], 3);
    EXPECT_EQ(oneball.m_InPlay[0], 4);
    EXPECT_EQ(oneball.m_HoleStarter, 0) << "moved on to a player still in play";
    EXPECT_EQ(oneball.m_Honors, 0);
    EXPECT_FALSE(oneball.GameFinished(0));
    EXPECT_EQ(game().playoffMode, 1);
    EXPECT_EQ(tiedQue, 14);
    EXPECT_TRUE(oneball.GameFinished(1)) << "a playoff lasts one hole";
}

TEST_F(OneBallTest, PlacesWithPlayersTiedForSecond) {
    Use(17, 4);
    Points(0, 0, 8);
    Points(1, 0, 3);
    Points(2, 0, 3);
    Points(3, 0, 3);
    EXPECT_EQ(oneball.GetWinner(1), 0);
    EXPECT_EQ(oneball.GetWinner(2), 1) << "the walk goes up to the rank the tied players hold";
    EXPECT_EQ(oneball.GetWinner(4), 1);
    EXPECT_EQ(oneball.GetWinner(5), 4) << "no place above the player count";
    SelectFirst(6);
    EarningsLog_Reset();
    oneball.EndGame();
    ASSERT_EQ(gEarningsLog.wagers.size(), 1u);
    const int32_t want[4] = {1, 2, 2, 2};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(gEarningsLog.wagers[0].places[k], want[k]) << k;
    // Five holes return the stakes, in or out of a playoff... only a playoff settles.
    EarningsLog_Reset();
    SelectFirst(5);
    oneball.EndGame();
    EXPECT_TRUE(gEarningsLog.wagers.empty());
    game().playoffMode = 1;
    oneball.EndGame();
    EXPECT_EQ(gEarningsLog.wagers.size(), 1u);
    // The points text stays within its 4 bytes.
    game().currentHoleIndex = 1;
    game().currentGolfer = 0;
    char text[16] = "xxxxxxxxxxxxxxx";
    oneball.GetCurrentScoreString(text, sizeof text);
    EXPECT_LT(std::strlen(text), 4u);
}

}  // namespace
