// libFuzzer target: the tour data's chunk readers and look-ups on arbitrary input (see TourDataHarness.h).
//   build/fuzz/fuzz_tour_data -seed=1 -runs=100000 tests/fuzz/corpus/tour_data
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/TourDataHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    tour_fuzz::TourData(data, size);
    return 0;
}
