// Shared set-up of the display tests: the display opens once per program, before the heaps take the
// arenas, on a virtual clock; each test starts from the per-phase module state.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "graphics/DisplayStates.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/RenderSurface.h"
#include "graphics/ScreenMask.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXRecorder.h"
#include "platform/host/Clock.h"
#include "platform/host/Png.h"
#include "platform/os/OS.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIHost.h"

inline void DisplaySetUpOnce() {
    static bool done = [] {
        Clock_SetMode(ClockMode::Virtual);
        OSInit();
        VIHost_Reset();
        Displ_OpenOnce();
        // The game's display dithers into its 6-bit format; the pictures here are compared colour for
        // colour, so they are drawn undithered (the dither has tests of its own in tests/gx).
        GXSetDither(GX_FALSE);
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        RS_vOpenOnce();
        return true;
    }();
    (void)done;
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        DisplaySetUpOnce();
        Displ_WaitTilLastFrameFinished();
        DS_vInitModule();
        PR_vInitModule();
        RC_vInitModule();
        MS_vInitModule();
        GLOBALS_SetWidescreen(0);
    }
    void TearDown() override {
        if (GXRecorder_IsOn()) GXRecorder_Stop();
        if (g_bInFrame) Displ_FrameEnd();
        Displ_WaitTilLastFrameFinished();
    }
};

// Lets the last frame's copy land, then dumps exactly the field that shows it and reads that PNG back.
// The dump folder is made for this call and removed afterwards.
inline bool DumpShownFrame(PngImage* out, std::string* error) {
    namespace fs = std::filesystem;
    Displ_WaitTilLastFrameFinished();
    GXDrawDone();
    const std::string dir = (fs::temp_directory_path() / ("korvo-dump-" + std::to_string(getpid()))).string();
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!VIHost_SetDumpFolder(dir.c_str())) {
        *error = "cannot make " + dir;
        return false;
    }
    VIWaitForRetrace();
    const uint32_t written = VIHost_DumpedFields();
    VIHost_SetDumpFolder(nullptr);
    bool ok = written == 1;
    if (!ok) *error = std::to_string(written) + " fields dumped, not 1";
    if (ok) ok = PngRead(dir + "/field-000001.png", out, error);
    fs::remove_all(dir, ec);
    return ok;
}

// One pixel of a read-back picture as {R, G, B}.
struct PngRgb {
    int r, g, b;
};
inline PngRgb PngPixel(const PngImage& img, uint32_t x, uint32_t y) {
    const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
    return {p[0], p[1], p[2]};
}
