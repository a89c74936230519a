// Calls of the skeleton and animation code into Parts that are not built yet.
#pragma once

#include <cstdint>

struct TCharacter;
class TSkeletonState;

// INTERIM: the feet placement on the terrain is not built; does nothing.
void Character_PlaceFeetOnGround(TCharacter* character);
// INTERIM: the feet terrain sampling is not built; does nothing.
void Character_UpdateFeetTerrainInfo(TCharacter* character);
// INTERIM: the custom swing is not built here; no player uses it.
bool CrAS_UsingCrAS(int32_t player);