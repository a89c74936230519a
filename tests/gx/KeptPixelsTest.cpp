// Triangles whose blend gives back what is stored (source alpha 0 onto one or inverse source alpha) are
// not shaded where the stored colour is already at the pixel format's precision: the frame must come out
// as the reference path draws it, on one raster thread and on several, including where the stored
// colour was left by another format and the write still rounds it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/gx/GXTestUtil.h"

namespace {

constexpr int kW = 96, kH = 64;

enum class Alpha { VertexZero, KonstZero, OneVertexOpaque, NoTint };

struct Case {
    const char* name;
    GXPixelFmt scene, tint;  // the pixel format the scene is drawn with, and the tint
    GXBlendFactor dst;
    Alpha alpha;
    bool dither = false;  // the tint's write dithers (its bias may move a stored colour a six-bit step)
};

void Quad(float x0, float y0, float x1, float y1, const GXColor (&c)[4]) {
    const float p[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (int i = 0; i < 4; ++i) GXPosition3f32(p[i][0], p[i][1], 0.5f), GXColor4u8(c[i].r, c[i].g, c[i].b, c[i].a);
    GXEnd();
}

// Draws a scene of overlapping coloured quads with `scene`, then a full-screen tint as the case says, and
// returns every pixel of the frame.
std::vector<uint32_t> Draw(const Case& k) {
    GXInit(gxtest::gFifo, sizeof gxtest::gFifo);
    GXSetDither(GX_FALSE);
    GXSetPixelFmt(k.scene, GX_ZC_LINEAR);
    GXSetViewport(0, 0, kW, kH, 0, 1);
    GXSetScissor(0, 0, kW, kH);
    gxtest::PixelProjection(kW, kH);
    gxtest::ColourSetup();
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    for (int i = 0; i < 12; ++i) {
        const uint8_t v = uint8_t(i * 37 + 11);
        const GXColor c[4] = {{v, uint8_t(v * 3), uint8_t(255 - v), uint8_t(v * 5)},
                              {uint8_t(v + 90), v, uint8_t(v * 7), 200},
                              {uint8_t(v * 11), uint8_t(v + 40), v, 3},
                              {1, uint8_t(255 - v), uint8_t(v * 13), v}};
        Quad(float(i * 7 % kW), float(i * 5 % kH), float(i * 7 % kW + 40), float(i * 5 % kH + 30), c);
    }
    GXSetPixelFmt(k.tint, GX_ZC_LINEAR);
    GXSetDither(k.dither ? GX_TRUE : GX_FALSE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, k.dst, GX_LO_CLEAR);
    GXSetAlphaUpdate(GX_TRUE);
    if (k.alpha == Alpha::KonstZero) {
        GXSetTevKColor(GX_KCOLOR0, GXColor{255, 255, 255, 0});
        GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
    }
    const uint8_t last = k.alpha == Alpha::OneVertexOpaque ? 255 : 0;
    const uint8_t vertexAlpha = k.alpha == Alpha::KonstZero ? 255 : 0;  // unread when the konst is
    const GXColor tint[4] = {{250, 120, 30, vertexAlpha}, {250, 120, 30, vertexAlpha},
                             {250, 120, 30, k.alpha == Alpha::OneVertexOpaque ? last : vertexAlpha},
                             {250, 120, 30, vertexAlpha}};
    if (k.alpha != Alpha::NoTint) Quad(0, 0, kW, kH, tint);
    GXDrawDone();
    std::vector<uint32_t> px(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) GXPeekARGB(uint16_t(x), uint16_t(y), &px[size_t(y) * kW + size_t(x)]);
    return px;
}

TEST(GXKeptPixels, BlendsThatGiveBackTheStoredColourMatchTheReferencePath) {
    const Case cases[] = {
        {"rgba6 onto one", GX_PF_RGBA6_Z24, GX_PF_RGBA6_Z24, GX_BL_ONE, Alpha::VertexZero},
        {"rgba6 onto inverse alpha", GX_PF_RGBA6_Z24, GX_PF_RGBA6_Z24, GX_BL_INVSRCALPHA, Alpha::VertexZero},
        {"rgb8 onto one", GX_PF_RGB8_Z24, GX_PF_RGB8_Z24, GX_BL_ONE, Alpha::VertexZero},
        {"konst alpha 0", GX_PF_RGBA6_Z24, GX_PF_RGBA6_Z24, GX_BL_ONE, Alpha::KonstZero},
        // The stored colours have eight bits: the tint's write rounds them to six.
        {"rgb8 scene, rgba6 tint", GX_PF_RGB8_Z24, GX_PF_RGBA6_Z24, GX_BL_ONE, Alpha::VertexZero},
        // The stored alphas are not 255: the tint's write sets them.
        {"rgba6 scene, rgb8 tint", GX_PF_RGBA6_Z24, GX_PF_RGB8_Z24, GX_BL_INVSRCALPHA, Alpha::VertexZero},
        {"one opaque vertex", GX_PF_RGBA6_Z24, GX_PF_RGBA6_Z24, GX_BL_ONE, Alpha::OneVertexOpaque},
        {"rgba6 onto one, dithered", GX_PF_RGBA6_Z24, GX_PF_RGBA6_Z24, GX_BL_ONE, Alpha::VertexZero, true},
        {"konst alpha 0, dithered", GX_PF_RGBA6_Z24, GX_PF_RGBA6_Z24, GX_BL_ONE, Alpha::KonstZero, true},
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
            EXPECT_EQ(first, fast.size()) << threads << " threads: first difference at pixel " << first;
        }
    }
    GXHost_SetThreads(0);
}

// An invisible tint leaves a frame drawn in its own format as it was (what the pixels left unshaded
// rely on), and rounds one drawn in another format (what the stored-colour check must catch).
TEST(GXKeptPixels, AnInvisibleTintChangesOnlyColoursOfAnotherFormat) {
    for (GXPixelFmt scene : {GX_PF_RGBA6_Z24, GX_PF_RGB8_Z24}) {
        Case tinted = {"", scene, GX_PF_RGBA6_Z24, GX_BL_ONE, Alpha::VertexZero};
        Case plain = tinted;
        plain.alpha = Alpha::NoTint;
        if (scene == GX_PF_RGBA6_Z24) EXPECT_EQ(Draw(tinted), Draw(plain));
        else EXPECT_NE(Draw(tinted), Draw(plain));
    }
}

}  // namespace
