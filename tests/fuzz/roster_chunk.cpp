// libFuzzer target: the game core's roster chunk reader on arbitrary input (see GameCoreHarness.h).
//   build/fuzz/fuzz_roster_chunk -seed=1 -runs=100000 tests/fuzz/corpus/roster_chunk
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/GameCoreHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    gamecore_fuzz::RosterChunk(data, size);
    return 0;
}
