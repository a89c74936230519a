// libFuzzer target: the create-a-player catalogue's chunk clients and look-ups on arbitrary input (see
// CrAPHarness.h).
//   build/fuzz/fuzz_crap_catalogue -seed=1 -runs=100000 tests/fuzz/corpus/crap_catalogue
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/CrAPHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_crap::Catalogue(data, size);
    return 0;
}
