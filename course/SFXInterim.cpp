// INTERIM: stand-ins for the effect framework's neighbours (see SFXInterim.h).
#include "course/SFXInterim.h"

#include "course/SFXInternal.h"

namespace {
WE_SWeatherMgr sWeather;
}  // namespace

// INTERIM: the weather manager.
WE_SWeatherMgr* WE_gpWeatherMgr = &sWeather;

bool SFX_WeatherRaining() { return WE_gpWeatherMgr && (WE_gpWeatherMgr->uiFlags & 0x2); }
