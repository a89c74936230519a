// INTERIM: stand-ins for the effect framework's neighbours that are not built yet; each is replaced by
// its own subsystem.
#pragma once

#include <cstdint>

// INTERIM: the weather set-up per hole is not built; only its manager's first word, whose bit 0x2 says
// that it is raining (clear: no rain is driven or drawn).
struct WE_SWeatherMgr {
    uint32_t uiFlags;
};
extern WE_SWeatherMgr* WE_gpWeatherMgr;
