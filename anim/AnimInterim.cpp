// INTERIM: see anim/AnimInterim.h.
#include "anim/AnimInterim.h"

#include "character/Character.h"

bool CrAS_UsingCrAS(int32_t) { return false; }

bool Character_InCustomSwingEditor() { return false; }


