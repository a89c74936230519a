// The ball record's entry points, the step, flight (drag, lift, top of arc), stopping, holing and losing.
#include "tests/physics/PhysicsFixture.h"

using namespace physics_test;

namespace {

// Follows a ball record from its creation through flight and rolling to its end at rest, in the
// cup or lost. The tests make a ball with the fixture, overwrite state, velocity and flags by
// hand, then either run whole steps through Physics_Simulate or call one phase such as
// Physics_BallFlying directly, and read back the record and the recorded events. Terrain and
// events are shared rather than owned by a ball, so a test that loads several grounds releases the
// terrain between them, and one that compares events case by case clears the record first.
class FlightTest : public PhysicsTest {};

TEST_F(FlightTest, AFreshBallRestsOnItsTeeOrOnTheGround) {
    ASSERT_TRUE(Ground(45));
    PhysicsBall_t teed = Ball(0, 0);
    EXPECT_EQ(teed.flags, 0u);
    EXPECT_EQ(teed.motionState, kBallPlaced);
    EXPECT_EQ(teed.currentMaterial, 45);
    PhysicsBall_t preview = Ball(0, 0, 1);
    EXPECT_EQ(preview.flags, uint32_t(kBallPreview));
    // Taking the tee setting away puts the next ball on the bare ground, so the height difference,
    // times 36 for inches, is the tee's 0.65 inches.
    GetGamePlayer(0)->golfer.teeSetting = kNoTeeSetting;
    PhysicsBall_t flat = Ball(0, 0);
    EXPECT_NEAR((teed.position[1] - flat.position[1]) * 36.0f, 0.65f, 1e-4f);
    EXPECT_NEAR(flat.position[1], 0.025666667f + 0.0013888889f, 1e-6f);
    EXPECT_EQ(gLastAcceptableDropLocation[0][1], flat.position[1]);

    // State 6 is neither stopped nor simulating, so the two questions are not opposites and one
    // cannot stand in for the other.
    const struct {
        int32_t state;
        bool stopped, simulating;
    } cases[] = {{0, true, false}, {1, true, false}, {2, false, true}, {3, false, true},
                 {4, false, true}, {5, true, false}, {6, false, false}};
    for (const auto& c : cases) {
        flat.motionState = c.state;
        EXPECT_EQ(Physics_BallIsStopped(&flat) != 0, c.stopped) << c.state;
        EXPECT_EQ(Physics_BallIsSimulating(&flat) != 0, c.simulating) << c.state;
    }
}

TEST_F(FlightTest, PlacementModeThreePutsTheBallOnTheHighestGround) {
    // Flat ground with a roof 3 yards up over the cell from (0, 0) to (10, 10).
    writers::TgdDesc d = writers::MakeFlatGround(400.0f, 40, 45);
    // Vertices are stored as three floats each, so a third of the array's size is the index the
    // first roof corner will get.
    const uint32_t v0 = uint32_t(d.Vertices.size() / 3);
    const float roof[4][2] = {{0, 0}, {0, 10}, {10, 0}, {10, 10}};
    for (const auto& c : roof) d.Vertices.insert(d.Vertices.end(), {c[0], 3.0f, c[1]});
    writers::TgdExtra e;
    e.ucMaterial = 45;
    // The ground has 40 cells a side, each 400 / 40 = 10 yards wide, so index 20 in both
    // directions picks the cell that begins at the centre.
    d.Cells[20 * 40 + 20].Strips.push_back(writers::AddStrip(d, {v0, v0 + 1, v0 + 2, v0 + 3}, {1, 1}, e));
    ASSERT_TRUE(Terrain(d, 150, 0, 0));
    for (int p : {0, 1}) GetGamePlayer(p)->golfer.teeSetting = kNoTeeSetting;
    const float rest = 0.025666667f + 0.0013888889f;
    const struct {
        int32_t player, mode;
        float x, y;
    } cases[] = {{0, 0, 5, rest}, {0, 3, 5, 3.0f + rest}, {0, 2, 5, rest}, {0, 3, 25, rest}, {1, 3, 5, rest}};
    for (const auto& c : cases) {
        // Only slot 0 is set, so player 1 stays on the lower ground in the last case. At x = 25
        // the point is clear of the roof, and mode 3 finds the same ground as the other modes.
        gg.placementMode[0] = c.mode;
        PhysicsBall_t b{};
        const float p[4] = {c.x, 0.0f, 5.0f, 1.0f};
        ASSERT_EQ(Physics_InitBall(&b, p, c.player, 0), 0);
        EXPECT_NEAR(b.position[1], c.y, 1e-5f) << c.player << " mode " << c.mode << " x " << c.x;
    }
    // The setting is global and would otherwise carry over into later tests.
    gg.placementMode[0] = 0;
}

TEST_F(FlightTest, WithoutTerrainTheBallIsMadeButCannotBePlaced) {
    PhysicsBall_t b{};
    const float p[4] = {1, 2, 3, 1};
    // The two return values run opposite ways: Physics_InitBall answers 0 for a placed ball and 1
    // for this failure, while Physics_SetBallPosition answers 1 for success and 0 here. The failed
    // start still keeps the position it was given.
    EXPECT_EQ(Physics_InitBall(&b, p, 0, 0), 1);
    EXPECT_EQ(b.position[1], 2.0f);
    EXPECT_EQ(Physics_SetBallPosition(&b, p), 0);
}

TEST_F(FlightTest, APointBelowTheGroundIsLiftedToRestAndLeftToSettle) {
    ASSERT_TRUE(Ground(45));
    PhysicsBall_t b = Ball(0, 0);
    const float p[4] = {10, -0.5f, 10, 1};
    EXPECT_EQ(Physics_SetBallPosition(&b, p), 0) << "no supporting ground under a point below the surface";
    // This height is above the surface but below the resting height of about 0.027, so the ball is
    // raised. It is left in the flying state with no speed, for the simulation to settle.
    const float q[4] = {10, 0.001f, 10, 1};
    ASSERT_EQ(Physics_SetBallPosition(&b, q), 1);
    EXPECT_NEAR(b.position[1], 0.025666667f + 0.0013888889f, 1e-6f);
    EXPECT_EQ(b.motionState, kBallFlying);
    EXPECT_EQ(b.velocity[0], 0.0f);
    EXPECT_EQ(b.velocity[1], 0.0f);
}

TEST_F(FlightTest, NineteenTicksDoNothingAndTwentyAdvanceOneFrame) {
    ASSERT_TRUE(Ground(45));
    PhysicsBall_t b = Ball(0, 0);
    b.position[1] = 50.0f;
    b.motionState = kBallFlying;
    b.flags |= kBallNoWind | kBallTopOfArcPassed;
    Set3(b.velocity, 36.0f, 0.0f, 0.0f);
    EXPECT_EQ(Physics_Simulate(&b, 19), 0);
    EXPECT_EQ(b.position[0], 0.0f);
    EXPECT_EQ(b.stepCount, 0);
    EXPECT_EQ(Physics_Simulate(&b, 20), 0);
    EXPECT_EQ(b.stepCount, 1);
    // Velocity is in inches a step and position in yards, hence the division by 36.
    EXPECT_NEAR(b.position[0], b.prevPosition[0] + b.velocity[0] / 36.0f, 1e-5f);
    b.motionState = kBallStopped;
    EXPECT_EQ(Physics_Simulate(&b, 20), 1);
}

TEST_F(FlightTest, DragFollowsTheTableAndStopsAtItsLastEntry) {
    ASSERT_TRUE(Ground(45));
    const float K = 0.00047456869f;
    const struct {
        float re, cd;
    } cases[] = {{20000, 0.47f}, {45000, 0.385f}, {55000, 0.275f}, {300000, 0.28f}, {400000, 0.28f}};
    for (const auto& c : cases) {
        PhysicsBall_t b = Ball(0, 0);
        b.position[1] = 50.0f;
        b.altitude = 50.0f;
        b.motionState = kBallFlying;
        b.flags |= kBallNoWind | kBallTopOfArcPassed;
        // Turns the table's key into a speed: 45000 gives about 10.12 inches a step.
        const float V = c.re / 4444.8428f;
        Set3(b.velocity, V, 0.0f, 0.0f);
        Physics_BallFlying(&b, 1.0f);
        // Works the coefficient back from the speed lost. The 45000 case expects 0.385, halfway
        // between 0.47 at 40000 and 0.30 at 50000; 300000 and 400000 give the same 0.28 because
        // the last entry holds beyond the table's end.
        EXPECT_NEAR(-(b.velocity[0] - V) / (K * V * V), c.cd, 2e-4f) << c.re;
        EXPECT_NEAR(b.velocity[1], -0.10717f, 1e-6f) << "no spin: no lift";
    }
}

TEST_F(FlightTest, StillAirGivesNoDragNoLiftAndNoSpinDecay) {
    ASSERT_TRUE(Ground(45));
    PhysicsBall_t b = Ball(0, 0);
    b.motionState = kBallFlying;
    b.altitude = 50.0f;
    b.flags |= kBallNoWind | kBallTopOfArcPassed;
    Set3(b.spin, 0.3f, 0.0f, 0.2f);
    // With no air speed, a division by that speed would give a NaN, and the comparisons below
    // would fail on it.
    Physics_BallFlying(&b, 1.0f);
    EXPECT_EQ(b.velocity[0], 0.0f);
    EXPECT_NEAR(b.velocity[1], -0.10717f, 1e-7f);
    EXPECT_EQ(b.spin[0], 0.3f);
    EXPECT_EQ(b.spin[2], 0.2f);
}

TEST_F(FlightTest, ABallThrownStraightUpPassesItsApexOnceAndFalls) {
    ASSERT_TRUE(Ground(45));
    PhysicsBall_t b = Ball(0, 0);
    b.position[1] = 1.0f;
    b.motionState = kBallFlying;
    b.flags |= kBallNoWind;
    // Three inches a step against a fall of 0.10717 a step climbs about 9 / (2 * 0.10717) = 42
    // inches, or 1.17 yards. Starting at 1 yard, the top lies a little under 2.17, which is why
    // 2.0 is the bound below.
    Set3(b.velocity, 0.0f, 3.0f, 0.0f);
    float top = 0.0f;
    // The limit of 200 steps makes a ball that fails to land a failed check rather than an endless
    // loop.
    for (int i = 0; i < 200 && b.motionState == kBallFlying; ++i) {
        Physics_Simulate(&b, 20);
        top = std::fmax(top, b.position[1]);
    }
    int apex = 0;
    for (int32_t id : Events()) apex += id == 29;
    EXPECT_EQ(apex, 1);
    EXPECT_GT(top, 2.0f);
    EXPECT_NE(b.motionState, kBallFlying) << "it came down";
    EXPECT_LT(b.position[1], 0.2f);
}

TEST_F(FlightTest, ASlowRollingBallStopsAndOnWaterItIsLost) {
    const struct {
        uint8_t material;
        int32_t state, event;
    } cases[] = {{45, kBallStopped, 33}, {6, kBallLost, 35}};  // 6: water in the project's list
    for (const auto& c : cases) {
        ASSERT_TRUE(Ground(c.material));
        gFlowRecord.events.clear();
        PhysicsBall_t b = Ball(0, 0);
        b.motionState = kBallRolling;
        Set3(b.velocity, 0.001f, 0.0f, 0.0f);
        Physics_Simulate(&b, 20);
        EXPECT_EQ(b.motionState, c.state) << int(c.material);
        // Taking the last event of an empty list would be undefined, so the test must stop here if
        // nothing was recorded.
        ASSERT_FALSE(Events().empty());
        EXPECT_EQ(Events().back(), c.event);
        terrain_fixture::Release();
        Ter_Init();
    }
}

TEST_F(FlightTest, ARollingBallSunkMoreThanTwoInchesInTheCupIsHoled) {
    ASSERT_TRUE(Ground(98, 0.0f, 0.1f, 0.0f));  // cup material everywhere, the cup point at (0, 0.1, 0)
    // With the cup point at 0.1, a height of 0.05 is 1.8 inches down and stays in play, while 0.04
    // is 2.16 inches down and counts as holed.
    const struct {
        float y;
        bool holed;
    } cases[] = {{0.05f, false}, {0.04f, true}};
    for (const auto& c : cases) {
        gFlowRecord.events.clear();
        PhysicsBall_t b = Ball(0.5f, 0.0f);
        b.position[1] = c.y;
        b.motionState = kBallRolling;
        Set3(b.velocity, 0.5f, 0.0f, 0.0f);
        Physics_BallRolling(&b, 1.0f);
        EXPECT_EQ(b.motionState == kBallStopped, c.holed) << c.y;
        if (!c.holed) continue;
        EXPECT_NEAR(b.position[0], 1.0f / 72.0f, 1e-6f);
        EXPECT_NEAR(b.position[1], 0.1f - 1.0f / 12.0f, 1e-6f);
        EXPECT_EQ(b.lie, kLieInCup);
        // The hole is reported before the stop, and listeners see them in that order.
        EXPECT_EQ(Events(), (std::vector<int32_t>{34, 33}));
    }
}

// The sample course's cups are flat squares of the cup material 4.25 inches across: a ball is in when it
// comes to rest on one, so the material must stop a ball that a real cup would swallow (up to about 1.5
// yards a second over its middle) within that width, and let a faster one run over. With the green's
// rolling resistance a putt at 1.2 yards a second rolled on for two thirds of a yard.
TEST_F(FlightTest, TheSampleCupMaterialStopsABallAtCaptureSpeedWithinTheCupsWidth) {
    ASSERT_TRUE(Ground(98));
    const struct {
        float yardsPerSecond;
        bool caught;
    } cases[] = {{0.5f, true}, {1.2f, true}, {2.5f, false}};
    for (const auto& c : cases) {
        PhysicsBall_t b = Ball(0, 0);
        b.motionState = kBallRolling;
        Set3(b.velocity, c.yardsPerSecond * 36.0f / 60.0f, 0.0f, 0.0f);  // inches a field
        // The condition does all the work: it ends at the cup's width, at rest, or after 600
        // steps. The width is tested before the step, so a ball that has run over is not moved
        // again.
        for (int i = 0; i < 600 && b.position[0] < 4.25f / 36.0f && !Physics_Simulate(&b, 20); ++i) {
        }
        EXPECT_EQ(b.position[0] < 4.25f / 36.0f, c.caught) << c.yardsPerSecond << " yards a second ran " << b.position[0];
        if (c.caught) {
            EXPECT_EQ(b.lie, kLieInCup) << c.yardsPerSecond;
        }
    }
}

TEST_F(FlightTest, TimedSimulationKeepsThePreviewFlagAsItWasAndRefusesAnEmptyStep) {
    ASSERT_TRUE(Ground(45));
    // Both starting values are needed: a run that simply cleared the flag afterwards would pass
    // for 0 and lose it for 1.
    for (uint8_t preview : {0, 1}) {
        PhysicsBall_t b = Ball(0, 0, preview);
        b.motionState = kBallRolling;
        Set3(b.velocity, 2.0f, 0.0f, 0.0f);
        Physics_TimedSimulation(&b, 10.0f, 1.0f);
        EXPECT_EQ((b.flags & kBallPreview) != 0, preview != 0);
        EXPECT_EQ(b.motionState, kBallStopped);
        EXPECT_TRUE(Events().empty()) << "a timed run is a preview: no events";
    }
    PhysicsBall_t b = Ball(0, 0);
    b.motionState = kBallRolling;
    Set3(b.velocity, 2.0f, 0.0f, 0.0f);
    // Steps of zero or less can't use up the 10 given as duration, so the call has to return with
    // the ball untouched and still rolling.
    Physics_TimedSimulation(&b, 10.0f, 0.0f);
    Physics_TimedSimulation(&b, 10.0f, -1.0f);
    EXPECT_EQ(b.position[0], 0.0f);
    EXPECT_EQ(b.motionState, kBallRolling);
}

TEST_F(FlightTest, ABallThatTurnsNonFiniteGoesBackAndStops) {
    ASSERT_TRUE(Ground(45));
    PhysicsBall_t b = Ball(5, 5);
    const float before = b.position[0];
    b.motionState = kBallRolling;
    // A NaN speed would spread into the position in one step; the ball must instead return to
    // where it stood, with a finite velocity.
    Set3(b.velocity, std::nanf(""), 0.0f, 0.0f);
    Physics_Simulate(&b, 20);
    EXPECT_EQ(b.position[0], before);
    EXPECT_EQ(b.motionState, kBallStopped);
    EXPECT_TRUE(std::isfinite(b.velocity[0]));
}

TEST_F(FlightTest, ABallFarFromItsLaunchPointIsLostOrHoledWhenBoundForTheCup) {
    ASSERT_TRUE(Ground(45, 10.0f, 0.0f, 10.0f));
    for (uint32_t bound : {0u, uint32_t(kBallBoundForCup)}) {
        PhysicsBall_t b = Ball(0, 0);
        // This puts the launch point 700 yards from the ball, far enough to end the flight in one
        // step. The flag alone then decides between holed and lost.
        b.launchPoint[0] = -700.0f;
        b.position[1] = 5.0f;
        b.altitude = 5.0f;
        b.motionState = kBallFlying;
        b.flags |= kBallNoWind | bound;
        Physics_Simulate(&b, 20);
        if (bound) {
            EXPECT_EQ(b.motionState, kBallStopped);
            EXPECT_EQ(b.lie, kLieInCup);
        } else {
            EXPECT_EQ(b.motionState, kBallLost);
            EXPECT_EQ(b.lie, kLieOutOfBounds);
        }
    }
}

}  // namespace
