// The animation pool data: the runtime's per-run tables (action queue, root display list, interval
// timers), made at module start and removed at shutdown.
#pragma once

#include <cstdint>

#include "uiruntime/ZifValue.h"

struct ZifAnimationPoolData;
extern ZifAnimationPoolData* gpPool;

// The root display list's instance at depth `level`, or a level placeholder made for it there; null
// without pool data.
ZifValue* ZifFindLevelInstance(int32_t level);
// Draws the root display list with the global rendering context and a mask operation.
void ZifAnimationPoolData_RenderRoot(int32_t maskOperation);
// Makes the loader, the linker and the pool data (all empty).
void ZifCreateRuntimeLists();
