// Shared set-up for the graphics tests: a fresh library on a small screen with a pixel-space
// orthographic projection, and helpers that draw coloured rectangles and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gx/GX.h"
#include "platform/gx/GXHost.h"

namespace gxtest {

alignas(32) inline uint8_t gFifo[256 * 1024];

// Pixel coordinates x right, y down; z in [0, 1] maps to depth 0 .. 0xFFFFFF.
inline void PixelProjection(float w, float h) {
    float m[4][4] = {{2.0f / w, 0, 0, -1}, {0, -2.0f / h, 0, 1}, {0, 0, 1, -1}, {0, 0, 0, 1}};
    GXSetProjection(m, GX_ORTHOGRAPHIC);
}

// Untextured drawing with vertex colours: position f32 XYZ and colour RGBA8, both direct, in format 0.
inline void ColourSetup() {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetCullMode(GX_CULL_NONE);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
}

class GXTest : public ::testing::Test {
protected:
    static constexpr int W = 32, H = 32;
    void SetUp() override {
        GXInit(gFifo, sizeof gFifo);
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
        GXSetDither(GX_FALSE);  // stored colours are compared exactly; the dither has tests of its own
        GXSetViewport(0, 0, W, H, 0, 1);
        GXSetScissor(0, 0, W, H);
        PixelProjection(W, H);
        ColourSetup();
    }

    static void Quad(float x0, float y0, float x1, float y1, float z, GXColor c) {
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition3f32(x0, y0, z), GXColor4u8(c.r, c.g, c.b, c.a);
        GXPosition3f32(x1, y0, z), GXColor4u8(c.r, c.g, c.b, c.a);
        GXPosition3f32(x1, y1, z), GXColor4u8(c.r, c.g, c.b, c.a);
        GXPosition3f32(x0, y1, z), GXColor4u8(c.r, c.g, c.b, c.a);
        GXEnd();
    }

    static uint32_t Pixel(int x, int y) {
        GXDrawDone();
        uint32_t c = 0;
        GXPeekARGB(uint16_t(x), uint16_t(y), &c);
        return c;
    }
    static uint32_t Depth(int x, int y) {
        GXDrawDone();
        uint32_t z = 0;
        GXPeekZ(uint16_t(x), uint16_t(y), &z);
        return z;
    }
    static uint8_t R(uint32_t c) { return uint8_t(c >> 16); }
    static uint8_t G(uint32_t c) { return uint8_t(c >> 8); }
    static uint8_t B(uint32_t c) { return uint8_t(c); }
    static uint8_t A(uint32_t c) { return uint8_t(c >> 24); }

    // Counts the pixels of the small screen whose colour equals `c`.
    static int Count(uint32_t c) {
        GXDrawDone();
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t p;
                GXPeekARGB(uint16_t(x), uint16_t(y), &p);
                n += p == c;
            }
        return n;
    }
};

// RGBA6 keeps six bits per channel and replicates them when read back.
constexpr uint8_t Six(uint8_t v) { return uint8_t((v >> 2) << 2 | (v >> 6)); }
constexpr uint32_t Argb6(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(Six(a)) << 24 | uint32_t(Six(r)) << 16 | uint32_t(Six(g)) << 8 | Six(b);
}

}  // namespace gxtest
