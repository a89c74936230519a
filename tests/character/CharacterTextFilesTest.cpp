// The light-block and character-image text readers.
#include <string>

#include "character/CharacterTextFiles.h"
#include "tests/character/CharacterFixture.h"

namespace {

// Feeds short texts to the two character text readers and checks the values stored, the count
// returned and the diagnostics logged. Both readers take a pointer and a byte count, and skip what
// they cannot use instead of giving up on the rest. This helper passes a text's whole size; the
// cut-off case calls the reader directly with a smaller one.
int32_t Lights(const std::string& text, TCharacterLightS* out, int32_t max) {
    return Character_LoadLightingFromFile(text.data(), static_cast<uint32_t>(text.size()), out, max);
}

TEST(CharacterTextFiles, LightBlocksFillOneRecordEach) {
    TCharacterLightS lights[3];
    // The second block never names Green, so this 7 survives unless the reader clears the record
    // first.
    lights[1].Tint[1] = 7.0f;
    DiagCapture diag;
    const std::string text =
        "# course one # { Red 1 Green 0.5 Blue 0.25 Ambient 2 Bounce 3 FillRight 4 FillLeft 5 Key 6 KeySpec 7 }\n"
        "Red 9\n"
        "{ Blue 0.75 Sparkle 1 Key x }";
    ASSERT_EQ(Lights(text, lights, 3), 2);
    const TCharacterLightS& a = lights[0];
    EXPECT_EQ(a.Tint[0], 1.0f);
    EXPECT_EQ(a.Tint[1], 0.5f);
    EXPECT_EQ(a.Tint[2], 0.25f);
    // No command in the text sets this field; the reader fills in 1 itself.
    EXPECT_EQ(a.fUnused, 1.0f);
    EXPECT_EQ(a.fAmbientScale, 2.0f);
    // The intensities are numbered against the order of the commands: Bounce goes to 3, FillRight
    // to 2, FillLeft to 1 and Key to 0.
    EXPECT_EQ(a.fIntensity3, 3.0f);
    EXPECT_EQ(a.fIntensity2, 4.0f);
    EXPECT_EQ(a.fIntensity1, 5.0f);
    EXPECT_EQ(a.fIntensity0, 6.0f);
    EXPECT_EQ(a.fFactor0, 7.0f);
    const TCharacterLightS& b = lights[1];
    EXPECT_EQ(b.Tint[0], 0.0f) << "a block starts from zero; the Red outside a block went nowhere";
    EXPECT_EQ(b.Tint[1], 0.0f);
    EXPECT_EQ(b.Tint[2], 0.75f);
    EXPECT_EQ(b.fIntensity0, 0.0f);
    EXPECT_TRUE(diag.contains("outside a light block"));
    EXPECT_TRUE(diag.contains("\"Sparkle\" is not a light command"));
    EXPECT_TRUE(diag.contains("not a number"));
}

TEST(CharacterTextFiles, LightBlocksStopAtTheRecordsGiven) {
    std::string text;
    // Block i holds Red i, so a record's first tint tells which block filled it.
    for (int i = 0; i < 200; ++i) text += "{ Red " + std::to_string(i) + " } ";
    std::vector<TCharacterLightS> lights(200);
    DiagCapture diag;
    EXPECT_EQ(Lights(text, lights.data(), 2), 2);
    EXPECT_EQ(lights[1].Tint[0], 1.0f);
    EXPECT_EQ(lights[2].Tint[0], 0.0f) << "nothing past the records given";
    EXPECT_EQ(Lights(text, lights.data(), 200), kCharacterTextLights) << "never more than 155";
    EXPECT_EQ(Lights("", lights.data(), 2), 0);
    // The text's size bounds the read: a block cut off by it still counts what it read.
    const std::string cut = "{ Red 3 Green 4";
    // Nine bytes end at "{ Red 3 G", so Red is read, Green never is, and the unclosed block counts
    // as one.
    EXPECT_EQ(Character_LoadLightingFromFile(cut.data(), 9, lights.data(), 2), 1);
    EXPECT_EQ(lights[0].Tint[0], 3.0f);
    EXPECT_EQ(lights[0].Tint[1], 0.0f);
}

TEST(CharacterTextFiles, TheCharacterImageReadsEachValue) {
    CharacterImage_t image{};
    image.hand = 5.0f;
    const std::string text = "eyeScale 1.5 GloveSwap 1 PantsFlap 0.5 SleeveFlap 0.25 SleeveDrop 0.125 "
                             "BreastAnimRate 2 HairAnimRate 3 HeightScale 1.05 Hand";
    DiagCapture diag;
    // Eight commands have a number; the trailing Hand is not counted. The first command starts
    // with a small letter here and a capital below, and both spellings are accepted.
    EXPECT_EQ(Character_LoadCharacterImage(text.data(), uint32_t(text.size()), &image), 8);
    EXPECT_EQ(image.eyeScale, 1.5f);
    EXPECT_EQ(image.gloveSwap, 1.0f);
    EXPECT_EQ(image.pantsFlap, 0.5f);
    EXPECT_EQ(image.sleeveFlap, 0.25f);
    EXPECT_EQ(image.sleeveDrop, 0.125f);
    EXPECT_EQ(image.breastAnimRate, 2.0f);
    EXPECT_EQ(image.hairAnimRate, 3.0f);
    EXPECT_EQ(image.heightScale, 1.05f);
    EXPECT_EQ(image.hand, 5.0f) << "a command without its number leaves the value";
    EXPECT_TRUE(diag.contains("\"Hand\" has no number"));
    const std::string other = "EyeScale 2";
    EXPECT_EQ(Character_LoadCharacterImage(other.data(), uint32_t(other.size()), &image), 1);
    EXPECT_EQ(image.eyeScale, 2.0f);
}

}  // namespace
