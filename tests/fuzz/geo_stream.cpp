// libFuzzer target: see GeoStreamHarness.h.
//   build/fuzz/fuzz_geo_stream -seed=1 -runs=100000 tests/fuzz/corpus/geo_stream
#include <cstddef>
#include <cstdint>

#include "platform/base/Diag.h"
#include "tests/fuzz/GeoStreamHarness.h"

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Diag_SetCapture(&Quiet, nullptr), true);
    (void)quiet;
    fuzz_geo::Run(data, size);
    return 0;
}
