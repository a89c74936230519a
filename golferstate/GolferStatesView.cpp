// The camera-view overlays pushed over Swing while a view button is held: Zoom flies the camera out to
// the aim point, Elevator raises it; in both the player can keep changing club and shot type and moving
// the aim target, and releasing the button pops the overlay so that the swing resumes where it was. Also
// the four green view states that no path enters.
#include "camera/CameraTuning.h"
#include "golferstate/GolferStatesInternal.h"
#include "hud/UIHud.h"
#include "shot/Physics.h"
#include "shot/Swing.h"

using namespace gs;

// ZoomInit sets this once the camera has been sent out and ZoomUpdate clears it on arrival, so the
// arrival hint goes out a single time per flight. The one flag serves whichever player is zooming.
uint8_t zoomingToAim = 0;

namespace {

enum : int32_t { kEventNextClub = 13, kEventPrevClub = 14, kEventNextShotType = 15, kEventPrevShotType = 16 };

void ClubButtons(PlayerNumber_t p) {
    if (Pressed(p, 9)) GM_RaiseEvent(p, kEventNextClub);
    // Button 10 is shared: with 75 held it asks for the caddie tip in ZoomShotChanges, so it must
    // not step the club as well.
    if (Pressed(p, 10) && !Held(p, 75)) GM_RaiseEvent(p, kEventPrevClub);
}
void CountDownPuttPreview(PlayerNumber_t p) {
    GamePlayer* gp = GP(p);
    // Passes the length of one frame, 1/60 at 60 frames per second; a frame rate of zero passes 0
    // instead of being divided by.
    if (gp->presentationFlags & 2u) gp->ReducePuttingPreviewTimer(gg.framesPerSec > 0.0f ? 1.0f / gg.framesPerSec : 0.0f);
}

}  // namespace

void gs::CameraBackToSwing(PlayerNumber_t p) {
    const GolferStateStack& st = GolferStateMachine[p];
    // Looks at the slot under the top of the stack, so it must run while the leaving overlay still
    // holds the top. The first test keeps the index from reaching -1 when nothing lies below.
    const bool swingBelow = st.top >= 1 && st.slots[st.top - 1] == GSTATE_SWING;
    GSI_CamSetMode(p, swingBelow ? CAMMODE_SWING : CAMMODE_SHOTSETUP);
}

void gs::ZoomShotChanges(PlayerNumber_t player) {
    if (Pressed(player, 9)) GM_RaiseEvent(player, kEventNextClub);
    if (Pressed(player, 10) && !Held(player, 75)) GM_RaiseEvent(player, kEventPrevClub);
    if (Pressed(player, 28)) {
        // Putting practice is toggled before the shot type event is raised; button 29 below has no
        // such step.
        if (Practice(player) & kPracticePutt) STATEFUNC_TogglePracticeMode(player, 0);
        GM_RaiseEvent(player, kEventNextShotType);
    }
    if (Pressed(player, 29)) GM_RaiseEvent(player, kEventPrevShotType);
    // This button pair takes the place of target dragging for the frame, but the D-pad step at the
    // end runs either way.
    if (Held(player, 75) && Pressed(player, 10)) {
        if (!caddieTipUp && !gIsReactiveKorvoProofingMessageUp) GUI_ShowCaddieTipWindow(4, -1);
    } else {
        float x = 0.0f, y = 0.0f;
        if (GM_IsTargetDraggable(&x, &y)) {
            if (!Held(player, 83)) GM_SetTargetDraggable(0, 0.0f, 0.0f);
        } else if (Pressed(player, 83) && Shot(player)->shotType != 0 && GM_IsCursorInTargetZone(player, &x, &y)) {
            GM_SetTargetDraggable(1, x, y);
        }
        // Asked again because the lines above may just have started or ended a drag: a new one
        // moves the target in the same frame, a finished one no longer does.
        if (GM_IsTargetDraggable(&x, &y)) GM_DragTargetUsingCursor(player);
    }
    GM_UpdateTargetUsingDpad(player, 1, 1);
}

// ---- Zoom -------------------------------------------------------------------------------------------------

void STATEFUNC_ZoomInit(PlayerNumber_t player) {
    // Returning here leaves the camera and the flag alone but does not pop the state; ZoomUpdate
    // still does that when the button is up.
    if (!gUIHud.IsHUDAbleToZoom()) return;
    const bool putt = Shot(player)->shotType == 0;
    GSI_CamSetMode(player, putt ? CAMMODE_ZOOMTOAIM : CAMMODE_TRUEAIM);
    zoomingToAim = 1;
    SendHintToZifScreen("mhud", 235, HintValue(1), &player, nullptr, nullptr, nullptr);
    if (!putt) gUIHud.TargetSize(1);
}

void STATEFUNC_ZoomUpdate(PlayerNumber_t player) {
    AIPhantomThink();
    CountDownPuttPreview(player);
    if (!Held(player, 8)) {
        gUIHud.TargetSize(0);
        // Popping does not end this function: the target momentum and the arrival check below
        // still run on the release frame.
        GOLFERSTATE_Pop(player);
    } else {
        ZoomShotChanges(player);
    }
    TARGET_UpdateMomentums(player, 1);
    CameraController_t* cc = GSI_Camera(player);
    // A missing camera controller counts as arrived, so the flag is not left waiting for a flight
    // that cannot finish.
    if (zoomingToAim && (!cc || GolfCamera_IsZoomCamDone(cc, player))) {
        zoomingToAim = 0;
        SendHintToZifScreen("mhud", 249, nullptr, &player, nullptr, nullptr, nullptr);
    }
}

void STATEFUNC_ZoomExit(PlayerNumber_t player) {
    GM_RaiseEvent(player, 50);
    CameraBackToSwing(player);
    DH_SetDelayedHint(16);
    DH_SetParams(player);
}

// ---- Elevator ---------------------------------------------------------------------------------------------

void STATEFUNC_ElevatorInit(PlayerNumber_t player) {
    CameraController_t* cc = GSI_Camera(player);
    const bool steep = cc && CameraTuning_Get().m_bSteepSlopeCam && GolfCamera_NeedSteepSlopeCam(cc, player);
    GSI_CamSetMode(player, steep ? CAMMODE_STEEPSLOPE : CAMMODE_ELEVATOR);
}

void STATEFUNC_ElevatorUpdate(PlayerNumber_t player) {
    AIPhantomThink();
    if (!Held(player, 7)) {
        GOLFERSTATE_Pop(player);
    } else {
        ClubButtons(player);
        // Unlike Zoom, this view has no drag to start and offers no change of shot type.
        GM_UpdateTargetUsingCursor(player, 1, 0, 0);
        GM_UpdateTargetUsingDpad(player, 1, 0);
    }
    TARGET_UpdateMomentums(player, 1);
}

void STATEFUNC_ElevatorExit(PlayerNumber_t player) {
    CameraBackToSwing(player);
    GUI_ToggleUI(player, 1);
}

// ---- the green view states (no path enters them; each pops itself) ----------------------------------------------

void STATEFUNC_GreenInit(PlayerNumber_t player) {
    GSI_CamSetMode(player, CAMMODE_GREEN);
}
void STATEFUNC_GreenUpdate(PlayerNumber_t player) {
    if (!Held(player, 2) && !Held(player, 3)) GOLFERSTATE_Pop(player);
}
void STATEFUNC_GreenExit(PlayerNumber_t player) {
    CameraBackToSwing(player);
}

void STATEFUNC_GreenWatchRollInit(PlayerNumber_t player) {
    GSI_CamSetMode(player, CAMMODE_GREENROLL);
    // The putt is previewed on the saved ball: the launch goes there, the shot record and ball come back.
    CoreShotInfo_t* shot = Shot(player);
    // Copies the whole record, ball included, before SW_vImpact works on it. The launched ball
    // must be taken out before the record is written back, or the preview would hold the
    // unlaunched ball.
    const CoreShotInfo_t keep = *shot;
    SW_vImpact(player);
    GetGamePlayer(player)->savedPreShotBall = shot->ball;
    *shot = keep;
    GSI_CamFadeIn(player, 0.5f);
}
void STATEFUNC_GreenWatchRollUpdate(PlayerNumber_t player) {
    PhysicsBall_t& b = GetGamePlayer(player)->savedPreShotBall;
    if (!Physics_BallIsStopped(&b)) Physics_Simulate(&b, 24);
    // Tests the ball again after this frame's simulation, so the view closes in the same frame in
    // which the ball stops.
    if (AnyPadPressed(0) || Physics_BallIsStopped(&b)) GOLFERSTATE_Pop(player);
}
void STATEFUNC_GreenWatchRollExit(PlayerNumber_t player) {
    // Puts the live ball back over the previewed one, so that no trace of the preview roll stays
    // in the saved copy.
    GetGamePlayer(player)->savedPreShotBall = Ball(player);
    CameraBackToSwing(player);
}

void STATEFUNC_GreenReversePuttInit(PlayerNumber_t player) {
    GSI_CamSetMode(player, CAMMODE_GREENREVERSEPUTT);
}
void STATEFUNC_GreenReversePuttUpdate(PlayerNumber_t player) {
    if (!Held(player, 5)) GOLFERSTATE_Pop(player);
}
void STATEFUNC_GreenReversePuttExit(PlayerNumber_t player) {
    CameraBackToSwing(player);
}

void STATEFUNC_GreenMorphInit(PlayerNumber_t player) {
    // Shares its camera mode with the Green view; the two differ in the buttons that hold them
    // open.
    GSI_CamSetMode(player, CAMMODE_GREEN);
}
void STATEFUNC_GreenMorphUpdate(PlayerNumber_t player) {
    AIPhantomThink();
    if (!Held(player, 53) && !Held(player, 55)) GOLFERSTATE_Pop(player);
}
void STATEFUNC_GreenMorphExit(PlayerNumber_t player) {
    CameraBackToSwing(player);
}
