// Stand-ins for what the golfer states, the swing and the replay call in subsystems that are not built
// yet (HUD, front end, game modes, weather). Each is the
// least body its caller needs; tests set the few answers through gGolferInterim.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "anim/SKABlender.h"
#include "anim/SkeletonIK.h"
#include "game/PhysicsBall.h"
#include "golferstate/GolferBody.h"

using PlayerNumber_t = int32_t;
struct CoreShotInfo_t;

// INTERIM: the answers of the stand-ins below; tests set them.
struct GolferInterimState {
    uint8_t stickOption[4] = {};      // the stick-switch screen's option
    uint8_t practiceMode[4] = {};  // the practice flags: bit 0 practice, 1 practice putt, 2 exit asked
    uint8_t swingInitialised[4] = {};
    // The trace lines of the state engine's operations go here when set (OnlinePrintf prints nothing).
    void (*trace)(const char* line) = nullptr;
    // Players without a golfer (no character: every character step is left out).
    uint8_t noGolfer[4] = {};
    // The popup manager's first flag (practice mode by button).
    uint8_t popupFirstFlag = 1;
    // The game effects' speed record: fast and slow motion active, the speed buttons disabled, the mode
    // word, and whether the game mode allows the speed buttons.
    uint8_t fastMotion = 0, slowMotion = 0, speedButtonsDisabled = 0, speedButtonsAllowed = 1;
    int32_t effectModeWord = 0;
};
extern GolferInterimState gGolferInterim;
// INTERIM: back to the starting answers (tests).
void GolferInterim_Reset();

// The online debug print: it prints nothing (a test may see its lines through gGolferInterim.trace).
void OnlinePrintf(const char* format, ...);
// The pause and the HUD's visibility: hud/GUI.h.
#include "hud/GUI.h"
// INTERIM: the front end's remote-tutorial request flag is not built here.
extern uint8_t playWiiTutorial;

// ---- characters and animation ----

// ---- HUD ----
// INTERIM: the popup manager's first flag is gGolferInterim.popupFirstFlag.
bool GSI_PopupFirstFlag();
// INTERIM: the game-effect record holds no speed-button bytes (fast and slow motion asked by the buttons,
// the byte that disables them, the mode word); they are kept in gGolferInterim. Asking for fast motion sets
// the byte; the speed buttons are refused while disabled.
bool GSI_SpeedButtonsUsable();
void GSI_SetFastMotion(bool on);
// INTERIM: the stick option byte of the player record is kept here.
bool SW_InterimStickOption(PlayerNumber_t player);
// The 20 counters of queued in-round messages a replay moment keeps, in its record's order: the message
// queues' counts of kinds 0-14, 26, 27 and 28, and two slots that name no queue.
extern int32_t* const gReplayMessageCounters[20];

// ---- game core, career, world ----
// INTERIM: the player record keeps no practice flags and no swing-initialised flag yet; they are kept in
// gGolferInterim.
bool SW_InterimPracticeMode(PlayerNumber_t player);
void SW_InterimClearSwingInitialised(PlayerNumber_t player);


// ---- the camera layer ------------------------------------------------------------------------------------
// The golfer states drive the camera director of the player's view: GSI_CamSetMode switches the view's
// mode through CameraController_SetCameraMode (which runs the mode's Init), and the special-swing,
// three-shot, replay-camera, pre-shot, set-up, zoom and post-shot questions go to the director's own
// queries. INTERIM: the director keeps no per-mode timers of the golfer states (time in the mode, the
// post-shot and cut timers, the shot-finished flag and its timers): they are kept here per view and run
// by GSI_Frame. A view that is not drawn has no per-frame camera step, so GSI_Frame runs its fades too
// (fading out, then faded out; fading in, then none); a drawn view's fades are run by its camera step.
struct CameraController_t;
struct GolferInterimCamera {
    float timeInMode = 0.0f;
    float postShotTimer = 0.0f;
    float cutTimer = 0.0f;
    float secondTimer = 0.0f;
    uint8_t shotFinished = 0;
    float shotFinishedTimer = 0.0f;
    int32_t modeChanges = 0;
    float seenFadeTime = -1.0f;  // the view's fade clock as the last frame step left it
};
// The camera controller of the player's view; null when the view is not 0-3.
CameraController_t* GSI_Camera(PlayerNumber_t player);
GolferInterimCamera* GSI_CamState(PlayerNumber_t player);
void GSI_CamSetMode(PlayerNumber_t player, int32_t mode);
int32_t GSI_CamMode(PlayerNumber_t player);
int32_t GSI_CamFadeState(PlayerNumber_t player);
// Fades of the states' colour (0, 0, 0, 0.5).
void GSI_CamFadeOut(PlayerNumber_t player, float seconds);
void GSI_CamFadeIn(PlayerNumber_t player, float seconds);
void GSI_CamSetTint(PlayerNumber_t player);

// INTERIM: one frame of the neighbours that are not built: the camera fades and timers run, by the frame
// time (called at the end of each golfer-state update, with the bodies of golfers without a character).
void GSI_Frame(float dt);

