// libFuzzer target: the course world's chunks ("ENV ", "WCL ", "SKYD", "CTOD", "CRC ") and world actors.
//   scripts/fuzz 60 course_world
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/CourseWorldHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Diagnostics are expected on bad input; keep the fuzzer's output readable.
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_course_world::Run(data, size);
    return 0;
}
