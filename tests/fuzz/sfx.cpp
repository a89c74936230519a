// libFuzzer target: effect definitions ('sfx '), 'sfxd' texture names and visual-entity records.
//   scripts/fuzz 60 sfx
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/SfxHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_sfx::Run(data, size);
    return 0;
}
