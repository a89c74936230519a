// libFuzzer target: see LocalisedFormatHarness.h.
//   scripts/fuzz 60 localised_format
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/LocalisedFormatHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_localised_format::Run(data, size);
    return 0;
}
