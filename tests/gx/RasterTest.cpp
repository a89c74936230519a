// Rasterisation: coverage and fill rule, interpolation, scissor, viewport, culling, lines and points,
// pixel formats, depth and blending.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/gx/GXHost.h"
#include "tests/gx/GXTestUtil.h"

using namespace gxtest;

namespace {

constexpr GXColor kRed = {255, 0, 0, 255};
constexpr GXColor kBlue = {0, 0, 255, 255};

TEST_F(GXTest, QuadCoversExactlyItsPixelRectangle) {
    Quad(2, 3, 7, 9, 0.5f, kRed);
    const uint32_t red = Argb6(255, 0, 0, 255);
    EXPECT_EQ(Count(red), 5 * 6);
    EXPECT_EQ(Pixel(2, 3), red);
    EXPECT_EQ(Pixel(6, 8), red);
    EXPECT_NE(Pixel(7, 8), red);
    EXPECT_NE(Pixel(6, 9), red);
    EXPECT_NE(Pixel(1, 3), red);
}

TEST_F(GXTest, AdjacentTrianglesShareTheirEdgeWithoutGapsOrOverlap) {
    // Additive blending makes double-drawn pixels visible.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR);
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 6);
    GXPosition3f32(1, 1, 0), GXColor4u8(0, 100, 0, 255);
    GXPosition3f32(20, 3, 0), GXColor4u8(0, 100, 0, 255);
    GXPosition3f32(5, 17, 0), GXColor4u8(0, 100, 0, 255);
    GXPosition3f32(20, 3, 0), GXColor4u8(0, 100, 0, 255);
    GXPosition3f32(22, 19, 0), GXColor4u8(0, 100, 0, 255);
    GXPosition3f32(5, 17, 0), GXColor4u8(0, 100, 0, 255);
    GXEnd();
    GXDrawDone();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t p;
            GXPeekARGB(uint16_t(x), uint16_t(y), &p);
            ASSERT_TRUE(G(p) == 0 || G(p) == Six(100)) << x << "," << y << " g=" << int(G(p));
        }
}

TEST_F(GXTest, VertexColoursAreInterpolated) {
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(0, 0, 0), GXColor4u8(0, 0, 0, 255);
    GXPosition3f32(32, 0, 0), GXColor4u8(252, 0, 0, 255);
    GXPosition3f32(32, 4, 0), GXColor4u8(252, 0, 0, 255);
    GXPosition3f32(0, 4, 0), GXColor4u8(0, 0, 0, 255);
    GXEnd();
    // Pixel centres at x + 0.5: red = 252 (x + 0.5) / 32.
    EXPECT_NEAR(R(Pixel(0, 1)), 4, 4);
    EXPECT_NEAR(R(Pixel(16, 1)), 130, 4);
    EXPECT_NEAR(R(Pixel(31, 1)), 248, 4);
}

TEST_F(GXTest, ScissorAndViewportLimitDrawing) {
    GXSetScissor(4, 5, 3, 2);
    Quad(0, 0, 32, 32, 0, kRed);
    EXPECT_EQ(Count(Argb6(255, 0, 0, 255)), 6);
    EXPECT_EQ(Pixel(4, 5), Argb6(255, 0, 0, 255));
    EXPECT_EQ(Pixel(6, 6), Argb6(255, 0, 0, 255));

    // A viewport of the right half maps the whole projection into it.
    GXSetScissor(0, 0, W, H);
    GXSetViewport(16, 0, 16, 32, 0, 1);
    Quad(0, 0, 32, 32, 0, kBlue);
    EXPECT_EQ(Count(Argb6(0, 0, 255, 255)), 16 * 32);
    EXPECT_EQ(Pixel(16, 0), Argb6(0, 0, 255, 255));
    EXPECT_NE(Pixel(15, 0), Argb6(0, 0, 255, 255));
}

TEST_F(GXTest, CullingByWinding) {
    auto tri = [](bool clockwise) {
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
        GXPosition3f32(2, 2, 0), GXColor4u8(255, 0, 0, 255);
        if (clockwise) {
            GXPosition3f32(20, 2, 0), GXColor4u8(255, 0, 0, 255);
            GXPosition3f32(2, 20, 0), GXColor4u8(255, 0, 0, 255);
        } else {
            GXPosition3f32(2, 20, 0), GXColor4u8(255, 0, 0, 255);
            GXPosition3f32(20, 2, 0), GXColor4u8(255, 0, 0, 255);
        }
        GXEnd();
    };
    const uint32_t red = Argb6(255, 0, 0, 255);
    struct Case {
        GXCullMode mode;
        bool clockwise;
        bool drawn;
    } cases[] = {
        {GX_CULL_NONE, true, true},  {GX_CULL_NONE, false, true}, {GX_CULL_BACK, true, true},
        {GX_CULL_BACK, false, false}, {GX_CULL_FRONT, true, false}, {GX_CULL_FRONT, false, true},
        {GX_CULL_ALL, true, false},
    };
    for (const Case& c : cases) {
        GXHost_Reset();
        SetUp();
        GXSetCullMode(c.mode);
        tri(c.clockwise);
        EXPECT_EQ(Pixel(4, 4) == red, c.drawn) << "mode " << c.mode << " clockwise " << c.clockwise;
    }
}

TEST_F(GXTest, LinesAndPointsUseTheirWidthInSixthsOfAPixel) {
    const uint32_t red = Argb6(255, 0, 0, 255);
    GXSetLineWidth(12, GX_TO_ZERO);  // two pixels
    GXBegin(GX_LINES, GX_VTXFMT0, 2);
    GXPosition3f32(4, 10, 0), GXColor4u8(255, 0, 0, 255);
    GXPosition3f32(14, 10, 0), GXColor4u8(255, 0, 0, 255);
    GXEnd();
    EXPECT_EQ(Count(red), 10 * 2);
    EXPECT_EQ(Pixel(4, 9), red);
    EXPECT_EQ(Pixel(4, 10), red);

    GXHost_Reset();
    SetUp();
    GXSetPointSize(18, GX_TO_ZERO);  // three pixels
    GXBegin(GX_POINTS, GX_VTXFMT0, 1);
    GXPosition3f32(10.5f, 10.5f, 0), GXColor4u8(255, 0, 0, 255);
    GXEnd();
    EXPECT_EQ(Count(red), 9);
    EXPECT_EQ(Pixel(9, 9), red);
    EXPECT_EQ(Pixel(11, 11), red);
}

TEST_F(GXTest, StripsAndFansDrawEveryTriangle) {
    const uint32_t red = Argb6(255, 0, 0, 255);
    GXSetCullMode(GX_CULL_BACK);  // the strip keeps one winding for all its triangles
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 4);
    GXPosition3f32(0, 0, 0), GXColor4u8(255, 0, 0, 255);
    GXPosition3f32(8, 0, 0), GXColor4u8(255, 0, 0, 255);
    GXPosition3f32(0, 8, 0), GXColor4u8(255, 0, 0, 255);
    GXPosition3f32(8, 8, 0), GXColor4u8(255, 0, 0, 255);
    GXEnd();
    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, 4);
    GXPosition3f32(16, 16, 0), GXColor4u8(255, 0, 0, 255);
    GXPosition3f32(24, 16, 0), GXColor4u8(255, 0, 0, 255);
    GXPosition3f32(24, 24, 0), GXColor4u8(255, 0, 0, 255);
    GXPosition3f32(16, 24, 0), GXColor4u8(255, 0, 0, 255);
    GXEnd();
    EXPECT_EQ(Count(red), 64 + 64);
}

TEST_F(GXTest, PixelFormatsKeepTheirPrecision) {
    // RGBA6: six bits stored, replicated on read-back.
    Quad(0, 0, 4, 4, 0, GXColor{0x13, 0x85, 0xFE, 0x41});
    EXPECT_EQ(Pixel(1, 1), Argb6(0x13, 0x85, 0xFE, 0x41));

    // RGB565: no alpha, five and six bits.
    GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR);
    Quad(8, 0, 12, 4, 0, GXColor{0x13, 0x85, 0xFE, 0x41});
    uint32_t p = Pixel(9, 1);
    EXPECT_EQ(R(p), (0x13 >> 3) << 3 | (0x13 >> 5));
    EXPECT_EQ(G(p), (0x85 >> 2) << 2 | (0x85 >> 6));
    EXPECT_EQ(B(p), (0xFE >> 3) << 3 | (0xFE >> 5));
    EXPECT_EQ(A(p), 255);
}

// The 6-bit format's dither: a colour r steps of 8-bit value above a 6-bit step (r = 0 to 3) comes out
// one step higher in r pixels of every 2 x 2 block (bias 0 at even x and y, 2 at odd x, 3 at odd y, 1 at
// both odd), in red, green and blue alike, and the same on the fast and the reference path. Alpha, a
// value whose bias would pass 255, and the 565 format are not dithered.
TEST_F(GXTest, DitherSpreadsSixBitStepsOverTwoByTwoPixels) {
    GXSetDither(GX_TRUE);
    const uint32_t bias[2][2] = {{0, 2}, {3, 1}};  // [y & 1][x & 1]
    for (bool reference : {false, true}) {
        GXHost_SetReferencePath(reference);
        for (uint8_t v : {0x80, 0x81, 0x82, 0x83, 0xFE}) {
            SCOPED_TRACE(std::to_string(v) + (reference ? " reference" : " fast"));
            Quad(0, 0, 16, 8, 0, GXColor{v, v, uint8_t(v - 0x40), 0x83});
            int bumped = 0;
            for (int y = 2; y < 4; ++y)
                for (int x = 4; x < 6; ++x) {
                    const uint32_t p = Pixel(x, y);
                    const uint32_t b = bias[y & 1][x & 1];
                    const uint8_t want = gxtest::Six(uint8_t(std::min(255u, v + b)));
                    EXPECT_EQ(R(p), want) << x << "," << y;
                    EXPECT_EQ(G(p), want) << x << "," << y;
                    EXPECT_EQ(B(p), gxtest::Six(uint8_t(v - 0x40 + b))) << x << "," << y;
                    EXPECT_EQ(A(p), gxtest::Six(0x83)) << "alpha is not dithered";
                    bumped += R(p) != gxtest::Six(v);
                }
            if (v != 0xFE) {
                EXPECT_EQ(bumped, v & 3);
            }
        }
    }
    GXHost_SetReferencePath(false);
    // Off, or in the 565 format, the colour is only cut.
    GXSetDither(GX_FALSE);
    Quad(0, 0, 4, 4, 0, GXColor{0x83, 0x83, 0x83, 255});
    EXPECT_EQ(R(Pixel(0, 1)), gxtest::Six(0x83));
    GXSetDither(GX_TRUE);
    GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR);
    Quad(0, 0, 4, 4, 0, GXColor{0x83, 0x83, 0x83, 255});
    EXPECT_EQ(R(Pixel(0, 1)), (0x83 >> 3) << 3 | (0x83 >> 5));
}

TEST_F(GXTest, DepthCompareAndUpdate) {
    GXSetZMode(GX_TRUE, GX_LESS, GX_TRUE);
    Quad(0, 0, 8, 8, 0.5f, kRed);
    Quad(0, 0, 4, 8, 0.75f, kBlue);   // behind: rejected
    Quad(4, 0, 8, 8, 0.25f, kBlue);   // in front: drawn
    EXPECT_EQ(Pixel(1, 1), Argb6(255, 0, 0, 255));
    EXPECT_EQ(Pixel(5, 1), Argb6(0, 0, 255, 255));
    EXPECT_NEAR(double(Depth(5, 1)), 0.25 * 0xFFFFFF, 2.0);

    // Without update the depth stays.
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_FALSE);
    Quad(0, 0, 8, 8, 0.9f, kRed);
    EXPECT_NEAR(double(Depth(5, 1)), 0.25 * 0xFFFFFF, 2.0);
    EXPECT_EQ(Pixel(5, 1), Argb6(255, 0, 0, 255));
}

TEST_F(GXTest, DepthBeyondTheBufferRangeIsClampedToItsFarthest) {
    // A depth range reaching past the far end maps the quad to 1.5 of the buffer's range: every
    // pixel stores the farthest depth, never a value of more than 24 bits.
    GXSetViewport(0, 0, W, H, 0, 2);
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    Quad(0, 0, 16, 8, 0.75f, kRed);
    for (int x : {0, 3, 8, 15}) EXPECT_EQ(Depth(x, 2), 0xFFFFFFu) << "x " << x;
    EXPECT_EQ(Pixel(15, 7), Argb6(255, 0, 0, 255));
}

TEST_F(GXTest, DepthCompareLocationDecidesWhetherAlphaRejectedPixelsWriteDepth) {
    for (bool early : {true, false}) {
        GXHost_Reset();
        SetUp();
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        GXSetZCompLoc(early ? GX_TRUE : GX_FALSE);
        GXSetAlphaCompare(GX_GREATER, 128, GX_AOP_AND, GX_ALWAYS, 0);
        Quad(0, 0, 8, 8, 0.25f, GXColor{255, 0, 0, 10});  // fails the alpha test
        uint32_t z = Depth(1, 1);
        if (early) EXPECT_NEAR(double(z), 0.25 * 0xFFFFFF, 2.0);
        else EXPECT_EQ(z, 0xFFFFFFu);
        EXPECT_EQ(Pixel(1, 1), 0xFF000000u);
    }
}

TEST_F(GXTest, BlendModes) {
    GXSetAlphaUpdate(GX_TRUE);
    struct Case {
        GXBlendMode mode;
        GXBlendFactor src, dst;
        GXColor dstColor, srcColor;
        uint8_t r, g, b;  // expected before six-bit storage
    } cases[] = {
        {GX_BM_NONE, GX_BL_ONE, GX_BL_ONE, {200, 100, 0, 255}, {40, 40, 40, 128}, 40, 40, 40},
        {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, {200, 100, 0, 255}, {0, 0, 200, 128}, 100, 50, 100},
        {GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, {200, 100, 0, 255}, {100, 100, 100, 255}, 255, 200, 100},
        {GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_ZERO, {128, 255, 0, 255}, {200, 200, 200, 255}, 100, 200, 0},
        {GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, {200, 100, 0, 255}, {50, 150, 10, 255}, 150, 0, 0},
    };
    for (const Case& c : cases) {
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        Quad(0, 0, 4, 4, 0, c.dstColor);
        GXSetBlendMode(c.mode, c.src, c.dst, GX_LO_CLEAR);
        Quad(0, 0, 4, 4, 0, c.srcColor);
        uint32_t p = Pixel(1, 1);
        // The destination was read back at six bits, so allow a step of 4.
        EXPECT_NEAR(R(p), c.r, 4) << "mode " << c.mode;
        EXPECT_NEAR(G(p), c.g, 4) << "mode " << c.mode;
        EXPECT_NEAR(B(p), c.b, 4) << "mode " << c.mode;
    }
}

TEST_F(GXTest, ColourAndAlphaWriteMasks) {
    Quad(0, 0, 4, 4, 0, GXColor{200, 100, 40, 200});
    GXSetColorUpdate(GX_FALSE);
    Quad(0, 0, 4, 4, 0, GXColor{0, 0, 0, 20});
    EXPECT_EQ(Pixel(1, 1), Argb6(200, 100, 40, 20));
    GXSetColorUpdate(GX_TRUE);
    GXSetAlphaUpdate(GX_FALSE);
    Quad(0, 0, 4, 4, 0, GXColor{8, 8, 8, 255});
    EXPECT_EQ(Pixel(1, 1), Argb6(8, 8, 8, 20));
}

// With dithering on, a write of alpha alone (the colour write off) keeps the stored colour's bits on every
// path and thread count: the dither bias belongs to a colour being written, and adding it to the stored
// one moved bright colours up a six-bit step wherever such a pass reached (a seam down the sky where a
// pass covered half the screen). The colours are bright so that the bias would carry in every channel.
TEST_F(GXTest, DitheredWritesOfAlphaAloneKeepTheStoredColour) {
    GXSetDither(GX_TRUE);
    GXSetAlphaUpdate(GX_TRUE);
    auto all = [] {
        GXDrawDone();
        std::vector<uint32_t> px(size_t(W) * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) GXPeekARGB(uint16_t(x), uint16_t(y), &px[size_t(y) * W + size_t(x)]);
        return px;
    };
    for (bool reference : {false, true})
        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(std::string(reference ? "reference, " : "fast, ") + std::to_string(threads) + " threads");
            GXHost_SetReferencePath(reference);
            GXHost_SetThreads(threads);
            GXSetColorUpdate(GX_TRUE);
            Quad(0, 0, W, H, 0, GXColor{182, 211, 243, 255});
            const std::vector<uint32_t> before = all();
            GXSetColorUpdate(GX_FALSE);
            for (uint8_t alpha : {uint8_t(40), uint8_t(200)}) {
                Quad(0, 0, W, H, 0, GXColor{0, 0, 0, alpha});
                const std::vector<uint32_t> after = all();
                for (size_t i = 0; i < after.size(); ++i) {
                    ASSERT_EQ(after[i] & 0xFFFFFFu, before[i] & 0xFFFFFFu)
                        << "pixel " << i % W << "," << i / W << " alpha " << int(alpha);
                    ASSERT_EQ(A(after[i]), Six(alpha)) << "pixel " << i % W << "," << i / W;
                }
            }
        }
    GXHost_SetReferencePath(false);
    GXHost_SetThreads(0);
}

TEST_F(GXTest, NearAndFarPlanesClip) {
    // z outside [0, 1] lies outside the depth range of this projection.
    Quad(0, 0, 8, 8, 1.5f, kRed);
    Quad(8, 0, 16, 8, -0.5f, kRed);
    EXPECT_EQ(Count(Argb6(255, 0, 0, 255)), 0);
    // A triangle crossing the far plane keeps its near part.
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    GXPosition3f32(0, 16, 0.0f), GXColor4u8(255, 0, 0, 255);
    GXPosition3f32(32, 16, 2.0f), GXColor4u8(255, 0, 0, 255);
    GXPosition3f32(0, 32, 0.0f), GXColor4u8(255, 0, 0, 255);
    GXEnd();
    EXPECT_EQ(Pixel(2, 17), Argb6(255, 0, 0, 255));
    EXPECT_NE(Pixel(28, 17), Argb6(255, 0, 0, 255));
}

// Hidden parts of triangles are skipped by tiles of the screen that remember the farthest depth stored
// in them. Every way of making stored depths farther must reach that record, or what is drawn next
// behind the old depths but in front of the new ones goes missing. Nothing reads the buffer in between
// (a read would make the tiles start afresh and hide the fault).
TEST_F(GXTest, DepthsMadeFartherByAnyPathUncoverWhatIsDrawnNext) {
    alignas(32) static uint8_t copy[W * H * 4];
    struct Case {
        const char* name;
        void (*farther)();
    };
    static const Case kCases[] = {
        {"display copy with clear",
         [] {
             GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
             GXSetDispCopySrc(0, 0, W, H);
             GXSetDispCopyDst(W, H);
             GXCopyDisp(copy, GX_TRUE);
         }},
        {"texture copy with clear",
         [] {
             GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
             GXSetTexCopySrc(0, 0, W, H);
             GXSetTexCopyDst(W, H, GX_TF_RGBA8, GX_FALSE);
             GXCopyTex(copy, GX_TRUE);
         }},
        {"draw that always writes",
         [] {
             GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
             Quad(0, 0, W, H, 0.75f, kBlue);
         }},
        {"draw that writes where farther",
         [] {
             GXSetZMode(GX_TRUE, GX_GREATER, GX_TRUE);
             Quad(0, 0, W, H, 0.75f, kBlue);
         }},
        {"shaded draw that always writes",  // (not a flat fill: through the span pipeline)
         [] {
             GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
             GXBegin(GX_QUADS, GX_VTXFMT0, 4);
             GXPosition3f32(0, 0, 0.75f), GXColor4u8(0, 0, 255, 255);
             GXPosition3f32(W, 0, 0.75f), GXColor4u8(90, 0, 255, 255);
             GXPosition3f32(W, H, 0.75f), GXColor4u8(0, 90, 255, 255);
             GXPosition3f32(0, H, 0.75f), GXColor4u8(0, 0, 255, 255);
             GXEnd();
         }},
        {"draw on the reference path",
         [] {
             GXHost_SetReferencePath(true);
             GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
             Quad(0, 0, W, H, 0.75f, kBlue);
             GXHost_SetReferencePath(false);
         }},
    };
    const uint32_t green = Argb6(0, 255, 0, 255);
    // A quad whose colour varies below one 6-bit step (255 to 253), so that it is shaded through the
    // depth tiles rather than filled flat, and still stores one colour.
    auto shaded = [](float z, uint8_t g, uint8_t b) {
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition3f32(0, 0, z), GXColor4u8(0, g, b, 255);
        GXPosition3f32(W, 0, z), GXColor4u8(0, g ? 253 : 0, b ? 253 : 0, 255);
        GXPosition3f32(W, H, z), GXColor4u8(0, g, b, 255);
        GXPosition3f32(0, H, z), GXColor4u8(0, g, b, 255);
        GXEnd();
    };
    for (unsigned threads : {1u, 4u})
        for (const Case& c : kCases)
            for (bool early : {true, false}) {
                GXHost_SetThreads(threads);
                GXHost_Reset();
                SetUp();
                GXSetZCompLoc(early ? GX_TRUE : GX_FALSE);
                GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
                Quad(0, 0, W, H, 0.25f, kRed);
                shaded(0.5f, 0, 255);  // hidden: the tiles learn how near the stored depths are
                c.farther();
                GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
                shaded(0.5f, 255, 0);
                EXPECT_EQ(Count(green), W * H) << c.name << ", threads " << threads << (early ? ", early" : ", late");
            }
    GXHost_SetThreads(0);
}

// Quads level with and then sloping through what is stored, across several tiles, with each compare
// function that skips tiles: exactly the pixels that pass are drawn.
TEST_F(GXTest, TilesSkipOnlyWhatFailsTheDepthTest) {
    const uint32_t red = Argb6(255, 0, 0, 255), blue = Argb6(0, 0, 255, 255), green = Argb6(0, 255, 0, 255);
    for (GXCompare func : {GX_LESS, GX_LEQUAL}) {
        GXHost_Reset();
        SetUp();
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
        Quad(0, 0, W, H, 0.5f, kRed);
        GXSetZMode(GX_TRUE, func, GX_TRUE);
        Quad(0, 0, W, H, 0.5f, kBlue);  // level with the stored depths: drawn only by "less or equal"
        // From depth 0 at x = 0 to 1 at x = 32: the left sixteen columns are in front, the others behind.
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition3f32(0, 0, 0.0f), GXColor4u8(0, 255, 0, 255);
        GXPosition3f32(W, 0, 1.0f), GXColor4u8(0, 255, 0, 255);
        GXPosition3f32(W, H, 1.0f), GXColor4u8(0, 255, 0, 255);
        GXPosition3f32(0, H, 0.0f), GXColor4u8(0, 255, 0, 255);
        GXEnd();
        const uint32_t behind = func == GX_LEQUAL ? blue : red;
        EXPECT_EQ(Count(green), 16 * H) << func;
        EXPECT_EQ(Count(behind), 16 * H) << func;
        EXPECT_EQ(Pixel(15, 9), green) << func;
        EXPECT_EQ(Pixel(16, 9), behind) << func;
    }
}

// Triangles look at the depth tiles only while looking pays: a run drawn from back to front (nothing
// to skip, every bound read again) leaves one triangle in eight looked at, and then a run hidden on the
// left behind a near quad and in front on the right must start them looking again. Every pixel and
// depth must be what the reference path leaves, on one raster thread and on several, with the depths
// tested by "less" and by "less or equal", for cells inside one tile and cells reaching across several.
TEST_F(GXTest, TrianglesCoverWhatTheReferencePathCoversWhetherOrNotTheTilesAreLookedAt) {
    float size = 5;
    auto cell = [&](float x, float y, float z0, float z1, uint8_t shade) {
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition3f32(x, y, z0), GXColor4u8(shade, 255 - shade, 90, 255);
        GXPosition3f32(x + size, y, z1), GXColor4u8(shade, 255 - shade, 90, 255);
        GXPosition3f32(x + size, y + size, z1), GXColor4u8(shade, 255 - shade, 90, 255);
        GXPosition3f32(x, y + size, z0), GXColor4u8(shade, 255 - shade, 90, 255);
        GXEnd();
    };
    auto draw = [&](GXCompare func) {
        SetUp();
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
        Quad(0, 0, W, H, 1.0f, kRed);
        GXSetZMode(GX_TRUE, func, GX_TRUE);
        for (int i = 0; i < 300; ++i)  // from back to front, each a little nearer
            cell(float(i * 7 % 27), float(i * 11 % 27), 0.9f - 0.001f * float(i), 0.89f - 0.001f * float(i),
                 uint8_t(i));
        Quad(0, 0, 16, H, 0.1f, kBlue);
        for (int i = 0; i < 300; ++i)  // behind the near quad on the left, in front of the run on the right
            cell(float(i * 5 % 27), float(i * 13 % 27), 0.4f, i % 3 ? 0.4f : 0.05f, uint8_t(255 - i));
        GXDrawDone();
        std::vector<uint32_t> px(size_t(W) * H * 2);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                GXPeekARGB(uint16_t(x), uint16_t(y), &px[size_t(y) * W + size_t(x)]);
                GXPeekZ(uint16_t(x), uint16_t(y), &px[size_t(W) * H + size_t(y) * W + size_t(x)]);
            }
        return px;
    };
    for (float cellSize : {5.0f, 13.0f})
        for (GXCompare func : {GX_LESS, GX_LEQUAL}) {
            size = cellSize;
            GXHost_SetReferencePath(true);
            GXHost_SetThreads(1);
            const std::vector<uint32_t> reference = draw(func);
            // Some of the near quad shows (the cells that reach in front of it cover the rest).
            EXPECT_GT(std::count(reference.begin(), reference.begin() + W * H, Argb6(0, 0, 255, 255)),
                      cellSize < 8 ? 12 * H : 4 * H)
                << cellSize;
            GXHost_SetReferencePath(false);
            for (unsigned threads : {1u, 4u}) {
                GXHost_SetThreads(threads);
                EXPECT_EQ(draw(func), reference) << cellSize << ", " << func << ", " << threads << " threads";
            }
        }
    GXHost_SetThreads(0);
}

// Triangles whose box on screen is under 16 pixels wide have their rows found sixteen pixels at a time:
// slivers, steep and nearly flat edges, and triangles reaching far off screen cut down by a narrow
// scissor box (edge values beyond 32 bits at the box, and steps along a row too large for the 32-bit
// lanes) must cover exactly the pixels the reference path covers, on one raster thread and on several.
TEST_F(GXTest, NarrowBoxesCoverWhatTheReferencePathCovers) {
    struct Case {
        const char* name;
        float v[3][2];
        int scissorX, scissorW;
    };
    const Case cases[] = {
        {"sliver", {{2.3f, 0}, {2.9f, 32}, {3.1f, 0}}, 0, W},
        {"thin diagonal", {{0, 0}, {15.5f, 31.9f}, {0.6f, 0.7f}}, 0, W},
        {"nearly flat", {{1, 10}, {15.9f, 10.4f}, {1.2f, 10.9f}}, 0, W},
        {"one pixel wide", {{7.5f, 1}, {8.49f, 30}, {7.51f, 31}}, 0, W},
        {"far, scissor 1", {{-1e5f, -1e5f}, {1e5f, 3}, {5, 1e5f}}, 10, 1},
        {"far, scissor 8", {{-1e5f, -1e5f}, {1e5f, 3}, {5, 1e5f}}, 10, 8},
        {"far, scissor 15", {{-1e5f, -1e5f}, {1e5f, 3}, {5, 1e5f}}, 3, 15},
        {"far, scissor 16", {{-1e5f, -1e5f}, {1e5f, 3}, {5, 1e5f}}, 3, 16},
        {"farther, scissor 12", {{-3e6f, -2e6f}, {3e6f, 9}, {11, 4e6f}}, 9, 12},
        {"edge through the box, scissor 13", {{-2e6f, 40}, {2e6f, -8}, {-2e6f, -8}}, 17, 13},
    };
    auto draw = [&](const Case& k) {
        SetUp();
        GXSetScissor(uint32_t(k.scissorX), 0, uint32_t(k.scissorW), H);
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
        for (int i = 0; i < 3; ++i) GXPosition3f32(k.v[i][0], k.v[i][1], 0.5f), GXColor4u8(uint8_t(60 * i), 200, 90, 255);
        GXEnd();
        GXDrawDone();
        std::vector<uint32_t> px(size_t(W) * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) GXPeekARGB(uint16_t(x), uint16_t(y), &px[size_t(y) * W + size_t(x)]);
        return px;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GXHost_SetReferencePath(true);
        GXHost_SetThreads(1);
        const std::vector<uint32_t> reference = draw(k);
        EXPECT_GT(std::count_if(reference.begin(), reference.end(), [](uint32_t c) { return (c & 0xFFFFFF) != 0; }), 0);
        GXHost_SetReferencePath(false);
        for (unsigned threads : {1u, 4u}) {
            GXHost_SetThreads(threads);
            EXPECT_EQ(draw(k), reference) << threads << " threads";
        }
    }
    GXHost_SetThreads(0);
}

// Triangles whose box is 16 pixels wide or more have each row's ends worked out by divisions of the edge
// functions: they must cover exactly the pixels the reference path covers, where an edge meets a pixel
// centre exactly (vertices on pixel centres and quarter pixels: the top-left rule decides), where it
// misses one by the least step of the edge function (the first five), with both windings and with
// vertices off the screen.
TEST_F(GXTest, WideBoxesCoverWhatTheReferencePathCovers) {
    std::vector<std::array<std::array<float, 2>, 3>> tris = {
        {{{0.6875f, 12.0625f}, {1.5625f, 5.0f}, {23.0f, 2.9375f}}},
        {{{28.6875f, 22.625f}, {16.6875f, -0.5f}, {-1.0625f, 34.1875f}}},
        {{{32.875f, 0.9375f}, {39.4375f, -4.0f}, {-6.0625f, 27.6875f}}},
        {{{8.4375f, 6.0625f}, {7.75f, 16.125f}, {37.5f, 28.4375f}}},
        {{{22.1875f, 28.625f}, {9.0f, 33.1875f}, {2.1875f, 24.0625f}}},
    };
    uint32_t seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(range));
    };
    for (int n = 0; n < 40; ++n) {
        // Lattice points a quarter pixel apart from x.5 (pixel centres), over and around the screen.
        std::array<std::array<float, 2>, 3> v;
        for (auto& p : v)
            for (float& c : p) c = float(next(48 * 4) - 8 * 4) / 4.0f + 0.5f;
        v[1][0] = v[0][0] + float(16 + next(20));  // a box at least 16 pixels wide
        tris.push_back(v);
    }
    auto draw = [&](const std::array<std::array<float, 2>, 3>& v) {
        SetUp();
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
        for (int i = 0; i < 3; ++i) GXPosition3f32(v[i][0], v[i][1], 0.5f), GXColor4u8(uint8_t(60 * i), 200, 90, 255);
        GXEnd();
        GXDrawDone();
        std::vector<uint32_t> px(size_t(W) * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) GXPeekARGB(uint16_t(x), uint16_t(y), &px[size_t(y) * W + size_t(x)]);
        return px;
    };
    for (const auto& v : tris) {
        SCOPED_TRACE(testing::Message() << "(" << v[0][0] << ", " << v[0][1] << ") (" << v[1][0] << ", " << v[1][1]
                                        << ") (" << v[2][0] << ", " << v[2][1] << ")");
        GXHost_SetReferencePath(true);
        GXHost_SetThreads(1);
        const std::vector<uint32_t> reference = draw(v);
        GXHost_SetReferencePath(false);
        for (unsigned threads : {1u, 4u}) {
            GXHost_SetThreads(threads);
            EXPECT_EQ(draw(v), reference) << threads << " threads";
        }
    }
    GXHost_SetThreads(0);
}

// Where the rasterised alpha of every pixel of a triangle passes the alpha compare, the fast path tests
// depth before shading even when the state asks for it after the compare; where it may not, the pixels
// that fail the depth test are still dropped before shading, and the depths are written after the
// compare. Triangles in perspective (small cells and two large triangles, 1/w varying up to six times
// across one) with vertex alphas at 255, at the compare's reference and one well below it, the
// combiner's alpha rising or falling with the rasterised one, over an occluder and each other, with
// depths written or not and with compares that keep the nearer or the farther pixel, must leave the
// colours and depths the reference path leaves, on one raster thread and on several.
TEST_F(GXTest, AlphaComparesThatEveryPixelPassesKeepTheReferencePathsPixels) {
    struct Case {
        const char* name;
        bool inverted;  // the combiner's alpha is 255 minus the rasterised one, compared the other way
        uint8_t ref;
        uint8_t alpha[3];
        GXCompare depth = GX_LEQUAL;
        GXBool depthWrite = GX_TRUE;
    };
    const Case cases[] = {
        {"all at 255", false, 3, {255, 255, 255}},
        {"all at the reference", false, 128, {128, 128, 128}},
        {"one vertex well below", false, 128, {60, 255, 255}},
        {"falling, all at the reference", true, 200, {200, 200, 200}},
        {"falling, one vertex well below", true, 200, {140, 255, 255}},
        {"one vertex well below, less, depths kept", false, 128, {60, 255, 255}, GX_LESS, GX_FALSE},
        {"falling, one vertex well below, the farther kept", true, 200, {140, 255, 255}, GX_GREATER, GX_TRUE},
    };
    // Eye-space positions for pixel (px, py) at eye depth ze, so the triangle lies on the screen where
    // its pixel coordinates say.
    auto vertex = [&](float px, float py, float ze, uint8_t a, uint8_t green = 120) {
        GXPosition3f32((2 * px / W - 1) * -ze, (1 - 2 * py / H) * -ze, ze);
        GXColor4u8(200, green, 40, a);
    };
    auto draw = [&](const Case& k) {
        SetUp();
        float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1.0f / 14, -15.0f / 14}, {0, 0, -1, 0}};
        GXSetProjection(m, GX_PERSPECTIVE);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);  // the occluder, halfway in
        vertex(0, 0, -2, 255, 250), vertex(16, 0, -2, 255, 250), vertex(16, 32, -2, 255, 250), vertex(0, 32, -2, 255, 250);
        GXEnd();
        GXSetZCompLoc(GX_FALSE);
        GXSetZMode(GX_TRUE, k.depth, k.depthWrite);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        GXSetAlphaUpdate(GX_FALSE);
        if (k.inverted) {
            GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_1);
            GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_RASA, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
            GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
            GXSetAlphaCompare(GX_LEQUAL, uint8_t(255 - k.ref), GX_AOP_AND, GX_ALWAYS, 0);
        } else {
            GXSetAlphaCompare(GX_GEQUAL, k.ref, GX_AOP_AND, GX_ALWAYS, 0);
        }
        // A grid of cells of two triangles each, nearer at the top left, and two large triangles.
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 16 * 6 + 6);
        for (int c = 0; c < 16; ++c) {
            const float x = float(c % 4 * 8), y = float(c / 4 * 8);
            auto at = [&](float dx, float dy, int v) {
                vertex(x + dx, y + dy, -1 - (x + dx + y + dy) / 32, k.alpha[(c + v) % 3]);
            };
            at(0, 0, 0), at(8, 0, 1), at(0, 8, 2), at(8, 0, 1), at(8, 8, 0), at(0, 8, 2);
        }
        vertex(1, 2, -1, k.alpha[0]), vertex(30, 5, -3, k.alpha[1]), vertex(4, 30, -5, k.alpha[2]);
        vertex(31, 1, -1.5f, k.alpha[2]), vertex(2, 16, -6, k.alpha[0]), vertex(28, 31, -3, k.alpha[1]);
        GXEnd();
        GXDrawDone();
        std::vector<uint32_t> px(size_t(W) * H * 2);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                GXPeekARGB(uint16_t(x), uint16_t(y), &px[size_t(y) * W + size_t(x)]);
                GXPeekZ(uint16_t(x), uint16_t(y), &px[size_t(W) * H + size_t(y) * W + size_t(x)]);
            }
        return px;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GXHost_SetReferencePath(true);
        GXHost_SetThreads(1);
        const std::vector<uint32_t> reference = draw(k);
        GXHost_SetReferencePath(false);
        for (unsigned threads : {1u, 4u}) {
            GXHost_SetThreads(threads);
            EXPECT_EQ(draw(k), reference) << threads << " threads";
        }
    }
    GXHost_SetThreads(0);
}

}  // namespace
