// Frame-buffer copies (display copy to Y'CbCr 4:2:2, texture copies of colour and depth) and texture
// sampling with wrap modes, filters and look-up tables.
#include <cstring>
#include <string>

#include "platform/base/Endian.h"
#include "platform/gx/TexCodec.h"
#include "tests/gx/GXTestUtil.h"

using namespace gxtest;

namespace {

alignas(32) uint8_t gXfb[32 * 32 * 2];
alignas(32) uint8_t gTex[64 * 64 * 4];

// Local inverse of the studio-range conversion, for the round trip.
void ToRgb(int y, int cb, int cr, int* rgb) {
    double Y = 1.164 * (y - 16), B = cb - 128.0, R = cr - 128.0;
    rgb[0] = int(Y + 1.596 * R + 0.5);
    rgb[1] = int(Y - 0.392 * B - 0.813 * R + 0.5);
    rgb[2] = int(Y + 2.017 * B + 0.5);
}

TEST_F(GXTest, DisplayCopyWritesStudioRangeYCbCr422) {
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    Quad(0, 0, 16, 32, 0, GXColor{255, 255, 255, 255});
    Quad(16, 0, 32, 32, 0, GXColor{200, 40, 90, 255});
    GXSetDispCopySrc(0, 0, 32, 32);
    GXSetDispCopyDst(32, 32);
    GXCopyDisp(gXfb, GX_FALSE);
    GXDrawDone();
    // Pixels 0 and 1 of a row: Y0 Cb Y1 Cr.
    EXPECT_EQ(gXfb[0], 235);  // white
    EXPECT_EQ(gXfb[1], 128);
    EXPECT_EQ(gXfb[2], 235);
    EXPECT_EQ(gXfb[3], 128);
    const uint8_t* p = gXfb + 5 * 64 + 20 * 2;  // row 5, pixel 20
    int rgb[3];
    ToRgb(p[0], p[1], p[3], rgb);
    EXPECT_NEAR(rgb[0], 200, 3);
    EXPECT_NEAR(rgb[1], 40, 3);
    EXPECT_NEAR(rgb[2], 90, 3);
    // A pair across the colour edge averages its chroma.
    Quad(0, 0, 32, 1, 0, GXColor{0, 0, 255, 255});
    Quad(1, 0, 2, 1, 0, GXColor{255, 255, 0, 255});
    GXCopyDisp(gXfb, GX_FALSE);
    GXDrawDone();
    EXPECT_NEAR(gXfb[1], 128, 1);
    EXPECT_NEAR(gXfb[3], 128, 1);
}

TEST_F(GXTest, DisplayCopyFilterAndClearFollowTheWriteMasks) {
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    Quad(0, 0, 32, 32, 0.25f, GXColor{100, 100, 100, 200});
    // Frame end as the display code does it: depth and alpha cleared, colour kept.
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    GXSetAlphaUpdate(GX_TRUE);
    GXSetColorUpdate(GX_FALSE);
    GXSetDispCopySrc(0, 0, 32, 32);
    GXSetDispCopyDst(32, 32);
    GXCopyDisp(gXfb, GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    EXPECT_EQ(Pixel(3, 3), Argb6(100, 100, 100, 0));
    EXPECT_EQ(Depth(3, 3), 0xFFFFFFu);

    // A blurring vertical filter mixes the lines above and below.
    Quad(0, 0, 32, 16, 0, GXColor{0, 0, 0, 255});
    Quad(0, 16, 32, 32, 0, GXColor{252, 252, 252, 255});
    const uint8_t vf[7] = {8, 8, 10, 12, 10, 8, 8};
    GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, vf);
    GXCopyDisp(gXfb, GX_FALSE);
    GXDrawDone();
    int above = gXfb[15 * 64], at = gXfb[16 * 64], far = gXfb[20 * 64];
    EXPECT_GT(above, 16);
    EXPECT_LT(above, at);
    EXPECT_LT(at, far);
}

// Display copies through the fast paths against the reference path, byte for byte: the plain one-line
// filter, blurring and uneven vertical filters (with lines clamped at the source's top and bottom),
// each gamma, and sources whose width is a multiple of eight, of four, and of neither (the tail pair
// by pair). The destination starts differently for each path, so a byte the fast path leaves out shows.
TEST_F(GXTest, DisplayCopiesWriteTheSameBytesOnEveryPath) {
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    // Every component varies across the screen and from line to line.
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(0, 0, 0), GXColor4u8(250, 10, 90, 255);
    GXPosition3f32(32, 0, 0), GXColor4u8(20, 240, 30, 255);
    GXPosition3f32(32, 32, 0), GXColor4u8(90, 60, 250, 255);
    GXPosition3f32(0, 32, 0), GXColor4u8(255, 255, 0, 255);
    GXEnd();
    Quad(5, 9, 6, 10, 0, GXColor{0, 0, 0, 255});  // a hard edge
    GXDrawDone();
    static const uint8_t kFilters[][7] = {
        {0, 0, 21, 22, 21, 0, 0}, {8, 8, 10, 12, 10, 8, 8}, {63, 1, 0, 40, 2, 9, 30}, {0, 0, 63, 63, 63, 0, 0}};
    struct Src {
        uint16_t x, y, w, h;
    } const sources[] = {{0, 0, 32, 32}, {4, 3, 24, 17}, {2, 1, 28, 30}, {1, 5, 29, 11}, {0, 0, 6, 4}};
    alignas(32) static uint8_t ref[sizeof gXfb], fast[sizeof gXfb];
    for (const auto& vf : kFilters)
        for (const GXGamma gamma : {GX_GM_1_0, GX_GM_1_7, GX_GM_2_2})
            for (const Src& src : sources) {
                GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, vf);
                GXSetDispCopyGamma(gamma);
                GXSetDispCopySrc(src.x, src.y, src.w, src.h);
                GXSetDispCopyDst(32, src.h);
                uint8_t* out[2] = {ref, fast};
                for (int path = 0; path < 2; ++path) {
                    GXHost_SetReferencePath(path == 0);
                    std::memset(out[path], path == 0 ? 0xA5 : 0x5A, sizeof ref);
                    GXCopyDisp(out[path], GX_FALSE);
                    GXDrawDone();
                }
                GXHost_SetReferencePath(false);
                // Each line's pairs; the stride's gap past them is nobody's.
                for (size_t i = 0; i < size_t(src.h) * 64; ++i) {
                    if (i % 64 >= size_t(src.w + 1) / 2 * 4) continue;
                    ASSERT_EQ(fast[i], ref[i]) << "filter " << int(vf[0]) << "," << int(vf[1]) << ",... gamma "
                                               << gamma << " source " << src.x << "," << src.y << " " << src.w << "x"
                                               << src.h << " byte " << i;
                }
            }
    GXSetDispCopyGamma(GX_GM_1_0);
}

// A display copy that clears may clear each source row as soon as no later line reads it: the copy's
// bytes and the frame buffer afterwards are the reference path's, for filters that read the rows above
// and below, clears of every component or of alpha and depth only, and sources of one, two and more rows.
TEST_F(GXTest, DisplayCopyWithClearMatchesTheReferencePath) {
    static const uint8_t kFilters[][7] = {{8, 8, 10, 12, 10, 8, 8}, {0, 0, 0, 0, 0, 32, 32}, {32, 32, 0, 0, 0, 0, 0}};
    struct Src {
        uint16_t x, y, w, h;
    } const sources[] = {{0, 0, 32, 32}, {4, 3, 24, 17}, {3, 7, 29, 1}, {0, 30, 32, 2}};
    alignas(32) static uint8_t xfb[2][sizeof gXfb];
    static uint32_t efb[2][W * H], depth[2][W * H];
    for (const auto& vf : kFilters)
        for (const bool colour : {true, false})
            for (const Src& src : sources) {
                for (int path = 0; path < 2; ++path) {
                    GXHost_SetReferencePath(path == 0);
                    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
                    GXSetColorUpdate(GX_TRUE);
                    GXSetAlphaUpdate(GX_TRUE);
                    // Colour, alpha and depth all vary from row to row.
                    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
                    GXPosition3f32(0, 0, 0.1f), GXColor4u8(250, 10, 90, 20);
                    GXPosition3f32(32, 0, 0.3f), GXColor4u8(20, 240, 30, 120);
                    GXPosition3f32(32, 32, 0.9f), GXColor4u8(90, 60, 250, 250);
                    GXPosition3f32(0, 32, 0.5f), GXColor4u8(255, 255, 0, 60);
                    GXEnd();
                    GXSetCopyClear(GXColor{12, 34, 56, 78}, 0x123456);
                    GXSetColorUpdate(colour ? GX_TRUE : GX_FALSE);
                    GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, vf);
                    GXSetDispCopySrc(src.x, src.y, src.w, src.h);
                    GXSetDispCopyDst(32, src.h);
                    std::memset(xfb[path], 0xA5, sizeof xfb[path]);
                    GXCopyDisp(xfb[path], GX_TRUE);
                    GXDrawDone();
                    for (int y = 0; y < H; ++y)
                        for (int x = 0; x < W; ++x) efb[path][y * W + x] = Pixel(x, y), depth[path][y * W + x] = Depth(x, y);
                }
                GXHost_SetReferencePath(false);
                const std::string where = "filter " + std::to_string(vf[0]) + "," + std::to_string(vf[5]) + " colour " +
                                          std::to_string(colour) + " source " + std::to_string(src.y) + "+" +
                                          std::to_string(src.h);
                ASSERT_EQ(std::memcmp(xfb[0], xfb[1], sizeof xfb[0]), 0) << where;
                ASSERT_EQ(std::memcmp(efb[0], efb[1], sizeof efb[0]), 0) << where;
                ASSERT_EQ(std::memcmp(depth[0], depth[1], sizeof depth[0]), 0) << where;
            }
    GXSetColorUpdate(GX_TRUE);
}

TEST_F(GXTest, AlphaCopyWithBoxFilterRoundsTheSum) {
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    // Alphas of a 2 x 2 block: 0, 4, 8, 4 (multiples of 4 survive six-bit storage) -> (16 + 2) / 4 = 4.
    const uint8_t a[2][2] = {{0, 4}, {8, 4}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) Quad(float(x), float(y), float(x + 1), float(y + 1), 0, GXColor{0, 0, 0, a[y][x]});
    Quad(2, 0, 4, 2, 0, GXColor{0, 0, 0, 252});
    GXSetTexCopySrc(0, 0, 8, 8);
    GXSetTexCopyDst(4, 4, GX_CTF_A8, GX_TRUE);
    std::memset(gTex, 0xEE, 64);
    GXCopyTex(gTex, GX_FALSE);
    GXPixModeSync();
    GXDrawDone();
    // I8 layout: 8 x 4 texel tiles, one byte per texel.
    EXPECT_EQ(gTex[0], 4);
    EXPECT_EQ(gTex[1], Six(252));
    EXPECT_EQ(gTex[2], 255) << "untouched: the buffer starts opaque";
}

TEST_F(GXTest, DepthCopyInZ24X8HasTheTiledByteLayout) {
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    // Depth 0x123456 at pixel (5, 6) of a 12 x 12 copy, 0xABCDEF elsewhere.
    Quad(0, 0, 12, 12, float(0xABCDEF) / 16777215.0f, GXColor{0, 0, 0, 255});
    Quad(5, 6, 6, 7, float(0x123456) / 16777215.0f, GXColor{0, 0, 0, 255});
    uint32_t z56 = Depth(5, 6), z00 = Depth(0, 0);
    GXSetTexCopySrc(0, 0, 12, 12);
    GXSetTexCopyDst(12, 12, GX_TF_Z24X8, GX_FALSE);
    GXCopyTex(gTex, GX_FALSE);
    GXDrawDone();
    auto at = [](int px, int py) {
        const uint8_t* b = gTex + 64 * ((px / 4) + 3 * (py / 4)) + 8 * (py % 4) + 2 * (px % 4);
        return uint32_t(b[1]) << 16 | uint32_t(b[32]) << 8 | b[33];
    };
    EXPECT_EQ(at(5, 6), z56);
    EXPECT_EQ(at(0, 0), z00);
    EXPECT_EQ(at(11, 11), z00);
    EXPECT_NEAR(double(z56), double(0x123456), 2.0);
}

// The one-pass copies of the fast path against the reference path's convert-then-encode, byte for byte,
// for every copy format, with and without the box filter, over a whole-tile source and one whose
// texels end inside partial tiles; the destination starts differently for each path, so a byte the
// fast path leaves unwritten shows.
TEST_F(GXTest, TextureCopiesStoreTheSameBytesOnEveryPath) {
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    // Colour, alpha and depth all vary across the screen.
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(0, 0, 0.05f), GXColor4u8(250, 10, 90, 0);
    GXPosition3f32(32, 0, 0.4f), GXColor4u8(20, 240, 30, 120);
    GXPosition3f32(32, 32, 0.97f), GXColor4u8(90, 60, 250, 255);
    GXPosition3f32(0, 32, 0.6f), GXColor4u8(200, 200, 5, 60);
    GXEnd();
    GXDrawDone();
    // Each copy format and the texture format it is stored as.
    static const struct {
        uint32_t copy, stored;
    } kFormats[] = {
        {GX_TF_I4, gxtex::kI4},       {GX_TF_I8, gxtex::kI8},         {GX_TF_IA4, gxtex::kIA4},
        {GX_TF_IA8, gxtex::kIA8},     {GX_TF_RGB565, gxtex::kRGB565}, {GX_TF_RGB5A3, gxtex::kRGB5A3},
        {GX_TF_RGBA8, gxtex::kRGBA8}, {GX_TF_Z8, gxtex::kI8},         {GX_TF_Z16, gxtex::kIA8},
        {GX_TF_Z24X8, gxtex::kRGBA8}, {GX_CTF_R4, gxtex::kI4},        {GX_CTF_RA4, gxtex::kIA4},
        {GX_CTF_RA8, gxtex::kIA8},    {GX_CTF_A8, gxtex::kI8},        {GX_CTF_R8, gxtex::kI8},
        {GX_CTF_G8, gxtex::kI8},      {GX_CTF_B8, gxtex::kI8},        {GX_CTF_RG8, gxtex::kIA8},
        {GX_CTF_GB8, gxtex::kIA8},    {GX_CTF_Z4, gxtex::kI4},        {GX_CTF_Z8M, gxtex::kI8},
        {GX_CTF_Z8L, gxtex::kI8},     {GX_CTF_Z16L, gxtex::kIA8},
    };
    struct Src {
        uint16_t x, y, w, h;
    } const sources[] = {{0, 0, 32, 32}, {3, 5, 26, 22}};
    alignas(32) static uint8_t ref[32 * 32 * 4], fast[32 * 32 * 4];
    for (const auto& f : kFormats)
        for (const Src& src : sources)
            for (const bool half : {false, true}) {
                const uint16_t w = half ? src.w / 2 : src.w, h = half ? src.h / 2 : src.h;
                GXSetTexCopySrc(src.x, src.y, src.w, src.h);
                GXSetTexCopyDst(w, h, f.copy, half);
                uint8_t* out[2] = {ref, fast};
                for (int path = 0; path < 2; ++path) {
                    GXHost_SetReferencePath(path == 0);
                    std::memset(out[path], path == 0 ? 0xA5 : 0x5A, sizeof ref);
                    GXCopyTex(out[path], GX_FALSE);
                    GXPixModeSync();
                    GXDrawDone();
                }
                GXHost_SetReferencePath(false);
                const uint32_t size = gxtex::LevelSize(f.stored, w, h);
                for (uint32_t i = 0; i < size; ++i)
                    ASSERT_EQ(fast[i], ref[i])
                        << "format 0x" << std::hex << f.copy << std::dec << " source " << src.x << ","
                        << src.y << " " << src.w << "x" << src.h << " box " << half << " byte " << i;
            }
}

// --- texture sampling -----------------------------------------------------------------------------------

class TexTest : public GXTest {
protected:
    void SetUp() override {
        GXTest::SetUp();
        GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        GXSetNumTexGens(1);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    }
    // A quad over the 32 x 32 screen with texture coordinates (0, 0) to (s1, t1).
    static void TexQuad(float s1, float t1) {
        GXBegin(GX_QUADS, GX_VTXFMT1, 4);
        GXPosition3f32(0, 0, 0), GXTexCoord2f32(0, 0);
        GXPosition3f32(32, 0, 0), GXTexCoord2f32(s1, 0);
        GXPosition3f32(32, 32, 0), GXTexCoord2f32(s1, t1);
        GXPosition3f32(0, 32, 0), GXTexCoord2f32(0, t1);
        GXEnd();
    }
    // An 8 x 4 I8 texture (one tile) whose texel (s, t) holds 10 + s + 8 t.
    static void MakeI8() {
        for (int t = 0; t < 4; ++t)
            for (int s = 0; s < 8; ++s) gTex[t * 8 + s] = uint8_t(10 + s + 8 * t);
    }
};

TEST_F(TexTest, NearestSamplingWithWrapModes) {
    MakeI8();
    struct Case {
        GXTexWrapMode wrap;
        int x;           // screen column: texel floor((x + 0.5) / 2) of two repeats across the screen
        uint8_t expect;  // row 0
    } cases[] = {
        {GX_REPEAT, 0, 10}, {GX_REPEAT, 17, 10}, {GX_REPEAT, 31, 17},
        {GX_CLAMP, 0, 10}, {GX_CLAMP, 17, 17}, {GX_CLAMP, 31, 17},
        {GX_MIRROR, 0, 10}, {GX_MIRROR, 17, 17}, {GX_MIRROR, 31, 10},
    };
    for (const Case& c : cases) {
        GXTexObj to;
        GXInitTexObj(&to, gTex, 8, 4, GX_TF_I8, c.wrap, GX_CLAMP, GX_FALSE);
        GXInitTexObjLOD(&to, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        GXLoadTexObj(&to, GX_TEXMAP0);
        GXInvalidateTexAll();
        TexQuad(2.0f, 1.0f);
        EXPECT_EQ(R(Pixel(c.x, 0)), c.expect) << "wrap " << c.wrap << " x " << c.x;
    }
}

// The span samplers against the reference path's texel-by-texel sampling, pixel for pixel, for every
// pair of wrap modes, both filters, a power-of-two and an odd-sized texture, with coordinates that run
// past both ends of the texture. The colour texture (every channel its own byte) is wide enough that
// most groups of eight pixels sample texels side by side in a row, and some groups cross an edge.
TEST_F(TexTest, SpanSamplingMatchesTheReferencePathForEveryWrapAndSize) {
    for (int i = 0; i < 64 * 64; ++i) gTex[i] = uint8_t(i * 37 + (i >> 3) * 11);
    const GXTexWrapMode wraps[] = {GX_CLAMP, GX_REPEAT, GX_MIRROR};
    const struct {
        uint16_t w, h;
        GXTexFmt fmt;
    } sizes[] = {{8, 4, GX_TF_I8}, {6, 5, GX_TF_I8}, {32, 16, GX_TF_RGBA8}, {30, 12, GX_TF_RGBA8}};
    for (const auto& size : sizes)
        for (const GXTexWrapMode ws : wraps)
            for (const GXTexWrapMode wt : wraps)
                for (const GXTexFilter filter : {GX_NEAR, GX_LINEAR}) {
                    uint32_t frame[2][W * H];
                    for (int path = 0; path < 2; ++path) {
                        GXHost_SetReferencePath(path == 0);
                        GXTexObj to;
                        GXInitTexObj(&to, gTex, size.w, size.h, size.fmt, ws, wt, GX_FALSE);
                        GXInitTexObjLOD(&to, filter, filter, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
                        GXLoadTexObj(&to, GX_TEXMAP0);
                        GXInvalidateTexAll();
                        GXBegin(GX_QUADS, GX_VTXFMT1, 4);
                        GXPosition3f32(0, 0, 0), GXTexCoord2f32(-1.3f, -0.7f);
                        GXPosition3f32(32, 0, 0), GXTexCoord2f32(2.2f, -0.7f);
                        GXPosition3f32(32, 32, 0), GXTexCoord2f32(2.2f, 1.9f);
                        GXPosition3f32(0, 32, 0), GXTexCoord2f32(-1.3f, 1.9f);
                        GXEnd();
                        for (int y = 0; y < H; ++y)
                            for (int x = 0; x < W; ++x) frame[path][y * W + x] = Pixel(x, y);
                    }
                    GXHost_SetReferencePath(false);
                    for (int i = 0; i < W * H; ++i)
                        ASSERT_EQ(frame[1][i], frame[0][i])
                            << size.w << "x" << size.h << " wrap " << ws << "," << wt << " filter " << filter
                            << " pixel " << i % W << "," << i / W;
                }
}

TEST_F(TexTest, BilinearFilterBlendsNeighbours) {
    MakeI8();
    GXTexObj to;
    GXInitTexObj(&to, gTex, 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXLoadTexObj(&to, GX_TEXMAP0);
    // 32 pixels over 8 texels: pixel 2 samples s = 0.625 texels -> between texels 0 and 1.
    TexQuad(1.0f, 1.0f);
    EXPECT_NEAR(R(Pixel(2, 0)), 10.125, 1.0);
    EXPECT_NEAR(R(Pixel(6, 0)), 11.125, 1.0);
}

TEST_F(TexTest, MipmapLevelFollowsTheScreenSize) {
    // 64 x 64 I8 with level 0 = 50, level 1 = 100, level 2 = 150 ...; drawn at 32 x 32 on screen level 1.
    uint32_t off = 0, w = 64;
    for (int l = 0; w >= 1 && l < 7; ++l, w /= 2) {
        uint32_t size = w * w < 32 ? 32 : ((w + 7) / 8) * ((w + 3) / 4) * 32;
        std::memset(gTex + off, 50 * (l + 1), size);
        off += size;
    }
    GXTexObj to;
    GXInitTexObj(&to, gTex, 64, 64, GX_TF_I8, GX_REPEAT, GX_REPEAT, GX_TRUE);
    GXInitTexObjLOD(&to, GX_LIN_MIP_NEAR, GX_LINEAR, 0, 6, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&to, GX_TEXMAP0);
    TexQuad(1.0f, 1.0f);
    EXPECT_EQ(R(Pixel(10, 10)), 100);
    TexQuad(4.0f, 4.0f);  // eight texels per pixel: level 3
    EXPECT_EQ(R(Pixel(10, 10)), 200);
    // Without the mipmap flag only level 0 is used, whatever the filter asks.
    GXInitTexObj(&to, gTex, 64, 64, GX_TF_I8, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXInitTexObjLOD(&to, GX_LIN_MIP_LIN, GX_LINEAR, 0, 6, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&to, GX_TEXMAP0);
    TexQuad(4.0f, 4.0f);
    EXPECT_EQ(R(Pixel(10, 10)), 50);
}

TEST_F(TexTest, ColourIndexedTextureReadsItsLoadedTable) {
    alignas(32) static uint16_t tlut[16];
    for (int i = 0; i < 16; ++i) StoreBig<uint16_t>(&tlut[i], 0);
    StoreBig<uint16_t>(&tlut[3], uint16_t(0xF800));  // RGB565 red
    GXTlutObj tl;
    GXInitTlutObj(&tl, tlut, GX_TL_RGB565, 16);
    GXLoadTlut(&tl, GX_TLUT2);
    std::memset(gTex, 0x33, 32);  // C4 8 x 8 tile of index 3
    GXTexObj to;
    GXInitTexObjCI(&to, gTex, 8, 8, GX_TF_C4, GX_REPEAT, GX_REPEAT, GX_FALSE, GX_TLUT2);
    GXLoadTexObj(&to, GX_TEXMAP0);
    TexQuad(1.0f, 1.0f);
    EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
    // The same index bytes with the table loaded again in other colours: the decoded texels kept for the
    // unchanged texture must not serve, since the table they were decoded with changed.
    StoreBig<uint16_t>(&tlut[3], uint16_t(0x07E0));  // RGB565 green
    GXLoadTlut(&tl, GX_TLUT2);
    TexQuad(1.0f, 1.0f);
    EXPECT_EQ(Pixel(5, 5), 0xFF00FF00u);
    // And the first colours once more, loaded into the table the texture names.
    StoreBig<uint16_t>(&tlut[3], uint16_t(0xF800));
    GXLoadTlut(&tl, GX_TLUT2);
    TexQuad(1.0f, 1.0f);
    EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
}

TEST_F(TexTest, ColourIndexedTextureSeesLoadsIntoEveryTableItReaches) {
    // A C14X2 texture named to table 0 (whose load sets the entries' format) reaches 16384 entries, the
    // next three tables' too: index 4140 is entry 44 of table 1, whose loads must reach the texture
    // although they do not start at its table.
    alignas(32) static uint16_t tlut[64];
    for (int i = 0; i < 64; ++i) StoreBig<uint16_t>(&tlut[i], 0);
    GXTlutObj tl;
    GXInitTlutObj(&tl, tlut, GX_TL_RGB565, 64);
    GXLoadTlut(&tl, GX_TLUT0);
    StoreBig<uint16_t>(&tlut[44], uint16_t(0xF800));  // RGB565 red
    GXLoadTlut(&tl, GX_TLUT1);
    for (int i = 0; i < 16; ++i) StoreBig<uint16_t>(reinterpret_cast<uint16_t*>(gTex) + i, uint16_t(4140));
    GXTexObj to;
    GXInitTexObjCI(&to, gTex, 4, 4, GX_TF_C14X2, GX_REPEAT, GX_REPEAT, GX_FALSE, GX_TLUT0);
    GXLoadTexObj(&to, GX_TEXMAP0);
    TexQuad(1.0f, 1.0f);
    EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
    StoreBig<uint16_t>(&tlut[44], uint16_t(0x07E0));  // RGB565 green
    GXLoadTlut(&tl, GX_TLUT1);
    TexQuad(1.0f, 1.0f);
    EXPECT_EQ(Pixel(5, 5), 0xFF00FF00u);
}

TEST_F(TexTest, CopiedTextureSamplesBackTheFrameBuffer) {
    ColourSetup();
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    Quad(0, 0, 8, 8, 0, GXColor{10, 200, 30, 255});
    Quad(8, 0, 16, 8, 0, GXColor{250, 5, 5, 255});
    GXSetTexCopySrc(0, 0, 16, 8);
    GXSetTexCopyDst(16, 8, GX_TF_RGBA8, GX_FALSE);
    GXCopyTex(gTex, GX_TRUE);
    GXPixModeSync();
    EXPECT_EQ(Pixel(1, 1), 0xFF000000u) << "the copy cleared its source";
    SetUp();
    GXTexObj to;
    GXInitTexObj(&to, gTex, 16, 8, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&to, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&to, GX_TEXMAP0);
    TexQuad(1.0f, 1.0f);
    EXPECT_EQ(Pixel(4, 4), 0xFF0AC81Eu);
    EXPECT_EQ(Pixel(28, 28), 0xFFFA0505u);
}

}  // namespace
