// libFuzzer target: see AnimLibHarness.h (anim_merge).
//   build/fuzz/fuzz_anim_merge -seed=1 -runs=100000 tests/fuzz/corpus/anim_merge
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/AnimLibHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_animlib::Merge(data, size);
    return 0;
}
