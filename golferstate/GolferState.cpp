// The main and golfer state engines.
#include "golferstate/GolferState.h"

#include <cstdarg>
#include <cstdio>

#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/HomeButton.h"
#include "game/GameFlow.h"
#include "frontend/FE_Options.h"
#include "golferstate/GolferStateCamera.h"
#include "golferstate/GolferBody.h"
#include "golferstate/GolferStates.h"
#include "hud/GUI.h"
#include "platform/base/Diag.h"

// Dispatches a round's states through two tables of function pointers. STATEMAIN_Update runs the
// selected main row; row 1 leads to GOLFERSTATE_Update, which runs the top of each player's stack,
// then the golfer bodies and the camera timers. The stack operations run Exit and Init themselves,
// at once, inside the caller's call. GOLFERSTATE_OpenONCE has to run first: a zeroed stack has top
// 0, which reads as state 0 being current, not as empty.
#define ROW(name) {STATEFUNC_##name##Init, STATEFUNC_##name##Update, STATEFUNC_##name##Exit}
// The state number is the row index, so rows must stay in the order of the GSTATE values. Rows 31
// to 33 are not listed and are therefore all null: those states pass StateOk and can be current,
// but run nothing.
GolferStateEngineRow sGolferStateEngineTable[GSTATE_COUNT] = {
    {nullptr, nullptr, nullptr},                                           // 0 no state
    ROW(PreShot),                                                          // 1
    ROW(TrinityCutSceneNIS),                                               // 2
    ROW(CutSceneNIS),                                                      // 3
    ROW(ShotSetup),                                                        // 4
    ROW(Zoom),                                                             // 5
    ROW(Elevator),                                                         // 6
    ROW(Green),                                                            // 7
    ROW(GreenWatchRoll),                                                   // 8
    ROW(GreenReversePutt),                                                 // 9
    ROW(GreenMorph),                                                       // 10
    ROW(Swing),                                                            // 11
    ROW(ReplaySwing),                                                      // 12
    ROW(Simulate),                                                         // 13
    {STATEFUNC_InTheHoleInit, STATEFUNC_InTheHoleUpdate, nullptr},         // 14
    ROW(ShowYardage),                                                      // 15
    ROW(FadeToTapIn),                                                      // 16
    ROW(TapIn),                                                            // 17
    ROW(FadeToRemoveBall),                                                 // 18
    ROW(RemoveBall),                                                       // 19
    {STATEFUNC_WaitInit, STATEFUNC_WaitUpdate, nullptr},                   // 20
    ROW(InitialFlyBy),                                                     // 21
    ROW(HoleHistoryFlyBy),                                                 // 22
    ROW(MidHoleFlyBy),                                                     // 23
    {STATEFUNC_TabsInit, nullptr, nullptr},                                // 24
    ROW(PlaceBall),                                                        // 25
    {STATEFUNC_ConcededInit, GM_DoPostShotInHoleUI, STATEFUNC_ConcededExit},  // 26
    ROW(EllipseOrbit),                                                     // 27
    ROW(Inactivity),                                                       // 28
    ROW(EndBoastChallenge),                                                // 29
    ROW(Skills18IdealShot),                                                // 30
};
#undef ROW
// Row 0 is a valid main state that does nothing, which is how golfer states are held still without
// touching their stacks.
MainStateEngineRow sMainStateEngineTable[2] = {
    {nullptr, nullptr, nullptr},
    {nullptr, GOLFERSTATE_Update, nullptr},
};
// -1 must never be used as an index, hence the >= 0 test before each table access.
int8_t StateMachine = -1;
GolferStateStack GolferStateMachine[GSTATE_PLAYERS];

namespace {

bool PlayerOk(PlayerNumber_t player, const char* op) {
    if (player >= 0 && player < GSTATE_PLAYERS) return true;
    Diag_Printf("golfer state %s: player %d is not 0-3; the call is ignored", op, player);
    return false;
}
bool StateOk(int32_t state, const char* op) {
    if (state >= 0 && state < GSTATE_COUNT) return true;
    Diag_Printf("golfer state %s: state %d is not 0-33; the call is ignored", op, state);
    return false;
}
// Init may be null, as may Update and Exit, so each pointer is tested before its call.
void RunInit(GolferState s, PlayerNumber_t p) {
    if (s >= 0 && s < GSTATE_COUNT && sGolferStateEngineTable[s].init) sGolferStateEngineTable[s].init(p);
}
void RunExit(GolferState s, PlayerNumber_t p) {
    if (s >= 0 && s < GSTATE_COUNT && sGolferStateEngineTable[s].exit) sGolferStateEngineTable[s].exit(p);
}
// Expects a player already checked to be 0-3; an empty stack gives -1.
GolferState Top(PlayerNumber_t p) {
    const GolferStateStack& st = GolferStateMachine[p];
    return st.top < 0 ? static_cast<GolferState>(-1) : st.slots[st.top];
}
// Exits every stacked state from the top down, lowering the top index after each.
void ExitAll(PlayerNumber_t p) {
    GolferStateStack& st = GolferStateMachine[p];
    while (st.top >= 0) {
        // The state is still on top while its Exit runs, so GOLFERSTATE_GetCurrentState called
        // from there still returns the state being left.
        RunExit(st.slots[st.top], p);
        --st.top;
    }
}

}  // namespace

// ---- main state engine ------------------------------------------------------------------------------

void STATEMAIN_OpenONCE() {
    StateMachine = -1;
}

void STATEMAIN_Set(signed char state) {
    if (state < -1 || state > 1) {
        Diag_Printf("main state %d is not -1, 0 or 1; the call is ignored", state);
        return;
    }
    // The old Exit runs before StateMachine changes and the new Init after, so each sees its own
    // state as current. Setting the state that is already current runs its Exit and Init again.
    if (StateMachine >= 0 && sMainStateEngineTable[StateMachine].exit)
        sMainStateEngineTable[StateMachine].exit();
    StateMachine = state;
    if (StateMachine >= 0 && sMainStateEngineTable[StateMachine].init)
        sMainStateEngineTable[StateMachine].init();
}

void STATEMAIN_Update() {
    if (StateMachine >= 0 && sMainStateEngineTable[StateMachine].update)
        sMainStateEngineTable[StateMachine].update();
}

void STATEMAIN_CloseONCE() {
    if (StateMachine >= 0 && sMainStateEngineTable[StateMachine].exit)
        sMainStateEngineTable[StateMachine].exit();
    StateMachine = -1;
}

// ---- golfer state engine ----------------------------------------------------------------------------

void GOLFERSTATE_OpenONCE() {
    for (GolferStateStack& st : GolferStateMachine) st.top = -1;
}

// Empties the whole stack, not just the top. With states 4 and 11 stacked, setting 13 exits 11,
// then 4, and leaves 13 alone in slot 0.
void GOLFERSTATE_Set(signed char state, PlayerNumber_t player) {
    if (!PlayerOk(player, "Set") || !StateOk(state, "Set")) return;
    // Traced before any callback runs, so changes that an Exit or Init makes itself appear after
    // the one that caused them.
    OnlinePrintf(">-< SET %d %d @ %d\n", player, state, GM_FrameCounter());
    ExitAll(player);
    GolferStateStack& st = GolferStateMachine[player];
    st.slots[0] = state;
    st.top = 0;
    // Init comes last, when the stack is already complete, so an Init may itself set, switch or
    // push a state and nothing here overwrites the result.
    RunInit(state, player);
}

// Replaces only the top state; the states below stay stacked and get neither Exit nor Init. With 4
// and 11 stacked, switching to 13 leaves 4 and 13.
void GOLFERSTATE_Switch(signed char state, PlayerNumber_t player) {
    if (!PlayerOk(player, "Switch") || !StateOk(state, "Switch")) return;
    GolferStateStack& st = GolferStateMachine[player];
    if (st.top < 0) {
        Diag_Printf("golfer state Switch to %d: player %d has no state; the call is ignored", state, player);
        return;
    }
    OnlinePrintf("<-> SWITCH %d %d @ %d\n", player, state, GM_FrameCounter());
    RunExit(st.slots[st.top], player);
    st.slots[st.top] = state;
    RunInit(state, player);
}

// The state that gets covered receives no Exit; its Update merely stops until it is on top again.
// An empty stack is accepted, top going from -1 to 0.
void GOLFERSTATE_Push(signed char state, PlayerNumber_t player) {
    if (!PlayerOk(player, "Push") || !StateOk(state, "Push")) return;
    GolferStateStack& st = GolferStateMachine[player];
    // top is an index, so 4 means that all five slots are taken.
    if (st.top >= kGolferStackDepth - 1) {
        Diag_Printf("golfer state Push of %d: player %d's stack is full; the call is ignored", state, player);
        return;
    }
    OnlinePrintf("--> PUSH %d %d @ %d\n", player, state, GM_FrameCounter());
    ++st.top;
    st.slots[st.top] = state;
    RunInit(state, player);
}

// The state uncovered resumes with its next Update and gets no Init, so it must cope with whatever
// changed meanwhile. Popping the last state leaves top at -1, and GOLFERSTATE_Update then skips
// the player.
void GOLFERSTATE_Pop(PlayerNumber_t player) {
    if (!PlayerOk(player, "Pop")) return;
    GolferStateStack& st = GolferStateMachine[player];
    if (st.top < 0) {
        Diag_Printf("golfer state Pop: player %d has no state; the call is ignored", player);
        return;
    }
    // Pop and Kill trace the state being left, whereas Set, Switch and Push trace the one being
    // entered.
    OnlinePrintf("<-- POP %d %d @ %d\n", player, Top(player), GM_FrameCounter());
    RunExit(st.slots[st.top], player);
    --st.top;
}

// Unlike Pop, this accepts an empty stack: it traces state -1 and exits nothing.
void GOLFERSTATE_Kill(PlayerNumber_t player) {
    if (!PlayerOk(player, "Kill")) return;
    OnlinePrintf("<-< KILL %d %d @ %d\n", player, Top(player), GM_FrameCounter());
    ExitAll(player);
}

// Goes through Kill so that each stacked state still gets its Exit.
void GOLFERSTATE_CloseONCE() {
    for (PlayerNumber_t p = 0; p < GSTATE_PLAYERS; ++p) GOLFERSTATE_Kill(p);
}

void GOLFERSTATE_Update() {
    // Returning here also holds back the body clocks and the camera timers below, so waits based
    // on them do not run out behind a menu.
    if (GUI_IsPauseMenuOpen() || HOMEBUTTON_InHomeButton()) return;
    for (PlayerNumber_t p = 0; p < GSTATE_PLAYERS; ++p) {
        const GolferStateStack& st = GolferStateMachine[p];
        if (st.top < 0) continue;
        // Read once per player before the call, so a state entered during its own player's Update
        // gets its first Update next frame. A change made to a later player is seen in this same
        // pass, since that stack is read afterwards.
        const GolferState s = st.slots[st.top];
        if (s >= 0 && s < GSTATE_COUNT && sGolferStateEngineTable[s].update)
            sGolferStateEngineTable[s].update(p);
    }
    // The bodies of golfers without a character advance here (a character's clip runs in its update).
    GSI_BodiesFrame(gg.frameTime);
    // The states' camera timers (and the fades of views that are not drawn).
    GolferStates_CameraFrame(gg.frameTime);
}

// -1 stands for both an empty stack and a bad player; only the latter is logged.
GolferState GOLFERSTATE_GetCurrentState(PlayerNumber_t player) {
    if (player < 0 || player >= GSTATE_PLAYERS) {
        Diag_Printf("golfer state of player %d asked: not a player 0-3; none (-1)", player);
        return -1;
    }
    return Top(player);
}

bool GOLFERSTATE_IsFlybyState(GolferState state) {
    return state == GSTATE_INITIAL_FLY_BY || state == GSTATE_HOLE_HISTORY_FLY_BY ||
           state == GSTATE_MID_HOLE_FLY_BY;
}

uint8_t playWiiTutorial = 0;
// Null turns tracing off.
void (*gGolferStateTrace)(const char* line) = nullptr;

// Returns before formatting when nobody listens, so the calls cost little. Longer text is cut to
// 255 characters, and the line lives on this stack frame, so a listener must copy what it keeps.
void OnlinePrintf(const char* format, ...) {
    if (!gGolferStateTrace) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gGolferStateTrace(line);
}

void EndTutorialMode() {
    GM_vSetMulligan(0);
    USERMgr()->RestoreUserInfoPointersForRound(1);
    GM_vEndOfGameExit();
    // Cleared only after GM_vEndOfGameExit, so the flag still holds its value during that call.
    playWiiTutorial = 0;
    // With any other global style the players' own styles are left as they are.
    if (GLOBALS_GetGlobalSwingStyle() == 3)
        for (PlayerNumber_t p = 0; p < 4; ++p) GLOBALS_SetSwingStyleOfPlayer(3, p);
}
