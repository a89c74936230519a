/*
 * Draws one hole's weather into a single shared record and clears its flags again at hole close.
 * The set-up before loading picks clear weather, one independent draw or the next hole of a spell,
 * according to the weather option, and fills in the temperature. Flag bits are OR-ed in, so the
 * close has to run before the next set-up or old bits would mix with new ones. The spell fields
 * outlive the close, which is how changing weather carries on from hole to hole.
 */
#include "course/Weather.h"

#include <bit>

#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "course/SFX.h"
#include "course/Shadow.h"
#include "course/SFXInternal.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "shot/Physics.h"
#include "shot/Wind.h"

WE_SWeatherMgr WE_gWeatherMgr;
WE_SWeatherMgr* WE_gpWeatherMgr = &WE_gWeatherMgr;

bool SFX_WeatherRaining() { return WE_gpWeatherMgr && (WE_gpWeatherMgr->uiFlags & WE_FLAG_RAIN); }

namespace {

// A uniform number in [0, 1) from 23 bits of random stream 1.
float Uniform() {
    // The 23 bits become the mantissa of a float in [1, 2), and subtracting 1 shifts the range:
    // 0x400000 gives 1.5, hence 0.5.
    const uint32_t bits = Misc_RandFunc(RANDOM_CORE) & 0x007FFFFFu;
    return std::bit_cast<float>(0x3F800000u | bits) - 1.0f;
}

// Gives -1 without a game manager or game data; the lookups here then use zero weights and bounds.
int32_t CurrentCourse() {
    GameManager* m = GameMgr();
    return m && m->GetGameData() ? int32_t(m->GetGameData()->GetCurrentCourse()) : -1;
}

float Probability(int32_t course, int32_t type) {
    const WeatherInfo_t* w = course >= 0 ? CourseTable::getWeatherInfo(course, type) : nullptr;
    return w ? w->weight.get() : 0.0f;
}

// Draws a weather type from the course's table, sets its bit and stores it; the index where the walk
// stopped (type 1 is never taken: its band ends the walk at index 2 with nothing set).
int32_t DrawType(WE_SWeatherMgr& m, int32_t course) {
    const float u = Uniform();
    float sum = 0.0f;
    for (int32_t t = 0; t < WE_NUM_WEATHER_TYPES; ++t) {
        // Weights add up to bands: with 0.6, 0.1 and 0.3, a draw of 0.8 passes 0.6 and 0.7 and
        // stops at type 2.
        sum += Probability(course, t);
        if (u > sum) continue;
        if (t == WE_WEATHER_RAIN) return t + 1;
        m.uiFlags |= 1u << t;
        m.iWeatherType = t;
        return t;
    }
    // Reached when the weights sum to less than the draw, as when there is no course.
    m.uiFlags |= WE_FLAG_CLEAR;
    m.iWeatherType = WE_WEATHER_CLEAR;
    return WE_WEATHER_CLEAR;
}

void ChangingWeather(WE_SWeatherMgr& m, int32_t course) {
    // A new spell starts once the old one has used up its holes, or on the first hole after module
    // initialisation.
    if (m.iSpellHole >= m.iSpellLength || m.bFirstHolePending) {
        m.iWeatherType = WE_WEATHER_CLEAR;
        const int32_t at = DrawType(m, course);
        const WeatherInfo_t* w = course >= 0 ? CourseTable::getWeatherInfo(course, at) : nullptr;
        const int32_t shortest = w ? w->bounds[0].get() : 0, longest = w ? w->bounds[1].get() : 0;
        // The fraction is cut off: bounds 2 and 5 with a draw of 0.5 give 3.5, so 3 holes.
        m.iSpellLength = int32_t(float(shortest) + float(longest - shortest) * Uniform());
        m.iSpellHole = 1;
        m.fRainIntensity = 0.3f;
        return;
    }
    ++m.iSpellHole;
    if (m.iWeatherType == WE_WEATHER_RAIN) m.iWeatherType = WE_WEATHER_CLEAR;
    if (m.iWeatherType >= 0 && m.iWeatherType < WE_NUM_WEATHER_TYPES) m.uiFlags |= 1u << m.iWeatherType;
    // The intensity rises through the first half of the spell and falls through the second.
    const int32_t h = m.iSpellLength / 2;
    // From 0.3 on hole 1, a spell of 4 runs 0.3, 0.6, 0.6, 0.3, and one of 5 runs 0.3, 0.6, 0.9,
    // 0.6, 0.3.
    if (m.iSpellLength % 2 == 0) {
        if (m.iSpellHole <= h)
            m.fRainIntensity += 0.3f;
        else if (m.iSpellHole > h + 1)
            m.fRainIntensity -= 0.3f;
    } else {
        if (m.iSpellHole <= h + 1)
            m.fRainIntensity += 0.3f;
        else
            m.fRainIntensity -= 0.3f;
    }
}

}  // namespace

void WE_vInitModule() {
    WE_gWeatherMgr = WE_SWeatherMgr{};
    WE_gWeatherMgr.bFirstHolePending = 1;
}

void WE_vCloseModule() {}

int32_t WE_iTemperatureAt(int32_t t1, int32_t t0, int32_t minutes) {
    int32_t q = minutes - 300;
    if (q < 0) q += 1440;
    // With t1 = 50 and t0 = 70, minute 630 gives f = 330/660 = 0.5, so 60; minute 1350 gives 1 -
    // 390/780 = 0.5, also 60.
    const float f = minutes >= 300 && minutes <= 960 ? float(q) / 660.0f : 1.0f - float(q - 660) / 780.0f;
    return int32_t(float(t1) + f * float(t0 - t1));
}

void WE_vInitWeatherBeforeHoleLoad() {
    WE_SWeatherMgr& m = *WE_gpWeatherMgr;
    const int32_t course = CurrentCourse();
    const int32_t season = GLOBALS_GetSeason();
    const int32_t t1 = CourseTable::getTemperature(course, season, 1);
    const int32_t t0 = CourseTable::getTemperature(course, season, 0);
    int8_t hour = 12, minute = 0;
    GLOBALS_GetTimeOfDay(&hour, &minute);
    int32_t temperature = WE_iTemperatureAt(t1, t0, int32_t(hour) * 60 + int32_t(minute));
    // The random offset runs from -3 to +2.
    temperature += int32_t(Misc_RandFunc(RANDOM_CORE) % 6u) - 3;
    // Wind chill applies only below 40 degrees: a wind speed of 10 takes off 4 + 2 = 6.
    if (temperature < 40 && physicsWindSpeed >= 5.0f) temperature -= int32_t(4.0f + physicsWindSpeed / 5.0f);
    // The record keeps a signed byte: a course's extremes are held at its ends instead of wrapping.
    m.cTemperature = int8_t(temperature < -128 ? -128 : temperature > 127 ? 127 : temperature);
    switch (gg.options.weather) {
        case 0:
        case 3:
        case 4: m.uiFlags |= WE_FLAG_CLEAR; break;
        case 1:
            DrawType(m, course);
            m.fRainIntensity = 0.25f + 0.75f * Uniform();
            break;
        case 2: ChangingWeather(m, course); break;
        default: break;
    }
    m.bFirstHolePending = 0;
    // Both streams restart from one number, drawn after the weather has used its own draws.
    const int32_t seed = int32_t(Misc_RandFunc(RANDOM_CORE));
    Misc_SetSeedFunc(RANDOM_CORE, seed);
    Misc_SetSeedFunc(RANDOM_ANIM, seed);
}

void WE_vInitWeatherForHole() {
    if (WE_gpWeatherMgr->uiFlags & WE_FLAG_CLEAR) shadowDepBuildCLUT(32);
}

void WE_vDeInitWeatherForHole() {
    WE_SWeatherMgr& m = *WE_gpWeatherMgr;
    m.bIntensityFixedByReplay = 0;
    // Saved before the bits below are cleared, or the closing hole's weather would be lost.
    m.uiPreviousFlags = m.uiFlags;
    m.uiFlags &= ~WE_FLAG_CLEAR;
    if (m.uiFlags & WE_FLAG_RAIN) {
        PS_vRemoveParticleSystem(0);
        gCurWetScale = gWetScales[2];
        m.uiFlags &= ~WE_FLAG_RAIN;
    }
    m.uiFlags &= ~0x4u;
}

bool WE_GlowsAllowed() {
    const WE_SWeatherMgr& m = *WE_gpWeatherMgr;
    if (!(m.uiFlags & WE_FLAG_RAIN)) return true;
    return gg.options.weather == 2 && m.iSpellLength == m.iSpellHole;
}
