// The game flow of a round: the GM_* entry points that carry a round from the set-up of each hole,
// through every golfer turn and shot, to the end of the hole and of the game; the per-frame update and
// the controller watch; the stroke rules every mode shares; the ball's movement with its look-ahead;
// shot changes and target placement; scores, handicaps and progress; and the presentation of a shot.
//
// The flow decides nothing about scoring itself: it asks the current game mode (GameModeBase) whether a
// hole or the game is finished, who has the honour and who plays next, raises game events through the
// event hub and the current career driver, and tells the HUD what to show.
#pragma once

#include <cstdint>

#include "frontend/GameExits.h"
#include "game/GamePlayer.h"
#include "game/GameModeBase.h"
#include "game/IGameData.h"

class UserInfo;
using GM_ModeType_t = int32_t;

// ---- round and hole flow ------------------------------------------------------------------------------
void GM_InitForHole();
void GM_EndOfGolferTurn(PlayerNumber_t player, uint8_t fromSpecial);
void GM_EndOfGolferTurn_HoleFinished(PlayerNumber_t player);
void GM_EndOfGolferTurn_GameFinished(PlayerNumber_t player);
bool GM_CheckForAIConcede(PlayerNumber_t player);
void GM_GolferConcede_Hole(PlayerNumber_t player);
bool GM_IsGolferConceding();
void GM_SetupGolfer_IfAllWaiting();
PlayerNumber_t GM_GetSecondHonors();
bool GM_GotoNextSelectedHole();
bool GM_CurrentlyOnLastHole();
void GM_Pick_PlayOffHole();
void GM_InitModule_PreDataStream();
void GM_InitModule_PostDataStream();
void GM_DeInitModule();
void GM_vInitModuleONCE();
void GM_vCloseModuleONCE();
void GM_SetModeType(GM_ModeType_t type);
void GM_CheckCurrentSettings();
// Shows the end-game screen, or queues it while the HUD still has messages to show.
void GM_ShowEndGameScreen();
// Raises game event `event` for the player through the event hub (its handler, then the current career
// driver), with no position and the event value given (-1: none).
void GM_RaiseEvent(PlayerNumber_t player, int32_t event, int32_t value = -1);

// ---- per-frame update ---------------------------------------------------------------------------------
void GM_Update();
void GM_CheckControllerPulled();
// The two debounce counters of the controller watch (tests read and reset them).
extern int32_t ctrlPullDelay;
extern int32_t ctrlPullDelay2;

// ---- shot results and stroke rules --------------------------------------------------------------------
void GM_PlayerTookShot(PlayerNumber_t player);
bool GM_CheckForBallOOB(PlayerNumber_t player);
bool GM_IsBallOOB(const PhysicsBall_t* ball);
bool GM_CheckForBallInHole(PlayerNumber_t player);
bool GM_IsShotOverLimit(PlayerNumber_t player, int32_t strokes);
bool GM_CanPlayerTapIn(PlayerNumber_t player);
void GM_ReplaceOOBBall(PlayerNumber_t player);
void GM_BumpBallForObstructions(PlayerNumber_t player);
bool GM_PlayerTakeMulligan(PlayerNumber_t player);
void GM_RestartHole();
void GM_BallHit(PlayerNumber_t player);
void GM_MovePlayerToBall(PlayerNumber_t player);
bool GM_RenderBallTarget(PlayerNumber_t player);
// The shot clock forbids the player a mulligan or a replay.
bool GM_ShotClockForbids(PlayerNumber_t player);
// Shows post-shot message `message` with `value` for the player (hint 242 to the in-round HUD).
void GM_PostShotMessage(PlayerNumber_t player, int32_t message, float value);
// The horizontal (x, z) distance of a position from the cup of the current flag position; 0 without
// terrain data.
float GM_DistanceToCup(const float* position);
// The same distance whether or not terrain data is loaded (the hole-out test).
float GM_DistanceToCupAlways(const float* position);
// Whether the last penalty ball was dropped in a free-drop area.
extern uint8_t bFreeDrop;

// The ball's lie on the green and in the cup, and the putter.
constexpr int32_t kGMLieGreen = 9;
constexpr int32_t kGMLieFringe = 10;
constexpr int32_t kGMLieInCup = 12;
constexpr int32_t kGMLieOutOfBounds = 16;
constexpr Club_t kGMPutter = 25;
constexpr float kGMHoledDistance = 0.5f;  // yards
constexpr int32_t kGMShotLimit = 10;

// ---- ball movement ------------------------------------------------------------------------------------
bool GM_SimulateBallMovement(PlayerNumber_t player);
// The ball step the flow runs (Physics_Simulate); the flow's tests swap in a scripted ball.
extern uint8_t (*gGMSimulateStep)(PhysicsBall_t* ball, int32_t ticks);
bool GM_AddPracticePoints(PlayerNumber_t player, uint8_t stopped);
extern int32_t numPracticePuttPoints;
extern int32_t gMaxPuttPoints;
// The look-ahead budget of a call (milliseconds), the floor below which it stops, and the least one
// look-ahead step is charged. Under the virtual clock the time base stands still within a frame, so every
// step costs exactly that share and a call takes at most (0.78 - 0.1) / 0.005 = 136 steps, the same on
// every run; in real time a step costs what the time base measures.
constexpr float kLookAheadBudgetMs = 0.78f;
constexpr float kLookAheadFloorMs = 0.1f;
constexpr float kLookAheadVirtualStepMs = 0.005f;
// Milliseconds between two readings of the time base, never less than kLookAheadVirtualStepMs.
float GM_LookAheadElapsedMs(uint64_t from, uint64_t to);

// ---- shot changes and target placement ----------------------------------------------------------------
void GM_CheckForShotChanges(PlayerNumber_t player);
bool GM_UpdateTargetUsingCursor(PlayerNumber_t player, uint8_t, uint8_t, uint8_t arrows);
int32_t GM_DragTargetUsingCursor(PlayerNumber_t player);
bool GM_UpdateTargetUsingDpad(PlayerNumber_t player, uint8_t allowRotate, uint8_t allowMove);
void GM_SetTargetDraggable(uint8_t on, float x, float y);
uint8_t GM_IsTargetDraggable(float* x, float* y);
bool GM_IsCursorOutOfRange();
bool GM_IsCursorInTargetZone(PlayerNumber_t player, float* x, float* y);
bool GM_bIsZoomButtonPressed(PlayerNumber_t player);
bool GM_bIsElevatorCamButtonPressed(PlayerNumber_t player);
extern const float gClubMovementModifiers[26];
extern uint8_t g_AllowTargetingMarkerMovement;
struct GM_Rect {
    float left, top, right, bottom;
};
extern GM_Rect center_target_arrow4;
extern GM_Rect leftright_deadzone;
extern GM_Rect forwardback_deadzone;
extern float width_ratio;
extern float g_fPreviousReversalX, g_fPreviousReversalY;
extern float g_fPreviousFrameX, g_fPreviousFrameY;
extern float g_fInitialDragX, g_fInitialDragY;
extern uint8_t bMovingRight, bMovingForward;
extern uint8_t g_bTargetDraggable;
extern int32_t gDPDOutOfRange_FrameCounter;
constexpr float MAX_LEFT_RIGHT_SPEED = 1.0f;
// Back to the starting drag state and rectangles (a new round; tests).
void GM_ResetTargetingState();

// ---- scores, handicaps and progress -------------------------------------------------------------------
int16_t GM_GetHandicap(PlayerNumber_t player, int32_t index);
int32_t GM_GetPlayerRoundScoreThroughHole(PlayerNumber_t player, int32_t n);
int32_t GM_GetPlayerRoundScore(PlayerNumber_t player);
int32_t GM_GetPlayerStrokeRoundScoreThroughHole(PlayerNumber_t player, int32_t n, int32_t* allowances);
int32_t GM_GetPlayerRoundStrokes(PlayerNumber_t player);
int32_t GM_GetGolferRelativeCurrentScore(PlayerNumber_t player, uint8_t countCurrentIfHoled);
int32_t GM_GetGolferRelativeCumulativeScore(PlayerNumber_t player, uint8_t flag);
void GM_ClearPlayerHoleData(PlayerNumber_t player, int32_t index);
void GM_ClearDataForNewGame();
void GM_UpdateHandicaps(PlayerNumber_t player);
int32_t GM_ConvertCourseAndHoleToPar5EagleIndex(uint32_t courseId, int32_t hole);
bool GM_EagledAllPar5OnCourse(uint32_t courseId, UserInfo* profile);
float GM_GetGameProgress(UserInfo* profile);
float GM_GetBonusProgress(UserInfo* profile);
int32_t GM_vGetAllTimeRecordsHeld(UserInfo* profile);
bool GM_IsTeamMode();
uint32_t GM_GetCurrentCourseID();
void GM_SetupCustomHoleSelection();
bool GM_MidRoundSaveAllowed();
bool GM_Currently_TutorialMode();
void GM_PlayNowMode_RegisterStreamClients();
void GM_PlayNowMode_UnRegisterStreamClients();
bool GM_GetPlayNow_ObjectivesShown();
void GM_PlayNow_SetUserQuit();
int32_t GM_GetPlayNow_FirstScenario();
int32_t GM_PlayNowMode_UI_GolferScore();
int32_t GM_PlayNowMode_UI_MedalScore();
bool GM_PlayNow_UseMarkerPosition();
int32_t GM_GetPlayNow_HolesLeft();
int32_t GM_PlayNowMode_GetCurrentScenarioGroup();
bool GM_Currently_PlayNowMode();
void SCORE_DEBUG(const char* format, ...);
// Where the per-hole putts live among the player's per-hole counters.
int32_t& GM_Putts(GamePlayer* player, int32_t index);
// The par-5 eagle table: course id, 0-based hole, index.
struct GM_Par5EagleEntry {
    uint32_t courseId;
    int32_t hole;
    int32_t index;
};
extern const GM_Par5EagleEntry gPar5EagleTable[65];

// ---- shot presentation --------------------------------------------------------------------------------
int32_t GM_DoPreshotAnimation(PlayerNumber_t player);
bool GM_ShowPostShotAnimation(PlayerNumber_t player);
void GM_CheckBallForUIHints(PlayerNumber_t player);
bool GM_ChooseRemoveBallState(PlayerNumber_t player);
void GM_DoPostShotInHoleUI(PlayerNumber_t player);
struct GM_AnimationExclude {
    uint32_t courseId;
    int32_t hole;
    uint8_t teeColour[4];
};
extern const GM_AnimationExclude gGameModeAnimationExcludes[20];

// ---- the bytes of gg the flow reads that have no named field there ------------------------------------
uint8_t& GM_QuitGameFlag();         // the quit-game flag
uint8_t& GM_ReplayPlayingFlag();    // a replay is playing
uint8_t& GM_SkillZoneTeeFlag();     // the hole starts from a skill-zone tee
uint8_t& GM_CourseConditionByte();  // the per-hole course condition of a compilation course
uint8_t& GM_ZoomBlockedFlag();      // the zoom-blocking option byte
int32_t GM_FrameCounter();          // gg's whole-frame counter
// The player's per-hole flag bytes (GamePlayer::hole.holeFlags rows).
enum : int32_t { kHoleFlagPickedUp = 0, kHoleFlagMulliganTaken = 1 };
// Bytes of GamePlayer::flagBytes used by the flow.
enum : int32_t {
    kFlagTournament = 0,
    kFlagPickedUp = 1,
    kFlagHoleMulligan = 2,
    kFlagMulliganUsed = 3,
    kFlagShotMulligan = 4,
    kFlagShotClockViolation = 5,
    kFlagReactionDone = 6,
    kFlagTapIn = 7,
};
// The penalty count (penalties in a row) and the shot-clock violation count of a player.
int8_t& GM_PenaltyCount(PlayerNumber_t player);
int32_t& GM_ShotClockViolations(PlayerNumber_t player);
// The player's stored playoff score.
int32_t& GM_PlayoffScore(PlayerNumber_t player);
