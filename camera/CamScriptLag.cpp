// The hand-held feel of the golf cameras: the look-at point follows its target, the flying ball and the
// aim marker with lag, and a shoulder shake rides on top of it.
#include <algorithm>
#include <cmath>

#include "camera/CamGolfer.h"
#include "camera/CamPlacement.h"
#include "camera/CamVec.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "core/Misc.h"
#include "game/GameFlowNeighbours.h"
#include "game/GamePlayer.h"
#include "hud/GameEffects.h"

using namespace camvec;

namespace {

// Moves a look-at point part of the way to its goal on each call, so that repeated calls make up
// the lag; the caller owns the point and passes it in again next frame. The followers share one
// pattern: put the script's look offsets on the goal, measure the gap, close a share of it. The
// aim marker's follower turns about the camera, the other two move the point along the gap. The
// shake is worked out apart, as an offset for the caller to add.
constexpr float kSixtyDegrees = 1.0471976f;
// The look-at point follows a ball at most this far away as if it were this far.
constexpr float kBallLagMaxDistance = 1000.0f;
// The fairway camera never looks down more steeply than this slope.
constexpr float kLookDownSlope = -0.2f;
constexpr float kLowBallAltitude = 0.15f;
// Length of the ramp from the reduced vertical follow factor to the full one: a ball at altitude
// 5.15 is (5.15 - 0.15) / 10, so half way between the two.
constexpr float kLowBallRange = 10.0f;

const CameraTuningVars_t& T() {
    return CameraTuning_Get();
}

PhysicsBall_t* Ball(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? &GetGamePlayerCoreShotInfo(player)->ball : nullptr;
}

// A uniform value in [0, 1) from a random stream.
float Uniform(eRandomType stream) {
    return float(Misc_RandFunc(stream) >> 8) * (1.0f / 16777216.0f);
}

// Snap on the first frame of a blend into the link whose script is lagged.
bool Snaps(CameraScriptSettings_t* s, CameraScript_t* script, bool linkOwnType) {
    if (!s || !s->m_pNextLink || s->m_Time != 0.0f) return false;
    const int32_t type = linkOwnType ? int32_t(s->m_pNextLink->m_InterpType) : int32_t(s->m_InterpType);
    // CamScript_Script hands out the address of the controller's working copy, so comparing
    // pointers tells whether the caller's script belongs to the next link.
    return type != CAMINTERP_CUT && script == CamScript_Script(s, s->m_pNextLink);
}

}  // namespace

void CamScript_ApplyLookOffsets(const CameraScript_t* script, PlayerNumber_t player, const float* camPos, float* p,
                                bool handed) {
    if (!script) return;
    p[1] += script->m_LookParam2;
    float d[3], n[3];
    Sub(p, camPos, d);
    if (Unit(d, n) == 0.0f) return;
    float side = script->m_LookParam;
    if (handed && !CamWorld_FrontEnd() && CamGolfer_LeftHanded(player)) side = -side;
    // The shift runs along the horizontal (-n.z, n.x): with the camera at the origin, a point at
    // (0, 0, 10) and a side of 2 give (-2, 0, 10). It shrinks as the view gets steeper.
    p[0] += -side * n[2];
    p[2] += side * n[0];
}

void CameraScript_LagTargetPoint(PlayerNumber_t player, float* lookAt, float* camPos, float* target, float dt,
                                 CameraScript_t* script, CameraScriptSettings_t* s, float keepFraction) {
    if (!script || !s || !lookAt || !camPos || !target) return;
    const bool matrixCam = gGolfCamManager && gGolfCamManager->m_bMatrixCam;
    if (GameEffects_BallUpdatesThisFrame(player) == 0 && !matrixCam) return;
    const CameraTuningVars_t& t = T();
    // Time as a number of frames, which makes m_Value70 and m_Value74 shares of the gap closed per
    // frame.
    const float f = dt * GLOBALS_GetFramesPerSec();
    float p[4];
    Copy4(target, p);
    CamScript_ApplyLookOffsets(script, player, camPos, p, true);
    const float dx = p[0] - lookAt[0], dz = p[2] - lookAt[2];
    const float d = std::sqrt(dx * dx + dz * dz);
    // The slow-down zone widens with the distance and the field of view.
    const float w = t.m_LagDeadZone * Dist(p, camPos) * (script->m_FovStart / kSixtyDegrees);
    float r = script->m_Value70 * f;
    // Inside the zone the share falls in step with the distance: with r 0.1 and w 2, a gap of 4
    // closes by 0.4, a gap of 1 by only 0.05. Being below w means that w is above 0, so the
    // division is defined.
    if (d < w) r = r * d / w;
    if (Snaps(s, script, true)) r = 1.0f;
    lookAt[0] += r * dx;
    lookAt[2] += r * dz;
    const float e = p[1] - lookAt[1];
    float q = script->m_Value74 * f;
    if (std::fabs(e) < w) q = q * std::fabs(e) / w;
    if (Snaps(s, script, false)) q = 1.0f;
    lookAt[1] += q * e;
    if (!s->m_pNextLink || s->m_InterpType == CAMINTERP_CUT)
        CameraScript_KeepPointInView(player, camPos, lookAt, p, s, keepFraction);
}

void CameraScript_LagBallFlight(PlayerNumber_t player, float* lookAt, float* camPos, CameraScript_t* script,
                                CameraScriptSettings_t* s, float dt, float*) {
    const int32_t n = GameEffects_BallUpdatesThisFrame(player);
    PhysicsBall_t* ball = Ball(player);
    if (n <= 0 || !script || !s || !ball || !lookAt || !camPos) return;
    const CameraTuningVars_t& t = T();
    const float frames = dt * GLOBALS_GetFramesPerSec();
    float b[4], s0[4], p[4];
    DynamicCam_GetSmoothBallLocation(s, script, player, b, 0);
    Copy4(s->m_SmoothBallPos, s0);
    const CameraScript_t* cur = CamScript_Script(s, s->m_pCurLink);
    Copy4(b, p);
    for (int32_t i = 1; i <= n; ++i) {
        const float k = float(i) / float(n);
        // The ball's updates of this frame are walked through one by one from the smoothed
        // position s0 to b. With n 2 the goal is half way, then b, and the look-at point takes a
        // lag step towards each.
        for (int c = 0; c < 3; ++c) p[c] = s0[c] + (b[c] - s0[c]) * k;
        const float excess = p[1] - s->m_GroundHeight - script->m_MaxHeight;
        if (excess > 0.0f) p[1] -= t.m_LookHeightPull * excess * CamWorld_RenderFovFactor();
        CamScript_ApplyLookOffsets(script, player, camPos, p, false);
        if (s->m_bFairwayCam && cur) {
            // The fairway camera never looks down more steeply than the limit slope.
            const float g = camPos[1] - cur->m_MinHeight;
            const float c = p[1] - g;
            const float l = HDist(p, camPos);
            if (l > 0.0f && c / l < kLookDownSlope) {
                const float limited = g + kLookDownSlope * l;
                // Near goals get only part of the limit: with g 10, l 20 and a look-down distance
                // of 40 the limit is 6, and a goal at height 2 rises by 4 * 20 / 40 to 4.
                if (l > t.m_LookDownDistance) p[1] = limited;
                else p[1] += (limited - p[1]) * l / t.m_LookDownDistance;
            }
        }
        if ((ball->motionState == 0 || ball->motionState == 1) && !s->m_bFairwayCam)
            CameraScript_KeepPointInView(player, camPos, p, ball->position, s, t.m_LookKeepAngle);
        float d[3];
        Sub(p, lookAt, d);
        const float dist = std::min(Len(d), kBallLagMaxDistance);
        const float r0 = std::clamp(t.m_BallLagRate * dist / t.m_BallLagDistance, 0.0f, 1.0f);
        float r;
        // Starts at 1, a full snap, and falls with the square root of the chain time to r0: a
        // quarter into the ease time with r0 0.2, r is 1 - 0.5 * 0.8 = 0.6.
        if (s->m_ChainTime < t.m_BallLagEaseTime) r = 1.0f - std::sqrt(s->m_ChainTime / t.m_BallLagEaseTime) * (1.0f - r0);
        else r = r0 == 0.0f ? 0.0f : std::min(r0, t.m_BallLagRate);
        // At track time 0 the point does not move at all. CameraScript_InterpToNewScript sets
        // m_TrackTime to 0 when the default swing camera continues, and to m_BallLagVerticalTime
        // for a blend or a cut.
        if (s->m_TrackTime < t.m_BallLagRampTime) r = r * s->m_TrackTime / t.m_BallLagRampTime;
        if (s->m_TrackTime < t.m_BallLagVerticalTime)
            d[1] = d[1] * std::pow(s->m_TrackTime / t.m_BallLagVerticalTime, t.m_BallLagVerticalPower) * frames;
        if (ball->flags & 4u) {
            // After the top of the arc a ball near the ground is followed only partly upwards and down.
            const float a = ball->altitude;
            if (a <= kLowBallAltitude) d[1] *= t.m_BallLagLowFactor;
            else if (a <= kLowBallRange)
                d[1] *= t.m_BallLagLowFactor + (1.0f - t.m_BallLagLowFactor) * (a - kLowBallAltitude) / kLowBallRange;
        }
        AddScaled(lookAt, d, r, lookAt);
    }
    CameraScript_KeepPointInView(player, camPos, lookAt, s->m_bFairwayCam ? p : ball->position, s, t.m_LookKeepAngle);
}

void CameraScript_LagAimMarker(PlayerNumber_t player, float* lookAt, float* camPos, CameraScript_t* script,
                               float lagFrames, unsigned char keepNear, unsigned char limitDrop, float dropDistance,
                               float verticalLag) {
    if (!lookAt || !camPos || player < 0 || player > 3) return;
    const float frameTime = gg.frameTime;
    if (!(frameTime > 0.0f) || gg.pauseWord != 0) return;
    const CameraTuningVars_t& t = T();
    // A lag of 10 frames closes a tenth of the angle in a step of one frame and a fifth in a step
    // of two; the floor of 1 keeps the turn from overshooting.
    const float k = std::max(lagFrames / (frameTime * GLOBALS_GetFramesPerSec()), 1.0f);
    float target[4];
    CamWorld_TargetPoint(player, target);
    if (script) CamScript_ApplyLookOffsets(script, player, camPos, target, false);
    if (keepNear) {
        // A camera high above a near target does not look straight down.
        float d[3] = {target[0] - camPos[0], 0.0f, target[2] - camPos[2]};
        // The least horizontal distance grows with the camera's height over the target: 10 above,
        // with a near factor of 0.5 and a zoom factor of 1, gives 5, so a target 3 away is pushed
        // out to 5.
        const float m = t.m_AimMarkerNearFactor / CamWorld_MainViewFovFactor(player) * (camPos[1] - target[1]);
        const float l = Len(d);
        if (l < m && l > 0.0f) {
            target[0] = camPos[0] + d[0] / l * m;
            target[2] = camPos[2] + d[2] / l * m;
        }
    }
    if (limitDrop && HDist(camPos, target) > dropDistance && camPos[1] - target[1] > t.m_AimMarkerMaxDrop)
        target[1] = camPos[1] - t.m_AimMarkerMaxDrop;
    float u[3], v[3];
    HDir(camPos, lookAt, u);
    const float l = HDir(camPos, target, v);
    const float a = SafeAcos(Dot(u, v));
    // Turn towards the target about the vertical; the sign follows the shorter way round.
    const float cross = u[2] * v[0] - u[0] * v[2];
    // The arc cosine has no sign, so cross supplies it. Looking along +z with the target along +x,
    // cross is 1 and the turn is -90 / k degrees.
    const float turn = (cross > 0.0f ? -1.0f : 1.0f) * a / k;
    float w[3];
    TurnY(u, turn, w);
    // Only the direction lags; the distance to the target is taken over at once.
    lookAt[0] = camPos[0] + l * w[0];
    lookAt[2] = camPos[2] + l * w[2];
    const float y0 = lookAt[1];
    lookAt[1] = y0 + verticalLag * (target[1] - y0);
}

void CameraScript_CalculateShoulderShake(CameraScript_t* script, float time, float speed, float* out) {
    for (int k = 0; k < 4; ++k) out[k] = 0.0f;
    if (!script) return;
    const float amp = script->m_Value50;
    if (!(amp > 0.0f)) return;
    const float tt = speed < 0.1f ? 0.1f * time : time * speed;
    const float c1 = std::cos(7.0f * tt / 3.0f), c2 = std::cos(5.0f * tt), c3 = std::cos(tt / 5.0f);
    const float c4 = std::cos(9.0f * tt), c5 = std::cos(11.0f * tt);
    const float w = (3.0f + c1 + c2 + c3) / 6.0f;
    const float w2 = w + (w + c4) / 2.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    switch (script->m_Value67) {
        case 1: x = w2; break;
        case 2: y = w2; break;
        case 3: z = w2; break;
        case 4:
            x = w - 0.5f;
            y = (w + c4) / 2.0f - 0.5f;
            z = ((w + c4) / 2.0f + c5) / 2.0f - 0.5f;
            break;
        case 5:
            x = Uniform(RANDOM_ANIM);
            z = Uniform(RANDOM_ANIM);
            break;
        default: break;
    }
    const float scale = amp / T().m_ShakeScale;
    Set(out, x * scale, y * scale, z * scale);
}
