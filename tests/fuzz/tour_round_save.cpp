// libFuzzer target: the tour part of the mid-round save's restore on arbitrary input (see
// TourRoundSaveHarness.h).
//   build/fuzz/fuzz_tour_round_save -seed=1 -runs=100000 tests/fuzz/corpus/tour_round_save
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/TourRoundSaveHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    tour_round_save_fuzz::Restore(data, size);
    return 0;
}
