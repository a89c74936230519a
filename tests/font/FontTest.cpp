/*
 * Exercises the font module end to end: fonts built in memory go in through the chunk client, and
 * the results are read back from the loaded font structures and from the glyph quads the module
 * passes to a sink. The fixture opens the module before each test and points the sink at its own
 * list, then closes the module and checks that no memory is left. The layout tests replace the
 * font in slot 6, set fields of the current context and draw. Screen positions are expected in
 * units of 1/512 across and 1/448 down, while texture coordinates are fractions of the font's own
 * texture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/UStream.h"
#include "graphics/Font.h"
#include "platform/gx/GX.h"
#include "platform/gx/TexCodec.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/LowMemory.h"
#include "tools/writers/FontWriter.h"

namespace {

// A chunk record heading its block, as the loader hands chunks over.
TStreamData* Chunk(uint32_t subId, const std::vector<uint8_t>& data) {
    // Record and data share one allocation, with the data starting at byte 64, so a single free
    // releases both. Nothing in this file frees the block; it passes to the loader.
    auto* block = static_cast<uint8_t*>(TestMemAlloc(uint32_t(64 + data.size()), 32, 1));
    auto* rec = reinterpret_cast<TStreamData*>(block);
    // The record must fit in these 64 bytes. Clearing them makes the fields that are not set below
    // read as zero.
    std::memset(block, 0, 64);
    rec->data = block + 64;
    rec->chunkId = kFOChunkId;
    rec->subId = subId;
    rec->dataSize = uint32_t(data.size());
    std::memcpy(block + 64, data.data(), data.size());
    return rec;
}

// A font of 8 x 16 glyphs advancing 10 pixels: 'A', 'B', 'W', the apostrophe and 0xAC, in a 40 x 20
// texture whose texel (x, y) holds (x + y) mod 16.
fontw::Font TestFont(uint16_t version = 200) {
    fontw::Font f;
    f.version = version;
    f.lineHeight = 16;
    const uint16_t codes[] = {'A', 'B', 'W', 0x27, 0xAC, ' '};
    // The glyphs sit side by side at texture columns 0, 8, 16, 24 and 32; the sixth, the space,
    // wraps to 5 * 8 % 40 = 0 and shares the cell of 'A'. The last three numbers are the advance
    // and the two offsets.
    for (uint16_t i = 0; i < 6; ++i) f.glyphs.push_back({codes[i], 8, 16, uint16_t(i * 8 % 40), 0, 10, 1, 2});
    f.texWidth = 40;
    // Twenty rows are not a multiple of eight, so the loader pads the texture to 24. The expected
    // bottom coordinate and the padding test depend on this.
    f.texHeight = 20;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) f.indices.push_back(uint8_t((x + y) % 16));
    return f;
}

// Collects quads in the order they are emitted. The sink is a plain function with a context
// pointer, so the static member casts that pointer back to the list registered in SetUp.
struct Quads {
    std::vector<FO_SGlyphQuad> q;
    static void Sink(const FO_SGlyphQuad& quad, void* ctx) { static_cast<Quads*>(ctx)->q.push_back(quad); }
};

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        FO_vInitModule();
        FO_vSetGlyphQuadSink(&Quads::Sink, &quads);
    }
    void TearDown() override {
        // Unhooked before closing, so the module keeps no pointer to a list that dies with the
        // test.
        FO_vSetGlyphQuadSink(nullptr, nullptr);
        FO_vCloseModule();
        // Closing has to free the fonts still in their slots; one block left over fails the test.
        EXPECT_EQ(mem.live(), 0u);
    }
    // Loads the test font into slot `slot` through the chunk client.
    void Load(int slot, const fontw::Font& f = TestFont()) {
        // The slot travels as the chunk's sub-id. The assertion below returns from Load only, so
        // after a failed load the calling test still runs on.
        FO_vDownloadData(Chunk(uint32_t(slot), fontw::WriteFont(f)));
        ASSERT_NE(FO_spGetFont(slot), nullptr);
    }
    void Draw(float x, float y, const char* text) {
        // The module may write replacement characters into the string it draws, so it gets a
        // mutable copy and not the literal.
        std::string s = text;
        // In this mode quads come out at once. Tests that skip this call have their strings queued
        // until FO_vAddAllToDisplayList.
        FO_vSetCurrentAddMode(FO_ADD_DRAW);
        FO_vAddStringToDisplayList(x, y, s.data());
    }
    // Members are constructed before SetUp opens the module and outlive TearDown, so the live
    // count taken there covers what was allocated in between.
    LowMemory mem;
    DiagCapture diag;
    Quads quads;
};

TEST_F(FontTest, BuiltInFontIsLoadedIntoSlot6) {
    FO_SFont* font = FO_spGetFont(6);
    ASSERT_NE(font, nullptr);
    // The 95 codes from 0x20 to 0x7E plus 0xAC, the glyph that stands in for missing ones.
    EXPECT_EQ(font->glyphCount, 96);
    EXPECT_FLOAT_EQ(font->fLineHeight, 19.0f / 448);
    EXPECT_EQ(font->iPalette, 0);
    EXPECT_EQ(font->texWidth, 128);
    EXPECT_EQ(font->texHeight, 120);
    for (int c = 0x20; c < 0x7F; ++c) EXPECT_NE(font->spGlyphByCode[c], nullptr) << c;
    ASSERT_NE(font->spGlyphByCode[0xAC], nullptr);
    EXPECT_EQ(font->spGlyphByCode[0x80], nullptr);
    // 'M' has ink; the space has none.
    auto ink = [&](int code) {
        // Bytes 2 and 3 of the record are the cell's width and height, bytes 4 and 6 its column
        // and row in the texture. Indices are never negative, so a sum of 0 means that each texel
        // of the cell is 0.
        const uint8_t* r = font->spGlyphByCode[code]->record->bytes;
        int sum = 0;
        for (int y = 0; y < r[3]; ++y)
            for (int x = 0; x < r[2]; ++x)
                sum += int(gxtex::DecodeIndex(gxtex::kC4, font->pTexels, 128, uint32_t(r[4] + x),
                                              uint32_t(r[6] + y)));
        return sum;
    };
    EXPECT_GT(ink('M'), 100);
    EXPECT_EQ(ink(' '), 0);
    EXPECT_FLOAT_EQ(font->spGlyphByCode[uint8_t('M')]->advance, 8.0f / 512);
    // The header was swapped once; loading the same bytes again still works.
    FO_vLoadDefaultFont(2);
    ASSERT_NE(FO_spGetFont(2), nullptr);
    EXPECT_EQ(FO_spGetFont(2)->glyphCount, 96);
}

TEST_F(FontTest, GlyphRecordSizeFollowsTheVersion) {
    for (uint16_t version : {199, 200}) {
        SCOPED_TRACE(version);
        Load(0, TestFont(version));
        FO_SFont* font = FO_spGetFont(0);
        const FO_SGlyph* w = font->spGlyphByCode[uint8_t('W')];
        ASSERT_NE(w, nullptr);
        // The two versions store records of different size. A wrong stride would shift the glyphs
        // further the higher their index, which is why glyphs 2 and 4 are checked and not the
        // first.
        EXPECT_EQ(w, &font->spGlyphs[2]);
        // 'W' is glyph 2, so it starts at column 16 and its sides are 16/40 = 0.4 and 24/40 = 0.6.
        EXPECT_FLOAT_EQ(w->left, 16.0f / 40);
        EXPECT_FLOAT_EQ(w->right, 24.0f / 40);
        EXPECT_FLOAT_EQ(w->bottom, 16.0f / 24);  // the height rounded up to 24
        EXPECT_FLOAT_EQ(w->advance, 10.0f / 512);
        EXPECT_FLOAT_EQ(w->xOffset, 1.0f / 512);
        EXPECT_FLOAT_EQ(w->yOffset, 2.0f / 448);
        EXPECT_FLOAT_EQ(w->height, 16.0f / 448);
        EXPECT_EQ(font->spGlyphByCode[0xAC], &font->spGlyphs[4]);
    }
}

TEST_F(FontTest, TexelsAreConvertedToTilesWithThePaddingClear) {
    Load(1);
    FO_SFont* font = FO_spGetFont(1);
    // C4 texels are stored in tiles of 8 x 8, two to a byte. The points take both halves of the
    // first byte, a texel in the second tile and the very last one, where (39 + 19) % 16 = 10.
    for (auto [x, y] : {std::pair{0u, 0u}, std::pair{1u, 0u}, std::pair{9u, 3u}, std::pair{39u, 19u}})
        EXPECT_EQ(gxtex::DecodeIndex(gxtex::kC4, font->pTexels, 40, x, y), (x + y) % 16) << x << "," << y;
    // Row 21 lies past the 20 rows supplied but inside the 24 stored. Had the pattern run on, it
    // would read (5 + 21) % 16 = 10.
    EXPECT_EQ(gxtex::DecodeIndex(gxtex::kC4, font->pTexels, 40, 5, 21), 0u);
    EXPECT_EQ(GXGetTexObjFmt(&font->TexObj), uint32_t(GX_TF_C4));
}

TEST_F(FontTest, CodeAbove255LandsIn255) {
    fontw::Font f = TestFont();
    // The code table is indexed by one byte. 300 is clamped to 255 and not cut to its low byte,
    // 44, and 'B' is left without an entry.
    f.glyphs[1].code = 300;
    Load(0, f);
    EXPECT_EQ(FO_spGetFont(0)->spGlyphByCode[255], &FO_spGetFont(0)->spGlyphs[1]);
    EXPECT_EQ(FO_spGetFont(0)->spGlyphByCode[uint8_t('B')], nullptr);
}

TEST_F(FontTest, PaletteComesFromFormatFlags) {
    // Bits 2 and 4 select the palette: 4 alone gives 1, 2 alone gives 2, and neither or both give
    // 0.
    const std::pair<uint32_t, int> cases[] = {{1, 0}, {1 | 4, 1}, {1 | 2, 2}, {1 | 6, 0}};
    for (auto [flags, palette] : cases) {
        fontw::Font f = TestFont();
        f.formatFlags = flags;
        Load(3, f);
        EXPECT_EQ(FO_spGetFont(3)->iPalette, palette) << flags;
    }
}

TEST_F(FontTest, MalformedFontsAreRefused) {
    // Each case spoils one thing in a font that otherwise loads. The glyph offset of 0x7FFFFFF0 is
    // only 15 below the largest signed 32-bit number, so adding the size of the records to it
    // would pass that limit.
    struct Case {
        const char* what;
        uint32_t subId;
        void (*spoil)(fontw::Font&);
        size_t cut;  // bytes taken off the end
        const char* diagnostic;
    } cases[] = {
        {"slot 7", 0x87, [](fontw::Font&) {}, 0, "font slot 7"},
        {"glyph count", 0, [](fontw::Font& f) { f.glyphCountOverride = 2000; }, 0, "glyph records"},
        {"glyph offset", 0, [](fontw::Font& f) { f.glyphOffsetOverride = 0x7FFFFFF0; }, 0, "glyph records"},
        {"texture offset", 0, [](fontw::Font& f) { f.textureOffsetOverride = 1000; }, 0, "texture header"},
        {"texture size", 0, [](fontw::Font&) {}, 1, "does not fit"},
        {"empty texture", 0, [](fontw::Font& f) { f.texHeight = 0; }, 0, "does not fit"},
        {"short header", 0, [](fontw::Font&) {}, 999, "shorter than its header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fontw::Font f = TestFont();
        c.spoil(f);
        std::vector<uint8_t> bytes = fontw::WriteFont(f);
        // A cut of 999 is a marker, not a count: it leaves 20 bytes, fewer than the header needs.
        bytes.resize(c.cut == 999 ? 20 : bytes.size() - c.cut);
        // Cleared for each case, so that a message from an earlier one cannot satisfy the check.
        diag.clear();
        FO_vDownloadData(Chunk(c.subId, bytes));
        EXPECT_EQ(FO_spGetFont(0), nullptr);
        EXPECT_TRUE(diag.contains(c.diagnostic)) << (diag.lines().empty() ? "" : diag.lines()[0]);
    }
    // Bit 0x80 of the sub-id is a flag: 0x86 is slot 6.
    FO_SFont* builtIn = FO_spGetFont(6);
    FO_vDownloadData(Chunk(0x86, fontw::WriteFont(TestFont())));
    EXPECT_NE(FO_spGetFont(6), builtIn);
    // The count tells the two fonts apart: 6 glyphs here, 96 in the built-in font.
    EXPECT_EQ(FO_spGetFont(6)->glyphCount, 6);
}

TEST_F(FontTest, ReloadingASlotFreesTheOldFont) {
    Load(4);
    // Taken after the first load, so it already includes one font in slot 4. Each further load
    // must free the font it replaces.
    const size_t live = mem.live();
    Load(4);
    Load(4);
    EXPECT_EQ(mem.live(), live);
    // A refused font leaves the slot's font in place.
    FO_SFont* kept = FO_spGetFont(4);
    FO_vDownloadData(Chunk(4, std::vector<uint8_t>(10, 0)));
    EXPECT_EQ(FO_spGetFont(4), kept);
}

// ---- Layout
// ------------------------------------------------------------------------------------------------

TEST_F(FontTest, GlyphQuadsFollowTheMetrics) {
    // A fresh context draws with slot 6, so replacing the built-in font is enough and no font has
    // to be selected.
    Load(6);
    Draw(0.25f, 0.5f, "A B");
    ASSERT_EQ(quads.q.size(), 2u);  // the space advances but draws nothing
    const FO_SGlyphQuad& a = quads.q[0];
    EXPECT_FLOAT_EQ(a.x[0], 0.25f + 1.0f / 512);
    EXPECT_FLOAT_EQ(a.y[0], 0.5f + 2.0f / 448);
    // Corner 0 is the top left, 1 the top right and 2 the bottom right, so corner 2 lies a full
    // glyph, 8 by 16 pixels, from corner 0.
    EXPECT_FLOAT_EQ(a.x[2], a.x[0] + 8.0f / 512);
    EXPECT_FLOAT_EQ(a.y[2], a.y[0] + 16.0f / 448);
    EXPECT_FLOAT_EQ(a.s[0], 0.0f);
    EXPECT_FLOAT_EQ(a.s[1], 8.0f / 40);
    EXPECT_EQ(a.colour.r, 255);  // colour index 11, white
    EXPECT_EQ(a.colour.a, 128);
    // 'A' and the space have each moved the pen by 10, which makes 20, and 'B' adds its own offset
    // of 1.
    EXPECT_FLOAT_EQ(quads.q[1].x[0], 0.25f + 20.0f / 512 + 1.0f / 512);
    EXPECT_EQ(FO_spGetFont(6)->iGlyphsDrawn, 2);
}

TEST_F(FontTest, MissingQuoteIsReplacedInTheString) {
    Load(6);
    // Split into two literals because a hex escape takes in all hex digits that follow: joined,
    // the 'B' would be read as part of \x92.
    std::string s =
        "A\x92"
        "B\x80";
    FO_vSetCurrentAddMode(FO_ADD_DRAW);
    FO_vAddStringToDisplayList(0, 0, s.data());
    EXPECT_EQ(s, std::string("A'B\xBC"));
    ASSERT_EQ(quads.q.size(), 4u);
    EXPECT_EQ(quads.q[1].code, 0x27);
    EXPECT_EQ(quads.q[3].code, 0xBC);  // no 0xBC glyph either: drawn with 0xAC
    // 0xAC is glyph 4, at column 32. The left edge shows which glyph was drawn, while the quad's
    // code stays 0xBC.
    EXPECT_FLOAT_EQ(quads.q[3].s[0], 32.0f / 40);
}

TEST_F(FontTest, AlignmentMovesTheStartPoint) {
    Load(6);
    // The last glyph counts with its full advance of 10, not its 8 pixels of width, so three make
    // 30.
    const float width = 3 * 10.0f / 512, line = 16.0f / 448;
    struct Case {
        uint32_t mode;
        float dx, dy;
    } cases[] = {
        {0, 0, 0},
        {FO_ALIGN_RIGHT, -width, 0},
        {FO_ALIGN_CENTRE, -width / 2, 0},
        {FO_ALIGN_X, -width * 0.25f, 0},
        {FO_ALIGN_BOTTOM, 0, -line * 2},  // y scale 2
        {FO_ALIGN_VCENTRE, 0, -line},
        {FO_ALIGN_Y, 0, -line * 2 * 0.75f},
        {FO_ALIGN_RIGHT | FO_ALIGN_CENTRE, -width, 0},  // the first match wins
    };
    for (const Case& c : cases) {
        quads.q.clear();
        // Mode, scale and alignment fractions live in the context and would otherwise carry over
        // from the previous case.
        FO_vSetDefaultStates();
        FO_vSetCurrentTextMode(c.mode);
        FO_vSetCurrentScaleFactor(1.0f, 2.0f);
        // Set for all cases, though only FO_ALIGN_X and FO_ALIGN_Y use them: X moves the start by
        // 30 * 0.25 = 7.5 pixels, Y by 32 * 0.75 = 24.
        FO_spGetCurrentContext()->fAlignX = 0.25f;
        FO_spGetCurrentContext()->fAlignY = 0.75f;
        Draw(0.5f, 0.5f, "ABA");
        ASSERT_EQ(quads.q.size(), 3u);
        // Taking off the glyph's own offset gives back the start point. The vertical offset is
        // doubled by the y scale, hence 2 * 2 pixels.
        EXPECT_NEAR(quads.q[0].x[0] - 1.0f / 512, 0.5f + c.dx, 1e-6f) << c.mode;
        EXPECT_NEAR(quads.q[0].y[0] - 2 * 2.0f / 448, 0.5f + c.dy, 1e-6f) << c.mode;
    }
}

TEST_F(FontTest, ZoneWrapsWordsOntoLines) {
    Load(6);
    FO_SFontPacket* p = FO_spGetCurrentContext();
    p->bZoneEnabled = 1;
    p->fZoneX = 0.1f, p->fZoneY = 0.2f;
    p->fZoneW = 50.0f / 512;  // wider than "ABA", narrower than "ABA BW"
    p->fZoneH = 0.5f;
    Draw(0.0f, 0.0f, "ABA BW");
    // "ABA" and the space use 40 of the zone's 50 pixels and "BW" needs 20, so the whole word
    // moves down and quad 3 is its 'B'.
    ASSERT_EQ(quads.q.size(), 5u);
    EXPECT_FLOAT_EQ(quads.q[0].x[0], 0.1f + 1.0f / 512);
    EXPECT_FLOAT_EQ(quads.q[3].x[0], 0.1f + 1.0f / 512);
    EXPECT_FLOAT_EQ(quads.q[3].y[0] - quads.q[0].y[0], 16.0f / 448);

    // A word wider than the zone is cut where it stops fitting.
    quads.q.clear();
    // 25 pixels hold two advances of 10 but not a third, so the break comes after "AB".
    p->fZoneW = 25.0f / 512;
    Draw(0.0f, 0.0f, "ABAB");
    ASSERT_EQ(quads.q.size(), 4u);
    EXPECT_FLOAT_EQ(quads.q[2].x[0], quads.q[0].x[0]);
    EXPECT_FLOAT_EQ(quads.q[2].y[0] - quads.q[0].y[0], 16.0f / 448);

    // Lines stop at the zone's bottom; a zone without height draws nothing.
    quads.q.clear();
    // Two lines of 16 end at 32; a third would end at 48, beyond the 40 allowed.
    p->fZoneH = 40.0f / 448;
    Draw(0.0f, 0.0f, "A\nB\nW\nA");
    EXPECT_EQ(quads.q.size(), 2u);
    quads.q.clear();
    p->fZoneH = 0.0f;
    Draw(0.0f, 0.0f, "A");
    EXPECT_TRUE(quads.q.empty());
}

TEST_F(FontTest, QueuedStringsComeOutNewestFirstFontByFont) {
    Load(6);
    Load(2);
    std::string s1 = "A", s2 = "B", s3 = "W";
    FO_vAddStringToDisplayList(0.1f, 0, s1.data());
    FO_vAddStringToDisplayList(0.2f, 0, s2.data());
    FO_vSetCurrentFont(2);
    FO_vAddStringToDisplayList(0.3f, 0, s3.data());
    s1[0] = 'B';  // the queue holds its own copy
    EXPECT_TRUE(quads.q.empty());
    FO_vAddAllToDisplayList();
    ASSERT_EQ(quads.q.size(), 3u);
    EXPECT_EQ(quads.q[0].code, 'W');
    EXPECT_EQ(quads.q[0].font, FO_spGetFont(2));
    EXPECT_EQ(quads.q[1].code, 'B');
    // Had the queue kept a pointer to s1, this would be 'B'. Of the two strings in font 6, the one
    // queued later came out first.
    EXPECT_EQ(quads.q[2].code, 'A');
    quads.q.clear();
    FO_vAddAllToDisplayList();
    EXPECT_TRUE(quads.q.empty());
}

TEST_F(FontTest, QueueDropsWhatDoesNotFit) {
    Load(6);
    std::string s = "A";
    for (int i = 0; i < 51; ++i) FO_vAddStringToDisplayList(0, 0, s.data());
    EXPECT_TRUE(diag.contains("text queue is full"));
    FO_vAddAllToDisplayList();
    EXPECT_EQ(quads.q.size(), 50u);

    // 500 bytes with terminators: 49 strings of 9 characters and one of 9 fit (500), one more byte not.
    quads.q.clear();
    diag.clear();
    std::string nine = "ABABABABA";
    // The flush above has to give back the text bytes as well as the entries: with the first 50
    // strings still counted, only 400 bytes would be left and 49 strings would need 490.
    for (int i = 0; i < 49; ++i) FO_vAddStringToDisplayList(0, 0, nine.data());
    std::string longer = "ABABABABAB";  // 11 bytes with its terminator, 10 left
    FO_vAddStringToDisplayList(0, 0, longer.data());
    EXPECT_TRUE(diag.contains("text queue is full"));
    // The refusal does not close the queue: nine characters and a terminator fill the last 10
    // bytes exactly.
    FO_vAddStringToDisplayList(0, 0, nine.data());
    FO_vAddAllToDisplayList();
    EXPECT_EQ(quads.q.size(), 50u * 9);
}

TEST_F(FontTest, StringSizeUsesAdvancesSpacingAndFallback) {
    Load(6);
    char text[] = "AB\x01";  // 0x01 has no glyph: it measures as 0xAC
    FO_vSetCurrentSpacingScaleFactor(2.0f);
    FO_vSetCurrentScaleFactor(0.5f, 1.0f);
    // Three advances of 10 pixels, doubled by the spacing and halved by the x scale, make 30.
    EXPECT_FLOAT_EQ(FO_fComputeStringSize(FO_spGetFont(6), FO_spGetCurrentContext(), text), 30.0f / 512);
    FO_SFontPacket* p = FO_spGetCurrentContext();
    p->bFixedAdvance = 1;
    p->fFixedAdvance = 0.1f;
    // The fixed advance replaces the glyphs' own, giving 3 * 0.1. The factors 2 and 0.5 set above
    // cancel out, so this result does not show whether they apply.
    EXPECT_FLOAT_EQ(FO_fComputeStringSize(FO_spGetFont(6), p, text), 0.3f);
    // This test loads nothing into slot 3, and the context still names font 6 afterwards.
    FO_vSetCurrentFont(3);
    EXPECT_FLOAT_EQ(FO_fGetStringSizeWithFontID(text, -1), 0.3f);
    EXPECT_EQ(p->iFontID, 6);
    EXPECT_FLOAT_EQ(FO_fComputeStringSize(nullptr, p, text), 0.0f);
}

TEST_F(FontTest, ShadowIsDrawnFirstWithItsOffsetAndColour) {
    Load(6);
    FO_SFontPacket* p = FO_spGetCurrentContext();
    p->eTextMode = FO_DROP_SHADOW;
    p->iShadowColourIndex = 0;
    p->fShadowDX = 0.01f;
    p->fShadowDY = 0.02f;
    Draw(0.5f, 0.5f, "A");
    // One glyph gives two quads, the shadow first so that the text lands on top of it.
    ASSERT_EQ(quads.q.size(), 2u);
    EXPECT_EQ(quads.q[0].colour.r, 0);
    EXPECT_NEAR(quads.q[0].x[0] - quads.q[1].x[0], 0.01f, 1e-6f);
    EXPECT_NEAR(quads.q[0].y[0] - quads.q[1].y[0], 0.02f, 1e-6f);
    EXPECT_EQ(quads.q[1].colour.r, 255);
    EXPECT_EQ(p->eTextMode, uint32_t(FO_DROP_SHADOW));
}

TEST_F(FontTest, RotatedGlyphsTurnAboutTheStart) {
    Load(6);
    FO_spGetCurrentContext()->fAngle = float(M_PI / 2);
    Draw(0.5f, 0.5f, "AB");
    ASSERT_EQ(quads.q.size(), 2u);
    // A quarter turn: the glyph's top edge runs upward on screen, and the next glyph starts above.
    EXPECT_NEAR(quads.q[0].x[1] - quads.q[0].x[0], 0.0f, 1e-6f);
    // y grows downward, so the glyph's 8 pixels of width become a negative y step. The length
    // keeps its horizontal unit when turned: 8/512, not 8/448.
    EXPECT_NEAR(quads.q[0].y[1] - quads.q[0].y[0], -8.0f / 512, 1e-6f);
    EXPECT_NEAR(quads.q[1].y[0] - quads.q[0].y[0], -10.0f / 512, 1e-6f);
    EXPECT_EQ(FO_spGetFont(6)->bEffects, 0);  // set only while the string is drawn
}

}  // namespace
