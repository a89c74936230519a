// Replays the fuzzing corpus of the action interpreter under the test build's sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/display/DisplayFixture.h"
#include "tests/fuzz/ZfxScriptHarness.h"
#include "tests/support/DiagCapture.h"

namespace {

// Feeds each regular file of the script corpus to the interpreter harness, with the display set up
// once beforehand. Beyond the harness's own checks there is nothing to compare: an input passes
// when it runs through, and the trace names the file otherwise.
TEST(ZfxScriptCorpus, EveryInputPlaysAndShutsDownWithinBounds) {
    const std::filesystem::path dir = std::filesystem::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/zfx_script";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    DisplaySetUpOnce();
    DiagCapture quiet;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        zfx_script::Run(bytes.data(), bytes.size());
        ++files;
    }
    // Without the count an empty corpus directory would pass.
    EXPECT_GT(files, 0u);
}

}  // namespace
