// The top-level game-state machine: one mode number in gg, a table of 20 handlers called by the
// top-level loop with the current mode, each storing the next mode before it returns.
//
// Modes: 0 StartupInit, 1 Startup (never entered), 2 empty, 3 FERun, 4 IGSetup, 5 IGLoadHole,
// 6 IGPlayHole, 7 IGExitHole, 8 IGShutdown, 9 Error (9 also means "no pending mode"), 10 FEStreaming,
// 11 empty, 12 Reset, 13 Quit, 14 ClubHouseSetup, 15 ClubHouse, 16 ClubHouseLoadHole,
// 17 ClubHouseExitHole, 18 ClubHouseShutdown, 19 TestRun (never entered).
//
// The exit request of gg (resetRequest) is 0 (go on) or 2 (quit to the console menu). A mode that would
// store nothing (Error, TestRun) or that names no handler is turned into Reset by the top-level loop, so
// the run never repeats a pass that changes nothing.
#pragma once

#include <cstdint>

#include "platform/gx/GX.h"

enum GameMode_e : int32_t {
    GS_STARTUP_INIT = 0,
    GS_STARTUP = 1,
    GS_FE_RUN = 3,
    GS_IG_SETUP = 4,
    GS_IG_LOAD_HOLE = 5,
    GS_IG_PLAY_HOLE = 6,
    GS_IG_EXIT_HOLE = 7,
    GS_IG_SHUTDOWN = 8,
    GS_ERROR = 9,
    GS_NO_PENDING_MODE = 9,
    GS_FE_STREAMING = 10,
    GS_RESET = 12,
    GS_QUIT = 13,
    GS_CLUBHOUSE_SETUP = 14,
    GS_CLUBHOUSE = 15,
    GS_CLUBHOUSE_LOAD_HOLE = 16,
    GS_CLUBHOUSE_EXIT_HOLE = 17,
    GS_CLUBHOUSE_SHUTDOWN = 18,
    GS_TEST_RUN = 19,
    GS_NUM_MODES = 20,
};

// Exit requests of gg.
constexpr int32_t kExitRequestNone = 0;
constexpr int32_t kExitRequestConsoleMenu = 2;

// Bit of gg's flags word set by StartupInit.
constexpr uint32_t kGameFlagStartupDone = 0x400;

class GameState {
public:
    using Handler = void (*)(GameState*);

    GameState();
    virtual ~GameState();
    void RegisterGameStates();

    // The handler of a mode, or null for a number outside 0-19 or an empty slot.
    Handler GetHandler(int32_t mode) const;

    static void StartupInit(GameState*);
    static void Startup(GameState*);
    static void FERun(GameState*);
    static void IGSetup(GameState*);
    static void IGLoadHole(GameState*);
    static void IGPlayHole(GameState*);
    static void IGExitHole(GameState*);
    static void IGShutdown(GameState*);
    static void Error(GameState*);
    static void FEStreaming(GameState*);
    static void Reset(GameState*);
    static void Quit(GameState*);
    static void ClubHouseSetup(GameState*);
    static void ClubHouse(GameState*);
    static void ClubHouseLoadHole(GameState*);
    static void ClubHouseExitHole(GameState*);
    static void ClubHouseShutdown(GameState*);
    static void TestRun(GameState*);

    Handler mHandlers[GS_NUM_MODES];
};

// The one state table, built before main.
extern GameState sGameState;

// ---- the end-of-hole movie queue ---------------------------------------------------------------------

constexpr int32_t kMaxQueuedMovies = 10;
constexpr int32_t kNumEndOfHoleMovies = 12;
constexpr int32_t kNoEndOfHoleMovie = 12;

struct MovieQueueEntry {
    int32_t movie;  // 0-11, or 12 for none
    int32_t words[2];
};
extern MovieQueueEntry movieQue[kMaxQueuedMovies];
extern int32_t movieQued;
extern const char* const gEndOfHoleMovieNames[kNumEndOfHoleMovies];

// Plays every queued movie, newest first, and leaves the queue empty (see the source for the rules).
void GS_PlayQueuedEndOfHoleMovies();

// ---- the per-hole buffers ----------------------------------------------------------------------------

constexpr uint32_t kTempRenderBufferSize = 0x5F000;  // 389,120 bytes
extern void* sTempRenderBuffer;
extern uint32_t sMaxRenderBufferSize;
extern void* gGameCubeGrassTexture;
extern GXTexObj gGameCubeGrassTextureObj;
extern uint8_t bTranslucent_Override;

// Allocates the temporary render buffer and, with at most 3 players, the grass texture (after a hole
// load); frees whichever exists and nulls it (at a hole exit).
void GS_AllocPerHoleBuffers();
void GS_FreePerHoleBuffers();
