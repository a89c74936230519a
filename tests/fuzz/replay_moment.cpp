// libFuzzer target: the shot replay's check of moments loaded from storage (see ReplayHarness.h).
//   build/fuzz/fuzz_replay_moment -seed=1 -runs=100000 tests/fuzz/corpus/replay_moment
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/ReplayHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    replay_fuzz::Moment(data, size);
    return 0;
}
