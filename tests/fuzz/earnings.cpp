// libFuzzer target: the earnings table's and rule texts' readers on arbitrary input (see EarningsHarness.h).
//   build/fuzz/fuzz_earnings -seed=1 -runs=100000 tests/fuzz/corpus/earnings
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/EarningsHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    earnings_fuzz::Earnings(data, size);
    return 0;
}
