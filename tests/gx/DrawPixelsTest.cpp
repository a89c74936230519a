// With drawing off the processor still reads every command, so what follows a skipped primitive in the
// FIFO (state, tokens, another primitive once drawing is back on) is read in step, and the frame buffer
// keeps what it held.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gx/GXHost.h"
#include "tests/gx/GXTestUtil.h"

namespace {

void DrawPixelsQuad(uint8_t r) {
    const float p[4][2] = {{4, 4}, {28, 4}, {28, 28}, {4, 28}};
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (const auto& v : p) GXPosition3f32(v[0], v[1], 0.5f), GXColor4u8(r, 40, 60, 255);
    GXEnd();
}

uint32_t PixelAt(uint16_t x, uint16_t y) {
    uint32_t c = 0;
    GXPeekARGB(x, y, &c);
    return c;
}

TEST(GXDrawPixels, OffSkipsPrimitivesButKeepsTheCommandsAfterThemInStep) {
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        GXHost_Reset();
        GXHost_SetThreads(threads);
        GXInit(gxtest::gFifo, sizeof gxtest::gFifo);
        GXSetViewport(0, 0, 32, 32, 0, 1);
        GXSetScissor(0, 0, 32, 32);
        gxtest::PixelProjection(32, 32);
        gxtest::ColourSetup();
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        const uint32_t before = PixelAt(16, 16);

        GXHost_SetDrawPixels(false);
        DrawPixelsQuad(200);
        GXDrawDone();  // the token after the skipped primitive still arrives
        EXPECT_EQ(PixelAt(16, 16), before);

        GXHost_SetDrawPixels(true);
        DrawPixelsQuad(200);
        GXDrawDone();
        EXPECT_NE(PixelAt(16, 16), before) << "drawing is back on";
        EXPECT_EQ(PixelAt(2, 2), before) << "outside the quad";
    }
    GXHost_SetThreads(0);
}

}  // namespace
