// The editor's unbound option rows: the basics setters (age, height, gender, handedness, difficulty and
// its warning), the skin-tone swatches, the randomise list and actions, and the random button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "character/Character.h"
#include "character/FaceBlend.h"
#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/LogoDesign.h"
#include "customise/UIFaceMold.h"
#include "frontend/FrontEndMovie.h"
#include "graphics/TXRFile.h"
#include "savegame/MemCardDialogs.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/TxrWriter.h"
#include "ui/UIMenuVert.h"
#include "uiruntime/ZifAPI.h"

namespace {

// The toggle menu's live items: its array holds a 32-bit address, so they live in the program's globals.
UIMenuToggleItem gLive[32];

struct Swatch {
    std::string path;
    float red;
};
std::vector<Swatch> gSwatches;
int gSwatchesReady = 1000;  // swatches the movie has before one is missing
int RecordSwatch(const char* path, float red, float, float) {
    if (static_cast<int>(gSwatches.size()) >= gSwatchesReady) return 0;
    gSwatches.push_back({path, red});
    return 1;
}

class FaceMoldOptions : public CrAPProfileTest {
protected:
    void SetUp() override {
        CrAPProfileTest::SetUp();
        editor().mNewUser = 0;
        editor().mGroupPartRequests = 0;
        for (int8_t& s : info->sliders) s = 50;
        gSwatches.clear();
        gSwatchesReady = 1000;
        UIFaceMold::sSwatchWriter = &RecordSwatch;
    }
    void TearDown() override {
        UIFaceMold::sSwatchWriter = &ZifSetColor;
        CloseToggleMenu();
        editor().mGroupPartRequests = 0;
        CrAPProfileTest::TearDown();
    }
    static UIFaceMold& editor() { return gUIFaceMold; }
    // The toggle menu shown with `count` items, each with the value of the editor's row.
    static void ShowToggleMenu(int32_t count) {
        std::fill(std::begin(gLive), std::end(gLive), UIMenuToggleItem{});
        for (int32_t i = 0; i < count && i < editor().mNumToggleItems; ++i) {
            gLive[i].value = editor().mToggleItems[i].initialValue;
            gLive[i].optionCount = editor().mToggleItems[i].valueCount;
        }
        gUIMenuToggle.mItems.data = gLive;
        gUIMenuToggle.mItems.count = count;
        gUIMenuToggle.mDepth = 1;
    }
    static void CloseToggleMenu() {
        gUIMenuToggle.mDepth = 0;
        gUIMenuToggle.mItems.data = nullptr;
        gUIMenuToggle.mItems.count = 0;
    }
};

TEST_F(FaceMoldOptions, AgeAndHeightSettersAndTheirTexts) {
    struct Age {
        int32_t value, age;
    } ages[] = {{0, 8}, {72, 80}};
    for (const Age& a : ages) {
        FM_SetAge(a.value);
        EXPECT_EQ(int(info->age), a.age);
        EXPECT_EQ(info->ageByte11, 11);
        EXPECT_EQ(info->ageByte30, 30);
        EXPECT_EQ(info->sliders[69], a.age);
        EXPECT_EQ(UIFaceMold::selAge, a.age);
    }
    struct Height {
        int32_t value;
        const char* imperial;
        const char* metric;
        int8_t slider;
    } heights[] = {{0, "5'0\"", "150 cm", 0}, {12, "6'0\"", "180 cm", 50}, {24, "7'0\"", "210 cm", 100},
                   {5, "5'5\"", "162 cm", 20}};
    for (const Height& h : heights) {
        char text[32];
        UIFaceMold::FormatHeight(h.value, false, text, sizeof text);
        EXPECT_STREQ(text, h.imperial);
        UIFaceMold::FormatHeight(h.value, true, text, sizeof text);
        EXPECT_STREQ(text, h.metric);
        FM_SetHeight(h.value);
        EXPECT_EQ(info->sliders[62], h.slider) << h.value;
    }
    UIFaceMold::selAge = 0;
}

TEST_F(FaceMoldOptions, GenderAndHandednessFollowTheirRows) {
    ChangedGender(1, 1);
    EXPECT_EQ(info->gender, 1);
    EXPECT_EQ(FE_CrAPDB::gFE_CrAPDB->currentGender, 1);
    ChangedGender(1, 0);
    EXPECT_EQ(info->gender, 0);
    EXPECT_EQ(FE_CrAPDB::gFE_CrAPDB->currentGender, 0);
    ChangedHandedness(4, 1);
    EXPECT_EQ(info->leftHanded, 1);
    ChangedHandedness(4, 0);
    EXPECT_EQ(info->leftHanded, 0);
    SetSkinColor(7);
    EXPECT_EQ(sFE_CrAP_SkinToneIndex, 7);
    sFE_CrAP_SkinToneIndex = 0;
}

// The tone row's five swatches show the chosen tone in the middle and two each side, wrapping round.
TEST_F(FaceMoldOptions, SkinSwatchesWrapRoundTheTenTones) {
    struct Case {
        int32_t tone;
        int32_t shown[5];
    } cases[] = {{0, {8, 9, 0, 1, 2}}, {9, {7, 8, 9, 0, 1}}, {4, {2, 3, 4, 5, 6}}};
    editor().mNumToggleItems = 0;
    ShowToggleMenu(3);
    editor().mSkinItemIndex = 2;
    for (const Case& c : cases) {
        gSwatches.clear();
        gLive[2].value = c.tone;
        EXPECT_EQ(editor().SkinUpdateThread(), 1);
        ASSERT_EQ(gSwatches.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(gSwatches[size_t(i)].path, "/mtgl/mtgl/menu/m2/colPik/m" + std::to_string(i) + "/fil/_width");
            EXPECT_FLOAT_EQ(gSwatches[size_t(i)].red, SkinTone[c.shown[i]].red) << "tone " << c.tone << " swatch " << i;
        }
    }
    // The ten tones as the loader reads them: the lightest and darkest ends.
    EXPECT_EQ(SkinTone[0].colourPercent, 0);
    EXPECT_EQ(SkinTone[0].temperaturePercent, 50);
    EXPECT_EQ(SkinTone[9].colourPercent, 100);
    EXPECT_EQ(SkinTone[9].temperaturePercent, 100);
}

// A swatch the movie has not loaded yet makes the callback start over next frame; once the list is
// closed the callback ends instead of running every frame.
TEST_F(FaceMoldOptions, TheSwatchCallbackWaitsForItsClipsAndEndsWithTheList) {
    editor().mNumToggleItems = 0;
    ShowToggleMenu(3);
    editor().mSkinItemIndex = 2;
    gSwatchesReady = 2;
    EXPECT_EQ(editor().SkinUpdateThread(), 0);
    EXPECT_EQ(gSwatches.size(), 2u);
    gSwatches.clear();
    gSwatchesReady = 1000;
    EXPECT_EQ(editor().SkinUpdateThread(), 1);
    EXPECT_EQ(gSwatches.size(), 5u) << "all five, from the first";

    gSwatches.clear();
    CloseToggleMenu();
    EXPECT_EQ(editor().SkinUpdateThread(), 1);
    EXPECT_TRUE(gSwatches.empty());
    // A row past the shown items is refused the same way.
    ShowToggleMenu(2);
    DiagCapture diag;
    EXPECT_EQ(editor().SkinUpdateThread(), 1);
    EXPECT_TRUE(gSwatches.empty());
    EXPECT_TRUE(diag.contains("holds 2 items; item 2 is not there"));
}

// The difficulty warning shows once per visit of the basics list; "No" puts the row back to 0, and the
// accept's setter with 0 then changes no difficulty setting.
TEST_F(FaceMoldOptions, TheCancelledDifficultyWarningLeavesEveryDifficultyAlone) {
    editor().mNumToggleItems = 0;
    ShowToggleMenu(6);
    editor().mDiffWarningShown = 0;
    gUIMemCardMenuPopup.mShown = 1;  // already up: the popup only takes the texts and callbacks
    gUIMemCardMenuPopup.mCallbacks[0] = nullptr;
    GLOBALS_SetMasterSliderVal(0, 1);
    gLive[5].value = 3;
    ChangedDifficulty(5, 3);
    EXPECT_EQ(editor().mDiffItemIndex, 5);
    EXPECT_EQ(editor().mDiffWarningShown, 1);
    EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, "UI_GlobDiffWarn");
    EXPECT_EQ(gUIMemCardMenuPopup.mNumChoices, 2);
    ASSERT_EQ(gUIMemCardMenuPopup.mCallbacks[0], &_CancelDiffChange);
    EXPECT_EQ(gUIMemCardMenuPopup.mCallbacks[1], nullptr);

    gUIMemCardMenuPopup.mCallbacks[0]();
    EXPECT_EQ(gLive[5].value, 0);
    FM_SetDifficulty(gLive[5].value);
    EXPECT_EQ(GLOBALS_GetMasterSliderVal(0), 1) << "value 0 changes nothing";

    // A second change in the same visit asks nothing.
    gUIMemCardMenuPopup.mCallbacks[0] = nullptr;
    ChangedDifficulty(5, 2);
    EXPECT_EQ(gUIMemCardMenuPopup.mCallbacks[0], nullptr);
    FM_SetDifficulty(3);
    EXPECT_EQ(GLOBALS_GetMasterSliderVal(0), 2) << "values 1-4 apply master level value - 1";
    gUIMemCardMenuPopup.mShown = 0;

    // The row the warning named is no longer shown: the cancel changes nothing.
    ShowToggleMenu(3);
    DiagCapture diag;
    _CancelDiffChange();
    EXPECT_TRUE(diag.contains("holds 3 items; item 5 is not there"));
}

TEST_F(FaceMoldOptions, TheRandomiseListHasSixActionRowsAndNoRandomButton) {
    editor().mCanRandomize = 1;
    editor().BuildMenu_Randomize();
    ASSERT_EQ(editor().mNumToggleItems, 6);
    EXPECT_EQ(editor().mCanRandomize, 0);
    const char* labels[6] = {"UI_FMRndHead", "UI_FMRndBody", "UI_FMRndAll", "UI_FMRndHeadEX", "UI_FMRndBodyEX",
                             "UI_FMRndAllEX"};
    for (int32_t i = 0; i < 6; ++i) {
        const UIOptionRow& r = editor().mToggleItems[i];
        EXPECT_STREQ(r.labelKey.get(), labels[i]);
        EXPECT_EQ(r.id, i);
        EXPECT_EQ(r.kind, 11);
        EXPECT_EQ(r.valueCount, 1);
        EXPECT_EQ(r.textGetter.get(), &GetRandText);
    }
    // The random button does nothing on this list.
    editor().DoRandomize();
    for (int8_t s : info->sliders) EXPECT_EQ(s, 50);
}

// Randomising the body draws the body sliders 46-58 and 70 but never slider 56, the chest (59-61), the
// height, weight and age (62-69) or the face (0-45). With no vitals tables every draw is 0.
TEST_F(FaceMoldOptions, RandomisingTheBodyLeavesTheChestHeightAndAgeSliders) {
    for (long action : {1L, 4L}) {
        for (int8_t& s : info->sliders) s = 50;
        editor().DoRandMenuRandomize(action);
        for (int32_t s = 0; s < CrAPInfo_t::kNumSliders; ++s) {
            const bool drawn = (s >= 46 && s <= 58 && s != 56 && s != 50) || s == 70;
            EXPECT_EQ(info->sliders[s], drawn ? 0 : 50) << "action " << action << " slider " << s;
        }
    }
}

// The random button: every row takes count x (draw mod 100) / 100, the live items show it, and the rows'
// change functions apply it; a busy part loader stops it.
TEST_F(FaceMoldOptions, TheRandomButtonGivesEveryRowAValueOfItsRange) {
    info->gender = 0;
    editor().BuildMenu_FaceHead_ForPredef_Setup();
    ASSERT_EQ(editor().mNumToggleItems, 7);
    ShowToggleMenu(7);
    Misc_SetSeedFunc(RANDOM_COSMETIC, 1234);
    editor().DoRandomize();
    const int32_t sliders[7] = {0, 1, 43, 2, 41, 40, 42};
    bool anyMoved = false;
    for (int32_t i = 0; i < 7; ++i) {
        const int32_t v = editor().mToggleItems[i].initialValue;
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 99) << "draws mod 100 of 101 values never reach 100";
        EXPECT_EQ(gLive[i].value, v);
        EXPECT_EQ(info->sliders[sliders[i]], v);
        anyMoved = anyMoved || v != 50;
    }
    EXPECT_TRUE(anyMoved);
    EXPECT_EQ(editor().mGroupPartRequests, 0);

    for (int8_t& s : info->sliders) s = 50;
    FECrAPLoader::GetInstance()->state = FECrAPLoader::kStreaming;
    editor().DoRandomize();
    for (int8_t s : info->sliders) EXPECT_EQ(s, 50) << "a busy loader stops the fill";
    FECrAPLoader::GetInstance()->Reset();
}

// In the front end the character loader gives the golfer's skin layers the tone chosen on the basics
// list (its two percentages / 100); a fresh record starts at the middle temperature; no tone chosen (-1)
// leaves the layers as the record has them. The front end's face blender is handed the golfer's files.
TEST_F(FaceMoldOptions, TheCharacterLoaderTakesTheChosenSkinTone) {
    txrw::File f;
    f.name = "face";
    const std::vector<std::string> layers = {"tintmrhSkinColor", "tintmrhSkinTemp"};
    f.records.reserve(layers.size());
    for (const std::string& l : layers) f.records.push_back(txrw::SliderRule{"s" + l, l, {txrw::SliderKey{}}});
    std::vector<uint8_t> image = txrw::WriteTxr(f);
    FaceBlend frontEnd(nullptr, nullptr);
    FaceBlend::sFaceBlender = &frontEnd;
    struct Case {
        bool fresh;
        int32_t tone;
        float colour, temperature;
    } cases[] = {{false, 9, 1.0f, 1.0f}, {false, 0, 0.0f, 0.5f}, {false, 4, 0.5f, 0.1f},
                 {true, 9, 0.25f, 0.5f}, {false, -1, 0.25f, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tone " << c.tone << (c.fresh ? " fresh" : ""));
        auto rules = std::make_unique<TXRFile[]>(1);
        ASSERT_NE(rules[0].ReadFromStream(reinterpret_cast<char*>(image.data()), uint32_t(image.size())), nullptr);
        rules[0].SetSliderValue("tintmrhSkinColor", 0.25f);
        rules[0].SetSliderValue("tintmrhSkinTemp", 0.75f);
        TXUFile table;
        std::memcpy(table.name, "face", 5);
        static TCharacter golfer;
        golfer = TCharacter{};
        golfer.txuCount = 1;
        golfer.txuFiles = &table;
        golfer.txrCount = 1;
        golfer.txrFiles = rules.get();
        // The record holds the file's own states (so reading them back changes nothing).
        Character_SaveTXRSettings(&golfer, info);
        if (c.fresh) info->faceBlendTextures[0] = 0xFF;
        sFE_CrAP_SkinToneIndex = c.tone;
        Character_LoadTXRSettings(&golfer, info);
        float colour = -1.0f, temperature = -1.0f;
        EXPECT_TRUE(rules[0].GetSliderValue("tintmrhSkinColor", colour));
        EXPECT_TRUE(rules[0].GetSliderValue("tintmrhSkinTemp", temperature));
        EXPECT_NEAR(colour, c.colour, 0.005f) << "the record keeps a layer as a byte";
        EXPECT_NEAR(temperature, c.temperature, 0.005f);
        // The front end's blender now edits the golfer's files (mode 0: it has rule files), until the
        // golfer's files go.
        EXPECT_EQ(frontEnd.RuleFileCount(), 1);
        EXPECT_EQ(frontEnd.Mode(), 0);
        EXPECT_NEAR(frontEnd.GetSliderValue("tintmrhSkinTemp"), c.temperature, 0.005f);
        frontEnd.ForgetRuleInfo(rules.get(), &table);
        EXPECT_EQ(frontEnd.RuleFileCount(), 0);
        golfer.txuFiles = nullptr;
        golfer.txrFiles = nullptr;
    }
    FaceBlend::sFaceBlender = nullptr;
    sFE_CrAP_SkinToneIndex = 0;
}

class CallMovie : public FrontEndMovie {
public:
    void Call(const char* function, const char* target, const char* argument) override {
        lines.push_back(std::string(function) + " " + (target ? target : "-") + (argument ? std::string(" ") + argument : ""));
    }
    std::vector<std::string> lines;
};

// The logo-design rows: the shape row sets the designer's shape and plays that shape's preview frame; the
// template row takes the shape from the shape row's live value.
TEST_F(FaceMoldOptions, LogoShapeAndTemplateRowsSetTheDesignersShape) {
    static FE_LogoDesignMgr_t designer{};
    FE_LogoDesignMgr_t* const savedDesigner = gFE_LogoDesignMgr;
    FrontEndMovie* const savedMovie = gFrontEndMovie;
    CallMovie movie;
    gFrontEndMovie = &movie;
    gFE_LogoDesignMgr = &designer;
    editor().mNumToggleItems = 0;
    ShowToggleMenu(2);
    ChangeLogoShape(0, 1);
    EXPECT_EQ(designer.shape, 1);
    gLive[0].value = 0;
    ChangeLogoTemplate(1, 17);
    EXPECT_EQ(designer.shape, 0) << "the shape row's live value";
    EXPECT_EQ(movie.lines, (std::vector<std::string>{"gotoAndPlay /mtgl/mtgl/tatprev a1",
                                                      "gotoAndPlay /mtgl/mtgl/tatprev a0"}));
    gFE_LogoDesignMgr = savedDesigner;
    gFrontEndMovie = savedMovie;
}

}  // namespace
