// libFuzzer target: the sound-bank reader (patch table, tags, timbres and the tables they point at).
//   build/fuzz/fuzz_sound_bank -seed=1 -runs=200000 tests/fuzz/corpus/sound_bank
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/SoundBankHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    sound_bank::Run(data, size);
    return 0;
}
