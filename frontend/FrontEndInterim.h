// INTERIM: the front end's neighbours that the option accessors, the game exits and the disc swap call
// and that are not built yet: the front-end character
// stream manager's state, the HUD calls not yet declared by the HUD, and the tour queries of the
// career code. Each keeps what it is handed and answers what a test sets, so the calls can be checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The front end's global record, its manager block and the hand-over to a round: createplayer/FEManager.h.
#include "createplayer/FEManager.h"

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
