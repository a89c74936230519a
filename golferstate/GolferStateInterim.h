// Stand-ins for what the golfer states, the swing and the replay call in subsystems that are not built
// yet (HUD, front end, characters and animation, game modes, weather). Each is the
// least body its caller needs; tests set the few answers through gGolferInterim.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "anim/SKABlender.h"
#include "anim/SkeletonIK.h"
#include "game/PhysicsBall.h"

using PlayerNumber_t = int32_t;
struct CoreShotInfo_t;

// INTERIM: the answers of the stand-ins below; tests set them.
struct GolferInterimState {
    uint8_t pauseMenuOpen = 0;        // GUI_IsPauseMenuOpen
    float backswingAmount[4] = {};    // each golfer's backswing amount (its swing clip's progress)
    uint8_t pointDownIcon[4] = {};    // the HUD's point-the-remote-down icon shown
    int32_t puttForce = 0;            // the HUD's putt-force read-out
    uint8_t stickOption[4] = {};      // the stick-switch screen's option
    uint8_t targetInPenaltyZone = 0;  // the second-stick HUD's answer
    float secondStickTarget[2] = {};  // the second-stick HUD's target
    int32_t boostRingResets = 0;
    int32_t fidgetRequests = 0;
    float clipRate[4] = {};
    uint8_t practiceMode[4] = {};  // the practice flags: bit 0 practice, 1 practice putt, 2 exit asked
    uint8_t swingInitialised[4] = {};
    // The trace lines of the state engine's operations go here when set (OnlinePrintf prints nothing).
    void (*trace)(const char* line) = nullptr;
    // The named stand-ins that were called, in order (tests read them).
    std::vector<std::string> calls;
    // Players without a golfer (no character: every character step is left out).
    uint8_t noGolfer[4] = {};
    uint8_t hudAbleToZoom = 1;
    // HUD answers: the post-shot HUD still animating, the caddie-tip window open.
    uint8_t postShotUIAnimating = 0;
    // The HUD shown (GUI_ToggleUI keeps it); the popup manager's first flag (practice mode by button).
    uint8_t hudVisible = 1;
    uint8_t popupFirstFlag = 1;
    // The training event's sub-screen: shown, advanced by the next button 8, the swing held meanwhile.
    uint8_t trainingSubScreenShown = 0;
    uint8_t trainingSubScreenAdvances = 0;
    uint8_t trainingBlocksSwing = 0;
    // The game effects' speed record: fast and slow motion active, the speed buttons disabled, the mode
    // word, and whether the game mode allows the speed buttons.
    uint8_t fastMotion = 0, slowMotion = 0, speedButtonsDisabled = 0, speedButtonsAllowed = 1;
    int32_t effectModeWord = 0;
};
extern GolferInterimState gGolferInterim;
// INTERIM: back to the starting answers (tests).
void GolferInterim_Reset();

// INTERIM: the HUD's online debug print is not built (it prints nothing).
void OnlinePrintf(const char* format, ...);
// INTERIM: the HUD's pause menu is not built; open while gGolferInterim.pauseMenuOpen is set.
bool GUI_IsPauseMenuOpen();
// INTERIM: the front end's remote-tutorial request flag is not built here.
extern uint8_t playWiiTutorial;

// ---- characters and animation ----
// INTERIM: the golfer's swing clip is not built: its backswing amount, the fidget request, the clip rate
// and the reset of the backswing amount with its reference and hold counter are these stand-ins.
float SW_InterimBackswingAmount(PlayerNumber_t player);
void SW_InterimResetBackswingAmount(PlayerNumber_t player);
void SW_InterimRequestFidget(PlayerNumber_t player);
void SW_InterimSetClipRate(PlayerNumber_t player, float rate);

// ---- HUD ----
// INTERIM: the HUD is not built: switching it on or off is recorded ("GUI_ToggleUI") and kept in
// gGolferInterim.hudVisible; the popup manager's first flag is gGolferInterim.popupFirstFlag.
void GUI_ToggleUI(PlayerNumber_t player, uint8_t on);
bool GUI_IsUIVisible(PlayerNumber_t player);
bool GSI_PopupFirstFlag();
// INTERIM: the training event's sub-screens are not built: shown while trainingSubScreenShown is set;
// an advance succeeds while trainingSubScreenAdvances is set (and closes the sub-screen); the swing is
// held while trainingBlocksSwing is set.
bool GSI_TrainingSubScreenShown();
bool GSI_TrainingAdvanceSubScreen();
bool GSI_TrainingBlocksSwing();
// INTERIM: the game effects' speed record (fast and slow motion) is not built; its bytes are kept in
// gGolferInterim. Asking for fast motion sets the byte; the speed buttons are refused while disabled.
bool GSI_SpeedButtonsUsable();
void GSI_SetFastMotion(bool on);
// INTERIM: the HUD is not built; what the swing shows is kept.
void SW_InterimShowPointDownIcon(PlayerNumber_t player, bool show);
void SW_InterimShowPuttForce(PlayerNumber_t player, int32_t force);
void SW_InterimResetBoostRings(PlayerNumber_t player);
bool SW_InterimStickOption(PlayerNumber_t player);
bool SW_InterimTargetInPenaltyZone(PlayerNumber_t player);
void SW_InterimSetSecondStickTarget(PlayerNumber_t player, float x, float y);
// INTERIM: the 20 counters of queued in-round messages, in the replay manager's order; the 14 that the
// game flow's stand-ins do not hold yet are kept by this file until the HUD has them.
extern int32_t* const gReplayMessageCounters[20];

// ---- game core, career, world ----
// INTERIM: the player record's practice flags and swing-initialised flag, the special equipment count,
// the weather intensity and the 18-skills ring scale are not built here.
bool SW_InterimPracticeMode(PlayerNumber_t player);
void SW_InterimClearSwingInitialised(PlayerNumber_t player);
int32_t SW_InterimSpecialEquipmentItems(PlayerNumber_t player);
extern float gInterimRingScale;


// ---- the stand-in golfer -------------------------------------------------------------------------------
// INTERIM: characters and animation are not built. Each player has a stand-in golfer: its body clip is a
// fixed timeline (the swing clip: start 0.0, top 1.0, impact 1.3, end 2.0 seconds; every other state's
// clip 0.0 to 1.0), played forward or backward at the rate the states set; a requested animation state is
// taken at once (CharacterState_SetSKAState and CharacterState_UpdateSKAState in one step). The swing
// progress (the backswing amount) rises from the start tag to the top tag; once the follow-through passes
// the impact tag the tag marker turns negative.
namespace gsi {
// The character animation states the golfer states request.
enum : int32_t {
    kAnimNone = 0,
    kAnimPreHit = 2,
    kAnimAddressHold = 3,
    kAnimFidget = 6,
    kAnimSwing = 7,
    kAnimFollowThrough = 8,
    kAnimSwingDone = 9,
    kAnimShotReaction = 10,
    kAnimBallDrop = 11,
    kAnimTapIn = 12,
    kAnimRemoveBall = 13,
};
constexpr float kSwingTagStart = 0.0f, kSwingTagTop = 1.0f, kSwingTagImpact = 1.3f, kSwingClipEnd = 2.0f;
constexpr int32_t kClipTags = 18;
}  // namespace gsi

inline TSKATime StandInClock() {
    TSKATime c{};
    c.loops = 1;
    c.speed = 1.0f;
    c.end = 1.0f;
    return c;
}

struct GolferInterimBody {
    int32_t current = 0, target = 0;
    uint8_t changeFlag = 0;
    // The body clock: current time, speed (the clip rate), start and end of the clip, and the paused,
    // reached-end and backward flags (paused and reached-end once the clip has reached its end).
    TSKATime clock = StandInClock();
    uint8_t swingTags = 0;  // the clip has its start, top and impact tags
    int32_t tagMarker = 0;
    uint8_t tagActive[gsi::kClipTags] = {};
    float tagTime[gsi::kClipTags] = {};
    float progressRef = 0.0f;  // the backswing amount's reference and hold counter
    int32_t holdCounter = 0;
    int32_t faceState = 0;
    // The golfer's IK skeleton: null until golfers have skeletons, so the swing's IK writes do nothing;
    // tests attach one built on a writer-made skeleton.
    TIKSkeletonS* ik = nullptr;
    uint32_t characterFlags = 0;
    int32_t club = 0, shotType = 0;
    int32_t requests = 0;
};
// The player's stand-in golfer; null for a player outside 0-3 or one without a golfer.
GolferInterimBody* GSI_Golfer(PlayerNumber_t player);
// The animation request: nothing when the target is already the state; from FollowThrough or SwingDone
// the clip rate goes back to 1.0; the state is taken at once (the follow-through keeps the swing clip's
// time, every other state starts its clip).
void GSI_RequestAnim(PlayerNumber_t player, int32_t state);
// Animation reset to state 0: rate 1.0, current and target 0, state-change flag cleared.
void GSI_ResetAnim(PlayerNumber_t player);
// Moves the clip time (-10000 end, -20000 current, -30000 start).
void GSI_SetClipTime(PlayerNumber_t player, float time);
// The swing clip's progress: 0 at the start tag to 1 at the top tag (0 outside the swing clip).
float GSI_SwingProgress(PlayerNumber_t player);
void GSI_SetBackwards(PlayerNumber_t player, bool backwards);
bool GSI_PlayingBackwards(PlayerNumber_t player);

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

// INTERIM: one frame of the neighbours that are not built: the stand-in golfers' clips advance and the
// camera fades and timers run, by the frame time (called at the end of each golfer-state update).
void GSI_Frame(float dt);
// INTERIM: records a call of a stand-in that has nothing to answer.
void GSI_Note(const char* name);

