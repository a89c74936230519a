// The weather of each hole: chosen once before the hole loads (one of five weather types, a rain
// intensity for changing weather, and the air temperature), kept in one static record that the render
// dispatch, the rain particles, the sky, ambient sound and the in-round display read, and ended when
// the hole closes.
#pragma once

#include <cstdint>

enum WE_eWeatherType : int32_t {
    WE_WEATHER_CLEAR = 0,
    WE_WEATHER_RAIN = 1,
    WE_WEATHER_TYPE2 = 2,
    WE_WEATHER_TYPE3 = 3,
    WE_WEATHER_TYPE4 = 4,
    WE_NUM_WEATHER_TYPES = 5,
};

// Weather flag bits: bit k is set while weather type k is in force.
constexpr uint32_t WE_FLAG_CLEAR = 0x1;
constexpr uint32_t WE_FLAG_RAIN = 0x2;

struct WE_SWeatherMgr {
    uint32_t uiFlags;
    uint32_t uiPreviousFlags;  // the flags when the last hole closed (rain start and stop are told apart)
    int8_t cTemperature;       // degrees Fahrenheit
    int32_t iWeatherType;      // the type chosen last
    int32_t iSpellLength;      // holes of the current spell (changing weather)
    int32_t iSpellHole;        // 1-based hole within the spell
    uint8_t bFirstHolePending;
    float fRainIntensity;
    uint8_t bIntensityFixedByReplay;
};
extern WE_SWeatherMgr WE_gWeatherMgr;
extern WE_SWeatherMgr* WE_gpWeatherMgr;

void WE_vInitModule();
void WE_vCloseModule();
void WE_vInitWeatherBeforeHoleLoad();
void WE_vInitWeatherForHole();
void WE_vDeInitWeatherForHole();

// The temperature from the two daily values of the course at the time of day (minutes since midnight),
// before the random offset and the wind chill: t1 at 05:00 rising to t0 at 16:00 and back by 05:00.
int32_t WE_iTemperatureAt(int32_t t1, int32_t t0, int32_t minutes);

// Glows (and the sun flare) are drawn unless it rains, except on the last hole of a rain spell of
// changing weather (where the spell's hole has reached its length).
bool WE_GlowsAllowed();
