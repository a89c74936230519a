// The game-event hub: every event of a round goes through EVENT_Trigger, which runs the event's handler
// from one constant table and then tells the current career driver. The handlers fan out to the
// situational reactions, game sounds, view cameras, emotions, ball effects, the swing, the HUD and the
// game mode. The hub's only state is the count of whole idle seconds.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;
using EVENTID_e = int32_t;     // 0 to 88, also the index of the event's handler
using EVENTVALUE_e = int32_t;  // -1 no value; ball events: 1 the live ball, 0 a prediction

enum : int32_t {
    EVENTID_BeginHole = 0,
    EVENTID_EndHole = 1,
    EVENTID_RestartHole = 2,
    EVENTID_BeginTurn = 3,
    EVENTID_EndTurn = 4,
    EVENTID_EndGame = 5,
    EVENTID_ShotSetup = 6,
    EVENTID_PreSwing = 7,
    EVENTID_Delay = 8,
    EVENTID_PracticeSwing = 9,
    EVENTID_HitBall = 10,
    EVENTID_SwingDone = 11,
    EVENTID_BallBounce = 12,
    EVENTID_NextClub = 13,
    EVENTID_PrevClub = 14,
    EVENTID_NextShotType = 15,
    EVENTID_PrevShotType = 16,
    EVENTID_PrevStance = 17,
    EVENTID_NextStance = 18,
    EVENTID_RotateLeft = 19,
    EVENTID_RotateRight = 20,
    EVENTID_MoveTargetForward = 21,
    EVENTID_MoveTargetBack = 22,
    EVENTID_PlaceBallRotateLeft = 23,
    EVENTID_PlaceBallRotateRight = 24,
    EVENTID_PlaceBallMoveTargetForward = 25,
    EVENTID_PlaceBallMoveTargetBack = 26,
    EVENTID_Idle = 27,
    EVENTID_BallMoving = 28,
    EVENTID_TopOfArc = 29,
    EVENTID_FirstBounce = 30,
    EVENTID_NonFirstBounce = 31,
    EVENTID_LastBounceForSpinna = 32,
    EVENTID_BallStop = 33,
    EVENTID_InHole = 34,
    EVENTID_OutOfBounds = 35,
    EVENTID_Collision = 36,
    EVENTID_CollisionObject = 37,
    EVENTID_CollisionTree = 38,
    EVENTID_CollisionPin = 39,
    EVENTID_CollisionActor = 40,
    EVENTID_BreaklineDone = 41,
    EVENTID_BreaklinePassedCup = 42,
    EVENTID_PlayerEmotionUpdated = 43,
    EVENTID_SpinWindowFinished = 44,
    EVENTID_BeganBackswing = 45,
    EVENTID_TappaTappaTappa = 46,
    EVENTID_SpinnaSpinnaSpinna = 47,
    EVENTID_BeganDownSwing = 48,
    EVENTID_StartCameraZoom = 49,
    EVENTID_EndCameraZoom = 50,
    EVENTID_StartMatrixCam = 51,
    EVENTID_EndMatrixCam = 52,
    EVENTID_3ShotSwingStarted = 53,
    EVENTID_SlowMotionStart = 54,
    EVENTID_SlowMotionEnd = 55,
    EVENTID_FastMotionStart = 56,
    EVENTID_FastMotionEnd = 57,
    EVENTID_StartSuperZoomCam = 58,
    EVENTID_EndSuperZoomCam = 59,
    EVENTID_SpecialSwingEnded = 60,
    EVENTID_SpecialSwingDone = 61,
    EVENTID_BallPredictionDone = 62,
    EVENTID_ScriptedTorrexStarted = 63,
    EVENTID_ScriptedTorrexEnd = 64,
    EVENTID_PredictedTorrexStarted = 65,
    EVENTID_PredictedTorrexEnd = 66,
    EVENTID_LeaderboardDisplay = 67,
    EVENTID_UnlockedNewCharacter = 68,
    EVENTID_UnlockedNewCourse = 69,
    EVENTID_SpeedgolfReady = 70,
    EVENTID_SpeedgolfGo = 71,
    EVENTID_ScoreCardDone = 72,
    EVENTID_AnimationSkinReset = 73,
    EVENTID_NewAnimationPlayed = 74,
    EVENTID_EstimatedBallFirstBounce = 75,
    EVENTID_FlyByEvent = 76,
    EVENTID_BallHitDelayed = 77,
    EVENTID_RandomBounce = 78,
    EVENTID_FlyByEventDone = 79,
    EVENTID_PlayerWonGame = 80,
    EVENTID_CutsceneWaitBegun = 81,
    EVENTID_PreShotExited = 82,
    EVENTID_PreShotEntered = 83,
    EVENTID_SwingEntered = 84,
    EVENTID_HoleFinishedGameOver = 85,
    EVENTID_HoleFinishedContinue = 86,
    EVENTID_TurnEnding = 87,
    EVENTID_CutsceneFinished = 88,
    EVENTID_Count = 89,
};

using EventHandler_t = void (*)(PlayerNumber_t player, EVENTID_e id, float* values, EVENTVALUE_e value);
extern const EventHandler_t g_FnEventHandler[EVENTID_Count];
extern int32_t gEventIdleSeconds;

// A watcher told of every raised event after its handler and the driver; none in the game. Tests and
// host tools that follow a round's events set it.
using EventWatcher_t = void (*)(PlayerNumber_t player, EVENTID_e id, const float* values, EVENTVALUE_e value);
extern EventWatcher_t gEventWatcher;

// Runs the table entry of id, then the current driver's HandleEvent when a driver exists. An id outside
// the table is refused with a diagnostic.
void EVENT_Trigger(PlayerNumber_t player, EVENTID_e id, float* values, EVENTVALUE_e value);
void EVENT_InitForGame();
void EVENT_ResetIdleSeconds();
int32_t EVENT_GetIdleSeconds();
// The shared routine of the four collision events.
void Collision(PlayerNumber_t player, EVENTID_e id, float* values, EVENTVALUE_e value);
