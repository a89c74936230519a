// The launch: putts, full swings, mishits, the club and shot tables read in range, power estimates.
#include "tests/physics/PhysicsFixture.h"

using namespace physics_test;

namespace {

// Checks what a swing passes on to the flight: launch velocity, spin and starting state, the club
// and putter tables behind them, and the estimate that turns a distance back into a power. Some
// tests strike a ball on loaded ground with Physics_ShotImpact and read the record, a few letting
// it run on to rest; others call the table functions alone and need no ground. Face and stroke
// both point along +z by default, so sideways motion has to come from the aim or from a vector a
// test skews itself.
class LaunchTest : public PhysicsTest {
protected:
    float face[4] = {0, 0, 1, 0}, stroke[4] = {0, 0, 1, 0};
};

TEST_F(LaunchTest, APuttLaunchesAlongTheTurnedStrokeWithoutSpin) {
    ASSERT_TRUE(Ground(2));  // green
    const float aim = 0.3f, power = 0.5f;
    PhysicsBall_t b = Ball(0, 0);
    Physics_ShotImpact(&b, 25, 4, kShotPutt, 0.0f, power, aim, face, stroke, 0, 0);
    const float speed = power * 8.3333333f * Physics_CalcClubImpact(25, 4, kShotPutt, 0, power, 0, 0) * 7.2f * 1.8f;
    // A positive aim turns the putt towards -x: at 0.3 the direction is about (-0.296, 0.955) in x
    // and z.
    EXPECT_NEAR(b.velocity[0], -std::sin(aim) * speed, 1e-5f);
    EXPECT_NEAR(b.velocity[2], std::cos(aim) * speed, 1e-5f);
    EXPECT_NEAR(b.velocity[1], 0.0f, 1e-6f);
    EXPECT_EQ(b.spin[0], 0.0f);
    EXPECT_EQ(b.motionState, kBallSlipping);
    // The mask looks at three bits only, all of which the launch must set; the other flags are
    // left out of the check.
    EXPECT_EQ(b.flags & 0xEu, 0xEu);
    EXPECT_EQ(Events(), std::vector<int32_t>{10});
}

TEST_F(LaunchTest, ThePuttShapingHasNoPoleAtZeroAndNeverRunsBackwards) {
    float last = -1.0f;
    for (float p : {-0.5f, 0.0f, 0.001f, 0.003f, 0.005f, 0.01f, 0.05f, 0.2f, 0.3f, 0.6f, 0.9f, 1.2f}) {
        // The impact factor alone may fall as power rises; what must not fall is its product with
        // the power, which the speed follows. Powers of -0.5 and 0 both give 0, so equal
        // neighbours are accepted.
        const float s = std::fmax(p, 0.0f) * Physics_CalcClubImpact(25, 3, kShotPutt, 0, p, 0, 0);
        EXPECT_TRUE(std::isfinite(s)) << p;
        EXPECT_GE(s, 0.0f) << p;
        EXPECT_GE(s, last) << "speed grows with power at " << p;
        last = s;
    }
    const float at = Physics_CalcClubImpact(25, 3, kShotPutt, 0, 0.01f, 0, 0);
    EXPECT_EQ(Physics_CalcClubImpact(25, 3, kShotPutt, 0, 0.004f, 0, 0), at) << "below 0.01 the factor stays";
}

// Between the three known rows the impact grows on straight lines in the square root of the band's limit in
// feet, so that the distance a full-strength putt rolls (which grows with the square of its speed) follows
// the bands.
TEST_F(LaunchTest, TheMissingPutterRowsLieOnStraightLinesInTheRootOfTheBandLimit) {
    const float known[3][4] = {{0.009275f, 0.008125f, 0.00826f, 0.007491f},
                               {0.026087f, 0.024774f, 0.023331f, 0.021061f},
                               {0.060054f, 0.057699f, 0.055688f, 0.052484f}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(gPutterImpacts[0][c], known[0][c]) << c;
        EXPECT_EQ(gPutterImpacts[4][c], known[1][c]) << c;
        EXPECT_EQ(gPutterImpacts[9][c], known[2][c]) << c;
        for (int r = 1; r < 9; ++r) {
            // Rows 1 to 3 lie between the known rows 0 and 4, rows 5 to 8 between 4 and 9. Row 4
            // is itself known, so it skips the line check but still has to exceed row 3.
            const int lo = r < 4 ? 0 : 4, hi = r < 4 ? 4 : 9;
            const double t =
                (std::sqrt(double(gPutterDistance[r])) - std::sqrt(double(gPutterDistance[lo]))) /
                (std::sqrt(double(gPutterDistance[hi])) - std::sqrt(double(gPutterDistance[lo])));
            if (r != 4) {
                EXPECT_NEAR(gPutterImpacts[r][c],
                            gPutterImpacts[lo][c] + (gPutterImpacts[hi][c] - gPutterImpacts[lo][c]) * t,
                            1e-6f)
                    << "row " << r << " column " << c;
            }
            EXPECT_GT(gPutterImpacts[r][c], gPutterImpacts[r - 1][c]) << "row " << r << " column " << c;
        }
        // The loop ends at row 8, so the last rise is checked here.
        EXPECT_GT(gPutterImpacts[9][c], gPutterImpacts[8][c]) << c;
    }
}

TEST_F(LaunchTest, MishitTwoFliesStraightAtTheTargetWithoutSpin) {
    ASSERT_TRUE(Ground(45));
    PhysicsBall_t b = Ball(0, 0);
    // The stroke is turned about 22 degrees towards +x, yet the expected sideways speed is zero,
    // so this mishit must ignore it.
    float skew[4] = {0.4f, 0.0f, 1.0f, 0.0f};
    Physics_ShotImpact(&b, 12, 0, kShotFull, 0.0f, 1.0f, 0.0f, face, skew, 2, 0);
    EXPECT_EQ(b.motionState, kBallFlying);
    EXPECT_NEAR(b.velocity[0], 0.0f, 1e-5f);
    EXPECT_GT(b.velocity[2], 10.0f);
    EXPECT_EQ(b.spin[0], 0.0f);
    EXPECT_EQ(b.spin[1], 0.0f);
    EXPECT_EQ(b.spin[2], 0.0f);
}

TEST_F(LaunchTest, ADriverOffTheFairwayLosesFourDegreesOfFace) {
    float tee[4], fairway[4];
    Physics_CalcClubFace(0, kShotFull, face, 0, 0, tee, MaterialTypes::getMaterial(0), 0, 0, 0);
    Physics_CalcClubFace(0, kShotFull, face, 0, 0, fairway, MaterialTypes::getMaterial(45), 0, 0, 0);
    // The angle of the face above the horizontal is taken from its y and z parts. Material 0 gives
    // 7 degrees and material 45 gives 3, a difference of 0.0698 radians.
    const float a = std::atan2(tee[1], tee[2]) - std::atan2(fairway[1], fairway[2]);
    EXPECT_NEAR(a, 0.06981317f, 1e-5f);
    EXPECT_NEAR(std::atan2(tee[1], tee[2]), 7.0f * 0.017453292f, 1e-5f);
}

TEST_F(LaunchTest, AFullDriveFliesForwardWithBackSpinAndComesToRest) {
    ASSERT_TRUE(Ground(45));
    PhysicsBall_t b = Ball(0, -150);
    Physics_ShotImpact(&b, 0, 0, kShotFull, 0.0f, 1.0f, 0.0f, face, stroke, 0, 0);
    EXPECT_GT(b.velocity[1], 0.0f);
    EXPECT_LT(b.spin[0], 0.0f) << "back spin turns about -x when flying along +z";
    // The loop below gives up after 60 * 60 = 3600 steps, so a ball that will not settle fails the
    // next check instead of hanging the test.
    int steps = 0;
    while (!Physics_Simulate(&b, 20) && steps < 60 * 60) ++steps;
    EXPECT_EQ(b.motionState, kBallStopped);
    // The ball started at z = -150, so adding 150 gives the distance covered.
    EXPECT_GT(b.position[2] + 150.0f, 150.0f);
    EXPECT_LT(b.position[2] + 150.0f, 400.0f);
    const std::vector<int32_t> ev = Events();
    EXPECT_EQ(ev.front(), 10);
    EXPECT_EQ(ev.back(), 33);
}

TEST_F(LaunchTest, ValuesFromOutsideReadTheTablesOnlyInRange) {
    // Club, putter and shot type are clamped (a bad shot type reads as a full swing).
    EXPECT_EQ(Physics_CalcClubImpact(40, 0, kShotFull, 0, 1, 0, 0), Physics_CalcClubImpact(25, 0, kShotFull, 0, 1, 0, 0));
    EXPECT_EQ(Physics_CalcClubImpact(-3, 0, kShotFull, 0, 1, 0, 0), Physics_CalcClubImpact(0, 0, kShotFull, 0, 1, 0, 0));
    EXPECT_EQ(Physics_CalcClubImpact(25, 12, kShotPutt, 0, 0.5f, 0, 0),
              Physics_CalcClubImpact(25, 9, kShotPutt, 0, 0.5f, 0, 0));
    EXPECT_EQ(Physics_CalcClubImpact(5, 0, 9, 0, 1, 0, 0), Physics_CalcClubImpact(5, 0, kShotFull, 0, 1, 0, 0));
    // Both arguments are out of range at once: 99 reads as the last club, 25, and -4 as a full
    // swing.
    EXPECT_EQ(Physics_CalcFaceAngle(99, -4, 0), Physics_CalcFaceAngle(25, kShotFull, 0));
    const float* row = nullptr;
    EXPECT_EQ(Physics_GetShotTableAndSurfaceID(kShotFull, 25, 0, &row, nullptr), 0);
    // A club number past the end with no ball still gets a usable answer, full power.
    EXPECT_EQ(Physics_EstimateShotPower(nullptr, 100, kShotFull, 30), 1.0f);
}

TEST_F(LaunchTest, PowerEstimatesNeverDivideByZero) {
    // The chip rows of clubs other than 18, 21 and 23 hold equal neighbours.
    const float p = Physics_EstimateShotPower(nullptr, 0.0f, kShotChip, 5);
    // Interpolating between equal neighbours would divide by their difference, which is zero.
    EXPECT_TRUE(std::isfinite(p));
    // A ball on a material of zero lie power: ratio 1.
    std::vector<MaterialListRecord> list = DataList();
    list[60].values[0] = 0.0f;
    list[60].values[1] = 0.0f;
    UseList(list);
    ASSERT_TRUE(Ground(60));
    PhysicsBall_t b = Ball(0, 0);
    EXPECT_EQ(Physics_EstimateShotPower(&b, 120, kShotFull, 5), Physics_EstimateShotPower(nullptr, 120, kShotFull, 5));
    // A distance far beyond reach is capped at 1.1 rather than growing with the request.
    EXPECT_EQ(Physics_EstimateShotPower(nullptr, 1e6f, kShotFull, 5), 1.1f);
}

TEST_F(LaunchTest, AfterTouchSpinTakesValuesInRangeOnly) {
    PhysicsBall_t b{};
    // A value out of range is dropped, not clamped: 1.2 leaves the input at 0 instead of 15. NaN
    // needs its own case because it compares false with both limits.
    Physics_SetSpin(&b, 1.2f, 0.0f);
    EXPECT_EQ(b.sideSpinInput, 0.0f);
    Physics_SetSpin(&b, std::nanf(""), 0.0f);
    EXPECT_EQ(b.sideSpinInput, 0.0f);
    Physics_SetSpin(&b, -1.0f, 0.5f);
    // Accepted values are scaled by 15, so -1 becomes -15 and 0.5 becomes 7.5.
    EXPECT_EQ(b.sideSpinInput, -15.0f);
    EXPECT_EQ(b.topSpinInput, 7.5f);
    Physics_SetSpin(nullptr, 0, 0);
}

TEST_F(LaunchTest, NoGroundUnderTheBallLosesIt) {
    ASSERT_TRUE(Ground(45));
    PhysicsBall_t b = Ball(0, 0);
    // Moved by hand to a place without ground, the ball has no surface to be struck from, so the
    // shot ends as lost instead of launching.
    b.position[0] = 5000.0f;
    Physics_ShotImpact(&b, 0, 0, kShotFull, 0, 1, 0, face, stroke, 0, 0);
    EXPECT_EQ(b.motionState, kBallLost);
}

}  // namespace

namespace {

TEST_F(LaunchTest, AnEntryOfARowEstimatesItsOwnPowerOnTheReferenceSurface) {
    ASSERT_TRUE(Ground(45));
    PhysicsBall_t b = Ball(0, 0);
    const float* row = nullptr;
    int32_t surface = -1;
    ASSERT_EQ(Physics_GetShotTableAndSurfaceID(kShotFull, 12, 0, &row, &surface), 1);
    EXPECT_EQ(surface, 45);
    // Entry i of a row is the distance at a power of (i + 1) / 10, so entry 4 answers 0.5, and the
    // midpoint of entries 6 and 7 answers 0.75. The ball stands on the row's own surface, 45, so
    // its lie does not alter the result.
    EXPECT_NEAR(Physics_EstimateShotPower(&b, row[4], kShotFull, 12), 0.5f, 1e-5f);
    EXPECT_NEAR(Physics_EstimateShotPower(nullptr, (row[6] + row[7]) / 2, kShotFull, 12), 0.75f, 1e-5f);
    ASSERT_EQ(Physics_GetShotTableAndSurfaceID(kShotChip, 18, 1, &row, &surface), 1);
    EXPECT_EQ(surface, 14);
    EXPECT_EQ(gDrivePowerTable[0][9], 290.0f) << "the given entries stand";
}

}  // namespace
