// Dressing roster golfers from their presets with catalogue items: worn items, era-weather outfits by
// style, the glove flag and handedness, the third skin of -666 items; and the viewer's draw state and
// generic icons by category.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "career/GameModeDriver.h"
#include "character/Character.h"
#include "character/SkinPart.h"
#include "core/GLOBALS.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEManager.h"
#include "createplayer/Preset.h"
#include "game/GameState.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/skin/SkinFixture.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/CrAPPresetWriter.h"
#include "tools/writers/SkinWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes the bytes by value because the loader wants a writable pointer; a caller's buffer stays as
// it was. The result is false when the loader refuses the chunk.
bool Feed(CrapPresetID_t kind, Bytes b) {
    return CrAP_SetPresetDataFromStream(kind, reinterpret_cast<char*>(b.data()), int(b.size()));
}

// Sets player 0 up as roster golfer 7 during round setup, with a catalogue of 31 items whose slots
// reveal which of them were put on. Preset tables are global, so they are freed both before and
// after each test.
class PresetDressTest : public CrAPProfileTest {
protected:
    void SetUp() override {
        // The base fixture goes first because the lines below use the record and the loader it
        // provides.
        CrAPProfileTest::SetUp();
        savedMode = gg.mode;
        gg.mode = GS_IG_SETUP;
        gg.golfer[0] = 7;
        gg.characterStyle[0].styleByte = 0;
        // Item i is worn in slot 11 + i, so the record shows which items were put on; item 30 is a glove.
        std::vector<crapw::Asset> assets;
        for (int i = 0; i < 31; ++i) {
            crapw::Asset a;
            a.name = "item" + std::to_string(i);
            a.category = 1;
            // Items 0-29 go to slots 11-40, one each, so no item can push another out. The glove
            // goes to slot 9, outside the range that Worn() reads.
            a.wearSlot = i == 30 ? 9 : 11 + i;
            a.gender = 2;
            assets.push_back(a);
        }
        Load(assets);
        // An empty slot holds -1; zero would mean that item 0 is worn.
        for (int s = 0; s < CrAPInfo_t::kNumWearSlots; ++s) info->equipped[s] = -1;
        CrAP_FreePresets(true);
        CrAP_FreeBonesBlends();
    }
    void TearDown() override {
        CrAP_FreePresets(true);
        CrAP_FreeBonesBlends();
        gg.mode = savedMode;
        gg.golfer[0] = 0;
        CrAPProfileTest::TearDown();
    }
    // The items the record wears (slots 11-40 hold items 0-29).
    std::vector<int> Worn() const {
        std::vector<int> out;
        // Slots are read in order, so the result is already ascending by item number and can be
        // compared with a sorted list. The glove in slot 9 is left out.
        for (int s = 11; s <= 40; ++s)
            if (int32_t(info->equipped[s]) != -1) out.push_back(int32_t(info->equipped[s]));
        return out;
    }
    static crappw::EraWeather Outfit(int golfer, int era, int weather) {
        crappw::EraWeather r;
        r.golfer = golfer;
        r.era = era;
        r.weather = weather;
        // The first twelve ids form three groups of four, and a style takes one from each: style 3
        // wears 13, 17 and 21. The last six, 22-27, are worn with every style tested.
        for (int i = 0; i < 18; ++i) r.ids[size_t(i)] = 10 + i;  // items 10-27
        return r;
    }
    int32_t savedMode = 0;
};

TEST_F(PresetDressTest, WornItemsAndTheOutfitOfEachStyle) {
    crappw::BodySpec body;
    body.golfer = 7;
    // The list has nine places and -1 leaves a place empty. The ninth holds the glove, item 30.
    body.worn = {1, 2, -1, -1, -1, -1, -1, -1, 30};
    ASSERT_TRUE(Feed(kPresetBodySpecF, crappw::BodySpecChunk({body}, true)));
    ASSERT_TRUE(Feed(kPresetCharDesignF, crappw::CharDesignChunk({{7, 1.0f, 1, 0}})));
    // The outfit's era 2 and weather 1 match the arguments passed to Preset_SetupGolferPreset
    // below.
    ASSERT_TRUE(Feed(kPresetEraWeather, crappw::EraWeatherChunk({Outfit(7, 2, 1)})));
    struct Case {
        int style;
        std::vector<int> worn;  // besides 1, 2 and the common 22-27
    } cases[] = {{0, {10, 14, 18}}, {3, {13, 17, 21}}, {4, {}}, {-1, {}}};
    for (const Case& c : cases) {
        // Slots are emptied for each case; otherwise items of the previous style would still be
        // counted.
        for (int s = 0; s < CrAPInfo_t::kNumWearSlots; ++s) info->equipped[s] = -1;
        gg.characterStyle[0].styleByte = uint8_t(c.style);
        DiagCapture diag;
        static CrAPInfo_t record;
        // The record is static and keeps its value between cases, so the flag is cleared to prove
        // that each call sets it from the golfer's design.
        record.leftHanded = 0;
        Preset_SetupGolferPreset(nullptr, 0, 7, 2, 1, &record);
        // Styles 4 and -1 add nothing from the three style groups, but the body items and the
        // common 22-27 are still expected.
        std::vector<int> expected = {1, 2};
        expected.insert(expected.end(), c.worn.begin(), c.worn.end());
        for (int i = 22; i <= 27; ++i) expected.push_back(i);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Worn(), expected) << c.style;
        // The diagnostic must appear for styles 4 and -1 and stay away for 0 and 3, so the capture
        // is made anew for each case.
        EXPECT_EQ(diag.contains("outside 0-3"), c.style < 0 || c.style > 3) << c.style;
        EXPECT_EQ(record.leftHanded, 1);
        EXPECT_EQ(int32_t(info->equipped[9]), 30);  // the glove, and the design's glove flag
        EXPECT_EQ(uint32_t(CrAP_GetCharDesign(7)->gloveWorn), 1u);
    }
}

TEST_F(PresetDressTest, AGolferWithoutAnOutfitOrWithAShortBodyRecordWearsNothingMore) {
    crappw::BodySpec body;
    body.golfer = 7;
    body.worn = {1, 2, 3, -1, -1, -1, -1, -1, -1};
    ASSERT_TRUE(Feed(kPresetBodySpecF, crappw::BodySpecChunk({body}, true)));
    // Era-weather record 0 belongs to nobody (golfer -1): nothing of it is worn.
    DiagCapture diag;
    // The null last argument shows that dressing also works without a record to receive the
    // handedness.
    Preset_SetupGolferPreset(nullptr, 0, 7, 0, 0, nullptr);
    EXPECT_EQ(Worn(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(diag.contains("no era-weather outfit"));
    // The short body record clears the worn items.
    for (int s = 0; s < CrAPInfo_t::kNumWearSlots; ++s) info->equipped[s] = -1;
    // The same body is written in its short form, so the items 1, 2 and 3 set in it above must not
    // be worn.
    ASSERT_TRUE(Feed(kPresetBodySpecL, crappw::BodySpecChunk({body}, false)));
    Preset_SetupGolferPreset(nullptr, 0, 7, 0, 0, nullptr);
    EXPECT_TRUE(Worn().empty());
}

TEST_F(PresetDressTest, AnItemPricedMinus666ChangesTheThirdSkinOnly) {
    // Both items name the same part and node and differ in name and sale price, so a different
    // result comes from the price.
    std::vector<crapw::Asset> assets(2);
    for (int i = 0; i < 2; ++i) {
        assets[size_t(i)].name = i ? "third" : "first";
        assets[size_t(i)].wearSlot = 0;
        assets[size_t(i)].gender = 2;
        assets[size_t(i)].swapPart[0] = "hat";
        assets[size_t(i)].swapNode[0] = "cap";
    }
    assets[1].salePrice = -666;
    // The setup already loaded 31 items; the module is restarted so that indices 0 and 1 mean the
    // two items made here.
    FE_CrAPDBMgr()->CloseModule();
    FE_CrAPDBMgr()->InitModule();
    Load(assets);
    LoadedSkin first(skinw::GolferSkin()), third(skinw::GolferSkin());
    ASSERT_NE(first.skin, nullptr);
    static TCharacter c;
    c.skins[0] = first.skin;
    c.skins[2] = third.skin;
    // The index is looked up in the first skin and used for the third as well, which works because
    // both are built from the same GolferSkin() data.
    const int32_t hat = SkinPart_GetPartByHash(first.skin, Hash("hat"));
    ASSERT_GE(hat, 0);
    // Taken before any change, this state is the baseline for both skins.
    const int32_t none = first->partStates[0][hat].state;
    // Item 1 carries the -666 price: the first skin must keep its state while the third changes.
    Preset_ApplyGeomChangesToSkin(1, &c);
    EXPECT_EQ(first->partStates[0][hat].state, none);
    EXPECT_NE(third->partStates[0][hat].state, none);
    Preset_ApplyGeomChangesToSkin(0, &c);
    EXPECT_NE(first->partStates[0][hat].state, none);
    // The character is static and outlives the two loaded skins, so its pointers are cleared
    // before those go away.
    c.skins[0] = c.skins[2] = nullptr;
}

TEST_F(PresetDressTest, GenericIconsByCategoryWithTheFemaleModelsOwn) {
    FE_sCharRenderMgr* m = FE_CharRenderMgr_Create();
    ASSERT_NE(m, nullptr);
    // Model 24 has its own icons in categories 1, 2 and 7, but shares icon 14 with model 23 for
    // category 0. In category 1 the subcategory is added to 48, so 4 gives 52, while 9 gives 5 and
    // 10 gives 48 again. The expected icon for category 7, subcategory 2 is 12 when that category
    // has a text at index 0, and 13 when it has none.
    struct Case {
        int model, category, sub, icon;
    } cases[] = {
        {23, 0, 0, 14},  {23, 0, 3, 16},  {23, 8, 0, 24},  {23, 8, 2, 25},  {23, 12, 0, 38}, {23, 5, 0, 0},
        {23, 5, 4, 4},   {24, 1, 0, 48},  {24, 1, 4, 52},  {24, 1, 9, 5},   {24, 1, 10, 48}, {24, 2, 2, 57},
        {24, 2, 7, 60},  {24, 2, 9, 56},  {24, 7, 1, 54},  {24, 7, 2, 11 + 2 - (gFE_SpecialAllCategoryText[7][0] ? 1 : 0)},
        {24, 0, 0, 14},
    };
    for (const Case& c : cases) {
        // The look-up takes the model from the render manager's slot and not from an argument, so
        // it must be set before each call.
        m->slot.requestedModel = c.model;
        EXPECT_EQ(FE_CrAP_GetGenericIcon(short(c.category), c.sub), c.icon) << c.model << " " << c.category << " " << c.sub;
    }
    FE_CharRenderMgr_Delete();
}

TEST_F(PresetDressTest, DrawStateCameraByCategoryAndEraCategories) {
    FE_sCharRenderMgr* m = FE_CharRenderMgr_Create();
    ASSERT_NE(m, nullptr);
    struct Case {
        int category;
        long sub;
        int state;
    } cases[] = {{0, 0, 1}, {22, 3, 1}, {1, 0, 2}, {12, 1, 3}, {12, 5, 3}, {12, 7, 4}, {12, 0, 0},
                 {12, 6, 0}, {12, 8, 0}, {2, 0, 0},  {-1, -1, 0}};
    for (const Case& c : cases) {
        // The value 9 is none of the expected states, so the cases expecting 0 also prove that the
        // state was written.
        m->idleCameraState = 9;
        FE_CrAPDB::gFE_CrAPDB->changeFlag = 0;
        FE_CrAP_SetCrAPDrawState(short(c.category), c.sub);
        EXPECT_EQ(m->idleCameraState, c.state) << c.category << " " << c.sub;
        EXPECT_EQ(FE_CrAPDB::gFE_CrAPDB->changeFlag, 1);
        EXPECT_EQ(m->requestedDisplayMode, 0);
    }
    // An era category behaves as the category its subcategory index 1 maps to.
    short mapped = -1;
    long mappedSub = -1;
    // Index 1 is asked for here although the call below passes subcategory 0: the camera of an era
    // category does not follow the subcategory given.
    FE_CrAPDBMgr()->GetEraItemCategory(26, 1, &mapped, &mappedSub);
    m->idleCameraState = 9;
    FE_CrAP_SetCrAPDrawState(mapped, mappedSub);
    const int expected = m->idleCameraState;
    // Reset again, or the state left by the mapped category would make the next check pass by
    // itself.
    m->idleCameraState = 9;
    FE_CrAP_SetCrAPDrawState(26, 0);
    EXPECT_EQ(m->idleCameraState, expected);
    FE_CharRenderMgr_Delete();
}

TEST_F(PresetDressTest, TheCreatedGolferViewShowsTheProfilesGolferOfItsGender) {
    FE_sCharRenderMgr* m = FE_CharRenderMgr_Create();
    ASSERT_NE(m, nullptr);
    gg.mode = GS_FE_RUN;
    info->gender = 1;
    // The catalogue starts on gender 0 while the profile has 1, so the checks below fail unless
    // the toggle takes the gender from the profile.
    FE_CrAPDBMgr()->SetCurrentGender(0);
    FE_ToggleCrapPlayer();
    EXPECT_EQ(m->viewerMode, 3);
    // The created golfer uses id 61, replacing the roster golfer 7 from the setup; TearDown puts
    // the id back to 0.
    EXPECT_EQ(gg.golfer[0], 61);
    EXPECT_EQ(FE_CrAPDBMgr()->GetCurrentGender(), 1);
    // Gender 1 asks for model 24, the one with its own icons in the test above.
    EXPECT_EQ(m->requestSlot->requestedModel, 24);
    EXPECT_EQ(FE_CrAPDB::gFE_CrAPDB->changeFlag, 1);
    FE_CharRenderMgr_Delete();
}

}  // namespace
