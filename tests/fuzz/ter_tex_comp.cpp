// libFuzzer target: terrain texture compositing ('fhfh' with 'txrh').
//   scripts/fuzz 60 ter_tex_comp
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/TerTexCompHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Diagnostics are expected on bad input; keep the fuzzer's output readable.
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_ter_tex_comp::Run(data, size);
    return 0;
}
