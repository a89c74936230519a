// libFuzzer target: outline fonts arriving as 'fuse' chunks, laid out and rendered into the text cache.
//   build/fuzz/fuzz_fuse -seed=1 -runs=20000 tests/fuzz/corpus/fuse
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/FuseHarness.h"
#include "tests/fuzz/FuzzHeap.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

// The text cache writes texels and invalidates the graphics processor's texture cache: the shared
// start-up opens the display (headless, virtual clock) before the heaps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz::SetUpOnce();
    fuzz_fuse::Run(data, size);
    return 0;
}
