// Small stateless geometry routines of the camera-script engine: the arc between two camera positions
// around a centre, the point at a distance between two points with a sideways offset, the evaluation of a
// fly-by timing curve, the uniform Catmull-Rom spline through four camera points with its length, the
// spline of position, look values and field of view together, and the time step of a fly-by leg whose
// speed ramps up. Vectors are x, y, z floats in yards (y up); angles are radians measured in the
// horizontal plane as atan2(z, x). Nothing is kept between calls.
#pragma once

#include <cstdint>

// The direction of an arc: 0 the shorter way (only a gap of more than half a turn upwards is corrected),
// 1 always with decreasing angle, 2 (or any other value) always with increasing angle.
enum CameraArcMode_e : int32_t {
    CAMARC_SHORTEST = 0,
    CAMARC_DECREASING = 1,
    CAMARC_INCREASING = 2,
};

// One cubic Hermite piece of a timing curve, in the plane x = fraction of the route's time,
// y = fraction of its length.
struct CurveSegment {
    float m_Start[2];
    float m_End[2];
    float m_StartTangent[2];
    float m_EndTangent[2];
    uint8_t m_Bytes[2];  // carried, not read here
    uint8_t m_Pad[2];
};
static_assert(sizeof(CurveSegment) == 36);

constexpr int32_t kCurveMaxSegments = 20;

// A fly-by timing curve: a 16-byte head and room for 20 segments, which follow each other in increasing
// x from 0 to 1.
struct Curve {
    uint32_t m_Carried;
    int32_t m_RouteId;
    float m_Duration;  // seconds
    int32_t m_NumSegments;
    CurveSegment m_Segments[kCurveMaxSegments];
};
static_assert(sizeof(Curve) == 16 + 20 * 36);

// The point at weight t (0 to 1) on the arc from `from` to `to` around `centre`: angle and horizontal
// distance blend linearly, the height follows the straight line from `from` to `to`.
void CamUtils_vCalcArcPosition(float* from, float* to, float* centre, float t, CameraArcMode_e mode,
                               float* out);

// The point `dist` along from a towards b (yards, or with `percent` set a fraction of the way), moved
// `side` yards at right angles in the horizontal plane. Without `useHeight` the direction is horizontal.
// Returns 1 when the side offset was applied; 0 with `out` untouched when a and b coincide, and 0 with no
// offset when the direction is vertical.
uint8_t CamUtils_vGetPositionBetweenTwoPoints(float* a, float* b, float dist, float side,
                                              unsigned char useHeight, unsigned char percent, float* out);

// The curve's y at x, or -1.0 for a null curve, an x outside 0 to 1, a segment count outside 1 to 20, or
// an x that no segment contains.
float CamScript_fEvaluateCurve(Curve* curve, float x);

// The Catmull-Rom point at t of the segment from p1 (t = 0) to p2 (t = 1); t is not clamped.
void CamScript_SplineCamerasByPosition(float* p0, float* p1, float* p2, float* p3, float t, float* out);

// The length of the Catmull-Rom segment from t = 0 to `tEnd`, in chords of 0.005 in t (at most 200, so a
// `tEnd` above 1 is measured up to 1).
float CamScript_fGetPartialDistanceBetweenSplinePoints(float tEnd, float* p0, float* p1, float* p2,
                                                       float* p3);
// The whole segment's length; the two names are interchangeable.
float CamScript_fGetDistanceBetweenSplinePoints(float* p0, float* p1, float* p2, float* p3);
float CamUtils_fGetDistanceBetweenSplinePoints(float* p0, float* p1, float* p2, float* p3);

// Position, look values and field of view at t: the position is splined, the look values are taken as
// angles, made continuous by whole turns and splined, the field of view blends linearly.
void CamScript_SplineCamerasByPositionAndLook(float* p0, float* p1, float* p2, float* p3, float* l0,
                                              float* l1, float* l2, float* l3, float fovStart, float fovEnd,
                                              float t, float* outPos, float* outLook, float* outFov);

// The chain-time step of a fly-by leg whose speed ramps from `entrySpeed` to `speed` over the share
// `rampShare` of its `duration`, at `time` seconds into the leg: dt at full speed, less while ramping.
float CamScript_GetFlybyTimeStep(float entrySpeed, float speed, float duration, float rampShare, float time,
                                 float dt);
