// INTERIM: the front end's neighbours that the option accessors, the game exits and the disc swap call
// and that are not built yet: the HUD calls not yet declared by the HUD, and the tour queries of the
// career code. Each keeps what it is handed and answers what a test sets, so the calls can be checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The front end's global record, its manager block and the hand-over to a round: createplayer/FEManager.h.
#include "createplayer/FEManager.h"

// The in-round UI glue: hud/GUI.h.
#include "hud/GUI.h"
extern std::vector<std::string> gInterimFrontEndCalls;

// Back to the starting state (tests).
void FrontEndInterim_Reset();

// INTERIM: the active controller of the front end is not tracked yet; controller 0.
int32_t FE_GetActiveController();
