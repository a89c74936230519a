// libFuzzer target: a randomised scene seeded by the input, drawn through the renderer's reference path
// and its fast paths; any difference aborts.
//   build/fuzz/fuzz_gx_diff -seed=1 -runs=2000 tests/fuzz/corpus/gx_diff
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/base/Diag.h"
#include "tests/fuzz/GXDiffHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    uint64_t seed = 0;
    for (size_t i = 0; i < size && i < 8; ++i) seed = seed << 8 | data[i];
    long first = gxdiff::CompareScene(seed);
    if (first >= 0) {
        std::fprintf(stderr, "gx_diff: seed %llu differs at word %ld\n", static_cast<unsigned long long>(seed), first);
        std::abort();
    }
    return 0;
}
