// The swing camera (picks the swing's camera for the lie and slope of the shot, remembers it for a replay
// or re-address of the same shot, holds it through the back swing) and the replay-swing camera's frame
// step (the script clock tied to the golfer's swing animation, the flash at each replay camera, the next
// replay camera at set moments).
#include <algorithm>

#include "camera/CamGolfer.h"
#include "camera/CamPlacement.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "character/Character.h"
#include "game/GamePlayer.h"
#include "graphics/PostFx.h"
#include "graphics/ViewController.h"
#include "hud/GameEffects.h"
#include "platform/base/Diag.h"
#include "shot/FlickSwing.h"
#include "shot/SwingData.h"
#include "shot/SwingModel.h"

namespace {

// Chooses a link for the swing, starts it, and then advances it frame by frame through the
// controller's script settings. The start function remembers its choice on the controller outside
// replays, so a later start of the same shot reuses it instead of choosing again. The live step
// holds a blend back by hiding the next link from the script run and releases it on the downswing.
// The replay step can let animation tags set the script's clock, and changes camera at most once
// per call.
constexpr CameraShotState_e kShotStateSwing = 3;
constexpr CameraShotState_e kShotStateSwingClear = 29;  // also the base of the alternative swing states
// Compared with the height difference between target and address point, not with an angle.
constexpr float kSlopeLimit = 10.0f;
constexpr int32_t kSkaStatePairedSwing = 12;
constexpr float kReplayFollowTime = 1.0f;     // type 8: the second camera a second after impact
constexpr float kReplayBallRiseLimit = 4.0f;  // inches per frame

// The defaults are a plain cut with no follow-up event, so assigning a fresh Blend drops whatever
// an earlier sequence lookup filled in.
struct Blend {
    CameraInterpType_e type = CAMINTERP_CUT;
    float time = 0.0f;
    float speed = 100.0f;
    CameraEvent_e next = CAMEVENT_NONE;
    float nextTime = 0.0f;
};

// Fills the blend through the output pointers. A null sequence gives null and leaves the blend as
// it was.
CameraChainLink* FromSequence(CameraSequence_t* sequence, CameraEvent_e event, Blend& b,
                              PlayerNumber_t player) {
    if (!sequence) return nullptr;
    return DynamicCam_ChooseScriptInSequence(sequence, event, &b.type, &b.time, &b.speed, &b.next,
                                             &b.nextTime, player);
}

// These four types make the camera wait on its current link until the flight or the downswing. The
// functions below treat them alike, except that only the downswing pair is released here.
bool HoldKind(int32_t type) {
    return type == CAMINTERP_SMOOTH_ON_FLIGHT || type == CAMINTERP_ARC_ON_FLIGHT ||
           type == CAMINTERP_SMOOTH_ON_DOWNSWING || type == CAMINTERP_ARC_ON_DOWNSWING;
}

// The last link of the chain before a held link or the chain's end. A chain that loops ends where the
// count of links that exist runs out.
CameraChainLink* LastBeforeHold(CameraChainLink* link) {
    if (!link) return nullptr;
    const int32_t limit = GolfCamera_MaxChainSteps();
    // Looks at the next link's type before stepping onto it, so the result is the last link that
    // can be shown without waiting. A given link is returned even if it is itself of a held type.
    for (int32_t step = 0; link->m_pNext && !HoldKind(link->m_pNext->m_InterpType); ++step) {
        if (step >= limit) {
            Diag_Printf("GolfCamera: the chain of \"%s\" loops; its walk stops after %d links",
                        link->m_pName ? link->m_pName : "?", static_cast<int>(limit));
            break;
        }
        link = link->m_pNext;
    }
    return link;
}

// A share of a tag interval, held to 0..1; over an empty interval 0 before the tag and 1 from it.
float TagRatio(float since, float span) {
    if (span == 0.0f) return since >= 0.0f ? 1.0f : 0.0f;
    return std::clamp(since / span, 0.0f, 1.0f);
}

// The lowest state number with a script wins, so the start of the range sets the preference and
// the rest are fallbacks.
CameraChainLink* FirstOfStates(PlayerNumber_t player, int32_t first, int32_t last) {
    for (int32_t state = first; state <= last; ++state)
        if (CameraChainLink* link =
                DynamicCam_ChooseScript(player, static_cast<CameraShotState_e>(state), nullptr))
            return link;
    return nullptr;
}

void RunScript(CameraController_t* cc, PlayerNumber_t player, float dt) {
    CamScript_RunScript(player, cc->m_Pos, cc->m_LookAt, &cc->m_Settings, dt, &cc->m_ScratchLink, 0);
}

}  // namespace

void GolfCamera_InitSwingCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || player < 0 || player > 3) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    GolfCamManager_t* m = gGolfCamManager;
    // The practice freeze counter restarts here, except when both low practice bits are set.
    if (m && (CamWorld_PracticeFlags(player) & 3u) != 3u) m->m_SwingCamState = 0;

    // Saved before the sequence is replaced; the blend decision further down needs to know which
    // sequence was running.
    CameraSequence_t* kept = cc->m_pSequence;
    s.m_bFairwayCam = 0;
    if (m) m->m_bBallFlightFx = m->m_bHeartBeatCam = m->m_bShutterCam = 0;
    cc->m_SpecialSwing = CAMSPECIAL_NONE;

    const bool replay = gg.replaying != 0;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const int32_t lie = shot->ball.lie;
    // Outside a replay, a sequence remembered for this shot wins over any new choice. A replay
    // always chooses afresh and stores nothing, so it cannot disturb the live shot's memory.
    if (!replay && cc->m_pSwingSequence) {
        cc->m_pSequence = cc->m_pSwingSequence;
    } else {
        CameraSequence_t* running = cc->m_pSequence;
        CameraSequence_t* alt = running ? running->m_pAltSequence : nullptr;
        if (running && (running->m_ShotState == 1 || running->m_ShotState == 2) && alt && alt != running &&
            alt->m_ShotState == kShotStateSwing)
            cc->m_pSequence = alt;
        else
            cc->m_pSequence = DynamicCam_ChoosePreFlightSequence(player, lie, kShotStateSwing);
        if (!replay) cc->m_pSwingSequence = cc->m_pPrevSequence = cc->m_pSequence;
    }

    Blend b;
    CameraChainLink* link = nullptr;
    // Starting the same shot again. The stored number rebuilds the slope range: 1 searches states
    // 30 to 33, and 3 searches 32 to 33. If none has a script, the remembered link is used. The
    // blend stays at its default cut on this path.
    if (cc->m_pSwingLink && !replay) {
        if (cc->m_AltSwingCam >= 1 && cc->m_AltSwingCam <= 3)
            link = FirstOfStates(player, kShotStateSwingClear + cc->m_AltSwingCam, kShotStateSwingClear + 4);
        if (!link) link = cc->m_pSwingLink;
    } else {
        link = FromSequence(cc->m_pSequence, CAMEVENT_SWING, b, player);
        // A failed lookup may have left values in the blend, so it is reset before falling back to
        // the alternative states.
        if (!link) {
            b = Blend{};
            link = FirstOfStates(player, 31, 33);
        }
        if (!replay) {
            cc->m_pSwingLink = link;
            cc->m_AltSwingCam = 0;
        }
        // Only human players get the slope cameras. A target 15 above the address point searches
        // from state 30, one 15 below from state 32, and one within 10 either way keeps the link
        // already chosen.
        if (!PLR_IsAIPlayer(player)) {
            float origin[4], target[4];
            CamWorld_AddressPosition(player, origin);
            CamWorld_TargetPoint(player, target);
            const float slope = target[1] - origin[1];
            int32_t first = 0;
            CameraChainLink* sloped = nullptr;
            if (slope > kSlopeLimit) {
                first = 1;
                sloped = FirstOfStates(player, 30, 33);
            } else if (slope < -kSlopeLimit) {
                first = 3;
                sloped = FirstOfStates(player, 32, 33);
            }
            if (sloped) {
                link = sloped;
                b = Blend{};
                // Only the start number is remembered, not the sloped link, so a restart searches
                // the states again.
                if (!replay) cc->m_AltSwingCam = first;
            }
        }
    }
    if (!link) return;

    // Tested after the slope choice, so it judges the link that would really be shown. If the
    // clear sequence offers no link, the hidden view is kept rather than having no camera.
    if (CameraScript_WillGolferBeOccludedInThisView(player, link, &s)) {
        CameraSequence_t* clearSequence =
            DynamicCam_ChoosePreFlightSequence(player, lie, kShotStateSwingClear);
        Blend clearBlend;
        if (CameraChainLink* clearLink = FromSequence(clearSequence, CAMEVENT_SWING, clearBlend, player)) {
            cc->m_pSequence = clearSequence;
            link = clearLink;
            b = clearBlend;
            if (!replay) {
                // Storing the clear link and zeroing the slope number makes a restart go straight
                // to this view instead of back to a sloped one.
                cc->m_pSwingLink = clearLink;
                cc->m_AltSwingCam = 0;
            }
        }
    }

    // Trims the remembered link, so a restart begins at the end of the lead-in chain instead of
    // playing it again. This start still plays the full chain unless the next test trims its link
    // too.
    cc->m_pSwingLink = LastBeforeHold(cc->m_pSwingLink);
    const bool replayMode = SW_IsReplayGameMode();
    if (replayMode || cc->m_bSkipFancyPreshotCams) {
        link = LastBeforeHold(link);
        b.type = CAMINTERP_CUT;
    }
    // The swing camera blends from the set-up camera only after a set-up sequence of player type 0.
    if (!(cc->m_Mode == CAMMODE_SHOTSETUP && kept && kept->m_PlayerType == 0)) {
        b.type = CAMINTERP_CUT;
        b.time = 0.0f;
    }

    // Comes after the cuts above on purpose: a paired sequence brings its own blend, and those
    // cuts would otherwise wipe it. If the sequence yields no link, the sequence is still switched
    // but the link and blend found earlier stay.
    if (CamGolfer_SkaState(player) == kSkaStatePairedSwing) {
        CameraSequence_t* pairedSequence = nullptr;
        CameraChainLink* pairedLink = nullptr;
        DynamicCam_ChoosePairedSequenceOrCamera(player, 0, &pairedSequence, &pairedLink);
        if (pairedSequence) {
            cc->m_pSequence = pairedSequence;
            Blend pairedBlend;
            if (CameraChainLink* l = FromSequence(pairedSequence, CAMEVENT_SWING, pairedBlend, player)) {
                link = l;
                b = pairedBlend;
            }
        } else if (pairedLink) {
            link = pairedLink;
            b = Blend{};
        }
    }

    CameraScript_InterpToNewScript(&s, link, player, cc->m_Pos, cc->m_LookAt, b.type, b.time, b.speed, b.next,
                                   b.nextTime);
    // Done after the script has started, so the camera stays on this one link for the replay.
    if (replayMode) s.m_pNextLink = nullptr;
    s.m_ModeCount1 = 0;
    // Only a finished fade-out is turned round; a fade still running is left to complete.
    if (s.m_FadeState == CAMFADE_OUT_DONE) {
        s.m_FadeState = CAMFADE_IN;
        s.m_FadeTime = 0.0f;
    }
}

void GolfCamera_ProcessSwingCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || player < 0 || player > 3) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    float dt = gg.frameTime;
    if (CamWorld_PracticeFlags(player) & 1u) {
        if (SW_IsInitatingWiiSwing(player, 1)) {
            // The camera moves for one frame of a practice swing's start and then freezes.
            if (gGolfCamManager && ++gGolfCamManager->m_SwingCamState > 1) {
                gGolfCamManager->m_SwingCamState = 2;
                return;
            }
        } else {
            // The script still runs below but with no time passing, so the camera is placed
            // without advancing.
            dt = 0.0f;
            s.m_FadeState = CAMFADE_NONE;
        }
    }
    // With no next link visible, the script run has nothing to blend towards. The link is put back
    // from the current link's chain right after the run, so the release below finds its
    // destination.
    if (HoldKind(s.m_InterpType)) s.m_pNextLink = nullptr;
    // Uses one frame at the measured rate, such as 1/60 second at 60 frames, in place of the
    // game's own frame time. A rate of zero gives a zero step instead of a division by zero.
    if (gGameEffectSettings.slowMoOn && gg.pauseWord == 0) {
        const float fps = GLOBALS_GetFramesPerSec();
        dt = fps > 0.0f ? 1.0f / fps : 0.0f;
    }
    RunScript(cc, player, dt);
    if (HoldKind(s.m_InterpType) && s.m_pCurLink) s.m_pNextLink = s.m_pCurLink->m_pNext;
    // The held camera moves only once the club comes down.
    if (GetGamePlayer(player)->swing.subState == SW_STATE_DOWNSWING) {
        if (s.m_InterpType == CAMINTERP_SMOOTH_ON_DOWNSWING || s.m_InterpType == CAMINTERP_ARC_ON_DOWNSWING) {
            // Becomes the ordinary blend of the same shape with its clock at zero. As the script
            // has already run this time, the movement starts with the next call.
            s.m_InterpType =
                s.m_InterpType == CAMINTERP_SMOOTH_ON_DOWNSWING ? CAMINTERP_SMOOTH : CAMINTERP_ARC;
            s.m_Time = 0.0f;
            s.m_bInterpolating = 1;
        }
    }
}

void GolfCamera_ProcessReplaySwingCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || player < 0 || player > 3) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    const CameraTuningVars_t& t = CameraTuning_Get();
    const bool slowMo = gGolfCamManager && gGolfCamManager->m_bSlowMoSwingCam;
    const TCharacter* golfer = CamGolfer_Character(player);
    if (slowMo) {
        if (golfer) {
            const float now = golfer->bodyTime.current;
            const float t0 = golfer->tags[0].time, t1 = golfer->tags[1].time, t2 = golfer->tags[2].time;
            // Maps the swing to two blends of 0 to 1, split at the middle tag. With tags at 0.5,
            // 1.0 and 1.2, a body time of 0.75 gives 0.5 in the first part, and 1.1 gives 0.5 in
            // the second. The second value records which part is running.
            if (now < t1) {
                s.m_Time = TagRatio(now - t0, t1 - t0);
                s.m_ModeValue2 = 0.0f;
            } else {
                s.m_Time = TagRatio(now - t1, t2 - t1);
                s.m_ModeValue2 = 1.0f;
            }
        }
    } else if (s.m_Time < t.m_FlashTime) {
        // An invalid view id falls back to the first view, so the index stays inside the fade
        // array.
        int32_t view = xCurrentViewControllerID;
        if (view < 0 || view >= POSTFX_NUM_VIEWS) view = 0;
        PostFx_SCameraFade& flash = gCameraFades[view];
        flash.bOn = 1;
        for (int k = 0; k < 3; ++k) flash.Colour[k] = t.m_FlashColour[k];
        // Fades linearly with the script clock: at a quarter of the flash time, three quarters of
        // the strength remain. A zero flash time never gets here while the clock is at zero or
        // above.
        flash.Colour[3] = t.m_FlashStrength * (1.0f - s.m_Time / t.m_FlashTime);
    }

    const int32_t kind = cc->m_SpecialSwing;
    const PhysicsBall_t& ball = GetGamePlayerCoreShotInfo(player)->ball;
    // The count steps forward with each camera. Kind 8 goes from 0 to 1 by the animation and from
    // 1 to 2 once the ball's upward speed drops below the limit, which a falling or resting ball
    // also meets. Testing count 1 first, with an else, prevents two changes in one call. Zeroing
    // the clock also starts the flash again on the next call when slow motion is off.
    if ((kind == 8 || kind == 9 || kind == 11) && s.m_ModeCount1 == 1 &&
        ball.velocity[1] < kReplayBallRiseLimit) {
        s.m_ModeCount1 = 2;
        s.m_Time = 0.0f;
        GolfCamera_CreateReplayCamera(cc, cc->m_Pos, cc->m_LookAt, player);
    } else if (kind == 8 && s.m_ModeCount1 == 0 && golfer &&
               golfer->bodyTime.current >= golfer->tags[2].time + kReplayFollowTime) {
        s.m_ModeCount1 = 1;
        s.m_Time = 0.0f;
        GolfCamera_CreateReplayCamera(cc, cc->m_Pos, cc->m_LookAt, player);
    }

    // Taken before the run, which may move the script on to the next link; the correction below
    // needs the link and blend type as they were.
    CameraChainLink* before = s.m_pCurLink;
    const CameraInterpType_e typeBefore = s.m_InterpType;
    RunScript(cc, player, gg.frameTime);
    if (slowMo && before && s.m_pCurLink != before) {
        // The animation drives the clock: the link keeps blending towards its successor, and the last
        // link of a chain holds.
        if (before->m_pNext) {
            s.m_pCurLink = before;
            s.m_pNextLink = before->m_pNext;
            s.m_InterpType = typeBefore;
        } else {
            s.m_InterpType = CAMINTERP_CUT;
            s.m_InterpTime = 0.0f;
            s.m_pNextLink = nullptr;
        }
    }
}
