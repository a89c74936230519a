// INTERIM: see the header; each body is the least its caller needs.
#include "golferstate/GolferStateInterim.h"
#include "game/GameState.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "camera/CameraController.h"
#include "core/GLOBALS.h"
#include "course/TerrainGameData.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "golferstate/GolferState.h"
#include "golferstate/GolferStates.h"
#include "game/GamePlayer.h"
#include "graphics/ViewController.h"
#include "shot/Physics.h"

// Keeps one global record of switches and flags plus a camera record per view, and answers the
// golfer states' queries from them. Camera calls turn a player into a view through viewIndex and
// then reach that view's controller and record. GSI_CamSetMode restarts timers, and GSI_Frame, run
// once per frame, advances them and finishes fades that the camera itself is not moving.
GolferInterimState gGolferInterim;
namespace {
// Indexed by view, not by player: players with the same viewIndex share one record. It must hold
// at least VC_NUM_VIEWS entries, the bound used for indexing it.
GolferInterimCamera sCameras[4];
}  // namespace

// Resets flags, bodies and camera records together; the controllers in gViewControllers keep their
// mode and fade.
void GolferInterim_Reset() {
    gGolferInterim = GolferInterimState{};
    GSI_ResetBodies();
    for (GolferInterimCamera& c : sCameras) c = GolferInterimCamera{};
}

void OnlinePrintf(const char* format, ...) {
    if (!gGolferInterim.trace) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gGolferInterim.trace(line);
}
uint8_t playWiiTutorial = 0;

namespace {
bool Ok(PlayerNumber_t p) {
    return p >= 0 && p < 4;
}
}  // namespace

// A player outside 0-3 reads as false.
bool SW_InterimStickOption(PlayerNumber_t p) {
    return Ok(p) && gGolferInterim.stickOption[p] != 0;
}
bool GSI_PopupFirstFlag() {
    return gGolferInterim.popupFirstFlag != 0;
}
// The disabled flag wins even when the buttons are allowed.
bool GSI_SpeedButtonsUsable() {
    return gGolferInterim.speedButtonsAllowed && !gGolferInterim.speedButtonsDisabled;
}
void GSI_SetFastMotion(bool on) {
    gGolferInterim.fastMotion = on ? 1 : 0;
}
namespace {
// Two slots of the replay moment's record name no message queue; they are kept here.
int32_t trackingLegendsQued, caddieTipQued;
}  // namespace
// The position in this table is the slot number, so the order must not change. Entries 14 and 15
// are the two counters kept here. The pointers are fixed, but the counters can be written through
// them.
int32_t* const gReplayMessageCounters[20] = {
    &recordsQued,      &bonusShotQued,      &bonusHoleQued,       &bonusGameQued,
    &trophyQued,       &unlockQued,         &golferQued,          &golferZQQued,
    &movieQued,        &trackingKorvoQued,  &scenariosQued,       &allTimeVkaRecordsQued,
    &statsLeadersQued, &realTimeEventsQued, &trackingLegendsQued, &caddieTipQued,
    &specialsQued,     &specialsCustomQued, &miniGameQued,        &miniGamePromptQued,
};

// Only bit 0 counts: a value of 2 gives false, 3 gives true.
bool SW_InterimPracticeMode(PlayerNumber_t p) {
    return Ok(p) && (gGolferInterim.practiceMode[p] & 1u) != 0;
}
void SW_InterimClearSwingInitialised(PlayerNumber_t p) {
    if (Ok(p)) gGolferInterim.swingInitialised[p] = 0;
}


// ---- the camera layer ----------------------------------------------------------------------------

CameraController_t* GSI_Camera(PlayerNumber_t p) {
    // The player is checked before GetGamePlayer, and the view separately, since a valid player
    // may have no valid view.
    if (!Ok(p)) return nullptr;
    const int32_t view = GetGamePlayer(p)->viewIndex;
    return view >= 0 && view < VC_NUM_VIEWS ? &gViewControllers[view].sCameraController : nullptr;
}
GolferInterimCamera* GSI_CamState(PlayerNumber_t p) {
    if (!Ok(p)) return nullptr;
    const int32_t view = GetGamePlayer(p)->viewIndex;
    return view >= 0 && view < VC_NUM_VIEWS ? &sCameras[view] : nullptr;
}
void GSI_CamSetMode(PlayerNumber_t p, int32_t mode) {
    CameraController_t* cc = GSI_Camera(p);
    GolferInterimCamera* cs = GSI_CamState(p);
    if (!cc || !cs) return;
    const int32_t before = cc->m_Mode;
    CameraController_SetCameraMode(cc, static_cast<CameraMode_t>(mode), p, GetGamePlayer(p)->viewIndex);
    // The time restarts only if the controller's mode really changed, so asking again for the
    // current mode does not prolong a time-out. modeChanges counts every request that reaches a
    // view.
    if (cc->m_Mode != before) cs->timeInMode = 0.0f;
    ++cs->modeChanges;
    // Tests the requested mode, so these two timers restart even when that mode was already set.
    if (mode == CAMMODE_POSTSHOT || mode == CAMMODE_INHOLE) cs->postShotTimer = cs->cutTimer = 0.0f;
}
int32_t GSI_CamMode(PlayerNumber_t p) {
    CameraController_t* cc = GSI_Camera(p);
    return cc ? cc->m_Mode : CAMMODE_HOLD;
}
// Without a view the answer is no fade.
int32_t GSI_CamFadeState(PlayerNumber_t p) {
    CameraController_t* cc = GSI_Camera(p);
    return cc ? cc->m_Settings.m_FadeState : CAMFADE_NONE;
}
void GSI_CamFadeOut(PlayerNumber_t p, float seconds) {
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    if (CameraController_t* cc = GSI_Camera(p)) CameraController_FadeOut(cc, colour, seconds);
}
void GSI_CamFadeIn(PlayerNumber_t p, float seconds) {
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    if (CameraController_t* cc = GSI_Camera(p)) CameraController_FadeIn(cc, colour, seconds);
}
void GSI_CamSetTint(PlayerNumber_t p) {
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    if (CameraController_t* cc = GSI_Camera(p)) CameraController_SetTint(cc, colour);
}

void GSI_Frame(float dt) {
    for (int32_t v = 0; v < VC_NUM_VIEWS; ++v) {
        CameraScriptSettings_t& s = gViewControllers[v].sCameraController.m_Settings;
        // A drawn view's fade runs with its camera. A view that is not drawn, or whose camera did not move
        // the fade's clock since the last step (a camera mode that runs no script, or camera data without
        // a chain for the moment), has its fade timed here, so a state waiting for the fade never waits
        // for ever.
        GolferInterimCamera& c = sCameras[v];
        // A null render context marks a view that is not drawn.
        const bool drawn = gViewControllers[v].spRenderCtx != nullptr;
        // Exact equality is intended: the value is compared with its own stored copy, so any
        // movement by the camera makes them differ.
        const bool stalled = s.m_FadeTime == c.seenFadeTime;
        if ((!drawn || stalled) && (s.m_FadeState == CAMFADE_OUT || s.m_FadeState == CAMFADE_IN)) {
            // With a duration of 0.5 and dt 0.25, an undrawn fade-out starting at 0 reaches 0.5 on
            // the second step and becomes CAMFADE_OUT_DONE.
            s.m_FadeTime += dt;
            if (s.m_FadeTime >= s.m_FadeDuration)
                s.m_FadeState = s.m_FadeState == CAMFADE_OUT ? CAMFADE_OUT_DONE : CAMFADE_NONE;
        }
        // Stored after the step above; stored earlier, that step would look like camera movement
        // next frame, and a stalled fade would advance only every other frame.
        c.seenFadeTime = s.m_FadeTime;
        // The timers run in every mode, so a state has to restart one before measuring with it.
        c.timeInMode += dt;
        c.postShotTimer += dt;
        c.cutTimer += dt;
        c.secondTimer += dt;
        c.shotFinishedTimer += dt;
    }
}


