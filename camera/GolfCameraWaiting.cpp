// The waiting cameras. The inactivity camera shows the inactivity sequences' cameras while the golfer
// idles and may move on every ten seconds of script time. The tutorial-wait camera circles the scene for
// ever between the director's two built-in links, whose scripts stand on opposite sides of the scene.
#include "ai/Expert.h"
#include "camera/CamGolfer.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/GolfCamera.h"
#include "character/Character.h"
#include "core/Misc.h"
#include "game/GamePlayer.h"
#include "shot/Physics.h"

namespace {

constexpr const char* kTutorialWaitName = "TUTORIAL WAIT";
constexpr CameraShotState_e kShotStateTutorialWait = 5;
constexpr float kCircleTime = 40.0f;
constexpr float kFov40Degrees = 0.6981f;

// The two scripts made from this differ only in the sign of `side`, 15 for one and -15 for the
// other. Fields not written here keep whatever the script record already holds.
void FillCircleScript(CameraScript_t& s, float side) {
    s.m_TrackDist = side;
    s.m_TrackDist2 = 0.0f;
    s.m_MinHeight = 2.0f;
    s.m_MaxHeight = 20.0f;
    s.m_LookParam = 0.0f;
    s.m_LookParam2 = 2.0f;
    s.m_FovStart = s.m_FovEnd = kFov40Degrees;
    s.m_HeightOffset = 0.0f;
    s.m_Roll = 0.0f;
    s.m_bDynamic = 1;
    s.m_Flags61 = 0;
    s.m_LookTracking = 10;
    s.m_PosTracking = 2;
    s.m_StartTracking = 10;
    s.m_EndTracking = 1;
    s.m_HeightMode = 0;
}

constexpr CameraShotState_e kShotStateInactivity = 148;
constexpr uint32_t kLandingLieClass = 2;
constexpr float kInactivityHold = 10.0f;
constexpr float kSwitchAnimLeft = 1.0f;
constexpr int kDraws = 5;

// One drawn link with the transition values that came with it. A null link means nothing was
// drawn, and callers test for that before handing the choice to Start.
struct LinkChoice {
    CameraChainLink* link = nullptr;
    CameraInterpType_e type = CAMINTERP_CUT;
    float time = 0.0f;
    float maxSpeed = 0.0f;
    CameraEvent_e nextEvent = CAMEVENT_NONE;
    float nextEventTime = 0.0f;
};

// A null sequence yields the default choice, so callers need only test `link` and not the sequence
// as well.
LinkChoice SwingLinkOf(CameraSequence_t* sequence, PlayerNumber_t player) {
    LinkChoice c;
    if (sequence)
        c.link = DynamicCam_ChooseScriptInSequence(sequence, CAMEVENT_SWING, &c.type, &c.time, &c.maxSpeed,
                                                   &c.nextEvent, &c.nextEventTime, player);
    return c;
}

// The sequence is chosen by the current club's distance multiplied by the power the ball's lie
// leaves, together with the lie itself and the inactivity shot state.
CameraSequence_t* InactivitySequence(PlayerNumber_t player) {
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const float length = EXPERT_PlrClubDistance(player, shot->shotType, shot->club, true) *
                         Physics_GetLiePowerPercentage(&shot->ball);
    return DynamicCam_ChooseSequence(player, length, shot->ball.lie, kLandingLieClass, kShotStateInactivity, 1);
}

void Start(CameraController_t* cc, const LinkChoice& c, PlayerNumber_t player) {
    CameraScript_InterpToNewScript(&cc->m_Settings, c.link, player, cc->m_Pos, cc->m_LookAt, c.type, c.time,
                                   c.maxSpeed, c.nextEvent, c.nextEventTime);
}

}  // namespace

// The sequence is stored first because the process step draws later links from it. Without a swing
// link the function stops with sequence and event already set, and the mode counts stay as they
// were.
void GolfCamera_InitInactivityCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc || player < 0 || player > 3) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    if (gGolfCamManager) gGolfCamManager->m_bHeartBeatCam = gGolfCamManager->m_bShutterCam = 0;
    cc->m_SpecialSwing = CAMSPECIAL_NONE;
    s.m_bFairwayCam = 0;
    cc->m_pSequence = InactivitySequence(player);
    const LinkChoice c = SwingLinkOf(cc->m_pSequence, player);
    s.m_Event = s.m_HandledEvent = CAMEVENT_SWING;
    if (!c.link) return;
    Start(cc, c, player);
    // Zero here makes the process step wait for enough time left in the golfer's animation before
    // it changes cameras.
    s.m_ModeCount1 = 0;
    s.m_ModeCount2 = 0;
}

void GolfCamera_ProcessInactivityCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    // When no link is found, this block leaves m_Time alone, so a change that fails or is held
    // back can be tried again on the next call.
    if (s.m_Time > kInactivityHold) {
        if (s.m_Event == CAMEVENT_PRESHOTDONE) {
            // Nothing in this step sets the count back to zero, so from here on the animation
            // check no longer holds back a change.
            s.m_ModeCount1 = 1;
            if (CameraController_IsFadeOn(cc)) {
                s.m_FadeTime = 0.0f;
                s.m_FadeState = CAMFADE_IN;
            }
        }
        const TCharacter* golfer = CamGolfer_Character(player);
        // With no golfer the time left counts as zero, and only m_ModeCount1 can allow a change.
        // An animation ending at 6.0 and now at 5.5 has 0.5 left, so the change waits; at 4.0 it
        // has 2.0 left and may go ahead.
        const float left = golfer ? golfer->bodyTime.end - golfer->bodyTime.current : 0.0f;
        const bool allowed = s.m_ModeCount1 >= 1 || left >= kSwitchAnimLeft;
        s.m_HandledEvent = s.m_Event;
        if (allowed) {
            LinkChoice found;
            // About half the tries stay in the present sequence and draw up to five times for a
            // link other than the current one. If that succeeds, the loop below does not run.
            if (Misc_RandFunc(RANDOM_CORE) % 100 < 50) {
                for (int i = 0; i < kDraws && !found.link; ++i) {
                    const LinkChoice c = SwingLinkOf(cc->m_pSequence, player);
                    if (c.link && c.link != s.m_pCurLink) found = c;
                }
            }
            for (int i = 0; i < kDraws && !found.link; ++i) {
                CameraSequence_t* sequence = InactivitySequence(player);
                // Getting the same sequence again uses up a draw. The first different one ends the
                // loop even if it has no swing link; it is stored all the same, so a later call
                // may draw from it.
                if (!sequence || sequence == cc->m_pSequence) continue;
                cc->m_pSequence = sequence;
                found = SwingLinkOf(sequence, player);
                break;
            }
            if (found.link) Start(cc, found, player);
        }
    }
    CamScript_RunScript(player, cc->m_Pos, cc->m_LookAt, &s, gg.frameTime, &cc->m_ScratchLink, 0);
}

void GolfCamera_InitTutorialWaitCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    // Only a finished fade-out is turned into a fade-in; other fade states are left as they are.
    if (s.m_FadeState == CAMFADE_OUT_DONE) {
        s.m_FadeState = CAMFADE_IN;
        s.m_FadeColour[0] = s.m_FadeColour[1] = s.m_FadeColour[2] = 0.0f;
        s.m_FadeColour[3] = 0.5f;
        s.m_FadeTime = 0.0f;
        s.m_FadeDuration = CameraTuning_Get().m_FadeInTime;
    }
    if (player >= 0 && player <= 3) GetGamePlayer(player)->SetAllPlayersOnGreen(0);
    GolfCamManager_t* m = gGolfCamManager;
    if (!m) return;

    CameraChainLink& first = m->m_GenLink[0];
    CameraChainLink& second = m->m_GenLink[1];
    first.m_pName = kTutorialWaitName;
    first.m_pNext = &first;  // the link names itself; the circle is restarted by the mode's step
    first.m_pPrev = nullptr;
    first.m_ShotState = kShotStateTutorialWait;
    first.m_pScript = &m->m_GenScript[0];
    second.m_pName = kTutorialWaitName;
    second.m_pNext = nullptr;
    second.m_pPrev = nullptr;
    second.m_ShotState = kShotStateTutorialWait;
    second.m_pScript = &m->m_GenScript[1];
    FillCircleScript(m->m_GenScript[0], 15.0f);
    FillCircleScript(m->m_GenScript[1], -15.0f);

    // The circle is set up as one interpolation from the first link to the second, side 15 to side
    // -15, over 40 seconds.
    s.m_pCurLink = &first;
    s.m_pNextLink = &second;
    s.m_InterpType = CAMINTERP_CIRCLE;
    s.m_InterpTime = kCircleTime;
    s.m_ArcMode = CAMARC_DECREASING;
    s.m_Time = 0.00001f;
}
