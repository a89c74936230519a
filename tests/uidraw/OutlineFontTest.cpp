// The outline text renderer with a box font of our own (16 units per em at 16 pixels: one unit a pixel):
// layout, wrapping, alignment, first line, clipping, 4-bit writes into I4 tiles; the font-name list and
// the 'fuse' chunk client; DejaVu against the font engine's own glyphs when it is installed.
#include <cstring>

#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "platform/fontengine/FontEngine.h"
#include "tests/support/DiagCapture.h"
#include "tests/uidraw/UiDrawFixture.h"

namespace {

// Pins down pixel positions, measured sizes and refusals of the outline text renderer, with a font
// whose glyphs are plain boxes so that expected values can be worked out by hand. Measure runs
// renderString without a target, while the drawing tests pass the tiles of an I4 texture and read
// back the ink. The FontNames tests cover how a font file enters the renderer and the name list,
// and how a name then leads to an id and a type.
class OutlineFont : public UiDrawTest {
protected:
    struct Result {
        int32_t lines, width, height;
    };
    // Width and height go in as limits and come back as the measured size; the null target means
    // the text is laid out without writing texels. Alignment is 0 for left, 1 for right and 2 for
    // centred.
    Result Measure(const char* text, int32_t box = 512, bool wrap = false, int32_t align = 0, int32_t first = 0,
                   int32_t heightLimit = 100, int32_t size = 16) {
        auto t = U16(text);
        int32_t w = 512, h = heightLimit;
        const int32_t lines = ff->mFontFusion.renderString(font, t.data(), size, w, h, nullptr, wrap, box, align, first);
        return {lines, w, h};
    }
    I4Texture tex{64, 32};
    int32_t font = -1;
    void SetUp() override {
        UiDrawTest::SetUp();
        font = AddBox();
        ASSERT_EQ(font, 0);
    }
};

// Pen: x from 2 pixels, y from ascender (12) + 2.5; 'A' is a 6 x 10 box one pixel right of the pen with
// an advance of 8, so the first 'A' covers columns 3 to 8 and rows 4 to 13. Measured sizes grow by 2.
TEST_F(OutlineFont, LayoutBreaksWrapAlignmentAndFirstLine) {
    // 'AB' starts at 2, advances 8, ends at the second glyph's right edge of 7 and grows by 2,
    // which gives 19. Wrapping works with the box less 4: 'AA AA' would measure 39, which fits a
    // box of 42 but not one of 40. A box of 30 takes three letters a line, so eight letters break
    // into 3, 3 and 2.
    struct Case {
        const char* name;
        const char* text;
        int32_t box;
        bool wrap;
        int32_t align, first, heightLimit;
        Result want;
    } cases[] = {
        {"one glyph", "A", 512, false, 0, 0, 100, {1, 11, 16}},
        {"two glyphs", "AB", 512, false, 0, 0, 100, {1, 19, 16}},
        {"only line breaks", "\n\n", 512, false, 0, 0, 100, {3, 0, 0}},
        {"backslash n", "A\\nA", 512, false, 0, 0, 100, {2, 11, 32}},
        {"CR LF is one break", "A\r\nA", 512, false, 0, 0, 100, {2, 11, 32}},
        {"backslash and another letter", "A\\A", 512, false, 0, 0, 100, {1, 27, 16}},
        {"wrap at the space", "AA AA", 40, true, 0, 0, 100, {2, 19, 32}},
        {"fits with 2 to spare", "AA AA", 42, true, 0, 0, 100, {1, 39, 16}},
        {"space before ! belongs to the word", "AAA A !", 44, true, 0, 0, 100, {2, 27, 32}},
        {"long word broken between letters", "AAAAAAAA", 30, true, 0, 0, 100, {3, 27, 48}},
        {"cut at the height limit", "A", 512, false, 0, 0, 10, {1, 11, 10}},
        {"first line 3 starts at the first baseline", "A\nA\nW", 512, false, 0, 3, 100, {3, 19, 16}},
        {"first line 0 and 1 show everything", "A\nA\nW", 512, false, 0, 1, 100, {3, 19, 48}},
        {"right aligned in the box", "A", 40, false, 1, 0, 100, {1, 40, 16}},
        {"centred in the box", "A", 40, false, 2, 0, 100, {1, 25, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Measure(c.text, c.box, c.wrap, c.align, c.first, c.heightLimit);
        EXPECT_EQ(r.lines, c.want.lines);
        EXPECT_EQ(r.width, c.want.width);
        EXPECT_EQ(r.height, c.want.height);
    }
}

TEST_F(OutlineFont, ACharacterThatAloneDoesNotFitStopsWithTheLimitsUnchanged) {
    // The two limits come back as they went in, so the line count of 0 is what tells them from a
    // measured size.
    const Result r = Measure("AA W", 10, true);
    EXPECT_EQ(r.lines, 0);  // 'A' alone already reaches the wrap width of 6
    EXPECT_EQ(r.width, 512);
    EXPECT_EQ(r.height, 100);
}

// A size of 64 is laid out at 32 and measures the same as 32. At 63 the text still has its full
// size and so comes out wider than at 64.
TEST_F(OutlineFont, FromSixtyFourPointsTextIsRasterisedAtHalfSize) {
    const Result at32 = Measure("AB", 512, false, 0, 0, 200, 32);
    const Result at64 = Measure("AB", 512, false, 0, 0, 200, 64);
    EXPECT_EQ(at64.width, at32.width);
    EXPECT_EQ(at64.height, at32.height);
    EXPECT_GT(Measure("AB", 512, false, 0, 0, 200, 63).width, at64.width);
}

TEST_F(OutlineFont, GlyphsAreFullIntensityBoxesWrittenIntoTheTiles) {
    auto t = U16("A");
    int32_t w = tex.width, h = 32;
    ff->mFontFusion.renderString(font, t.data(), 16, w, h, tex.tiles(), false, 512, 0, 0);
    // Ink gives left, top, right and bottom, the last two one past the ink. The pen at 2 plus a
    // bearing of 1 makes column 3, and the baseline at 14.5 less the height of 10 is cut down to
    // row 4.
    EXPECT_EQ(tex.Ink(), (std::vector<int>{3, 4, 9, 14}));
    EXPECT_EQ(tex.At(3, 4), 15);
    EXPECT_EQ(tex.At(8, 13), 15);
}

// A byte holds two texels, so a start address can only name an even x. A tile is 8 by 8 texels in
// 32 bytes, which makes each of its rows 4 bytes.
TEST_F(OutlineFont, TextStartsAtAnyEvenXAndAnyYInsideATile) {
    // (10, 5): the second tile, row 5, byte 1.
    uint8_t* at = tex.tiles() + 32 + 5 * 4 + 1;
    auto t = U16("A");
    int32_t w = tex.width, h = 20;
    ff->mFontFusion.renderString(font, t.data(), 16, w, h, at, false, 512, 0, 0);
    EXPECT_EQ(tex.Ink(), (std::vector<int>{13, 9, 19, 19}));
}

TEST_F(OutlineFont, UnderscoreAndBarTakeSpaceWithoutInk) {
    auto t = U16("A_A|AA");
    int32_t w = tex.width, h = 32;
    ff->mFontFusion.renderString(font, t.data(), 16, w, h, tex.tiles(), false, 512, 0, 0);
    // A at pen 2, '_' at 10 (its bar would be rows 14 and 15), A at 18, '|' at 26 and the A after it at 30
    // hidden, the last A at 38.
    EXPECT_EQ(tex.At(3, 8), 15);
    EXPECT_EQ(tex.At(12, 14), 0);
    EXPECT_EQ(tex.At(19, 8), 15);
    EXPECT_EQ(tex.At(27, 8), 0);
    EXPECT_EQ(tex.At(33, 8), 0);
    EXPECT_EQ(tex.At(39, 8), 15);
    EXPECT_EQ(w, 47);  // hidden glyphs still count in the measured width
}

TEST_F(OutlineFont, GlyphColumnsLeftOfTheTextureAreClipped) {
    writers::BoxFontLayout layout = writers::TestBoxFontLayout("Korvo Left");
    layout.glyphs.push_back({'<', 8, {{-6, 0, 2, 10}}});
    const auto data = writers::WriteBoxFont(layout);
    const int32_t left = ff->AddFont(data.data(), uint32_t(data.size()));
    ASSERT_GE(left, 0);
    auto t = U16("<");
    int32_t w = tex.width, h = 32;
    ff->mFontFusion.renderString(left, t.data(), 16, w, h, tex.tiles(), false, 512, 0, 0);
    EXPECT_EQ(tex.Ink(), (std::vector<int>{0, 4, 4, 14}));  // columns -4 to 3, the left half clipped
}

TEST_F(OutlineFont, RepeatedGlyphsAreRasterisedOnce) {
    FE_Face* face = ff->mFontFusion.getFace(font);
    Measure("A");
    // The count is read after measuring alone has rasterised 'A' once; the eight letters that
    // follow at the same size reuse that glyph.
    const uint32_t before = FE_GlyphsRasterised(face);
    Measure("AAAA AAAA");
    EXPECT_EQ(FE_GlyphsRasterised(face), before + 1);  // the space only
}

TEST_F(OutlineFont, AFontNeverAddedRendersNothing) {
    auto t = U16("A");
    int32_t w = 512, h = 100;
    // Unlike text that does not fit, an unknown font id sets both sizes to 0; the texture stays
    // without ink, which Ink reports as -1.
    EXPECT_EQ(ff->mFontFusion.renderString(7, t.data(), 16, w, h, tex.tiles(), false, 512, 0, 0), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(tex.Ink()[0], -1);
}

TEST_F(OutlineFont, MeasureTextXIsTheRightEdgeOfTheLastGlyph) {
    Measure("A");  // selects the font at 16 pixels
    // The result leaves out the pen start of 2 and the 2 added to measured sizes, so 'A' is 1 + 6
    // = 7. 'AA W' is 8 + 8, then 4 for the space and 15 to the right edge of 'W', which makes 35.
    EXPECT_EQ(ff->mFontFusion.MeasureTextX(U16("A").data(), font), 7);
    EXPECT_EQ(ff->mFontFusion.MeasureTextX(U16("AA W").data(), font), 35);
    EXPECT_EQ(ff->mFontFusion.MeasureTextX(U16("").data(), font), 0);
}

// ---- Font names ------------------------------------------------------------------------------------------

class FontNames : public UiDrawTest {};

TEST_F(FontNames, RecordZeroIsSansAndTheFamilyNameListsAnAddedFont) {
    const ZifAuxFontList& list = ff->mFontList;
    ASSERT_GE(list.GetCount(), 1);
    EXPECT_STREQ(list.Get(0).name, "_sans");
    EXPECT_EQ(list.Get(0).type, kFontTypeBitmap);
    EXPECT_EQ(list.Get(0).id, 6);
    ASSERT_EQ(AddBox(), 0);
    // An id needs its type to mean anything: 6 is the bitmap record here and can also be the
    // seventh outline font.
    eFontType type = kFontTypeBitmap;
    EXPECT_EQ(list.GetFontIdByName("Korvo Box", &type), 0);
    EXPECT_EQ(type, kFontTypeOutline);

    // A face without a Windows family name is listed under its own family name.
    writers::BoxFontLayout mac = writers::TestBoxFontLayout("Korvo Mac");
    mac.windowsName = false;
    const auto data = writers::WriteBoxFont(mac);
    ASSERT_EQ(ff->AddFont(data.data(), uint32_t(data.size())), 1);
    EXPECT_EQ(list.GetFontIdByName("Korvo Mac", &type), 1);
}

TEST_F(FontNames, RenamesOnAddingAndRedirectsOnLookup) {
    ZifAuxFontList& list = ff->mFontList;
    // Bold is listed as Black, and adding the Regular makes two records with id 3, with and
    // without the last word, so five additions give six records.
    list.AddFont("Quor Sans Bold Italic", kFontTypeOutline, 1);
    list.AddFont("Quor Sans Bold", kFontTypeOutline, 2);
    list.AddFont("Quor Sans Regular", kFontTypeOutline, 3);
    list.AddFont("Quor Sans Condensed Italic", kFontTypeOutline, 4);
    list.AddFont("Quor Sans Condensed Regular", kFontTypeOutline, 5);
    std::vector<std::string> names;
    for (int i = 1; i < list.GetCount(); ++i) names.push_back(list.Get(i).name);
    EXPECT_EQ(names, (std::vector<std::string>{"Quor Sans Black Italic", "Quor Sans Black", "Quor Sans Regular",
                                               "Quor Sans", "Quor Sans Condensed Italic",
                                               "Quor Sans Condensed Regular"}));
    // Lookup ignores case and redirects the two Black names, so they do not return their own ids 1
    // and 2. A name that only begins listed ones, such as 'Quor Sans Cond', takes the last of
    // them.
    struct Case {
        const char* name;
        int32_t id;
    } cases[] = {
        {"quor sans black italic", 4},  // redirected to the condensed italic
        {"Quor Sans Black", 5},         // redirected to the condensed regular
        {"Quor Sans", 3},               // first whole match ends the search
        {"QUOR SANS REGULAR", 3},
        {"Quor Sans Cond", 5},          // no whole match: the last candidate stands
        {"Unknown", 6},                 // record 0
        {nullptr, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "null");
        EXPECT_EQ(list.GetFontIdByName(c.name, nullptr), c.id);
    }
}

TEST_F(FontNames, FallbackToOutlineFontZeroOnlyInItsStatesAndOnlyWhenOneWasAdded) {
    ZifAuxFontList& list = ff->mFontList;
    const int32_t saved = gg.mode;
    // In modes 1 and 5 an unknown name gives outline font 0, provided the list holds an outline
    // font. In modes 3 and 9, or with only '_sans' listed, it gives record 0.
    struct Case {
        int32_t mode;
        bool outlineAdded;
        eFontType type;
        int32_t id;
    } cases[] = {
        {3, true, kFontTypeBitmap, 6}, {1, true, kFontTypeOutline, 0}, {5, true, kFontTypeOutline, 0},
        {9, true, kFontTypeBitmap, 6}, {1, false, kFontTypeBitmap, 6}, {6, false, kFontTypeBitmap, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        if (c.outlineAdded && list.GetCount() == 1) list.AddFont("Korvo Box", kFontTypeOutline, 0);
        ZifAuxFontList empty;  // only "_sans"
        gg.mode = c.mode;
        eFontType type = kFontTypeOutline;
        EXPECT_EQ((c.outlineAdded ? list : empty).GetFontIdByName("Nothing", &type), c.id);
        EXPECT_EQ(type, c.type);
    }
    gg.mode = saved;
}

TEST_F(FontNames, NamesAreKeptAndComparedWithinSixtyFourBytes) {
    const std::string longName(70, 'x');
    ff->mFontList.AddFont(longName.c_str(), kFontTypeOutline, 9);
    // Of the seventy letters 64 are kept, which leaves no terminating zero to rely on, so the read
    // below is bounded. The full name is still found because the comparison stops at 64 as well.
    const FontNameType& r = ff->mFontList.Get(ff->mFontList.GetCount() - 1);
    EXPECT_EQ(std::string(r.name, strnlen(r.name, 64)), std::string(64, 'x'));
    EXPECT_EQ(ff->mFontList.GetFontIdByName(longName.c_str(), nullptr), 9);
}

TEST_F(FontNames, ATwentiethFontIsRefusedAndNotListed) {
    DiagCapture diag;
    // Adding the same font again gives a new id each time, so one file is enough to fill the
    // table.
    for (int i = 0; i < CFontFusion::kMaxFonts; ++i) ASSERT_EQ(AddBox(), i);
    const int32_t count = ff->mFontList.GetCount();
    EXPECT_EQ(AddBox(), -1);
    EXPECT_EQ(ff->mFontList.GetCount(), count);
    EXPECT_TRUE(diag.contains("beyond 19"));
}

// A 'fuse' chunk as the stream loader hands it over: the record heads a block of the game allocator.
TStreamData* FuseChunk(const std::vector<uint8_t>& data) {
    // The 64 bytes in front keep the font data on a 32-byte boundary too, since the block itself
    // is aligned to 32.
    auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(uint32_t(64 + data.size()), QV::TagValuePair(QV::kTagAlignment, 32)));
    std::memset(block, 0, 64);
    auto* rec = reinterpret_cast<TStreamData*>(block);
    rec->data = block + 64;
    rec->chunkId = kFontFusionChunkId;
    rec->dataSize = uint32_t(data.size());
    // An empty vector may hand out a null pointer, which memcpy must not be given even for a
    // length of 0.
    if (!data.empty()) std::memcpy(block + 64, data.data(), data.size());
    return rec;
}

TEST_F(FontNames, FuseChunksBecomeFontsAndBadOnesAreRefused) {
    DiagCapture diag;
    EXPECT_TRUE(FontFusion_CheckResource(nullptr));
    FontFusion_ParseResource(FuseChunk(box));
    EXPECT_EQ(ff->mFontFusion.getNumFonts(), 1);
    EXPECT_EQ(ff->mFontList.GetFontIdByName("Korvo Box", nullptr), 0);
    std::vector<uint8_t> bad = box;
    // Overwriting the first 12 bytes spoils the head of the file while its length stays right; the
    // chunk after it has no data at all. The font count staying at 1 shows that both were turned
    // away.
    std::memset(bad.data(), 0x5A, 12);
    FontFusion_ParseResource(FuseChunk(bad));
    FontFusion_ParseResource(FuseChunk({}));
    EXPECT_EQ(ff->mFontFusion.getNumFonts(), 1);
    EXPECT_TRUE(diag.contains("refused"));
    // The kept chunk is freed with the renderer at close (the leak checker sees it otherwise).
}

// ---- DejaVu ----------------------------------------------------------------------------------------------

TEST_F(OutlineFont, DejaVuGlyphsLandAsTheEngineRasterisesThem) {
    const auto dejavu = ReadFileBytes(kDejaVuSans);
    if (dejavu.empty()) GTEST_SKIP() << kDejaVuSans << " is not installed";
    const int32_t dv = ff->AddFont(dejavu.data(), uint32_t(dejavu.size()));
    ASSERT_GE(dv, 0);
    eFontType type = kFontTypeBitmap;
    EXPECT_EQ(ff->mFontList.GetFontIdByName("DejaVu Sans", &type), dv);

    I4Texture big(64, 64);
    auto t = U16("g");
    int32_t w = big.width, h = 64;
    ASSERT_EQ(ff->mFontFusion.renderString(dv, t.data(), 30, w, h, big.tiles(), false, 512, 0, 0), 1);
    FE_Face* face = ff->mFontFusion.getFace(dv);
    const FE_Metrics m = FE_GetMetrics(face);
    const FE_Glyph* g = FE_GetGlyph(face, 'g');
    ASSERT_NE(g, nullptr);
    const int left = (2 * 64 + g->left) / 64;
    // Positions here are in 64ths of a pixel. The shift by 10 brings the 16.16 ascender to that
    // unit, and 160 is the offset of 2.5 pixels; the box font's 'A' at 16 would give (768 + 160 -
    // 640) / 64 = 4.
    const int top = ((m.ascender >> 10) + 160 - g->top) / 64;
    int inked = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int col = x - left, row = y - top;
            // Outside the glyph's own box this stays 0, so a stray texel fails the comparison just
            // as a missing one does.
            int want = 0;
            if (col >= 0 && row >= 0 && col < g->width && row < g->height)
                want = gamaCorrectTable[g->coverage[row * g->width + col]] / 8;
            ASSERT_EQ(big.At(x, y), want) << x << "," << y;
            inked += want != 0;
        }
    EXPECT_GT(inked, 50);
    EXPECT_EQ(w, left + g->width + 2);
}

}  // namespace
