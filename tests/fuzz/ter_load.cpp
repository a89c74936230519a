// libFuzzer target: the terrain renderer's 'ter ' and 'tLOD' loaders and the passes over what they accept.
//   scripts/fuzz 60 ter_load
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/TerLoadHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_ter::Run(data, size);
    return 0;
}
