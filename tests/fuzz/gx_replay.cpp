// libFuzzer target: the frame-capture reader (GXHost_Replay) on arbitrary input.
//   build/fuzz/fuzz_gx_replay -seed=1 -runs=20000 tests/fuzz/corpus/gx_replay
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Diag.h"
#include "platform/gx/GXHost.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    GXReplayResult r;
    std::string error;
    GXHost_Replay(std::vector<uint8_t>(data, data + size), &r, &error);
    return 0;
}
