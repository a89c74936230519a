// INTERIM: see anim/AnimInterim.h.
#include "anim/AnimInterim.h"

#include "character/Character.h"

// Both stubs ignore the character and return zero seconds.
float Character_SwingTime(const TCharacter*) { return 0.0f; }

float Character_CustomSwingEnd(const TCharacter*) { return 0.0f; }

