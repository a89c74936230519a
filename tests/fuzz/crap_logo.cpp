// libFuzzer target: see PresetHarness.h (crap_logo).
//   build/fuzz/fuzz_crap_logo -seed=1 -runs=100000 tests/fuzz/corpus/crap_logo
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/PresetHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_crap_presets::Logo(data, size);
    return 0;
}
