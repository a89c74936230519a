// Stableford: the points table, the end of a hole at par + 1, hole winners, honours and the score text.
#include "modes/StrokeRules.h"
#include "tests/modes/ModesFixture.h"

namespace {

// Checks the stableford object on plain courses, where par decides both the points and the moment
// a player has to stop. SetUp starts type 18 with two players on hole index 4, a par 4, so 5
// strokes without holing is the limit there. BallInHole writes points for a holed ball, EndHole
// fills them in for a player who was stopped, and GetHoleWinner compares the stored points.
// Courses must be loaded and selected before the hole is set, because par comes from them.
class StablefordTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        LoadPlainCourses(1);  // hole 3 is a par 5, hole 4 a par 4
        game().SetCurrentCourse(0);
        Use(18, 2);
        game().SetCurrentHole(4);
    }
};

TEST_F(StablefordTest, InitAndAnswers) {
    // Each setting starts at a value Init must change, except the hole index, which has to come
    // through as 7.
    stableford.m_aiConcede = 0;
    game().teamPlay = 1;
    game().currentHoleIndex = 7;
    Use(18, 1);
    EXPECT_EQ(stableford.m_aiConcede, 1);
    EXPECT_EQ(game().mulliganType, 2);
    EXPECT_EQ(game().scoreType, 4);
    EXPECT_EQ(game().teamPlay, 0);
    EXPECT_EQ(game().currentHoleIndex, 7) << "Init leaves the current hole alone";
    EXPECT_EQ(stableford.GetScoreDisplayMode(0), 3);
    EXPECT_EQ(stableford.GetScoreDisplayMode(1), 1);
    EXPECT_TRUE(stableford.UsesConfidence());
    void* out = nullptr;
    // The mode answers false even for 18, the type number it was started with.
    EXPECT_FALSE(stableford.QueryInterface(18, out));
}

// Points follow strokes against par: three or more under give 8, two under 5, one under 2, par 0,
// one over -1, and anything worse -3. With par 5, a 3 is two under and earns 5.
TEST_F(StablefordTest, EveryBandOfThePointsTableWhenTheBallDrops) {
    game().SetCurrentHole(3);  // par 5
    struct Case {
        int32_t strokes, points;
    } cases[] = {{1, 8}, {2, 8}, {3, 5}, {4, 2}, {5, 0}, {6, -1}, {7, -3}, {8, -3}, {12, -3}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameModeStableford::PointsFor(c.strokes, 5), c.points) << c.strokes;
        P(0).hole.strokes[3] = c.strokes;
        // No band gives 99, so it shows whether BallInHole wrote the field. Only lie 12 makes it
        // do so, and the return value is false either way.
        P(0).hole.points[3] = 99;
        P(0).shot.ball.lie = 9;
        EXPECT_FALSE(stableford.BallInHole(0));
        EXPECT_EQ(P(0).hole.points[3], 99) << "not holed: no points yet";
        P(0).shot.ball.lie = 12;
        EXPECT_FALSE(stableford.BallInHole(0));
        EXPECT_EQ(P(0).hole.points[3], c.points) << c.strokes;
    }
}

TEST_F(StablefordTest, ParPlusOneEndsTheHoleAndScoresAsParPlusTwo) {
    // Par 4: player 0 has taken 5 without holing, player 1 holed in 4.
    Strokes(4, {5, 4});
    Lies({9, 12});
    EXPECT_TRUE(stableford.HoleFinished(0, 0));
    // On 4 strokes player 0 can still play on, so the same lies no longer finish the hole.
    Strokes(4, {4, 4});
    EXPECT_FALSE(stableford.HoleFinished(0, 0));
    Strokes(4, {5, 4});
    gg.golfer[0] = 61;
    Confidence* c0 = GetUserConfidence(0);
    c0->Init();
    const int32_t course = GameMgr()->GetGameData()->GetCurrentCourse();
    // Player 0's 5 unholed strokes are raised to 6, two over par, which is worth -3. The
    // confidence record still receives 5, so it must be given the count from before that change.
    stableford.EndHole();
    EXPECT_EQ(P(0).hole.strokes[4], 6);
    EXPECT_EQ(P(0).hole.points[4], -3);
    EXPECT_EQ(P(1).hole.strokes[4], 4);
    EXPECT_EQ(P(1).hole.points[4], 0);
    EXPECT_EQ(c0->holes[course][4].attempts, 1);
    EXPECT_EQ(ConfHoleWordStrokes(c0->bufferWord), 5) << "the strokes actually taken are committed";
}

// A shared best score gives 4, whether it is high or low: 2, 5, 5 has no winner, while 2, 5, 0
// goes to player 1.
TEST_F(StablefordTest, HoleWinnerNeedsTheLoneMostPointsAboveZero) {
    gg.numberOfPlayers = 3;
    struct Case {
        int32_t a, b, c, winner;
    } cases[] = {{5, 5, 2, 4}, {0, 0, 0, 4}, {-1, -3, -1, 4}, {2, 5, 5, 4},
                 {5, 2, 0, 0}, {2, 5, 0, 1}, {2, 2, 8, 2}};
    for (const Case& c : cases) {
        P(0).hole.points[4] = c.a;
        P(1).hole.points[4] = c.b;
        P(2).hole.points[4] = c.c;
        EXPECT_EQ(stableford.GetHoleWinner(), c.winner) << c.a << " " << c.b << " " << c.c;
    }
}

// The away player is sought among those still below par + 1. Player 0 at distance 50 is skipped on
// 5 strokes, leaving player 1 at 20; on 4 strokes he is away again.
TEST_F(StablefordTest, APlayerAtParPlusOneNoLongerPlaysOrHoldsUpTheHole) {
    gg.numberOfPlayers = 3;
    Lies({1, 1, 1});
    BallAt(0, 50, 0);  // farthest, but finished at par + 1
    BallAt(1, 20, 0);
    BallAt(2, 10, 0);
    Strokes(4, {5, 2, 2});
    EXPECT_EQ(stableford.GetHonors(4, 0), 1);
    Strokes(4, {4, 2, 2});
    EXPECT_EQ(stableford.GetHonors(4, 0), 0);
}

TEST_F(StablefordTest, ScoreTextStaysWithinThreeCharactersAndTheGivenSize) {
    game().currentGolfer = 0;
    P(0).hole.points[0] = 5;
    for (int32_t size : {1, 2, 4, 16}) {
        char text[20];
        // The filler makes a write past the limit visible, since all 20 bytes are checked and not
        // just the text.
        std::memset(text, 'z', sizeof text);
        stableford.GetCurrentScoreString(text, size);
        // The limit counts the terminator, so size 16 gives three characters, size 2 gives one and
        // size 1 an empty string.
        const int32_t limit = size < 4 ? size : 4;
        EXPECT_EQ(std::strlen(text), static_cast<size_t>(limit - 1)) << size;
        for (int32_t k = limit; k < 20; ++k) EXPECT_EQ(text[k], 'z') << size << " " << k;
    }
}

TEST_F(StablefordTest, APointsTextThatIsNotAFormatOfOneIntegerIsShownAsItStands) {
    // Without a string table the text of "UI_Pts" is its key, which has no conversion.
    game().currentGolfer = 0;
    P(0).hole.points[0] = 5;
    // Drops earlier messages, so the one found below comes from this call.
    diag_.clear();
    char text[16];
    stableford.GetCurrentScoreString(text, sizeof text);
    EXPECT_STREQ(text, "UI_");
    EXPECT_TRUE(diag_.contains("UI_Pts"));
}

}  // namespace
