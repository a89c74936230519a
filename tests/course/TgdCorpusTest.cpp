// Replays the fuzzing corpus of the terrain game data loader under the test build's sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/TgdLoadHarness.h"
#include "tests/support/DiagCapture.h"

namespace {

TEST(TgdLoadCorpus, EveryInputIsLoadedOrRefusedWithinBoundsAndFreesWhatItTakes) {
    const std::filesystem::path dir = std::filesystem::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/tgd_load";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    DiagCapture quiet;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        const bool accepted = tgd_load::Run(bytes.data(), bytes.size());
        // The writer-made seeds load; those named refused_* (cut short, overlapping tables) are refused.
        EXPECT_EQ(accepted, entry.path().filename().string().rfind("refused_", 0) != 0);
        ++files;
    }
    EXPECT_GT(files, 0u);
}

}  // namespace
