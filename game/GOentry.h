// The game core's spine outside the state table: the per-frame main loop with its frame time, pause
// and resume, the minimal frame pump of blocking code, the scene render dispatch, and the opening and
// closing of each phase's modules (globals, front end, round, club house) with the run-long pair
// around the top-level loop.
#pragma once

#include <cstdint>

class DynTex;
struct CA_SCamera;
struct FB_SFrameBuffer;
struct VM_SViewport;
struct RC_SRenderCtx;

// ---- main loop -----------------------------------------------------------------------------------------

enum GloPause_e : int32_t {
    GLO_PAUSE_NONE = 0,
    GLO_PAUSE_HOMEBUTTON = 1,
    GLO_PAUSE_CONTROLLER_REMOVED = 2,
    GLO_PAUSE_CONTROLLER_REMOVED2 = 3,
    GLO_PAUSE_NO_AUDIO = 6,  // pauses without pausing the game audio
};

// Timer counters: 0 the global frame clock, 1 the game clock (stopped by pause), 2 the front-end clock.
constexpr long kTimerGame = 1;
constexpr long kTimerFrontEnd = 2;

// Runs frames until the leave test says to leave or a frame ends with the mode set to 13.
void GO_vRunMainLoop();
// The leave test, run before every frame; true to leave.
bool GO_vSwitchGameMode();
// Turns a timer reading difference into this frame's times, counters, idle event and whole frames
// (steps 3 and 5 to 8 of a frame). Exposed for the frame arithmetic's tests.
void GO_vAdvanceFrameTime(uint64_t reading, uint64_t* previous);
void Go_vPauseGame(GloPause_e reason);
void GO_vUnPauseGame();
// One step of the pump that blocking code calls while it waits.
void GO_vMinimalMainLoop();

// The leave-loop request byte of gg (set by the exit fade and the disc-swap handling).
uint8_t& GO_LeaveLoopRequest();

// Attract-demo timing, updated by the front end's frames.
extern float demoElapsedTime;
extern uint8_t FrontEndDemoTimer;
extern float sfDemoAbortElapsedTime;
// Seconds without input on the title screen before the demo starts (45; tests lower it).
extern float gDemoDueSeconds;
// The demo plays every hole of the course instead of one drawn hole (false; the round benchmark sets it).
extern bool gDemoFullRound;

// ---- render dispatch -----------------------------------------------------------------------------------

void GO_vRenderSceneForMainLoop(uint8_t* firstFrame);
void GO_vRenderInGame();
void GO_vRenderFE();
void GO_vRenderClubHouse();
void GO_vRenderZifTest();
// Draws one frame of the current top-level mode without opening or closing a frame.
void GO_vRenderFEExt();
void GO_vSetGenericFrameStates();
void GO_vSwapAllBuffers();

extern const int32_t GO_gViewportList[4];
extern uint8_t _InFrontend;

// ---- phases --------------------------------------------------------------------------------------------

void GO_vOpenONCE();
void GO_vCloseONCE();
void GO_vInitModules();
void GO_vCloseModules();
void GO_vLoadGlobals();
void GO_vInitFE();
void GO_vCloseFE();
void GO_vInitIG();
void GO_vCloseIG();
void GO_vInitClubHouse();
void GO_vCloseClubHouse();

// The phase's main render objects.
extern CA_SCamera* spCamera;
extern FB_SFrameBuffer* spFrameBuffer;
extern VM_SViewport* spViewport;
extern RC_SRenderCtx* spRenderCtx;
// The character textures' dynamic-texture buffer of the phase (none in the club house).
extern DynTex* gCharDynTex;
// The attract demo's copy of gg, restored when the demo round closes.
struct GLOBALS_t;
extern GLOBALS_t* pSavedGG;
