// The renderer's fast paths against its plain reference path: randomised scenes (see GXDiffHarness.h)
// must come out the same byte for byte, on one raster thread and on several.
#include <gtest/gtest.h>

#include "platform/base/Diag.h"
#include "tests/fuzz/GXDiffHarness.h"

namespace {

void Quiet(const char*, void*) {}

TEST(GXDifferential, RandomScenesMatchTheReferencePath) {
    Diag_SetCapture(&Quiet, nullptr);  // random scenes may read arrays out of range on purpose
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        long first = gxdiff::CompareScene(seed);
        EXPECT_EQ(first, -1) << "seed " << seed << ": first difference at word " << first;
    }
    Diag_SetCapture(nullptr, nullptr);
    GXHost_SetReferencePath(false);
}

}  // namespace
