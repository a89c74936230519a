#include "camera/CamUtils.h"

#include <cfloat>
#include <cmath>

#include "core/UVecFltGC.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kHalfPi = 1.57079633f;
constexpr float kThreeHalfPi = 4.712389f;

// The rows of the uniform Catmull-Rom basis; (1, t, t^2, t^3) times this gives the four point weights.
const float CATMULLROMMATRIX[4][4] = {
    {0.0f, 1.0f, 0.0f, 0.0f},
    {-0.5f, 0.0f, 0.5f, 0.0f},
    {1.0f, -2.5f, 2.0f, -0.5f},
    {-0.5f, 1.5f, -1.5f, 0.5f},
};

// A square root whose argument is held at the largest float, so an overflow gives a huge length
// rather than an infinity.
float ClampedSqrt(float sq) {
    return std::sqrt(sq > FLT_MAX ? FLT_MAX : sq);
}

// The horizontal angle of a vector, with a vertical axis direction (x exactly 0) given as a quarter or
// three quarters of a turn.
float HorizontalAngle(const float* v) {
    if (v[0] == 0.0f) return v[2] > 0.0f ? kHalfPi : kThreeHalfPi;
    return std::atan2(v[2], v[0]);
}

// Moves an angle by whole turns until it lies within half a turn of the reference. Where one turn no
// longer changes the value (very large magnitudes) a single step of whole turns is taken instead, and a
// difference of more than four turns is first reduced in one step, so the fold takes a few steps at most
// for every finite value (splines fold every point of a route). A value that is not finite, or a
// non-finite reference, leaves the value as it is.
float FoldNear(float a, float ref) {
    if (!std::isfinite(a) || !std::isfinite(ref)) return a;
    const double turns = (static_cast<double>(a) - ref) / kTwoPi;
    // The remainder keeps the result within half a turn of the reference even where the difference is so
    // large that subtracting a multiple of the turn would lose it in rounding.
    if (std::fabs(turns) > 4.0)
        a = static_cast<float>(static_cast<double>(ref) +
                               std::remainder(static_cast<double>(a) - ref, static_cast<double>(kTwoPi)));
    while (a - ref > kPi) {
        const float next = a - kTwoPi;
        if (next == a) {
            a = static_cast<float>(a - std::round((static_cast<double>(a) - ref) / kTwoPi) * kTwoPi);
            break;
        }
        a = next;
    }
    while (ref - a > kPi) {
        const float next = a + kTwoPi;
        if (next == a) {
            a = static_cast<float>(a + std::round((static_cast<double>(ref) - a) / kTwoPi) * kTwoPi);
            break;
        }
        a = next;
    }
    return a;
}

}  // namespace

void CamUtils_vCalcArcPosition(float* from, float* to, float* centre, float t, CameraArcMode_e mode,
                               float* out) {
    const float u[3] = {from[0] - centre[0], 0.0f, from[2] - centre[2]};
    const float v[3] = {to[0] - centre[0], 0.0f, to[2] - centre[2]};
    float a0 = HorizontalAngle(u);
    float a1 = HorizontalAngle(v);
    if (a0 < -kHalfPi && a1 > kHalfPi) {
        a0 += kTwoPi;
    } else if (a0 > kHalfPi && a1 < -kHalfPi) {
        a1 += kTwoPi;
    }
    switch (mode) {
        case CAMARC_SHORTEST:
            if (a1 - a0 > kPi) a0 += kTwoPi;
            break;
        case CAMARC_DECREASING:
            while (a1 > a0) a1 -= kTwoPi;
            break;
        default:
            while (a1 < a0) a1 += kTwoPi;
            break;
    }
    const float r0 = ClampedSqrt(u[0] * u[0] + u[2] * u[2]);
    const float r1 = ClampedSqrt(v[0] * v[0] + v[2] * v[2]);
    const float a = a0 + t * (a1 - a0);
    const float r = r0 + t * (r1 - r0);
    out[0] = centre[0] + r * std::cos(a);
    out[1] = from[1] + t * (to[1] - from[1]);
    out[2] = centre[2] + r * std::sin(a);
}

uint8_t CamUtils_vGetPositionBetweenTwoPoints(float* a, float* b, float dist, float side,
                                              unsigned char useHeight, unsigned char percent, float* out) {
    float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    if (!useHeight) d[1] = 0.0f;
    if (d[0] * d[0] == 0.0f && d[1] * d[1] == 0.0f && d[2] * d[2] == 0.0f) return 0;
    if (!percent) UVecFltGC_Normalize3(d, d);
    out[0] = a[0] + dist * d[0];
    out[1] = a[1] + dist * d[1];
    out[2] = a[2] + dist * d[2];
    float h[3] = {d[0], 0.0f, d[2]};
    if (h[0] == 0.0f && h[2] == 0.0f) return 0;
    UVecFltGC_Normalize3(h, h);
    out[0] -= side * h[2];
    out[2] += side * h[0];
    return 1;
}

float CamScript_fEvaluateCurve(Curve* curve, float x) {
    if (!curve || !(x >= 0.0f) || x > 1.0f) return -1.0f;
    const int32_t n = curve->m_NumSegments;
    if (n <= 0 || n > kCurveMaxSegments) return -1.0f;
    if (x == 0.0f) return curve->m_Segments[0].m_Start[1];
    if (x == 1.0f) return curve->m_Segments[n - 1].m_End[1];
    const CurveSegment* seg = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        const CurveSegment& s = curve->m_Segments[i];
        if (s.m_Start[0] < x && x <= s.m_End[0]) {
            seg = &s;
            break;
        }
    }
    if (!seg) return -1.0f;

    float lower[2] = {seg->m_Start[0], seg->m_Start[1]};
    float upper[2] = {seg->m_End[0], seg->m_End[1]};
    for (int i = 0; i < 128; ++i) {
        const float t = static_cast<float>(i) / 128.0f;
        const float t2 = t * t;
        const float t3 = t2 * t;
        const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
        const float h01 = -2.0f * t3 + 3.0f * t2;
        const float h10 = t3 - 2.0f * t2 + t;
        const float h11 = t3 - t2;
        float p[2];
        for (int k = 0; k < 2; ++k)
            p[k] = h00 * seg->m_Start[k] + h01 * seg->m_End[k] + h10 * seg->m_StartTangent[k] +
                   h11 * seg->m_EndTangent[k];
        if (p[0] > x) {
            upper[0] = p[0];
            upper[1] = p[1];
            break;
        }
        lower[0] = p[0];
        lower[1] = p[1];
    }
    const float span = upper[0] - lower[0];
    if (span == 0.0f) return lower[1];
    return lower[1] + (x - lower[0]) / span * (upper[1] - lower[1]);
}

void CamScript_SplineCamerasByPosition(float* p0, float* p1, float* p2, float* p3, float t, float* out) {
    const float T[4] = {1.0f, t, t * t, t * t * t};
    float w[4];
    UVecFltGC_mat44fltMultiply(CATMULLROMMATRIX, T, w);
    for (int k = 0; k < 3; ++k) out[k] = w[0] * p0[k] + w[1] * p1[k] + w[2] * p2[k] + w[3] * p3[k];
}

float CamScript_fGetPartialDistanceBetweenSplinePoints(float tEnd, float* p0, float* p1, float* p2,
                                                       float* p3) {
    float prev[3] = {p1[0], p1[1], p1[2]};
    float t = 0.0f;
    float length = 0.0f;
    for (int step = 0; step < 200; ++step) {
        t += 0.005f;
        if (t > tEnd) t = tEnd;
        float p[3];
        CamScript_SplineCamerasByPosition(p0, p1, p2, p3, t, p);
        const float dx = p[0] - prev[0], dy = p[1] - prev[1], dz = p[2] - prev[2];
        length += ClampedSqrt(dx * dx + dy * dy + dz * dz);
        prev[0] = p[0];
        prev[1] = p[1];
        prev[2] = p[2];
        if (t == tEnd) break;
    }
    return length;
}

float CamScript_fGetDistanceBetweenSplinePoints(float* p0, float* p1, float* p2, float* p3) {
    return CamScript_fGetPartialDistanceBetweenSplinePoints(1.0f, p0, p1, p2, p3);
}

float CamUtils_fGetDistanceBetweenSplinePoints(float* p0, float* p1, float* p2, float* p3) {
    return CamScript_fGetPartialDistanceBetweenSplinePoints(1.0f, p0, p1, p2, p3);
}

void CamScript_SplineCamerasByPositionAndLook(float* p0, float* p1, float* p2, float* p3, float* l0,
                                              float* l1, float* l2, float* l3, float fovStart, float fovEnd,
                                              float t, float* outPos, float* outLook, float* outFov) {
    CamScript_SplineCamerasByPosition(p0, p1, p2, p3, t, outPos);
    float A[3], B[3], C[3];
    for (int k = 0; k < 3; ++k) {
        A[k] = FoldNear(l1[k], l0[k]);
        B[k] = FoldNear(l2[k], A[k]);
        C[k] = FoldNear(l3[k], B[k]);
    }
    CamScript_SplineCamerasByPosition(l0, A, B, C, t, outLook);
    *outFov = fovStart + t * (fovEnd - fovStart);
}

float CamScript_GetFlybyTimeStep(float entrySpeed, float speed, float duration, float rampShare, float time,
                                 float dt) {
    if (dt == 0.0f) return 0.0f;
    // A leg that does not move (or moves backwards) has no speed to ramp to: the clock runs at dt.
    if (!(speed > 0.0f)) return dt;
    const float rampTime = rampShare * duration;
    if (rampShare == 0.0f || time >= rampTime || !(rampTime > 0.0f)) return dt;
    const float now = entrySpeed + (time / rampTime) * (speed - entrySpeed);
    return dt * now / speed;
}
