// Measuring texts for the screens: in a text field named by a path (its font, size, box and wrapping),
// and under given settings; and the '_' list of the word wrap past its 64 entries.
#include <cstring>
#include <optional>
#include <string>

#include "graphics/TextureGroupManager.h"
#include "tests/support/DiagCapture.h"
#include "tests/uidraw/UiDrawFixture.h"
#include "tools/writers/ZfxWriter.h"
#include "uiruntime/LoadZFX.h"
#include "uiruntime/ZifDrawText.h"

namespace {

class TextMeasure : public UiDrawTest {
protected:
    void SetUp() override {
        DisplaySetUpOnce();  // the heaps before the texture groups take memory
        TG_vInitModule();
        UiDrawTest::SetUp();
        ASSERT_EQ(AddBox(), 0);
    }
    void TearDown() override {
        UiDrawTest::TearDown();  // unlinks the movie in place before its block goes
        delete[] block;
        TG_vCloseModule();
    }
    // A movie placing a text field "t" in the box font (200 x 100 box, 16 points, wrapped) and a sprite "s".
    void LoadMovie() {
        using namespace zfxw;
        Movie m;
        m.characters.resize(4);
        m.characters[1] = Font("Korvo Box", {});
        Character field = TextField(std::string("AB"), std::nullopt, 1);
        field.bounds[2] = 40;
        field.bounds[3] = 100;
        const float size = 16.0f;
        std::memcpy(&field.layout[2], &size, 4);
        field.layout[5] = 1;  // word wrap
        m.characters[2] = field;
        m.characters[3] = Sprite({{}});
        m.root = {{PlaceAt(1, 2, std::string("t")), PlaceAt(2, 3, std::string("s"))}, {}};
        const std::vector<uint8_t> bytes = WriteMovieContainer("measure", m);
        block = new (QV::golf) uint8_t[bytes.size() + 4];
        std::memcpy(block, bytes.data(), bytes.size());
        int32_t slot = -1;
        ASSERT_TRUE(LoadZFXFromBinary(block, int32_t(bytes.size()), slot, true));
        ZIF_vUpdate(20);
        // A drawn frame brings the field's host string (and its measured size) up to date.
        Displ_FrameStart();
        ZIF_Render();
        Displ_FrameEnd();
        Displ_WaitTilLastFrameFinished();
    }
    uint8_t* block = nullptr;
};

TEST_F(TextMeasure, InATextFieldNamedByAPath) {
    LoadMovie();
    int32_t w = -1, h = -1, lines = -1;
    // The field's font, size and 40-unit box wrap "AA AA" onto two lines (as the renderer measures it).
    ASSERT_EQ(ff->MeasureTextSize("t", "AA AA", w, h, lines), 1);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(w, 19);
    EXPECT_EQ(h, 32);
    // No text: the field's own measured size.
    ASSERT_EQ(ff->MeasureTextSize("t", nullptr, w, h, lines), 1);
    EXPECT_EQ(w, 19);  // "AB"
    EXPECT_EQ(h, 16);
    EXPECT_EQ(lines, 0);
    // Not a text field, or nothing: 0 and the out values as they were.
    w = h = lines = -7;
    EXPECT_EQ(ff->MeasureTextSize("s", "AB", w, h, lines), 0);
    EXPECT_EQ(ff->MeasureTextSize("nothing", "AB", w, h, lines), 0);
    EXPECT_EQ(w, -7);
    EXPECT_EQ(h, -7);
    EXPECT_EQ(lines, -7);
}

TEST_F(TextMeasure, UnderGivenSettings) {
    ZifShareTextData* share = ZifShareTextData::Create();
    ASSERT_NE(share, nullptr);
    share->data.fontWord = kZifOutlineFontBits | 0;
    share->data.pointSize = 16.0f;
    share->data.height = 100;
    share->data.boxWidth = 40;
    int32_t w = 0, h = 0, lines = 0;
    EXPECT_EQ(ff->MeasureTextSize(share->data, "AA AA", w, h, lines), 1);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(w, 19);
    EXPECT_EQ(h, 32);
    share->data.wordWrap = 0;
    ff->MeasureTextSize(share->data, "AA AA", w, h, lines);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(w, 39);
    share->Release();
    EXPECT_EQ(GetFontFusion(), ff);
}

TEST_F(TextMeasure, UnderscoresPastTheSixtyFourthStayAndTheTextIsPutBack) {
    DiagCapture diag;
    std::string text;
    for (int i = 0; i < 70; ++i) text += "A_";
    const std::string before = text;
    EXPECT_EQ(Draw_TextWordWrap(text.data(), 6, 1.0f, 1.0f, 0.0f, 0.0f, 1e6f, 1.0f, false, nullptr, nullptr), 1);
    EXPECT_EQ(text, before);
    EXPECT_TRUE(diag.contains("64th"));
}

}  // namespace
