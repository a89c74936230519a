// Calls of the skeleton and animation code into Parts that are not built yet.
#pragma once

#include <cstdint>

struct TCharacter;
class TSkeletonState;

// INTERIM: the custom swing is not built here; no player uses it.
bool CrAS_UsingCrAS(int32_t player);
// INTERIM: the front end's custom-swing editor is not built; it is never open.
bool Character_InCustomSwingEditor();
