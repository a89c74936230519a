// libFuzzer target: the UI runtime's action interpreter, variables, clip members and entry points over
// generated one-frame movies (and over containers given as they stand).
//   build/fuzz/fuzz_zfx_script -seed=1 -runs=20000 tests/fuzz/corpus/zfx_script
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/core/CoreSetup.h"
#include "tests/fuzz/ZfxScriptHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    CoreSetUpOnce();
    zfx_script::Run(data, size);
    return 0;
}
