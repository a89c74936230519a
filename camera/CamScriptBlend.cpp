// The blend families of the camera-script runner: the arc side, the fixed-target blend, the circle, the
// spline through the chain's links, the swing-to-ball-flight blend and the two blends driven by the
// ball's progress.
#include <algorithm>
#include <cmath>

#include "camera/CamGolfer.h"
#include "camera/CamPlacement.h"
#include "camera/CamUtils.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "core/UNetwork.h"
#include "course/SoftFocus.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "graphics/ViewController.h"
#include "hud/GameEffects.h"

namespace {

float Len3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A vector of length 0 is left as it is rather than divided by 0, so a caller can get a zero
// vector back instead of a unit one.
void Normalise3(float* v) {
    const float l = Len3(v);
    if (l > 0.0f)
        for (int k = 0; k < 3; ++k) v[k] /= l;
}

float Dist3(const float* a, const float* b) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return Len3(d);
}

// Overwrites both stored look-at points, working from m_CurPos and m_NextPos, so those two must
// already hold this frame's positions. A caller that needs the older look-at points has to read
// them before this call.
void BothLookAts(CameraScriptSettings_t* s, PlayerNumber_t player, float dt, float* prevPos) {
    CamScript_GetLookAtPoint(s->m_pCurLink, player, s->m_CurLookAt, s->m_CurPos, s, dt, prevPos);
    CamScript_GetLookAtPoint(s->m_pNextLink, player, s->m_NextLookAt, s->m_NextPos, s, dt, prevPos);
}

// w is not clamped here: 0 gives a, 1 gives b, and a value outside that range overshoots. All four
// components are blended, so the fourth of a position follows along too.
void Mix4(const float* a, const float* b, float w, float* out) {
    for (int k = 0; k < 4; ++k) out[k] = a[k] + w * (b[k] - a[k]);
}

bool InsideAnyOOB(const float* p) {
    // With no networks every point counts as inside. CamScript_PickArcDirection then sees both
    // sides as equal and favours neither.
    if (Ter_NumOOBNetworks <= 0) return true;
    for (int32_t i = 0; i < Ter_NumOOBNetworks; ++i) {
        const TNetwork* n = Ter_GetOOBNetwork(i);
        if (n && wn_PnPoly(p, n, n->count.get()) != 0) return true;
    }
    return false;
}

// The four control points of the spline segment through the current link: positions and look-at
// points of the predecessor, the link, the successor and the successor's successor.
void ControlPoints(CameraScriptSettings_t* s, PlayerNumber_t player, float* lookAt, float p[4][4], float l[4][4]) {
    CameraChainLink* cur = s->m_pCurLink;
    CameraChainLink* links[4];
    links[1] = cur;
    // At the ends of the chain a missing neighbour is replaced by the nearest link there is, so
    // the spline always has four control points. For the last link, entries 1, 2 and 3 are all
    // that link.
    links[0] = cur->m_pPrev ? cur->m_pPrev : cur;
    links[2] = cur->m_pNext ? cur->m_pNext : cur;
    links[3] = links[2]->m_pNext ? links[2]->m_pNext : links[2];
    for (int i = 0; i < 4; ++i) {
        // Both calls below are handed l[i], so it starts from the caller's look-at point, or from
        // zeros when there is none.
        for (int k = 0; k < 4; ++k) l[i][k] = lookAt ? lookAt[k] : 0.0f;
        CamScript_ProcessScript(links[i], player, s, p[i], 0.0f, l[i], p[i]);
        // The position has to be worked out first, because the look-at request is made for a
        // camera standing at p[i].
        CamScript_GetLookAtPoint(links[i], player, l[i], p[i], s, 0.0f, p[i]);
    }
}

float ViewFov(PlayerNumber_t player) {
    const int32_t view = CamWorld_PlayerMainView(player);
    if (view < 0 || view >= VC_NUM_VIEWS || !gViewControllers[view].spRenderCtx ||
        !gViewControllers[view].spRenderCtx->spCamera)
        return 0.0f;
    return gViewControllers[view].spRenderCtx->spCamera->fFieldOfView;
}

// Progress f = 1 - remaining / whole; 1 when the whole distance is 0.
float Progress(float remaining, float whole) {
    if (!(whole > 0.0f)) return 1.0f;
    return 1.0f - remaining / whole;
}

// Shared end of the two blends driven by the ball. m_InterpTime is used here as the share of
// progress at which the blend is complete, not as seconds: with 0.8, a progress f of 0.4 gives p =
// 0.5, and anything from 0.8 up gives 1.
void PercentBlend(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s, float dt,
                  float* prevPos, float f) {
    float p = s->m_InterpTime > 0.0f ? f / s->m_InterpTime : 1.0f;
    // This test must come before the clamp, since std::clamp would let a NaN through and it would
    // spread into the position and the stored percentage.
    if (!std::isfinite(p)) p = 1.0f;
    p = std::clamp(p, 0.0f, 1.0f);
    // The blend only moves forward: if the ball rolls back and p drops from 0.6 to 0.5, the stored
    // 0.6 is used again. m_LerpPercent therefore has to be low when a blend starts, or the camera
    // begins part of the way along.
    p = std::max(p, s->m_LerpPercent);
    s->m_LerpPercent = p;
    Mix4(s->m_CurPos, s->m_NextPos, p, pos);
    BothLookAts(s, player, dt, prevPos);
    Mix4(s->m_CurLookAt, s->m_NextLookAt, p, lookAt);
    CamScript_LensStep(s, player, p);
}

}  // namespace

void CamScript_PickArcDirection(CameraScriptSettings_t* s, float* lookAt, float dt, PlayerNumber_t player,
                                float* prevPos) {
    if (s->m_InterpType == CAMINTERP_ARC_HANDED || s->m_InterpType == CAMINTERP_ARC_HANDED_REVERSE) {
        // In mode 3 the golfer's hand is not asked for and the right-handed side is used.
        const bool left = gg.mode != 3 && CamGolfer_LeftHanded(player);
        const bool reverse = s->m_InterpType == CAMINTERP_ARC_HANDED_REVERSE;
        // Reverse swaps the side for either hand: left-handed alone or reverse alone gives
        // increasing, while both together or neither gives decreasing.
        s->m_ArcMode = (left != reverse) ? CAMARC_INCREASING : CAMARC_DECREASING;
        return;
    }
    float cur[4], next[4];
    for (int k = 0; k < 4; ++k) cur[k] = next[k] = lookAt ? lookAt[k] : 0.0f;
    CamScript_GetLookAtPoint(s->m_pCurLink, player, cur, s->m_CurPos, s, dt, prevPos);
    CamScript_GetLookAtPoint(s->m_pNextLink, player, next, s->m_NextPos, s, dt, prevPos);
    float c[4], m1[4] = {}, m2[4] = {};
    // The two trial arcs turn about the point halfway between the two look-at points. These are
    // kept in locals, so the stored m_CurLookAt and m_NextLookAt are not changed by picking a
    // side.
    Mix4(cur, next, 0.5f, c);
    CamUtils_vCalcArcPosition(s->m_CurPos, s->m_NextPos, c, 0.5f, CAMARC_DECREASING, m1);
    CamUtils_vCalcArcPosition(s->m_CurPos, s->m_NextPos, c, 0.5f, CAMARC_INCREASING, m2);
    const bool in1 = InsideAnyOOB(m1), in2 = InsideAnyOOB(m2);
    // Only the midpoint of each arc is tested, not the whole path. A side is forced when exactly
    // one midpoint lies inside a network; when both or neither do, the shorter way is taken.
    s->m_ArcMode = in1 && !in2 ? CAMARC_DECREASING : in2 && !in1 ? CAMARC_INCREASING : CAMARC_SHORTEST;
}

// Moves the position in a straight line but turns the view direction through an angle, so the turn
// follows the weight evenly. Blending the two look-at points directly would make it speed up and
// slow down.
void CamScript_LerpFixedTargetCameras(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s,
                                      float dt, float* prevPos) {
    const float w = CamScript_EasedWeight(s);
    Mix4(s->m_CurPos, s->m_NextPos, w, pos);
    // Both distances use the look-at points stored before this call, because BothLookAts
    // overwrites them just below. The directions a and b use the refreshed ones.
    const float dCur = Dist3(s->m_CurPos, s->m_CurLookAt);
    const float dNext = Dist3(s->m_NextPos, s->m_NextLookAt);
    BothLookAts(s, player, dt, prevPos);
    float a[3], b[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = s->m_CurLookAt[k] - s->m_CurPos[k];
        b[k] = s->m_NextLookAt[k] - s->m_NextPos[k];
    }
    Normalise3(a);
    Normalise3(b);
    // Turn a towards b by w of the angle between them (about their common normal).
    const float cosAngle = std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0f, 1.0f);
    const float angle = std::acos(cosAngle) * w;
    // The cross product gives the axis of the turn. When a and b point the same way it is zero and
    // stays zero through Normalise3; the angle is then 0 as well, so the formula below returns a
    // unchanged.
    float axis[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    Normalise3(axis);
    const float c = std::cos(angle), sn = std::sin(angle);
    const float kDotA = axis[0] * a[0] + axis[1] * a[1] + axis[2] * a[2];
    const float kCrossA[3] = {axis[1] * a[2] - axis[2] * a[1], axis[2] * a[0] - axis[0] * a[2],
                              axis[0] * a[1] - axis[1] * a[0]};
    float dir[3];
    // Rodrigues' rotation formula: a turned about the unit axis by the given angle.
    for (int k = 0; k < 3; ++k) dir[k] = a[k] * c + kCrossA[k] * sn + axis[k] * kDotA * (1.0f - c);
    Normalise3(dir);
    // The look-at point is put back at a blended distance along the new direction: from 10 to 30
    // with w = 0.25 it lies 15 in front of the camera.
    const float d = dCur + w * (dNext - dCur);
    for (int k = 0; k < 3; ++k) lookAt[k] = pos[k] + dir[k] * d;
    lookAt[3] = pos[3];
    CamScript_LensStep(s, player, w);
}

void CamScript_CircleCameras(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s, float dt,
                             float* prevPos) {
    // The weight is doubled and folded, so the camera reaches the next position at half time and
    // is back at the start at the end. A weight of 0.25 gives c = 0.5 and f = 0.5; a weight of
    // 0.75 gives c = 1.5 and again f = 0.5.
    const float c = 2.0f * CamScript_EasedWeight(s);
    const float f = c <= 1.0f ? c : 2.0f - c;
    BothLookAts(s, player, dt, prevPos);
    Mix4(s->m_CurLookAt, s->m_NextLookAt, f, lookAt);
    // The direction flips at half time so that the way back runs along the other side and closes
    // the circle. With one fixed direction the camera would retrace its path.
    s->m_ArcMode = c < 1.0f ? CAMARC_DECREASING : CAMARC_INCREASING;
    CamUtils_vCalcArcPosition(s->m_CurPos, s->m_NextPos, lookAt, f, s->m_ArcMode, pos);
    CamScript_LensStep(s, player, f);
}

// Finds the point at the share u of the segment's length, not at the spline parameter u, so equal
// steps of u cover equal distances. m_FlybyInfo carries the parameter reached, the distance
// travelled and the length from call to call.
void CamScript_GetSplineInformation(float u, float dt, CameraScriptSettings_t* s, float* pos, float* lookAt,
                                    float* fov, PlayerNumber_t player) {
    (void)dt;
    if (!s->m_pCurLink) return;
    float p[4][4], l[4][4];
    ControlPoints(s, player, lookAt, p, l);
    CameraScript_t* cur = CamScript_Script(s, s->m_pCurLink);
    CameraScript_t* nxt = CamScript_Script(s, s->m_pCurLink->m_pNext ? s->m_pCurLink->m_pNext : s->m_pCurLink);
    const float fovStart = cur ? cur->m_FovStart : ViewFov(player);
    const float fovEnd = nxt ? nxt->m_FovStart : fovStart;
    const float length = CamScript_fGetPartialDistanceBetweenSplinePoints(1.0f, p[0], p[1], p[2], p[3]);
    const float target = u * length;
    // The walk resumes where the last call stopped and only goes forward; a smaller u leaves the
    // camera where it is. Both values must be set back to 0 when a new segment starts, as
    // CamScript_SplineCameras does.
    float t = s->m_FlybyInfo[0], d = s->m_FlybyInfo[1];
    float f = ViewFov(player);
    const auto eval = [&](float at, float* outPos, float* outLook, float* outFov) {
        CamScript_SplineCamerasByPositionAndLook(p[0], p[1], p[2], p[3], l[0], l[1], l[2], l[3], fovStart, fovEnd,
                                                 at, outPos, outLook, outFov);
    };
    float last[4] = {}, lastLook[4] = {};
    eval(t, last, lastLook, &f);
    if (target > 0.0f && d < target) {
        const float step = 0.005f;
        float tLo = t, dLo = d, cur4[4] = {}, look4[4] = {};
        float tHi = t, dHi = d;
        // Adds up short chords in parameter steps of 0.005, at most about 200 for a whole segment.
        // If the chords sum to slightly less than the target, the walk ends at t = 1 instead.
        while (d < target && t < 1.0f) {
            tLo = t;
            dLo = d;
            const float tn = std::min(t + step, 1.0f);
            eval(tn, cur4, look4, &f);
            const float nd = d + Dist3(last, cur4);
            t = tn;
            d = nd;
            tHi = t;
            dHi = d;
            // On the step that reaches the target, last is left at the point for tLo, because the
            // halvings below measure their distances from there.
            if (d < target) std::copy(cur4, cur4 + 4, last);
        }
        if (d >= target) {
            // Narrow the last step by four halvings, then interpolate the parameter by distance.
            float dAtLo = dLo;
            for (int k = 0; k < 4; ++k) {
                const float mid = 0.5f * (tLo + tHi);
                eval(mid, cur4, look4, &f);
                const float dm = dLo + Dist3(last, cur4);
                if (dm < target) {
                    tLo = mid;
                    dAtLo = dm;
                } else {
                    tHi = mid;
                    dHi = dm;
                }
            }
            // Example: with 10 travelled at tLo, 12 at tHi and a target of 11, the share is 0.5
            // and t lands midway between them. Equal distances give 0 rather than a division by 0.
            const float share = dHi != dAtLo ? (target - dAtLo) / (dHi - dAtLo) : 0.0f;
            t = std::isfinite(share) ? tLo + (tHi - tLo) * std::clamp(share, 0.0f, 1.0f) : tLo;
            d = target;
        }
    }
    float look4[4] = {};
    eval(t, pos, look4, &f);
    for (int k = 0; k < 3; ++k) lookAt[k] = look4[k];
    if (fov) *fov = f;
    s->m_FlybyInfo[0] = t;
    s->m_FlybyInfo[1] = d;
    s->m_FlybyInfo[2] = length;
    // CamScript_SplineCameras reads m_pNextLink right after this call to blend focus and roll, so
    // it has to be set here.
    s->m_pNextLink = s->m_pCurLink->m_pNext;
}

void CamScript_SplineCameras(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s, float dt,
                             float* prevPos) {
    (void)prevPos;
    if (!s->m_pCurLink) return;
    const float T = CameraTuning_Get().m_SplineRampTime;
    // A time of exactly 0 marks the start of a segment: the distance walk is reset, and length,
    // speed and duration are worked out once for the frames that follow.
    if (s->m_Time == 0.0f) {
        s->m_FlybyInfo[0] = s->m_FlybyInfo[1] = 0.0f;
        float p[4][4], l[4][4];
        ControlPoints(s, player, lookAt, p, l);
        const float length = CamUtils_fGetDistanceBetweenSplinePoints(p[0], p[1], p[2], p[3]);
        s->m_FlybyInfo[2] = length;
        s->m_SplineSpeed = s->m_InterpTime > 0.0f ? length / s->m_InterpTime : 0.0f;
        // A segment that continues a spline starts at the speed the previous one ended with and
        // ramps to its own over T seconds. A first segment has no ramp.
        const bool continued = s->m_pCurLink->m_InterpType == CAMINTERP_SPLINE && s->m_pCurLink->m_pPrev;
        // A segment of length 0 (or speed 0) has no stretch.
        if (continued && s->m_InterpTime > T && s->m_SplineSpeed > 0.0f) {
            // The duration is changed so that ramp plus steady part cover exactly the length. With
            // length 100, duration 10, entry speed 6 and T = 2, the speed is 10, the ramp covers
            // 16, the other 84 take 8.4, and the new duration is 10.4.
            s->m_InterpTime = T + (length - T * 0.5f * (s->m_SplineSpeed + s->m_SplineEntrySpeed)) / s->m_SplineSpeed;
        } else if (!continued) {
            s->m_SplineEntrySpeed = s->m_SplineSpeed;
        }
    }
    const float t = s->m_Time, v = s->m_SplineSpeed, e = s->m_SplineEntrySpeed, L = s->m_FlybyInfo[2];
    float u;
    if (t >= s->m_InterpTime) {
        u = 1.0f;
        // Hands this segment's speed on as the entry speed of the next one.
        s->m_SplineEntrySpeed = v;
    } else if (v == e) {
        u = s->m_InterpTime > 0.0f ? t / s->m_InterpTime : 1.0f;
    } else if (!(L > 0.0f)) {
        u = 1.0f;
    } else if (t > T) {
        // Ramp distance plus steady travel. In the example above, t = 5 gives (16 + 30) / 100 =
        // 0.46, and t = 10.4 gives exactly 1.
        u = (T * 0.5f * (v + e) + v * (t - T)) / L;
    } else {
        // Distance under constant acceleration from e to v. In the same example t = 1 gives (6 +
        // 1) / 100 = 0.07, and t = 2 gives 0.16, which meets the steady branch without a jump.
        u = (e * t + 0.5f * (v - e) * t * t / T) / L;
    }
    u = std::clamp(u, 0.0f, 1.0f);
    float fov = 0.0f;
    CamScript_GetSplineInformation(u, dt, s, pos, lookAt, &fov, player);
    CamScript_SetViewFov(s, player, fov + GameEffects_FieldOfViewChange());
    const CameraScript_t* cur = CamScript_Script(s, s->m_pCurLink);
    const CameraScript_t* next = CamScript_Script(s, s->m_pNextLink);
    if (cur) {
        if (!next) next = cur;
        const auto mix = [u](float x, float y) { return x + u * (y - x); };
        DF_vSetOnByPercent(player, mix(cur->m_DofPercent, next->m_DofPercent));
        s->m_Roll = mix(cur->m_Roll, next->m_Roll);
    }
}

// Holds the swing position until the ball has covered the share m_ModeValue1 of its way to the
// estimated landing point, then chases the next position. The look-at point is blended by time
// while holding and taken from the next link once chasing.
void CamScript_LerpSwingToBallFlightCameras(PlayerNumber_t player, float* pos, float* lookAt,
                                            CameraScriptSettings_t* s, float dt, float* prevPos) {
    const float w = CamScript_EasedWeight(s);
    bool early = w <= 0.5f;
    float ball[4] = {}, launch[4] = {};
    CamWorld_BallPosition(player, ball);
    if (player >= 0 && player < 4)
        for (int k = 0; k < 4; ++k) launch[k] = GetGamePlayerCoreShotInfo(player)->ball.launchPoint[k];
    const float f = Progress(Dist3(s->m_LandingEstimate, ball), Dist3(s->m_LandingEstimate, launch));
    if (f < s->m_ModeValue1) {
        for (int k = 0; k < 4; ++k) pos[k] = s->m_CurPos[k];
        // Kept up to date while holding, so the chase starts with a valid previous target.
        for (int k = 0; k < 4; ++k) s->m_BlendPos[k] = s->m_NextPos[k];
    } else {
        for (int k = 0; k < 4; ++k) s->m_CurPos[k] = prevPos[k];
        early = false;
        const float updates = GameEffects_BallUpdatesThisFrame(player);
        // In a frame without a ball update, pos and lookAt stay as they were passed in. The camera
        // thus moves in step with the ball and does not creep towards a target that stood still.
        if (updates < 1.0f) return;
        const float chase = CameraTuning_Get().m_FlightChase;
        if (updates < 2.0f) {
            for (int k = 0; k < 3; ++k) pos[k] += (s->m_NextPos[k] - pos[k]) * chase;
        } else {
            // Two or more updates are treated as two chase steps, the first aimed halfway between
            // the old and the new target. From 0, with the target going from 0 to 10 and a chase
            // of 0.5, the camera reaches 2.5 and then 6.25.
            for (int k = 0; k < 3; ++k) {
                const float mid = 0.5f * (s->m_BlendPos[k] + s->m_NextPos[k]);
                pos[k] += (mid - pos[k]) * chase;
                pos[k] += (s->m_NextPos[k] - pos[k]) * chase;
            }
        }
        for (int k = 0; k < 4; ++k) s->m_BlendPos[k] = s->m_NextPos[k];
    }
    if (early) {
        BothLookAts(s, player, dt, prevPos);
        // The weight is doubled so that this blend is complete at w = 0.5, just where the other
        // branch takes over with the next link's look-at point.
        Mix4(s->m_CurLookAt, s->m_NextLookAt, std::min(2.0f * w, 1.0f), lookAt);
    } else {
        CamScript_GetLookAtPoint(s->m_pNextLink, player, s->m_NextLookAt, s->m_NextPos, s, dt, prevPos);
        for (int k = 0; k < 4; ++k) lookAt[k] = s->m_NextLookAt[k];
    }
}

void CamScript_LerpPercentOfFlightCameras(PlayerNumber_t player, float* pos, float* lookAt,
                                          CameraScriptSettings_t* s, float dt, float* prevPos) {
    float ball[4] = {}, launch[4] = {};
    CamWorld_BallPosition(player, ball);
    if (player >= 0 && player < 4)
        for (int k = 0; k < 4; ++k) launch[k] = GetGamePlayerCoreShotInfo(player)->ball.launchPoint[k];
    const float f = Progress(Dist3(s->m_LandingEstimate, ball), Dist3(s->m_LandingEstimate, launch));
    PercentBlend(player, pos, lookAt, s, dt, prevPos, f);
}

void CamScript_LerpPercentToPinCameras(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s,
                                       float dt, float* prevPos) {
    // Without terrain data, a game manager or a player from 0 to 3 the progress stays 0, so a
    // blend with a positive m_InterpTime rests at the percentage already stored.
    float f = 0.0f;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (tgd && GameMgr() && player >= 0 && player < 4) {
        IGameData* d = GameMgr()->GetGameData();
        const int32_t roundHole = d->GetCurrentHoleIndex();
        int32_t flag = roundHole >= 0 && roundHole < kRoundHoles ? d->GetFlagPositionIndex(roundHole) : 0;
        if (flag < 0 || flag > 3) flag = 0;
        float cup[2] = {tgd->Cups[flag][0].get(), tgd->Cups[flag][2].get()};
        const float* ball = GetGamePlayerCoreShotInfo(player)->ball.position;
        const float* launch = GetGamePlayerCoreShotInfo(player)->ball.launchPoint;
        // Measured in plan from x and z only, so height differences between ball, launch point and
        // cup do not count. With 150 from launch to cup and 30 still to go, the progress is 0.8.
        const float rem = std::hypot(cup[0] - ball[0], cup[1] - ball[2]);
        const float whole = std::hypot(cup[0] - launch[0], cup[1] - launch[2]);
        f = Progress(rem, whole);
    }
    PercentBlend(player, pos, lookAt, s, dt, prevPos, f);
}
