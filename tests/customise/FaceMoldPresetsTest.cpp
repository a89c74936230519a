// The editor's head-start preset lists and a preset applied to the created golfer: the rows each gender's
// preset reads, the rows a preset leaves alone, what it changes on the golfer and in the record, the
// refusal of a byte a row cannot take, and the part loader's one group.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "character/FaceBlend.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldPresets.h"
#include "graphics/TXRFile.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/CrAPHeadStartWriter.h"
#include "tools/writers/SampleDiscCrAP.h"
#include "tools/writers/TxrWriter.h"

namespace {

using Builder = void (UIFaceMold::*)();

class FaceMoldPresets : public CrAPProfileTest {
protected:
    void SetUp() override {
        CrAPProfileTest::SetUp();
        editor().mNewUser = 0;
        editor().mGroupPartRequests = 0;
    }
    void TearDown() override {
        if (FaceBlend::sFaceBlender == blender.get()) FaceBlend::sFaceBlender = nullptr;
        blender.reset();
        editor().mGroupPartRequests = 0;
        CrAPProfileTest::TearDown();
    }
    static UIFaceMold& editor() { return gUIFaceMold; }

    // Every face-blend layer and feature a preset list names, as sliders of one rule file of the viewer
    // golfer's face blender.
    void ShowGolferWithEveryPresetLayer() {
        ShowBareViewerGolfer();
        std::set<std::string> names;
        for (const FMPresetList& l : gFMPresetLists)
            for (int32_t i = 0; i < l.count; ++i) {
                if (l.rows[i].first) names.insert(l.rows[i].first);
                if (l.rows[i].second) names.insert(l.rows[i].second);
            }
        txrw::File f;
        f.name = "face";
        for (const std::string& n : names) f.records.push_back(txrw::SliderRule{"s" + n, n, {txrw::SliderKey{}}});
        image = txrw::WriteTxr(f);
        rules = std::make_unique<TXRFile[]>(1);
        ASSERT_NE(rules[0].ReadFromStream(reinterpret_cast<char*>(image.data()), uint32_t(image.size())), nullptr);
        blender = std::make_unique<FaceBlend>(nullptr, nullptr);
        blender->SetRuleInfo(0, nullptr, 1, rules.get());
        FaceBlend::sFaceBlender = blender.get();
        for (const std::string& n : names) blender->SetSliderValue(n.c_str(), 0.33f);
    }
    float Layer(const char* name) { return blender->GetSliderValue(name) * 100.0f; }

    // The sample disc's own catalogue, delivered as its stream delivers it (its groups and subcategories
    // as the source gives them); the profile's item bits are left as they were.
    static void LoadSampleCatalogue() {
        std::vector<gcb::ClientChunk> chunks;
        std::string error;
        ASSERT_TRUE(sampledisc::CrAPCatalogue(std::string(KORVO_SOURCE_DIR) + "/data", 0, &chunks, &error)) << error;
        for (const gcb::ClientChunk& c : chunks) {
            if (c.id == FourCC("CR_S")) FE_CrAPDB::LoadSymbolsfromStream(CrAPTestChunk(c.id, c.data));
            if (c.id == FourCC("CR_A")) FE_CrAPDB::LoadDBfromStream(CrAPTestChunk(c.id, c.data));
        }
        ASSERT_TRUE(FE_CrAPDBMgr()->IsCrAPDBLoaded());
        FE_CrAPDBMgr()->SetCurrentGender(0);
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

TEST_F(FaceMoldPresets, EachGenderReadsItsOwnRowsOfTheElevenLists) {
    const int32_t male[kFMPresetLists] = {14, 12, 8, 7, 13, 9, 9, 11, 2, 7, 5};
    const int32_t female[kFMPresetLists] = {10, 15, 7, 6, 15, 9, 8, 10, 2, 8, 5};
    for (uint8_t gender : {uint8_t{0}, uint8_t{1}}) {
        info->gender = gender;
        int32_t total = 0;
        for (int32_t l = 0; l < kFMPresetLists; ++l) {
            (editor().*UIFaceMold::PresetListBuilder(l))();
            EXPECT_EQ(editor().mNumToggleItems, gender == 0 ? male[l] : female[l])
                << gFMPresetLists[l].name << " gender " << int(gender);
            EXPECT_EQ(editor().mCanRandomize, 1);
            for (int32_t i = 0; i < editor().mNumToggleItems; ++i) EXPECT_EQ(editor().mToggleItems[i].id, i);
            total += editor().mNumToggleItems;
        }
        EXPECT_EQ(total, gender == 0 ? 97 : 95);
        EXPECT_EQ(FMPresetByteCount(gender == 1), total);
        EXPECT_LE(total, kFMPresetBytes);
    }
    // The voice list is unbound: its style row has the five styles and its text, the pitch is a slider.
    editor().BuildMenu_Voice_ForPredef_Setup();
    ASSERT_EQ(editor().mNumToggleItems, 2);
    EXPECT_EQ(editor().mToggleItems[0].valueCount, 5);
    EXPECT_EQ(editor().mToggleItems[0].change.get(), &FM_ChangeVoice);
    EXPECT_EQ(editor().mToggleItems[0].textGetter.get(), &FM_GetVoiceStyleText);
    EXPECT_EQ(editor().mToggleItems[1].kind, 8);
    EXPECT_EQ(editor().mToggleItems[1].change.get(), &FM_ChangeVoicePitch);
}

// The preset's hair-and-skin list is the one the player sees, row for row and binding for binding.
TEST_F(FaceMoldPresets, TheHairAndSkinPresetListIsTheShownList) {
    for (uint8_t gender : {uint8_t{0}, uint8_t{1}}) {
        info->gender = gender;
        editor().BuildMenu_HairSkin();
        const std::vector<std::string> shown = Labels();
        std::vector<FMToggleBinding> shownBindings(editor().mToggleBindings, editor().mToggleBindings + shown.size());
        editor().BuildMenu_HairSkin_ForPredef_Setup();
        EXPECT_EQ(Labels(), shown) << "gender " << int(gender);
        for (size_t i = 0; i < shown.size(); ++i) {
            const FMToggleBinding& a = shownBindings[i];
            const FMToggleBinding& b = editor().mToggleBindings[i];
            EXPECT_EQ(a.kind, b.kind) << shown[i];
            if (a.kind == kBindAssetText || a.kind == kBindAssetColor || a.kind == kBindBodySlider) {
                EXPECT_EQ(a.key, b.key) << shown[i];
            } else {
                EXPECT_STREQ(PtrOf<const char>(a.key), PtrOf<const char>(b.key)) << shown[i];
            }
        }
    }
}

TEST_F(FaceMoldPresets, APresetLeavesSkinToneMakeUpVoiceAndHeightAlone) {
    const std::set<std::string> expected[2] = {
        {"UI_FMSknCl", "UI_FMSknTn", "UI_FMChD1", "UI_FMChD2", "UI_FMVcS", "UI_FMVcP", "UI_Ht"},
        // Her lip liner takes its byte; only the rows named are skipped.
        {"UI_FMSknCl", "UI_FMSknTn", "UI_FMEyeL", "UI_FMEShd", "UI_FMUpStk", "UI_FMLwStk", "UI_FMLpGs", "UI_FMBlsh",
         "UI_FMVcS", "UI_FMVcP", "UI_Ht"},
    };
    for (uint8_t gender : {uint8_t{0}, uint8_t{1}}) {
        info->gender = gender;
        std::set<std::string> skipped;
        for (int32_t l = 0; l < kFMPresetLists; ++l) {
            (editor().*UIFaceMold::PresetListBuilder(l))();
            for (int32_t r = 0; r < editor().mNumToggleItems; ++r)
                if (FMPresetSkips(l, r, gender == 1)) skipped.insert(editor().mToggleItems[r].labelKey.get());
        }
        EXPECT_EQ(skipped, expected[gender]) << "gender " << int(gender);
    }
}

// A preset of 2s on a golfer whose sliders are 50 and whose layers are 33: every slider, layer and
// feature a row binds takes its byte, except the rows a preset skips; nothing else in the record moves.
TEST_F(FaceMoldPresets, APresetChangesTheRecordAndLayersItsRowsBindAndNothingElse) {
    for (uint8_t gender : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(gender == 0 ? "male" : "female");
        ShowGolferWithEveryPresetLayer();
        info->gender = gender;
        for (int8_t& s : info->sliders) s = 50;
        std::memset(info->toggles, 0, sizeof info->toggles);
        const CrAPInfo_t before = *info;
        FE_CrAP_Head_Start_Asset_t preset;
        std::memset(preset.rows, 2, sizeof preset.rows);
        // The rows the editor held before the preset come back.
        editor().BuildMenu_Voice_ForPredef_Setup();
        UIOptionRow held[UIFaceMold::kNumToggleItems];
        std::memcpy(static_cast<void*>(held), editor().mToggleItems, sizeof held);

        editor().ApplyHeadStartPreset(&preset);

        EXPECT_EQ(std::memcmp(held, editor().mToggleItems, sizeof held), 0);
        EXPECT_EQ(editor().mGroupPartRequests, 0);
        const bool female = gender == 1;
        std::set<int32_t> bound;
        for (const FMPresetList& l : gFMPresetLists) {
            for (int32_t i = 0; i < l.count; ++i) {
                const FMPresetRow& r = l.rows[i];
                if (!FMPresetRowFor(r, female)) continue;
                if (r.kind == kPresetSlider && r.key != 62) bound.insert(r.key);
            }
        }
        for (int32_t s = 0; s < CrAPInfo_t::kNumSliders; ++s)
            EXPECT_EQ(info->sliders[s], bound.count(s) ? 2 : 50) << "slider " << s;
        EXPECT_EQ(info->sliders[62], 50) << "the height stays";
        // Laugh lines (state byte 1) always; chin details (2 and 3) only for her.
        EXPECT_EQ(info->toggles[1], 2);
        EXPECT_EQ(info->toggles[2], female ? 2 : 0);
        EXPECT_EQ(info->toggles[3], female ? 2 : 0);
        EXPECT_EQ(info->toggles[0], 1) << "the eye list marks the eye textures";
        EXPECT_EQ(info->toggles[4], 0);
        // Everything of the record but the sliders and the feature bytes is as it was.
        EXPECT_EQ(std::memcmp(&before, info, offsetof(CrAPInfo_t, sliders)), 0);
        EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&before) + offsetof(CrAPInfo_t, faceBlendTextures),
                              reinterpret_cast<const uint8_t*>(info) + offsetof(CrAPInfo_t, faceBlendTextures),
                              offsetof(CrAPInfo_t, toggles) - offsetof(CrAPInfo_t, faceBlendTextures)),
                  0);
        // The skin tone and the skipped make-up keep their layers; a row that applies moves its own.
        EXPECT_FLOAT_EQ(Layer("tintmrhSkinColor"), 33.0f);
        EXPECT_FLOAT_EQ(Layer("tintmrhSkinTemp"), 33.0f);
        EXPECT_FLOAT_EQ(Layer("blendBaseLayer"), 2.0f);
        for (const char* makeUp : {"tintmrhFcEyeline", "tintmrhFcEyeshad", "tintmrhFcLipCtop", "tintmrhFcLipCbot",
                                   "blendmrhFcLipGreg", "tintmrhFcBlush"})
            EXPECT_FLOAT_EQ(Layer(makeUp), 33.0f) << makeUp;
        EXPECT_FLOAT_EQ(Layer("tintmrhFcLipLreg"), female ? 2.0f : 33.0f) << "her lip liner takes its byte";
        EXPECT_FLOAT_EQ(Layer("blendmrhFcLipLreg"), female ? 100.0f : 33.0f);
        EXPECT_FLOAT_EQ(Layer("blendmrhArTone"), female ? 33.0f : 2.0f) << "a male-only one-layer blend";
        // Two-layer freckles: 2 fills the first layer to 4, the second stays empty.
        EXPECT_FLOAT_EQ(Layer("blendmrhFcFreckL"), 4.0f);
        EXPECT_FLOAT_EQ(Layer("blendmrhFcFreckH"), 0.0f);
        FaceBlend::sFaceBlender = nullptr;
    }
}

// A byte a row cannot take (a slider beyond 100, a feature past its states) is refused for that row;
// the rows around it take theirs.
TEST_F(FaceMoldPresets, ABytePastItsRowsValuesIsRefusedForThatRowOnly) {
    info->gender = 0;
    for (int8_t& s : info->sliders) s = 50;
    FE_CrAP_Head_Start_Asset_t preset{};
    std::memset(preset.rows, 30, sizeof preset.rows);
    // Male face-and-head list starts at byte 14 + 12 + 8 = 34: fullness (slider 0), then slider 1.
    preset.rows[34] = 200;
    DiagCapture diag;
    editor().ApplyHeadStartPreset(&preset);
    EXPECT_EQ(info->sliders[0], 50) << "200 would be stored as -56";
    EXPECT_EQ(info->sliders[1], 30);
    EXPECT_TRUE(diag.contains("preset byte 34 (200)"));

    info->gender = 1;
    std::memset(info->toggles, 0, sizeof info->toggles);
    FE_CrAP_Head_Start_Asset_t hers{};
    // Her chin-and-jaw list starts at byte 10 + 15 + 7 + 6 + 15 + 9 + 8 = 70; chin detail 1 is row 3,
    // chin detail 2 row 4 (three states).
    hers.rows[73] = 3;
    hers.rows[74] = 3;
    editor().ApplyHeadStartPreset(&hers);
    EXPECT_EQ(info->toggles[2], 3) << "chin detail 1 has four states";
    EXPECT_EQ(info->toggles[3], 0) << "chin detail 2 has three";
}

// Asset rows of a preset join one request group of the part loader, started once behind a fade when the
// golfer is ready and the loader idle.
TEST_F(FaceMoldPresets, APresetsItemsGoToTheLoaderAsOneGroup) {
    Load({CrAPItem("Crop", 3, "", 17, 0, 2), CrAPItem("Mane", 3, "", 17, 0, 2), CrAPItem("Arch", 16, "", 21, 0, 2),
          CrAPItem("Bushy", 16, "", 21, 0, 2)});
    ShowBareViewerGolfer();
    FE_gCharRenderMgr->currentSlot->ready = 1;
    info->gender = 1;
    FE_CrAP_Head_Start_Asset_t preset{};
    preset.rows[0] = 1;   // hair: the second entry
    preset.rows[25] = 1;  // brow row 0 (after 10 hair-and-skin and 15 eye rows): the second entry
    editor().ApplyHeadStartPreset(&preset);
    const FECrAPLoader& loader = *FECrAPLoader::GetInstance();
    EXPECT_EQ(Group(), (std::vector<std::array<int32_t, 2>>{{3, 1}, {16, 1}}));
    EXPECT_EQ(loader.state, FECrAPLoader::kAccepted);
    FE_gCharRenderMgr->currentSlot->ready = 0;
}

// A preset number is checked against the records the loaded chunk holds (its size / 100): with two
// records loaded, numbers 0 and 1 are there and 2 is not.
TEST_F(FaceMoldPresets, APresetNumberBeyondTheLoadedRecordsIsRefused) {
    std::vector<uint8_t> two(200, 0);
    two[100] = 42;
    FE_CrAP_LoadHeadStartFromStream(CrAPTestChunk(FourCC("CR_H"), two));
    ASSERT_NE(UIFaceMold::HeadStartPresetRecord(1), nullptr);
    EXPECT_EQ(UIFaceMold::HeadStartPresetRecord(1)->rows[0], 42);
    DiagCapture diag;
    EXPECT_EQ(UIFaceMold::HeadStartPresetRecord(2), nullptr);
    EXPECT_EQ(UIFaceMold::HeadStartPresetRecord(-1), nullptr);
    EXPECT_TRUE(diag.contains("no head-start preset 2 in the preset data"));
}

// The sample disc's catalogue carries the 120 presets of its head-start source; every preset names
// bytes of its own gender's rows, and no two age brackets of a gender are the same.
TEST_F(FaceMoldPresets, TheSampleDiscCarriesTheHeadStartSourcesPresets) {
    const std::string data = std::string(KORVO_SOURCE_DIR) + "/data";
    std::vector<crapw::HeadStartRecord> presets;
    std::string error;
    ASSERT_TRUE(crapw::ReadHeadStartSource(data + "/crap/headstart.txt", &presets, &error)) << error;
    std::vector<gcb::ClientChunk> chunks;
    ASSERT_TRUE(sampledisc::CrAPCatalogue(data, 0, &chunks, &error)) << error;
    const gcb::ClientChunk* headStart = nullptr;
    for (const gcb::ClientChunk& c : chunks)
        if (c.id == FourCC("CR_H")) headStart = &c;
    ASSERT_NE(headStart, nullptr);
    ASSERT_EQ(headStart->data.size(), 12000u);
    for (size_t p = 0; p < 120; ++p) {
        EXPECT_TRUE(std::equal(presets[p].begin(), presets[p].end(), headStart->data.begin() + long(p * 100))) << p;
        const bool female = p >= 60;
        // Bytes past the gender's rows stay 0.
        for (int32_t b = FMPresetByteCount(female); b < kFMPresetBytes; ++b) EXPECT_EQ(presets[p][size_t(b)], 0) << p;
    }
    for (size_t g = 0; g < 2; ++g)
        for (size_t a = 0; a < 5; ++a)
            for (size_t b = a + 1; b < 5; ++b)
                EXPECT_NE(presets[g * 60 + a * 12], presets[g * 60 + b * 12]) << "gender " << g << " brackets " << a << b;
}


// The sample disc's own catalogue, as its stream delivers it: every one of the 120 presets of its head-start
// source fits the rows the editor builds from that catalogue for the preset's gender (an asset row lists
// the first subcategory's unlocked entries, so an item in a second subcategory, or one locked for a new
// golfer, would put a preset byte beyond its row).
TEST_F(FaceMoldPresets, EverySamplePresetFitsTheRowsOfTheSampleCatalogue) {
    std::vector<crapw::HeadStartRecord> presets;
    std::string error;
    ASSERT_TRUE(crapw::ReadHeadStartSource(std::string(KORVO_SOURCE_DIR) + "/data/crap/headstart.txt", &presets,
                                           &error))
        << error;
    LoadSampleCatalogue();
    ASSERT_FALSE(HasFatalFailure());
    ShowBareViewerGolfer();
    ASSERT_EQ(presets.size(), 120u);
    for (size_t p = 0; p < presets.size(); ++p) {
        SCOPED_TRACE(p);
        const signed char gender = p >= 60 ? 1 : 0;
        info->gender = static_cast<uint8_t>(gender);
        FE_CrAPDBMgr()->SetCurrentGender(gender);
        profile->InitCrAPItemBitArrays();
        FE_CrAP_Head_Start_Asset_t preset{};
        std::copy(presets[p].begin(), presets[p].end(), preset.rows);
        DiagCapture diag;
        editor().ApplyHeadStartPreset(&preset);
        for (const std::string& line : diag.lines()) EXPECT_EQ(line.find("beyond"), std::string::npos) << line;
    }
}

// The quick golfer is dressed in the first shirt, trousers and shoes a new golfer may take: the sample
// catalogue has one of each that is neither locked nor above the new golfer's levels, also for a profile
// whose item bits were set before the catalogue was loaded (the main menu's new golfer owns nothing yet).
TEST_F(FaceMoldPresets, TheSampleCatalogueHasADefaultShirtTrousersAndShoesForANewGolfer) {
    std::memset(info->ownedBits, 0, sizeof info->ownedBits);
    LoadSampleCatalogue();
    ASSERT_FALSE(HasFatalFailure());
    editor().mNewUser = 1;
    for (const auto& [category, name] : {std::pair<short, const char*>{1, "Polo"}, {2, "Chinos"}, {7, "Spikes"}}) {
        const long asset = editor().GetBestDefaultProshopAssetIDOfCategory(category);
        char text[64] = {};
        if (asset >= 0) FE_CrAPDBMgr()->GetAssetNameFromAssetID(static_cast<int>(asset), text, sizeof text);
        EXPECT_STREQ(text, name) << "category " << category;
    }
    editor().mNewUser = 0;
}

}  // namespace
