// libFuzzer target: outline fonts arriving as 'fuse' chunks, laid out and rendered into the text cache.
//   build/fuzz/fuzz_fuse -seed=1 -runs=20000 tests/fuzz/corpus/fuse
#include <cstddef>
#include <cstdint>

#include "core/GCN_Mem_Alloc.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/RenderSurface.h"
#include "platform/base/Diag.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "platform/vi/VIHost.h"
#include "tests/fuzz/FuseHarness.h"

namespace {
void Quiet(const char*, void*) {}

// The text cache writes texels and invalidates the graphics processor's texture cache: the display is
// opened (headless, virtual clock) before the heaps.
void SetUpOnce() {
    static bool done = [] {
        Clock_SetMode(ClockMode::Virtual);
        OSInit();
        VIHost_Reset();
        Displ_OpenOnce();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        RS_vOpenOnce();
        return true;
    }();
    (void)done;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    SetUpOnce();
    fuzz_fuse::Run(data, size);
    return 0;
}
