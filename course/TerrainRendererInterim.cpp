// Stand-ins for the neighbours of the terrain renderer that are not built yet.
#include "course/TerrainLinks.h"
#include "course/TerrainRenderer.h"
#include "course/TerrainRendererInternal.h"

// INTERIM: the light-and-fog environment's own fog block is not made current with the time of day.
void Ter_InterimSetTimeOfDay(float, bool, int32_t) {}

// INTERIM: the word of a player's core shot record that the hole set-up zeroes (the spectators' shot
// state) is not identified among CoreShotInfo_t's fields; it is taken as 0.
int32_t Ter_InterimShotState(int32_t) { return 0; }

// INTERIM: the view-state test reads a type byte (compared with 1, 3 and 4) and a second word of the
// current view's camera chain link; the camera's CameraChainLink keeps neither (its bytes are the
// interpolation, time rate and shot state), so no link is read and the test is true, as with no link.
bool Ter_ViewStateTest() { return true; }
