// Text drawing: the bitmap path's word wrap (widths of a bitmap font of our own, lines drawn through the
// glyph-quad seam), and an outline text with its drop shadow read back from the embedded frame buffer.
#include <cstring>
#include <string>
#include <vector>

#include "graphics/Camera.h"
#include "graphics/Font.h"
#include "graphics/FrameBuffer.h"
#include "graphics/Viewport.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/DrawProbe.h"
#include "tests/uidraw/UiDrawFixture.h"
#include "tools/writers/FontWriter.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifDrawText.h"
#include "uiruntime/ZifRenderer.h"

namespace {

// 'A', 'B', 'W' and space, 8 x 16 advancing 10 pixels.
std::vector<uint8_t> BitmapFont() {
    fontw::Font f;
    f.lineHeight = 16;
    const uint16_t codes[] = {'A', 'B', 'W', ' '};
    // Glyph cells lie side by side in the sheet, 8 texels each, so 'W' (i = 2) starts at texel 16
    // and the four together fill the 32 of texWidth. A further glyph needs a wider sheet and more
    // indices below.
    for (uint16_t i = 0; i < 4; ++i) f.glyphs.push_back({codes[i], 8, 16, uint16_t(i * 8), 0, 10, 0, 0});
    f.texWidth = 32;
    f.texHeight = 16;
    f.indices.assign(32 * 16, 15);
    return fontw::WriteFont(f);
}

// Collects the quads the font layer emits. The sink is a plain function, so the collector travels
// as ctx and must outlive every draw made while it is set.
struct Quads {
    std::vector<FO_SGlyphQuad> q;
    static void Sink(const FO_SGlyphQuad& quad, void* ctx) { static_cast<Quads*>(ctx)->q.push_back(quad); }
};

class WordWrap : public UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        {
            DiagCapture quiet;  // the bitmap fonts' stream client is not registered: no loader is open
            FO_vInitModule();
        }
        // Kept in a member so the bytes last until after FO_vCloseModule in TearDown.
        font = BitmapFont();
        FO_vParseFontFromStream(0, font.data(), uint32_t(font.size()));
        ASSERT_NE(FO_spGetFont(0), nullptr);
        FO_vSetCurrentScaleFactor(1.0f, 1.0f);
        Displ_FrameStart();
    }
    void TearDown() override {
        // Cleared before anything else, as ctx points to a Quads local to the test body, which is
        // gone by now.
        FO_vSetGlyphQuadSink(nullptr, nullptr);
        // SetUp can stop at its assertion before the frame starts, and TearDown still runs then;
        // hence the check.
        if (g_bInFrame) Displ_FrameEnd();
        Displ_WaitTilLastFrameFinished();
        FO_vCloseModule();
        UiDrawTest::TearDown();
    }
    // Gives the width in the same units as the wrap limit, so limits can be built from measured
    // text instead of fixed numbers.
    float W(const char* s) {
        std::string t = s;
        return FO_fGetStringSizeWithFontID(t.data(), 0);
    }
    struct Out {
        int32_t lines, width, height;
        std::string after;
    };
    // Measures only (the draw flag is false). The wrap works on a writable copy, returned in after
    // so a test can see whether it was put back; a width or height of -1 means it was not written.
    Out Wrap(const char* text, float width) {
        std::string t = text;
        int32_t w = -1, h = -1;
        const int32_t lines = Draw_TextWordWrap(t.data(), 0, 1.0f, 1.0f, 0.0f, 0.0f, width, 1.0f, false, &w, &h);
        return {lines, w, h, t};
    }
    std::vector<uint8_t> font;
};

TEST_F(WordWrap, LinesOfTheWrapRules) {
    // At 10 pixels a glyph, "AA" is 20 and " BB" is 30. The half-way limit of 35 holds the first
    // word but not both; at exactly 50 the second word still moves, so a word stays only when the
    // line is narrower than the limit. The rows at 10.0 have no space between words, so their
    // counts come from the break characters.
    const float aa = W("AA"), spaceBB = W(" BB"), wwww = W("WWWW");
    struct Case {
        const char* name;
        const char* text;
        float width;
        int32_t lines;
    } cases[] = {
        {"the second word moves down", "AA BB", aa + 0.5f * spaceBB, 2},
        {"exactly as wide moves down", "AA BB", aa + spaceBB, 2},
        {"a hair wider stays", "AA BB", aa + spaceBB + 0.001f, 1},
        {"a first word reaching the width stays first", "WWWW BB", wwww, 2},
        {"joined by _ never breaks", "AA_BB", aa * 0.5f, 1},
        {"backslash n breaks", "A\\nB", 10.0f, 2},
        {"backslash and another letter does not", "A\\xB", 10.0f, 1},
        {"line feed at the end adds no line", "AB\n", 10.0f, 1},
        {"two line feeds make an empty line", "A\n\nB", 10.0f, 3},
        {"empty text", "", 10.0f, 0},
        {"spaces only", "   ", 10.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Out o = Wrap(c.text, c.width);
        EXPECT_EQ(o.lines, c.lines);
        EXPECT_EQ(o.after, c.text) << "the text is put back";
    }
}

TEST_F(WordWrap, MeasuredWidthHoldsTheWidestLineAndALoneLongWord) {
    const Out two = Wrap("AA BB", W("AA") + 0.5f * W(" BB"));
    // The result is in stage units, hence the division by the scale matrix, and is cut to a whole
    // number. Both lines are two glyphs wide, so the space at the break must not count.
    EXPECT_EQ(two.width, int32_t(W("AA") / ZIF::gScaleMatrix[0][0]));
    const Out alone = Wrap("WWWW", W("W"));
    EXPECT_EQ(alone.lines, 1);
    EXPECT_EQ(alone.width, int32_t(W("WWWW") / ZIF::gScaleMatrix[0][0]));
    const float L = FO_spGetFont(0)->fLineHeight;
    // The line heights are summed before the cut: two lines of 7.6 would give 15, not 7 + 7.
    EXPECT_EQ(two.height, int32_t((L + L) / ZIF::gScaleMatrix[1][1]));
}

TEST_F(WordWrap, DrawnLinesStepDownByTheLineFactor) {
    Quads quads;
    FO_vSetGlyphQuadSink(&Quads::Sink, &quads);
    FO_vSetCurrentAddMode(FO_ADD_DRAW);
    FO_vSetCurrentFont(0);
    std::string t = "AA_B BB";
    // The '_' measures as a space, so the limit is built from "AA B"; half of " BB" more is too
    // little for the last word.
    const float width = W("AA B") + 0.5f * W(" BB");
    EXPECT_EQ(Draw_TextWordWrap(t.data(), 0, 1.0f, 1.0f, 0.1f, 0.2f, width, 1.5f, true, nullptr, nullptr), 2);
    // "AA B" (the '_' drawn as a space, which leaves no quad) then "BB"; the space at the break is dropped.
    ASSERT_EQ(quads.q.size(), 5u);
    // Quads 0 to 2 are the first line, 3 and 4 the second. With a line height of 16 the factor 1.5
    // steps 24 pixels down. The undrawn '_' still advances, so 'B' stands two advances after the
    // second 'A', 20 pixels instead of 10.
    const float L = FO_spGetFont(0)->fLineHeight;
    EXPECT_NEAR(quads.q[3].y[0] - quads.q[0].y[0], 1.5f * L, 1e-5f);
    EXPECT_EQ(quads.q[2].code, 'B');
    EXPECT_NEAR(quads.q[2].x[0] - quads.q[1].x[0], 2.0f * (quads.q[1].x[0] - quads.q[0].x[0]), 1e-5f);
    EXPECT_EQ(quads.q[3].x[0], quads.q[0].x[0]);
    EXPECT_EQ(t, "AA_B BB");
}

TEST_F(WordWrap, ABitmapDrawLeavesTheFontLayerAsItFoundItAndTurnsTheDepthTestOff) {
    Quads quads;
    FO_vSetGlyphQuadSink(&Quads::Sink, &quads);
    // Set to the queue mode so the check after the draw can tell that the caller's mode came back.
    FO_vSetCurrentAddMode(FO_ADD_QUEUE);
    std::string t = "AB";
    ZIF_Draw_Text(t.data(), 0.1f, 0.1f, 1.0f, 0.0f, 0.0f, 1.0f, 0, 0, 2.0f, 2.0f, 0.0f, 1.0f, true);
    EXPECT_TRUE(quads.q.empty()) << "a width of 0 draws nothing";
    ZIF_Draw_Text(t.data(), 0.1f, 0.1f, 1.0f, 0.0f, 0.0f, 1.0f, 0, 0, 2.0f, 2.0f, 0.5f, 1.0f, true);
    ASSERT_EQ(quads.q.size(), 2u);
    EXPECT_EQ(quads.q[0].colour.r, 255);
    EXPECT_EQ(quads.q[0].colour.g, 0);
    const FO_SFontPacket* c = FO_spGetCurrentContext();
    EXPECT_EQ(FO_eGetCurrentAddMode(), FO_ADD_QUEUE);
    EXPECT_EQ(c->fScaleX, 1.0f);
    EXPECT_EQ(c->fScaleY, 1.0f);
    EXPECT_EQ(c->iShadowColourIndex, 0);
    EXPECT_EQ(c->fShadowDX, 0.007f);
    EXPECT_EQ(c->fShadowDY, 0.007f);
    // Unlike the font layer's values, the depth state stays changed after the call.
    EXPECT_EQ(gDisplayStates.eZFunc, GX_ALWAYS);
    EXPECT_EQ(gDisplayStates.bZUpdate, 0);
    ZIF_Draw_Text(nullptr, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, true);  // nothing
    EXPECT_EQ(quads.q.size(), 2u);
}

// ---- An outline text on screen ----------------------------------------------------------------------------

class OutlineDraw : public UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        ASSERT_EQ(AddBox(), 0);
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
        ASSERT_NE(ctx, nullptr);
        Displ_FrameStart();
        // White, so that both the red text and its black shadow stand out from the background.
        ClearRenderCtxTo(ctx, 1, 1, 1);
        PR_vSetCurrentViewportToBeFullScreen();
        zifSetVertexMatrix(nullptr);
        ZifCXForm identity = gIdentityCXForm;
        zifSetColourTransform(&identity);
        ZIF::gLastMaskOperation = -2;
        ZifSetRendererTo2dMode();
    }
    void TearDown() override {
        if (g_bInFrame) Displ_FrameEnd();
        Displ_WaitTilLastFrameFinished();
        // The manager must not keep pointing to a context about to be released; the context then
        // goes before the viewport, frame buffer and camera it was made from.
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        RC_vReleaseRenderCtx(ctx);
        VM_vReleaseViewport(vp);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        UiDrawTest::TearDown();
    }
    // Reads one pixel at a stage position. GXDrawDone waits for the drawing to finish, or the read
    // could come too early. Only y is scaled: 108.5 becomes 120.125, so row 120.
    static uint32_t At(float x, float y) {
        GXDrawDone();
        return PeekRgb(int(x), int(y * 496.0f / 448.0f));
    }
    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
};

TEST_F(OutlineDraw, ADropShadowIsAnOpaqueBlackCopyTwoUnitsRightAndDown) {
    ZifAllocateStringParameters p;
    std::memset(&p, 0, sizeof p);
    p.font = "Korvo Box";
    p.left = 100, p.top = 100, p.right = 300, p.bottom = 200;
    const float size = 16.0f;
    // Copies the bits of the float; a plain assignment to an integer field would convert the value
    // instead.
    std::memcpy(&p.layout36, &size, 4);
    p.textColour = 0xFFFF0000;
    p.text = "A";
    p.styleFlags = 1;  // 's'
    ZifTextHandle* h = ZifDrawText::AllocateStringFF(&p);
    ASSERT_NE(h, nullptr);
    ZifDrawText::DrawStringFF(h, 0);
    // 'A' covers columns 3 to 8 and rows 4 to 13 of its spot; the shadow 5 to 10 and 6 to 15.
    EXPECT_EQ(At(105.5f, 108.5f), 0xFF0000u) << "the text";
    // With the box at 100, the text ends at column 108 and the shadow at 110, so this point has
    // shadow alone. The point before it, at 105, lies in both and must be red: the text is drawn
    // over its shadow.
    EXPECT_EQ(At(110.0f, 108.5f), 0x000000u) << "the shadow right of it";
    EXPECT_EQ(At(106.0f, 115.9f), 0x000000u) << "the shadow below it";
    EXPECT_EQ(At(101.0f, 101.0f), 0xFFFFFFu) << "no ink in the spot's border";
    EXPECT_EQ(At(130.0f, 108.5f), 0xFFFFFFu) << "beyond the text";
    // Drawing raises the state to 6, above the 4 of a text that is allocated but not yet drawn.
    EXPECT_EQ(reinterpret_cast<ZifTextAsset*>(h)->share->element->state, 6);
    ZifDrawText::DeallocateStringFF(h);
}

}  // namespace
