// The outline font writer: a font cut down to the sample characters draws every one of them exactly as
// the whole font does (composite letters included), keeps its family name, and is a fraction of the
// size; input that is no outline font, is cut short or has none of the characters is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fontengine/FontEngine.h"
#include "tools/writers/BoxFontWriter.h"
#include "tools/writers/OutlineFontWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Bytes Read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Family(FE_Face* face) {
    uint16_t wide[65];
    char narrow[65] = {};
    std::string out;
    if (FE_GetFamilyName(face, wide, narrow, 65) > 0)
        for (int i = 0; wide[i] != 0; ++i) out.push_back(static_cast<char>(wide[i]));
    else
        out = narrow;
    return out;
}

// Every kept character's glyph (offsets, size, advance, coverage) is the same in both faces.
void ExpectSameGlyphs(FE_Face* whole, FE_Face* cut, const std::vector<uint32_t>& codes, int32_t pixels) {
    ASSERT_TRUE(FE_SetScale(whole, pixels << 16, pixels << 16));
    ASSERT_TRUE(FE_SetScale(cut, pixels << 16, pixels << 16));
    for (uint32_t code : codes) {
        SCOPED_TRACE(code);
        const FE_Glyph* a = FE_GetGlyph(whole, code);
        ASSERT_NE(a, nullptr);
        const FE_Glyph w = *a;
        const Bytes coverage(w.coverage, w.coverage + w.width * w.height);
        const FE_Glyph* b = FE_GetGlyph(cut, code);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->left, w.left);
        EXPECT_EQ(b->top, w.top);
        EXPECT_EQ(b->advanceX, w.advanceX);
        ASSERT_EQ(b->width, w.width);
        ASSERT_EQ(b->height, w.height);
        EXPECT_EQ(Bytes(b->coverage, b->coverage + b->width * b->height), coverage);
    }
}

TEST(OutlineFontWriter, TheCutFontDrawsEverySampleCharacterAsTheWholeFont) {
    const Bytes whole = Read(kDejaVu);
    if (whole.empty()) GTEST_SKIP() << kDejaVu << " is not installed";
    Bytes cut;
    std::string error;
    ASSERT_TRUE(outlinefont::Subset(whole, outlinefont::SampleCharacters(), &cut, &error)) << error;
    EXPECT_LT(cut.size(), whole.size() / 10);
    FE_Face* a = FE_NewFaceFromMemory(whole.data(), uint32_t(whole.size()));
    FE_Face* b = FE_NewFaceFromMemory(cut.data(), uint32_t(cut.size()));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Family(b), "DejaVu Sans");
    const FE_Metrics ma = FE_GetMetrics(a), mb = FE_GetMetrics(b);
    EXPECT_EQ(mb.ascender, ma.ascender);
    EXPECT_EQ(mb.descender, ma.descender);
    // Two sizes: hinting runs the font's own programs, which the cut font keeps.
    ExpectSameGlyphs(a, b, outlinefont::SampleCharacters(), 13);
    ExpectSameGlyphs(a, b, outlinefont::SampleCharacters(), 40);
    FE_DeleteFace(a);
    FE_DeleteFace(b);
}

TEST(OutlineFontWriter, AFontOfOurOwnKeepsItsBoxes) {
    const Bytes whole = writers::WriteBoxFont(writers::TestBoxFontLayout());
    Bytes cut;
    std::string error;
    // Characters the font lacks are left out.
    ASSERT_TRUE(outlinefont::Subset(whole, {'A', 'W', 0x20AC}, &cut, &error)) << error;
    FE_Face* a = FE_NewFaceFromMemory(whole.data(), uint32_t(whole.size()));
    FE_Face* b = FE_NewFaceFromMemory(cut.data(), uint32_t(cut.size()));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Family(b), "Korvo Box");
    ExpectSameGlyphs(a, b, {'A', 'W'}, 16);
    FE_DeleteFace(a);
    FE_DeleteFace(b);
}

TEST(OutlineFontWriter, RefusesWhatIsNoOutlineFontOrKeepsNothing) {
    const Bytes box = writers::WriteBoxFont(writers::TestBoxFontLayout());
    struct Case {
        const char* name;
        Bytes font;
        std::vector<uint32_t> characters;
        const char* reason;
    } cases[] = {
        {"no font", Bytes(64, 0x41), {'A'}, "not a TrueType font"},
        {"empty", {}, {'A'}, "not a TrueType font"},
        {"cut short", Bytes(box.begin(), box.begin() + static_cast<std::ptrdiff_t>(box.size() / 2)), {'A'},
         "runs past the file"},
        {"none of the characters", box, {0x4E00, 0x416}, "none of the characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(outlinefont::Subset(c.font, c.characters, &out, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(out, (Bytes{1, 2, 3}));
    }
}

}  // namespace
