// libFuzzer target: the biography chunk clients and the biography screen's reading on arbitrary input
// (see GolferBioHarness.h).
//   build/fuzz/fuzz_golfer_bio -seed=1 -runs=100000 tests/fuzz/corpus/golfer_bio
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/GolferBioHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_golfer_bio::Run(data, size);
    return 0;
}
