// libFuzzer target: the UI runtime's container residency (language variants, registration, release by
// name) and the front-end stream's table-of-contents reader over arbitrary chunks.
//   build/fuzz/fuzz_zfx_stream -seed=1 -runs=20000 tests/fuzz/corpus/zfx_stream
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/core/CoreSetup.h"
#include "tests/fuzz/ZfxStreamHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    CoreSetUpOnce();
    zfx_stream::Run(data, size);
    return 0;
}
