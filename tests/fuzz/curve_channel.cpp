// libFuzzer target: see CurveHarness.h (curve_channel).
//   build/fuzz/fuzz_curve_channel -seed=1 -runs=100000 tests/fuzz/corpus/curve_channel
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
    fuzz_curve::Channel(data, size);
    return 0;
}
