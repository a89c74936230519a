// libFuzzer target: the sound-stream reader (headers and data chunks through a stream channel) and the
// controller-speaker ".dsp" check.
//   build/fuzz/fuzz_sound_stream -seed=1 -runs=20000 tests/fuzz/corpus/sound_stream
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/SoundStreamHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    sound_stream::Run(data, size);
    return 0;
}
