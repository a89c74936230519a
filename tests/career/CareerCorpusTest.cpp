// Replays the fuzzing corpus of the career drivers' chunk readers under the test build's sanitizers.
// With KORVO_WRITE_SEEDS set, the writer-made seed inputs are written into the corpus folder first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/CareerHarness.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/KorvoProofWriter.h"

namespace fs = std::filesystem;

namespace {

fs::path CorpusDir() {
    return fs::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/career_chunks";
}

// A writer-made seed goes through the reader and leaves nothing behind in game memory; with
// KORVO_WRITE_SEEDS set (scripts/write-seeds) it is also written into the corpus.
void WriteSeed(const char* name, const std::vector<uint8_t>& bytes) {
    SCOPED_TRACE(name);
    const int64_t before = arena_watch::BytesInUse();
    career_fuzz::CareerChunks(bytes.data(), bytes.size());
    EXPECT_EQ(arena_watch::BytesInUse(), before);
    if (!std::getenv("KORVO_WRITE_SEEDS")) return;
    fs::create_directories(CorpusDir());
    std::ofstream(CorpusDir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Be32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

TEST(CareerCorpus, WriterSeedsAreReadWithinBounds) {
    CoreSetUpOnce();
    DiagCapture quiet;
    WriteSeed("kpdb_two", career::BuildKorvoProofChunk(
                              {{0, 33, 66, 100, 0, 33, 66, 100, 50}, {100, 66, 33, 0, 100, 66, 33, 0, 50}}));
    // A scenario marker's actor record: 'tACT', size, key 3, kind 10, position, flags, reserved.
    std::vector<uint8_t> marker;
    Be32(marker, FourCC("tACT"));
    Be32(marker, 8 + 25);
    Be32(marker, 3);
    marker.push_back(10);
    marker.insert(marker.end(), 3, 0);
    for (uint32_t bits : {0x3F800000u, 0x40000000u, 0x40400000u}) Be32(marker, bits);
    Be32(marker, 0);
    marker.insert(marker.end(), 4, 0);
    WriteSeed("marker", marker);
}

TEST(CareerCorpus, ChunksAreReadWithinBounds) {
    CoreSetUpOnce();
    const int64_t before = arena_watch::BytesInUse();
    ASSERT_TRUE(fs::is_directory(CorpusDir())) << CorpusDir();
    DiagCapture quiet;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(CorpusDir())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                         std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        career_fuzz::CareerChunks(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GT(files, 0u);
    EXPECT_EQ(arena_watch::BytesInUse(), before);
}

}  // namespace
