// Replays the sound-stream fuzzing corpus under the test build's sanitizers; the writer-made inputs must
// read cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/SoundStreamHarness.h"
#include "tests/support/DiagCapture.h"

namespace {

// Each file goes through the harness once. Files whose names begin with "writer_" must also give a
// positive result; for the others the result is ignored, and the run itself is the test.
TEST(SoundStreamCorpus, EveryInputReadsAndPlaysWithinBounds) {
    const std::filesystem::path dir =
        std::filesystem::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/sound_stream";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    DiagCapture quiet;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                         std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        const int good = sound_stream::Run(bytes.data(), bytes.size());
        // A search limited to position 0 matches only at the start, so this is a prefix test.
        if (entry.path().filename().string().rfind("writer_", 0) == 0) {
            EXPECT_GT(good, 0);
        }
    }
    EXPECT_GT(files, 0u);
    // A plain TEST has no fixture TearDown to stop the library, so it is restored here before
    // other tests run.
    Snd::System::Restore();
}

}  // namespace
