// Course customisation over the real terrain renderer fields, physics surfaces and wind: slider tables,
// random draws, the proofing order, the asset database's choices and the streamer's slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/GameModeDriver.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "core/HashedString.h"
#include "core/Misc.h"
#include "course/TerrainLinks.h"
#include "course/CrACSliderMgr.h"
#include "course/TerTexComp.h"
#include "course/Terrain.h"
#include "course/TerrainRenderer.h"
#include "platform/base/FourCC.h"
#include "shot/Physics.h"
#include "shot/Wind.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/SfxFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/CourseWorldWriter.h"

namespace {

// Each test drives the customisation managers through their static calls and reads the outcome in
// the globals they feed: terrain renderer, wind, grass, effect messages and texture states. The
// fixture builds the slider, asset and streamer managers on the game's arena and tears them down
// again, so no test sees another's sliders, records or slots. Tests load records by handing
// writer-made chunks to the stream callbacks, then run the hole-start call that uses them. The
// order matters: load first, then the hole start, then the checks.
class Customisation : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        SH_vInitModule();
        // Measured after the core and module set-up, so that what those keep allocated does not
        // count against the test.
        before_ = arena_watch::BytesInUse();
        gg.tournamentBytes[0] = gg.tournamentBytes[1] = 0;
        GLOBALS_SetOptionFlag(OPTION_CUSTOM_COURSE, 0);
        sliders_ = new (QV::golf) CrACSliderMgr();
        db_ = new (QV::golf) CrACDBManager();
        streamer_ = new (QV::golf) CrACStreamerMgr();
        ASSERT_TRUE(sliders_ && db_ && streamer_);
        gStates.clear();
        // The lambda captures nothing, so the log it writes to has to be static. A marked state
        // gets a "!": "cat15" with a mark of 1 is logged as "cat15!".
        gTerTexCompStateWatcher = [](const char* name, unsigned char mark) {
            gStates.push_back(std::string(name) + (mark ? "!" : ""));
        };
    }
    void TearDown() override {
        gTerTexCompStateWatcher = nullptr;
        GoTerrainTexComp_SetInitTextureStateCallback(nullptr, nullptr);
        // Close releases the slider manager itself, which is why sliders_ is not deleted like the
        // other two.
        CrACSliderMgr::Close();
        EXPECT_EQ(CrACSliderMgr::ms_Singleton, nullptr);
        delete db_;
        delete streamer_;
        // Runs after each test, though one alone loads proofing data, and has to come before the
        // arena balance is checked.
        KorvoProofDB_FreeData();
        gg.tournamentBytes[0] = gg.tournamentBytes[1] = 0;
        GLOBALS_SetOptionFlag(OPTION_CUSTOM_COURSE, 0);
        EXPECT_EQ(arena_watch::BytesInUse(), before_) << "a block was not freed";
    }
    // Storing a value and making it take effect are two calls. The manager must be active for the
    // second to do anything, so the flag is raised each time and stays raised afterwards.
    void Apply(int32_t slider, int32_t value) {
        sliders_->active = 1;
        CrACSliderMgr::SetSliderValue(slider, value, 0);
        CrACSliderMgr::UpdateSlider(slider);
    }
    // Goes through the same callback that takes a streamed chunk; a later call replaces the
    // records of an earlier one.
    void LoadAssets(const std::vector<cwwriter::Asset>& assets) {
        CrACDBManager::StreamCallback(terrain_fixture::MakeChunk(FourCC("CRC "), cwwriter::CrcChunk(assets)));
    }
    static std::vector<std::string> States() { return gStates; }
    static inline std::vector<std::string> gStates;
    CrACSliderMgr* sliders_ = nullptr;
    CrACDBManager* db_ = nullptr;
    CrACStreamerMgr* streamer_ = nullptr;
    int64_t before_ = 0;
};

TEST_F(Customisation, WidthSlidersMapToFourLevels) {
    // The level is (100 - value) / 33 in whole numbers, so the cases sit on both sides of each
    // step: 34 gives 66 / 33 = 2, while 35 gives 65 / 33 = 1. The values 100 and -5 lie outside
    // 0-99 and land on the same level as the nearest end.
    const struct {
        int value, level;
    } cases[] = {{0, 3}, {1, 3}, {2, 2}, {34, 2}, {35, 1}, {67, 1}, {68, 0}, {99, 0}, {100, 0}, {-5, 3}};
    for (const auto& c : cases) {
        // The indices are crossed: slider 4 drives element 1 and slider 6 drives element 0.
        Apply(4, c.value);
        EXPECT_EQ(Ter_gTerrainRendererMgr.aiWidthLevel[1], c.level) << c.value;
        Apply(6, c.value);
        EXPECT_EQ(Ter_gTerrainRendererMgr.aiWidthLevel[0], c.level) << c.value;
    }
}

TEST_F(Customisation, WindGrassAndMorphSliders) {
    Apply(9, 50);
    EXPECT_FLOAT_EQ(Wind_GetPhysicsSpeed(), 17.5f);
    EXPECT_FLOAT_EQ(Ter_gTerrainRendererMgr.fSwayAmplitude, 1.5f);
    EXPECT_FLOAT_EQ(Ter_gTerrainRendererMgr.fClockRate, 1.5f);
    Apply(8, 100);  // clamped to 99
    EXPECT_FLOAT_EQ(g_sCurrentGrassMgr.fGrassHeight, 0.05f + 0.15f * 0.99f);
    // Sliders 5, 0, 3 and 10 feed morph factors 0 to 3 in that order, each as hundredths: 40
    // becomes 0.4.
    Apply(5, 40);
    Apply(0, 20);
    Apply(3, 60);
    Apply(10, 80);
    EXPECT_FLOAT_EQ(Ter_gTerrainRendererMgr.afMorphFactor[0], 0.4f);
    EXPECT_FLOAT_EQ(Ter_gTerrainRendererMgr.afMorphFactor[1], 0.2f);
    EXPECT_FLOAT_EQ(Ter_gTerrainRendererMgr.afMorphFactor[2], 0.6f);
    EXPECT_FLOAT_EQ(Ter_gTerrainRendererMgr.afMorphFactor[3], 0.8f);
    // Inactive managers and slider numbers outside 0-11 change nothing.
    sliders_->active = 0;
    CrACSliderMgr::SetSliderValue(9, 0, 0);
    CrACSliderMgr::UpdateSlider(9);
    EXPECT_FLOAT_EQ(Wind_GetPhysicsSpeed(), 17.5f);
    sliders_->active = 1;
    // -1 and 12 are the first numbers outside the table on either side. Reading them back gives 0,
    // not the 10 just passed in.
    for (int32_t s : {-1, 12, 127}) {
        CrACSliderMgr::SetSliderValue(s, 10, 0);
        CrACSliderMgr::UpdateSlider(s);
        EXPECT_EQ(CrACSliderMgr::GetSliderValue(s), 0);
        EXPECT_EQ(CrACSliderMgr::GetDefaultSliderValue(s), 0);
    }
}

TEST_F(Customisation, SpeedSlidersTuneTheirEffects) {
    using namespace sfx_fixture;
    Module fx;
    fx.Load(RecDefinition("HeatMistF"));
    fx.Load(RecDefinition("WaterSprinklerG"));
    fx.PostLoad();
    for (const char* name : {"HeatMistF", "WaterSprinklerG"}) {
        sfxwriter::VisualEntity e;
        e.name = name;
        e.position[2] = 10.0f;
        const auto rec = sfxwriter::VisualEntityRecord(e);
        VisualEntity_DownloadInstanceSized(rec.data(), uint32_t(rec.size()));
    }
    // Loading and placing the effects may send messages of their own; clearing here leaves just
    // those caused by the slider.
    gRec.messages.clear();
    gRec.messageA.clear();
    gRec.messageB.clear();
    // 75 is 0.75, halfway through 0.5..1, so t = 0.5.
    Apply(7, 75);  // fairway: variant F; heat mist maps 0.5..1 onto 0..1
    ASSERT_EQ(gRec.messages.size(), 1u);
    EXPECT_EQ(gRec.messages[0], 0xcu);
    EXPECT_FLOAT_EQ(*reinterpret_cast<const float*>(gRec.messageA[0]), 0.0f);
    EXPECT_FLOAT_EQ(*reinterpret_cast<const float*>(gRec.messageB[0]), 4.0f);
    gRec.messages.clear();
    gRec.messageB.clear();
    Apply(2, 25);  // 0.5..0 reversed: t = 0.5; a range and a scale pair
    ASSERT_EQ(gRec.messages.size(), 2u);
    EXPECT_EQ(gRec.messages[0], 0xbu);
    // messageB was cleared before this slider, so index 1 belongs to the second of its two
    // messages.
    EXPECT_FLOAT_EQ(*reinterpret_cast<const float*>(gRec.messageB[1]), 42.5f);
    // The hole start hides every customisation effect that has an entity.
    CrACSliderMgr::InitForHole();
    for (int32_t i = 0; i < gVisualEntities->iCount; ++i) EXPECT_TRUE(gVisualEntities->asEntities[i].uiFlags & 0x4);
}

TEST_F(Customisation, RandomSlidersStayInRange) {
    Misc_SetSeedFunc(RANDOM_GAME, 99);
    // Records that the low end, 0 to 4, is really drawn; the range checks alone would pass if it
    // never came up.
    bool small = false;
    for (int i = 0; i < 400; ++i) {
        CrACSliderMgr::SetRandomSliderValue(9);
        const int v = CrACSliderMgr::GetSliderValue(9);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 59);
        small |= v <= 4;
        CrACSliderMgr::SetRandomSliderValue(4);
        const int w = CrACSliderMgr::GetSliderValue(4);
        ASSERT_TRUE(w >= 0 && w <= 99);
    }
    EXPECT_TRUE(small);
}

TEST_F(Customisation, ProofingSetsNineSlidersAndKeepsTheOthersDefault) {
    // Ten distinct bytes, so a misplaced one shows. The first nine fill sliders and the tenth, 99,
    // must turn up nowhere.
    const std::vector<uint8_t> record = {11, 12, 13, 14, 15, 16, 17, 18, 19, 99};
    KorvoProofDB::StreamCallback(terrain_fixture::MakeChunk(FourCC("KPDB"), record));
    gg.tournamentBytes[1] = 1;
    CrACSliderMgr::PreInitForHole();
    // Indexed by slider: byte 0 (11) goes to slider 6, byte 7 (18) to slider 0. Sliders 9, 10 and
    // 11 are not in the record and keep 0, 0 and 50.
    const int expected[12] = {18, 19, 16, 15, 17, 12, 11, 13, 14, 0, 0, 50};
    for (int s = 0; s < 12; ++s) EXPECT_EQ(CrACSliderMgr::GetSliderValue(s), expected[s]) << "slider " << s;
    // The hole start also applies the values: slider 6 holds 11, and 89 / 33 gives level 2.
    EXPECT_EQ(Ter_gTerrainRendererMgr.aiWidthLevel[0], (100 - 11) / 33);
}

TEST_F(Customisation, AssetStateIsArmedInOrderAndTheSeasonComesLast) {
    // Out of category order on purpose, with two records for category 7 and one name that fills
    // all sixteen characters.
    LoadAssets({{15, 1.0f, "cat15"}, {12, 1.0f, "flag", {0.5f, 0.25f, 1.0f}}, {3, 1.0f, "cat3"},
                {7, 2.5f, "fair0"}, {7, 3.5f, "fair1"}, {11, 4.0f, "rough"}, {5, 1.0f, "sixteen_chars_xy"}});
    CrACDBManager::InitForHole();
    void* data = nullptr;
    auto* callback = GoTerrainTexComp_GetInitTextureStateCallback(&data);
    ASSERT_NE(callback, nullptr);
    static TCharacter flag{};
    flag.gender = 2;
    gspCharacter[0] = &flag;
    gsiNumCharacters = 1;
    gg.options.season = 1;
    callback(data);
    gspCharacter[0] = nullptr;
    gsiNumCharacters = 0;
    // Category 15 comes first with a mark, then 3, 5, 7 and 11 in rising order, then 15 again
    // unmarked, and the season last. Category 7 uses its first record; category 12 sets no state,
    // its colour going to the character instead.
    EXPECT_EQ(States(), (std::vector<std::string>{"cat15!", "cat3", "sixteen_chars_xy", "fair0", "rough", "cat15",
                                                   "_fall!"}));
    EXPECT_FLOAT_EQ(flag.lightingColour[1], 0.25f);
    EXPECT_FLOAT_EQ(CrACDBManager::GetMaxRandomBounceAngle(7), 2.5f);
    EXPECT_FLOAT_EQ(CrACDBManager::GetMaxRandomBounceAngle(11), 4.0f);
    EXPECT_FLOAT_EQ(CrACDBManager::GetMaxRandomBounceAngle(0), 1.0f) << "no record: factor 1";
    EXPECT_EQ(CrACDBManager::GetSFXColor(8), nullptr);

    // An index with no record changes no state; a stored choice is read back by mode 2.
    gStates.clear();
    CrACDBManager::SetAndUpdateCurrentAsset(7, 5, 0, 0, 1);
    EXPECT_TRUE(States().empty());
    CrACDBManager::SetAndUpdateCurrentAsset(7, 1, 1, 0, 1);
    // Mode 2 ignores the index 0 passed here and takes the 1 stored by the call before, so "fair1"
    // is set twice.
    CrACDBManager::SetAndUpdateCurrentAsset(7, 0, 0, 2, 1);
    EXPECT_EQ(States(), (std::vector<std::string>{"fair1!", "fair1!"}));
    EXPECT_FLOAT_EQ(CrACDBManager::GetMaxRandomBounceAngle(7), 3.5f);

    // A second chunk replaces the first.
    LoadAssets({{7, 9.0f, "new"}});
    EXPECT_EQ(db_->assetCount, 1);
}

TEST_F(Customisation, TheRandomFairwayIsDrawnOnlyWithRecords) {
    LoadAssets({{15, 1.0f, "cat15"}});
    CrACDBManager::InitForHole();
    GLOBALS_SetOptionFlag(OPTION_CUSTOM_COURSE, 1);
    Misc_SetSeedFunc(RANDOM_GAME, 5);
    // The first number after seed 5 is the reference. After reseeding, getting the same number
    // again proves that InitAssetState took none from the generator in between.
    const uint32_t before = Misc_RandFunc(RANDOM_GAME);
    Misc_SetSeedFunc(RANDOM_GAME, 5);
    CrACDBManager::InitAssetState(nullptr);
    EXPECT_EQ(Misc_RandFunc(RANDOM_GAME), before) << "no category-7 record: nothing drawn";
}

TEST_F(Customisation, TheStreamerHasTwoSlotsAndRunsAStreamToTheEnd) {
    static int steps;
    steps = 0;
    // The first function counts a step and returns 1 from the third on; the second returns 1 as
    // long as steps remain.
    CrACStreamInfo busy{[](void*) { return int32_t(++steps >= 3); }, [](void*) { return int32_t(steps < 3); }};
    CrACStreamInfo idle{[](void*) { return int32_t(1); }, [](void*) { return int32_t(0); }};
    EXPECT_EQ(CrACStreamerMgr::RegisterStream(&idle), 0);
    EXPECT_EQ(CrACStreamerMgr::RegisterStream(&busy), 1);
    // Both slots are taken, so the result is 2, one past the last slot, and the count stays at 2.
    EXPECT_EQ(CrACStreamerMgr::RegisterStream(&busy), 2);
    EXPECT_EQ(streamer_->count, 2);
    // Slot 5 does not exist and slot 0 is released twice, yet the count drops just once, from 2 to
    // 1.
    CrACStreamerMgr::UnregisterStream(5);
    CrACStreamerMgr::UnregisterStream(0);
    CrACStreamerMgr::UnregisterStream(0);
    EXPECT_EQ(streamer_->count, 1);
    // Only the busy stream is left, and the wait must call it until its third step.
    CrACStreamerMgr::WaitForStreamingToComplete();
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(streamer_->current, nullptr);
}

}  // namespace
