// libFuzzer target: the game core's course chunks reader on arbitrary input (see GameCoreHarness.h).
//   build/fuzz/fuzz_course_chunks -seed=1 -runs=100000 tests/fuzz/corpus/course_chunks
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/GameCoreHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    gamecore_fuzz::CourseChunks(data, size);
    return 0;
}
