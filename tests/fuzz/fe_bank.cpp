// libFuzzer target: see FEViewerHarness.h (fe_bank).
//   build/fuzz/fuzz_fe_bank -seed=1 -runs=100000 tests/fuzz/corpus/fe_bank
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/FEViewerHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_fe::Bank(data, size);
    return 0;
}
