// The text measurer "futl": a movie writes "ss" and reads the size the text takes in the help box's text
// field from "sw", "sh" and "snl".
#include <cstring>
#include <optional>
#include <string>

#include "graphics/TextureGroupManager.h"
#include "tests/uidraw/UiDrawFixture.h"
#include "tools/writers/ZfxWriter.h"
#include "ui/UIFlashUtilities.h"
#include "uiruntime/LoadZFX.h"
#include "uiruntime/ZifDrawText.h"

namespace {

// Checks that writing a text to gUIFlashUtilities measures it in a text field of a loaded movie
// and leaves width, height and line count to be read back as variables. SetUp adds the box font,
// then builds in memory a movie whose nested clips lead to that field. The movie's bytes stay
// allocated until the base fixture has been torn down.
class FlashUtilities : public UiDrawTest {
protected:
    void SetUp() override {
        DisplaySetUpOnce();
        TG_vInitModule();
        UiDrawTest::SetUp();
        ASSERT_EQ(AddBox(), 0);
        LoadMovie();
    }
    void TearDown() override {
        UiDrawTest::TearDown();
        delete[] block;
        TG_vCloseModule();
    }
    // The help box: iTbox.helpText.txt0, a 40-unit wide wrapped field in the box font at 16 points.
    void LoadMovie() {
        using namespace zfxw;
        Movie m;
        m.characters.resize(5);
        m.characters[1] = Font("Korvo Box", {});
        Character field = TextField(std::string("AB"), std::nullopt, 1);
        field.bounds[2] = 40;
        field.bounds[3] = 100;
        const float size = 16.0f;
        // The layout word holds the bits of the float, so the size is copied in as bytes and not
        // converted to an integer.
        std::memcpy(&field.layout[2], &size, 4);
        field.layout[5] = 1;
        m.characters[2] = field;
        m.characters[3] = Sprite({{PlaceAt(1, 2, std::string("txt0"))}});
        m.characters[4] = Sprite({{PlaceAt(1, 3, std::string("helpText"))}});
        m.root = {{PlaceAt(1, 4, std::string("iTbox"))}, {}};
        const std::vector<uint8_t> bytes = WriteMovieContainer("help", m);
        block = new (QV::golf) uint8_t[bytes.size() + 4];
        std::memcpy(block, bytes.data(), bytes.size());
        int32_t slot = -1;
        ASSERT_TRUE(LoadZFXFromBinary(block, int32_t(bytes.size()), slot, true));
        ZIF_vUpdate(20);
    }
    static int32_t Read(const char* name) {
        ZifExternValue v;
        EXPECT_TRUE(gUIFlashUtilities.GetExternVariable(name, v));
        return v.i;
    }
    uint8_t* block = nullptr;
};

TEST_F(FlashUtilities, EveryWriteOfTheTextMeasuresItInTheHelpField) {
    gUIFlashUtilities.SetExternVariable("ss", "AA AA");
    EXPECT_EQ(Read("snl"), 2);
    // Unbroken, the text would measure 39, too wide for a 40-unit field, so it breaks at the
    // space. Each line is then the pen start of 2, one advance of 8, a right edge of 7 and 2 more,
    // which gives 19.
    EXPECT_EQ(Read("sw"), 19);
    EXPECT_EQ(Read("sh"), 32);
    // The same text again is measured again.
    gUIFlashUtilities.mWidth = gUIFlashUtilities.mHeight = gUIFlashUtilities.mLines = -1;
    // The three -1 values would show up in the reads below if this write skipped the measuring.
    gUIFlashUtilities.SetExternVariable("ss", "AA AA");
    EXPECT_EQ(Read("sw"), 19);
    EXPECT_EQ(Read("snl"), 2);
}

TEST_F(FlashUtilities, ALongTextIsMeasuredAsItsFirstThirtyOneCharacters) {
    const std::string forty = "A A A A A A A A A A A A A A A A A A A A ";
    int32_t w = 0, h = 0, lines = 0;
    // The direct measurement supplies the expected sizes; the first 31 characters end with the
    // sixteenth of the twenty letters.
    ASSERT_EQ(ff->MeasureTextSize(kUIFlashMeasureField, forty.substr(0, 31).c_str(), w, h, lines), 1);
    gUIFlashUtilities.SetExternVariable("ss", forty.c_str());
    EXPECT_EQ(std::strlen(gUIFlashUtilities.mText.c_str()), 31u);
    EXPECT_EQ(Read("sw"), w);
    EXPECT_EQ(Read("sh"), h);
    EXPECT_EQ(Read("snl"), lines);
}

}  // namespace
