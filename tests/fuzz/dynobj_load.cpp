// libFuzzer target: the dynamic objects' "TEO " check and load and the "BALL" texture copy.
//   scripts/fuzz 60 dynobj_load
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/DynObjLoadHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_dynobj::Run(data, size);
    return 0;
}
