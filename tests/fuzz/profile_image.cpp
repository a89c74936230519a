// libFuzzer target: the profile image reader on arbitrary input (see ProfileImageHarness.h).
//   build/fuzz/fuzz_profile_image -seed=1 -runs=100000 tests/fuzz/corpus/profile_image
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/ProfileImageHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_profile::Run(data, size);
    return 0;
}
