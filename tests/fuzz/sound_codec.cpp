// libFuzzer target: the XA and MT block decoders of the mixer.
//   build/fuzz/fuzz_sound_codec -seed=1 -runs=200000 tests/fuzz/corpus/sound_codec
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/SoundCodecHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    sound_codec::Run(data, size);
    return 0;
}
