// INTERIM: stand-ins for the effect framework's neighbours (see SFXInterim.h).
#include "course/SFXInterim.h"

// INTERIM: the shadow manager's look-up table.
void shadowDepBuildCLUT(int32_t) {}
