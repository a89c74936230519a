// The ball-flight camera: picks the flight's sequence from the expected length, lie and landing lie,
// estimates the landing point and takes over from the swing camera; each frame it decides from static
// cameras, the sequence's percent-of-flight triggers and the flight's camera events when to switch
// camera (at most once per event), whether to cut or blend, and whether to wait for the golfer's
// reaction before a pausing camera.
#include <algorithm>
#include <cmath>

#include "ai/Expert.h"
#include "anim/CharacterState.h"
#include "camera/CamGolfer.h"
#include "camera/CamPlacement.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "camera/StaticCam.h"
#include "character/Character.h"
#include "core/UVecFltGC.h"
#include "game/GamePlayer.h"
#include "graphics/PostFx.h"
#include "graphics/ViewController.h"
#include "shot/MaterialTypes.h"
#include "shot/Physics.h"
#include "shot/SwingModel.h"

namespace {

// Init chooses a sequence, leaves some link current and marks the launch event as pending, so it
// must run before the first step of a flight. Each step then takes one candidate link, from a
// static camera, a percent trigger or the pending event in that order, and starts it if that event
// has not been handled yet. The script runs at the end of the step even when nothing was chosen.
// Both entry points share their state through the controller's script settings.
constexpr CameraShotState_e kShotStateFlight = 4;
constexpr CameraShotState_e kShotStateSwing = 3;
constexpr CameraShotState_e kShotStateImpactReplayFlight = 144;
constexpr uint32_t kLandingLieFairway = 2;
constexpr uint32_t kNoMaterialLie = 10;
constexpr int32_t kShotTypePutt = 0;
constexpr int32_t kShotTypeFlop = 5;
constexpr uint8_t kShotKindFlop = 6;
constexpr int32_t kFlightClubPutter = 25;
constexpr int32_t kSkaStateReaction = 10;
constexpr int32_t kSkaStateFlightReaction = 15;
constexpr float kReleaseBlendTime = 1.5f;
constexpr float kLandingWait = 5.0f;
constexpr float kDefaultTriggerValue = 0.3f;
constexpr float kBlendPerYard = 0.05f;
constexpr float kBlendFreeDistance = 15.0f;
// Static-camera events.
constexpr uint32_t kStaticPutt = 16;
constexpr uint32_t kStaticFlying = 2;
constexpr uint32_t kStaticFlyingAfterBounce = 4;
constexpr uint32_t kStaticNotFlying = 8;

struct Blend {
    CameraInterpType_e type = CAMINTERP_CUT;
    float time = 0.0f;
    float speed = 100.0f;
    CameraEvent_e next = CAMEVENT_NONE;
    float nextTime = 0.0f;
};

float Dist3(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

CameraChainLink* FromSequence(CameraSequence_t* sequence, CameraEvent_e event, Blend& b,
                              PlayerNumber_t player) {
    if (!sequence) return nullptr;
    return DynamicCam_ChooseScriptInSequence(sequence, event, &b.type, &b.time, &b.speed, &b.next,
                                             &b.nextTime, player);
}

void Start(CameraController_t* cc, CameraChainLink* link, PlayerNumber_t player, const Blend& b) {
    CameraScript_InterpToNewScript(&cc->m_Settings, link, player, cc->m_Pos, cc->m_LookAt, b.type, b.time,
                                   b.speed, b.next, b.nextTime);
}

// Records the present camera into the scratch link and makes it current.
void HoldPresentCamera(CameraController_t* cc, PlayerNumber_t player) {
    CameraScriptSettings_t& s = cc->m_Settings;
    CameraScript_RecordCurrentCam(&cc->m_ScratchLink, cc->m_Pos, cc->m_LookAt, player, &s, 0);
    s.m_pCurLink = &cc->m_ScratchLink;
    s.m_pNextLink = nullptr;
    s.m_Time = 0.0f;
}

// The percent-of-flight trigger with the largest threshold under the flight's progress (the first of
// equal ones); null when none is under it.
const CameraEventTrigger_t* PercentTrigger(const CameraSequence_t* sequence, float progress) {
    if (!sequence || !sequence->m_pTriggers) return nullptr;
    const CameraEventTrigger_t* best = nullptr;
    for (int32_t i = 0; i < sequence->m_NumTriggers; ++i) {
        const CameraEventTrigger_t& t = sequence->m_pTriggers[i];
        if (t.m_Event != CAMEVENT_FLIGHTPERCENT || !t.m_pLink) continue;
        // Both bounds are strict: a threshold of 0 is ignored, and with thresholds 0.25, 0.5 and
        // 0.75 a progress of 0.6 picks 0.5, while a progress of exactly 0.5 still picks 0.25.
        if (!(t.m_EventValue > 0.0f && t.m_EventValue < progress)) continue;
        if (!best || t.m_EventValue > best->m_EventValue) best = &t;
    }
    return best;
}

float TriggerValueOf(const CameraSequence_t* sequence, const CameraChainLink* link) {
    if (sequence && sequence->m_pTriggers)
        for (int32_t i = 0; i < sequence->m_NumTriggers; ++i)
            if (sequence->m_pTriggers[i].m_pLink == link) return sequence->m_pTriggers[i].m_EventValue;
    return kDefaultTriggerValue;
}

bool TorrexHold() {
    return (gGolfCamManager && gGolfCamManager->m_bBallFlightFx) || CamWorld_TorrexMomentActive();
}

}  // namespace

void GolfCamera_InitBallFlightCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || player < 0 || player > 3) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    PhysicsBall_t& ball = shot->ball;
    s.m_bFairwayCam = 0;

    // The expected length of the shot and the lie class where it is expected to land.
    float length = 0.0f;
    uint32_t landing = kLandingLieFairway;
    // A replay keeps the replayed shot's outcome in the player's saved ball (the replay restores the player
    // around it and the flight leaves a ball at rest there), so the replay frames the flight as the shot did.
    const PhysicsBall_t* outcome = &GetGamePlayer(player)->savedPreShotBall;
    // The length is the straight distance from the launch point to the saved resting place. A
    // saved ball that is not at rest gives no outcome, so the estimate below serves instead.
    if (gg.replaying != 0 && outcome->motionState == 0) {
        length = Dist3(ball.launchPoint, outcome->position);
        landing =
            outcome->currentMaterial < 0 ? kNoMaterialLie : MaterialTypes::getLieID(outcome->currentMaterial);
    } else {
        // The club's distance is scaled by the lie and the shot power: 200 with factors 0.8 and
        // 0.5 gives 80. The landing lie stays at the fairway value set above.
        length = EXPERT_PlrClubDistance(player, shot->shotType, shot->club, true) *
                 Physics_GetLiePowerPercentage(&ball) * SW_vGetShotPower(player);
        float origin[4], target[4];
        CamWorld_AddressPosition(player, origin);
        CamWorld_TargetPoint(player, target);
        float dir[4] = {target[0] - origin[0], target[1] - origin[1], target[2] - origin[2], 0.0f};
        UVecFltGC_Normalize3(dir, dir);
        // Goes the expected length from the address position towards the target: from 0, with the
        // target 300 away along z and a length of 80, the estimate is (0, 0, 80).
        for (int k = 0; k < 3; ++k) s.m_LandingEstimate[k] = origin[k] + dir[k] * length;
    }

    const int32_t lie = ball.lie;
    // The player's byte that would select the flight sequences of shot state 145 is only ever cleared (by the
    // pre-shot states): the swing's paired flight sequence, else a flight sequence chosen for the shot.
    CameraSequence_t* running = cc->m_pSequence;
    CameraSequence_t* pair = running ? running->m_pAltSequence : nullptr;
    CameraSequence_t* sequence = nullptr;
    // The pair must be a flight sequence other than the running one and match the club and shot.
    // If any test fails, a fresh choice is made from the length and lies.
    if (running && running->m_ShotState == kShotStateSwing && pair && pair != running &&
        pair->m_ShotState == kShotStateFlight && DynamicCam_MatchSeqClub(pair, player) &&
        DynamicCam_MatchSeqShot(pair, player, 1))
        sequence = pair;
    else
        sequence = DynamicCam_ChooseSequence(player, length, lie, landing, kShotStateFlight, 1);
    // A flop shot gets a second search when the first found nothing or another kind. Its result
    // counts only if it is of the flop kind, so an ordinary sequence remains as the fallback.
    if (shot->shotType == kShotTypeFlop && (!sequence || sequence->m_ShotKind != kShotKindFlop)) {
        CameraSequence_t* flop = DynamicCam_ChooseSequence(player, length, lie, landing, kShotStateFlight, 0);
        if (flop && flop->m_ShotKind == kShotKindFlop) sequence = flop;
    }
    cc->m_pSequence = sequence;
    if (!sequence) HoldPresentCamera(cc, player);

    // Hand-over from the swing camera.
    const int32_t special = cc->m_SpecialSwing;
    // Releases a blend that was waiting for the flight: the type changes to its plain form and the
    // clock restarts. This needs a next link, which HoldPresentCamera has cleared if no sequence
    // was found.
    if (s.m_pNextLink &&
        (s.m_InterpType == CAMINTERP_SMOOTH_ON_FLIGHT || s.m_InterpType == CAMINTERP_ARC_ON_FLIGHT)) {
        s.m_InterpType = s.m_InterpType == CAMINTERP_SMOOTH_ON_FLIGHT ? CAMINTERP_SMOOTH : CAMINTERP_ARC;
        s.m_Time = 0.0f;
        s.m_bInterpolating = 1;
    } else if (special == 8 || special == 9 || special == 11) {
        if (CameraChainLink* link = DynamicCam_ChooseScript(player, kShotStateImpactReplayFlight, nullptr)) {
            CameraScript_InterpToNewScript(&s, link, player, cc->m_Pos, cc->m_LookAt,
                                           static_cast<CameraInterpType_e>(link->m_InterpType),
                                           link->m_Duration, 100.0f, CAMEVENT_NONE, 0.0f);
        } else {
            // With no chain for this state, the target is the link after the launch camera, or the
            // launch camera if it has no successor. The sequence's own blend values are discarded.
            Blend ignored;
            CameraChainLink* launch = FromSequence(sequence, CAMEVENT_LAUNCH, ignored, player);
            if (launch && launch->m_pNext) launch = launch->m_pNext;
            CameraScript_InterpToNewScript(&s, launch, player, cc->m_Pos, cc->m_LookAt, CAMINTERP_SMOOTH,
                                           kReleaseBlendTime, 100.0f, CAMEVENT_NONE, 0.0f);
        }
        // FromSequence also returns null from here on, so the step's event choices stop too and a
        // static camera is the one thing it can still switch to.
        cc->m_pSequence = nullptr;  // no percent-of-flight choice for this shot
    } else {
        // The swing camera's last frame stays on screen until the step's first choice.
        CameraChainLink* previous = s.m_pCurLink;
        CameraScript_RecordCurrentCam(&cc->m_ScratchLink, cc->m_Pos, cc->m_LookAt, player, &s, 0);
        cc->m_ScratchLink.m_pPrev = previous;
        s.m_pCurLink = &cc->m_ScratchLink;
        s.m_Time = 0.0f;
        // During a Torrex hold the process step starts nothing until m_Time has passed this value,
        // so it sets how long the recorded view stays at least.
        cc->m_ScratchLink.m_Param = sequence ? sequence->m_RecordParam : 1.0f;
        s.m_pNextLink = nullptr;
    }

    s.m_pEventLink = nullptr;
    if ((special == 26 || special == 27) && s.m_pCurLink) s.m_pCurLink->m_Param = 1.0f;
    // Leaving the two events different lets the first step start a camera. The swing value also
    // marks that no flight event has been handled, which allows the fall-back to the launch
    // camera.
    s.m_Event = CAMEVENT_LAUNCH;
    s.m_HandledEvent = CAMEVENT_SWING;
    if (s.m_FadeState != CAMFADE_NONE && s.m_FadeState != CAMFADE_IN) s.m_FadeState = CAMFADE_NONE;
}

void GolfCamera_ProcessBallFlightCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || player < 0 || player > 3) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    const CameraTuningVars_t& tuning = CameraTuning_Get();
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const PhysicsBall_t& ball = shot->ball;

    if (ball.velocity[1] < 0.0f && ball.altitude < tuning.m_DescendHeight && ball.groundBounceCount == 0)
        CameraController_PostEvent(cc, CAMEVENT_DESCENDING, player);

    // While either special camera is active dt is 0, which stops the landing wait below, and the
    // script is still run but with no time passing.
    const float dt =
        GolfCamera_IsMatrixCamActive() || GolfCamera_IsSuperZoomCamActive() ? 0.0f : gg.frameTime;
    s.m_ModeValue2 += dt;

    bool choose = gg.frameTime != 0.0f && !s.m_bFairwayCam;
    CameraChainLink* cur = s.m_pCurLink;
    if (choose && TorrexHold()) {
        // Keeps the present camera until it has run past its m_Param (with 1.0, a time of 0.6
        // waits and 1.1 does not), or while a blend away from the swing link is under way.
        if ((cur && !(s.m_Time > cur->m_Param)) || (s.m_pNextLink && cur && cur == cc->m_pSwingLink))
            choose = false;
    }

    if (choose) {
        CameraChainLink* candidate = nullptr;
        Blend b;
        const bool flying = ball.motionState == kBallFlying;
        const uint32_t staticKind = shot->club == kFlightClubPutter         ? kStaticPutt
                                    : flying && ball.groundBounceCount == 0 ? kStaticFlying
                                    : flying                                ? kStaticFlyingAfterBounce
                                                                            : kStaticNotFlying;
        candidate = StaticCam_ChooseScript(player, staticKind, 0, cur);
        if (candidate) b.speed = 0.0f;

        const CameraScript_t* curScript = CamScript_Script(&s, cur);
        // After a descending or first-bounce event, a camera whose script is not dynamic is kept
        // until m_ModeValue2 exceeds 5.0. A static camera found above overrides this wait.
        const bool waitAfterLanding =
            !candidate && !(curScript && curScript->m_bDynamic) &&
            (s.m_Event == CAMEVENT_FIRSTBOUNCE || s.m_Event == CAMEVENT_DESCENDING) &&
            !(s.m_ModeValue2 > kLandingWait);
        if (!candidate && !waitAfterLanding) {
            const float whole = Dist3(s.m_LandingEstimate, ball.launchPoint);
            // One minus the share of the distance still left: with 200 in all and 50 to go it is
            // 0.75. The measure is a straight line, so it falls again once the ball flies past the
            // estimate. A zero distance counts as complete, which avoids a division by zero.
            const float progress =
                whole == 0.0f ? 1.0f : 1.0f - Dist3(s.m_LandingEstimate, ball.position) / whole;
            const CameraEventTrigger_t* trigger = PercentTrigger(cc->m_pSequence, progress);
            // A passed threshold stays passed, so the same trigger comes back on later frames;
            // once its link has been taken, the event gets its turn instead.
            if (trigger && trigger->m_pLink != s.m_pEventLink) {
                candidate = trigger->m_pLink;
                b.type = static_cast<CameraInterpType_e>(trigger->m_InterpType);
                b.time = trigger->m_InterpTime;
                b.speed = trigger->m_MaxInterpSpeed;
                b.next = static_cast<CameraEvent_e>(trigger->m_NextEvent);
                b.nextTime = trigger->m_NextEventTime;
            } else {
                candidate = FromSequence(cc->m_pSequence, s.m_Event, b, player);
                // Until some event has been handled, an event without a camera of its own falls
                // back to the launch camera, so the flight can still leave the swing view.
                if (!candidate && s.m_HandledEvent == CAMEVENT_SWING)
                    candidate = FromSequence(cc->m_pSequence, CAMEVENT_LAUNCH, b, player);
            }
        }

        // The handled test applies to static cameras and percent triggers too: after a start,
        // nothing else starts until m_Event changes. A trigger passed in between therefore waits
        // for the next event.
        if (candidate && candidate != s.m_pEventLink && s.m_HandledEvent != s.m_Event) {
            const bool curIsDefaultSwing = cur && CameraScript_IsDefaultSwingCam(cur, player, cc->m_Pos);
            // Going from one flight camera to another is a cut, whatever blend the candidate asked
            // for, unless the present script is dynamic.
            if (cur && !curIsDefaultSwing && !(curScript && curScript->m_bDynamic) &&
                cur->m_ShotState == kShotStateFlight) {
                b.type = CAMINTERP_CUT;
                b.time = 0.0f;
            }
            s.m_pEventLink = candidate;
            // A blend out of a non-flight link survives only from the default swing camera. The
            // swing-to-ball-flight type keeps its own time; other types are lengthened by
            // distance.
            if (b.type != CAMINTERP_CUT && cur && cur->m_ShotState != kShotStateFlight) {
                if (!curIsDefaultSwing) {
                    b.type = CAMINTERP_CUT;
                    b.time = 0.0f;
                } else if (b.type != CAMINTERP_SWING_TO_BALL_FLIGHT) {
                    // Longer shots leave the swing camera more slowly.
                    float cup[4];
                    float level = 0.0f;
                    if (CamWorld_CupPosition(cup))
                        level = std::hypot(cup[0] - ball.launchPoint[0], cup[2] - ball.launchPoint[2]);
                    // The distance is taken on the ground plane from launch to cup: at 35 the
                    // blend gains 0.05 * 20 = 1.0, at 15 or less nothing. Without a cup, level
                    // stays 0.
                    if (level > kBlendFreeDistance) b.time += kBlendPerYard * (level - kBlendFreeDistance);
                }
            }
            const CameraScript_t* script = candidate->m_pScript;
            bool started = false;
            if (CamScript_SkipLookBackCam(&s, candidate->m_pScript, player)) {
                // A skipped camera still counts as handling the event, so the present view stays
                // until another event arrives.
                s.m_HandledEvent = s.m_Event;
            } else if (b.type == CAMINTERP_CUT && script && script->m_LookTracking >= 1 &&
                       script->m_LookTracking <= 7 && shot->shotType != kShotTypePutt &&
                       CamGolfer_Character(player) && CamGolfer_SkaState(player) != kSkaStateReaction) {
                // A pausing camera waits until the golfer has started the reaction animation: it asks
                // for the state, which the character takes on at its next update.
                TCharacter* golfer = CamGolfer_Character(player);
                if (CamGolfer_SkaState(player) != kSkaStateFlightReaction) {
                    CharacterState_SetSKAState(golfer, kSkaStateFlightReaction);
                    // Undoes the assignment above and leaves the event unhandled, so the candidate
                    // can pass the test again next frame. One frame asks for the state; a later
                    // one finds it set and starts the camera.
                    s.m_pEventLink = s.m_pCurLink;
                } else {
                    CameraScript_UpdateLandingEstimate(&s, player);
                    // Caps the follow-up time at what is left of the golfer's animation: a
                    // nextTime of 4.0 with 2.5 left becomes 2.5.
                    b.nextTime = std::min(b.nextTime, golfer->bodyTime.end - golfer->bodyTime.current);
                    CameraSequence_t* pairedSequence = nullptr;
                    CameraChainLink* paired = nullptr;
                    DynamicCam_ChoosePairedSequenceOrCamera(player, 0, &pairedSequence, &paired);
                    Start(cc, paired ? paired : candidate, player, b);
                    s.m_HandledEvent = s.m_Event;
                    started = true;
                }
            } else {
                Start(cc, candidate, player, b);
                s.m_HandledEvent = s.m_Event;
                s.m_ModeValue1 = TriggerValueOf(cc->m_pSequence, candidate);
                started = true;
            }
            if (started && CamWorld_TorrexMomentActive() && gGolfCamManager)
                gGolfCamManager->m_bBallFlightFx = 1;
        }
    }

    if (s.m_FadeState == CAMFADE_OUT_DONE) {
        s.m_FadeState = CAMFADE_IN;
        s.m_FadeTime = 0.0f;
    }
    CamScript_RunScript(player, cc->m_Pos, cc->m_LookAt, &s, dt, &cc->m_ScratchLink, 0);
    if (GolfCamera_IsMatrixCamActive() && gg.pauseWord == 0) {
        int32_t view = xCurrentViewControllerID;
        if (view < 0 || view >= POSTFX_NUM_VIEWS) view = 0;
        PostFx_SetBlur(1, 0.0f, tuning.m_FreezeBlur, view);
    }
}
