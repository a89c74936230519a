// libFuzzer target: the maker's game list and the banner chunk.
//   scripts/fuzz 60 game_list
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/GameListHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Diagnostics are expected on bad input; keep the fuzzer's output readable.
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_game_list::Run(data, size);
    return 0;
}
