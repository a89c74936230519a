// INTERIM: the front end's neighbours that the option accessors, the game exits and the disc swap call
// and that are not built yet: the front-end manager and its global record, the front-end character
// stream manager's state, the HUD calls not yet declared by the HUD, and the tour queries of the
// career code. Each keeps what it is handed and answers what a test sets, so the calls can be checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// INTERIM: the front end's global record: the computer-player and controller bytes of each slot, and the
// main menu's return target (-1 the first entry after start-up), intro-video and no-save bytes and the
// saved-game sponsorship's start bonus.
struct FE_GlobalData_t {
    uint8_t cpuPlayer[4];
    int8_t controller[4];
    int32_t returnTarget = -1;
    uint8_t introVideo = 0;
    uint8_t noSave = 0;
    int32_t startBonus = 0;
};
extern FE_GlobalData_t FE_GlobalData;

// The front end's current screen number: the main menu's return target (49 while the attract demo runs, so
// the front end comes back to the title).
int32_t FE_CurrentScreenNumber();
void FE_SetMainMenuState(int32_t state);

// INTERIM: the front-end manager's two flags; null while no front-end manager exists.
struct FE_Manager_t {
    uint8_t controllerOverride = 0;
    uint8_t mode5Setup = 0;
};
extern FE_Manager_t* FE_manager;

// INTERIM: the front end's closing (counts its calls).
void FE_vExitUI();
extern int32_t gInterimFEExitUICalls;

// INTERIM: the front-end character stream manager's state, as the disc change reads it: the stream is
// always idle (state 1), an interrupt is counted.
struct FE_InterimStream_t {
    int32_t requestWord = 0;
    uint8_t interruptByte = 0;
    int32_t state = 1;  // 1: idle
    uint8_t restartByte = 0;
    int32_t interrupts = 0;
};
extern FE_InterimStream_t FE_gInterimStream;
void FE_gStreamState_Interrupt();

// The in-round UI glue: hud/GUI.h.
#include "hud/GUI.h"
extern std::vector<std::string> gInterimFrontEndCalls;

// Back to the starting state (tests).
void FrontEndInterim_Reset();

// INTERIM: the active controller of the front end is not tracked yet; controller 0.
int32_t FE_GetActiveController();
