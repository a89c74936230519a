// libFuzzer target: the audio driver's session chunks ('ahdr', 'ains' with 'abnk', 'astm', 'sbnk') and
// the driver playing what they kept.
//   build/fuzz/fuzz_audio_session -seed=1 -runs=200000 tests/fuzz/corpus/audio_session
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/AudioSessionHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_audio_session::Run(data, size);
    return 0;
}
