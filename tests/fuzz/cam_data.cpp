// libFuzzer target: the camera-data chunks ("CAMS", "CAMV", "CAMA", "CAML", "CAMN", "CAMT", "CAMC") and
// the static-camera and fly-by actor chunks, in any order.
//   scripts/fuzz 60 cam_data
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/CamDataHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_camdata::Run(data, size);
    return 0;
}
