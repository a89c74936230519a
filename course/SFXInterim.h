// INTERIM: stand-ins for the effect framework's neighbours that are not built yet; each is replaced by
// its own subsystem.
#pragma once

#include <cstdint>

// INTERIM: the shadow manager is not built; the shadow colour look-up table is not made.
void shadowDepBuildCLUT(int32_t entries);
