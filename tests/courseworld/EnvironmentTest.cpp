// The environment-effect manager over writer-made chunks: the course's record and its halved floats,
// sky choice by hour and by the rain bit, sky domes by slot and for the hole, and the tint pulse and flash.
#include <gtest/gtest.h>

#include <cstring>

#include "core/GLOBALS.h"
#include "core/UStream.h"
#include "course/EnvironmentEffectManager.h"
#include "course/Weather.h"
#include "game/GameState.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/CourseWorldWriter.h"
#include "tools/writers/ObjectWriter.h"

namespace {

std::vector<uint8_t> SkyObject() {
    objwriter::Element root, detail, leaf;
    root.sons = 1;
    detail.sons = 1;
    detail.sphere[3] = 50.0f;
    leaf.sphere[3] = 50.0f;
    return objwriter::WriteObjectBlock({}, {root, detail, leaf});
}

class Environment : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        before_ = arena_watch::BytesInUse();
        gg.mode = arena_watch::kRoundMode;
        envEffInstance = new (QV::golf) EnvironmentEffectManager();
        ASSERT_NE(envEffInstance, nullptr);
        gFullScreenTintPulse = gFullScreenTintFlash = 0;
        gFullScreenTintDir = 1.0f;
        gFullScreenTintSteps = 0;
        std::memset(gFullScreenTintColor, 0, sizeof gFullScreenTintColor);
    }
    void TearDown() override {
        gg.mode = arena_watch::kRoundMode;
        envEffInstance->CloseAfterHole();
        delete envEffInstance;
        EXPECT_EQ(envEffInstance, nullptr);
        EXPECT_EQ(arena_watch::BytesInUse(), before_) << "a block was not freed";
    }
    static void Load(void (*callback)(TStreamData*), const std::vector<uint8_t>& bytes, uint32_t subId = 0,
                     uint32_t id = FourCC("SKYD")) {
        callback(terrain_fixture::MakeChunk(id, bytes, subId));
    }
    int64_t before_ = 0;
};

TEST_F(Environment, TheCurrentCoursesRecordIsKeptWithItsFloatsHalved) {
    // With no course table the current course id is 0: the second record is the course's.
    cwwriter::EnvRecord other{FourCC("AAAA"), {{76, 8.0f}}};
    cwwriter::EnvRecord mine{0, {{76, 8.0f}, {76 + 96, 3.0f}, {4236 + 96, -2.0f}, {80, 5.0f}, {4400, 7.0f}}};
    Load(&EnvironmentEffectManager::StreamCallback, cwwriter::EnvChunk({other, mine}));
    const uint8_t* r = envEffInstance->envRecord;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(LoadBig<uint32_t>(r), 0u);
    EXPECT_EQ(LoadBig<float>(r + 76), 4.0f);
    EXPECT_EQ(LoadBig<float>(r + 76 + 96), 1.5f);
    EXPECT_EQ(LoadBig<float>(r + 4236 + 96), -1.0f);
    EXPECT_EQ(LoadBig<float>(r + 80), 5.0f);    // between the halved floats
    EXPECT_EQ(LoadBig<float>(r + 4400), 7.0f);  // past them

    // A chunk too short for one record keeps nothing new and says so.
    DiagCapture diag;
    Load(&EnvironmentEffectManager::StreamCallback, std::vector<uint8_t>(100, 0));
    EXPECT_EQ(envEffInstance->envRecord, r);
    EXPECT_TRUE(diag.contains("no record"));
}

TEST_F(Environment, HourSlotsPickTheSkyOfTheRecord) {
    cwwriter::CourseTimes other{FourCC("AAAA"), 0, {}};
    cwwriter::CourseTimes mine{0, uint32_t(GLOBALS_GetSeason()), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    Load(&EnvironmentEffectManager::CourseTimesStreamCallback, cwwriter::CtodChunk({other, mine}));
    ASSERT_EQ(envEffInstance->courseTimeCount, 2);
    const struct {
        int hour, slot;
    } cases[] = {{12, 4}, {23, 9}, {3, 9}, {5, 0}, {6, 1}, {7, 2}, {8, 2}, {21, 9}, {22, 9}, {20, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(EnvironmentEffectManager::GetCourseTimeToEnvFXID(envEffInstance->courseTimes, 2, c.hour), c.slot)
            << "hour " << c.hour;
    // No record at all: no sky rather than a read of nothing.
    EXPECT_EQ(EnvironmentEffectManager::GetCourseTimeToEnvFXID(nullptr, 0, 12), -1);
}

TEST_F(Environment, SkyDomesFillTheirSlotsOnceAndTheHoleTakesOnlyItsSky) {
    DiagCapture diag;
    const auto sky = SkyObject();
    Load(&EnvironmentEffectManager::SkyDataStreamCallback, sky, 11003);
    Load(&EnvironmentEffectManager::SkyDataStreamCallback, sky, 12002);
    ASSERT_NE(envEffInstance->timeSkies[2], nullptr);
    ASSERT_NE(envEffInstance->rainSkies[1], nullptr);
    SkyDome* first = envEffInstance->timeSkies[2];
    Load(&EnvironmentEffectManager::SkyDataStreamCallback, sky, 11003);
    EXPECT_EQ(envEffInstance->timeSkies[2], first);
    EXPECT_TRUE(diag.contains("second \"SKYD\""));
    Load(&EnvironmentEffectManager::SkyDataStreamCallback, sky, 13000);
    EXPECT_TRUE(diag.contains("names no sky"));

    // Loading a hole: the time of day is noon (slot 4); the record names sky 7 there.
    gg.mode = GS_IG_LOAD_HOLE;
    Load(&EnvironmentEffectManager::SkyDataStreamCallback, sky, 11007);
    EXPECT_EQ(pCurSkyDome, nullptr) << "no course times: no sky";
    cwwriter::CourseTimes times{0, uint32_t(GLOBALS_GetSeason()), {1, 1, 1, 1, 7, 1, 1, 1, 1, 1}};
    Load(&EnvironmentEffectManager::CourseTimesStreamCallback, cwwriter::CtodChunk({times}));
    Load(&EnvironmentEffectManager::SkyDataStreamCallback, sky, 11001);
    EXPECT_EQ(pCurSkyDome, nullptr);
    Load(&EnvironmentEffectManager::SkyDataStreamCallback, sky, 11007);
    ASSERT_NE(pCurSkyDome, nullptr);
    SkyDome* hole = pCurSkyDome;
    Load(&EnvironmentEffectManager::SkyDataStreamCallback, sky, 11007);
    EXPECT_EQ(pCurSkyDome, hole);

    // The club-house exit keeps the hole's sky; any other close frees it.
    gg.mode = GS_CLUBHOUSE_EXIT_HOLE;
    gCurrentCloudType = 3;
    envEffInstance->CloseAfterHole();
    EXPECT_EQ(pCurSkyDome, hole);
    EXPECT_EQ(gCurrentCloudType, -1);
    gg.mode = arena_watch::kRoundMode;
    envEffInstance->CloseAfterHole();
    EXPECT_EQ(pCurSkyDome, nullptr);
    EXPECT_EQ(envEffInstance->courseTimes, nullptr);
}

TEST_F(Environment, ARainyHoleTakesTheFirstRainSkyInsteadOfTheHoursSky) {
    const auto sky = SkyObject();
    cwwriter::CourseTimes times{0, uint32_t(GLOBALS_GetSeason()), {1, 1, 1, 1, 7, 1, 1, 1, 1, 1}};
    Load(&EnvironmentEffectManager::CourseTimesStreamCallback, cwwriter::CtodChunk({times}));
    const uint32_t saved = WE_gWeatherMgr.uiFlags;
    gg.mode = GS_IG_LOAD_HOLE;
    // Rain (bit 1) at noon: the hour's sky 7 is passed over, rain skies 2 and 3 too.
    WE_gWeatherMgr.uiFlags = 0x2;
    for (uint32_t sub : {11007u, 12002u, 12003u}) {
        Load(&EnvironmentEffectManager::SkyDataStreamCallback, sky, sub);
        EXPECT_EQ(pCurSkyDome, nullptr) << sub;
    }
    Load(&EnvironmentEffectManager::SkyDataStreamCallback, sky, 12001);
    EXPECT_NE(pCurSkyDome, nullptr);
    gg.mode = arena_watch::kRoundMode;
    envEffInstance->CloseAfterHole();
    // Other weather bits are not rain: the hour's sky again.
    Load(&EnvironmentEffectManager::CourseTimesStreamCallback, cwwriter::CtodChunk({times}));
    gg.mode = GS_IG_LOAD_HOLE;
    WE_gWeatherMgr.uiFlags = 0x1 | 0x4;
    Load(&EnvironmentEffectManager::SkyDataStreamCallback, sky, 12001);
    EXPECT_EQ(pCurSkyDome, nullptr);
    Load(&EnvironmentEffectManager::SkyDataStreamCallback, sky, 11007);
    EXPECT_NE(pCurSkyDome, nullptr);
    WE_gWeatherMgr.uiFlags = saved;
}

TEST_F(Environment, AFlashHoldsThenFallsByThirdsAndEnds) {
    const float white[4] = {1, 1, 1, 0.5f};
    EnvironmentEffectManager::FullScreenTintFlash(white);
    const float expected[4] = {1.0f, 2.0f / 3.0f, 1.0f / 3.0f, 0.0f};
    for (float e : expected) {
        ASSERT_TRUE(gFullScreenTintPulse);
        EnvironmentEffectManager::UpdateFullScreenTint();
        EXPECT_NEAR(gFullScreenTintColor[0], e, 1e-6f);
    }
    EXPECT_FALSE(gFullScreenTintPulse);
    EXPECT_FALSE(gFullScreenTintFlash);

    // 0.6 a channel: the third fall leaves a tiny rest, so the flash ends one update later.
    gFullScreenTintDir = 1.0f;
    const float grey[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    EnvironmentEffectManager::FullScreenTintFlash(grey);
    for (int i = 0; i < 4; ++i) EnvironmentEffectManager::UpdateFullScreenTint();
    EXPECT_GT(gFullScreenTintColor[0], 0.0f);
    EXPECT_LT(gFullScreenTintColor[0], 1e-6f);
    EXPECT_TRUE(gFullScreenTintPulse);
    EnvironmentEffectManager::UpdateFullScreenTint();
    EXPECT_EQ(gFullScreenTintColor[0], 0.0f);
    EXPECT_FALSE(gFullScreenTintPulse);
}

TEST_F(Environment, APulseOfNoStepsMovesByTheWholeColour) {
    const float red[4] = {0.5f, 0.0f, 0.0f, 1.0f};
    EnvironmentEffectManager::StartFullScreenTintPulse(red, 0);
    EXPECT_EQ(gFullScreenTintIncr[0], 0.5f);
    EnvironmentEffectManager::UpdateFullScreenTint();  // clamped at the top, turns
    EnvironmentEffectManager::UpdateFullScreenTint();
    EXPECT_EQ(gFullScreenTintColor[0], 0.0f);
    EXPECT_EQ(gFullScreenTintColor[1], 0.0f);  // a channel of 0 never moves
    EnvironmentEffectManager::StopFullScreenTintPulse();
    EXPECT_FALSE(gFullScreenTintPulse);
    EXPECT_EQ(gFullScreenTintColor[3], 1.0f);
}

}  // namespace
