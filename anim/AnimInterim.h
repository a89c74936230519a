// Calls of the skeleton and animation code into Parts that are not built yet.
#pragma once

#include <cstdint>

struct TCharacter;
class TSkeletonState;

// INTERIM: skins are not built; the rest pose is the skeleton's own bones (every rotation and
// translation of the character's skeleton copied into the state, both present sets full).
void Character_InitBoneState(TCharacter* character, TSkeletonState* state);
// INTERIM: the feet placement on the terrain is not built; does nothing.
void Character_PlaceFeetOnGround(TCharacter* character);
// INTERIM: the feet terrain sampling is not built; does nothing.
void Character_UpdateFeetTerrainInfo(TCharacter* character);
// INTERIM: the custom swing is not built here; no player uses it.
bool CrAS_UsingCrAS(int32_t player);
// INTERIM: the character data loading is not built; builds each player's merged animation library
// (MarkSACIDAsDoneStreaming with the character's model id + 3) for the characters of the selection.
void Character_LoadAllSACs();
