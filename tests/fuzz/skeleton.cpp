// libFuzzer target: see AnimHarness.h (skeleton).
//   build/fuzz/fuzz_skeleton -seed=1 -runs=100000 tests/fuzz/corpus/skeleton
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/AnimHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_anim::Skeleton(data, size);
    return 0;
}
