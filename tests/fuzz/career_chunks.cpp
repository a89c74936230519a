// libFuzzer target: the career drivers' chunk readers on arbitrary input (see CareerHarness.h).
//   build/fuzz/fuzz_career_chunks -seed=1 -runs=100000 tests/fuzz/corpus/career_chunks
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/CareerHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    career_fuzz::CareerChunks(data, size);
    return 0;
}
