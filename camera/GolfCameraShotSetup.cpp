// The shot set-up camera and the aim geometry around it: the set-up camera's start, the test whether the
// raised camera must step back to see the target over steep ground, the short search for such a point
// (approached a little each frame), the pitch clamp of a view direction, and the start and end points of
// the zoom-to-aim cameras, kept inside the playable area.
#include <cmath>

#include "camera/CamVec.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "course/TerrainGameData.h"
#include "game/GamePlayer.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "shot/PlaceBall.h"
#include "core/UNetwork.h"

namespace {

// Sets where the camera stands and looks around a shot's set-up, working directly on the
// controller's position and look-at point. The set-up start picks a sequence, then a link in it,
// and hands both vectors to the script system. The steep-ground work is split in two: one function
// decides whether stepping back is needed, the other searches along the eye-to-target line and
// keeps its try count in file-level state, so its result depends on earlier calls until the reset.
// The zoom part touches no camera and only fills the caller's two vectors.
constexpr CameraShotState_e kShotStateAddress = 1;
constexpr CameraShotState_e kShotStateSetUp = 2;
constexpr int32_t kPutter = 25;
constexpr float kPuttZoomDistance = 8.5f;
constexpr float kPi = 3.14159265358979f;

// The steep-slope search's memory, shared by all views for the whole run: the count of tries of the last
// search (-1 before the first) and the aim target it was made for.
int32_t sSteepLastCount = -1;
// Has no meaning while the count is -1: the first search fills it without comparing.
float sSteepTarget[3] = {};

TGD_TerrainInfo* Terrain() {
    return Ter_gTerrainGameDataMgr.GetTGD();
}

// Without terrain data the answer is false, so callers treat the line as clear. The hit point is
// thrown away; only the yes or no matters here.
bool GroundBetween(const float* from, const float* to) {
    TGD_TerrainInfo* tgd = Terrain();
    if (!tgd) return false;
    float a[4] = {from[0], from[1], from[2], 1.0f}, b[4] = {to[0], to[1], to[2], 1.0f}, hit[4];
    return Ter_CheckForGroundCollision(tgd, a, b, hit, nullptr, nullptr, nullptr);
}

// Moves `cur` from `from` towards itself by at most `limit`.
void LimitMove(const float* from, float* cur, float limit) {
    // A move of 10 with a limit of 4 is scaled by 0.4 along the same direction. A shorter move
    // stays as it is, so a zero-length move never reaches the division as long as the limit is not
    // negative.
    float d[3];
    camvec::Sub(cur, from, d);
    const float len = camvec::Len(d);
    if (len > limit) camvec::AddScaled(from, d, limit / len, cur);
}

}  // namespace

// Both values go back together, so the next search counts as a first one and gets the full number
// of tries.
void GolfCamera_ResetSteepSlopeSearch() {
    sSteepLastCount = -1;
    sSteepTarget[0] = sSteepTarget[1] = sSteepTarget[2] = 0.0f;
}

int32_t GolfCamera_SteepSlopeLastCount() {
    return sSteepLastCount;
}

void GolfCamera_InitShotSetupCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || player < 0 || player > 3) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    s.m_bFairwayCam = 0;

    // A running address sequence may name its own set-up partner, which is preferred to a fresh
    // choice by lie. The partner must be a different sequence and really be of the set-up state.
    CameraSequence_t* running = cc->m_pSequence;
    CameraSequence_t* alt = running ? running->m_pAltSequence : nullptr;
    if (running && running->m_ShotState == kShotStateAddress && alt && alt != running &&
        alt->m_ShotState == kShotStateSetUp)
        cc->m_pSequence = alt;
    else
        cc->m_pSequence = DynamicCam_ChoosePreFlightSequence(
            player, GetGamePlayerCoreShotInfo(player)->ball.lie, kShotStateSetUp);
    // A failed choice leaves the controller with a null sequence, while the script settings keep
    // running their old link.
    if (!cc->m_pSequence) return;

    CameraInterpType_e type = CAMINTERP_CUT;
    float time = 0.0f, speed = 100.0f, eventTime = 0.0f;
    CameraEvent_e event = CAMEVENT_NONE;
    CameraChainLink* link = DynamicCam_ChooseScriptInSequence(cc->m_pSequence, CAMEVENT_NONE, &type, &time,
                                                              &speed, &event, &eventTime, player);
    if (!link) return;
    // The sequence's blend is kept only out of a settled address camera; anything else cuts.
    const bool fromAddress =
        s.m_pCurLink && s.m_pCurLink->m_ShotState == kShotStateAddress && !s.m_bInterpolating;
    if (!fromAddress) type = CAMINTERP_CUT;
    CameraScript_InterpToNewScript(&s, link, player, cc->m_Pos, cc->m_LookAt, type, time, speed, event,
                                   eventTime);
    // Any fade in progress, whether in or out, restarts as a fade-in, so the new view cannot stay
    // dark.
    if (s.m_FadeState != CAMFADE_NONE) {
        s.m_FadeState = CAMFADE_IN;
        s.m_FadeTime = 0.0f;
    }
}

// Tries up to three tests: the slope from ball to target, ground on the line from camera to
// target, and whether the target sits well inside the screen. Putts never need the step back.
bool GolfCamera_NeedSteepSlopeCam(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || player < 0 || player > 3) return false;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    if (shot->club == kPutter) return false;
    const CameraTuningVars_t& t = CameraTuning_Get();
    float* aim = shot->target;
    const float* ball = shot->ball.position;
    // When switched on, this test decides alone and the two below never run. With dx = 100 and dy
    // = 30 the ratio is 0.3, compared with the uphill limit; dy = -30 gives the same ratio but
    // uses the downhill limit. The check on dx keeps the division from blowing up.
    if (t.m_bSteepSlopeCheck) {
        const float dx = aim[0] - ball[0], dy = aim[1] - ball[1];
        if (std::fabs(dx) < 0.000001f) return false;
        const float slope = std::fabs(dy / dx);
        return slope >= (dy > 0.0f ? t.m_SteepUphillLimit : t.m_SteepDownhillLimit);
    }
    if (t.m_bSteepGroundCheck && GroundBetween(cc->m_Pos, aim)) return true;

    // Is the target on screen in the player's view?
    const RC_SRenderCtx* ctx = ViewController_GetRenderContext(CamWorld_PlayerMainView(player));
    // With no view to test against, the target counts as not visible.
    if (!ctx) return true;
    // aim points into the shot record itself, so this changes the stored target. The 1 makes the
    // matrix's translation row count in the product below.
    aim[3] = 1.0f;
    float p[4];
    for (int c = 0; c < 4; ++c) {
        p[c] = 0.0f;
        for (int k = 0; k < 4; ++k) p[c] += aim[k] * ctx->ViewProjMtx[k][c];
    }
    float x = p[0], y = p[1];
    const float w = p[3];
    if (std::fabs(w) > 0.0001f) {
        x /= w;
        y /= w;
    } else {
        // Near-zero w would make the division explode, so x and y are scaled by the reciprocal of
        // the 0.0001 threshold instead, keeping the sign of w.
        const float k = w < 0.0f ? -10000.0f : 10000.0f;
        x *= k;
        y *= k;
    }
    // Maps -1..1 to 0..1, and the target must keep a tenth of the screen clear on each side. An x
    // of 0.7 gives 0.85 and passes; 0.9 gives 0.95 and fails. A target with w of zero or above is
    // never in view.
    const float sx = 0.5f * (1.0f + x), sy = 0.5f * (1.0f + y);
    const bool inView = w < 0.0f && sx > 0.1f && sx < 0.9f && sy > 0.1f && sy < 0.9f;
    return !inView;
}

// Each call repeats the search from the starting distance, then lets the camera move only part of
// the way to the result. It is meant to be called frame after frame, with the last try count
// steering how far the next search goes.
void GolfCamera_ComputeSteepSlopeCamVectors(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || player < 0 || player > 3) return;
    const CameraTuningVars_t& t = CameraTuning_Get();
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const float* target = shot->target;
    const float* ball = shot->ball.position;

    int32_t limit;
    // A first search may use all tries. A target that moved by more than about 0.32 (squared
    // distance over 0.1) allows one try more than last time, up to the tuning limit; an unchanged
    // target gets no more than last time.
    if (sSteepLastCount < 0) {
        camvec::Copy3(target, sSteepTarget);
        limit = t.m_SteepIterations;
    } else {
        float d[3];
        camvec::Sub(target, sSteepTarget, d);
        if (camvec::Dot(d, d) > 0.1f) {
            camvec::Copy3(target, sSteepTarget);
            limit = std::min(sSteepLastCount + 1, t.m_SteepIterations);
        } else {
            limit = sSteepLastCount;
        }
    }
    // At least two tries are needed so that one blocked point can still be followed by a step
    // back.
    limit = std::max(limit, 2);

    float eye[3], dir[3], cam[3], pos0[3], look0[3];
    camvec::Set(eye, ball[0] + t.m_SteepEyeOffsetX, ball[1] + t.m_SteepEyeOffsetY, ball[2]);
    float toTarget[3];
    camvec::Sub(target, eye, toTarget);
    camvec::Unit(toTarget, dir);
    const bool uphill = target[1] > eye[1];
    float dist = t.m_SteepStartDistance;
    camvec::AddScaled(eye, dir, -dist, cam);
    // Saved before the loop overwrites both vectors with trial values; the move limits at the end
    // measure from here.
    camvec::Copy3(cc->m_Pos, pos0);
    camvec::Copy3(cc->m_LookAt, look0);

    RC_SRenderCtx* ctx =
        RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
    bool clear = false, done = false;
    int32_t i = 0;
    for (; !done && i < limit; ++i) {
        // Keeps the trial point above the ball's height, since stepping back from an uphill target
        // lowers it.
        cam[1] = std::max(cam[1], ball[1] + 0.1f);
        camvec::Copy3(cam, cc->m_Pos);
        camvec::Copy3(target, cc->m_LookAt);
        if (ctx && ctx->spCamera) {
            RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
            RC_vUpdateRenderCtxTransformationMatrices(ctx);
        }
        const bool hit = GroundBetween(cam, target);
        if (hit || clear) {
            // The point is recomputed from the eye each time, so the height step is applied once
            // and does not add up over tries. A step made in the last pass is not used, because
            // the controller gets its position at the top of a pass.
            dist += t.m_SteepStepBack;
            camvec::AddScaled(eye, dir, -dist, cam);
            cam[1] += uphill ? -t.m_SteepHeightStep : t.m_SteepHeightStep;
        } else {
            clear = true;
        }
        // After a clear point the search still steps back until it is within two tries of the last
        // count, which avoids a sudden jump forward. With a last count of 6 and clear ground at
        // once, it stops at i = 4 and stores 5, then 4 next frame, and so on down.
        if (clear && i >= sSteepLastCount - 2) done = true;
    }
    sSteepLastCount = i;

    // The angle clamp must come last, because limiting the two moves separately changes the view
    // direction.
    LimitMove(pos0, cc->m_Pos, t.m_SteepMaxMove);
    LimitMove(look0, cc->m_LookAt, t.m_SteepMaxLookMove);
    GolfCamera_ClampLookAngle(cc->m_Pos, cc->m_LookAt, cc->m_LookAt);
}

// Writes out only when the view is too steep; for a level view or one within the limit it stays
// untouched. A caller should therefore pass lookAt as out, as the search above does, or fill it
// beforehand.
void GolfCamera_ClampLookAngle(float* pos, float* lookAt, float* out) {
    if (!pos || !lookAt || !out) return;
    float v[3], h[3], vn[3], hn[3];
    camvec::Sub(lookAt, pos, v);
    camvec::Set(h, v[0], 0.0f, v[2]);
    camvec::Unit(v, vn);
    camvec::Unit(h, hn);
    const float pitch = camvec::SafeAcos(camvec::Dot(vn, hn));
    const CameraTuningVars_t& t = CameraTuning_Get();
    float limit;
    if (v[1] > 0.0f)
        limit = kPi * t.m_MaxLookUp / 180.0f;
    else if (v[1] < 0.0f)
        limit = kPi * t.m_MaxLookDown / 180.0f;
    else
        return;
    if (pitch <= limit) return;
    float axis[3], axisN[3], turned[3];
    // This axis is square to the view and its flat projection, so turning about it changes pitch
    // only. At 40 degrees with a limit of 30 the view turns 10 degrees towards the horizon, and
    // its length is kept.
    camvec::Cross(v, h, axis);
    camvec::Unit(axis, axisN);
    camvec::Rotate(v, axisN, pitch - limit, turned);
    camvec::Add(pos, turned, out);
}

bool GolfCamera_ZoomCamGetStartAndEndVecs(CameraController_t* cc, PlayerNumber_t player, float (*)[4],
                                          float* start, float* end) {
    if (!cc || !start || !end || player < 0 || player > 3) return false;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const float* target = shot->secondPosition;
    const float* address = shot->startPosition;
    const CameraScript_t& scratch = cc->m_ScratchScript;

    float dir[3];
    const float dist = camvec::HDir(address, target, dir);
    const float forward = scratch.m_TrackDist, side = scratch.m_TrackDist2;
    // Moves from the address point along the shot by forward, then sideways by side. For a
    // direction of (1, 0, 0), forward 2 and side 1 give an offset of x = 2, z = 1.
    start[0] = address[0] + dir[0] * forward - side * dir[2];
    start[2] = address[2] + dir[2] * forward + side * dir[0];
    start[1] = scratch.m_LookAt[1];

    float look[3];
    camvec::HDir(start, target, look);
    const bool putt = shot->club == kPutter;
    const CameraTuningVars_t& t = CameraTuning_Get();
    float zoomFactor = CamWorld_MainViewFovFactor(player);
    // Written as a negated comparison so that NaN is replaced along with zero and negative
    // factors.
    if (!(zoomFactor > 0.0f)) zoomFactor = 1.0f;
    float z = (putt ? kPuttZoomDistance : t.m_ZoomDistance) / zoomFactor;
    // Short shots get a smaller gap, blended so it does not jump. With z = 20, margin 10 and
    // factor 0.5, a distance of 20 gives 10, 25 gives 16.25 and 30 gives the full 20. A zero
    // margin never reaches the division.
    if (!putt && dist < z + t.m_ZoomNearMargin) {
        const float near = t.m_ZoomNearFactor * dist;
        if (z > dist)
            z = near;
        else
            z = near + ((dist - z) / t.m_ZoomNearMargin) * (z - near);
    }
    end[0] = target[0] - look[0] * z;
    end[2] = target[2] - look[2] * z;
    end[1] = 0.0f;

    bool moved = false;
    // Pulls an end point outside the bounds back towards start: first to the placement area's
    // edge, then to the out-of-bounds edge, and failing both to start mirrored through the address
    // point.
    if (!PlaceBall_CheckInBounds(end)) {
        moved = true;
        float hit[4] = {};
        TNetwork* placement = PlaceBall_GetPlaceBallNetwork();
        if (placement &&
            Network_LineNetworkIntersection(end, start, placement, placement->count.get(), hit, nullptr)) {
            end[0] = hit[0];
            end[2] = hit[2];
        } else if (Ter_CollisionWithOOBNetwork(end, start, hit)) {
            end[0] = hit[0];
            end[2] = hit[2];
        } else {
            end[0] = 2.0f * address[0] - start[0];
            end[2] = 2.0f * address[2] - start[2];
        }
    }
    // A negative dot product means the end lies behind the start as seen towards the target, so
    // the two are joined and the camera does not travel backwards. The return value does not
    // report this; it tells only of the bounds correction.
    const float ahead =
        (target[0] - start[0]) * (end[0] - start[0]) + (target[2] - start[2]) * (end[2] - start[2]);
    if (ahead < 0.0f) {
        end[0] = start[0];
        end[2] = start[2];
    }
    return moved;
}
