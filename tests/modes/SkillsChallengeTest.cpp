// The skills challenge: best scores per sub-mode, the hole winner compared as the HUD shows the scores,
// the scoring of a turn (holed, conceded, counting lies), the early end and the playoff rounds, and the
// winner announcement; with the distance truncation it compares through.
#include <cmath>

#include "game/GameFlowNeighbours.h"
#include "hud/GUI.h"
#include "tests/support/GuiQueue.h"
#include "tests/modes/ModesFixture.h"
#include "ui/UITruncate.h"

namespace {

// Runs the global skillsChallenge object a hole at a time and checks its scores, rounds, queued
// messages and golfer states. Start picks the mode by type number, loads the hole and returns that
// same object, so references from two Start calls share one state. Scores are either written
// straight into its tables or made by EndGolferTurn; CheckForHoleWinner and EndHole then work from
// them. An answer of 4 stands for no player. The unit setting, tiedQue and the sub-mode outlive a
// test, so SetUp or TearDown puts them back.
class SkillsChallengeTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        LoadPlainCourses(1);
        game().SetCurrentCourse(0);
        tiedQue = 0;
        gg.options.metric = 0;
    }
    void TearDown() override {
        gg.options.metric = 0;
        GameSkillsChallenge::SetSkillsChallengeMode(0);
        ModesTest::TearDown();
    }
    // Each call begins the rounds afresh: after a playoff has cut m_NumRounds to 1, the next Start
    // has it at 3 again.
    GameSkillsChallenge& Start(int32_t type, int32_t players) {
        Use(type, players);
        skillsChallenge.LoadHole();
        return skillsChallenge;
    }
    // Fills gameScore from player 0 upwards, one value per player; players beyond the list keep
    // what they had.
    void HolesWon(std::initializer_list<int32_t> won) {
        PlayerNumber_t p = 0;
        for (int32_t w : won) P(p++).hole.gameScore = w;
    }
};

// The helper returns the number the HUD text would show, so it rounds: 12.36 with one decimal
// gives 12.4, and a negative distance gives 0. With metric on, the rounding comes first and the
// factor after it: 12.345 becomes 12.3 and then about 13.451, while scaling first would have given
// 13.5.
TEST_F(SkillsChallengeTest, TruncationAgreesWithThePrintedText) {
    struct Case {
        float distance;
        int32_t decimals;
        uint8_t metric;
        float expected;
    } cases[] = {
        {12.345f, 1, 0, 12.3f},
        {12.36f, 1, 0, 12.4f},
        {7.5f, 0, 0, 8.0f},
        {0.0f, 1, 0, 0.0f},
        {-3.0f, 0, 0, 0.0f},
        {12.345f, 1, 1, 12.3f * 1.09361f},
        {0.0f, 1, 1, 0.0f},
        {1.23456789f, 20, 0, 1.23456789f},  // the decimals are capped at 9
    };
    for (const Case& c : cases) {
        gg.options.metric = c.metric;
        EXPECT_NEAR(UITruncateDistanceToCorrespondWithString(c.distance, c.decimals), c.expected, 1e-4f)
            << c.distance << " with " << c.decimals << " decimals, metric " << int(c.metric);
    }
}

// Scores that print alike are equal here, however they differ beneath. In type 4 the longer
// distance wins, so 250.4 and 251.6 show as 250 and 252 and player 1 takes the hole. In types 6
// and 7 the shorter distance to the pin wins, so 12.24, shown as 12.2, beats 12.34.
TEST_F(SkillsChallengeTest, HoleWinnerComparesTheShownScores) {
    struct Case {
        int32_t type;
        float a, b;
        int32_t winner;
    } cases[] = {
        {6, 12.34f, 12.31f, 4},  // both show 12.3
        {6, 12.34f, 12.24f, 1},
        {4, 250.4f, 249.6f, 4},  // both show 250
        {4, 250.4f, 251.6f, 1},
        {4, -1.0f, -1.0f, 4},    // no shot counted: both best 0.0
        {7, 0.0f, 999.9f, 0},    // holed against a conceded shot
    };
    for (const Case& c : cases) {
        GameSkillsChallenge& sc = Start(c.type, 2);
        for (int32_t r = 0; r < 3; ++r) {
            float* row0 = c.type == 4 ? sc.m_DistanceScores[0] : sc.m_PinScores[0];
            float* row1 = c.type == 4 ? sc.m_DistanceScores[1] : sc.m_PinScores[1];
            // The case value goes into round 0 alone. The other two rounds get a filler that
            // cannot be the best: -1 where long is good, 9999.9 where short is good.
            row0[r] = r == 0 ? c.a : (c.type == 4 ? -1.0f : 9999.9f);
            row1[r] = r == 0 ? c.b : (c.type == 4 ? -1.0f : 9999.9f);
        }
        EXPECT_EQ(sc.CheckForHoleWinner(), c.winner) << c.type << ": " << c.a << " against " << c.b;
    }
    GameSkillsChallenge& sc = Start(4, 2);
    EXPECT_FLOAT_EQ(sc.GetBestPlayersHoleScore(0), 0.0f) << "unplayed rounds never count";
    // With this sub-mode value the best score is -1 for player 0, and the hole is left without a
    // winner.
    sc.m_SCMode = 5;
    EXPECT_FLOAT_EQ(sc.GetBestPlayersHoleScore(0), -1.0f);
    EXPECT_EQ(sc.CheckForHoleWinner(), 4);
}

TEST_F(SkillsChallengeTest, AHalvedHoleQueuesTheHalvedMessage) {
    GameSkillsChallenge& sc = Start(4, 2);
    SelectFirst(3);
    for (int32_t r = 0; r < 3; ++r) sc.m_DistanceScores[0][r] = sc.m_DistanceScores[1][r] = -1.0f;
    // Empties the queue, so that the next read shows only what EndHole adds.
    TakeQueuedUIMessages();
    sc.EndHole();
    EXPECT_EQ(TakeQueuedUIMessages(), (std::vector<QueuedUIMessage>{{23, 0, 0, 0}}));
    EXPECT_EQ(P(0).hole.gameScore + P(1).hole.gameScore, 0);

    // One counted shot is enough: player 1 has 200 against player 0's best of 0.0. The same hole
    // can be ended again because the halved result gave no one a point.
    sc.m_DistanceScores[1][0] = 200.0f;
    sc.EndHole();
    const QueuedUIMessage won = TakeLastQueuedUIMessage();
    EXPECT_EQ(won.message, 22);
    EXPECT_EQ(won.a, 1);
    EXPECT_EQ(P(1).hole.points[0], 1);
    EXPECT_EQ(P(0).hole.points[0], 0);
}

// In type 4 the score is the length from launch point to ball, here z 20 to z 50, so 30, and it
// counts from the fairway or the green but not from the rough. Types 6 and 7 score the distance
// left to the pin, 0 when holed.
TEST_F(SkillsChallengeTest, ATurnIsScoredByItsSubModeAndTheBallGoesBack) {
    struct Case {
        int32_t type;
        int32_t lie;
        uint8_t oob;
        uint8_t conceding;
        bool computer;
        float expected;
    } cases[] = {
        {4, kLieFairway, 0, 0, false, 30.0f},
        {4, kLieGreen, 0, 0, false, 30.0f},
        {4, kLieRoughGood, 0, 0, false, -1.0f},
        {4, kLieFairway, 1, 0, false, -1.0f},  // out of bounds
        {6, kLieInCup, 0, 0, false, 0.0f},
        {6, kLieInCup, 0, 1, false, 999.9f},   // a human concedes
        {7, kLieGreen, 0, 1, true, 0.0f},      // a computer concession is scored by the ball (no terrain: 0)
    };
    for (const Case& c : cases) {
        GameSkillsChallenge& sc = Start(c.type, 2);
        if (c.computer) Computer(0, 3);
        PhysicsBall_t& ball = P(0).shot.ball;
        ball.launchPoint[0] = 10.0f;
        ball.launchPoint[2] = 20.0f;
        ball.launchPoint[3] = 1.0f;
        BallAt(0, 10.0f, 50.0f);
        ball.lie = c.lie;
        // The out-of-bounds column of the table reaches the mode through dropPending.
        P(0).shot.dropPending = c.oob;
        GameMgr()->SetGolferConceding(c.conceding);
        sc.EndGolferTurn(0);
        // The conceding flag belongs to the game manager, not to the mode. Left set, it would also
        // mark the two turns played after the loop as conceded.
        GameMgr()->SetGolferConceding(0);
        EXPECT_NEAR(sc.GetPlayerScore(0, 0), c.expected, 1e-3f) << c.type << " lie " << c.lie;
        EXPECT_FLOAT_EQ(ball.position[2], 20.0f) << "the ball is back at its launch point";
        EXPECT_EQ(sc.m_NextPlayer, 1);
        EXPECT_EQ(sc.GetCurrentRound(), 0) << "the round moves on after the last player";
        P(0).shot.controller = 0;
    }
    // The round counter moves once both players have had their turn, and the next player wraps to
    // 0. Rounds 0 to 2 are the playable ones, so a counter of 3 means the hole is finished.
    GameSkillsChallenge& sc = Start(4, 2);
    sc.EndGolferTurn(0);
    sc.EndGolferTurn(1);
    EXPECT_EQ(sc.m_NextPlayer, 0);
    EXPECT_EQ(sc.GetCurrentRound(), 1);
    EXPECT_FALSE(sc.HoleFinished(0, 0));
    sc.m_CurrentRound = 3;
    EXPECT_TRUE(sc.HoleFinished(0, 0));
}

// The game is over once the gap between players 0 and 1 is larger than the number of holes left.
// With two left, 0 against 3 cannot be made up, but 1 against 3 can still be levelled. In the last
// case player 2 is level with player 0 on 3, and the game ends all the same.
TEST_F(SkillsChallengeTest, TheGameEndsEarlyOnlyOnPlayersZeroAndOne) {
    GameSkillsChallenge& sc = Start(4, 3);
    SelectFirst(6);
    game().currentHoleIndex = 3;  // two holes left
    HolesWon({0, 3, 0});
    EXPECT_TRUE(sc.GameFinished(1));
    HolesWon({1, 3, 0});
    EXPECT_FALSE(sc.GameFinished(1));
    HolesWon({3, 0, 3});
    EXPECT_TRUE(sc.GameFinished(1)) << "player 2 could still catch up, but only players 0 and 1 count";
}

TEST_F(SkillsChallengeTest, PlayoffHolesHaveThreeRoundsThenOne) {
    GameSkillsChallenge& sc = Start(6, 2);
    SelectFirst(2);
    game().currentHoleIndex = 1;
    HolesWon({1, 1});
    EXPECT_FALSE(sc.GameFinished(0)) << "a level game goes into a playoff";
    EXPECT_EQ(game().playoffMode, 1);
    EXPECT_EQ(tiedQue, 14);
    EXPECT_EQ(sc.m_NumRounds, 3) << "the first playoff hole keeps its rounds";
    // Cleared by hand, so that the second tie has to queue 14 again for the later check to pass.
    tiedQue = 0;
    EXPECT_FALSE(sc.GameFinished(0)) << "still level after the playoff hole";
    EXPECT_EQ(sc.m_NumRounds, 1);
    EXPECT_EQ(tiedQue, 14);
    HolesWon({2, 1});
    EXPECT_TRUE(sc.GameFinished(0));

    GameSkillsChallenge& three = Start(8, 2);
    EXPECT_EQ(three.m_NumRounds, 3);
    // Puts the game in a playoff directly. In type 6 the tie that opened the playoff kept three
    // rounds and the next one cut them; here the first tie seen already cuts them.
    game().playoffMode = 1;
    HolesWon({1, 1});
    EXPECT_FALSE(three.GameFinished(1));
    EXPECT_EQ(three.m_NumRounds, 1) << "sub-mode 3 drops to one round as soon as a playoff tie is seen";
}

// A shared lead queues nothing, and that includes a game in which nobody has won a hole.
TEST_F(SkillsChallengeTest, OnlyASoleLeaderIsAnnounced) {
    struct Case {
        int32_t a, b, c;
        bool announced;
    } cases[] = {{2, 1, 0, true}, {2, 2, 0, false}, {0, 0, 0, false}};
    for (const Case& k : cases) {
        GameSkillsChallenge& sc = Start(4, 3);
        HolesWon({k.a, k.b, k.c});
        TakeQueuedUIMessages();
        sc.EndGame();
        const std::vector<QueuedUIMessage> got = TakeQueuedUIMessages();
        EXPECT_EQ(got.size(), k.announced ? 1u : 0u);
        if (k.announced && !got.empty()) {
            EXPECT_EQ(got.back().message, 16);
            EXPECT_EQ(got.back().c, 0);
        }
    }
}

// The first argument of GetHonors is a player to leave out, with 4 leaving out nobody. Leaving out
// player 2 wraps round to player 0. SetupNextGolfer clears ball flag 0x4000 for the golfer who
// plays and sets it for one who waits.
TEST_F(SkillsChallengeTest, HonoursFollowTheNextPlayer) {
    GameSkillsChallenge& sc = Start(4, 3);
    sc.m_NextPlayer = 2;
    EXPECT_EQ(sc.GetHonors(4, 0), 2);
    EXPECT_EQ(sc.GetHonors(2, 0), 0);
    sc.SetupNextGolfer();
    EXPECT_EQ(game().currentGolfer, 2);
    EXPECT_EQ(P(2).shot.ball.flags & 0x4000u, 0u);
    EXPECT_NE(P(0).shot.ball.flags & 0x4000u, 0u);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(2), GSTATE_PRE_SHOT);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_WAIT);
}

}  // namespace
