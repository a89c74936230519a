// libFuzzer target: see SkinTexInfoHarness.h.
//   scripts/fuzz 60 skin_texinfo
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/SkinTexInfoHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_skin_texinfo::Run(data, size);
    return 0;
}
