/*
 * Drives the camera of a view through a table of modes. Changing the mode runs that mode's init
 * step once; the per-frame call then runs its process step, adds any shake to the position and
 * makes sure the sideways vector has a length. Most steps work on the settings inside the
 * controller, where a current and a next script link, two counters, a fade and the last ball event
 * are shared by whichever mode is active. The controller's own scratch link and script must be
 * wired up by CameraController_InitOneCamera before any mode is set.
 */
#include "camera/CameraController.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "anim/CharacterState.h"
#include "audio/Gaud.h"
#include "camera/CamGolfer.h"
#include "camera/CamPlacement.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "camera/StaticCam.h"
#include "character/Character.h"
#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "core/Quat.h"
#include "core/UVecFltGC.h"
#include "course/SoftFocus.h"
#include "game/GameFlow.h"
#include "golferstate/GolferState.h"
#include "graphics/ViewController.h"
#include "hud/GUI.h"
#include "hud/GameEffects.h"
#include "hud/UICommentaryPopup.h"
#include "shot/Physics.h"

namespace {

constexpr float kPlaceBallFieldOfView = 1.0471976f;  // 60 degrees
// The ideal-shot camera's chain, and the link of the data taken when the chooser finds none.
constexpr CameraShotState_e kShotStateIdealShot = 177;
// An index into the manager's links, so InitIdealShot uses it only when there are at least 1371 of
// them.
constexpr int32_t kIdealShotFallbackLink = 1370;
constexpr CameraShotState_e kShotStateShutter = 63;
constexpr CameraShotState_e kShotStateReplay = 14;
constexpr int32_t kClubHouseFlag = 0x01000000;
constexpr int32_t kClubHouseNextFlag = 0x02000000;
// Contains both flags above and bit 0x40000000 as well, so whatever matches kClubHouseFlag matches
// this mask too.
constexpr uint32_t kClubHouseAnyFlags = 0x43000000;

// One frame of the nominal frame rate: the fade-in and hold modes step by it, so slow motion does not
// slow them. No step before the frame rate is known.
float NominalFrame() {
    const float fps = GLOBALS_GetFramesPerSec();
    return fps > 0.0f ? 1.0f / fps : 0.0f;
}

// Advances the script by gg.frameTime, not by NominalFrame, so scripted motion follows the game's
// own frame time. It is the whole process step of several modes and the last part of others, which
// prepare their state first.
void RunScript(CameraController_t* cc, PlayerNumber_t player) {
    CamScript_RunScript(player, cc->m_Pos, cc->m_LookAt, &cc->m_Settings, gg.frameTime, &cc->m_ScratchLink,
                        0);
}

// ---- Init steps that are more than one call ------------------------------------------------------------

void InitTrueAim(CameraController_t* cc, PlayerNumber_t player) {
    // True aim builds on the zoom-to-aim set-up, then clears both turn-and-push values so that
    // none left from an earlier use carries over.
    GolfCamera_InitZoomToAimCamera(cc, player);
    if (gGolfCamManager)
        gGolfCamManager->m_TrueAimTurnAndPush[0] = gGolfCamManager->m_TrueAimTurnAndPush[1] = 0.0f;
}

// Records the present view in the scratch link, changes that copy and blends to it. Edits to
// m_ScratchScript reach the link because CameraController_InitOneCamera points the link at that
// script. Without a current link nothing is set up, though the mode still changes.
void InitElevator(CameraController_t* cc, PlayerNumber_t player) {
    CameraScriptSettings_t& s = cc->m_Settings;
    if (!s.m_pCurLink) return;
    CameraScript_RecordCurrentCam(&cc->m_ScratchLink, cc->m_Pos, cc->m_LookAt, player, &s, 0);
    cc->m_ScratchLink.m_pName = "ELEVATOR CAM";
    cc->m_ScratchScript.m_LookTracking = 9;
    // Adds the course's height to the recorded y, so the camera rises relative to where it was
    // instead of going to an absolute height.
    cc->m_ScratchScript.m_Position[1] += GolfCamera_GetCourseCamHeight(CamWorld_CurrentCourse());
    CameraScript_InterpToNewScript(&s, &cc->m_ScratchLink, player, cc->m_Pos, cc->m_LookAt,
                                   CAMINTERP_FIXEDTARGET, CameraTuning_Get().m_ElevatorTime, 100.0f,
                                   CAMEVENT_NONE, 0.0f);
}

void InitPlaceBall(CameraController_t* cc, PlayerNumber_t player) {
    if (RC_SRenderCtx* ctx = ViewController_GetRenderContext(CamWorld_PlayerMainView(player))) {
        if (CA_SCamera* camera = ctx->spCamera) {
            camera->fFieldOfView = kPlaceBallFieldOfView;
            camera->fZoomFactor = 1.0f;  // tan 30 degrees / tan 30 degrees
        }
    }
    // Dropping the sequence and both links leaves no script from the previous mode behind. While
    // there is no current link, CameraController_HideGolfer decides by mode alone and leaves the
    // golfer visible here.
    cc->m_Settings.m_ModeCount1 = 0;
    cc->m_pSequence = nullptr;
    cc->m_Settings.m_pCurLink = nullptr;
    cc->m_Settings.m_pNextLink = nullptr;
}

void InitEllipseOrbit(CameraController_t* cc, PlayerNumber_t player) {
    // The init call runs before the link is cleared, so it still receives the link of the mode
    // being left.
    GolfCamera_InitEllipseOrbitCamera(cc, player, 1);
    cc->m_Settings.m_pCurLink = nullptr;
}

void InitIdealShot(CameraController_t* cc, PlayerNumber_t player) {
    CameraChainLink* link = DynamicCam_ChooseScript(player, kShotStateIdealShot, nullptr);
    if (!link && gDynamicCamManager && gDynamicCamManager->m_pLinks &&
        gDynamicCamManager->m_NumLinks > kIdealShotFallbackLink)
        link = &gDynamicCamManager->m_pLinks[kIdealShotFallbackLink];
    CameraScript_InterpToNewScript(&cc->m_Settings, link, player, cc->m_Pos, cc->m_LookAt, CAMINTERP_CUT,
                                   0.0f, 100.0f, CAMEVENT_NONE, 0.0f);
    // Runs one script step at once, without waiting for the mode's first per-frame step.
    RunScript(cc, player);
}

void InitReplaySwing(CameraController_t* cc, PlayerNumber_t player) {
    cc->m_Settings.m_ModeCount1 = 0;
    cc->m_Settings.m_ModeCount2 = 0;
    cc->m_Settings.m_Time = 0.0f;
    GolfCamera_CreateReplayCamera(cc, cc->m_Pos, cc->m_LookAt, player);
}

// Only a running fade or a finished fade-out is turned into a fade-in; a tint, a finished fade-in
// or no fade is left alone. A fade-in already running starts again from time 0.
void InitFadeIn(CameraController_t* cc, PlayerNumber_t) {
    CameraScriptSettings_t& s = cc->m_Settings;
    if (s.m_FadeState != CAMFADE_OUT && s.m_FadeState != CAMFADE_IN && s.m_FadeState != CAMFADE_OUT_DONE)
        return;
    s.m_FadeState = CAMFADE_IN;
    s.m_FadeColour[0] = s.m_FadeColour[1] = s.m_FadeColour[2] = 0.0f;
    s.m_FadeColour[3] = 0.5f;
    s.m_FadeTime = 0.0f;
    s.m_FadeDuration = CameraTuning_Get().m_FadeInTime;
}

void InitSteepSlope(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc->m_Settings.m_pCurLink) return;
    // The vectors are computed while the old link is still set, and the view is recorded only
    // after the link has been cleared. Keep this order, since both calls receive these settings.
    GolfCamera_ComputeSteepSlopeCamVectors(cc, player);
    cc->m_Settings.m_pCurLink = nullptr;
    CameraScript_RecordCurrentCam(&cc->m_ScratchLink, cc->m_Pos, cc->m_LookAt, player, &cc->m_Settings, 0);
    cc->m_ScratchLink.m_pName = "STEEPSLOPE CAM";
}

void InitShutter(CameraController_t* cc, PlayerNumber_t player) {
    CameraScriptSettings_t& s = cc->m_Settings;
    // Tries the shutter chain first and the replay chain second. If neither gives a link the
    // present script stays, but the counters are still reset and the slow motion still starts.
    CameraChainLink* link = DynamicCam_ChooseScript(player, kShotStateShutter, s.m_pCurLink);
    if (!link) link = DynamicCam_ChooseScript(player, kShotStateReplay, s.m_pCurLink);
    if (link)
        CameraScript_InterpToNewScript(&s, link, player, cc->m_Pos, cc->m_LookAt, CAMINTERP_CUT, 0.0f, 100.0f,
                                       CAMEVENT_NONE, 0.0f);
    s.m_ModeCount1 = 0;
    s.m_ModeValue1 = 0.0f;
    s.m_ModeValue2 = 0.0f;
    if (gGolfCamManager) gGolfCamManager->m_bShutterCam = 1;
    GameEffects_SetSuperSlowMo(1, 1.0f, player);
}

// The club house starts on the first static camera with the club-house flag or, failing that, any of
// the club-house flags; the choice is kept in m_pChosenLink (null when there is none, and the view then
// holds instead, see CameraController_SetCameraMode).
void InitClubHouse(CameraController_t* cc, PlayerNumber_t player) {
    CameraScriptSettings_t& s = cc->m_Settings;
    s.m_StaticCamFlags = kClubHouseFlag;
    CameraChainLink* link = nullptr;
    const int32_t count = gStaticCamManager ? gStaticCamManager->m_NumStaticCams : 0;
    // The first pass searches the whole list for kClubHouseFlag before the second accepts the
    // wider mask. With 0x02000000 on camera 0 and 0x01000000 on camera 5, camera 5 is chosen,
    // although camera 0 comes first.
    for (int pass = 0; pass < 2 && !link; ++pass) {
        const uint32_t mask = pass == 0 ? static_cast<uint32_t>(kClubHouseFlag) : kClubHouseAnyFlags;
        for (int32_t i = 0; i < count && !link; ++i) {
            CameraChainLink* candidate = &gStaticCamManager->m_StaticLinks[i];
            if (candidate && candidate->m_pScript && (candidate->m_pScript->m_Flags & mask)) link = candidate;
        }
    }
    s.m_pChosenLink = link;
    if (link) {
        s.m_InterpType = CAMINTERP_CUT;
        CameraScript_GoToNewScript(&s, link, player, cc->m_Pos, cc->m_LookAt, s.m_pRecordLink);
    }
    // The flags move on only after the cut: GoToNewScript sees 0x01000000 as the current flag, and
    // from then on that is the previous flag and 0x02000000 the current one. This happens even
    // when no camera was found.
    s.m_PrevStaticCamFlags = kClubHouseFlag;
    s.m_StaticCamFlags = kClubHouseNextFlag;
}

// ---- per-frame steps that are more than one call -------------------------------------------------------

void ProcessZoomToAim(CameraController_t* cc, PlayerNumber_t player) {
    GolfCamera_ProcessZoomToAimCamera(cc, player, nullptr, 0.0f);
}

void ProcessFlyBy(CameraController_t* cc, PlayerNumber_t player) {
    // The fly-by is held while a commentary popup is up and goes on with its normal processing
    // once the popup has gone.
    if (UICommentaryPopup::Inst().IsPopupActive())
        GolfCamera_PlaceHeldFlyByCamera(cc, player);
    else
        GolfCamera_ProcessFlyByCamera(cc, player);
}

// The last argument, 0 here and 1 in the flight pair below, is all that separates the two
// shot-select modes. The wrappers exist to give these calls the two-argument form that the mode
// table needs.
void InitShotSelect(CameraController_t* cc, PlayerNumber_t player) {
    GolfCamera_InitShotSelectCam(cc, player, 0);
}
void ProcessShotSelect(CameraController_t* cc, PlayerNumber_t player) {
    GolfCamera_ProcessShotSelectCam(cc, player, 0);
}
void InitShotSelectFlight(CameraController_t* cc, PlayerNumber_t player) {
    GolfCamera_InitShotSelectCam(cc, player, 1);
}
void ProcessShotSelectFlight(CameraController_t* cc, PlayerNumber_t player) {
    GolfCamera_ProcessShotSelectCam(cc, player, 1);
}

void ProcessInHole(CameraController_t* cc, PlayerNumber_t player) {
    CameraScriptSettings_t& s = cc->m_Settings;
    // Runs the in-hole init again in every frame that finds m_ModeCount1 at a value other than 1.
    if (s.m_ModeCount1 != 1) GolfCamera_InitInHoleCamera(cc, player);
    const TCharacter* golfer = CamGolfer_Character(player);
    const int32_t state = CharacterState_GetCurrentSKAState(golfer);
    // Cuts away once the golfer's body animation is paused or at its end during the shot reaction
    // or the ball removal, provided the view shows him or has no link. m_ModeCount2 is the latch:
    // at 1 it stops a second cut, and CameraController_HideGolfer reads it to hide the golfer in
    // this mode.
    if (golfer && (golfer->bodyTime.flags & (kSKATimePaused | kSKATimeReachedEnd)) != 0 &&
        (state == kCharAnimState_ShotReaction || state == kCharAnimState_RemoveBall) &&
        (!s.m_pCurLink || CameraScript_ShowsGolfer(s.m_pCurLink->m_pScript)) && s.m_ModeCount2 < 1) {
        GolfCamera_CutToGolferDoneAnimatingCam(cc, player);
        s.m_ModeCount2 = 1;
    }
    RunScript(cc, player);
}

void ProcessFadeIn(CameraController_t* cc, PlayerNumber_t) {
    const float step = NominalFrame();
    // The fade is evaluated before m_FadeTime advances, so a fade just started by InitFadeIn is
    // first evaluated at time 0.
    CamScript_Fade(&cc->m_Settings, step);
    cc->m_Settings.m_FadeTime += step;
}

void ProcessTutorialWait(CameraController_t* cc, PlayerNumber_t player) {
    RunScript(cc, player);
    CameraScriptSettings_t& s = cc->m_Settings;
    // While a next link is set the blend is still under way and nothing changes. When it is gone,
    // the blend from link 0 to link 1 is set up again, and the new next link makes later frames
    // return here until that one has finished too.
    if (s.m_pNextLink || !gGolfCamManager) return;
    // Loop for ever between the director's two built-in links.
    s.m_pCurLink = &gGolfCamManager->m_GenLink[0];
    s.m_InterpType = CAMINTERP_CIRCLE;
    s.m_pNextLink = &gGolfCamManager->m_GenLink[1];
    s.m_InterpTime = 40.0f;
    s.m_ArcMode = CAMARC_DECREASING;
    s.m_Time = 0.00001f;
}

void ProcessSteepSlope(CameraController_t* cc, PlayerNumber_t player) {
    GolfCamera_ComputeSteepSlopeCamVectors(cc, player);
    RunScript(cc, player);
}

// Holds a finished fade-out black until a between-game scorecard is queued; nothing moves while paused.
void ProcessHold(CameraController_t* cc, PlayerNumber_t) {
    // Returning before the fade call keeps both the fade state and m_FadeTime frozen during a
    // pause.
    if (gg.pauseWord != 0) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    const int32_t before = s.m_FadeState;
    const float step = NominalFrame();
    CamScript_Fade(&s, step);
    // The state is sampled before the fade call so that the one step from finished fade-out to no
    // fade can be recognised and undone. Other changes, such as a fade-in that finishes, pass
    // through untouched.
    if (before == CAMFADE_OUT_DONE && s.m_FadeState == CAMFADE_NONE &&
        !s_eQueueBetweenGameScorecard)
        s.m_FadeState = CAMFADE_OUT_DONE;
    s.m_FadeTime += step;
}

// ---- the shake ---------------------------------------------------------------------------------------

// A uniform value in [0, 1): 23 random bits as the mantissa of a number in [1, 2), less 1.
float ShakeJitter() {
    // 0x3F800000 is the bit pattern of 1.0f, and the random bits fill its mantissa. Random bits of
    // 0x400000 give 1.5 and so return 0.5; all 23 bits set give just under 2, so 1 itself is not
    // reached.
    const uint32_t bits = 0x3F800000u | (Misc_RandFunc(RANDOM_ANIM) & 0x007FFFFFu);
    return std::bit_cast<float>(bits) - 1.0f;
}

void ShakeStep(CameraController_t* cc, PlayerNumber_t player) {
    CameraScriptSettings_t& s = cc->m_Settings;
    const CameraTuningVars_t& tuning = CameraTuning_Get();
    TCharacter* golfer = CamGolfer_Character(player);
    if (golfer && gg.mode != GAMEMODE_FERUN) {
        for (int tag = 5; tag <= 14; ++tag) {
            TCharacterTag& cue = golfer->tags[tag];
            // A cue fires in the first frame whose body time has reached its time, and clearing
            // its active flag stops it from firing again. Cues due in the same frame do not add
            // up: each sets the same duration and amplitude, but each makes its own Gaud call.
            if (!cue.active || cue.time > golfer->bodyTime.current) continue;
            cue.active = 0;
            s.m_ShakeTime = tuning.m_ShakeDuration;
            s.m_ShakeAmount = tuning.m_ShakeAmplitude;
            Gaud_CameraShake(static_cast<uint8_t>(player), 0);
        }
    }
    if (s.m_ShakeTime > 0.0f && gg.frameTime > 0.0f) {
        // Subtracting 0.5 centres the jitter, so an amount of 0.2 moves each axis by -0.1 up to
        // just under 0.1. The look-at point is not shaken, so the viewing direction wobbles along
        // with the position. A frame time of 0 gives no shake and uses up none of its time.
        for (int k = 0; k < 3; ++k) cc->m_Pos[k] += s.m_ShakeAmount * (ShakeJitter() - 0.5f);
        s.m_ShakeTime -= gg.frameTime;
    }
}

float Length4(const float* v) {
    const float sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3];
    // Capping the sum at FLT_MAX keeps the length finite when the squares overflow to infinity.
    return std::sqrt(sq > FLT_MAX ? FLT_MAX : sq);
}

// ---- vectors ----------------------------------------------------------------------------------------

float Dot3(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The array out must not be a or b, because out[0] is written before a[0] and b[0] are read for
// the other components.
void Cross3(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// a turned by angle about the unit axis k (at right angles to a): a cos + (k x a) sin, which turns a
// towards the vector whose cross product with a gave k. A zero axis leaves a as it is.
void Rotate(const float* a, const float* k, float angle, float* out) {
    if (k[0] == 0.0f && k[1] == 0.0f && k[2] == 0.0f) {
        out[0] = a[0];
        out[1] = a[1];
        out[2] = a[2];
        return;
    }
    float kxa[3];
    Cross3(k, a, kxa);
    const float c = std::cos(angle), sn = std::sin(angle);
    const float kd = Dot3(k, a) * (1.0f - c);
    // Both kxa and kd are worked out before this loop, so out may be the same array as a. For an
    // axis at right angles to a, kd is 0 apart from rounding.
    for (int i = 0; i < 3; ++i) out[i] = a[i] * c + kxa[i] * sn + k[i] * kd;
}

// Unit vectors of both (zero stays zero), the angle between them and the unit axis a x b.
float AngleAndAxis(const float* current, const float* target, float* a, float* b, float* axis) {
    float in[3] = {current[0], current[1], current[2]};
    float tg[3] = {target[0], target[1], target[2]};
    UVecFltGC_Normalize3(in, a);
    UVecFltGC_Normalize3(tg, b);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN. Exactly parallel or opposite vectors, or a zero input, leave the axis at zero,
    // and Rotate then makes no turn whatever the angle is.
    const float dot = std::clamp(Dot3(a, b), -1.0f, 1.0f);
    Cross3(a, b, axis);
    UVecFltGC_Normalize3(axis, axis);
    return std::acos(dot);
}

// The height difference is dropped before normalising, so the slope does not shorten the result.
// Points directly above each other give a zero vector, whose dot product with any direction is 0.
void HorizontalUnit(const float* from, const float* to, float* out) {
    float d[3] = {to[0] - from[0], 0.0f, to[2] - from[2]};
    UVecFltGC_Normalize3(d, out);
}

}  // namespace

// Indexed directly by the mode number, so the row order must match CameraMode_t, and an unused
// number needs its empty row to keep later modes in place. A null entry means no work at that
// step; both callers test for it before calling.
const CameraModeSteps_t gCameraModeSteps[kNumCameraModes] = {
    /* 0 CAMMODE_SHOTSETUP */ {GolfCamera_InitShotSetupCamera, RunScript},
    /* 1 CAMMODE_ZOOMTOAIM */ {GolfCamera_InitZoomToAimCamera, ProcessZoomToAim},
    /* 2 CAMMODE_TRUEAIM */ {InitTrueAim, GolfCamera_ProcessTrueAimCamera},
    /* 3 CAMMODE_GREENZOOMTOAIM */
    {GolfCamera_InitGreenZoomToAimCamera, GolfCamera_ProcessGreenZoomToAimCamera},
    /* 4 CAMMODE_ELEVATOR */ {InitElevator, RunScript},
    /* 5 CAMMODE_GREEN */ {nullptr, nullptr},
    /* 6 CAMMODE_GREENROLL */ {GolfCamera_InitGreenRollCamera, GolfCamera_ProcessGreenRollCamera},
    /* 7 CAMMODE_GREENREVERSEPUTT */ {nullptr, nullptr},
    /* 8 */ {nullptr, nullptr},
    /* 9 CAMMODE_PLACEBALL */ {InitPlaceBall, GolfCamera_ProcessPlaceBallCamera},
    /* 10 */ {nullptr, nullptr},
    /* 11 CAMMODE_ELLIPSEORBIT */ {InitEllipseOrbit, GolfCamera_ProcessEllipseOrbitCamera},
    /* 12 CAMMODE_IDEALSHOT */ {InitIdealShot, RunScript},
    /* 13 CAMMODE_FLYBY */ {GolfCamera_InitFlyByCamera, ProcessFlyBy},
    /* 14 CAMMODE_PRESHOT */ {GolfCamera_InitPreShotCamera, GolfCamera_ProcessPreShotCamera},
    /* 15 CAMMODE_SWING */ {GolfCamera_InitSwingCamera, GolfCamera_ProcessSwingCamera},
    /* 16 CAMMODE_REPLAYSWING */ {InitReplaySwing, GolfCamera_ProcessReplaySwingCamera},
    /* 17 CAMMODE_BALLFLIGHT */ {GolfCamera_InitBallFlightCamera, GolfCamera_ProcessBallFlightCamera},
    /* 18 CAMMODE_POSTSHOT */ {GolfCamera_InitPostShotCamera, GolfCamera_ProcessPostShotCamera},
    /* 19 CAMMODE_INHOLE */ {GolfCamera_InitInHoleCamera, ProcessInHole},
    /* 20 CAMMODE_FADEIN */ {InitFadeIn, ProcessFadeIn},
    /* 21 CAMMODE_TUTORIALWAIT */ {GolfCamera_InitTutorialWaitCamera, ProcessTutorialWait},
    /* 22 CAMMODE_STEEPSLOPE */ {InitSteepSlope, ProcessSteepSlope},
    /* 23 CAMMODE_THREESCREEN */ {nullptr, nullptr},
    /* 24 CAMMODE_HEARTBEAT */ {GolfCamera_InitHeartBeatCamera, GolfCamera_ProcessHeartBeatCamera},
    /* 25 CAMMODE_SHUTTER */ {InitShutter, GolfCamera_ProcessShutterCamera},
    /* 26 CAMMODE_CUTSCENE */ {GolfCamera_InitCutsceneCam, RunScript},
    /* 27 CAMMODE_VISIONCAM */ {GolfCamera_InitKorvoVisionCam, RunScript},
    /* 28 */ {nullptr, nullptr},
    /* 29 CAMMODE_MUSEUMNAV */ {GolfCamera_InitMuseumNavCamera, GolfCamera_ProcessMuseumNavCamera},
    /* 30 CAMMODE_INACTIVITY */ {GolfCamera_InitInactivityCamera, GolfCamera_ProcessInactivityCamera},
    /* 31 CAMMODE_SHOTSELECT */ {InitShotSelect, ProcessShotSelect},
    /* 32 CAMMODE_SHOTSELECTFLIGHT */ {InitShotSelectFlight, ProcessShotSelectFlight},
    /* 33 CAMMODE_FRONTEND */ {GolfCamera_InitFECamera, GolfCamera_ProcessFECamera},
    /* 34 CAMMODE_CLUBHOUSE */ {InitClubHouse, GolfCamera_ProcessClubHouseCamera},
    /* 35 */ {nullptr, nullptr},
    /* 36 */ {nullptr, nullptr},
    /* 37 CAMMODE_HOLD */ {nullptr, ProcessHold},
};

void CameraController_Init() {
    GolfCamera_Init();
}

void CameraController_DeInit() {
    gGolfAllocator.Free(gGolfCamManager, 0);
    // Cleared after the release because other functions here test this pointer before using the
    // manager.
    gGolfCamManager = nullptr;
}

void CameraController_InitOneCamera(CameraController_t* cc) {
    // The memory is zeroed first, so just the fields that need another start value are set below.
    // The links point into this same object: a controller copied byte by byte would still refer to
    // the scratch link and script of the one it came from.
    std::memset(cc, 0, sizeof *cc);
    cc->m_Scale[0] = cc->m_Scale[1] = cc->m_Scale[2] = 1.0f;
    cc->m_Mode = CAMMODE_HOLD;
    CameraScriptSettings_t& s = cc->m_Settings;
    s.m_pRecordLink = &cc->m_ScratchLink;
    s.m_pRecordScript = &cc->m_ScratchScript;
    cc->m_ScratchLink.m_pScript = &cc->m_ScratchScript;
    s.m_SmoothBallPos[3] = 1.0f;
}

// Forgets the sequences and reads the skip-animations setting afresh. The mode, the script links
// and the fade stay as they are.
void CameraController_ResetCameraState(CameraController_t* cc) {
    cc->m_pSequence = nullptr;
    cc->m_pPrevSequence = nullptr;
    cc->m_pSwingSequence = nullptr;
    cc->m_pSwingLink = nullptr;
    cc->m_bSkipFancyPreshotCams = CamWorld_SkipFancyAnimations() ? 1 : 0;
    cc->m_bFlyByHeld = 0;
}

void CameraController_SetCameraMode(CameraController_t* cc, CameraMode_t mode, PlayerNumber_t player,
                                    int32_t viewId) {
    // Asking for the mode already active does not run its init again;
    // CameraController_ForceCameraModeOfView gets round this by overwriting m_Mode first. Both
    // early returns come before the current view is switched, so they have nothing to restore.
    if (mode == cc->m_Mode) return;
    if (GM_SkillZoneTeeFlag() && (mode == CAMMODE_PRESHOT || mode == CAMMODE_POSTSHOT)) return;

    const int32_t previousView = xCurrentViewControllerID;
    // The init step runs with this view as the current one, and the former view is put back at the
    // end. A return added in between would leave the wrong view current.
    ViewController_SetCurrentViewController(viewId);

    // During init m_Mode still holds the mode being left. An init step that returns early does not
    // stop the change, because the mode is assigned below in either case. Modes 36 and 37 are
    // outside the range tested here and have no init in the table.
    if (mode >= 0 && mode <= 35 && gCameraModeSteps[mode].init) gCameraModeSteps[mode].init(cc, player);
    // A club house without a static camera for it holds the view instead.
    cc->m_Mode = mode == CAMMODE_CLUBHOUSE && !cc->m_Settings.m_pChosenLink ? CAMMODE_HOLD : mode;
    DF_vTurnOff(player);

    ViewController_SetCurrentViewController(previousView);
}

void CameraController_Idle(CameraController_t* cc, PlayerNumber_t player) {
    // A zero side vector means that none has been supplied this frame. The process step may fill
    // it in; if it does not, it is derived from the view further down. Green zoom-to-aim is exempt
    // and keeps its vector from frame to frame.
    if (cc->m_Mode != CAMMODE_GREENZOOMTOAIM) std::memset(cc->m_SideVector, 0, sizeof cc->m_SideVector);

    if (cc->m_Mode >= 0 && cc->m_Mode < kNumCameraModes && gCameraModeSteps[cc->m_Mode].process)
        gCameraModeSteps[cc->m_Mode].process(cc, player);

    // The shake must come before the side vector is derived, since it moves the position from
    // which that vector is computed.
    if (cc->m_Mode != CAMMODE_CLUBHOUSE) ShakeStep(cc, player);

    if (Length4(cc->m_SideVector) == 0.0f) {
        CameraController_ComputeCurrentSideVector(cc);
        // The x axis is the last resort, so the side vector does not leave this function with zero
        // length.
        if (Length4(cc->m_SideVector) == 0.0f) {
            cc->m_SideVector[0] = 1.0f;
            cc->m_SideVector[1] = cc->m_SideVector[2] = cc->m_SideVector[3] = 0.0f;
        }
    }

    if (cc->m_bStateTimerOn) cc->m_StateTimer += gg.frameTime;
}

void CameraController_PostEvent(CameraController_t* cc, CameraEvent_e event, PlayerNumber_t player) {
    CameraScriptSettings_t& s = cc->m_Settings;
    // With the putter only these five events get through. The test comes before the change from
    // collision to water, so a putter's collision is dropped and does not turn into a water event.
    if (CamWorld_PlayerClub(player) == kClubPutter && event != CAMEVENT_LAUNCH &&
        event != CAMEVENT_POSTSHOT && event != CAMEVENT_INHOLE && event != CAMEVENT_PREDICTIONDONE &&
        event != CAMEVENT_PRESHOTDONE)
        return;
    // Done before the lock test, so a collision over water passes a locked event as water, while
    // an ordinary collision is held back.
    if (event == CAMEVENT_COLLISION && CamWorld_GroundUnderBallIsWater(player)) event = CAMEVENT_WATER;
    if (s.m_Event == CAMEVENT_LOCKED && event != CAMEVENT_POSTSHOT && event != CAMEVENT_OUTOFBOUNDS &&
        event != CAMEVENT_INHOLE && event != CAMEVENT_WATER)
        return;
    switch (event) {
        case CAMEVENT_OUTOFBOUNDS:
            return;
        // Descending and first bounce on one side and collision on the other shut each other out:
        // whichever is stored first stays until a different event replaces it. After descending, a
        // first bounce is accepted but a collision is ignored. m_ModeValue2 restarts only while
        // the ball is being simulated.
        case CAMEVENT_DESCENDING:
        case CAMEVENT_FIRSTBOUNCE:
            if (s.m_Event == CAMEVENT_COLLISION) return;
            s.m_Event = event;
            if (CamWorld_BallIsSimulating(player)) s.m_ModeValue2 = 0.0f;
            return;
        case CAMEVENT_COLLISION:
            if (s.m_Event == CAMEVENT_DESCENDING || s.m_Event == CAMEVENT_FIRSTBOUNCE) return;
            s.m_Event = event;
            return;
        default:
            s.m_Event = event;
            return;
    }
}

void CameraController_FadeOut(CameraController_t* cc, float* colour, float seconds) {
    CameraScriptSettings_t& s = cc->m_Settings;
    s.m_FadeState = CAMFADE_OUT;
    // Copies the full size of m_FadeColour, so colour must point to at least that many floats, the
    // fourth component included.
    std::memcpy(s.m_FadeColour, colour, sizeof s.m_FadeColour);
    s.m_FadeTime = 0.0f;
    s.m_FadeDuration = seconds;
}

void CameraController_FadeIn(CameraController_t* cc, float* colour, float seconds) {
    CameraController_FadeOut(cc, colour, seconds);
    // Set after the call, which has just stored the fade-out state; the colour, the zeroed time
    // and the duration are taken over from it.
    cc->m_Settings.m_FadeState = CAMFADE_IN;
}

// Leaves the fade time and duration alone. A tint does not count as a fade that is on, but it does
// count as done.
void CameraController_SetTint(CameraController_t* cc, float* colour) {
    cc->m_Settings.m_FadeState = CAMFADE_TINT;
    std::memcpy(cc->m_Settings.m_FadeColour, colour, sizeof cc->m_Settings.m_FadeColour);
}

bool CameraController_IsFadeOn(CameraController_t* cc) {
    const int32_t f = cc->m_Settings.m_FadeState;
    // A finished fade-out counts as on here and as done in CameraController_IsFadeDone, so the two
    // are not opposites. With no fade at all both return false.
    return f == CAMFADE_OUT || f == CAMFADE_IN || f == CAMFADE_OUT_DONE;
}

bool CameraController_IsFadeOutDone(CameraController_t* cc) {
    return cc->m_Settings.m_FadeState == CAMFADE_OUT_DONE;
}

bool CameraController_IsFadeDone(CameraController_t* cc) {
    const int32_t f = cc->m_Settings.m_FadeState;
    return f == CAMFADE_TINT || f == CAMFADE_OUT_DONE || f == CAMFADE_IN_DONE;
}

// Cuts from the current link to itself with no blend time, which starts the same script afresh.
void CameraController_ResetAimMarkerInSwingCamera(CameraController_t* cc, PlayerNumber_t player) {
    CameraScript_InterpToNewScript(&cc->m_Settings, cc->m_Settings.m_pCurLink, player, cc->m_Pos,
                                   cc->m_LookAt, CAMINTERP_CUT, 0.0f, 100.0f, CAMEVENT_NONE, 0.0f);
}

void CameraController_ComputeCurrentSideVector(CameraController_t* cc) {
    float f[4] = {cc->m_LookAt[0] - cc->m_Pos[0], 0.0f, cc->m_LookAt[2] - cc->m_Pos[2], 0.0f};
    // A camera looking straight up or down has no horizontal direction. The small x value stands
    // in for it, so f becomes (1, 0, 0) and the unrolled side vector (0, 0, -1).
    if (f[0] * f[0] == 0.0f && f[2] * f[2] == 0.0f) f[0] = 0.01f;
    UVecFltGC_Normalize3(f, f);
    // The horizontal view direction turned by a quarter: looking along +z, f is (0, 0, 1) and the
    // side is (1, 0, 0).
    float side[4] = {f[2], 0.0f, -f[0], 0.0f};
    CameraScriptSettings_t& s = cc->m_Settings;
    // Without a link the roll is cleared in the settings themselves, not just for this
    // computation.
    if (!s.m_pCurLink) s.m_Roll = 0.0f;
    float rotation[3] = {f[0] * s.m_Roll, f[1] * s.m_Roll, f[2] * s.m_Roll};
    float q[4];
    Quat_BuildFromVector(rotation, q);
    Quat_RotateVector(q, side, cc->m_SideVector);
}

void CameraController_LagSideVector(float* current, float* target, float* out) {
    if (gg.pauseWord != 0) {
        out[0] = current[0];
        out[1] = current[1];
        out[2] = current[2];
        return;
    }
    float a[3], b[3], axis[3];
    // Each call closes a fifth of the remaining angle: from 90 degrees apart it turns 18, then
    // 14.4 of the 72 left. The step goes by calls and not by time, so the pace depends on how
    // often this is called. The result has unit length, except during a pause, when current is
    // copied as it is.
    const float angle = AngleAndAxis(current, target, a, b, axis) * 0.2f;
    Rotate(a, axis, angle, out);
}

void CameraController_LagVector(float* current, float* target, float maxAngle, float* out) {
    if (maxAngle == 0.0f) {
        out[0] = current[0];
        out[1] = current[1];
        out[2] = current[2];
        return;
    }
    float a[3], b[3], axis[3];
    float angle = AngleAndAxis(current, target, a, b, axis);
    // Within 0.001 radians the target is copied with its own length, whereas a turned result has
    // unit length.
    if (angle <= 0.001f) {
        out[0] = target[0];
        out[1] = target[1];
        out[2] = target[2];
        return;
    }
    // Limits the turn per call: with a gap of 0.5 and a maxAngle of 0.2 the calls turn 0.2, 0.2
    // and 0.1 radians, so the target is not overshot.
    angle = std::min(angle, maxAngle);
    Rotate(a, axis, angle, out);
}

void CameraController_CameraCollision(int32_t view, float* point) {
    xViewControllerData* vc = ViewController_GetIndexedViewController(view);
    if (!vc) return;
    CameraController_t* cc = &vc->sCameraController;
    const PlayerNumber_t player = vc->eActivePlayer;
    const CameraScriptSettings_t& s = cc->m_Settings;
    if (!CamWorld_CameraCollisionRule() || GOLFERSTATE_GetCurrentState(player) != GSTATE_SIMULATE) return;
    // Acts only on a settled view: a current link whose shot state is not 3, no blend to a next
    // link, and at least 0.5 on the script's clock.
    if (!s.m_pCurLink || s.m_pCurLink->m_ShotState == 3 || s.m_pNextLink || s.m_Time < 0.5f) return;

    float move[3] = {s.m_FrameMove[0], 0.0f, s.m_FrameMove[2]};
    const float speed = std::sqrt(move[0] * move[0] + move[2] * move[2]);
    float d[3], m[3], v[3];
    HorizontalUnit(cc->m_Pos, point, d);
    UVecFltGC_Normalize3(move, m);
    HorizontalUnit(cc->m_Pos, cc->m_LookAt, v);
    const CameraTuningVars_t& tuning = CameraTuning_Get();
    // The camera has to be moving, though no faster than the limit, and both its motion and its
    // view must point towards the point. The limits are cosines, so a larger value means a
    // narrower cone; 0.5 would allow 60 degrees to either side.
    if (speed > 0.0f && speed <= tuning.m_CollisionSpeedLimit && Dot3(m, d) >= tuning.m_CollisionMoveCos &&
        Dot3(v, d) >= tuning.m_CollisionLookCos)
        CamScript_PutBackOnFairway(&cc->m_Settings, cc->m_Pos, cc->m_LookAt, player, &cc->m_ScratchLink,
                                   cc->m_Pos);
}

bool CameraController_HideGolfer(PlayerNumber_t player, int32_t view) {
    // The golfer is hidden only in his own main view, and only while he is that view's active
    // player.
    if (view < 0 || view >= VC_NUM_VIEWS || CamWorld_PlayerMainView(player) != view) return false;
    const xViewControllerData& vc = gViewControllers[view];
    if (vc.eActivePlayer != player) return false;
    const CameraController_t& cc = vc.sCameraController;
    const CameraScriptSettings_t& s = cc.m_Settings;
    if (s.m_pCurLink) {
        // Tested before the scripts are asked, so the latch set in ProcessInHole hides the golfer
        // even if the current script would show him.
        if ((cc.m_Mode == CAMMODE_POSTSHOT || cc.m_Mode == CAMMODE_INHOLE) && s.m_ModeCount2 != 0)
            return true;
        if (CameraScript_ShowsGolfer(s.m_pCurLink->m_pScript)) return false;
        // When the current script leaves him out but the next one shows him, a gradual blend keeps
        // him visible because the camera is already moving to that view. With a cut he stays
        // hidden until the next script takes over.
        if (!s.m_pNextLink || !CameraScript_ShowsGolfer(s.m_pNextLink->m_pScript) ||
            s.m_InterpType == CAMINTERP_CUT)
            return true;
        return false;
    }
    return cc.m_Mode == CAMMODE_GREEN || cc.m_Mode == CAMMODE_GREENROLL;
}

// Gives the lowest-numbered player hidden in the current view, or -1 for none, so the result
// depends on which view controller is current. At most four players are looked at.
int32_t CameraController_GetClippedGolfer() {
    const int32_t count = std::min<int32_t>(GLOBALS_getNumberOfPlayers(), 4);
    for (int32_t p = 0; p < count; ++p)
        if (CameraController_HideGolfer(p, xCurrentViewControllerID)) return p;
    return -1;
}

int32_t CameraController_GetClippedShadow() {
    return CameraController_GetClippedGolfer();
}

bool CameraController_bDontClearFrameBuffer() {
    return gGolfCamManager && gGolfCamManager->m_b3ScreenCam;
}

void CameraController_SetCameraModeOfView(int32_t view, int32_t mode) {
    CameraController_t* cc = ViewController_GetCameraControl(view);
    if (!cc) return;
    CameraController_SetCameraMode(cc, static_cast<CameraMode_t>(mode), ViewController_GetActivePlayerNumber(view),
                                   view);
}

// Overwrites the mode without running any init, so that the change below is made as if from
// previous. A view already in mode can be started afresh this way, but if previous equals mode the
// call returns at once and the init does not run.
void CameraController_ForceCameraModeOfView(int32_t view, int32_t previous, int32_t mode) {
    CameraController_t* cc = ViewController_GetCameraControl(view);
    if (!cc) return;
    cc->m_Mode = static_cast<CameraMode_t>(previous);
    CameraController_SetCameraMode(cc, static_cast<CameraMode_t>(mode), ViewController_GetActivePlayerNumber(view),
                                   view);
}
