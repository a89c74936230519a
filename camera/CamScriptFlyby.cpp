// The pieces of the camera-script engine beside the main runner: the fade step, the smoothing of the
// terrain height under the camera, the fly-by runner with its speed matching, and the front-end runner.
#include <algorithm>
#include <cmath>

#include "camera/CamUtils.h"
#include "camera/CamPlacement.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/StaticCam.h"
#include "course/Grass.h"
#include "course/TerrainGameData.h"
#include "graphics/PostFx.h"
#include "graphics/ViewController.h"
#include "hud/GameEffects.h"

namespace {

// Opacity held within 0 to a (an a of 0 or below gives 0).
float ClampOpacity(float v, float a) {
    // The upper limit is applied first and 0 last, so a negative a still gives 0. std::clamp must
    // not be used here, because its limits may not be crossed.
    return std::max(0.0f, std::min(v, a));
}

}  // namespace

// Writes the opacity for the present state first and moves the state on afterwards. It does not
// advance m_FadeTime; the runners do that after calling it.
void CamScript_Fade(CameraScriptSettings_t* s, float dt) {
    int32_t view = xCurrentViewControllerID;
    if (view < 0 || view >= POSTFX_NUM_VIEWS) view = 0;
    PostFx_SCameraFade& record = gCameraFades[view];
    const float t = s->m_FadeTime;
    const float d = s->m_FadeDuration;
    const float a = s->m_FadeColour[3];

    bool write = true;
    bool ownColour = false;
    float opacity = 0.0f;
    switch (s->m_FadeState) {
        case CAMFADE_OUT:
            // A fade-out of no length is already complete: full opacity, never 0 / 0.
            opacity = d > 0.0f ? ClampOpacity(a * t / d, a) : ClampOpacity(a, a);
            break;
        case CAMFADE_IN:
            // Runs down from a to 0: with a = 1, d = 2 and t = 0.5 the opacity is 0.75.
            opacity = d > 0.0f ? ClampOpacity(a - a * t / d, a) : 0.0f;
            break;
        case CAMFADE_TINT:
            opacity = a > 0.0f ? a : 0.0f;
            break;
        case CAMFADE_OUT_DONE:
            // Keeps the colour already in the record and only caps its opacity at a.
            opacity = ClampOpacity(record.Colour[3], a);
            ownColour = true;
            break;
        // The record is left as it is. After a fade-in that means opacity 0, since the call that
        // moves the state to CAMFADE_IN_DONE has t > d and has already written 0.
        default:
            write = false;
            break;
    }
    if (write) {
        record.bOn = 1;
        if (!ownColour) {
            record.Colour[0] = s->m_FadeColour[0];
            record.Colour[1] = s->m_FadeColour[1];
            record.Colour[2] = s->m_FadeColour[2];
        }
        record.Colour[3] = opacity;
    }

    // With no time passing, the state is frozen, so a done state lasts until the first call with a
    // positive dt. A tint has no end here and stays until the state is set from elsewhere.
    if (dt > 0.0f) {
        switch (s->m_FadeState) {
            case CAMFADE_OUT_DONE:
            case CAMFADE_IN_DONE:
                s->m_FadeState = CAMFADE_NONE;
                break;
            case CAMFADE_IN:
                if (t > d) s->m_FadeState = CAMFADE_IN_DONE;
                break;
            case CAMFADE_OUT:
                if (t > d) s->m_FadeState = CAMFADE_OUT_DONE;
                break;
            default:
                break;
        }
    }
}

namespace {

constexpr float kNoGround = -60000.0f;

float Dist3(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A static script's position: its base plus the motion of `motion` over time.
bool Held(const CameraScriptSettings_t* s, float dt, unsigned char force) {
    // The camera holds still during a pause, or when neither the frame nor the script has any time
    // to run. A fresh cut or force overrides this, so a new view is still placed while paused.
    return !force && !CamScript_JustCut(s) && (gg.pauseWord != 0 || (gg.frameTime == 0.0f && dt == 0.0f));
}

}  // namespace

void CamScript_SmoothTerrainHeight(CameraScriptSettings_t* s, float* pos, unsigned char flag, float maxStep,
                                   PlayerNumber_t player) {
    (void)flag;
    (void)player;
    if (!s || !pos) return;
    s->m_bOutOfBounds = 0;
    const CameraScript_t* cur = CamScript_Script(s, s->m_pCurLink);
    // Right after a cut to a dynamic script the smoothed height is left untouched; only the
    // out-of-bounds mark has been cleared.
    if (CamScript_JustCut(s) && cur && cur->m_bDynamic) return;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd) return;
    // Inside the grass areas the camera keeps a yard above the ground.
    float h = Ter_GetSupportingGroundTriangle(tgd, pos, nullptr, nullptr, nullptr, nullptr);
    if (Grass_IsInsideAreaOutline(pos)) h += 1.0f;
    float& m = s->m_GroundHeight;
    // The yard added above cannot hide missing ground: the no-ground answer of about -65536 is
    // still far below the limit after adding 1.
    if (h < kNoGround) {
        h = Ter_GetLowestGroundTriangle(tgd, pos, nullptr, nullptr, nullptr, nullptr);
        if (h < kNoGround) {
            // With no ground at all, the target becomes the present height, so the smoothing below
            // changes nothing and the camera keeps its level.
            h = m;
            s->m_bOutOfBounds = 1;
        }
    }
    // Closes a fixed share of the gap per call, then limits what is left of it. From 10 towards 20
    // with a rate of 0.1 the height becomes 11; a maxStep of 5 then pulls it up to 15. A negative
    // maxStep turns the limit off.
    m += (h - m) * CameraTuning_Get().m_GroundSmoothRate;
    if (maxStep >= 0.0f) {
        if (h - m > maxStep) m = h - maxStep;
        else if (m - h > maxStep) m = h + maxStep;
    }
    const float lowest = tgd->fLowestPlayable.get();
    if (m < kNoGround || m < lowest) m = lowest;
}

// Speed of the camera along the spline, taken as the straight distance between the points at u0
// and u1 divided by dt. The answer 0 also stands for "no rate", when a link or script is missing
// or dt is not positive.
float CamScript_GetFlybyCamRate(CameraChainLink* link, float u0, float u1, float dt) {
    if (!link || !link->m_pNext || !link->m_pScript) return 0.0f;
    CameraChainLink* prev = link->m_pPrev ? link->m_pPrev : link;
    CameraChainLink* next = link->m_pNext;
    CameraChainLink* after = next->m_pNext ? next->m_pNext : next;
    if (!prev->m_pScript || !next->m_pScript || !after->m_pScript) return 0.0f;
    float a[4], b[4];
    CamScript_SplineCamerasByPosition(prev->m_pScript->m_Position, link->m_pScript->m_Position,
                                      next->m_pScript->m_Position, after->m_pScript->m_Position, u0, a);
    CamScript_SplineCamerasByPosition(prev->m_pScript->m_Position, link->m_pScript->m_Position,
                                      next->m_pScript->m_Position, after->m_pScript->m_Position, u1, b);
    if (!(dt > 0.0f)) return 0.0f;
    return Dist3(a, b) / dt;
}

// Returns the time step to use in place of dt, so that the camera's speed is carried over from the
// previous segment. Whenever matching does not apply, it answers dt itself.
float CamScript_AccelerateTime(CameraScriptSettings_t* s, float dt) {
    CameraChainLink* link = s ? s->m_pCurLink : nullptr;
    if (!link || link->m_ShotState != 0 || !link->m_pPrev || !link->m_pNext) return dt;
    const float T = s->m_InterpTime;
    // Speed matching with a duration or a spline speed of 0 gives dt.
    if (!(T > 0.0f)) return dt;
    const float E = s->m_Speed;
    const float r = CamScript_GetFlybyCamRate(link, s->m_Time / T, (s->m_Time + dt) / T, dt);
    const float r0 = CamScript_GetFlybyCamRate(link, 0.0f, dt / T, dt);
    // E lies strictly between the rate at the start of the segment and the present one, so the
    // spline has already passed the speed to be matched and normal time is used. With r0 = 5, r =
    // 10 and E = 8 the answer is dt.
    if ((E > r0 && E < r) || (E > r && E < r0)) return dt;
    if (!(r > 0.0f)) return dt;
    const float step = CamScript_GetFlybyTimeStep(E, r, link->m_Duration, link->m_Param, s->m_Time, dt);
    return std::isfinite(step) ? step : dt;
}

void CamScript_RunFlybyCamera(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s, float dt,
                              CameraChainLink* scratchLink, unsigned char force) {
    if (!s || !s->m_pCurLink || !pos || !lookAt) return;
    // While held, position, look-at point and times stay untouched, but the fade is still written
    // to its record.
    if (Held(s, dt, force)) {
        if (s->m_FadeState != CAMFADE_NONE) CamScript_Fade(s, dt);
        return;
    }
    CameraScript_t* cur = CamScript_Script(s, s->m_pCurLink);
    const Curve* route = nullptr;
    // A script whose m_Flags equals the route id of a curve follows that recorded route; the first
    // match wins. Otherwise it runs as a chain of static scripts further down.
    if (cur && gStaticCamManager && gStaticCamManager->m_pCurves)
        for (int32_t i = 0; i < gStaticCamManager->m_NumCurves && !route; ++i)
            if (uint32_t(gStaticCamManager->m_pCurves[i].m_RouteId) == cur->m_Flags)
                route = &gStaticCamManager->m_pCurves[i];
    if (route) {
        const float D = route->m_Duration;
        // A route without duration counts as finished at once, which also avoids a division by 0.
        const float f = D > 0.0f ? std::min(s->m_Time / D, 1.0f) : 1.0f;
        const float p = CamScript_fEvaluateCurve(const_cast<Curve*>(route), f);
        float fov = 0.0f;
        StaticCam_GetFlybyInformation(p, s, pos, lookAt, &fov, player);
        const int32_t view = CamWorld_PlayerMainView(player);
        if (view >= 0 && view < VC_NUM_VIEWS && gViewControllers[view].spRenderCtx &&
            gViewControllers[view].spRenderCtx->spCamera) {
            gViewControllers[view].spRenderCtx->spCamera->fFieldOfView = fov;
            // The derived view data must be refreshed after the field of view is written straight
            // into the camera.
            CA_vUpdateInternalFieldOfViewData(gViewControllers[view].spRenderCtx->spCamera);
        }
        if (s->m_FadeState != CAMFADE_NONE) CamScript_Fade(s, dt);
        if (f < 1.0f) {
            s->m_PrevTime = s->m_Time;
            s->m_Time += dt;
            s->m_FadeTime += dt;
            s->m_InterpTime = D;
        } else if (s->m_pNextLink && s->m_pNextLink->m_pNext) {
            s->m_pCurLink = s->m_pNextLink;
            s->m_pNextLink = s->m_pCurLink->m_pNext;
            s->m_Time = 0.0f;
            const CameraTuningVars_t& tv = CameraTuning_Get();
            s->m_FadeState = CAMFADE_IN;
            for (int k = 0; k < 4; ++k) s->m_FadeColour[k] = tv.m_FlybyFadeColour[k];
            s->m_FadeTime = 0.0f;
            s->m_FadeDuration = tv.m_FlybyFadeTime;
            // The distance walk along the path has to start again from 0 for the new link.
            s->m_FlybyInfo[0] = s->m_FlybyInfo[1] = 0.0f;
        } else {
            s->m_pCurLink = nullptr;
            s->m_pNextLink = nullptr;
        }
        return;
    }
    float prev[4];
    // Keeps the position from before this frame, because pos is overwritten below and both the
    // frame movement and the speed are measured against it.
    for (int k = 0; k < 4; ++k) prev[k] = pos[k];
    CameraScript_t* next = CamScript_Script(s, s->m_pNextLink);
    if (cur) CamScript_StaticPosition(cur, cur, s->m_Time, s->m_CurPos);
    if (next) CamScript_StaticPosition(next, cur, s->m_Time, s->m_NextPos);
    if (!next || s->m_InterpType == CAMINTERP_CONTINUE || s->m_InterpType == CAMINTERP_CUT) {
        for (int k = 0; k < 4; ++k) pos[k] = s->m_CurPos[k];
        CamScript_GetLookAtPoint(s->m_pCurLink, player, lookAt, pos, s, dt, prev);
        if (cur) CamScript_SetViewFov(s, player, cur->m_FovStart);
    } else {
        CamScript_SplineCameras(player, pos, lookAt, s, dt, prev);
    }
    if (s->m_FadeState != CAMFADE_NONE) CamScript_Fade(s, dt);
    const bool justCut = CamScript_JustCut(s);
    // The jump of a cut is not movement, so it is recorded as 0.
    for (int k = 0; k < 4; ++k) s->m_FrameMove[k] = justCut ? 0.0f : pos[k] - prev[k];
    const float e = CamScript_AccelerateTime(s, dt);
    s->m_PrevTime = s->m_Time;
    s->m_Time += e;
    s->m_FadeTime += e;
    if (e != 0.0f) s->m_bInterpolating = 0;
    if (s->m_pNextLink && s->m_Time > s->m_InterpTime) {
        CameraScript_GoToNewScript(s, s->m_pNextLink, player, pos, lookAt, scratchLink);
        // This speed is what CamScript_AccelerateTime tries to match during the next segment. It
        // is divided by e, the time actually added, not by dt.
        if (e > 0.0f) s->m_Speed = Dist3(prev, pos) / e;
    }
}

void CamScript_RunFEScript(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s, float dt,
                           CameraChainLink*, unsigned char) {
    if (!s || !s->m_pCurLink || !pos || !lookAt) return;
    s->m_GroundHeight = 0.0f;
    float prev[4];
    for (int k = 0; k < 4; ++k) prev[k] = pos[k];
    CameraScript_t* cur = CamScript_Script(s, s->m_pCurLink);
    CameraScript_t* next = CamScript_Script(s, s->m_pNextLink);
    if (cur) {
        if (cur->m_bDynamic) {
            // If the dynamic script fails, the call ends before pos is written or any time is
            // advanced, so the same moment is tried again next time.
            if (!DynamicCam_ProcessScript(s->m_pCurLink, player, s, s->m_CurPos, dt, lookAt, prev)) return;
        } else {
            CamScript_StaticPosition(cur, cur, s->m_Time, s->m_CurPos);
        }
    }
    if (next) {
        if (next->m_bDynamic) {
            if (!DynamicCam_ProcessScript(s->m_pNextLink, player, s, s->m_NextPos, dt, lookAt, prev)) return;
        } else {
            CamScript_StaticPosition(next, cur, s->m_Time, s->m_NextPos);
        }
    }
    const int32_t type = s->m_InterpType;
    if (!next || type == CAMINTERP_CONTINUE || type == CAMINTERP_CUT) {
        for (int k = 0; k < 4; ++k) pos[k] = s->m_CurPos[k];
        CamScript_GetLookAtPoint(s->m_pCurLink, player, lookAt, pos, s, dt, prev);
        if (cur) {
            float fov = cur->m_FovStart;
            if (cur->m_FovEnd != cur->m_FovStart) {
                const float d = s->m_pCurLink->m_Duration;
                // Runs over the link's duration and then stays at the end value: from 40 to 60
                // over 4 seconds, a time of 1 gives 45. With a duration of 0 the comparison fails
                // for any time from 0 up, so nothing is divided by it.
                fov = s->m_Time < d ? cur->m_FovStart + (s->m_Time / d) * (cur->m_FovEnd - cur->m_FovStart) : cur->m_FovEnd;
            }
            CamScript_SetViewFov(s, player, fov + GameEffects_FieldOfViewChange());
            s->m_Roll = cur->m_Roll;
        }
    } else {
        switch (type) {
            case CAMINTERP_SMOOTH:
            case CAMINTERP_ARC:
            case CAMINTERP_ARC_HANDED_REVERSE:
            case CAMINTERP_ARC_HANDED: {
                CamScript_BlendSmoothOrArc(s, player, type, dt, prev, lookAt, pos);
                break;
            }
            case CAMINTERP_FIXEDTARGET: CamScript_LerpFixedTargetCameras(player, pos, lookAt, s, dt, prev); break;
            case CAMINTERP_SPLINE: CamScript_SplineCameras(player, pos, lookAt, s, dt, prev); break;
            case CAMINTERP_CIRCLE: CamScript_CircleCameras(player, pos, lookAt, s, dt, prev); break;
            case CAMINTERP_PERCENT_OF_FLIGHT: CamScript_LerpPercentOfFlightCameras(player, pos, lookAt, s, dt, prev); break;
            case CAMINTERP_PERCENT_TO_PIN: CamScript_LerpPercentToPinCameras(player, pos, lookAt, s, dt, prev); break;
            case CAMINTERP_SWING_TO_BALL_FLIGHT:
                CamScript_LerpSwingToBallFlightCameras(player, pos, lookAt, s, dt, prev);
                break;
            default:
                break;
        }
    }
    s->m_PrevTime = s->m_Time;
    s->m_Time += dt;
    s->m_FadeTime += dt;
    s->m_TrackTime += dt;
    s->m_PrevChainTime = s->m_ChainTime;
    s->m_ChainTime += dt;
    // The deferred event is not cleared here, so it is set again on each later call until
    // m_DeferredEvent changes.
    if (s->m_DeferredEvent != CAMEVENT_NONE && s->m_ChainTime > s->m_DeferredEventTime) s->m_Event = s->m_DeferredEvent;
    if (dt != 0.0f) s->m_bInterpolating = 0;
    // Comes after the times have advanced, so a link that ran out in this frame is judged by its
    // new time. The check is made even when dt is 0; only the speed needs a positive dt.
    if (CamScript_CheckInterpToNextScript(s, player, pos, lookAt) && dt > 0.0f) s->m_Speed = Dist3(prev, pos) / dt;
}
