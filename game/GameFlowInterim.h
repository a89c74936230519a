// Stand-ins for what the game flow, the hole loader and the attract demo call in subsystems that are not
// built yet: the golfer states' own steps, the aim target's per-frame update, characters and animation,
// the HUD and its queue flags, the front end, two career-driver bytes, earnings and statistics, weather,
// effects, shadows, course customisation and the swing cameras. Each body is the least its caller needs;
// the few answers the flow branches on are held in gFlowInterim, which tests set, and the calls a
// whole-hole test follows (events, physics steps) are recorded there.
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

// INTERIM: the answers and recordings of the stand-ins below.
struct FlowInterimState {
    // Recorded calls: the game events (player, id, value) are kept here by the event watcher of the tests
    // and tools that follow them (FlowInterim_WatchEvent).
    struct Event {
        int32_t player, event, value, kind;
    };
    std::vector<Event> events;
    std::vector<std::string> calls;  // the named stand-ins that were called, in order
    // The flow tests' scripted ball (see gGMSimulateStep): its stepper, without which a step stops the
    // ball at once, and the steps taken.
    int32_t (*simulate)(PhysicsBall_t* ball, int32_t ticks) = nullptr;
    int32_t simulateSteps = 0;
    // Mode driver and tour.
    uint8_t keepData = 0;
    // Drops.
    uint8_t obstructed = 0;
};
extern FlowInterimState gFlowInterim;
// An event watcher (gEventWatcher) that appends each raised event to gFlowInterim.events.
void FlowInterim_WatchEvent(int32_t player, int32_t id, const float* values, int32_t value);
// INTERIM: back to the starting answers, recordings cleared (tests).
void FlowInterim_Reset();
// INTERIM: notes a named call.
void FlowInterim_Note(const char* name);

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
// INTERIM: the online session's queue words and delayed hints are not built; nothing sets them but the
// flow and tests.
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
// INTERIM: the current driver's keep-data byte and the tour driver's save-blocking byte are read by the
// game flow but no driver's record places them or says who sets them: the keep-data answer is
// gFlowInterim.keepData (0 unless a test sets it, so every game clears its data when it opens) and saving
// is never blocked by the tour.
bool GameModeDriver_KeepData(GameModeDriver* driver);
bool GameModeDriverVKATour_SaveBlocked(GameModeDriver* driver);

