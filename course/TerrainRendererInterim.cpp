// Stand-ins for the neighbours of the terrain renderer that are not built yet.
#include "course/TerrainLinks.h"
#include "course/TerrainRenderer.h"
#include "course/TerrainRendererInternal.h"

// INTERIM: the light-and-fog environment's own fog block is not made current with the time of day.
void Ter_InterimSetTimeOfDay(float, bool, int32_t) {}

// INTERIM: the word of a player's core shot record that the hole set-up zeroes (the spectators' shot
// state) is not identified among CoreShotInfo_t's fields; it is taken as 0.
int32_t Ter_InterimShotState(int32_t) { return 0; }

// INTERIM: the camera chain link of the current view's controller is not built; with no link the
// view-state test is true.
bool Ter_ViewStateTest() { return true; }
