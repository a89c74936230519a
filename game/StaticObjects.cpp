// The static objects built before main, in their three groups and in order within each group. They
// are defined in this one file so that the order of construction is the order written here; after main
// returns they are destroyed in reverse. No constructor here reads another static object or touches the
// memory arenas.
#include "game/GameInterim.h"
#include "game/GameState.h"

// ---- first group ----------------------------------------------------------------------------------------

CutSceneDBManager gCutSceneDBManagerInstance;

// ---- third group ----------------------------------------------------------------------------------------

GameState sGameState;
