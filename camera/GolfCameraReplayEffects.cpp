// The replay effect cameras of a strong swing: the shutter (three cameras in super slow motion, each cut
// hidden behind a black shutter with a radial blur), the heart-beat (time slowed so the swing to impact
// lasts one heart-beat sequence, the view pulsing dark on every beat) and the vision camera (a flight to
// just behind the ball on the line to the cup, then down to the ball).
#include <cmath>

#include "camera/CamGolfer.h"
#include "camera/CamPlacement.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/CameraWorld.h"
#include "camera/GolfCamera.h"
#include "character/Character.h"
#include "core/UVecFltGC.h"
#include "graphics/PostFx.h"
#include "hud/GameEffects.h"

namespace {

// The number of cuts made is added to this: 64 at the first cut, 65 at the second.
constexpr CameraShotState_e kShotStateShutter = 63;
constexpr CameraShotState_e kShotStateHeartBeat = 47;
constexpr CameraShotState_e kShotStateReplay = 14;
// Seconds the shutter takes to close, and again to open.
constexpr float kShutterTime = 0.15f;
constexpr const char* kVisionName = "KORVO VISION CAM";

// A step taken from the frame rate instead of gg.frameTime, so scripts run with it do not follow
// changes in the game's frame time. Without a frame rate it is 0 and they stand still.
float NominalFrame() {
    const float fps = GLOBALS_GetFramesPerSec();
    return fps > 0.0f ? 1.0f / fps : 0.0f;
}

// The golfer's impact time in its swing animation; 0 without a golfer.
float ImpactTime(PlayerNumber_t player) {
    const TCharacter* golfer = CamGolfer_Character(player);
    return golfer ? golfer->tags[2].time : 0.0f;
}

void CutTo(CameraController_t* cc, CameraChainLink* link, PlayerNumber_t player) {
    CameraScript_InterpToNewScript(&cc->m_Settings, link, player, cc->m_Pos, cc->m_LookAt, CAMINTERP_CUT, 0.0f,
                                   100.0f, CAMEVENT_NONE, 0.0f);
}

// Restarts the fade clock with a black colour whose fourth component is 0.5; only direction and
// length differ between callers.
void StartFade(CameraScriptSettings_t& s, int32_t state, float duration) {
    s.m_FadeState = state;
    s.m_FadeColour[0] = s.m_FadeColour[1] = s.m_FadeColour[2] = 0.0f;
    s.m_FadeColour[3] = 0.5f;
    s.m_FadeTime = 0.0f;
    s.m_FadeDuration = duration;
}

// The first view's radial pop blur at strength k and its black overlay at `strength`.
void ArmShutter(float k, float strength) {
    PostFx_SCameraFocus& focus = gCameraFoci[0];
    focus.bOn = 1;
    focus.bCopy = 0;
    focus.Colour[0] = focus.Colour[1] = focus.Colour[2] = 0.0f;
    focus.Colour[3] = k;
    focus.fCentreX = focus.fCentreY = 0.5f;
    PostFx_SCameraFade& fade = gCameraFades[0];
    fade.bOn = 1;
    fade.Colour[0] = fade.Colour[1] = fade.Colour[2] = 0.0f;
    fade.Colour[3] = strength;
}

// The camera of the heart-beat's next cut: the default swing camera for the last beat, else one of shot
// state 47 (or 14) other than the running one.
CameraChainLink* NextHeartBeatLink(CameraController_t* cc, PlayerNumber_t player, bool last) {
    // The swing link may be null; CutUnlessOccluded then makes no cut.
    if (last) return cc->m_pSwingLink;
    CameraChainLink* link = DynamicCam_ChooseScript(player, kShotStateHeartBeat, cc->m_Settings.m_pCurLink);
    if (!link) link = DynamicCam_ChooseScript(player, kShotStateReplay, cc->m_Settings.m_pCurLink);
    return link;
}

// A missing or blocked camera leaves the present one running, while the callers go on with their
// beat as usual.
void CutUnlessOccluded(CameraController_t* cc, CameraChainLink* link, PlayerNumber_t player) {
    if (link && !CameraScript_WillGolferBeOccludedInThisView(player, link, &cc->m_Settings)) CutTo(cc, link, player);
}

}  // namespace

void GolfCamera_ProcessShutterCamera(CameraController_t* cc, PlayerNumber_t player) {
    // A pause stops the script and both clocks together, so shutter and swing stay in step.
    if (!cc || gg.pauseWord != 0) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    // The value from before this call's step is kept, since the closing test at the end compares
    // both sides of zero.
    const float shutter = s.m_ModeValue1;
    // The shutter clock runs from -0.15 to 0 while closing and from 0 to 0.15 while opening.
    if (shutter >= -kShutterTime && shutter < 0.0f) {
        const float k = 0.5f * (1.0f - (-shutter) / kShutterTime);
        // The overlay darkens with the square of the closing: at -0.075 the blur is 0.25 but the
        // overlay 0.125. Both reach 0.5 at zero, where the opening branch takes over without a
        // jump.
        ArmShutter(k, 0.5f * (2.0f * k) * (2.0f * k));
    } else if (shutter >= 0.0f && shutter < kShutterTime) {
        const float k = 0.5f * (1.0f - shutter / kShutterTime);
        ArmShutter(k, k);
    }

    const float dt = gg.frameTime;
    CamScript_RunScript(player, cc->m_Pos, cc->m_LookAt, &s, NominalFrame(), &cc->m_ScratchLink, 0);
    // m_ModeValue1 is the shutter's clock, m_ModeValue2 the time since the swing began; both
    // follow the game's frame time, unlike the script above.
    s.m_ModeValue1 += dt;
    s.m_ModeValue2 += dt;

    const float impact = ImpactTime(player);
    // The closings start at one and two thirds of the impact time. With impact at 1.2 they begin
    // just after 0.4 and 0.8, and the cuts follow about 0.15 later.
    if (s.m_ModeCount1 == 0 && s.m_ModeValue2 > impact / 3.0f) {
        s.m_ModeCount1 = 1;
        s.m_ModeValue1 = -kShutterTime;
    } else if (s.m_ModeCount1 == 1 && s.m_ModeValue2 > 2.0f * impact / 3.0f) {
        s.m_ModeValue1 = -kShutterTime;
        s.m_ModeCount1 = 2;
    }

    // The shutter has just closed: the next camera appears behind it.
    if (shutter < 0.0f && shutter + dt >= 0.0f) {
        // True in one call per closing, for example at -0.01 with a step of 0.016; the next call
        // already starts above zero. The script has run by now, so the new camera is first run in
        // the next call.
        const CameraShotState_e state = static_cast<CameraShotState_e>(kShotStateShutter + s.m_ModeCount1);
        if (CameraChainLink* link = DynamicCam_ChooseScript(player, state, s.m_pCurLink)) CutTo(cc, link, player);
    }
}

void GolfCamera_InitHeartBeatCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    CutUnlessOccluded(cc, NextHeartBeatLink(cc, player, false), player);
    const CameraTuningVars_t& t = CameraTuning_Get();
    s.m_ModeCount1 = 0;
    s.m_ModeValue1 = 0.0f;
    if (gGolfCamManager) gGolfCamManager->m_bHeartBeatCam = 1;
    // The first pulse starts here; GolfCamera_ProcessHeartBeatCamera only acts once it has
    // finished.
    StartFade(s, CAMFADE_IN, t.m_HeartBeatPulseTime);

    const float n = static_cast<float>(t.m_HeartBeats), m = static_cast<float>(t.m_HeartBeatPulses);
    // The length of the whole show: a fade and a hold for each beat, plus the pulses. With 2
    // beats, 2 pulses, fade 0.3, hold 0.2 and pulse 0.5 it is 0.6 + 0.4 + 3.0 = 4.0 seconds.
    const float length = n * t.m_HeartBeatFadeTime + n * t.m_HeartBeatHoldTime + t.m_HeartBeatPulseTime * m * (n + 1.0f);
    // Impact at 1.0 over a length of 4.0 gives a rate of 0.25, which stretches the swing over the
    // show. A zero length gives 0 instead of a division by zero.
    const float rate = length > 0.0f ? ImpactTime(player) / length : 0.0f;
    GameEffects_SetSuperSlowMo(1, rate, player);
    // Kept for GolfCamera_ReplaySwingSpeed, which returns it while the heart-beat flag is set.
    if (gGolfCamManager) gGolfCamManager->m_HeartBeatSpeed = rate;
}

void GolfCamera_ProcessHeartBeatCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || gg.pauseWord != 0) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    const CameraTuningVars_t& t = CameraTuning_Get();
    const int32_t n = t.m_HeartBeats, m = t.m_HeartBeatPulses;
    if (gGolfCamManager && gGolfCamManager->m_bHeartBeatCam) {
        if (s.m_FadeState == CAMFADE_IN_DONE) {
            // m_ModeCount1 counts finished pulses. With 2 beats of 2 pulses the flag drops when
            // the count is 4 and the fade-in after the second cut is done.
            if (s.m_ModeCount1 >= n * m) {
                gGolfCamManager->m_bHeartBeatCam = 0;
            } else {
                const int32_t k = s.m_ModeCount1 + 1;
                // Each m-th pulse ends in a fade to dark. The count is not raised here but at the
                // cut after the hold, or that pulse would be counted twice. Testing m first avoids
                // a remainder by zero.
                if (m > 0 && k % m == 0) {
                    StartFade(s, CAMFADE_OUT, t.m_HeartBeatFadeTime);
                } else {
                    StartFade(s, CAMFADE_IN, t.m_HeartBeatPulseTime);
                    s.m_ModeCount1 = k;
                }
            }
        } else if (s.m_FadeState == CAMFADE_TINT && s.m_ModeValue1 > t.m_HeartBeatHoldTime) {
            // A beat has faded out and its hold is over: cut on the beat and pulse back in.
            CutUnlessOccluded(cc, NextHeartBeatLink(cc, player, s.m_ModeCount1 >= (n - 1) * m), player);
            StartFade(s, CAMFADE_IN, t.m_HeartBeatPulseTime);
            ++s.m_ModeCount1;
            s.m_ModeValue1 = 0.0f;
        } else if (s.m_FadeState == CAMFADE_NONE || s.m_FadeState == CAMFADE_TINT ||
                   s.m_FadeState == CAMFADE_OUT_DONE) {
            // The finished fade-out becomes a steady tint, which keeps the view dark while the
            // hold clock runs.
            s.m_FadeState = CAMFADE_TINT;
            s.m_ModeValue1 += NominalFrame();
        }
    }
    CamScript_RunScript(player, cc->m_Pos, cc->m_LookAt, &s, NominalFrame(), &cc->m_ScratchLink, 0);
}

void GolfCamera_InitKorvoVisionCam(CameraController_t* cc, PlayerNumber_t player) {
    GolfCamManager_t* mgr = gGolfCamManager;
    if (!cc || !mgr) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    CameraChainLink& first = mgr->m_GenLink[0];
    CameraChainLink& second = mgr->m_GenLink[1];
    // Links and scripts belong to the manager, so they outlive this call. Each link gets its own
    // script before the present view is recorded; the positions are overwritten further down.
    for (int i = 0; i < 2; ++i) {
        mgr->m_GenScript[i] = cc->m_ScratchScript;
        mgr->m_GenLink[i].m_pScript = &mgr->m_GenScript[i];
        CameraScript_RecordCurrentCam(&mgr->m_GenLink[i], cc->m_Pos, cc->m_LookAt, player, &s, 0);
        mgr->m_GenLink[i].m_pName = kVisionName;
    }
    first.m_pNext = &second;
    second.m_pPrev = &first;
    second.m_pNext = nullptr;

    float ball[4] = {}, cup[4] = {};
    CamWorld_BallPosition(player, ball);
    CamWorld_CupPosition(cup);
    float back[3] = {ball[0] - cup[0], ball[1] - cup[1], ball[2] - cup[2]};
    UVecFltGC_Normalize3(back, back);
    // A point 2.2 behind the ball, away from the cup. With the ball at the origin and the cup at
    // (0, 0, 100) it is (0, 0, -2.2).
    const float p[3] = {ball[0] + 2.2f * back[0], ball[1] + 2.2f * back[1], ball[2] + 2.2f * back[2]};
    float e[3] = {cup[0] - p[0], cup[1] - p[1], cup[2] - p[2]};
    UVecFltGC_Normalize3(e, e);
    // Level and at right angles to the line to the cup: for a line along (0, 0, 1) it is (1, 0,
    // 0), which puts the first camera at (0.4, 1.5, -2.2).
    float side[3] = {e[2], 0.0f, -e[0]};
    UVecFltGC_Normalize3(side, side);

    CameraScript_t& a = mgr->m_GenScript[0];
    a.m_Position[0] = p[0] + 0.4f * side[0];
    a.m_Position[1] = p[1] + 0.4f * side[1] + 1.5f;
    a.m_Position[2] = p[2] + 0.4f * side[2];
    a.m_LookTracking = 10;
    first.m_InterpType = CAMINTERP_SMOOTH;
    first.m_Duration = 0.2f;

    CameraScript_t& b = mgr->m_GenScript[1];
    // The second camera ends directly above the ball, 0.3 up.
    b.m_Position[0] = ball[0];
    b.m_Position[1] = ball[1] + 0.3f;
    b.m_Position[2] = ball[2];
    b.m_LookTracking = 10;
    second.m_InterpType = CAMINTERP_SMOOTH;
    second.m_Duration = 0.5f;

    CameraScript_InterpToNewScript(&s, &first, player, cc->m_Pos, cc->m_LookAt, CAMINTERP_FIXEDTARGET, 0.5f, 100.0f,
                                   CAMEVENT_NONE, 0.0f);
}
