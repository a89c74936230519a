// libFuzzer target: movie header and frame blocks through the decoder interface.
//   scripts/fuzz 60 vp6
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/Vp6Harness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Diagnostics are expected on bad input; keep the fuzzer's output readable.
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_vp6::Run(data, size);
    return 0;
}
