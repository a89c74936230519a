// The rasteriser's host threads: a busy scene drawn with any number of threads leaves the same bytes in
// the embedded frame buffer, in a texture copied from it and in the external frame buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/Endian.h"
#include "tests/gx/GXTestUtil.h"

namespace {

constexpr int kW = 256, kH = 192;

alignas(32) uint8_t gRgba[64 * 64 * 4];
alignas(32) uint8_t gMip[64 * 64 * 2];
alignas(32) uint8_t gOdd[24 * 20 * 2 + 64];
alignas(32) uint8_t gCopy[64 * 64 * 4];
alignas(32) uint8_t gXfb[kW * kH * 2];

struct Rng {
    uint32_t s = 12345;
    uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    float Uni(float lo, float hi) { return lo + (hi - lo) * float(Next() >> 8) / 16777216.0f; }
    uint8_t Byte() { return uint8_t(Next() >> 24); }
};

void MakeTextures() {
    for (size_t i = 0; i < sizeof gRgba; ++i) gRgba[i] = uint8_t(i * 7 + (i >> 9) * 13);
    // I8 levels of 64, 32, ... 1 texels: each level a different ramp.
    uint32_t off = 0;
    for (uint32_t l = 0, w = 64; l < 7; ++l, w /= 2) {
        uint32_t size = ((w + 7) / 8) * ((w + 3) / 4) * 32;
        for (uint32_t i = 0; i < size; ++i) gMip[off + i] = uint8_t(40 * l + i * 3);
        off += size;
    }
    for (size_t i = 0; i < sizeof gOdd; ++i) gOdd[i] = uint8_t(i * 11 + 5);
}

// Vertex format 0: position, colour, one pair of texture coordinates, all direct.
void VertexFormat() {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}

void Vertex(Rng& r, float x, float y, float z) {
    GXPosition3f32(x, y, z);
    GXColor4u8(r.Byte(), r.Byte(), r.Byte(), r.Byte());
    GXTexCoord2f32(x / 40.0f + r.Uni(-0.2f, 0.2f), y / 40.0f + r.Uni(-0.2f, 0.2f));
}

// `n` triangles of random size and place; sizes up to `big` pixels.
void Triangles(Rng& r, int n, float big, float zLo, float zHi) {
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, uint16_t(3 * n));
    for (int i = 0; i < n; ++i) {
        float cx = r.Uni(-20.0f, float(kW) + 20.0f), cy = r.Uni(-20.0f, float(kH) + 20.0f);
        for (int k = 0; k < 3; ++k) Vertex(r, cx + r.Uni(-big, big), cy + r.Uni(-big, big), r.Uni(zLo, zHi));
    }
    GXEnd();
}

void TwoStages(GXTevOp op1, bool compare) {
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR0A0);
    GXSetTevKColor(GX_KCOLOR1, GXColor{200, 90, 40, 160});
    GXSetTevKColorSel(GX_TEVSTAGE1, GX_TEV_KCSEL_K1);
    GXSetTevKAlphaSel(GX_TEVSTAGE1, GX_TEV_KASEL_K1_A);
    if (compare) {
        GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_TEXC, GX_CC_CPREV, GX_CC_KONST, GX_CC_CPREV);
        GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_COMP_RGB8_GT, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_TEXA, GX_CA_APREV, GX_CA_KONST, GX_CA_ZERO);
        GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_COMP_A8_EQ, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    } else {
        GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_CPREV, GX_CC_TEXC, GX_CC_KONST, GX_CC_RASC);
        GXSetTevColorOp(GX_TEVSTAGE1, op1, GX_TB_ADDHALF, GX_CS_DIVIDE_2, GX_FALSE, GX_TEVREG0);
        GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_APREV, GX_CA_TEXA, GX_CA_KONST, GX_CA_ZERO);
        GXSetTevAlphaOp(GX_TEVSTAGE1, op1, GX_TB_SUBHALF, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
        // A third stage brings register 0 back into the previous colour.
        GXSetNumTevStages(3);
        GXSetTevOrder(GX_TEVSTAGE2, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevColorIn(GX_TEVSTAGE2, GX_CC_C0, GX_CC_CPREV, GX_CC_HALF, GX_CC_ZERO);
        GXSetTevColorOp(GX_TEVSTAGE2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaIn(GX_TEVSTAGE2, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
        GXSetTevAlphaOp(GX_TEVSTAGE2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    }
}

// Draws the scene (dithered into the 6-bit format) and returns the colour and depth of every pixel, then
// the bytes of the texture copy and of the display copy (through an uneven vertical filter).
std::vector<uint32_t> BusyScene() {
    GXInit(gxtest::gFifo, sizeof gxtest::gFifo);
    MakeTextures();
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetDither(GX_TRUE);
    const uint8_t vf[7] = {4, 8, 10, 16, 12, 6, 8};
    GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, vf);
    GXSetViewport(0, 0, kW, kH, 0, 1);
    GXSetScissor(0, 0, kW, kH);
    gxtest::PixelProjection(kW, kH);
    VertexFormat();
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(2);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    const float tm[3][4] = {{0.7f, 0.2f, 0, 0.1f}, {-0.1f, 1.3f, 0, 0.3f}, {0, 0, 1, 0}};
    GXLoadTexMtxImm(tm, GX_TEXMTX0, GX_MTX2x4);
    GXSetTexCoordGen(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0);
    GXSetCullMode(GX_CULL_NONE);

    GXTexObj rgba, mip, odd;
    GXInitTexObj(&rgba, gRgba, 64, 64, GX_TF_RGBA8, GX_REPEAT, GX_MIRROR, GX_FALSE);
    GXInitTexObj(&mip, gMip, 64, 64, GX_TF_I8, GX_MIRROR, GX_REPEAT, GX_TRUE);
    GXInitTexObjLOD(&mip, GX_LIN_MIP_LIN, GX_LINEAR, 0, 6, 0.5f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXInitTexObj(&odd, gOdd, 24, 20, GX_TF_RGB565, GX_REPEAT, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&odd, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&rgba, GX_TEXMAP0);
    GXLoadTexObj(&mip, GX_TEXMAP1);

    Rng r;
    // Pass 1: depth before texturing, blending, opaque-ish geometry of all sizes.
    GXSetZCompLoc(GX_TRUE);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    TwoStages(GX_TEV_ADD, false);
    Triangles(r, 150, 12.0f, 0.2f, 0.9f);
    Triangles(r, 40, 90.0f, 0.1f, 0.9f);
    // Pass 2: depth after texturing with an alpha compare, a compare stage, another texture.
    GXSetZCompLoc(GX_FALSE);
    GXSetAlphaCompare(GX_GREATER, 40, GX_AOP_AND, GX_LESS, 250);
    GXLoadTexObj(&odd, GX_TEXMAP0);
    TwoStages(GX_TEV_ADD, true);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_INVSRCCLR, GX_LO_CLEAR);
    Triangles(r, 120, 20.0f, 0.0f, 1.0f);
    // Pass 3: subtraction, a logic operation, the destination alpha, lines and points.
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    TwoStages(GX_TEV_SUB, false);
    GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR);
    Triangles(r, 60, 30.0f, 0.0f, 1.0f);
    GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_XOR);
    GXSetDstAlpha(GX_TRUE, 77);
    Triangles(r, 60, 15.0f, 0.0f, 1.0f);
    GXSetDstAlpha(GX_FALSE, 0);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXSetLineWidth(15, GX_TO_ZERO);
    GXBegin(GX_LINES, GX_VTXFMT0, 40);
    for (int i = 0; i < 40; ++i) Vertex(r, r.Uni(0, kW), r.Uni(0, kH), r.Uni(0.0f, 0.5f));
    GXEnd();
    GXSetPointSize(24, GX_TO_ZERO);
    GXBegin(GX_POINTS, GX_VTXFMT0, 40);
    for (int i = 0; i < 40; ++i) Vertex(r, r.Uni(0, kW), r.Uni(0, kH), r.Uni(0.0f, 0.5f));
    GXEnd();

    // A texture copy of part of the frame, then drawn back over it with fog and a perspective view.
    GXSetTexCopySrc(40, 30, 64, 64);
    GXSetTexCopyDst(64, 64, GX_TF_RGBA8, GX_FALSE);
    GXCopyTex(gCopy, GX_FALSE);
    GXPixModeSync();
    GXTexObj copy;
    GXInitTexObj(&copy, gCopy, 64, 64, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXLoadTexObj(&copy, GX_TEXMAP0);
    const float n = 1.0f, f = 100.0f;
    float persp[4][4] = {{1.5f, 0, 0, 0}, {0, 2.0f, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
    GXSetProjection(persp, GX_PERSPECTIVE);
    GXSetFog(GX_FOG_PERSP_EXP, 5.0f, 60.0f, n, f, GXColor{30, 60, 90, 255});
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXSetZCompLoc(GX_TRUE);
    TwoStages(GX_TEV_ADD, false);
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3 * 80);
    for (int i = 0; i < 80; ++i) {
        float cx = r.Uni(-30, 30), cy = r.Uni(-20, 20), cz = r.Uni(-80, 0.5f);
        for (int k = 0; k < 3; ++k) Vertex(r, cx + r.Uni(-15, 15), cy + r.Uni(-15, 15), cz + r.Uni(-10, 10));
    }
    GXEnd();
    GXSetFog(GX_FOG_NONE, 0, 0, 0, 0, GXColor{0, 0, 0, 0});

    std::vector<uint32_t> out;
    GXDrawDone();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t c = 0, z = 0;
            GXPeekARGB(uint16_t(x), uint16_t(y), &c);
            GXPeekZ(uint16_t(x), uint16_t(y), &z);
            out.push_back(c);
            out.push_back(z);
        }
    GXSetDispCopySrc(0, 0, kW, kH);
    GXSetDispCopyDst(kW, kH);
    GXCopyDisp(gXfb, GX_TRUE);
    GXDrawDone();
    for (size_t i = 0; i < sizeof gCopy; i += 4) out.push_back(uint32_t(gCopy[i]) << 24 | gCopy[i + 1] << 16 | gCopy[i + 2] << 8 | gCopy[i + 3]);
    for (size_t i = 0; i < sizeof gXfb; i += 4) out.push_back(uint32_t(gXfb[i]) << 24 | gXfb[i + 1] << 16 | gXfb[i + 2] << 8 | gXfb[i + 3]);
    return out;
}

class GXThreads : public ::testing::Test {
protected:
    void TearDown() override { GXHost_SetThreads(0); }

    // Starts drawing on `threads` raster threads into a cleared kW x kH frame, in pixel coordinates.
    static void StartFrame(unsigned threads) {
        GXHost_SetThreads(threads);
        GXInit(gxtest::gFifo, sizeof gxtest::gFifo);
        gxtest::PixelProjection(kW, kH);
        GXSetViewport(0, 0, kW, kH, 0, 1);
        GXSetScissor(0, 0, kW, kH);
        GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
        GXSetDispCopySrc(0, 0, kW, kH);
        GXSetDispCopyDst(kW, kH);
        GXCopyDisp(gXfb, GX_TRUE);  // clears the frame buffer
    }
};

TEST_F(GXThreads, BusySceneIsTheSameWithAnyNumberOfThreads) {
    GXHost_SetThreads(1);
    ASSERT_EQ(GXHost_Threads(), 1u);
    const std::vector<uint32_t> one = BusyScene();
    for (unsigned n : {2u, 3u, 8u}) {
        GXHost_SetThreads(n);
        ASSERT_EQ(GXHost_Threads(), n);
        std::vector<uint32_t> many = BusyScene();
        ASSERT_EQ(many.size(), one.size());
        size_t first = many.size();
        for (size_t i = 0; i < many.size() && first == many.size(); ++i)
            if (many[i] != one[i]) first = i;
        EXPECT_EQ(first, many.size()) << n << " threads: first difference at word " << first;
    }
}

TEST_F(GXThreads, ThreadCountCanChangeBetweenDraws) {
    // Changing the count waits for what was queued, so a scene split over counts is still the same.
    GXHost_SetThreads(1);
    const std::vector<uint32_t> one = BusyScene();
    GXHost_SetThreads(4);
    GXInit(gxtest::gFifo, sizeof gxtest::gFifo);
    gxtest::PixelProjection(kW, kH);
    GXSetViewport(0, 0, kW, kH, 0, 1);
    GXSetScissor(0, 0, kW, kH);
    gxtest::ColourSetup();
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(0, 0, 0), GXColor4u8(255, 0, 0, 255);
    GXPosition3f32(kW, 0, 0), GXColor4u8(255, 0, 0, 255);
    GXPosition3f32(kW, kH, 0), GXColor4u8(255, 0, 0, 255);
    GXPosition3f32(0, kH, 0), GXColor4u8(255, 0, 0, 255);
    GXEnd();
    GXFlush();
    GXHost_SetThreads(2);
    uint32_t c = 0;
    GXPeekARGB(kW - 1, kH - 1, &c);
    EXPECT_EQ(c & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(BusyScene(), one);
}

TEST_F(GXThreads, PrimitivesKeepTheArraysAndMatricesTheyWereDrawnWith) {
    // Raster threads draw a primitive after the calls that follow it: what it read from arrays and
    // matrix memory must be what they held when it was drawn, not what the next draw leaves there.
    alignas(32) static float pos[4][3];
    alignas(32) static uint8_t col[4][4];
    auto fill = [](float x0, float y0, float side, uint8_t r, uint8_t g, uint8_t b) {
        const float c[4][2] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
        for (int i = 0; i < 4; ++i) {
            StoreBig<float>(&pos[i][0], c[i][0]), StoreBig<float>(&pos[i][1], c[i][1]), StoreBig<float>(&pos[i][2], 0.0f);
            col[i][0] = r, col[i][1] = g, col[i][2] = b, col[i][3] = 255;
        }
    };
    auto translate = [](float dx, float dy) {
        const float m[3][4] = {{1, 0, 0, dx}, {0, 1, 0, dy}, {0, 0, 1, 0}};
        GXLoadPosMtxImm(m, GX_PNMTX0);
    };
    for (unsigned n : {1u, 4u}) {
        StartFrame(n);
        gxtest::ColourSetup();
        GXSetCurrentMtx(GX_PNMTX0);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
        GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
        GXSetArray(GX_VA_POS, pos, 12);
        GXSetArray(GX_VA_CLR0, col, 4);
        // Red at (10, 10) moved by (0, 0); then the same arrays and matrix rewritten for blue at
        // (40, 10) moved by (100, 50).
        fill(10, 10, 20, 255, 0, 0);
        translate(0, 0);
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        for (uint8_t i = 0; i < 4; ++i) GXPosition1x8(i), GXColor1x16(i);
        GXEnd();
        GXFlush();
        fill(40, 10, 20, 0, 0, 255);
        translate(100, 50);
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        for (uint8_t i = 0; i < 4; ++i) GXPosition1x8(i), GXColor1x16(i);
        GXEnd();
        GXSetDrawDone();
        GXFlush();
        // The draw-done token, set and not waited for, does not wait for the drawing either: the game
        // may then reuse the arrays and matrices while the raster threads still draw from them.
        fill(0, 0, kW, 9, 9, 9);
        translate(-40, -40);
        uint32_t a = 0, b = 0, gap = 0;
        GXPeekARGB(15, 15, &a);
        GXPeekARGB(145, 65, &b);
        GXPeekARGB(45, 15, &gap);
        EXPECT_EQ(a & 0xFFFFFF, 0xFF0000u) << n << " threads";
        EXPECT_EQ(b & 0xFFFFFF, 0x0000FFu) << n << " threads";
        EXPECT_EQ(gap & 0xFFFFFF, 0u) << n << " threads";
    }
}

TEST_F(GXThreads, ATextureRewrittenBetweenDrawsIsSampledAsItWasAtEachDraw) {
    // The texture's bytes are changed and the cache invalidated while the primitives drawn before are
    // still queued: those keep the old texels, the later ones get the new, with any thread count, for a
    // few small triangles (drawn on the calling thread) and for many.
    alignas(32) static uint8_t tex[8 * 8 * 4];
    auto paint = [](uint8_t r, uint8_t g, uint8_t b) {
        // RGBA8 in 4 x 4 tiles: 32 bytes of alpha-red pairs, then 32 of green-blue pairs.
        for (size_t t = 0; t < sizeof tex; t += 64)
            for (size_t i = 0; i < 16; ++i)
                tex[t + 2 * i] = 255, tex[t + 2 * i + 1] = r, tex[t + 32 + 2 * i] = g, tex[t + 32 + 2 * i + 1] = b;
    };
    // `slices` pairs of triangles side by side over x0..x1, y0..y1.
    auto rect = [](float x0, float y0, float x1, float y1, int slices) {
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, uint16_t(6 * slices));
        for (int i = 0; i < slices; ++i) {
            const float a = x0 + (x1 - x0) * float(i) / float(slices), b = x0 + (x1 - x0) * float(i + 1) / float(slices);
            const float v[6][2] = {{a, y0}, {b, y0}, {b, y1}, {a, y0}, {b, y1}, {a, y1}};
            for (const auto& p : v) GXPosition3f32(p[0], p[1], 0.5f), GXTexCoord2f32(p[0] / 8.0f, p[1] / 8.0f);
        }
        GXEnd();
    };
    struct Case {
        unsigned threads;
        int slices;
        float h;
    };
    for (const Case c : {Case{1, 1, 20}, Case{4, 1, 20}, Case{4, 1, float(kH)}, Case{4, 100, float(kH)}}) {
        StartFrame(c.threads);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        GXSetNumChans(0);
        GXSetNumTexGens(1);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        GXSetNumTevStages(1);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        GXSetCullMode(GX_CULL_NONE);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        paint(255, 0, 0);
        GXTexObj obj;
        GXInitTexObj(&obj, tex, 8, 8, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
        GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        GXLoadTexObj(&obj, GX_TEXMAP0);
        rect(0, 0, kW / 2, c.h, c.slices);
        paint(0, 0, 255);
        GXInvalidateTexAll();
        rect(kW / 2, 0, kW, c.h, c.slices);
        GXDrawDone();
        uint32_t left = 0, right = 0;
        GXPeekARGB(10, 10, &left);
        GXPeekARGB(kW - 10, 10, &right);
        EXPECT_EQ(left & 0xFFFFFF, 0xFF0000u) << c.threads << " threads, " << c.slices << " slices, height " << c.h;
        EXPECT_EQ(right & 0xFFFFFF, 0x0000FFu) << c.threads << " threads, " << c.slices << " slices, height " << c.h;
    }
}

TEST_F(GXThreads, BatchesWithNothingToDrawDoNotHoldUpAFlush) {
    // Batches whose triangles all lie off the screen reach no band: finding work passes over their
    // bands and retires them on the way. The thread that flushes takes work itself, so it may be the
    // one that does; it must then see the batches drawn (a fault here shows as a hang), and what is
    // drawn after them is drawn.
    for (unsigned n : {2u, 8u}) {
        StartFrame(n);
        gxtest::ColourSetup();
        for (int round = 0; round < 200; ++round) {
            const uint8_t red = round % 2 ? 255 : 0, blue = 255 - red;
            GXBegin(GX_QUADS, GX_VTXFMT0, 4);
            GXPosition3f32(0, 0, 0), GXColor4u8(red, 0, blue, 255);
            GXPosition3f32(10, 0, 0), GXColor4u8(red, 0, blue, 255);
            GXPosition3f32(10, 10, 0), GXColor4u8(red, 0, blue, 255);
            GXPosition3f32(0, 10, 0), GXColor4u8(red, 0, blue, 255);
            GXEnd();
            GXDrawDone();
            // 600 vertices: more than the calling thread sets up itself, in more than one chunk.
            GXBegin(GX_TRIANGLES, GX_VTXFMT0, 600);
            for (int i = 0; i < 600; ++i)
                GXPosition3f32(-500.0f - float(i % 3) * 40.0f, float(i % 7) * 10.0f, 0.0f), GXColor4u8(0, 255, 0, 255);
            GXEnd();
            uint32_t c = 0;
            GXPeekARGB(5, 5, &c);  // waits for the drawing
            ASSERT_EQ(c & 0xFFFFFF, uint32_t(red) << 16 | blue) << n << " threads, round " << round;
        }
    }
}

}  // namespace

// A program that exits with a batch still being drawn (no draw-done, no copy) exits cleanly: the
// threads finish with the batch before its storage goes.
TEST_F(GXThreads, ExitingWhileABatchIsDrawnIsClean) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            GXHost_SetThreads(4);
            GXInit(gxtest::gFifo, sizeof gxtest::gFifo);
            GXSetViewport(0, 0, kW, kH, 0, 1);
            GXSetScissor(0, 0, kW, kH);
            gxtest::PixelProjection(kW, kH);
            VertexFormat();
            GXSetNumChans(1);
            GXSetNumTexGens(0);
            GXSetNumTevStages(1);
            GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
            GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
            Rng r;
            for (int i = 0; i < 60; ++i) Triangles(r, 500, 200.0f, 0.0f, 1.0f);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
