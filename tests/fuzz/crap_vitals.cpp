// libFuzzer target: see CrAPVitalsHarness.h (crap_vitals).
//   build/fuzz/fuzz_crap_vitals -seed=1 -runs=100000 tests/fuzz/corpus/crap_vitals
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/CrAPVitalsHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_crap_vitals::Run(data, size);
    return 0;
}
