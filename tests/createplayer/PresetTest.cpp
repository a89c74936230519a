// Golfer presets as tables: the chunks the writer makes, read back through the look-ups; the female
// blend compaction, unset values, short body records, era-weather choice, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/GLOBALS.h"
#include "createplayer/Preset.h"
#include "game/GameState.h"
#include "tests/core/CoreSetup.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/CrAPPresetWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool Feed(CrapPresetID_t kind, Bytes b) {
    return CrAP_SetPresetDataFromStream(kind, reinterpret_cast<char*>(b.data()), int(b.size()));
}

class PresetTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        CrAP_FreePresets(true);
        CrAP_FreeBonesBlends();
    }
    void TearDown() override {
        CrAP_FreePresets(true);
        CrAP_FreeBonesBlends();
    }
};

TEST_F(PresetTest, NeverStreamedBlendsAndBonesReadUnsetInsideAndOutsideTheTable) {
    // Before any table exists, then with the table but nothing streamed for the entry.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            ASSERT_TRUE(Feed(kPresetBlendL, crappw::BlendChunk({{3, {{5, 0.25f}}}})));
        }
        EXPECT_EQ(CrAP_GetPresetData(3, kPresetBlendL, 6, 0, 0), -1.0f);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(CrAP_GetPresetData(3, kPresetBoneF, 10, 0, axis), 0.0f);
            EXPECT_EQ(CrAP_GetPresetData(3, kPresetBoneL, 10, 1, axis), 0.0f);
            EXPECT_EQ(CrAP_GetPresetData(3, kPresetBoneF, 10, 2, axis), 1.0f);
        }
    }
    EXPECT_EQ(CrAP_GetPresetData(3, kPresetBlendF, 5, 0, 0), 0.25f);
    DiagCapture diag;
    // Outside the golfers or entries: as never streamed (with a diagnostic), not a read past the table.
    struct Case {
        int golfer, kind, index, component;
        float expected;
    } cases[] = {{61, 0, 5, 0, -1.0f}, {-1, 1, 5, 0, -1.0f}, {3, 0, 66, 0, -1.0f}, {3, 0, -1, 0, -1.0f},
                 {3, 2, 166, 2, 1.0f}, {3, 3, 166, 0, 0.0f},  {60, 2, -5, 2, 1.0f}, {3, 4, 5, 0, 0.0f},
                 {3, 2, 5, 3, 0.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(CrAP_GetPresetData(c.golfer, CrapPresetID_t(c.kind), c.index, c.component, 0), c.expected)
            << c.golfer << " " << c.kind << " " << c.index;
    EXPECT_TRUE(diag.contains("outside the table"));
}

TEST_F(PresetTest, AFemaleGolfersBlendsAreCompactedAfterTheirBlock) {
    std::vector<crappw::BlendEntry> all;
    for (int i = 0; i < 66; ++i) all.push_back({i, float(i)});
    ASSERT_TRUE(Feed(kPresetBlendF, crappw::BlendChunk({{4, all}, {5, all}})));
    ASSERT_TRUE(Preset_IsFemale(4));
    ASSERT_FALSE(Preset_IsFemale(5));
    auto v = [](int golfer, int i) { return CrAP_GetPresetData(golfer, kPresetBlendF, i, 0, 0); };
    // The male golfer keeps them where they arrived.
    for (int i = 0; i < 66; ++i) EXPECT_EQ(v(5, i), float(i));
    const float expected[66] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
                                35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 48, 50, 51, 52, 55, 56,
                                57, 58, 59, 60, 61, 62, 65, 63, 64, -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < 66; ++i) EXPECT_EQ(v(4, i), expected[i]) << i;
}

TEST_F(PresetTest, ABlockPastTheChunksEndEndsTheChunk) {
    DiagCapture diag;
    Bytes b = crappw::BlendChunk({{1, {{2, 0.5f}}}, {2, {{3, 0.75f}, {4, 0.5f}}}});
    b.resize(b.size() - 4);  // the second block's last entry is cut
    EXPECT_FALSE(Feed(kPresetBlendL, b));
    EXPECT_TRUE(diag.contains("past the chunk's end"));
    EXPECT_EQ(CrAP_GetPresetData(1, kPresetBlendL, 2, 0, 0), 0.5f);
    EXPECT_EQ(CrAP_GetPresetData(2, kPresetBlendL, 3, 0, 0), -1.0f);
    // A count that would overflow a 32-bit product is refused the same way.
    Bytes huge = {0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF};
    EXPECT_FALSE(Feed(kPresetBoneF, huge));
    // Out-of-range golfers and indices are skipped, the rest of the chunk still applies; an entry with
    // bone index -1 is skipped.
    crappw::BoneEntry skip;
    skip.index = -1;
    crappw::BoneEntry far;
    far.index = 166;
    crappw::BoneEntry ok;
    ok.index = 7;
    ok.component[2][0] = 2.0f;
    EXPECT_TRUE(Feed(kPresetBoneL, crappw::BoneChunk({{61, {ok}}, {9, {skip, far, ok}}})));
    EXPECT_EQ(CrAP_GetPresetData(9, kPresetBoneL, 7, 2, 0), 2.0f);
    EXPECT_EQ(CrAP_GetPresetData(60, kPresetBoneL, 7, 2, 0), 1.0f);
    // A record cut by the chunk's end, and a kind outside 0-8.
    Bytes design = crappw::CharDesignChunk({{3, 1.0f, 1, 0}});
    design.pop_back();
    EXPECT_FALSE(Feed(kPresetCharDesignF, design));
    EXPECT_FALSE(Feed(CrapPresetID_t(9), crappw::CharDesignChunk({{3, 1.0f, 1, 0}})));
}

TEST_F(PresetTest, BodyRecordsDesignsAndTheShortFormClearingWornItems) {
    crappw::BodySpec s;
    s.golfer = 7;
    s.tone = 0.125f;
    s.colour = 0.875f;
    s.worn = {10, 11, 12, -1, -1, -1, -1, -1, 18};
    s.blends = {{"frhNoseWidth", 0.5f}, {"mrlfrhHdFreck", 0.25f}, {"mrhNkFreck", 0.75f}};
    ASSERT_TRUE(Feed(kPresetBodySpecF, crappw::BodySpecChunk({s}, true)));
    EXPECT_EQ(Preset_GetSkinColorTone(7, true), 0.125f);
    EXPECT_EQ(Preset_GetSkinColorTone(7, false), 0.875f);
    EXPECT_EQ(int32_t(CrAP_GetBodySpecInfo(7)->worn[8]), 18);
    EXPECT_STREQ(Preset_GetBlendsID(7, 0), "mrhNoseWidth");
    // First occurrence of each replacement in order: "mrl" -> "mrh", then "frhHdFreck" -> "mrhFcFreck".
    EXPECT_STREQ(Preset_GetBlendsID(7, 1), "mrhmrhFcFreck");
    EXPECT_STREQ(Preset_GetBlendsID(7, 2), "mrhFcFreck");
    EXPECT_EQ(Preset_GetBlendsVal(7, 2), 0.75f);
    EXPECT_STREQ(Preset_GetBlendsID(7, 32), "");
    EXPECT_EQ(Preset_GetBlendsVal(7, -1), 0.0f);

    // The short form replaces the first 36 bytes and leaves the golfer wearing nothing.
    s.tone = 0.5f;
    ASSERT_TRUE(Feed(kPresetBodySpecL, crappw::BodySpecChunk({s}, false)));
    EXPECT_EQ(Preset_GetSkinColorTone(7, true), 0.5f);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(int32_t(CrAP_GetBodySpecInfo(7)->worn[i]), -1);
    EXPECT_STREQ(Preset_GetBlendsID(7, 2), "mrhFcFreck");
    EXPECT_EQ(CrAP_GetBodySpecInfo(100), nullptr);

    // Handedness from the design, only while a round is set up and for roster golfers.
    ASSERT_TRUE(Feed(kPresetCharDesignL, crappw::CharDesignChunk({{7, 1.0f, 0x101, 0}, {8, 1.0f, 0x100, 0}})));
    const int32_t mode = gg.mode;
    gg.mode = GS_IG_SETUP;
    EXPECT_TRUE(Preset_IsPlayerLeftHanded(7));
    EXPECT_FALSE(Preset_IsPlayerLeftHanded(8));  // only the low byte counts
    gg.mode = GS_FE_RUN;
    EXPECT_FALSE(Preset_IsPlayerLeftHanded(7));
    gg.mode = mode;
}

TEST_F(PresetTest, EraWeatherChoiceTakesTheLastMatchOfTheGolfersRun) {
    auto rec = [](int g, int era, int w, int first) {
        crappw::EraWeather r;
        r.golfer = g;
        r.era = era;
        r.weather = w;
        r.ids[0] = first;
        return r;
    };
    ASSERT_TRUE(Feed(kPresetEraWeather, crappw::EraWeatherChunk({rec(5, 0, 0, 100), rec(3, 0, 0, 1), rec(3, 1, 2, 2),
                                                                 rec(3, 1, 2, 3), rec(7, 1, 2, 4), rec(3, 1, 2, 5)})));
    EXPECT_EQ(Preset_GetEraWeatherIndexForGolfer(3, 1, 2), 3);  // ties: the later; the record after the run is not
    EXPECT_EQ(Preset_GetEraWeatherIndexForGolfer(3, 7, 7), 1);  // no match: the golfer's first
    EXPECT_EQ(Preset_GetEraWeatherIndexForGolfer(9, 0, 0), 0);  // no record
    EXPECT_EQ(int32_t(CrAP_GetEraWeather(3)->ids[0]), 3);
    EXPECT_EQ(int32_t(CrAP_GetEraWeather(6)->golfer), -1);
    // Records past the hundredth are ignored.
    std::vector<crappw::EraWeather> many(100, rec(1, 0, 0, 0));
    ASSERT_TRUE(Feed(kPresetEraWeather, crappw::EraWeatherChunk(many)));
    EXPECT_EQ(int32_t(CrAP_GetEraWeather(99)->golfer), 1);
    EXPECT_EQ(int32_t(CrAP_GetEraWeather(5)->golfer), 3);
}

TEST_F(PresetTest, FemaleGolferIds) {
    int females = 0;
    for (int g = -1; g <= 100; ++g) females += Preset_IsFemale(g);
    EXPECT_EQ(females, 17);
    for (int g : {4, 11, 13, 17, 21, 24, 26, 30, 31, 40, 41, 48, 49, 51, 54, 56, 60}) EXPECT_TRUE(Preset_IsFemale(g));
    for (int g : {0, 3, 5, 61, -1}) EXPECT_FALSE(Preset_IsFemale(g));
}

}  // namespace
