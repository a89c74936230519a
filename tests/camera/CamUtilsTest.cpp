// The camera's curve, arc and spline utilities, and the fade step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "camera/CamUtils.h"
#include "camera/CameraScript.h"
#include "graphics/PostFx.h"
#include "graphics/ViewController.h"

namespace {

// Shared by the expected angles and the case inputs, so an angle written twice with the same
// expression compares exactly equal.
constexpr float kPi = 3.14159265f;

// The point at unit distance from the origin at a horizontal angle, at height y.
void AtAngle(float angle, float y, float* out) {
    out[0] = std::cos(angle);
    out[1] = y;
    out[2] = std::sin(angle);
}

float AngleOf(const float* p) {
    // The result lies between -pi and pi, so a direction past half a turn comes back with a whole
    // turn taken off. Callers have to compare modulo a turn.
    return std::atan2(p[2], p[0]);
}

TEST(CamUtilsArc, EndsAtFromAndToWithTheirHeights) {
    // Seen from the centre, the ends lie at (2, 3) and (-3, -1), so their radii differ: about 3.61
    // and 3.16. Reaching both ends needs the radius to change along the arc as well as the angle.
    float from[3] = {3, 1, 4};
    float to[3] = {-2, 5, 0};
    float centre[3] = {1, 100, 1};  // the centre's height plays no part
    float out[3];
    CamUtils_vCalcArcPosition(from, to, centre, 0.0f, CAMARC_SHORTEST, out);
    EXPECT_NEAR(out[0], 3, 1e-5);
    EXPECT_NEAR(out[1], 1, 1e-6);
    EXPECT_NEAR(out[2], 4, 1e-5);
    CamUtils_vCalcArcPosition(from, to, centre, 1.0f, CAMARC_SHORTEST, out);
    EXPECT_NEAR(out[0], -2, 1e-5);
    EXPECT_NEAR(out[1], 5, 1e-6);
    EXPECT_NEAR(out[2], 0, 1e-5);
}

TEST(CamUtilsArc, MidpointsByMode) {
    // Each row gives two angles on the unit circle and the angle expected half way. From 0.9 pi to
    // -0.2 pi the plain average is 0.35 pi, a sweep of 1.1 pi, although going through pi would
    // take only 0.9 pi. Decreasing from 0 to 0.5 pi sweeps -1.5 pi, hence -0.75 pi. The last row
    // starts at 1.5 pi instead of -0.5 pi, so its middle is 0.75 pi and not -0.25 pi.
    struct Case {
        const char* what;
        float a0, a1;
        CameraArcMode_e mode;
        float midAngle;  // expected, radians, compared modulo a turn
    } cases[] = {
        {"across -x the short way through pi", 0.9f * kPi, -0.9f * kPi, CAMARC_SHORTEST, kPi},
        {"0.9 pi to -0.2 pi: mode 0 takes the long way", 0.9f * kPi, -0.2f * kPi, CAMARC_SHORTEST,
         0.35f * kPi},
        {"mode 1 always decreases", 0.0f, 0.5f * kPi, CAMARC_DECREASING, -0.75f * kPi},
        {"mode 2 always increases", 0.0f, 0.5f * kPi, CAMARC_INCREASING, 0.25f * kPi},
        {"a start straight along -z counts as three quarters of a turn", -0.5f * kPi, 0.0f, CAMARC_SHORTEST,
         0.75f * kPi},
    };
    for (const Case& c : cases) {
        float from[3], to[3], out[3];
        float centre[3] = {0, 0, 0};
        AtAngle(c.a0, 0, from);
        AtAngle(c.a1, 0, to);
        // The float cosine of a quarter turn is a tiny nonzero number, so the x of zero has to be
        // stored by hand to reach the on-axis case. The comparison is exact because the table
        // builds the angle from the same expression.
        if (c.a0 == -0.5f * kPi) from[0] = 0.0f;  // exactly on the axis
        CamUtils_vCalcArcPosition(from, to, centre, 0.5f, c.mode, out);
        // The remainder brings the difference to the nearest multiple of a turn, so an answer of
        // -pi where pi is expected counts as no error.
        const float diff = std::remainder(AngleOf(out) - c.midAngle, 2 * kPi);
        EXPECT_NEAR(diff, 0.0f, 1e-4) << c.what;
        // Both ends are at radius 1, so the middle must be too. A straight blend of the two points
        // would cut inside the circle.
        EXPECT_NEAR(std::hypot(out[0], out[2]), 1.0f, 1e-5) << c.what;
    }
}

TEST(CamUtilsArc, DecreasingAndIncreasingArcsMakeAFullCircle) {
    float from[3], to[3], down[3], up[3];
    float centre[3] = {0, 0, 0};
    AtAngle(0.3f, 0, from);
    AtAngle(1.9f, 0, to);
    CamUtils_vCalcArcPosition(from, to, centre, 0.5f, CAMARC_DECREASING, down);
    // Increasing from 0.3 to 1.9 has its middle at 1.1. Decreasing covers the rest of the turn and
    // has its middle at 1.1 - pi, the opposite point.
    CamUtils_vCalcArcPosition(from, to, centre, 0.5f, CAMARC_INCREASING, up);
    // The two midpoints lie opposite each other: the arcs are the two halves of one circle.
    EXPECT_NEAR(down[0], -up[0], 1e-5);
    EXPECT_NEAR(down[2], -up[2], 1e-5);
}

TEST(CamUtilsBetween, PercentYardsAndDegenerateDirections) {
    float a[3] = {0, 0, 0};
    float b[3] = {20, 0, 0};
    float out[3];
    // The last flag makes the distance a fraction of the way, so 0.5 of 20 yards is 10. The
    // direction h is (1, 0, 0), which puts the side offset of 2 wholly on z.
    EXPECT_EQ(CamUtils_vGetPositionBetweenTwoPoints(a, b, 0.5f, 2.0f, 0, 1, out), 1);
    EXPECT_FLOAT_EQ(out[0], 10.0f) << "half way";
    EXPECT_FLOAT_EQ(out[2], 2.0f) << "offset to (-h.z, 0, h.x)";

    // With the last flag clear the same argument is a length in yards.
    EXPECT_EQ(CamUtils_vGetPositionBetweenTwoPoints(a, b, 10.0f, 0.0f, 0, 0, out), 1);
    EXPECT_FLOAT_EQ(out[0], 10.0f) << "10 yards from a";

    // A 3-4-5 triangle of length 50: with the height the direction is (0.6, 0.8), so 10 yards
    // reach (6, 8). Without it the direction is (1, 0).
    float high[3] = {30, 40, 0};
    CamUtils_vGetPositionBetweenTwoPoints(a, high, 10.0f, 0.0f, 0, 0, out);
    EXPECT_FLOAT_EQ(out[0], 10.0f) << "without the height the direction is horizontal";
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    CamUtils_vGetPositionBetweenTwoPoints(a, high, 10.0f, 0.0f, 1, 0, out);
    EXPECT_FLOAT_EQ(out[0], 6.0f);
    EXPECT_FLOAT_EQ(out[1], 8.0f);

    // The sevens are a mark that any write would destroy.
    float untouched[3] = {7, 7, 7};
    EXPECT_EQ(CamUtils_vGetPositionBetweenTwoPoints(a, a, 1.0f, 1.0f, 1, 0, untouched), 0);
    EXPECT_FLOAT_EQ(untouched[0], 7.0f) << "coincident points write nothing";

    float above[3] = {0, 5, 0};
    // Also returns 0, yet unlike the coincident case it does write the point: 2 yards straight up,
    // with the side offset of 3 dropped. A caller can't take 0 to mean that the output is
    // unchanged.
    EXPECT_EQ(CamUtils_vGetPositionBetweenTwoPoints(a, above, 2.0f, 3.0f, 1, 0, out), 0);
    EXPECT_FLOAT_EQ(out[0], 0.0f) << "a vertical direction has no side";
    EXPECT_FLOAT_EQ(out[1], 2.0f);
}

// A straight Hermite segment: its tangents are the chord, so y grows linearly with x.
CurveSegment Straight(float x0, float y0, float x1, float y1) {
    CurveSegment s = {};
    s.m_Start[0] = x0;
    s.m_Start[1] = y0;
    s.m_End[0] = x1;
    s.m_End[1] = y1;
    s.m_StartTangent[0] = s.m_EndTangent[0] = x1 - x0;
    s.m_StartTangent[1] = s.m_EndTangent[1] = y1 - y0;
    return s;
}

TEST(CamUtilsCurve, EvaluatesSegmentsAndRefusesWhatItCannotRead) {
    Curve c = {};
    c.m_NumSegments = 2;
    // On this segment x = 0.25 is t = 0.5, which gives y = 0.125.
    c.m_Segments[0] = Straight(0.0f, 0.0f, 0.5f, 0.25f);
    c.m_Segments[1] = Straight(0.5f, 0.6f, 1.0f, 0.9f);  // starts higher than the first ends
    // At x = 0.5 both segments have an answer, 0.25 and 0.6, and the earlier one wins. At 0.75 the
    // second is half way from 0.6 to 0.9. Outside 0 to 1 the answer is -1, a value these curves
    // don't reach themselves.
    struct Case {
        float x, y;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 0.125f}, {0.5f, 0.25f}, {0.75f, 0.75f},
                 {1.0f, 0.9f}, {-0.01f, -1.0f}, {1.01f, -1.0f}};
    for (const Case& k : cases) EXPECT_NEAR(CamScript_fEvaluateCurve(&c, k.x), k.y, 1e-4) << "x " << k.x;
    EXPECT_EQ(CamScript_fEvaluateCurve(nullptr, 0.5f), -1.0f);
    // A NaN fails every ordered comparison, so range tests written as "outside" would let it
    // through.
    EXPECT_EQ(CamScript_fEvaluateCurve(&c, std::nanf("")), -1.0f);

    // The segments stay filled in and would answer 0 and 0.9 at these two ends, so the -1 comes
    // from the count, be it empty, negative or too large.
    for (int32_t n : {0, -3, 21}) {
        c.m_NumSegments = n;
        EXPECT_EQ(CamScript_fEvaluateCurve(&c, 0.0f), -1.0f) << n << " segments";
        EXPECT_EQ(CamScript_fEvaluateCurve(&c, 1.0f), -1.0f) << n << " segments";
    }

    // A gap between 0.4 and 0.6 that no segment contains.
    c.m_NumSegments = 2;
    c.m_Segments[0] = Straight(0.0f, 0.0f, 0.4f, 0.4f);
    c.m_Segments[1] = Straight(0.6f, 0.6f, 1.0f, 1.0f);
    EXPECT_EQ(CamScript_fEvaluateCurve(&c, 0.5f), -1.0f);
    // The search has to go on past the gap to the second segment.
    EXPECT_NEAR(CamScript_fEvaluateCurve(&c, 0.8f), 0.8f, 1e-4);
}

TEST(CamUtilsCurve, CurvedSegmentInterpolatesBetweenSamples) {
    // An ease-in: flat start tangent, steep end tangent. Between samples the answer is a straight line
    // between them, so it lies close to the true curve.
    Curve c = {};
    c.m_NumSegments = 1;
    // Fields not set here stay zero from the initialisation, which gives the start at the origin
    // and the flat start tangent.
    CurveSegment& s = c.m_Segments[0];
    s.m_End[0] = s.m_End[1] = 1.0f;
    s.m_StartTangent[0] = 1.0f;
    s.m_EndTangent[0] = 1.0f;
    s.m_EndTangent[1] = 2.0f;
    // With these tangents x(t) = t exactly, and y(t) = h01(t) + 2 h11(t).
    const float t = 0.5f;
    // At t = 0.5 this is 0.5 + 2 * (-0.125) = 0.25. The tolerance is wider than for the straight
    // segments, since the straight line between samples only approximates the curve.
    const float y = (-2 * t * t * t + 3 * t * t) + 2.0f * (t * t * t - t * t);
    EXPECT_NEAR(CamScript_fEvaluateCurve(&c, 0.5f), y, 1e-3);
}

TEST(CamUtilsSpline, PointsAndLengths) {
    // The curve runs from p1 to p2. The outer two points only shape it, so parameter 0 gives x = 0
    // and not -1.
    float p0[3] = {-1, 0, 0}, p1[3] = {0, 0, 0}, p2[3] = {1, 0, 0}, p3[3] = {2, 0, 0};
    float out[3];
    CamScript_SplineCamerasByPosition(p0, p1, p2, p3, 0.0f, out);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    CamScript_SplineCamerasByPosition(p0, p1, p2, p3, 1.0f, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    CamScript_SplineCamerasByPosition(p0, p1, p2, p3, 0.25f, out);
    EXPECT_FLOAT_EQ(out[0], 0.25f) << "evenly spaced collinear points give a straight, even line";

    EXPECT_NEAR(CamScript_fGetDistanceBetweenSplinePoints(p0, p1, p2, p3), 1.0f, 1e-5);
    // Two functions measure the same length under different prefixes, and both must agree on it.
    EXPECT_NEAR(CamUtils_fGetDistanceBetweenSplinePoints(p0, p1, p2, p3), 1.0f, 1e-5);
    EXPECT_NEAR(CamScript_fGetPartialDistanceBetweenSplinePoints(0.5f, p0, p1, p2, p3), 0.5f, 1e-5);
    EXPECT_NEAR(CamScript_fGetPartialDistanceBetweenSplinePoints(3.0f, p0, p1, p2, p3), 1.0f, 1e-4)
        << "measured only up to t = 1";
    EXPECT_EQ(CamScript_fGetPartialDistanceBetweenSplinePoints(0.0f, p0, p1, p2, p3), 0.0f);

    // The square of 3e38 is beyond the range of a float, so an unlimited sum would turn the length
    // into infinity.
    float huge[3] = {3e38f, 0, 0}, zero[3] = {0, 0, 0};
    const float len = CamScript_fGetDistanceBetweenSplinePoints(zero, zero, huge, huge);
    EXPECT_TRUE(std::isfinite(len)) << "square sums are held at the largest float";
}

TEST(CamUtilsSpline, LookValuesTurnTheShortWay) {
    float p[3] = {0, 0, 0};
    // The look goes from 0.1 to 6.2, nearly a whole turn. Folded, 6.2 becomes about -0.083, a move
    // of only 0.183. The second component does the same from 0 to -6.2 with the sign reversed.
    float l0[3] = {0.1f, 0, 1}, l1[3] = {0.1f, 0, 1}, l2[3] = {6.2f, -6.2f, 1}, l3[3] = {6.2f, -6.2f, 1};
    float pos[3], look[3], fov = 0;
    // At weight 1 the result is the third look value after folding. The positions are all equal,
    // so only the look and the field of view matter here.
    CamScript_SplineCamerasByPositionAndLook(p, p, p, p, l0, l1, l2, l3, 0.5f, 1.5f, 1.0f, pos, look, &fov);
    EXPECT_NEAR(look[0], 6.2f - 2 * kPi, 1e-5) << "about -0.083";
    EXPECT_NEAR(look[1], -6.2f + 2 * kPi, 1e-5);
    EXPECT_FLOAT_EQ(look[2], 1.0f);
    EXPECT_FLOAT_EQ(fov, 1.5f);
    // From 0.5 to 1.5 at weight 0.25: 0.5 + 0.25 * 1.0 = 0.75.
    CamScript_SplineCamerasByPositionAndLook(p, p, p, p, l0, l1, l2, l3, 0.5f, 1.5f, 0.25f, pos, look, &fov);
    EXPECT_FLOAT_EQ(fov, 0.75f) << "the field of view blends linearly";

    // Several turns away, as look-at coordinates can be: folded by whole turns.
    float far[3] = {0.1f + 6 * 2 * kPi, 0, 0};
    CamScript_SplineCamerasByPositionAndLook(p, p, p, p, l0, far, far, far, 0, 0, 0.0f, pos, look, &fov);
    EXPECT_NEAR(look[0], 0.1f, 1e-4);
}

TEST(CamUtilsSpline, FoldingEndsForEveryFloat) {
    float p[3] = {0, 0, 0};
    float pos[3], look[3], fov;
    struct Case {
        // Floats of this size are many units apart, 64 at 1e9, so adding or taking away one turn
        // changes nothing. A loop that steps by single turns would not end on such rows.
        float ref, value;
    } cases[] = {{0.0f, 1e30f}, {0.0f, -1e30f}, {1e30f, 0.0f}, {1e9f, 0.0f}, {0.0f, 3e8f}};
    for (const Case& c : cases) {
        float l0[3] = {c.ref, 0, 0}, l1[3] = {c.value, 0, 0};
        CamScript_SplineCamerasByPositionAndLook(p, p, p, p, l0, l1, l1, l1, 0, 0, 0.0f, pos, look, &fov);
        ASSERT_TRUE(std::isfinite(look[0])) << c.value;
        // A folded value lies within half a turn of its reference, so 4 leaves some slack above
        // pi. For a huge reference the rounding is far coarser, and the limit grows with it: 1000
        // at 1e9.
        EXPECT_LE(std::fabs(look[0] - c.ref), std::max(4.0f, std::fabs(c.ref) * 1e-6f))
            << c.ref << " " << c.value;
    }
    // Only the second value is infinite, and weight 0 selects it. The exact comparison also rules
    // out NaN, which equals nothing.
    float l0[3] = {0, 0, 0}, inf[3] = {INFINITY, 0, 0};
    CamScript_SplineCamerasByPositionAndLook(p, p, p, p, l0, inf, l0, l0, 0, 0, 0.0f, pos, look, &fov);
    EXPECT_EQ(look[0], INFINITY) << "a value that is not finite is left as it is";
}

TEST(CamUtilsFlyby, TimeStep) {
    const float dt = 0.02f;
    struct Case {
        const char* what;
        // The ramping rows fit dt * (e + (v - e) * s / (r * D)) / v. With r * D = 2 and s = 1, the
        // first gives (0 + 10 * 0.5) / 10 = 0.5 and the last (20 - 10 * 0.5) / 10 = 1.5. Where v
        // is zero or below, or r is zero, that division has no use and the step is plain dt.
        float e, v, D, r, s, dt, step;
    } cases[] = {
        {"ramping: half speed a quarter of the way in", 0, 10, 4, 0.5f, 1, dt, 0.5f * dt},
        {"past the ramp", 0, 10, 4, 0.5f, 2, dt, dt},
        {"no ramp", 0, 10, 4, 0, 1, dt, dt},
        {"no time", 0, 10, 4, 0.5f, 1, 0, 0},
        {"a leg without speed runs at dt", 5, 0, 4, 0.5f, 1, dt, dt},
        {"nor one going backwards", 5, -3, 4, 0.5f, 1, dt, dt},
        {"entry faster than the leg", 20, 10, 4, 0.5f, 1, dt, 1.5f * dt},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CamScript_GetFlybyTimeStep(c.e, c.v, c.D, c.r, c.s, c.dt), c.step, 1e-7) << c.what;
}

// ---- the fade step ------------------------------------------------------------------------------------

class CamFadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&s, 0, sizeof s);
        std::memset(gCameraFades, 0, sizeof gCameraFades);
        // View 1 is made current so that record() reads a slot other than the first, and slot 0
        // can show a write to the wrong view.
        ViewController_SetCurrentViewController(1);
    }
    // The current view is global, so it goes back to 0 for the tests that follow.
    void TearDown() override { ViewController_SetCurrentViewController(0); }
    // One step at fade time t.
    void Step(float t, float dt) {
        // The clock is set outright instead of counted up, so a test can go to any moment. A dt of
        // 0 stands for a paused frame.
        s.m_FadeTime = t;
        CamScript_Fade(&s, dt);
    }
    // Leaves the fade time alone, because Step sets it before each call.
    void Start(int32_t state, float a, float d) {
        s.m_FadeState = state;
        s.m_FadeColour[0] = 0.2f;
        s.m_FadeColour[1] = 0.4f;
        s.m_FadeColour[2] = 0.6f;
        s.m_FadeColour[3] = a;
        s.m_FadeDuration = d;
    }
    const PostFx_SCameraFade& record() const { return gCameraFades[1]; }
    CameraScriptSettings_t s;
};

TEST_F(CamFadeTest, FadeOutEndsCoveredThenStops) {
    Start(CAMFADE_OUT, 1.0f, 1.0f);
    // The opacity is a * t / d, here 1.0 * 0.25 / 1.0.
    Step(0.25f, 0.02f);
    EXPECT_EQ(record().bOn, 1);
    EXPECT_FLOAT_EQ(record().Colour[3], 0.25f);
    EXPECT_FLOAT_EQ(record().Colour[1], 0.4f);
    EXPECT_EQ(gCameraFades[0].bOn, 0) << "only the view being updated";
    Step(1.0f, 0.02f);
    EXPECT_FLOAT_EQ(record().Colour[3], 1.0f);
    EXPECT_EQ(s.m_FadeState, CAMFADE_OUT) << "t must pass d";
    Step(1.02f, 0.02f);
    EXPECT_EQ(s.m_FadeState, CAMFADE_OUT_DONE);

    // Faded out: the record keeps its own colour, its opacity held within 0..a.
    gCameraFades[1] = {0, {0.9f, 0.9f, 0.9f, 3.0f}};
    Step(1.04f, 0.02f);
    EXPECT_EQ(record().bOn, 1);
    EXPECT_FLOAT_EQ(record().Colour[0], 0.9f);
    EXPECT_FLOAT_EQ(record().Colour[3], 1.0f);
    EXPECT_EQ(s.m_FadeState, CAMFADE_NONE);
    // Switched off by hand: with the state now none, a further step must leave it off.
    gCameraFades[1].bOn = 0;
    Step(1.06f, 0.02f);
    EXPECT_EQ(record().bOn, 0) << "no fade, nothing written";
}

TEST_F(CamFadeTest, PausedFadeWritesAndNeverMoves) {
    Start(CAMFADE_OUT, 0.8f, 1.0f);
    // The time of 2 is well past the duration of 1, so a frame that moved would finish the fade.
    // The opacity also stays at 0.8 and doesn't go on to 1.6.
    for (int i = 0; i < 3; ++i) Step(2.0f, 0.0f);
    EXPECT_EQ(s.m_FadeState, CAMFADE_OUT);
    EXPECT_FLOAT_EQ(record().Colour[3], 0.8f);
}

TEST_F(CamFadeTest, ZeroDurations) {
    // A fade-out of no length shows the full opacity at once (never 0 / 0).
    Start(CAMFADE_OUT, 0.7f, 0.0f);
    Step(0.0f, 0.02f);
    EXPECT_FLOAT_EQ(record().Colour[3], 0.7f);
    EXPECT_EQ(s.m_FadeState, CAMFADE_OUT) << "t = 0 has not passed d = 0";

    // A fade-in of no length: clear at once, then done, then over.
    Start(CAMFADE_IN, 0.7f, 0.0f);
    Step(0.0f, 0.02f);
    EXPECT_FLOAT_EQ(record().Colour[3], 0.0f);
    EXPECT_EQ(s.m_FadeState, CAMFADE_IN);
    Step(0.01f, 0.02f);
    EXPECT_EQ(s.m_FadeState, CAMFADE_IN_DONE);
    Step(0.02f, 0.02f);
    EXPECT_EQ(s.m_FadeState, CAMFADE_NONE);
}

TEST_F(CamFadeTest, FadeInAndTints) {
    Start(CAMFADE_IN, 0.5f, 2.0f);
    // Fading in runs the other way, a * (1 - t / d): 0.5 * (1 - 0.25) = 0.375.
    Step(0.5f, 0.02f);
    EXPECT_FLOAT_EQ(record().Colour[3], 0.375f);

    // The negative opacity is held at 0. With a duration of 0, times 10 and 20 would have ended a
    // fade in or out.
    Start(CAMFADE_TINT, -0.2f, 0.0f);
    for (int i = 0; i < 3; ++i) Step(10.0f * i, 0.02f);
    EXPECT_EQ(record().bOn, 1);
    EXPECT_FLOAT_EQ(record().Colour[3], 0.0f);
    EXPECT_EQ(s.m_FadeState, CAMFADE_TINT) << "a tint never ends by itself";
}

}  // namespace
