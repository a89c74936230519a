// Replays the fuzzing corpus of the container residency and table-of-contents reader under the test
// build's sanitizers, and checks that the writer-made seeds in it are the ones the writers make today.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/display/DisplayFixture.h"
#include "tests/fuzz/ZfxStreamHarness.h"
#include "tests/support/DiagCapture.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxStreamWriter.h"

namespace {

namespace fs = std::filesystem;

// Keeps the stream corpus usable in two ways: one test compares the stored seed files with what
// the writers produce now, the other runs each regular file of the directory through the stream
// harness. Seeds builds the expected bytes in memory, and kDir is where both tests look. Setting
// KORVO_WRITE_SEEDS turns the comparison into a rewrite of the files.
const fs::path kDir = fs::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/zfx_stream";

// The seeds: a language byte, then a chunk.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds() {
    // Each pair is a file name inside kDir and the full contents expected there.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    auto seed = [&out](const char* name, uint8_t first, const std::vector<uint8_t>& chunk) {
        std::vector<uint8_t> bytes(1, first);
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        out.push_back({name, bytes});
    };
    // Three groups of names under the numbers 1, 0x0102 and 0x2600; the closing 0x2601 is one past
    // the last of them.
    const std::vector<uint8_t> toc =
        zfxw::TocPayload({{1, {"alpha", "beta"}}, {0x0102, {"gamma"}}, {0x2600, {"delta"}}}, 0x2601);
    seed("toc.bin", 0, zfxw::WriteContainer("fetoc", {zfxw::Chunk{"zfxl", toc}}));
    seed("movie_fr.bin", 1, zfxw::WriteMovieContainer("menu_fr", EmptyMovie()));
    seed("movie_en_class2.bin", 4, zfxw::WriteMovieContainer("menu_en", EmptyMovie()));
    return out;
}

TEST(ZfxStreamCorpus, TheWriterMadeSeedsAreCurrent) {
    DisplaySetUpOnce();
    for (const auto& [name, bytes] : Seeds()) {
        std::ifstream f(kDir / name, std::ios::binary);
        const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(f)),
                                          std::istreambuf_iterator<char>());
        // Only the presence of the variable counts, not its value. In this mode nothing is
        // compared, so a second run without it is needed to check the files.
        if (std::getenv("KORVO_WRITE_SEEDS") != nullptr) {
            fs::create_directories(kDir);
            std::ofstream(kDir / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            continue;
        }
        // A seed file that is missing reads as empty and therefore fails here too.
        EXPECT_EQ(stored, bytes) << name << " (KORVO_WRITE_SEEDS=1 rewrites the seeds)";
    }
}

TEST(ZfxStreamCorpus, EveryInputIsTakenWalkedAndReleasedWithinBounds) {
    // Checked first because the directory iterator below throws when the path does not exist.
    ASSERT_TRUE(fs::is_directory(kDir)) << kDir;
    DisplaySetUpOnce();
    DiagCapture quiet;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(kDir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                         std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        zfx_stream::Run(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GT(files, 0u);
}

}  // namespace
