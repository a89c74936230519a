// The editor's toggle rows and bindings: the appearance lists' rows for each gender, values read from and
// written to the viewer's golfer (face-blend layers, features, sliders, worn assets), the unlocked-only
// asset rows and their texts, and the checked access to the toggle menu's live items.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "character/FaceBlend.h"
#include "createplayer/CrAPLocks.h"
#include "customise/UIFaceMold.h"
#include "graphics/TXRFile.h"
#include "character/SkinPart.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/skin/SkinFixture.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/SkinWriter.h"
#include "tools/writers/TxrWriter.h"
#include "ui/UIMenuVert.h"

namespace {

class FaceMoldMenu : public CrAPProfileTest {
protected:
    void SetUp() override {
        CrAPProfileTest::SetUp();
        editor().mNewUser = 0;
        editor().mGroupPartRequests = 0;
    }
    void TearDown() override {
        blender.reset();
        editor().mGroupPartRequests = 0;
        CrAPProfileTest::TearDown();
    }
    static UIFaceMold& editor() { return gUIFaceMold; }

    // The viewer's golfer with a face blender whose one rule file has a slider for each named layer.
    void ShowGolferWithLayers(const std::vector<std::string>& layers) {
        ShowBareViewerGolfer();
        txrw::File f;
        f.name = "face";
        for (const std::string& l : layers) f.records.push_back(txrw::SliderRule{"s" + l, l, {txrw::SliderKey{}}});
        image = txrw::WriteTxr(f);
        rules = std::make_unique<TXRFile[]>(1);
        ASSERT_NE(rules[0].ReadFromStream(reinterpret_cast<char*>(image.data()), uint32_t(image.size())), nullptr);
        blender = std::make_unique<FaceBlend>(nullptr, nullptr);
        blender->SetRuleInfo(0, nullptr, 1, rules.get());
        FaceBlend::sFaceBlender = blender.get();
    }
    float Layer(const char* name) { return blender->GetSliderValue(name) * 100.0f; }
    void SetLayer(const char* name, float percent) { blender->SetSliderValue(name, percent / 100.0f); }

    // The row of the built list whose label is the key's text (the n-th of that label).
    int32_t RowOf(const char* label, int nth = 0) {
        for (int32_t i = 0; i < editor().mNumToggleItems; ++i)
            if (std::string(editor().mToggleItems[i].labelKey.get()) == label && nth-- == 0) return i;
        return -1;
    }
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < editor().mNumToggleItems; ++i) out.push_back(editor().mToggleItems[i].labelKey.get());
        return out;
    }

    std::vector<uint8_t> image;
    std::unique_ptr<TXRFile[]> rules;
    std::unique_ptr<FaceBlend> blender;
};

using Builder = void (UIFaceMold::*)();

TEST_F(FaceMoldMenu, EachListHasTheRowsOfTheGolfersGender) {
    struct Case {
        const char* name;
        Builder build;
        int32_t male, female;
    } cases[] = {
        {"hair and skin", &UIFaceMold::BuildMenu_HairSkin, 14, 10},
        {"nose and eyes", &UIFaceMold::BuildMenu_NoseEyes, 9, 12},
        {"cheek and brow", &UIFaceMold::BuildMenu_CheekBrow, 10, 9},
        {"mouth, chin and jaw", &UIFaceMold::BuildMenu_MouthChinJaw, 9, 11},
        {"body shape", &UIFaceMold::BuildMenu_BodyShape, 3, 4},
        {"basics", &UIFaceMold::BuildMenu_Basics, 6, 6},
        {"clothes logos", &UIFaceMold::BuildMenu_LogoPlaceClothes, 7, 7},
    };
    for (uint8_t gender : {uint8_t{0}, uint8_t{1}}) {
        info->gender = gender;
        for (const Case& c : cases) {
            (editor().*c.build)();
            EXPECT_EQ(editor().mNumToggleItems, gender == 0 ? c.male : c.female) << c.name << " gender " << int(gender);
            for (int32_t i = 0; i < editor().mNumToggleItems; ++i) EXPECT_EQ(editor().mToggleItems[i].id, i) << c.name;
        }
    }
    // The male-only hair rows go for a female golfer; her list keeps the shared rows in order.
    info->gender = 1;
    editor().BuildMenu_HairSkin();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"UI_FMHairS", "UI_FMHairL", "UI_FMHCol", "UI_FMSknCl", "UI_FMSknTn",
                                                  "UI_FMWeath", "UI_FMAgSpts", "UI_FMBlm", "UI_FMFrk", "UI_FMLgh"}));
    EXPECT_EQ(editor().mCanRandomize, 1);
    editor().BuildMenu_BodyShape();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"UI_FMG_CHEST_SHOULDERS", "UI_FMG_LOWER_BODY", "UI_FMG_APENDAGES",
                                                  "UI_FMG_STATURE"}));
    EXPECT_EQ(editor().mCanRandomize, 0);
    EXPECT_EQ(editor().mToggleItems[0].kind, 13);
    EXPECT_EQ(editor().mToggleItems[0].change.get(), &FMCrAPToggleChangeEmpty);
}

TEST_F(FaceMoldMenu, RowKindsAndCountsFollowTheirBindings) {
    info->gender = 0;
    editor().BuildMenu_MouthChinJaw();
    for (int32_t i = 0; i < editor().mNumToggleItems; ++i) {
        const UIOptionRow& row = editor().mToggleItems[i];
        const FMToggleBinding& b = editor().mToggleBindings[i];
        EXPECT_EQ(row.change.get(), &FMCrAPToggleChange) << i;
        if (b.kind == kBindFeatureState) {
            EXPECT_EQ(row.kind, 6) << i;
            EXPECT_EQ(uint32_t(row.valueCount), b.secondKey) << i;
            EXPECT_EQ(row.textGetter.get(), &FMGetMenuCrAPSpecialText) << i;
        } else if (b.kind == kBindBlend || b.kind == kBindTintBlend) {
            EXPECT_EQ(row.kind, 8) << i;
            EXPECT_EQ(row.valueCount, 101) << i;
        }
    }
    // Chin detail 2 has three states, chin detail 1 four.
    EXPECT_EQ(editor().mToggleItems[RowOf("UI_FMChD2")].valueCount, 3);
    EXPECT_EQ(editor().mToggleItems[RowOf("UI_FMChD1")].valueCount, 4);
}

TEST_F(FaceMoldMenu, BlendMoleAndFeatureRowsReadAndWriteTheGolfersLayers) {
    ShowGolferWithLayers({"blendmrhFcFreckL", "blendmrhFcFreckH", "blendmrhFcMolLnos", "blendmrhFcMolRnos", "Group9TEX",
                          "tintmrhSkinColor"});
    info->gender = 0;
    editor().BuildMenu_HairSkin();
    const int32_t freckles = RowOf("UI_FMFrk");
    ASSERT_GE(freckles, 0);
    // The two freckle layers share one row: the first fills the lower half, the second the upper half.
    struct Read {
        float low, high;
        int32_t shown;
    } reads[] = {{50, 0, 25}, {100, 50, 75}, {0, 0, 0}, {100, 0, 50}, {100, 100, 100}};
    for (const Read& r : reads) {
        SetLayer("blendmrhFcFreckL", r.low);
        SetLayer("blendmrhFcFreckH", r.high);
        EXPECT_EQ(editor().GetCrAPMenuItemGameVal(freckles), r.shown) << r.low << "/" << r.high;
    }
    struct Write {
        int32_t value;
        float low, high;
    } writes[] = {{50, 100, 0}, {20, 40, 0}, {80, 100, 60}};
    for (const Write& w : writes) {
        FMCrAPToggleChange(freckles, w.value);
        EXPECT_FLOAT_EQ(Layer("blendmrhFcFreckL"), w.low) << w.value;
        EXPECT_FLOAT_EQ(Layer("blendmrhFcFreckH"), w.high) << w.value;
        EXPECT_EQ(editor().mToggleItems[freckles].initialValue, w.value);
    }
    // A tint row reads its layer in percent.
    SetLayer("tintmrhSkinColor", 37);
    EXPECT_EQ(editor().GetCrAPMenuItemGameVal(RowOf("UI_FMSknCl")), 37);

    // Laugh lines: value 0 is no feature (its layer off, its state byte 0); 2 is the second variant.
    const int32_t laugh = RowOf("UI_FMLgh");
    FMCrAPToggleChange(laugh, 2);
    EXPECT_EQ(info->toggles[1], 2);
    EXPECT_FLOAT_EQ(Layer("Group9TEX"), 100);
    EXPECT_EQ(editor().GetCrAPMenuItemGameVal(laugh), 2);
    FMCrAPToggleChange(laugh, 0);
    EXPECT_EQ(info->toggles[1], 0);
    EXPECT_FLOAT_EQ(Layer("Group9TEX"), 0);
    EXPECT_EQ(editor().GetCrAPMenuItemGameVal(laugh), 0);

    // Moles: both present read 3; choosing 2 takes the left one off and keeps the right one.
    editor().BuildMenu_NoseEyes();
    EXPECT_EQ(info->toggles[0], 1);  // the eye menus mark the eye feature
    const int32_t moles = RowOf("UI_FMMl");
    SetLayer("blendmrhFcMolLnos", 100);
    SetLayer("blendmrhFcMolRnos", 100);
    EXPECT_EQ(editor().GetCrAPMenuItemGameVal(moles), 3);
    FMCrAPToggleChange(moles, 2);
    EXPECT_FLOAT_EQ(Layer("blendmrhFcMolLnos"), 0);
    EXPECT_FLOAT_EQ(Layer("blendmrhFcMolRnos"), 100);
    EXPECT_EQ(editor().GetCrAPMenuItemGameVal(moles), 2);
}

TEST_F(FaceMoldMenu, WithoutAViewerGolferLayerRowsReadZero) {
    ShowGolferWithLayers({"blendmrhFcFreckL"});
    SetLayer("blendmrhFcFreckL", 80);
    FE_gCharRenderMgr->currentSlot->character = nullptr;
    editor().BuildMenu_HairSkin();
    EXPECT_EQ(editor().mToggleItems[RowOf("UI_FMFrk")].initialValue, 0);
    FE_gCharRenderMgr->currentSlot->character = &sBareGolfer;
    editor().BuildMenu_HairSkin();
    EXPECT_EQ(editor().mToggleItems[RowOf("UI_FMFrk")].initialValue, 40);
}

TEST_F(FaceMoldMenu, SliderRowsReadAndWriteTheRecordsSliderByte) {
    info->gender = 0;
    info->sliders[45] = 73;
    editor().BuildMenu_HairSkin();
    const int32_t length = RowOf("UI_FMHairL");
    EXPECT_EQ(editor().mToggleItems[length].initialValue, 73);
    FMCrAPToggleChange(length, 12);
    EXPECT_EQ(info->sliders[45], 12);
}

TEST_F(FaceMoldMenu, BasicsStartFromTheRecordAndTheMiddleSkinTone) {
    info->age = 40;
    info->gender = 1;
    info->sliders[62] = 50;
    info->leftHanded = 1;
    sFE_CrAP_SkinToneIndex = 7;
    editor().mDiffWarningShown = 1;
    editor().BuildMenu_Basics();
    const int32_t expected[6] = {32, 1, 4, 12, 1, 0};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(editor().mToggleItems[i].initialValue, expected[i]) << i;
    EXPECT_EQ(sFE_CrAP_SkinToneIndex, 4);
    EXPECT_EQ(editor().mDiffWarningShown, 0);
    EXPECT_EQ(editor().mToggleItems[2].kind, 7);
    EXPECT_EQ(editor().mToggleItems[0].valueCount, 73);
    EXPECT_EQ(editor().mToggleItems[3].valueCount, 25);
}

// Records: one per wear-slot kind, each in a category of its own so that it is entry 0 there.
class FaceMoldMenuAssets : public FaceMoldMenu {
protected:
    void SetUp() override {
        FaceMoldMenu::SetUp();
        Load({CrAPItem("Hat", 0, "Hats", 0), CrAPItem("Shirt", 1, "Shirts", 1), CrAPItem("Scarf", 2, "Scarves", 2),
              CrAPItem("Shoes", 7, "Shoes", 3), CrAPItem("Glasses", 8, "Glasses", 5), CrAPItem("Watch", 9, "Watches", 14),
              CrAPItem("Teeth", 22, "Teeth", 15), CrAPItem("Hair", 3, "Hair", 17)});
        ShowBareViewerGolfer();
    }
};

TEST_F(FaceMoldMenuAssets, ChoosingTheWornItemTakesItOffOnlyInRemovableSlots) {
    struct Case {
        short category;
        int32_t slot;
        bool removable;
    } cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, true},  {7, 3, false},
                 {8, 5, true},  {9, 14, true}, {22, 15, false}, {3, 17, false}};
    editor().mGroupPartRequests = 1;
    for (const Case& c : cases) {
        FECrAPLoader::GetInstance()->Reset();
        editor().ClearToggleRows();
        editor().AddMenuItemCrAP_Text("UI_Item", c.category, 0);
        const long index = FE_CrAPDBMgr()->GetAssetIndex(c.category, 0, 0, true);
        ASSERT_GE(index, 0);
        // Not worn: always asked for.
        info->equipped[c.slot] = -1;
        editor().CrAPToggleChange(0, 0);
        EXPECT_EQ(Group().size(), 1u) << "category " << c.category;
        // Worn: taken off when the slot allows it, else asked for again.
        FECrAPLoader::GetInstance()->Reset();
        info->equipped[c.slot] = int32_t(index);
        editor().CrAPToggleChange(0, 0);
        if (c.removable) {
            EXPECT_TRUE(Group().empty()) << "category " << c.category;
            EXPECT_EQ(int32_t(info->equipped[c.slot]), -1) << "category " << c.category;
        } else {
            EXPECT_EQ(Group(), (std::vector<std::array<int32_t, 2>>{{c.category, 0}})) << "category " << c.category;
            EXPECT_EQ(int32_t(info->equipped[c.slot]), index) << "category " << c.category;
        }
    }
}

TEST_F(FaceMoldMenu, AWornItemOutsideTheUnlockedListReadsMinusOneAndFailed) {
    // Hair colours (worn in slot 23): the second is locked, so the unlocked-only list holds only the first.
    Load({CrAPItem("Brown", 14, "Colours", 23), CrAPItem("Violet", 14, "Colours", 23, 1, 0, 12, 0),
          CrAPItem("Blond", 14, "Colours", 23)});
    const long brown = FE_CrAPDBMgr()->GetAssetIndex(14, 0, 0, true);
    const long violet = FE_CrAPDBMgr()->GetAssetIndex(14, 0, 1, true);
    const long blond = FE_CrAPDBMgr()->GetAssetIndex(14, 0, 2, true);
    struct Case {
        long worn;
        int32_t value;
        const char* text;
    } cases[] = {{brown, 0, "Brown"}, {blond, 1, "Blond"}, {violet, -1, "FAILED"}};
    for (const Case& c : cases) {
        info->equipped[23] = int32_t(c.worn);
        editor().ClearToggleRows();
        editor().AddMenuItemCrAP_Color("UI_FMHCol", 14, 1);
        EXPECT_EQ(editor().mToggleItems[0].valueCount, 2);
        EXPECT_EQ(editor().mToggleItems[0].initialValue, c.value) << c.text;
        EXPECT_STREQ(editor().CrAPAssetToggleText(0, c.value), c.text);
        EXPECT_EQ(gFE_CrAP_Filter.master, 0);  // the filter is left reset
    }
    // The unlocked-only row's value is a position in its list: choosing 1 asks for the blond colour.
    editor().mGroupPartRequests = 1;
    FECrAPLoader::GetInstance()->Reset();
    ShowBareViewerGolfer();
    editor().CrAPToggleChange(0, 1);
    EXPECT_EQ(Group(), (std::vector<std::array<int32_t, 2>>{{14, 2}}));
    // A name reference beyond the symbol block reads as no name.
    FE_CrAPDBMgr()->GetAsset(brown)->name = 0x7FFF;
    EXPECT_STREQ(editor().CrAPAssetToggleText(0, 0), "FAILED");
}

TEST_F(FaceMoldMenu, FeatureTextsFollowTheSelectorsPattern) {
    editor().BuildMenu_MouthChinJaw();
    EXPECT_STREQ(editor().CrAPSpecialText(RowOf("UI_FMChD2"), 2), "UI_Chin2_2");
    EXPECT_STREQ(editor().CrAPSpecialText(RowOf("UI_FMChD1"), 0), "UI_Chin1_0");
    EXPECT_STREQ(editor().CrAPSpecialText(RowOf("UI_FMMl"), 3), "UI_Mole3");
    EXPECT_STREQ(editor().CrAPSpecialText(RowOf("UI_FMScr"), 1), "UI_Scar1");
}

// The placement rows follow the golfer's skin: a location holding a logo reads as placed whatever the row
// held, a change puts the chosen logo on or takes it off, and body rows stand for locations 7 to 10.
TEST_F(FaceMoldMenu, LogoPlacementRowsFollowTheGolfersSkin) {
    LoadedSkin body(skinw::GolferSkin());
    static TCharacter golfer;
    golfer.skins[0] = body.skin;
    FE_CharRenderMgr_Create()->currentSlot->character = &golfer;
    const auto state = [&](const char* location) {
        HashString name;
        name.Set(location);
        return body.skin->textureStates[kStateBufferAll][SkinPart_GetTextureByHash(body.skin, name)].state;
    };
    ChangeLogoPlaceClothes(3, 1);
    EXPECT_EQ(state("uhatlogof"), 1) << "the first logo is entry 1";
    editor().BuildMenu_LogoPlaceClothes();
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(editor().mToggleItems[i].initialValue, i == 3 ? 1 : 0) << i;
    EXPECT_TRUE(FM_LogoLocationPlaced(3));
    ChangeLogoPlaceClothes(3, 0);
    EXPECT_EQ(state("uhatlogof"), 0);
    EXPECT_FALSE(FM_LogoLocationPlaced(3));
    ChangeLogoPlaceBody(1, 1);
    EXPECT_EQ(state("uarmtattoor"), 1);
    EXPECT_TRUE(FM_LogoLocationPlaced(8));
    EXPECT_FALSE(FM_LogoLocationPlaced(1));
    EXPECT_FALSE(FM_LogoLocationPlaced(11));
    FE_gCharRenderMgr->currentSlot->character = nullptr;
    FE_CharRenderMgr_Delete();
    golfer.skins[0] = nullptr;
}

// A graph group loaded from the gender's slider table writes its sliders: inverted axes as 100 minus the
// value, axes without a slider skipped; a male golfer's group 11 drives nothing.
TEST_F(FaceMoldMenu, GraphGroupsLoadedFromTheSliderTablesWriteTheirSliders) {
    struct Case {
        bool female;
        int32_t group;
        std::vector<std::pair<int32_t, int32_t>> written;  // slider, value
    } cases[] = {
        {false, 12, {{46, 70}, {48, 70}, {52, 70}, {53, 30}}},
        {true, 12, {{70, 70}, {52, 70}, {53, 30}}},
        {true, 3, {{0, 70}, {1, 70}}},
        {false, 11, {}},
        {true, 11, {{60, 70}, {59, 70}, {61, 70}, {48, 30}}},
    };
    for (const Case& c : cases) {
        const UIFaceMold::GraphSlider(&entry)[4] =
            (c.female ? UIFaceMold::ag_sliders_female : UIFaceMold::ag_sliders_male)[c.group];
        AnalogStickGroup g{};
        for (int k = 0; k < 4; ++k) {
            g.slider[k / 2][k % 2] = entry[k].slider;
            g.invert[k / 2][k % 2] = entry[k].invert;
            g.value[k / 2][k % 2] = 30;
        }
        std::fill(std::begin(info->sliders), std::end(info->sliders), int8_t{50});
        g.UpdateCrapSliders(0);
        std::vector<std::pair<int32_t, int32_t>> changed;
        for (int32_t id = 0; id < CrAPInfo_t::kNumSliders; ++id)
            if (info->sliders[id] != 50) changed.push_back({id, info->sliders[id]});
        std::sort(changed.begin(), changed.end());
        std::vector<std::pair<int32_t, int32_t>> expected = c.written;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(changed, expected) << (c.female ? "female" : "male") << " group " << c.group;
    }
}

TEST_F(FaceMoldMenu, LiveToggleItemsOutsideTheMenusCountAreRefused) {
    UIMenuToggleItem items[2] = {};
    TExternArray<UIMenuToggleItem>& live = gUIMenuToggle.mItems;
    UIMenuToggleItem* savedData = live.data;
    const int32_t savedCount = live.count;
    live.data = items;
    live.count = 2;
    DiagCapture diag;
    EXPECT_EQ(UIFaceMold::LiveToggleItem(1), &items[1]);
    EXPECT_EQ(UIFaceMold::LiveToggleItem(2), nullptr);
    EXPECT_EQ(UIFaceMold::LiveToggleItem(-1), nullptr);
    live.count = 0;
    EXPECT_EQ(UIFaceMold::LiveToggleItem(0), nullptr);
    EXPECT_EQ(diag.lines().size(), 3u);
    live.data = savedData;
    live.count = savedCount;
}

}  // namespace
