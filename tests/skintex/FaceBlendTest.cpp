// The face blender: the quiet-frame countdown, the shadow state, outputs it must not write, the rule-file
// limit, a blend from a source texture of the face data into a CMPR output, defaults and random faces.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPVitals.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/LogoDesign.h"
#include "createplayer/Preset.h"
#include "character/FaceBlend.h"
#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "graphics/DynTex.h"
#include "graphics/TXRFile.h"
#include "platform/gx/TexCodec.h"
#include "tests/support/ProfileSetup.h"
#include "tests/texcomp/TexCompFixture.h"
#include "tools/writers/TxrWriter.h"

namespace {

using namespace texcomp_test;

// These are int8_t because Tex and AddOutput take the format that way; the encoder and decoder
// calls below use gxtex::kCMPR instead. The 5 also appears in the text of an expected diagnostic.
constexpr int8_t kCMPR = 14, kRGB5A3 = 5;

// The file gets one slider with a single key at 0.0, so the slider reads 0 until a test sets it.
// It has no BlendRule, yet a blend made from it still counts in BlendsRun, which is enough for the
// countdown and skipping tests.
txrw::File SliderFile(const std::string& name, const std::string& slider) {
    txrw::File f;
    f.name = name;
    f.records.push_back(txrw::SliderRule{"s", slider, {txrw::SliderKey{0.0f, "", {}, {}}}});
    return f;
}

class FaceBlendTest : public TexCompTest {
protected:
    void SetUp() override {
        TexCompTest::SetUp();
        dyn = std::make_unique<DynTex>(Allocator::currentAlloc, 2048);
        target = dyn->Create(16, 1 << 18, 0, 0, 0);
        // A fatal failure in SetUp keeps the test body from running, so the tests use target
        // without checking it again.
        ASSERT_NE(target, nullptr);
        FE_CrAP_VitalsModuleInit();
    }
    void TearDown() override {
        FE_CrAP_VitalsModuleClose();
        // The blender was built on raw pointers to the pool and the target group, so it goes
        // first. The group is then given back to the pool that made it, and the pool goes last.
        blender.reset();
        dyn->Free(target);
        dyn.reset();
        TexCompTest::TearDown();
    }
    // An output texture of the target group, its data cleared.
    void AddOutput(const char* name, int8_t format, uint16_t w, uint16_t h) {
        outputs.Add(Tex(name, format, w, h, {0}));
        // Four bytes a pixel is more than either format needs: an 8 x 8 texture gets 256 bytes,
        // against 32 in CMPR and 128 in RGB5A3.
        std::vector<uint8_t> zero(size_t(w) * h * 4, 0);
        // A fatal assertion in a helper leaves only the helper. The test goes on, but is marked as
        // failed.
        ASSERT_GE(dyn->AddTexture(target, &outputs.textures.back(), nullptr, zero.data(), nullptr, nullptr, 0), 0);
    }
    // Rule files read from writer-made images, and one blend-table entry per (output, file) pair.
    void Build(const std::vector<txrw::File>& files, const std::vector<std::pair<std::string, std::string>>& table) {
        // Call this after the AddOutput calls, as the tests do, and before using blender, which
        // stays null until the end of Build. A second call would replace the rule files while the
        // old blender still exists.
        rules.reset(new TXRFile[files.size()]);
        images.clear();
        for (size_t i = 0; i < files.size(); ++i) {
            images.push_back(txrw::WriteTxr(files[i]));
            // The images are kept in a member, so a pointer into them stays good for the whole
            // test. Growing the outer vector moves the inner vectors, but their heap buffers stay
            // where they are.
            ASSERT_NE(rules[i].ReadFromStream(reinterpret_cast<char*>(images.back().data()), uint32_t(images.back().size())),
                      nullptr);
        }
        txuImage = txrw::WriteTxu("faceset", table);
        entries.reset(new TXUFile[1]);
        ASSERT_NE(entries[0].ReadFromStream(reinterpret_cast<char*>(txuImage.data()), uint32_t(txuImage.size())), nullptr);
        blender = std::make_unique<FaceBlend>(dyn.get(), target);
        // The file count is passed on without a cap, which lets a test give the blender more files
        // than it takes. The blender gets raw pointers to both arrays, so the fixture must keep
        // owning them.
        blender->SetRuleInfo(1, entries.get(), int32_t(files.size()), rules.get());
    }

    std::unique_ptr<DynTex> dyn;
    // Not owned by a smart pointer: the group comes from dyn->Create and must go back through
    // dyn->Free.
    DynTexGroupT* target = nullptr;
    // AddTexture is handed the address of an element in here, so the descriptors live as long as
    // the fixture.
    Source outputs;
    std::unique_ptr<TXRFile[]> rules;
    std::unique_ptr<TXUFile[]> entries;
    std::vector<std::vector<uint8_t>> images;
    std::vector<uint8_t> txuImage;
    std::unique_ptr<FaceBlend> blender;
};

TEST_F(FaceBlendTest, ASliderChangeBlendsOnTheTenthQuietFrameOnlyAndTheShadowStateStopsIt) {
    AddOutput("face", kCMPR, 8, 8);
    Build({SliderFile("faceA", "tintmrhSkinColor")}, {{"face", "faceA"}});
    blender->SetSliderValue("tintmrhSkinColor", 0.3f);
    // A change starts the count at the full number of quiet frames. Zero means that a blend is
    // due, and -1 that nothing is pending.
    EXPECT_EQ(blender->Countdown(0), kFaceBlendQuietFrames);
    for (int frame = 1; frame <= 9; ++frame) {
        blender->BlendUpdate();
        EXPECT_EQ(blender->BlendsRun(), 0) << frame;
        EXPECT_EQ(blender->Busy(), 1) << frame;
    }
    blender->BlendUpdate();
    EXPECT_EQ(blender->BlendsRun(), 1);
    EXPECT_EQ(blender->Countdown(0), -1);
    EXPECT_FLOAT_EQ(blender->GetSliderValue("tintmrhSkinColor"), 0.3f);

    // A slider no file has changes nothing; the shadow state turns pending blends into due ones but runs
    // none, now or later.
    blender->SetSliderValue("noSuchSlider", 1.0f);
    EXPECT_EQ(blender->Countdown(0), -1);
    blender->SetSliderValue("tintmrhSkinColor", 0.6f);
    // No BlendUpdate runs between the slider change and this call, so the count drops from its
    // full value to 0 in one step.
    blender->SetShadowState("mrhFcHatShadTEX", 1);
    EXPECT_EQ(blender->Countdown(0), 0);
    // Twenty frames is twice the quiet time, so a countdown that had merely been started again
    // would show up as a second blend.
    for (int frame = 0; frame < 20; ++frame) blender->BlendUpdate();
    EXPECT_EQ(blender->BlendsRun(), 1);
}

// Each refused output breaks one condition: "big" is too wide, "tall" is one 8-pixel block row
// above 256, and "colour" has the wrong format. "missing" names an output that was never added.
// "fits" sits exactly at 256 x 256 and must pass, so one blend out of five entries is counted.
TEST_F(FaceBlendTest, OutputsTheWorkTextureCannotHoldOrThatAreNotCmprAreSkipped) {
    AddOutput("big", kCMPR, 512, 8);
    AddOutput("tall", kCMPR, 8, 264);
    AddOutput("colour", kRGB5A3, 8, 8);
    AddOutput("fits", kCMPR, 256, 256);
    Build({SliderFile("faceA", "x")}, {{"big", "faceA"}, {"tall", "faceA"}, {"colour", "faceA"}, {"missing", "faceA"},
                                       {"fits", "faceA"}});
    // RunBlends goes through the table at once, so neither a slider change nor any BlendUpdate
    // frames are needed.
    blender->RunBlends(0);
    EXPECT_EQ(blender->BlendsRun(), 1);
    EXPECT_TRUE(diag.contains("output \"big\" of 512 x 8"));
    EXPECT_TRUE(diag.contains("output \"tall\" of 8 x 264"));
    EXPECT_TRUE(diag.contains("output \"colour\" of 8 x 8 in format 5"));
}

TEST_F(FaceBlendTest, AtMostTenRuleFilesAreTaken) {
    AddOutput("face", kCMPR, 8, 8);
    std::vector<txrw::File> files;
    // All twelve files share the slider "s", so a change would reach every one of them if the
    // blender did not stop at ten.
    for (int i = 0; i < 12; ++i) files.push_back(SliderFile("f" + std::to_string(i), "s"));
    // The only table entry names the twelfth file, so the output has no maker among the ten files
    // taken.
    Build(files, {{"face", "f11"}});
    EXPECT_EQ(blender->RuleFileCount(), 10);
    EXPECT_TRUE(diag.contains("12 rule files"));
    // The eleventh and twelfth files are not the blender's: a change reaches the first ten only.
    blender->SetSliderValue("s", 0.5f);
    float v = 0.0f;
    EXPECT_TRUE(rules[9].GetSliderValue("s", v));
    EXPECT_FLOAT_EQ(v, 0.5f);
    // v still holds 0.5 from the file before. Reading 0.0 therefore proves that the call wrote v
    // and that this file kept its key's default.
    EXPECT_TRUE(rules[11].GetSliderValue("s", v));
    EXPECT_FLOAT_EQ(v, 0.0f);
    blender->RunBlends(0);
    EXPECT_EQ(blender->BlendsRun(), 0);  // its output's maker is not taken
}

TEST_F(FaceBlendTest, RunBlendsCompositesASourceOfTheFaceDataIntoTheCmprOutput) {
    AddOutput("face", kCMPR, 8, 8);
    // The face data: one 8 x 8 CMPR source of solid red at offset 0.
    std::vector<gxtex::Rgba> red(64, gxtex::Rgba{255, 0, 0, 255});
    txgw::Group g;
    txgw::AddTexture(g, "srcred", gxtex::kCMPR, 8, 8, {red});
    std::vector<uint8_t> face = g.texels;
    // The 8 x 8 CMPR level itself is only 32 bytes; the rest is zero padding. SetFaceTexture
    // receives a bare pointer, so the buffer must outlive the blend.
    face.resize(4096, 0);
    Source src;
    src.Add(Tex("srcred", kCMPR, 8, 8, {0}));

    txrw::File f;
    f.name = "faceA";
    // The names form a chain: the blend's layer asks for "source", this rule resolves it to
    // "srcred", and that texture's data lies at offset 0 of the face data.
    f.records.push_back(txrw::TexRule{"source", {{"red", "srcred"}}});
    f.records.push_back(txrw::BlendRule{"b", "", "", 0, 0, 0, 1, 1, 0, {txrw::Layer{1, 0, 0, 1, 1, "source"}}});
    Build({f}, {{"face", "faceA"}});
    // The data pointer is set before LoadTextures, the step after which srcred is expected in the
    // blender's work group.
    blender->SetFaceTexture(face.data());
    blender->LoadTextures(&src.group, -1, 0, 0, 0, 0, 0);
    EXPECT_EQ(blender->Mode(), 2);
    EXPECT_TRUE(dyn->Has(blender->WorkGroup(), Id("srcred")));
    blender->RunBlends(1);
    // This must be fatal: without a blend the output would still hold its cleared bytes, which
    // CMPR decodes as black.
    ASSERT_EQ(blender->BlendsRun(), 1);
    auto* data = static_cast<uint8_t*>(DynTexGroup_GetTextureData(target, Id("face"), 0));
    ASSERT_NE(data, nullptr);
    std::vector<gxtex::Rgba> out(64);
    gxtex::DecodeLevel(gxtex::kCMPR, data, 8, 8, nullptr, out.data());
    for (const gxtex::Rgba& p : out) {
        // The bounds leave room for small losses in compositing and in encoding to CMPR, while
        // still ruling out black or a mixed colour.
        EXPECT_GE(p.r, 240);
        EXPECT_LE(p.g, 16);
        EXPECT_LE(p.b, 16);
    }
}

// Hands an age table to the vitals block (the table stays the caller's).
void InstallAgeTable(std::vector<uint8_t>& table, int32_t count) {
    // The settings block keeps only the address of the table's bytes. Append every entry before
    // installing, since a later insert may reallocate the vector and leave the block with a stale
    // pointer.
    FE_CrAPDefaults_t* d = FE_CrAP_GetDefaultSettings();
    d->numVitals = count;
    d->vitals = reinterpret_cast<FE_CrAP_VitalsSetting_t*>(table.data());
}

// The age table: one entry per setting, its name at +28 (variant 0), one byte per age 20 bytes after it,
// the random minimum and maximum at +84 + 2 x age.
std::vector<uint8_t> AgeEntry(const char* ui, int32_t type, const char* setting, std::vector<int8_t> ages,
                              std::vector<std::pair<int8_t, int8_t>> ranges) {
    // The zero fill also ends the strings, because strlen copies them without their terminator.
    // The ui name has 16 bytes before the type at +20, and the setting name has 20 bytes before
    // the ages at +48, terminators included.
    std::vector<uint8_t> e(kFaceBlendAgeEntryBytes, 0);
    std::memcpy(e.data() + 4, ui, std::strlen(ui));
    std::memcpy(e.data() + 20, &type, 4);
    std::memcpy(e.data() + 28, setting, std::strlen(setting));
    // Ages run from +48 and ranges from +84, so more than 36 ages would overwrite the first range.
    // An age of -1 is stored as the byte 0xFF.
    for (size_t a = 0; a < ages.size(); ++a) e[48 + a] = uint8_t(ages[a]);
    for (size_t a = 0; a < ranges.size(); ++a) {
        e[84 + 2 * a] = uint8_t(ranges[a].first);
        e[85 + 2 * a] = uint8_t(ranges[a].second);
    }
    return e;
}

TEST_F(FaceBlendTest, DefaultsByAgeSetValuedSlidersEverywhereAndTellTheEditor) {
    AddOutput("face", kCMPR, 8, 8);
    txrw::File a = SliderFile("faceA", "blendWrinkle");
    a.records.push_back(txrw::SliderRule{"t", "blendMole", {txrw::SliderKey{0.0f, "", {}, {}}}});
    // faceB is in no table entry, yet its slider must change too: defaults go to every rule file
    // taken, not just to those that make an output.
    Build({a, SliderFile("faceB", "blendWrinkle")}, {{"face", "faceA"}});
    std::vector<uint8_t> table = AgeEntry("bag darkness", kFaceBlendTypeSlider, "blendWrinkle", {10, 40}, {});
    std::vector<uint8_t> mole = AgeEntry("Moles", kFaceBlendTypeSlider, "blendMole", {-1, -1}, {});
    table.insert(table.end(), mole.begin(), mole.end());
    InstallAgeTable(table, 2);
    ResetProfile(0);
    USERMgr()->SetCurrentPlayer(0);
    CrAPInfo_t* info = GetCurrentUserInfo()->GetCrAPInfo();
    // The mole slider is moved away from 0 first, so the later reading of 0.0 shows that the
    // defaults were restored before the ages were applied.
    blender->SetSliderValue("blendMole", 0.7f);
    // Age 1 selects the second age byte of each entry: 40 becomes 0.4 for the wrinkle slider, and
    // -1 sets nothing for the mole.
    blender->SetDefaultByAge(1, 0);
    EXPECT_FLOAT_EQ(blender->GetSliderValue("blendWrinkle"), 0.4f);
    float v = 0.0f;
    EXPECT_TRUE(rules[1].GetSliderValue("blendWrinkle", v));
    EXPECT_FLOAT_EQ(v, 0.4f);
    // An age byte of -1 leaves the slider as the file's defaults made it.
    EXPECT_TRUE(rules[0].GetSliderValue("blendMole", v));
    EXPECT_FLOAT_EQ(v, 0.0f);
    // The editor's darkness values of the named feature take the age's percentage.
    EXPECT_EQ(info->darkness[0], 40);
    EXPECT_EQ(info->darkness[1], 40);
    // The third darkness value belongs to no feature in this table and must not take the 40.
    EXPECT_EQ(info->darkness[2], 100);
    // The slider change above had started a full countdown. Applying defaults makes the blend due
    // without the quiet frames.
    EXPECT_EQ(blender->Countdown(0), 0);
}

TEST_F(FaceBlendTest, ARandomFaceSplitsTheFrecklesAndRepeatsFromTheSameSeed) {
    AddOutput("face", kCMPR, 8, 8);
    txrw::File a = SliderFile("faceA", "blendmrhFcFreckL");
    a.records.push_back(txrw::SliderRule{"h", "blendmrhFcFreckH", {txrw::SliderKey{0.0f, "", {}, {}}}});
    a.records.push_back(txrw::SliderRule{"m", "blendMole", {txrw::SliderKey{0.0f, "", {}, {}}}});
    Build({a}, {{"face", "faceA"}});
    // D is exactly 0.5 for the freckles (minimum = maximum = 50); the moles are drawn in [0.2, 0.8).
    std::vector<uint8_t> table = AgeEntry("Freckles", kFaceBlendTypeSlider, "blendmrhFcFreckL", {}, {{50, 50}});
    std::vector<uint8_t> mole = AgeEntry("Moles", kFaceBlendTypeSlider, "blendMole", {}, {{20, 80}});
    table.insert(table.end(), mole.begin(), mole.end());
    InstallAgeTable(table, 2);

    // Randomize draws from the cosmetic random stream, so setting its seed makes the draws
    // repeatable.
    Misc_SetSeedFunc(RANDOM_COSMETIC, 1234);
    blender->Randomize(0);
    EXPECT_FLOAT_EQ(blender->GetSliderValue("blendmrhFcFreckL"), 1.0f);
    // The table names only the L slider. The H slider gets its value from the split of D: 0.5
    // gives 1.0 for L and 0.0 for H.
    EXPECT_FLOAT_EQ(blender->GetSliderValue("blendmrhFcFreckH"), 0.0f);
    const float mole1 = blender->GetSliderValue("blendMole");
    EXPECT_GE(mole1, 0.2f);
    EXPECT_LT(mole1, 0.8f);
    Misc_SetSeedFunc(RANDOM_COSMETIC, 1234);
    // Clearing the slider makes sure that the match below comes from a new draw, not from the
    // value left by the first run.
    blender->SetSliderValue("blendMole", 0.0f);
    blender->Randomize(0);
    EXPECT_FLOAT_EQ(blender->GetSliderValue("blendMole"), mole1);
}

TEST(FaceBlendValues, FreckleSplitAndSkinColourBands) {
    struct Case {
        // Below 0.5 the low value is 2d and the high value is -1. From 0.5 on the low value stays
        // at 1 and the high value is 2d - 1, so 0.75 gives 1.0 and 0.5.
        float d, low, high;
    } freckles[] = {{0.0f, 0.0f, -1.0f}, {0.25f, 0.5f, -1.0f}, {0.5f, 1.0f, 0.0f}, {0.75f, 1.0f, 0.5f}};
    for (const Case& c : freckles) {
        // 9 is not a possible result, so an output left unwritten fails the comparison.
        float low = 9, high = 9;
        FaceBlend::FreckleValues(c.d, &low, &high);
        EXPECT_FLOAT_EQ(low, c.low) << c.d;
        EXPECT_FLOAT_EQ(high, c.high) << c.d;
    }
    struct Band {
        // With r at 1 the colour reaches 0.25 for d below 0.3, 0.5 from 0.3 and 1.0 from 0.4. With
        // r at 0 it is 0.25 in both upper bands. The cases at 0.29, 0.3, 0.39 and 0.4 pin the band
        // edges.
        float d, r, colour;
    } bands[] = {{0.29f, 1.0f, 0.25f}, {0.3f, 0.0f, 0.25f}, {0.39f, 1.0f, 0.5f}, {0.4f, 1.0f, 1.0f}, {0.9f, 0.0f, 0.25f}};
    for (const Band& b : bands) EXPECT_FLOAT_EQ(FaceBlend::RandomSkinColour(b.d, b.r), b.colour) << b.d;
}

}  // namespace
