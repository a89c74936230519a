// The two table-driven engines that drive the golfers during a round.
//
// The main state engine decides whether golfer states run at all (main state 1: yes, 0: no, -1: none).
// The golfer state engine keeps one stack of at most five states per player; the state at the top is
// the player's current state, and only its Update runs each frame. Set, Switch, Push, Pop and Kill are
// the only ways any subsystem changes a player's state. Every call of a state function goes through the
// table, and an empty entry is skipped.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;
using GolferState = int8_t;  // 0-33, -1 none

enum : int32_t {
    GSTATE_NONE = 0,
    GSTATE_PRE_SHOT = 1,
    GSTATE_TRINITY_CUT_SCENE_NIS = 2,
    GSTATE_CUT_SCENE_NIS = 3,
    GSTATE_SHOT_SETUP = 4,
    GSTATE_ZOOM = 5,
    GSTATE_ELEVATOR = 6,
    GSTATE_GREEN = 7,
    GSTATE_GREEN_WATCH_ROLL = 8,
    GSTATE_GREEN_REVERSE_PUTT = 9,
    GSTATE_GREEN_MORPH = 10,
    GSTATE_SWING = 11,
    GSTATE_REPLAY_SWING = 12,
    GSTATE_SIMULATE = 13,
    GSTATE_IN_THE_HOLE = 14,
    GSTATE_SHOW_YARDAGE = 15,
    GSTATE_FADE_TO_TAP_IN = 16,
    GSTATE_TAP_IN = 17,
    GSTATE_FADE_TO_REMOVE_BALL = 18,
    GSTATE_REMOVE_BALL = 19,
    GSTATE_WAIT = 20,
    GSTATE_INITIAL_FLY_BY = 21,
    GSTATE_HOLE_HISTORY_FLY_BY = 22,
    GSTATE_MID_HOLE_FLY_BY = 23,
    GSTATE_TABS = 24,
    GSTATE_PLACE_BALL = 25,
    GSTATE_CONCEDED = 26,
    GSTATE_ELLIPSE_ORBIT = 27,
    GSTATE_INACTIVITY = 28,
    GSTATE_END_BOAST_CHALLENGE = 29,
    GSTATE_SKILLS18_IDEAL_SHOT = 30,
    GSTATE_COUNT = 34,
};

constexpr int32_t kGolferStackDepth = 5;
constexpr int32_t GSTATE_PLAYERS = 4;

// One row of a state table: Init, Update and Exit; any may be empty.
struct GolferStateEngineRow {
    void (*init)(PlayerNumber_t);
    void (*update)(PlayerNumber_t);
    void (*exit)(PlayerNumber_t);
};
struct MainStateEngineRow {
    void (*init)();
    void (*update)();
    void (*exit)();
};

// One player's stack: slot 0 is the bottom; top is -1 when the stack is empty.
struct GolferStateStack {
    GolferState slots[kGolferStackDepth];
    int8_t top;
};

extern GolferStateEngineRow sGolferStateEngineTable[GSTATE_COUNT];
extern MainStateEngineRow sMainStateEngineTable[2];
extern int8_t StateMachine;
extern GolferStateStack GolferStateMachine[GSTATE_PLAYERS];

// ---- main state engine ----
void STATEMAIN_OpenONCE();
// Exit of the current main state, then the new state and its Init. Only -1, 0 and 1 are taken; any
// other value is refused with a diagnostic.
void STATEMAIN_Set(signed char state);
void STATEMAIN_Update();
void STATEMAIN_CloseONCE();

// ---- golfer state engine ----
// A player outside 0-3 or a state outside 0-33 is refused with a diagnostic, as are Push on a full
// stack and Switch or Pop on an empty one.
void GOLFERSTATE_OpenONCE();
void GOLFERSTATE_Set(signed char state, PlayerNumber_t player);
void GOLFERSTATE_Switch(signed char state, PlayerNumber_t player);
void GOLFERSTATE_Push(signed char state, PlayerNumber_t player);
void GOLFERSTATE_Pop(PlayerNumber_t player);
void GOLFERSTATE_Kill(PlayerNumber_t player);
void GOLFERSTATE_CloseONCE();
// Runs the top state of players 0 to 3, in that order; nothing while the pause menu or the home-button
// menu is open.
void GOLFERSTATE_Update();
// The player's current state; -1 for an empty stack or a player outside 0-3.
GolferState GOLFERSTATE_GetCurrentState(PlayerNumber_t player);
bool GOLFERSTATE_IsFlybyState(GolferState state);

// Leaves the tutorial: no mulligans, the round's user records restored, the finished game left, the
// tutorial request cleared, and every player's swing style 3 when that is the default.
void EndTutorialMode();
// The online debug print: it prints nothing, but a test or tool may watch the state engine's trace lines
// through gGolferStateTrace.
void OnlinePrintf(const char* format, ...);
extern void (*gGolferStateTrace)(const char* line);
// Set while the coached tutorial the front end started is played (its situations then match only
// tutorial records); EndTutorialMode clears it.
extern uint8_t playWiiTutorial;
