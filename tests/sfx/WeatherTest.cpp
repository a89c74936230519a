// The weather of each hole: the weather settings, the draw over the course's weather table (type 1's
// band), spells of changing weather and their rain intensities, the temperature through the day and
// the wind chill, the end of a rainy hole and the reseeding of the random streams.
#include <gtest/gtest.h>

#include <cmath>

#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "course/SFX.h"
#include "course/Weather.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "shot/Physics.h"
#include "shot/Wind.h"
#include "tests/core/CoreSetup.h"

namespace {

class Weather : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        savedWeather_ = gg.options.weather;
        savedWind_ = physicsWindSpeed;
        for (int t = 0; t < kWeatherTypes; ++t) saved_[t] = gWeatherInfo[0][t];
        GameMgr()->GetGameData()->SetCurrentCourse(GM_CourseType_t(0));
        physicsWindSpeed = 0.0f;
        Misc_SetSeedFunc(RANDOM_CORE, 1234);
        WE_vInitModule();
    }
    void TearDown() override {
        gg.options.weather = savedWeather_;
        physicsWindSpeed = savedWind_;
        for (int t = 0; t < kWeatherTypes; ++t) gWeatherInfo[0][t] = saved_[t];
        WE_vInitModule();
    }
    // One type certain: its probability 1, every other 0; spells of `holes` holes.
    static void Only(int32_t type, int32_t holes = 1) {
        for (int t = 0; t < kWeatherTypes; ++t) {
            gWeatherInfo[0][t].weight.set(t == type ? 1.0f : 0.0f);
            gWeatherInfo[0][t].bounds[0].set(holes);
            gWeatherInfo[0][t].bounds[1].set(holes);
        }
    }
    // Plays one hole: choice before the load, end after it; the flags the hole had.
    static uint32_t Hole() {
        WE_vInitWeatherBeforeHoleLoad();
        const uint32_t flags = WE_gWeatherMgr.uiFlags;
        WE_vDeInitWeatherForHole();
        return flags;
    }
    int32_t savedWeather_ = 0;
    float savedWind_ = 0.0f;
    WeatherInfo_t saved_[kWeatherTypes];
};

TEST_F(Weather, TheSettingDecidesWhetherTheTableIsDrawn) {
    Only(3);
    struct Case {
        int32_t setting;
        uint32_t flags;
    };
    for (const Case& c : {Case{0, WE_FLAG_CLEAR}, Case{3, WE_FLAG_CLEAR}, Case{4, WE_FLAG_CLEAR}, Case{1, 0x8},
                          Case{5, 0}, Case{-1, 0}}) {
        gg.options.weather = c.setting;
        WE_vInitModule();
        EXPECT_EQ(Hole(), c.flags) << c.setting;
    }
}

TEST_F(Weather, TypeOnesBandSetsNoBit) {
    gg.options.weather = 1;
    Only(1);
    EXPECT_EQ(Hole(), 0u);
    // Past every band (the probabilities sum below any draw): clear weather.
    Only(-1);
    EXPECT_EQ(Hole(), WE_FLAG_CLEAR);
    EXPECT_EQ(WE_gWeatherMgr.iWeatherType, WE_WEATHER_CLEAR);
    // Setting 1 gives the rain a strength of its own between 0.25 and 1.
    Only(2);
    Hole();
    EXPECT_GE(WE_gWeatherMgr.fRainIntensity, 0.25f);
    EXPECT_LT(WE_gWeatherMgr.fRainIntensity, 1.0f);
}

TEST_F(Weather, SpellsRampTheIntensityUpAndDown) {
    gg.options.weather = 2;
    struct Case {
        int32_t holes;
        std::vector<float> intensity;
    };
    for (const Case& c : {Case{4, {0.3f, 0.6f, 0.6f, 0.3f}}, Case{3, {0.3f, 0.6f, 0.3f}}}) {
        Only(2, c.holes);
        WE_vInitModule();
        for (size_t h = 0; h < c.intensity.size(); ++h) {
            EXPECT_EQ(Hole(), 0x4u) << c.holes << " hole " << h;
            EXPECT_EQ(WE_gWeatherMgr.iSpellHole, int32_t(h + 1));
            EXPECT_NEAR(WE_gWeatherMgr.fRainIntensity, c.intensity[h], 1e-6f) << c.holes << " hole " << h;
        }
        Hole();
        EXPECT_EQ(WE_gWeatherMgr.iSpellHole, 1) << "the hole after the spell starts a new one";
        EXPECT_FLOAT_EQ(WE_gWeatherMgr.fRainIntensity, 0.3f);
    }
    // A draw in type 1's band takes the spell from type 2's record.
    Only(1, 1);
    gWeatherInfo[0][2].bounds[0].set(6);
    gWeatherInfo[0][2].bounds[1].set(6);
    WE_vInitModule();
    EXPECT_EQ(Hole(), 0u);
    EXPECT_EQ(WE_gWeatherMgr.iSpellLength, 6);
}

TEST_F(Weather, TemperatureFollowsTheDayAndTheWind) {
    EXPECT_EQ(WE_iTemperatureAt(60, 80, 12 * 60), 72);
    EXPECT_EQ(WE_iTemperatureAt(60, 80, 5 * 60), 60);
    EXPECT_EQ(WE_iTemperatureAt(60, 80, 16 * 60), 80);
    EXPECT_EQ(WE_iTemperatureAt(60, 80, 4 * 60), 61) << "falling back towards 05:00";
    // With no course table both daily values are 0: the random offset alone (-3 to +2), then the wind
    // chill below 40 degrees from a wind of 5 upwards.
    gg.options.weather = 0;
    for (float wind : {0.0f, 4.9f, 10.0f}) {
        physicsWindSpeed = wind;
        Misc_SetSeedFunc(RANDOM_CORE, 99);
        const int32_t offset = int32_t(Misc_RandFunc(RANDOM_CORE) % 6u) - 3;
        Misc_SetSeedFunc(RANDOM_CORE, 99);
        WE_vInitWeatherBeforeHoleLoad();
        const int32_t chill = wind >= 5.0f ? int32_t(4.0f + wind / 5.0f) : 0;
        EXPECT_EQ(WE_gWeatherMgr.cTemperature, offset - chill) << wind;
    }
}

TEST_F(Weather, EveryChoiceReseedsStreamsOneAndTwo) {
    gg.options.weather = 7;
    Misc_SetSeedFunc(RANDOM_CORE, 5);
    Misc_RandFunc(RANDOM_CORE);  // the temperature's draw
    const int32_t seed = int32_t(Misc_RandFunc(RANDOM_CORE));
    Misc_SetSeedFunc(RANDOM_CORE, seed);
    const uint32_t expected = Misc_RandFunc(RANDOM_CORE);
    Misc_SetSeedFunc(RANDOM_CORE, 5);
    WE_vInitWeatherBeforeHoleLoad();
    EXPECT_EQ(Misc_RandFunc(RANDOM_CORE), expected);
    EXPECT_EQ(Misc_RandFunc(RANDOM_ANIM), expected);
}

TEST_F(Weather, EndingARainyHoleDriesTheCourse) {
    const float wet = gCurWetScale;
    WE_gWeatherMgr.uiFlags = WE_FLAG_CLEAR | 0x4;
    gCurWetScale = 1.2f;
    WE_vDeInitWeatherForHole();
    EXPECT_FLOAT_EQ(gCurWetScale, 1.2f) << "a dry hole leaves the wetness";
    EXPECT_EQ(WE_gWeatherMgr.uiPreviousFlags, WE_FLAG_CLEAR | 0x4u);
    EXPECT_EQ(WE_gWeatherMgr.uiFlags, 0u);
    WE_gWeatherMgr.uiFlags = WE_FLAG_RAIN;
    WE_vDeInitWeatherForHole();
    EXPECT_FLOAT_EQ(gCurWetScale, gWetScales[2]);
    EXPECT_EQ(WE_gWeatherMgr.uiFlags, 0u);
    EXPECT_EQ(PS_gpParticleSystems[0], nullptr);
    gCurWetScale = wet;
}

TEST_F(Weather, GlowsGiveWayToRainButOnTheSpellsLastHole) {
    gg.options.weather = 2;
    WE_gWeatherMgr.uiFlags = WE_FLAG_CLEAR;
    EXPECT_TRUE(WE_GlowsAllowed());
    WE_gWeatherMgr.uiFlags = WE_FLAG_RAIN;
    WE_gWeatherMgr.iSpellLength = 3;
    WE_gWeatherMgr.iSpellHole = 2;
    EXPECT_FALSE(WE_GlowsAllowed());
    WE_gWeatherMgr.iSpellHole = 3;
    EXPECT_TRUE(WE_GlowsAllowed());
    gg.options.weather = 1;
    EXPECT_FALSE(WE_GlowsAllowed()) << "no spells outside changing weather";
}

}  // namespace
