// Replays the block-decoder fuzzing corpus under the test build's sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/SoundCodecHarness.h"

namespace {

// Each regular file in the corpus directory is read whole as raw bytes and handed to the harness,
// which must return a positive result for every one of them, with no exception by file name.
TEST(SoundCodecCorpus, EveryInputDecodesWithinBounds) {
    const std::filesystem::path dir =
        std::filesystem::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/sound_codec";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                         std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        EXPECT_GT(sound_codec::Run(bytes.data(), bytes.size()), 0);
    }
    // An empty directory would skip the loop and pass without testing anything, so the count turns
    // that into a failure.
    EXPECT_GT(files, 0u);
}

}  // namespace
