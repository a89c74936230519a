// The frame hand-over in real time: the game's thread keeps writing commands while the retrace, on the
// timer thread, releases the breakpoint that holds the frame copy. Run under ThreadSanitizer (the tsan
// preset) this checks that the two threads share the command FIFO soundly; in every build it checks
// that each frame's copy lands and every command written around the release is executed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "platform/gx/GX.h"
#include "platform/gx/GXHost.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIHost.h"
#include "tests/gx/GXTestUtil.h"

namespace {

std::atomic<int> gReleases{0};

void ReleaseOnRetrace(uint32_t) {
    GXDisableBreakPt();
    gReleases.fetch_add(1);
}

void Quads(int n, uint8_t shade) {
    for (int i = 0; i < n; ++i) {
        float x = float(i % 16), y = float((i / 16) % 8);
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition3f32(x, y, 0), GXColor4u8(shade, 0, 0, 255);
        GXPosition3f32(x + 1, y, 0), GXColor4u8(shade, 0, 0, 255);
        GXPosition3f32(x + 1, y + 1, 0), GXColor4u8(shade, 0, 0, 255);
        GXPosition3f32(x, y + 1, 0), GXColor4u8(shade, 0, 0, 255);
        GXEnd();
    }
}

TEST(RealTimeHandOver, RetraceReleasesTheCopyWhileTheGameWritesCommands) {
    Clock_SetMode(ClockMode::Real);
    OSInit();
    VIHost_Reset();
    VIInit();
    GXInit(gxtest::gFifo, sizeof gxtest::gFifo);
    constexpr uint16_t W = 16, H = 8;
    GXSetViewport(0, 0, W, H, 0, 1);
    GXSetScissor(0, 0, W, H);
    gxtest::PixelProjection(W, H);
    gxtest::ColourSetup();
    GXSetCopyClear(GXColor{0, 0, 0, 255}, 0x00FFFFFF);
    GXSetDispCopySrc(0, 0, W, H);
    GXSetDispCopyDst(W, H);
    uint8_t* xfb = static_cast<uint8_t*>(OSGetMEM1ArenaLo());
    gReleases = 0;
    VISetPostRetraceCallback(ReleaseOnRetrace);

    for (int frame = 0; frame < 6; ++frame) {
        std::memset(xfb, 0, W * H * 2);
        const uint8_t shade = uint8_t(40 * (frame + 1));
        Quads(64, shade);
        // The copy waits behind a breakpoint for the retrace; meanwhile the next frame's commands are
        // written (and may be staged while the timer thread releases the breakpoint).
        void* wr = nullptr;
        GXGetFifoPtrs(GXGetCPUFifo(), nullptr, &wr);
        GXEnableBreakPt(wr);
        GXCopyDisp(xfb, GX_TRUE);
        GXFlush();
        Quads(400, shade);
        GXDrawDone();
        EXPECT_NE(xfb[0], 0) << "frame " << frame << ": the copy landed after the release";
        uint32_t c = 0;
        GXPeekARGB(W - 1, H - 1, &c);
        EXPECT_EQ((c >> 16) & 0xFC, shade & 0xFC) << "frame " << frame << ": the commands after the copy ran";
    }
    VISetPostRetraceCallback(nullptr);
    EXPECT_GE(gReleases.load(), 6);
    GXDisableBreakPt();
    VIHost_Reset();
    Clock_SetMode(ClockMode::Virtual);
    OSInit();
}

}  // namespace
