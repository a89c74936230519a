// The front end's accessors of the game set-up.
#pragma once

#include <cstdint>

// INTERIM: the option accessors are not built; the controller set last per player is kept.
void FE_SetController(int32_t player, int32_t controller);
extern int32_t gInterimFEController[4];
// INTERIM: the active controller is not tracked yet; controller 0.
int32_t FE_GetActiveController();
