// The stroke rules: strokes and penalties, the hole-out distance, the pick-up at the shot limit, the
// areas a ball may rest in, mulligans, tap-ins and the restart of a hole.
#include "tests/flow/FlowFixture.h"

namespace {

struct StrokeCase {
    const char* name;
    float x, z;             // where the ball rests (the cup is at the origin without terrain data)
    int32_t material;       // course material index (-1 none, 3 beyond the loaded list)
    int32_t motion;         // motion state
    bool inBoundsArea;      // an in-bounds polygon around (0..200, 0..200) exists
    bool freeDrop;          // a free-drop polygon around the ball
    int32_t strokesBefore;  // strokes on the hole before this shot
    bool tour;              // reserved: the tour driver is not installed here
    int32_t strokesAfter;
    int32_t lie;
    std::vector<int32_t> messages;
    int8_t penaltyCount;
};

class StrokeTable : public FlowTest, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(StrokeTable, CountsTheShot) {
    const StrokeCase& c = GetParam();
    mode_.m_strokeLimit = 1;
    if (c.inBoundsArea) Ter_OOBNetworkLoadCallback(Square(-200.0f, -200.0f, 200.0f, 200.0f));
    if (c.freeDrop) Ter_FreeDropNetworkLoadCallback(Square(c.x - 1.0f, c.z - 1.0f, c.x + 1.0f, c.z + 1.0f));
    GamePlayer& p = P(0);
    p.hole.strokes[0] = c.strokesBefore;
    GM_PenaltyCount(0) = 1;
    p.shot.ball.position[0] = c.x;
    p.shot.ball.position[2] = c.z;
    p.shot.ball.currentMaterial = c.material;
    p.shot.ball.motionState = c.motion;
    GM_PlayerTookShot(0);
    EXPECT_EQ(p.hole.strokes[0], c.strokesAfter);
    EXPECT_EQ(p.shot.ball.lie, c.lie);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(GM_PenaltyCount(0), c.penaltyCount);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StrokeTable,
    ::testing::Values(
        // On the fairway in bounds: one stroke, no message, the run of penalties ends.
        StrokeCase{"fairway", 50, 50, 0, 1, true, false, 2, false, 3, 0, {}, 0},
        // Out of bounds costs the stroke and the penalty.
        StrokeCase{"outOfBounds", 300, 0, 0, 1, true, false, 2, false, 4, 0, {2}, 2},
        // In the water: a penalty with its own message.
        StrokeCase{"water", 50, 50, 1, 1, true, false, 2, false, 4, 0, {13}, 2},
        // With no in-bounds networks only the motion state (5, lost) makes the ball out.
        StrokeCase{"noNetworksAnywhere", 300, 0, 0, 1, false, false, 2, false, 3, 0, {}, 0},
        StrokeCase{"noNetworksLost", 300, 0, 0, 5, false, false, 2, false, 4, 0, {2}, 2},
        // 0.49 yards from a cup without cup geometry is holed; 0.5 is not.
        StrokeCase{"holed", 0.49f, 0, 0, 1, false, false, 2, false, 3, 12, {7}, 0},  // a birdie on the par 4
        StrokeCase{"notHoled", 0.5f, 0, 0, 1, false, false, 2, false, 3, 0, {}, 0},
        // The 10th stroke that leaves the ball out picks it up: 11 strokes, putts 999, message 3.
        StrokeCase{"pickUp", 50, 50, 0, 1, false, false, 9, false, 11, 12, {3}, 0},
        // A penalty that brings the strokes to 10 gives no penalty message; the ball is picked up.
        StrokeCase{"penaltyToLimit", 300, 0, 0, 5, false, false, 8, false, 11, 12, {3}, 2},
        // A material index outside the loaded list is no material: the ball is out.
        StrokeCase{"unknownMaterial", 50, 50, 3, 1, false, false, 2, false, 4, 0, {2}, 2},
        // A material with flag value 1 inside a free-drop polygon: no penalty, but not reset either.
        StrokeCase{"freeDrop", 50, 50, 0, 1, false, true, 2, false, 3, 0, {}, 1}),
    [](const ::testing::TestParamInfo<StrokeCase>& info) { return std::string(info.param.name); });

TEST_F(FlowTest, PickedUpBallScoresElevenWithPutts999AndEndsTheModeHole) {
    mode_.m_strokeLimit = 1;
    P(0).hole.strokes[0] = 9;
    P(0).shot.ball.position[0] = 40.0f;
    GM_PlayerTookShot(0);
    EXPECT_EQ(GM_Putts(&P(0), 0), 999);
    EXPECT_EQ(P(0).flagBytes[kFlagPickedUp], 1);
    EXPECT_EQ(mode_.log, (std::vector<std::string>{"BallInHole 0", "ShotOverLimit 0"}));
}

TEST_F(FlowTest, FreeDropAreaPostsTheCameraEventButOutsideItThePenaltyRunEnds) {
    // A ball resting on a free-drop material inside the area: no penalty, the drop flag stays clear.
    Ter_FreeDropNetworkLoadCallback(Square(40, 40, 60, 60));
    P(0).shot.ball.position[0] = P(0).shot.ball.position[2] = 50.0f;
    GM_PenaltyCount(0) = 2;
    EXPECT_FALSE(GM_CheckForBallOOB(0));
    EXPECT_EQ(GM_PenaltyCount(0), 2);
    EXPECT_EQ(P(0).shot.dropPending, 0);
    P(0).shot.ball.position[0] = 100.0f;
    EXPECT_FALSE(GM_CheckForBallOOB(0));
    EXPECT_EQ(GM_PenaltyCount(0), 0);
    // In a penalty area inside a hazard polygon: a penalty with message 34.
    Ter_HazardNetworkLoadCallback(Square(90, 40, 110, 60));
    P(0).shot.ball.currentMaterial = 2;
    EXPECT_TRUE(GM_CheckForBallOOB(0));
    EXPECT_EQ(Messages(), (std::vector<int32_t>{34}));
    EXPECT_EQ(P(0).shot.dropPending, 1);
}

TEST_F(FlowTest, ShotClockViolationsGiveTheirMessagesAndTheThirdAPointToTheOpponent) {
    Players(2);
    struct Case {
        int32_t count;
        int32_t message;
        float value;
    } cases[] = {{1, 17, 1.0f}, {2, 18, 2.0f}, {3, 19, 3.0f}};
    for (const Case& c : cases) {
        hints_.hints.clear();
        P(0).flagBytes[kFlagShotClockViolation] = 1;
        GM_ShotClockViolations(0) = c.count;
        P(0).shot.ball.position[0] = 40.0f;
        GM_PlayerTookShot(0);
        ASSERT_EQ(Hints(242).size(), 1u) << c.count;
        EXPECT_EQ(Hints(242)[0].a, c.message);
        EXPECT_EQ(Hints(242)[0].b, c.value);
    }
    EXPECT_EQ(P(1).hole.points[0], 1);
    EXPECT_EQ(P(1).hole.gameScore, 1);
}

TEST_F(FlowTest, MulliganOfTypeTwoIsRefusedAgainOnTheFrontNineAndRestoredOnTheBackNine) {
    game().mulliganType = 2;
    currentReplayMoment.valid = 1;
    EXPECT_TRUE(GM_PlayerTakeMulligan(0));
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), 11);
    EXPECT_FALSE(GM_PlayerTakeMulligan(0));
    // 2 -> 5 keeps the used flag; 8 -> 9 clears it.
    game().currentHoleIndex = 2;
    for (int i = 0; i < 18; ++i) game().holeSelected[i] = i == 5 || i == 9;
    ASSERT_TRUE(GM_GotoNextSelectedHole());
    EXPECT_EQ(game().currentHoleIndex, 5);
    EXPECT_FALSE(GM_PlayerTakeMulligan(0));
    game().currentHoleIndex = 8;
    ASSERT_TRUE(GM_GotoNextSelectedHole());
    EXPECT_EQ(game().currentHoleIndex, 9);
    EXPECT_TRUE(GM_PlayerTakeMulligan(0));
    EXPECT_EQ(mode_.log.back(), "Mulligan 0");
}

TEST_F(FlowTest, MulliganIsRefusedWithoutAStoredShotOrWhenConceded) {
    game().mulliganType = 1;
    EXPECT_FALSE(GM_PlayerTakeMulligan(0));  // nothing stored to go back to
    EXPECT_TRUE(diag_.contains("no stored shot"));
    currentReplayMoment.valid = 1;
    GOLFERSTATE_Set(26, 0);
    EXPECT_FALSE(GM_PlayerTakeMulligan(0));
    GOLFERSTATE_Set(20, 0);
    game().mulliganType = 0;
    EXPECT_FALSE(GM_PlayerTakeMulligan(0));
}

TEST_F(FlowTest, TapInNeedsTheOptionTheRuleTheDistanceAndThePutterOrOnePlayer) {
    GLOBALS_SetOptionFlag(OPTION_TAPINS, 1);
    mode_.m_tapIns = 1;
    P(0).shot.club = 3;
    EXPECT_TRUE(GM_CanPlayerTapIn(0));  // one player: any club
    Players(2);
    EXPECT_FALSE(GM_CanPlayerTapIn(0));
    P(0).shot.club = kGMPutter;
    EXPECT_TRUE(GM_CanPlayerTapIn(0));
    P(0).replayWord = 1;  // a replay is playing
    EXPECT_FALSE(GM_CanPlayerTapIn(0));
    P(0).replayWord = 0;
    mode_.holeFinished = true;
    EXPECT_FALSE(GM_CanPlayerTapIn(0));
    mode_.holeFinished = false;
    GLOBALS_SetOptionFlag(OPTION_TAPINS, 0);
    EXPECT_FALSE(GM_CanPlayerTapIn(0));
}

TEST_F(FlowTest, RestartHoleChangesNothingUnlessTheModeAllowsIt) {
    P(0).hole.strokes[0] = 4;
    GM_RestartHole();
    EXPECT_EQ(P(0).hole.strokes[0], 4);
    mode_.m_restartHole = 1;
    P(0).shot.ball.position[0] = 90.0f;
    GOLFERSTATE_Set(11, 0);
    GM_RestartHole();
    EXPECT_EQ(P(0).hole.strokes[0], 0);
    EXPECT_EQ(P(0).shot.ball.position[0], 0.0f);  // back on the tee (none loaded: the origin)
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), 20);
    EXPECT_EQ(mode_.log.back(), "RestartHole");
}

TEST_F(FlowTest, ReplacedPenaltyBallIsTeedAgainWhenTheShotWasFromTheTee) {
    const float tee[4] = {5.0f, 1.0f, 6.0f, 0.0f};
    P(0).SetTeePosition(tee);
    P(0).SetPreShotBallPosition(tee);
    for (int k = 0; k < 4; ++k) P(0).shot.startPosition[k] = tee[k];
    Ter_OOBNetworkLoadCallback(Square(-10, -10, 10, 10));
    P(0).shot.ball.position[0] = 50.0f;  // outside the in-bounds area: replaced, not dropped
    P(0).shot.ball.previousMaterial = 0;
    GM_ReplaceOOBBall(0);
    EXPECT_EQ(P(0).shot.ball.position[0], 5.0f);
    EXPECT_EQ(P(0).shot.ball.previousMaterial, 45);  // teed again
}

}  // namespace

namespace {

TEST_F(FlowTest, VerboseOutputWritesTheRoundLogLineOfEveryShot) {
    Diag_SetVerbose(true);
    DiagCapture capture;
    P(0).hole.strokes[2] = 1;
    game().currentHoleIndex = 2;
    P(0).shot.ball.position[0] = 40.0f;
    GM_PlayerTookShot(0);
    Diag_SetVerbose(false);
    EXPECT_TRUE(capture.contains("shot player 0 hole 2 strokes 2 lie 0"));
}

}  // namespace
