// libFuzzer target: see SkinHarness.h.
//   build/fuzz/fuzz_skin_load -seed=1 -runs=100000 tests/fuzz/corpus/skin_load
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/SkinHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_skin::Run(data, size);
    return 0;
}
