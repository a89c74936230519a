// libFuzzer target: the course material list ('COMA') loader and the physics' reads of its records.
//   scripts/fuzz 60 coma_load
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/ComaLoadHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Diagnostics are expected on bad input; keep the fuzzer's output readable.
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_coma::Run(data, size);
    return 0;
}
