// libFuzzer target: see CrAPApplyHarness.h (crap_apply).
//   build/fuzz/fuzz_crap_apply -seed=1 -runs=100000 tests/fuzz/corpus/crap_apply
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/CrAPApplyHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_crap_apply::Run(data, size);
    return 0;
}
