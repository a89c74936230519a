// libFuzzer target: the UI runtime's container loader, movie check, linker and timelines over arbitrary
// containers.
//   build/fuzz/fuzz_zfx_load -seed=1 -runs=20000 tests/fuzz/corpus/zfx_load
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/core/CoreSetup.h"
#include "tests/fuzz/ZfxLoadHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    CoreSetUpOnce();
    zfx_load::Run(data, size);
    return 0;
}
