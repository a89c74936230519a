// Decoded textures follow their memory, and a captured frame plays back to the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/gx/GXTestUtil.h"

namespace {

using gxtest::GXTest;

alignas(32) uint8_t gTexels[4 * 4 * 4];  // RGBA8 4 x 4: one tile
alignas(32) uint8_t gXfb[32 * 32 * 2];

// Fills the RGBA8 texture with one colour (the tile stores AR pairs, then GB pairs).
void FillTexture(uint8_t r, uint8_t g, uint8_t b) {
    for (int i = 0; i < 16; ++i) {
        gTexels[2 * i] = 255, gTexels[2 * i + 1] = r;
        gTexels[32 + 2 * i] = g, gTexels[32 + 2 * i + 1] = b;
    }
}

void TexturedSetup() {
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
    GXTexObj t;
    GXInitTexObj(&t, gTexels, 4, 4, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXLoadTexObj(&t, GX_TEXMAP0);
}

void TexturedQuad(float x0, float y0, float x1, float y1) {
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(x0, y0, 0), GXTexCoord2f32(0, 0);
    GXPosition3f32(x1, y0, 0), GXTexCoord2f32(1, 0);
    GXPosition3f32(x1, y1, 0), GXTexCoord2f32(1, 1);
    GXPosition3f32(x0, y1, 0), GXTexCoord2f32(0, 1);
    GXEnd();
}

TEST_F(GXTest, RewrittenTextureShowsItsNewTexelsAfterAnInvalidate) {
    TexturedSetup();
    FillTexture(200, 0, 0);
    TexturedQuad(0, 0, 16, 16);
    EXPECT_EQ(R(Pixel(8, 8)), gxtest::Six(200));
    // New texels in the same memory, then the invalidation the hardware needs.
    FillTexture(0, 0, 200);
    GXInvalidateTexAll();
    TexturedQuad(16, 0, 32, 16);
    EXPECT_EQ(B(Pixel(24, 8)), gxtest::Six(200));
    EXPECT_EQ(R(Pixel(24, 8)), 0);
    EXPECT_EQ(R(Pixel(8, 8)), gxtest::Six(200)) << "what was drawn before keeps the old texels";
}

TEST_F(GXTest, CopyIntoATexturesMemoryShowsInTheNextDraw) {
    TexturedSetup();
    FillTexture(200, 0, 0);
    TexturedQuad(0, 0, 16, 16);
    GXDrawDone();
    // A green square copied over the texture's own memory.
    gxtest::ColourSetup();
    Quad(16, 16, 20, 20, 0, GXColor{0, 250, 0, 255});
    GXSetTexCopySrc(16, 16, 4, 4);
    GXSetTexCopyDst(4, 4, GX_TF_RGBA8, GX_FALSE);
    GXCopyTex(gTexels, GX_FALSE);
    GXPixModeSync();
    TexturedSetup();
    TexturedQuad(0, 16, 16, 32);
    EXPECT_EQ(G(Pixel(8, 24)), gxtest::Six(250));
    EXPECT_EQ(R(Pixel(8, 24)), 0);
}

class GXCapture : public GXTest {
protected:
    // One frame, ended by a display copy.
    static void DrawFrame(int frame);
};

void GXCapture::DrawFrame(int frame) {
    TexturedSetup();
    FillTexture(uint8_t(60 * frame + 50), 90, uint8_t(200 - 70 * frame));
    GXInvalidateTexAll();
    TexturedQuad(2, 3, 20, 25);
    gxtest::ColourSetup();
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    Quad(10, 5, 30, 28, 0, GXColor{uint8_t(40 * frame), 180, 60, 128});
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXSetDispCopySrc(0, 0, 32, 32);
    GXSetDispCopyDst(32, 32);
    GXCopyDisp(gXfb, GX_TRUE);
    GXDrawDone();
}

TEST_F(GXCapture, CapturedFramePlaysBackToTheSameBytes) {
    const std::string path = ::testing::TempDir() + "gx_capture_" + std::to_string(getpid()) + ".kgxc";
    DrawFrame(0);  // not captured
    GXHost_CaptureFrame(GXHost_FrameCount(), path.c_str());  // the next frame
    DrawFrame(1);
    const std::vector<uint8_t> shown(std::begin(gXfb), std::end(gXfb));
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no capture written";
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());

    // Played back twice (the second on a processor in another state) it gives the frame the run showed.
    for (int round = 0; round < 2; ++round) {
        GXReplayResult r;
        std::string error;
        ASSERT_TRUE(GXHost_Replay(file, &r, &error)) << error;
        ASSERT_EQ(r.xfb.size(), shown.size());
        EXPECT_EQ(r.xfb, shown) << "round " << round;
        EXPECT_EQ(r.xfbWidth, 32u);
        EXPECT_EQ(r.xfbLines, 32u);
        Quad(0, 0, 32, 32, 0, GXColor{1, 2, 3, 255});
        GXDrawDone();
    }
    GXReplayResult bad;
    std::string error;
    file.resize(file.size() / 2);
    EXPECT_FALSE(GXHost_Replay(file, &bad, &error));
    EXPECT_FALSE(error.empty());
    GXHost_Reset();
}

}  // namespace
