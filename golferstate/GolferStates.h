// The golfer states of the shot road: PreShot, ShotSetup and the two cut-scene states; the camera-view
// overlays Zoom and Elevator and the four green view states; Swing, ReplaySwing and Simulate; the
// end-of-shot states (InTheHole, ShowYardage, FadeToTapIn, TapIn, FadeToRemoveBall, RemoveBall, Wait,
// Conceded). Each state is an Init, Update and Exit function in the state engine's table; a state keeps
// its values in the module values below.
#pragma once

#include <cstdint>

#include "game/PhysicsBall.h"

using PlayerNumber_t = int32_t;

// What the states keep per player beside the player record: their timers, the practice putts and the
// tap-in plan.
struct GolferStatePlayer {
    float aiSetupTimer;       // seconds in ShotSetup of a computer player
    float initialDistanceToPin;
    float swingIdleTimer;  // seconds at address without a button
    int32_t rumbleCountdown;
    uint8_t rumbleActive;
    float practicePuttsLeft;
    uint8_t tapInPlan, tapInStarted;
    uint8_t playerByte;  // the per-player byte the swing and simulate states clear
    int32_t simulateFrames;  // main-loop passes of the current Simulate state (reported by --verbose)
    uint8_t clubHeadKnown;  // clubHead holds the club head's place at the previous frame of the down swing
    float clubHead[3];
};
extern GolferStatePlayer gGolferStatePlayer[4];

// Practice flags (GamePlayer::practiceFlags): bit 0 practice, bit 1 practice putt, bit 2 exit asked.
enum : uint8_t { kPracticeOn = 1, kPracticePutt = 2, kPracticeExit = 4 };
// Replay-state flags of the player record's replay word: bit 0 a replayed shot runs; bit 3 forbids
// replays, mulligans and moment capture.
enum : int32_t { kReplayStateRunning = 1, kReplayStateForbidden = 8 };

// Module values (the ball floor sMinFloorOn and sMinFloorHeight belong to the ball flight).
extern int32_t practiceDelayCounter;
extern float sPinAlpha[2];
extern uint8_t replaySwingAtStart;
extern uint8_t zoomingToAim;
extern uint8_t ShowYardageInitJustCalled, sendTurnDone, replayCalledFor, InTheHoleInitJustCalled,
    bWaitingToTriggerReaction;
extern int32_t sTapinBailOutTimer;

// Every fade of these states: colour (0, 0, 0, 0.5); the pre-shot fades last 0.25 s.
constexpr float kPreShotFadeTime = 0.25f;
constexpr float kPreShotCameraTimeOut = 30.0f;
constexpr int32_t kTapInBailOutFrames = 300;

// Back to the starting values (a new round, and tests).
void GolferStates_Reset();
// The rumble countdown step of Swing and Simulate.
void GolferStates_RumbleStep(PlayerNumber_t player);
// Whether the game is the letters or the ring-capture skill zone and its shot clock ran out on this shot
// (the turn then ends without the ball-flight camera or the yardage's first-frame work).
bool GolferStates_SkillZoneClockRanOut();

// ---- pre-shot and shot set-up ----
void STATEFUNC_PreShotInit(PlayerNumber_t player);
void STATEFUNC_PreShotUpdate(PlayerNumber_t player);
void STATEFUNC_PreShotExit(PlayerNumber_t player);
void STATEFUNC_TrinityCutSceneNISInit(PlayerNumber_t player);
void STATEFUNC_TrinityCutSceneNISUpdate(PlayerNumber_t player);
void STATEFUNC_TrinityCutSceneNISExit(PlayerNumber_t player);
void STATEFUNC_CutSceneNISInit(PlayerNumber_t player);
void STATEFUNC_CutSceneNISUpdate(PlayerNumber_t player);
void STATEFUNC_CutSceneNISExit(PlayerNumber_t player);
void STATEFUNC_ShotSetupInit(PlayerNumber_t player);
void STATEFUNC_ShotSetupUpdate(PlayerNumber_t player);
void STATEFUNC_ShotSetupExit(PlayerNumber_t player);

// ---- camera-view overlays and green views ----
void STATEFUNC_ZoomInit(PlayerNumber_t player);
void STATEFUNC_ZoomUpdate(PlayerNumber_t player);
void STATEFUNC_ZoomExit(PlayerNumber_t player);
void STATEFUNC_ElevatorInit(PlayerNumber_t player);
void STATEFUNC_ElevatorUpdate(PlayerNumber_t player);
void STATEFUNC_ElevatorExit(PlayerNumber_t player);
void STATEFUNC_GreenInit(PlayerNumber_t player);
void STATEFUNC_GreenUpdate(PlayerNumber_t player);
void STATEFUNC_GreenExit(PlayerNumber_t player);
void STATEFUNC_GreenWatchRollInit(PlayerNumber_t player);
void STATEFUNC_GreenWatchRollUpdate(PlayerNumber_t player);
void STATEFUNC_GreenWatchRollExit(PlayerNumber_t player);
void STATEFUNC_GreenReversePuttInit(PlayerNumber_t player);
void STATEFUNC_GreenReversePuttUpdate(PlayerNumber_t player);
void STATEFUNC_GreenReversePuttExit(PlayerNumber_t player);
void STATEFUNC_GreenMorphInit(PlayerNumber_t player);
void STATEFUNC_GreenMorphUpdate(PlayerNumber_t player);
void STATEFUNC_GreenMorphExit(PlayerNumber_t player);

// ---- swing, replay swing and simulate ----
void STATEFUNC_SwingInit(PlayerNumber_t player);
void STATEFUNC_SwingUpdate(PlayerNumber_t player);
void STATEFUNC_SwingExit(PlayerNumber_t player);
void STATEFUNC_TogglePracticeMode(PlayerNumber_t player, unsigned char on);
void STATEFUNC_ReplaySwingInit(PlayerNumber_t player);
void STATEFUNC_ReplaySwingUpdate(PlayerNumber_t player);
void STATEFUNC_ReplaySwingExit(PlayerNumber_t player);
// The swing phase a replayed swing's clip is in: 1 before the top of the back swing, 3 from there to
// impact, 0 after impact or without a golfer.
int32_t GolferStates_ReplayedSwingPhase(PlayerNumber_t player);
void STATEFUNC_SimulateInit(PlayerNumber_t player);
void STATEFUNC_SimulateUpdate(PlayerNumber_t player);
void STATEFUNC_SimulateExit(PlayerNumber_t player);

// ---- end of the shot ----
void STATEFUNC_InTheHoleInit(PlayerNumber_t player);
void STATEFUNC_InTheHoleUpdate(PlayerNumber_t player);
void STATEFUNC_ShowYardageInit(PlayerNumber_t player);
void STATEFUNC_ShowYardageUpdate(PlayerNumber_t player);
void STATEFUNC_ShowYardageExit(PlayerNumber_t player);
void STATEFUNC_FadeToTapInInit(PlayerNumber_t player);
void STATEFUNC_FadeToTapInUpdate(PlayerNumber_t player);
void STATEFUNC_FadeToTapInExit(PlayerNumber_t player);
void STATEFUNC_TapInInit(PlayerNumber_t player);
void STATEFUNC_TapInUpdate(PlayerNumber_t player);
void STATEFUNC_TapInExit(PlayerNumber_t player);
void STATEFUNC_FadeToRemoveBallInit(PlayerNumber_t player);
void STATEFUNC_FadeToRemoveBallUpdate(PlayerNumber_t player);
void STATEFUNC_FadeToRemoveBallExit(PlayerNumber_t player);
void STATEFUNC_RemoveBallInit(PlayerNumber_t player);
void STATEFUNC_RemoveBallUpdate(PlayerNumber_t player);
void STATEFUNC_RemoveBallExit(PlayerNumber_t player);
void STATEFUNC_WaitInit(PlayerNumber_t player);
void STATEFUNC_WaitUpdate(PlayerNumber_t player);
void STATEFUNC_ConcededInit(PlayerNumber_t player);
void STATEFUNC_ConcededExit(PlayerNumber_t player);

// ---- fly-bys (stand-ins until the fly-by cameras) ----
void STATEFUNC_InitialFlyByInit(PlayerNumber_t player);
void STATEFUNC_InitialFlyByUpdate(PlayerNumber_t player);
void STATEFUNC_InitialFlyByExit(PlayerNumber_t player);
void STATEFUNC_HoleHistoryFlyByInit(PlayerNumber_t player);
void STATEFUNC_HoleHistoryFlyByUpdate(PlayerNumber_t player);
void STATEFUNC_HoleHistoryFlyByExit(PlayerNumber_t player);
void STATEFUNC_MidHoleFlyByInit(PlayerNumber_t player);
void STATEFUNC_MidHoleFlyByUpdate(PlayerNumber_t player);
void STATEFUNC_MidHoleFlyByExit(PlayerNumber_t player);
void STATEFUNC_TabsInit(PlayerNumber_t player);
void STATEFUNC_InactivityInit(PlayerNumber_t player);
void STATEFUNC_InactivityUpdate(PlayerNumber_t player);
void STATEFUNC_InactivityExit(PlayerNumber_t player);
void STATEFUNC_PlaceBallInit(PlayerNumber_t player);
void STATEFUNC_PlaceBallUpdate(PlayerNumber_t player);
void STATEFUNC_PlaceBallExit(PlayerNumber_t player);
void STATEFUNC_EllipseOrbitInit(PlayerNumber_t player);
void STATEFUNC_EllipseOrbitUpdate(PlayerNumber_t player);
void STATEFUNC_EllipseOrbitExit(PlayerNumber_t player);
void STATEFUNC_EndBoastChallengeInit(PlayerNumber_t player);
void STATEFUNC_EndBoastChallengeUpdate(PlayerNumber_t player);
void STATEFUNC_EndBoastChallengeExit(PlayerNumber_t player);
void STATEFUNC_Skills18IdealShotInit(PlayerNumber_t player);
void STATEFUNC_Skills18IdealShotUpdate(PlayerNumber_t player);
void STATEFUNC_Skills18IdealShotExit(PlayerNumber_t player);
