// libFuzzer target: the course select screen's display chunk clients on arbitrary input (see
// CourseDisplayHarness.h).
//   build/fuzz/fuzz_course_display -seed=1 -runs=100000 tests/fuzz/corpus/course_display
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/CourseDisplayHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_course_display::Run(data, size);
    return 0;
}
