// libFuzzer target: the computer golfer's networks ('Cnet' of types 11 to 22).
//   scripts/fuzz 60 ai_networks
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/AINetworkHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Diagnostics are expected on bad input; keep the fuzzer's output readable.
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_ai_networks::Run(data, size);
    return 0;
}
