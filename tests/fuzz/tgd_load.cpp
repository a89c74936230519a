// libFuzzer target: the terrain game data loader, its queries and the cup and tee actor parsers.
//   build/fuzz/fuzz_tgd_load -seed=1 -runs=100000 tests/fuzz/corpus/tgd_load
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/TgdLoadHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    tgd_load::Run(data, size);
    return 0;
}
