// Level, untextured triangles (clears drawn as rectangles, flat fills, tints) are written without the
// span pipeline, from one shaded colour and one depth (or, blended, by the vector tail alone): the frame
// and its depths must come out as the reference path draws them, on one raster thread and on several,
// whatever the format, dither, alpha writes, constant alpha, depth test and blend, over a scene of
// varied colours, alphas and depths.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/gx/GXTestUtil.h"

namespace flatfill {

constexpr int kW = 72, kH = 52;

struct Case {
    const char* name;
    GXPixelFmt fmt;
    bool dither, alphaUpdate;
    int dstAlpha;  // -1: none
    bool zEnable;
    GXCompare zFunc;
    bool zUpdate;
    float z;                          // the fills' depth
    uint8_t alpha;                    // the fills' alpha
    GXCompare alphaTest = GX_ALWAYS;  // against 128
    GXBlendMode blend = GX_BM_NONE;
    GXBlendFactor src = GX_BL_ONE, dst = GX_BL_ZERO;
};

void Vertex(float x, float y, float z, GXColor c) {
    GXPosition3f32(x, y, z), GXColor4u8(c.r, c.g, c.b, c.a);
}

// A scene of quads whose colour, alpha and depth vary across them, then the case's fills: rectangles
// of odd places and widths, one narrow, one whole-screen, and a triangle whose rows start and end
// anywhere. Returns every pixel's colour and depth.
std::vector<uint32_t> Draw(const Case& k) {
    GXInit(gxtest::gFifo, sizeof gxtest::gFifo);
    GXSetPixelFmt(k.fmt, GX_ZC_LINEAR);
    GXSetDither(GX_FALSE);
    GXSetViewport(0, 0, kW, kH, 0, 1);
    GXSetScissor(0, 0, kW, kH);
    gxtest::PixelProjection(kW, kH);
    gxtest::ColourSetup();
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXSetAlphaUpdate(GX_TRUE);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    for (int i = 0; i < 10; ++i) {
        const uint8_t v = uint8_t(i * 41 + 7);
        const float x0 = float(i * 11 % kW) - 8, y0 = float(i * 7 % kH) - 6;
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        Vertex(x0, y0, 0.2f + 0.05f * float(i % 5),
               GXColor{v, uint8_t(v * 3), uint8_t(255 - v), uint8_t(v * 5)});
        Vertex(x0 + 45, y0, 0.9f, GXColor{uint8_t(v + 90), v, uint8_t(v * 7), 200});
        Vertex(x0 + 45, y0 + 33, 0.1f, GXColor{uint8_t(v * 11), uint8_t(v + 40), v, 3});
        Vertex(x0, y0 + 33, 0.7f - 0.1f * float(i % 3), GXColor{1, uint8_t(255 - v), uint8_t(v * 13), v});
        GXEnd();
    }

    GXSetDither(k.dither ? GX_TRUE : GX_FALSE);
    GXSetAlphaUpdate(k.alphaUpdate ? GX_TRUE : GX_FALSE);
    GXSetDstAlpha(k.dstAlpha >= 0 ? GX_TRUE : GX_FALSE, uint8_t(k.dstAlpha >= 0 ? k.dstAlpha : 0));
    GXSetZMode(k.zEnable ? GX_TRUE : GX_FALSE, k.zFunc, k.zUpdate ? GX_TRUE : GX_FALSE);
    GXSetAlphaCompare(k.alphaTest, 128, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetBlendMode(k.blend, k.src, k.dst, GX_LO_CLEAR);
    const float rects[][4] = {{3, 1, 40, 30}, {17, 9, 67, 45}, {5, 5, 7, 44}, {1, 37, 71, 40}};
    for (int i = 0; i < 4; ++i) {
        const GXColor c{uint8_t(30 + i * 61), uint8_t(201 - i * 37), uint8_t(i * 83 + 2), k.alpha};
        const float* r = rects[i];
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        Vertex(r[0], r[1], k.z, c), Vertex(r[2], r[1], k.z, c), Vertex(r[2], r[3], k.z, c),
            Vertex(r[0], r[3], k.z, c);
        GXEnd();
    }
    const GXColor t{250, 121, 29, k.alpha};
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    Vertex(2.3f, 50.6f, k.z, t), Vertex(69.7f, 20.2f, k.z, t), Vertex(36.1f, 3.4f, k.z, t);
    GXEnd();
    GXDrawDone();
    std::vector<uint32_t> out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t c = 0, z = 0;
            GXPeekARGB(uint16_t(x), uint16_t(y), &c);
            GXPeekZ(uint16_t(x), uint16_t(y), &z);
            out.push_back(c);
            out.push_back(z);
        }
    return out;
}

TEST(GXFlatFill, LevelFillsMatchTheReferencePath) {
    const Case cases[] = {
        {"rgba6, dithered, no depth", GX_PF_RGBA6_Z24, true, true, -1, false, GX_ALWAYS, false, 0.5f, 90},
        {"rgba6, stored alpha kept", GX_PF_RGBA6_Z24, true, false, -1, false, GX_ALWAYS, false, 0.5f, 90},
        {"a depth clear on the far plane", GX_PF_RGBA6_Z24, false, true, 77, true, GX_GEQUAL, true, 1.0f,
         255},
        {"nearer than some, written", GX_PF_RGBA6_Z24, true, true, -1, true, GX_LESS, true, 0.45f, 13},
        // Depths that every stored depth lets through, and a greater-or-equal one that some do not.
        {"greater or equal, farther than some", GX_PF_RGBA6_Z24, false, true, -1, true, GX_GEQUAL, true,
         0.55f, 255},
        {"less or equal on the near plane", GX_PF_RGB8_Z24, false, true, -1, true, GX_LEQUAL, true, 0.0f,
         255},
        {"always, depth written", GX_PF_RGBA6_Z24, true, true, -1, true, GX_ALWAYS, true, 0.5f, 255},
        {"not written, alpha kept", GX_PF_RGBA6_Z24, true, false, -1, true, GX_LEQUAL, false, 0.6f, 140},
        {"constant alpha, alpha kept", GX_PF_RGBA6_Z24, false, false, 200, true, GX_GREATER, true, 0.3f, 60},
        {"depth never passes", GX_PF_RGBA6_Z24, true, true, -1, true, GX_NEVER, true, 0.5f, 255},
        {"rgb8, depth", GX_PF_RGB8_Z24, false, true, -1, true, GX_LEQUAL, true, 0.5f, 255},
        {"rgb8, no depth", GX_PF_RGB8_Z24, false, true, -1, false, GX_ALWAYS, false, 0.5f, 255},
        // The compare fails for the fills' alpha: nothing of them is drawn.
        {"alpha compare fails", GX_PF_RGBA6_Z24, true, true, -1, true, GX_LEQUAL, true, 0.5f, 40, GX_GREATER},
        // Blends: each pixel blended with what is stored.
        {"invisible tint, dithered", GX_PF_RGBA6_Z24, true, false, -1, false, GX_ALWAYS, false, 0.5f, 0,
         GX_ALWAYS, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE},
        {"invisible tint, alpha written", GX_PF_RGBA6_Z24, false, true, -1, false, GX_ALWAYS, false, 0.5f, 0,
         GX_ALWAYS, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
        {"invisible tint, constant alpha not written", GX_PF_RGBA6_Z24, true, false, 200, false, GX_ALWAYS,
         false, 0.5f, 0, GX_ALWAYS, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE},
        {"invisible tint, constant alpha written", GX_PF_RGBA6_Z24, false, true, 200, false, GX_ALWAYS, false,
         0.5f, 0, GX_ALWAYS, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE},
        {"invisible tint, rgb8", GX_PF_RGB8_Z24, false, true, -1, false, GX_ALWAYS, false, 0.5f, 0, GX_ALWAYS,
         GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
        // Opaque by source alpha (written as without a blend) and just short of it.
        {"alpha 255, dithered", GX_PF_RGBA6_Z24, true, true, -1, false, GX_ALWAYS, false, 0.5f, 255,
         GX_ALWAYS, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
        {"alpha 255, alpha kept", GX_PF_RGBA6_Z24, false, false, 90, false, GX_ALWAYS, false, 0.5f, 255,
         GX_ALWAYS, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
        {"alpha 254", GX_PF_RGBA6_Z24, false, true, -1, false, GX_ALWAYS, false, 0.5f, 254, GX_ALWAYS,
         GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
        {"alpha 255, rgb8", GX_PF_RGB8_Z24, false, true, -1, false, GX_ALWAYS, false, 0.5f, 255, GX_ALWAYS,
         GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
        {"half alpha", GX_PF_RGBA6_Z24, true, true, -1, false, GX_ALWAYS, false, 0.5f, 128, GX_ALWAYS,
         GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
        {"additive, constant alpha", GX_PF_RGBA6_Z24, false, true, 33, false, GX_ALWAYS, false, 0.5f, 200,
         GX_ALWAYS, GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE},
        {"rgb8, destination colour", GX_PF_RGB8_Z24, false, true, -1, false, GX_ALWAYS, false, 0.5f, 90,
         GX_ALWAYS, GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_INVSRCALPHA},
        {"blend with depth", GX_PF_RGBA6_Z24, true, true, -1, true, GX_LEQUAL, true, 0.45f, 128, GX_ALWAYS,
         GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
        {"blend, alpha compare", GX_PF_RGBA6_Z24, true, true, -1, false, GX_ALWAYS, false, 0.5f, 200,
         GX_GREATER, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
        {"logic operation", GX_PF_RGBA6_Z24, false, true, -1, false, GX_ALWAYS, false, 0.5f, 200, GX_ALWAYS,
         GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GXHost_SetReferencePath(true);
        GXHost_SetThreads(1);
        const std::vector<uint32_t> reference = Draw(k);
        GXHost_SetReferencePath(false);
        for (unsigned threads : {1u, 4u}) {
            GXHost_SetThreads(threads);
            const std::vector<uint32_t> fast = Draw(k);
            size_t first = 0;
            while (first < fast.size() && fast[first] == reference[first]) ++first;
            EXPECT_EQ(first, fast.size()) << threads << " threads: first difference at pixel " << first / 2
                                          << (first % 2 ? " (depth)" : " (colour)");
        }
    }
    GXHost_SetThreads(0);
}

}  // namespace flatfill
