// The camera-script runner: one frame of a running chain of links, starting a link with a blend or a
// cut, continuing into a link, switching links when one is due, the landing estimate, the time-rate
// modes of links and the recording of the present camera into the controller's scratch link.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/Event.h"
#include "ai/Expert.h"
#include "camera/CamUtils.h"
#include "camera/CamPlacement.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "core/Misc.h"
#include "core/UVecFltGC.h"
#include "course/SoftFocus.h"
#include "course/TerrainGameData.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "golferstate/GolferState.h"
#include "graphics/PostFx.h"
#include "graphics/ViewController.h"
#include "hud/GameEffects.h"
#include "platform/base/FourCC.h"
#include "shot/Physics.h"
#include "shot/SwingModel.h"

namespace {

// Runs a chain of links frame by frame: the positions of the current and next link go to m_CurPos
// and m_NextPos, the blend type turns them into pos and lookAt, the ground and cup rules correct
// the result, and the clocks move on. CameraScriptSettings_t holds the shared state, and scripts
// are reached through CamScript_Script, so that changes hit working copies and not loaded data.
// CameraScript_InterpToNewScript starts a link on request, while CamScript_CheckInterpToNextScript
// moves along the chain when a blend is due. The look-at code relies on the clocks moving last.
constexpr float kPi = 3.14159265358979f;
constexpr uint8_t kTrackBall = 16;  // the start or end position source "the ball"

// Time-rate events go through the event hub with no values.
void RaiseTimeRateEvent(EVENTID_e event, PlayerNumber_t player) {
    EVENT_Trigger(player, event, nullptr, -1);
}

float Dist3(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void BallPosition(PlayerNumber_t player, float* out) { CamWorld_BallPosition(player, out); }

bool NoBlendType(int32_t type) {
    switch (type) {
        case CAMINTERP_CONTINUE:
        case CAMINTERP_CUT:
        case CAMINTERP_SMOOTH_ON_FLIGHT:
        case CAMINTERP_ARC_ON_FLIGHT:
        case CAMINTERP_SMOOTH_ON_DOWNSWING:
        case CAMINTERP_ARC_ON_DOWNSWING:
        case CAMINTERP_UNTIL_LANDING:
            return true;
        default:
            return false;
    }
}

// A link the running camera uses in place: the controller's scratch link and the director's two
// run-time links are no loaded data.
bool InPlace(const CameraScriptSettings_t* s, const CameraChainLink* link) {
    if (link == s->m_pRecordLink) return true;
    if (gGolfCamManager)
        for (const CameraChainLink& l : gGolfCamManager->m_GenLink)
            if (link == &l) return true;
    return false;
}

// The static position of a script: its base position plus the motion of `motion`'s script over time.
bool BallMoving(PlayerNumber_t player) {
    if (player < 0 || player > 3) return false;
    const int32_t m = GetGamePlayerCoreShotInfo(player)->ball.motionState;
    return m != kBallPlaced && m != kBallStopped;
}

int32_t GroundBounces(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player)->ball.groundBounceCount : 0;
}

// The putting-course rule on one script: heights at least 1.2 and 1.4, a side offset of at least 3.9.
void PuttingCourseRule(CameraScript_t* sc) {
    if (!sc) return;
    sc->m_MinHeight = std::max(sc->m_MinHeight, 1.2f);
    sc->m_MaxHeight = std::max(sc->m_MaxHeight, 1.4f);
    // The sign, which is the side, is kept: 2 becomes 3.9, -1 becomes -3.9 and -5 stays. A
    // distance of exactly 0 goes to -3.9.
    if (sc->m_TrackDist > 0.0f) {
        if (sc->m_TrackDist < 3.9f) sc->m_TrackDist = 3.9f;
    } else if (sc->m_TrackDist > -3.9f) {
        sc->m_TrackDist = -3.9f;
    }
}

bool OnPuttingCourse() {
    return GM_GetCurrentCourseID() == FourCC("PUTT");
}

}  // namespace

void CamScript_StaticPosition(const CameraScript_t* base, const CameraScript_t* motion, float time, float* out) {
    for (int k = 0; k < 4; ++k) out[k] = base->m_Position[k];
    if (motion && motion->m_MotionTime > 0.0f) {
        // The share stops at 1, so the full offset holds once the motion time is over. With a
        // motion time of 4, a quarter of the offset is added at time 1.
        const float f = std::min(time / motion->m_MotionTime, 1.0f);
        for (int k = 0; k < 3; ++k) out[k] += motion->m_Motion[k] * f;
    }
}

// Mixes the look-at points and positions of both links with one eased weight. The look-at point is
// mixed first because the arc calculation takes it as input, and both links keep their own unmixed
// points in s for the next frame's lag.
void CamScript_BlendSmoothOrArc(CameraScriptSettings_t* s, PlayerNumber_t player, int32_t type, float dt,
                                float* prev, float* lookAt, float* pos) {
    const float w = CamScript_EasedWeight(s);
    CamScript_GetLookAtPoint(s->m_pCurLink, player, s->m_CurLookAt, s->m_CurPos, s, dt, prev);
    CamScript_GetLookAtPoint(s->m_pNextLink, player, s->m_NextLookAt, s->m_NextPos, s, dt, prev);
    for (int k = 0; k < 4; ++k) lookAt[k] = s->m_CurLookAt[k] + w * (s->m_NextLookAt[k] - s->m_CurLookAt[k]);
    if (type == CAMINTERP_SMOOTH) {
        for (int k = 0; k < 4; ++k) pos[k] = s->m_CurPos[k] + w * (s->m_NextPos[k] - s->m_CurPos[k]);
    } else {
        // The way round is picked once, at the start of the blend, and kept in m_ArcMode; picking
        // it later could flip the arc midway.
        if (s->m_Time == 0.0f) CamScript_PickArcDirection(s, lookAt, dt, player, prev);
        CamUtils_vCalcArcPosition(s->m_CurPos, s->m_NextPos, lookAt, w, s->m_ArcMode, pos);
    }
    CamScript_LensStep(s, player, w);
}


void vec4flt_Copy(const float* src, float* dst) {
    for (int k = 0; k < 4; ++k) dst[k] = src[k];
}

// Gives the script to read or change for a link. The current and the next link each have one copy
// in s, filled when first asked for and kept while the link stays in that place, so run-time
// changes last and loaded scripts keep their values. A null s, or a link used in place, gives the
// link's own script; a null link or one without a script gives null.
CameraScript_t* CamScript_Script(CameraScriptSettings_t* s, CameraChainLink* link) {
    if (!link || !link->m_pScript) return nullptr;
    if (!s || InPlace(s, link)) return link->m_pScript;
    if (link == s->m_pCurLink) {
        if (s->m_pCurCopyLink != link) {
            if (s->m_pNextCopyLink == link) {
                // The next link has become the current one: its copy moves over with the changes
                // made to it, and the next slot is marked empty.
                s->m_CurScriptCopy = s->m_NextScriptCopy;
                s->m_pNextCopyLink = nullptr;
            } else {
                s->m_CurScriptCopy = *link->m_pScript;
            }
            s->m_pCurCopyLink = link;
        }
        return &s->m_CurScriptCopy;
    }
    if (link == s->m_pNextLink) {
        if (s->m_pNextCopyLink != link) {
            s->m_NextScriptCopy = s->m_pCurCopyLink == link ? s->m_CurScriptCopy : *link->m_pScript;
            s->m_pNextCopyLink = link;
        }
        return &s->m_NextScriptCopy;
    }
    // One static buffer serves the links in neither place: its content is good until the next such
    // call, and writes to it are lost.
    static CameraScript_t throwAway;
    throwAway = *link->m_pScript;
    return &throwAway;
}

float CamScript_EasedWeight(const CameraScriptSettings_t* s) {
    // A duration of 0 or less counts as over (also 0 / 0).
    if (!(s->m_InterpTime > 0.0f)) return 1.0f;
    const float u = s->m_Time / s->m_InterpTime;
    if (!(u < 1.0f)) return 1.0f;
    // Half a cosine wave, slow at both ends: a quarter of the time gives 0.5 - 0.5 * cos(45
    // degrees) = 0.146, half of it gives 0.5.
    return 0.5f - 0.5f * std::cos(kPi * u);
}

// True on the first frame after a cut, before the clocks have moved. A next link is allowed only
// if it follows the current one in the chain; otherwise the pair comes from a requested blend.
bool CamScript_JustCut(const CameraScriptSettings_t* s) {
    if (s->m_Time != 0.0f || s->m_bInterpolating) return false;
    return !s->m_pNextLink || (s->m_pCurLink && s->m_pNextLink == s->m_pCurLink->m_pNext);
}

void CamScript_SetViewFov(CameraScriptSettings_t* s, PlayerNumber_t player, float fov) {
    if (player < 0 || player > 3) return;
    const uint8_t shot = s && s->m_pCurLink ? s->m_pCurLink->m_ShotState : 0;
    const int32_t view = shot >= 7 && shot <= 11 ? GetGamePlayer(player)->cameraViewIndex : CamWorld_PlayerMainView(player);
    if (view < 0 || view >= VC_NUM_VIEWS || !gViewControllers[view].spRenderCtx) return;
    CA_SCamera* camera = gViewControllers[view].spRenderCtx->spCamera;
    if (!camera) return;
    camera->fFieldOfView = fov;
    CA_vUpdateInternalFieldOfViewData(camera);
}

namespace {

int32_t LensView(CameraScriptSettings_t* s, PlayerNumber_t player) {
    if (player < 0 || player > 3) return -1;
    const uint8_t shot = s && s->m_pCurLink ? s->m_pCurLink->m_ShotState : 0;
    return shot >= 7 && shot <= 11 ? GetGamePlayer(player)->cameraViewIndex : CamWorld_PlayerMainView(player);
}

// The lens values of a script alone: field of view by the link's time, soft focus, blur and roll.
void SingleLens(CameraScriptSettings_t* s, PlayerNumber_t player, const CameraScript_t* sc, bool blurAndFocus) {
    float fov = sc->m_FovStart;
    if (sc->m_FovEnd != sc->m_FovStart) {
        const float d = s->m_pCurLink ? s->m_pCurLink->m_Duration : 0.0f;
        // Zooms over the current link's duration, 1.0 to 0.6 standing at 0.8 half way, then holds
        // the end value. The comparison also keeps a duration of 0 out of the division.
        fov = s->m_Time < d ? sc->m_FovStart + (s->m_Time / d) * (sc->m_FovEnd - sc->m_FovStart) : sc->m_FovEnd;
    }
    // The effects' change goes on when the angle is set and is not stored in the script;
    // CameraScript_RecordCurrentCam takes it off again for the main view.
    CamScript_SetViewFov(s, player, fov + GameEffects_FieldOfViewChange());
    if (blurAndFocus) {
        DF_vSetOnByPercent(player, sc->m_DofPercent);
        if (sc->m_BlurA > 0.0f || sc->m_BlurB > 0.0f) PostFx_SetBlur(1, sc->m_BlurB, sc->m_BlurA, LensView(s, player));
    }
    s->m_Roll = sc->m_Roll;
}

}  // namespace

void CamScript_LensStep(CameraScriptSettings_t* s, PlayerNumber_t player, float a) {
    const CameraScript_t* cur = CamScript_Script(s, s->m_pCurLink);
    const CameraScript_t* next = CamScript_Script(s, s->m_pNextLink);
    if (!cur) return;
    if (!next) next = cur;
    const auto mix = [a](float x, float y) { return x + a * (y - x); };
    // Only the start angles are mixed; a zoom towards m_FovEnd does not run in this step.
    CamScript_SetViewFov(s, player, mix(cur->m_FovStart, next->m_FovStart) + GameEffects_FieldOfViewChange());
    DF_vSetOnByPercent(player, mix(cur->m_DofPercent, next->m_DofPercent));
    const float blurA = mix(cur->m_BlurA, next->m_BlurA), blurB = mix(cur->m_BlurB, next->m_BlurB);
    if (blurA > 0.0f || blurB > 0.0f) PostFx_SetBlur(1, blurB, blurA, LensView(s, player));
    s->m_Roll = mix(cur->m_Roll, next->m_Roll);
}

// Mode 0 is slow, 2 is fast, 3 is the normal rate with the world frozen, and other values are the
// normal rate. Events are raised only when a rate switches on or off, so repeating a mode raises
// nothing.
void CamScript_ApplyTimeRate(uint8_t mode, PlayerNumber_t player) {
    // A link's time rate is the game effects' own: slow motion is their half rate (with its frame counter),
    // fast motion their fast-ball rate, so the main loop's time step runs the world slower or faster.
    GameEffectSettings_t& fx = gGameEffectSettings;
    const auto endFast = [&] {
        if (!fx.fastballOn) return;
        RaiseTimeRateEvent(EVENTID_FastMotionEnd, player);
        fx.fastballOn = 0;
    };
    const auto endSlow = [&] {
        if (!fx.halfRateOn) return;
        RaiseTimeRateEvent(EVENTID_SlowMotionEnd, player);
        fx.halfRateOn = 0;
    };
    if (mode == 0) {
        endFast();
        fx.timeRateMode = 2;
        if (!fx.halfRateOn) {
            RaiseTimeRateEvent(EVENTID_SlowMotionStart, player);
            fx.frameCounter = 0;
            fx.halfRateOn = 1;
        }
    } else if (mode == 2) {
        if (!fx.fastballOn) {
            RaiseTimeRateEvent(EVENTID_FastMotionStart, player);
            fx.fastballOn = 1;
        }
        fx.timeRateMode = 2;
        endSlow();
    } else {
        endFast();
        fx.timeRateMode = 2;
        endSlow();
    }
    // Written on each call, so the freeze ends as soon as a link with another mode is applied.
    if (gGolfCamManager) gGolfCamManager->m_bFreezeTimeLink = mode == 3 ? 1 : 0;
}

int32_t CamScript_ProcessScript(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s, float* out,
                                float dt, float* lookAt, float* pos) {
    CameraScript_t* sc = CamScript_Script(s, link);
    if (!sc || !out) return 1;
    if (sc->m_bDynamic) {
        DynamicCam_ProcessScript(link, player, s, out, dt, lookAt, pos);
        return 1;
    }
    // The motion comes from the current link's script, also when link is the next one, so two
    // static ends of a blend drift together.
    CamScript_StaticPosition(sc, CamScript_Script(s, s->m_pCurLink), s->m_Time, out);
    return 1;
}

// Sets m_LandingEstimate from the first source that applies: a predicted ball that is at rest or
// lost, the target point for club 25, a ray from a flying ball to the ground, or a short roll
// ahead. Where the source yields no point, the last estimate stays.
void CameraScript_UpdateLandingEstimate(CameraScriptSettings_t* s, PlayerNumber_t player) {
    if (!s || player < 0 || player > 3) return;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    // The prediction ball (the copy simulated ahead of the player's ball) at rest is where the ball ends.
    // Simultaneous play is online play only, so its flag is off here.
    const PhysicsBall_t& predicted = GetGamePlayer(player)->predictedBall;
    if (predicted.motionState == kBallPlaced || predicted.motionState == kBallStopped ||
        predicted.motionState == kBallLost) {
        vec4flt_Copy(predicted.position, s->m_LandingEstimate);
        return;
    }
    if (shot->club == 25) {
        GetGamePlayer(player)->GetBPTargetPosition(s->m_LandingEstimate);
        return;
    }
    const PhysicsBall_t& ball =
        shot->shotType == 0 || gGameEffectSettings.spinWindowFinished ? predicted : shot->ball;
    PhysicsBall_t flying = ball;
    float p[4];
    vec4flt_Copy(flying.position, p);
    float v[4] = {flying.velocity[0], flying.velocity[1], flying.velocity[2], 0.0f};
    if (flying.motionState == kBallFlying) {
        if (v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f) return;
        if (v[1] >= 0.0f) {
            // Carry the ball up to the top of its arc along its present direction.
            float dir[4];
            UVecFltGC_Normalize3(v, dir);
            // A rising speed of 1.0717 moves the point 10 along its direction of flight, after
            // which the vertical speed counts as 0.
            const float rise = v[1] / 0.10717f;
            for (int k = 0; k < 3; ++k) p[k] += dir[k] * rise;
            v[1] = 0.0f;
        }
        // The higher the ball, the steeper the ray: altitude 100 takes 25.1 / 1.4 = 17.9 off the
        // vertical speed. A negative altitude counts as 0, since its fractional power would be
        // NaN.
        v[1] -= std::pow(std::max(flying.altitude, 0.0f), 0.7f) / 1.4f;
        UVecFltGC_Normalize3(v, v);
        TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
        if (!tgd) return;
        // The ray is 200 long; if it meets no ground, the last estimate stays.
        const float end[4] = {p[0] + 200.0f * v[0], p[1] + 200.0f * v[1], p[2] + 200.0f * v[2], p[3]};
        float hit[4] = {0.0f, 0.0f, 0.0f, 1.0f}, normal[4] = {};
        TGD_MaterialInfo* material = nullptr;
        TGD_ObjectInstanceInfo* object = nullptr;
        if (!Ter_CheckForGroundCollision(tgd, p, end, hit, normal, &material, &object)) return;
        const float carry = EXPERT_PlrClubDistance(player, shot->shotType, shot->club, true) *
                            Physics_GetLiePowerPercentage(&flying) * SW_vGetShotPower(player);
        const float* launch = flying.launchPoint;
        // The ground hit is accepted up to 50 beyond the carry: with a carry of 200, a hit 240
        // from the launch point is taken, while one at 260 is replaced by the point 200 along the
        // line to it.
        if (carry >= Dist3(hit, launch) - 50.0f) {
            for (int k = 0; k < 3; ++k) s->m_LandingEstimate[k] = hit[k];
            return;
        }
        float toward[4] = {hit[0] - launch[0], hit[1] - launch[1], hit[2] - launch[2], 0.0f};
        UVecFltGC_Normalize3(toward, toward);
        float q[4] = {launch[0] + carry * toward[0], launch[1] + carry * toward[1], launch[2] + carry * toward[2],
                      s->m_LandingEstimate[3]};
        const float h = CamScript_GuessBestPlayableHeight(q, nullptr);
        if (h < kCamNoGroundBelow) {
            for (int k = 0; k < 3; ++k) s->m_LandingEstimate[k] = hit[k];
            return;
        }
        q[1] = h;
        for (int k = 0; k < 3; ++k) s->m_LandingEstimate[k] = q[k];
        return;
    }
    // A rolling ball: a short projection along its velocity onto the best playable surface there.
    const float reach = 5.0f * Physics_GetLiePowerPercentage(&flying);
    float q[4] = {p[0] + v[0] * reach, p[1] + v[1] * reach, p[2] + v[2] * reach, s->m_LandingEstimate[3]};
    const float h = CamScript_GuessBestPlayableHeight(q, nullptr);
    if (h < kCamNoGroundBelow) return;
    q[1] = h;
    for (int k = 0; k < 3; ++k) s->m_LandingEstimate[k] = q[k];
}

// Freezes what the camera shows now into link as a static script, so that a blend can start from a
// view that belongs to no loaded link. Blur, focus, height limits and lag values come from the
// current link, or from defaults when there is none; if link is itself current, its old values
// stay. The link's chain pointers and the pending blend in s are cleared, so callers must read the
// next links first.
void CameraScript_RecordCurrentCam(CameraChainLink* link, float* pos, float* lookAt, PlayerNumber_t player,
                                   CameraScriptSettings_t* s, unsigned char secondView) {
    if (!link || !link->m_pScript || !s) return;
    CameraScript_t& S = *link->m_pScript;
    link->m_pName = "ON THE FLY CAM";
    link->m_pNext = nullptr;
    link->m_pPrev = nullptr;
    link->m_Param = 2.0f;
    link->m_ShotState = 4;
    s->m_pNextLink = nullptr;
    s->m_InterpTime = 0.0f;
    s->m_InterpType = CAMINTERP_SMOOTH;
    S.m_bDynamic = 0;
    for (int k = 0; k < 3; ++k) S.m_Position[k] = pos ? pos[k] : 0.0f;
    S.m_LookTracking = 24;
    for (int k = 0; k < 3; ++k) S.m_LookAt[k] = lookAt ? lookAt[k] : 0.0f;
    // The recorded point already has the offsets and the shake in it, so these and the shake size
    // below are zero; otherwise they would go on twice.
    S.m_LookParam = S.m_LookParam2 = 0.0f;
    S.m_Flags61 = 1;
    S.m_Flags78 = 0;
    S.m_Value50 = S.m_Value54 = 0.0f;
    float fov = S.m_FovStart;
    if (player >= 0 && player < 4) {
        const int32_t view = secondView ? GetGamePlayer(player)->cameraViewIndex : CamWorld_PlayerMainView(player);
        if (view >= 0 && view < VC_NUM_VIEWS && gViewControllers[view].spRenderCtx &&
            gViewControllers[view].spRenderCtx->spCamera) {
            fov = gViewControllers[view].spRenderCtx->spCamera->fFieldOfView;
            // Taken off because the lens step adds it again when the recorded link is shown.
            if (!secondView) fov -= GameEffects_FieldOfViewChange();
        }
    }
    S.m_FovStart = S.m_FovEnd = fov;
    S.m_Roll = s->m_Roll;
    if (s->m_pCurLink && s->m_pCurLink != link) {
        link->m_ShotState = s->m_pCurLink->m_ShotState;
        link->m_TimeRate = s->m_pCurLink->m_TimeRate;
        if (const CameraScript_t* c = CamScript_Script(s, s->m_pCurLink)) {
            S.m_BlurA = c->m_BlurA;
            S.m_BlurB = c->m_BlurB;
            S.m_DofPercent = c->m_DofPercent;
            S.m_MinHeight = c->m_MinHeight;
            S.m_MaxHeight = c->m_MaxHeight;
            S.m_Value70 = c->m_Value70;
            S.m_Value74 = c->m_Value74;
            S.m_Flags = c->m_Flags;
        }
    } else if (!s->m_pCurLink) {
        link->m_TimeRate = 1;
        S.m_BlurA = S.m_BlurB = S.m_DofPercent = 0.0f;
        S.m_MinHeight = 0.0f;
        S.m_MaxHeight = 1000.0f;
        S.m_Value70 = CameraTuning_Get().m_DefaultLookLag;
        S.m_Value74 = CameraTuning_Get().m_DefaultLookLagVertical;
        S.m_Flags = 0;
    }
}

// Starts a link on request in one of three ways: continuing into it without restarting the chain
// clock, blending from the present view, or cutting to it. A blend needs a positive blend time and
// a current link; without them the link is cut to. A cut takes blend type and time from the link's
// successor, so that the chain goes on by itself.
void CameraScript_InterpToNewScript(CameraScriptSettings_t* s, CameraChainLink* link, PlayerNumber_t player,
                                    float* pos, float* lookAt, CameraInterpType_e type, float blendTime,
                                    float maxSpeed, CameraEvent_e event, float eventTime) {
    if (!s || !link) return;
    const float lagTime = CameraTuning_Get().m_BallLagVerticalTime;
    if (type == CAMINTERP_CONTINUE) {
        CameraChainLink* cur = s->m_pCurLink;
        if (cur && cur->m_ShotState == 3 && cur->m_pPrev && CameraScript_IsDefaultSwingCam(cur, player, pos)) {
            s->m_TrackTime = 0.0f;
        } else if (!cur || cur->m_ShotState == 3) {
            type = CAMINTERP_CUT;
            s->m_TrackTime = lagTime;
        }
    } else {
        s->m_TrackTime = lagTime;
    }
    if (type == CAMINTERP_CONTINUE) {
        s->m_pCurLink = link;
        s->m_LookAngle = kPi;
        s->m_pNextLink = link->m_pNext;
        s->m_InterpType = CAMINTERP_CONTINUE;
        // Above 0, because CamScript_JustCut and the snap tests look for a time of exactly 0 and
        // would treat this as a cut.
        s->m_Time = 0.01f;
        s->m_InterpTime = link->m_pNext ? link->m_pNext->m_Duration : blendTime;
    } else if (blendTime > 0.0f && s->m_pCurLink) {
        // A blend is already running and the view lies between two links. It is recorded and
        // becomes the start of the new blend, which avoids a jump back to the old link. This is
        // left out when the scratch link is itself involved, as recording would overwrite it.
        if (s->m_pNextLink && s->m_pCurLink != s->m_pRecordLink && s->m_pNextLink != s->m_pRecordLink &&
            link != s->m_pRecordLink && s->m_pRecordLink) {
            CameraScript_RecordCurrentCam(s->m_pRecordLink, pos, lookAt, player, s, 0);
            // Set only after recording, which copies settings from the link that was current until
            // then.
            s->m_pCurLink = s->m_pRecordLink;
        }
        s->m_pNextLink = link;
        s->m_Time = 0.0f;
        s->m_InterpType = type;
        s->m_InterpTime = blendTime;
        s->m_bInterpolating = 1;
        const CameraScript_t* next = CamScript_Script(s, link);
        const CameraScript_t* cur = CamScript_Script(s, s->m_pCurLink);
        if (next && next->m_PosTracking == 5) {
            if (cur && cur->m_PosTracking == 5) vec4flt_Copy(s->m_CurPos, s->m_NextPos);
            else if (pos) vec4flt_Copy(pos, s->m_NextPos);
        } else if (next && next->m_StartTracking == kTrackBall) {
            BallPosition(player, s->m_NextPos);
        } else if (pos) {
            vec4flt_Copy(pos, s->m_NextPos);
        }
        // A highest speed of 0 or less sets no limit.
        if (type != CAMINTERP_CUT && maxSpeed > 0.0f && next && pos) {
            float estimate[4];
            if (next->m_bDynamic) {
                vec4flt_Copy(s->m_NextPos, estimate);
                DynamicCam_ProcessScript(link, player, s, estimate, 0.0f, lookAt, pos);
            } else {
                vec4flt_Copy(next->m_Position, estimate);
            }
            const float d = Dist3(estimate, pos);
            // A blend of 2 over a distance of 300 would run at 150; with a highest speed of 100 it
            // is stretched to 3.
            if (d / blendTime > maxSpeed) s->m_InterpTime = d / maxSpeed;
        }
    } else {
        float time = blendTime;
        s->m_pCurLink = link;
        s->m_LookAngle = kPi;
        s->m_pNextLink = link->m_pNext;
        s->m_ChainTime = 0.0f;
        if (link->m_pNext) {
            type = static_cast<CameraInterpType_e>(link->m_pNext->m_InterpType);
            time = link->m_pNext->m_Duration;
        }
        const CameraScript_t* sc = CamScript_Script(s, link);
        if (sc && sc->m_StartTracking == kTrackBall) BallPosition(player, s->m_CurPos);
        if (sc && link->m_pNext && sc->m_EndTracking == kTrackBall) BallPosition(player, s->m_NextPos);
        s->m_InterpType = type;
        s->m_Time = 0.0f;
        s->m_InterpTime = time;
        s->m_bInterpolating = 0;
        s->m_BallUpdates = GameEffects_BallUpdatesThisFrame(player);
    }
    s->m_DeferredEvent = event;
    s->m_DeferredEventTime = eventTime;
    // During a blend this is still the link being left, so the new link's rate comes in when it
    // becomes current.
    if (s->m_pCurLink) CamScript_ApplyTimeRate(s->m_pCurLink->m_TimeRate, player);
    s->m_LerpPercent = 0.0f;
}

// Moves on to a link when the one before it is done. The old next position and look-at point
// become the current ones, which keeps the view steady across the change. If the old type makes
// this a cut, one frame with time step 0 places the camera at once.
void CameraScript_GoToNewScript(CameraScriptSettings_t* s, CameraChainLink* link, PlayerNumber_t player, float* pos,
                                float* lookAt, CameraChainLink* scratchLink) {
    if (!s || !link) return;
    CameraChainLink* old = s->m_pCurLink;
    const uint8_t oldRate = old ? old->m_TimeRate : 1;
    if (old && old->m_ShotState == 0) {
        // The time left over is carried on: 2.05 in a blend of 2 starts the next link at 0.05.
        s->m_Time -= s->m_InterpTime;
    } else {
        s->m_TrackTime = CameraTuning_Get().m_BallLagVerticalTime;
        s->m_Time = 0.0f;
    }
    const int32_t oldType = s->m_InterpType;
    if (oldType == CAMINTERP_CUT || (oldType == CAMINTERP_CONTINUE && link->m_InterpType != CAMINTERP_CONTINUE))
        s->m_LookAngle = kPi;
    else
        s->m_bInterpolating = 1;
    s->m_pCurLink = link;
    s->m_pNextLink = link->m_pNext;
    CameraScript_t* cur = CamScript_Script(s, link);
    CameraScript_t* next = CamScript_Script(s, link->m_pNext);
    if (cur) cur->m_Flags78 &= ~0x10u;
    if (next) next->m_Flags78 &= ~0x10u;
    if (link->m_pNext) {
        // Shot state 0 has its timing on the link itself; other links are timed by their
        // successor.
        const CameraChainLink* timing = link->m_ShotState == 0 ? link : link->m_pNext;
        s->m_InterpTime = timing->m_Duration;
        s->m_InterpType = static_cast<CameraInterpType_e>(timing->m_InterpType);
    } else {
        s->m_InterpType = CAMINTERP_CUT;
    }
    vec4flt_Copy(s->m_NextPos, s->m_CurPos);
    vec4flt_Copy(s->m_NextLookAt, s->m_CurLookAt);
    if (!s->m_bInterpolating && cur && cur->m_StartTracking == kTrackBall) BallPosition(player, s->m_CurPos);
    if (link->m_pNext && cur && cur->m_EndTracking == kTrackBall) BallPosition(player, s->m_NextPos);
    if (!s->m_bInterpolating) {
        CameraScript_UpdateLandingEstimate(s, player);
        float scratchPos[4] = {}, scratchLook[4] = {};
        CamScript_RunScript(player, pos ? pos : scratchPos, lookAt ? lookAt : scratchLook, s, 0.0f, scratchLink, 0);
        // Moves the clocks off 0, so that the coming frame is not taken for another cut.
        s->m_Time += 0.001f;
        s->m_TrackTime += 0.001f;
        s->m_ChainTime = 0.0f;
    }
    switch (s->m_InterpType) {
        case CAMINTERP_SMOOTH_ON_FLIGHT:
        case CAMINTERP_ARC_ON_FLIGHT:
        case CAMINTERP_SMOOTH_ON_DOWNSWING:
        case CAMINTERP_ARC_ON_DOWNSWING: {
            const GolferState g = GOLFERSTATE_GetCurrentState(player);
            // These types wait for a moment of the swing; outside a swing or its replay the
            // successor is dropped and the link stays alone.
            if (g != GSTATE_SWING && g != GSTATE_REPLAY_SWING) {
                s->m_InterpType = CAMINTERP_CUT;
                s->m_pNextLink = nullptr;
            }
            break;
        }
        case CAMINTERP_UNTIL_LANDING:
            if (GroundBounces(player) >= 1) s->m_InterpType = CAMINTERP_SMOOTH;
            break;
        default:
            break;
    }
    if (s->m_pCurLink && s->m_pCurLink->m_TimeRate != oldRate) CamScript_ApplyTimeRate(s->m_pCurLink->m_TimeRate, player);
    if (!s->m_bInterpolating) s->m_BallUpdates = GameEffects_BallUpdatesThisFrame(player);
    // Fetched anew, as the frame with step 0 above can itself switch links.
    if ((cur = CamScript_Script(s, s->m_pCurLink))) cur->m_Flags78 &= ~0x10u;
    if ((next = CamScript_Script(s, s->m_pNextLink))) next->m_Flags78 &= ~0x10u;
}

// Moves along the chain when the blend to the next link is due and returns true if it was. The
// wait for a landing starts a new blend but returns false. A spline starts from the scratch link:
// the present view is recorded there and the spline's next link is hung behind it.
bool CamScript_CheckInterpToNextScript(CameraScriptSettings_t* s, PlayerNumber_t player, float* pos, float* lookAt) {
    CameraChainLink* N = s->m_pNextLink;
    if (!N) return false;
    const int32_t type = s->m_InterpType;
    if (type == CAMINTERP_UNTIL_LANDING) {
        if (s->m_Event == CAMEVENT_DESCENDING || s->m_Event == CAMEVENT_FIRSTBOUNCE || s->m_Event == CAMEVENT_COLLISION ||
            GroundBounces(player) >= 1) {
            // Cleared first, so that CameraScript_InterpToNewScript sees no running blend and
            // starts from the current link without recording the view.
            s->m_pNextLink = nullptr;
            CameraScript_InterpToNewScript(s, N, player, pos, lookAt, CAMINTERP_SMOOTH, N->m_Duration, 100.0f,
                                           CAMEVENT_NONE, 0.0f);
        }
        return false;
    }
    if (type == CAMINTERP_SWING_TO_BALL_FLIGHT) return false;
    // A share of 1 is enough, but the time must pass its limit: a blend of 2 is not yet due at
    // time 2.0.
    const bool due = type == CAMINTERP_PERCENT_OF_FLIGHT || type == CAMINTERP_PERCENT_TO_PIN
                         ? s->m_LerpPercent >= 1.0f
                         : s->m_Time > s->m_InterpTime;
    if (!due) return false;
    CameraChainLink* scratch = s->m_pRecordLink;
    if (type == CAMINTERP_CIRCLE) {
        s->m_pNextLink = nullptr;
        s->m_InterpType = CAMINTERP_CUT;
    } else if (type == CAMINTERP_SPLINE && scratch) {
        CameraChainLink* M = N->m_pNext;
        // Made current first, so that the recording takes its blur, height and lag settings from
        // N.
        s->m_pCurLink = N;
        CameraScript_RecordCurrentCam(scratch, pos, lookAt, player, s, 0);
        s->m_pCurLink = scratch;
        if (!M) {
            CameraScript_InterpToNewScript(s, N, player, pos, lookAt, CAMINTERP_SMOOTH, 2.0f, 100.0f, CAMEVENT_NONE,
                                           0.0f);
        } else {
            // Recording cleared this pointer, so the chain is joined up again after it.
            scratch->m_pNext = M;
            CameraScript_GoToNewScript(s, scratch, player, pos, lookAt, scratch);
        }
    } else {
        CameraChainLink* M = N->m_pNext;
        if (M && M->m_InterpType == CAMINTERP_SPLINE && scratch) {
            // The spline that follows starts from the recorded view; the settings copied are those
            // of the link being left and not of N.
            CameraScript_RecordCurrentCam(scratch, pos, lookAt, player, s, 0);
            s->m_pCurLink = scratch;
            scratch->m_pNext = M;
            CameraScript_GoToNewScript(s, scratch, player, pos, lookAt, scratch);
        } else {
            CameraScript_GoToNewScript(s, N, player, pos, lookAt, scratch);
        }
    }
    return true;
}
namespace {

// The ball-flight shot states that leave the cup rules alone, and those during which the distance read-out
// is hidden.
bool CupRulesSkipShotState(uint8_t k) {
    return k == 1 || k == 3 || (k >= 29 && k <= 34) || (k >= 41 && k <= 46);
}
bool HideDistanceShotState(uint8_t k) {
    return k == 14 || k == 35 || k == 47 || (k >= 63 && k <= 87) || (k >= 108 && k <= 119) ||
           (k >= 121 && k <= 129) || (k >= 169 && k <= 176);
}

}  // namespace

// Applies the cup rules in a fixed order: putting a bad cut back on the fairway, setting the
// distance read-out flag, then raising the camera. Shot states that skip the cup rules leave after
// the first step with the flag as it was, and without a cup position nothing is done.
void CamScript_KeepClearOfTheCup(CameraScriptSettings_t* s, float* pos, float* lookAt, PlayerNumber_t player,
                                 CameraChainLink* scratchLink, float* prev, bool justCut, uint8_t shot) {
    if (!s || player < 0 || player > 3) return;
    const CameraTuningVars_t& t = CameraTuning_Get();
    float cup[4];
    if (!CamWorld_CupPosition(cup)) return;
    const bool allOnGreen = GetGamePlayer(player)->GetAllPlayersOnGreen() != 0;
    // Near and low at the cup: the horizontal distance, scaled by the rendering camera's zoom, and the
    // height above the cup.
    auto distance = [&] { return std::hypot(pos[0] - cup[0], pos[2] - cup[2]) * CamWorld_RenderFovFactor(); };
    auto nearAndLow = [&] {
        return !allOnGreen && distance() < t.m_CupNearDistance && pos[1] - cup[1] < t.m_CupNearHeight;
    };
    // A camera that has just cut into an obstruction, or near and low at the cup, goes back on the fairway.
    if (justCut && shot != 3 && !s->m_bFairwayCam &&
        (Ter_CheckObjectAndHazardObstruction(pos, 0.0f, 1, 0, 0.0f, 0, 0.0f) || nearAndLow()))
        CamScript_PutBackOnFairway(s, pos, lookAt, player, scratchLink, prev);
    if (CupRulesSkipShotState(shot)) return;
    // The ball-flight cameras that hide the distance read-out say so; every other one shows it again.
    gg.hideDistance = HideDistanceShotState(shot) ? 1 : 0;
    if (gg.hideDistance) return;
    // A camera near and low at the cup rises, the more the nearer.
    if (!s->m_bFairwayCam && nearAndLow()) {
        const float d = distance(), h = pos[1] - cup[1];
        // With a near distance of 20 and a near height of 5, a camera 10 away and 1 above the cup
        // rises by 0.5 * 4 = 2. At the edge of the zone the rise is 0, so it sets in without a
        // jump.
        pos[1] += (1.0f - d / t.m_CupNearDistance) * (t.m_CupNearHeight - h);
    }
}


// Runs one frame of the camera. pos and lookAt come in as the last frame's view and go out as the
// new one. A held frame returns before the clocks move, so held time does not count for blends. A
// cut or a non-zero force gets past the holds, so that a new view is set up even in a pause.
void CamScript_RunScript(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s, float dt,
                         CameraChainLink* scratchLink, unsigned char force) {
    if (!s || !s->m_pCurLink || !pos || !lookAt) return;
    // 2. The putting course: the working copies of a moving ball's scripts keep the camera higher and
    // further to the side.
    if (OnPuttingCourse() && s->m_pCurLink->m_pScript && BallMoving(player)) {
        PuttingCourseRule(CamScript_Script(s, s->m_pCurLink));
        PuttingCourseRule(CamScript_Script(s, s->m_pNextLink));
    }
    // 3. World time frozen by a camera: the camera moves at the display rate.
    if (gGolfCamManager && gGolfCamManager->m_bFreezeTimeLink) dt = 1.0f / GLOBALS_GetFramesPerSec();
    // Taken once before the clocks move, since the time leaves 0 further down and later steps
    // still need the answer.
    const bool justCut = CamScript_JustCut(s);
    // 4. Hold.
    if (!force && !justCut && (gg.pauseWord != 0 || (gg.frameTime == 0.0f && dt == 0.0f))) {
        if (s->m_FadeState != CAMFADE_NONE) CamScript_Fade(s, dt);
        return;
    }
    // 5. Ball hold.
    CameraScript_t* cur = CamScript_Script(s, s->m_pCurLink);
    CameraScript_t* next = CamScript_Script(s, s->m_pNextLink);
    const float updates = GameEffects_BallUpdatesThisFrame(player);
    const auto followsBall = [](const CameraScript_t* sc) {
        return sc && (sc->m_LookTracking == 0 || sc->m_LookTracking == 13);
    };
    // A camera on the ball waits for the ball: moving it in a frame without a ball update would
    // make the standing ball shift on screen.
    if (!force && !justCut &&
        ((followsBall(cur) && updates < 1.0f) ||
         (next && s->m_InterpType != CAMINTERP_CUT && followsBall(next) && updates == 0.0f))) {
        if (s->m_FadeState != CAMFADE_NONE) CamScript_Fade(s, dt);
        return;
    }
    // 6. The previous position.
    float prev[4];
    // Saved before pos is written, for the look-at code, the ground test, the frame movement and
    // the speed below.
    vec4flt_Copy(pos, prev);
    // 7. Ball-update smoothing.
    if (updates > 0.0f && s->m_BallUpdates != updates) {
        const float step = CameraTuning_Get().m_BallUpdateStep;
        if (s->m_BallUpdates < updates) s->m_BallUpdates = std::min(s->m_BallUpdates + step, updates);
        else s->m_BallUpdates = std::max(s->m_BallUpdates - step, updates);
    }
    s->m_BallUpdates = std::clamp(s->m_BallUpdates, 1.0f, 2.0f);
    // 8, 9. The current and next positions.
    if (cur) {
        if (cur->m_bDynamic) DynamicCam_ProcessScript(s->m_pCurLink, player, s, s->m_CurPos, dt, lookAt, prev);
        else CamScript_StaticPosition(cur, cur, s->m_Time, s->m_CurPos);
    }
    if (next && s->m_InterpType != CAMINTERP_UNTIL_LANDING) {
        if (next->m_bDynamic) DynamicCam_ProcessScript(s->m_pNextLink, player, s, s->m_NextPos, dt, lookAt, prev);
        else CamScript_StaticPosition(next, cur, s->m_Time, s->m_NextPos);
    }
    // 10. The blend.
    const int32_t type = s->m_InterpType;
    if (!next || NoBlendType(type)) {
        vec4flt_Copy(s->m_CurPos, pos);
        // The lagged point lives in m_CurLookAt and lookAt gets a copy, so the lag works on the
        // link's own point and not on one mixed by a blend.
        CamScript_GetLookAtPoint(s->m_pCurLink, player, s->m_CurLookAt, pos, s, dt, prev);
        vec4flt_Copy(s->m_CurLookAt, lookAt);
        if (cur) SingleLens(s, player, cur, true);
    } else {
        switch (type) {
            case CAMINTERP_SMOOTH:
            case CAMINTERP_ARC:
            case CAMINTERP_ARC_HANDED_REVERSE:
            case CAMINTERP_ARC_HANDED: {
                CamScript_BlendSmoothOrArc(s, player, type, dt, prev, lookAt, pos);
                break;
            }
            case CAMINTERP_FIXEDTARGET:
                CamScript_LerpFixedTargetCameras(player, pos, lookAt, s, dt, prev);
                break;
            case CAMINTERP_SPLINE:
                CamScript_SplineCameras(player, pos, lookAt, s, dt, prev);
                break;
            case CAMINTERP_CIRCLE:
                CamScript_CircleCameras(player, pos, lookAt, s, dt, prev);
                break;
            case CAMINTERP_PERCENT_OF_FLIGHT:
                CamScript_LerpPercentOfFlightCameras(player, pos, lookAt, s, dt, prev);
                break;
            case CAMINTERP_PERCENT_TO_PIN:
                CamScript_LerpPercentToPinCameras(player, pos, lookAt, s, dt, prev);
                break;
            case CAMINTERP_SWING_TO_BALL_FLIGHT: {
                CamScript_LerpSwingToBallFlightCameras(player, pos, lookAt, s, dt, prev);
                if (next->m_FovStart != next->m_FovEnd) {
                    const float d = s->m_pNextLink->m_Duration;
                    const float fov = s->m_Time < d ? next->m_FovStart + (s->m_Time / d) * (next->m_FovEnd - next->m_FovStart)
                                                    : next->m_FovEnd;
                    CamScript_SetViewFov(s, player, fov);
                }
                break;
            }
            default:
                break;
        }
    }
    // 11. Ground rules.
    CameraScript_t* nextScript = CamScript_Script(s, s->m_pNextLink);
    // When both scripts are static the camera keeps the place they give it, and these rules do not
    // apply.
    if ((cur && cur->m_bDynamic) || (nextScript && nextScript->m_bDynamic)) {
        const uint8_t shot = s->m_pCurLink->m_ShotState;
        // The ground test corrects pos and must stand before the game state in this condition: it
        // has to run in other states too, where only the return to the fairway is left out.
        if (shot != 0 && CamScript_KeepAboveGround(player, pos, prev, justCut ? 0 : 1,
                                                   CameraTuning_Get().m_GroundClearance) &&
            GOLFERSTATE_GetCurrentState(player) == GSTATE_SIMULATE && shot != 3)
            CamScript_PutBackOnFairway(s, pos, lookAt, player, scratchLink, prev);
        if (s->m_bFairwayCam && cur && shot == 4) CamScript_UpdateFairwayCam(s, pos, lookAt, player);
        if (GOLFERSTATE_GetCurrentState(player) == GSTATE_SIMULATE)
            CamScript_KeepClearOfTheCup(s, pos, lookAt, player, scratchLink, prev, justCut, shot);
    }
    // 12, 13. Terrain smoothing and fade.
    CamScript_SmoothTerrainHeight(s, pos, 1, -1.0f, player);
    if (s->m_FadeState != CAMFADE_NONE) CamScript_Fade(s, dt);
    // 14. Frame movement.
    for (int k = 0; k < 4; ++k) s->m_FrameMove[k] = justCut ? 0.0f : pos[k] - prev[k];
    // 15. Clocks.
    const float step = CamScript_AccelerateTime(s, dt);
    s->m_PrevTime = s->m_Time;
    s->m_Time += step;
    s->m_FadeTime += step;
    s->m_TrackTime += step;
    // This is the chain time of this frame's shake, which the look-at code needs in the next frame
    // to take that shake off.
    s->m_PrevChainTime = s->m_ChainTime;
    s->m_ChainTime += step;
    // 16. Smoothed ball.
    float scratch[4] = {};
    // Called for the state it keeps in s, as the point itself is not used. It stands after the
    // blend, so the look-at code above has worked with the values from before this call.
    DynamicCam_GetSmoothBallLocation(s, CamScript_Script(s, s->m_pCurLink), player, scratch, 1);
    // 17. Deferred event.
    if (s->m_DeferredEvent != CAMEVENT_NONE && s->m_ChainTime > s->m_DeferredEventTime) s->m_Event = s->m_DeferredEvent;
    // 18.
    if (step != 0.0f) s->m_bInterpolating = 0;
    // 19. Switching.
    bool cutAfter = justCut;
    if (CamScript_CheckInterpToNextScript(s, player, pos, lookAt)) {
        if (step > 0.0f) s->m_Speed = Dist3(prev, pos) / step;
        cutAfter = CamScript_JustCut(s);
    }
    // 20. Out of bounds.
    const CameraScript_t* now = CamScript_Script(s, s->m_pCurLink);
    if (now && now->m_bDynamic) CamScript_CheckOutOfBounds(s, pos, lookAt, player, scratchLink, prev, cutAfter ? 1 : 0);
}
