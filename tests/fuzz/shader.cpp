// libFuzzer target: shader-object drawing data and instance records.
//   scripts/fuzz 60 shader
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/ShaderHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Diagnostics are expected on bad input; keep the fuzzer's output readable.
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_shader::Run(data, size);
    return 0;
}
