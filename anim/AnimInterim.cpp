// INTERIM: see anim/AnimInterim.h.
#include "anim/AnimInterim.h"

#include "character/Character.h"

void Character_PlaceFeetOnGround(TCharacter*) {}

void Character_UpdateFeetTerrainInfo(TCharacter*) {}

bool CrAS_UsingCrAS(int32_t) { return false; }
