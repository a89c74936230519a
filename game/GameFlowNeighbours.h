// What the game flow, the hole loader and the attract demo declare of their neighbours, and the flow's
// record of raised events and of the scripted ball that the flow tests and tools follow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "anim/CharacterState.h"
#include "audio/Gaud.h"
#include "core/GolfAllocator.h"
#include "game/IGameData.h"
#include "game/PhysicsBall.h"
#include "golferstate/BreakLine.h"
#include "golferstate/GolferState.h"
#include "golferstate/Replay.h"
#include "shot/Swing.h"
#include "hud/ShotClock.h"
#include "shot/Physics.h"
#include "shot/PlaceBall.h"
#include "shot/Target.h"
#include "shot/Wind.h"

struct TCharacter;
class UserInfo;
struct TGD_MaterialInfo;
class GameModeBase;
class GameModeDriver;
class BallTraceLine;

// What the tests and tools that follow a game record.
struct FlowRecord {
    // The game events (player, id, value), kept by their event watcher (FlowRecord_WatchEvent).
    struct Event {
        int32_t player, event, value, kind;
    };
    std::vector<Event> events;
    // The flow tests' scripted ball (see gGMSimulateStep): its stepper, without which a step stops the
    // ball at once, and the steps taken.
    int32_t (*simulate)(PhysicsBall_t* ball, int32_t ticks) = nullptr;
    int32_t simulateSteps = 0;
};
extern FlowRecord gFlowRecord;
// An event watcher (gEventWatcher) that appends each raised event to gFlowRecord.events.
void FlowRecord_WatchEvent(int32_t player, int32_t id, const float* values, int32_t value);
// Empties the record and clears the flow's queue and screen flags (tests).
void FlowRecord_Reset();

// ---- the aim target ------------------------------------------------------------------------------------
// One frame of aiming: shot/Target.h.
#include "shot/Target.h"
// The lie class of a course material (0 none).
uint32_t MaterialLieClass(int32_t material);

// ---- characters and animation (subsystems 7 and 8) ---------------------------------------------------
// The shot set-up request (character/Character.h).
void Character_AllignShotWithTarget(PlayerNumber_t player, int32_t refreshFeet, int32_t withIK, TCharacter* character);
// The character's current and target body animation states (0 for none).
int32_t Character_GetAnimationState(TCharacter* character);
int32_t Character_GetTargetAnimationState(TCharacter* character);
int32_t Character_GetSwingCameraField(TCharacter* character);

// ---- cameras (subsystem 9) -----------------------------------------------------------------------------
// The static cameras: camera/StaticCam.h.
void StaticCam_ParseStaticCameras();
void StaticCam_FreeForHole();
// The mulligan's flag of each view controller, read by the cameras.
extern uint8_t gViewControllerMulliganFlag[4];

// ---- AI, events, emotion (subsystem 11) ----------------------------------------------------------------
#include "ai/AICore.h"
// The players' emotions: character/Emotion.h.
#include "character/Emotion.h"


// ---- world and effects (subsystems 2 and 4) --------------------------------------------------------------
// The in-round presentation effects: hud/GameEffects.h.
#include "hud/GameEffects.h"

// ---- the HUD (subsystem 15) ---------------------------------------------------------------------------
// The in-round UI glue and the shot clock: hud/GUI.h and hud/ShotClock.h.
#include "hud/GUI.h"
#include "hud/ShotClock.h"
// The online session's queue words and the delayed hints: no online service exists here, so nothing
// sets the queue words but the flow and tests.
extern uint8_t queOpponentQuit, queDisconnect;
extern uint32_t DH_DelayHints_BitArray;
extern int32_t DH_DelayHints_Param1, DH_DelayHints_Param2;
extern uint8_t gUserCanOpenKeyboard;
void UI_SetMovieVariable(const char* name, const char* value);

// ---- front end (subsystem 16) ---------------------------------------------------------------------------
// The front end's current screen number (the main menu's return target in the front end's global record)
// and its setter: createplayer/FEManager.h.
int32_t FE_CurrentScreenNumber();
void FE_SetMainMenuState(int32_t state);

// ---- careers, profiles, records, earnings, statistics (subsystem 17) ---------------------------------

