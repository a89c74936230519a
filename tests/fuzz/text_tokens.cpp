// libFuzzer target: see CurveHarness.h (text_tokens).
//   build/fuzz/fuzz_text_tokens -seed=1 -runs=100000 tests/fuzz/corpus/text_tokens
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/CurveHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_curve::Text(data, size);
    return 0;
}
