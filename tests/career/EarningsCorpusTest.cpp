// Replays the fuzzing corpus of the earnings readers under the test build's sanitizers. With
// KORVO_WRITE_SEEDS set, the writer-made seed inputs are written into the corpus folder first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/EarningsHarness.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/EarningsWriter.h"

namespace fs = std::filesystem;

namespace {

fs::path CorpusDir() {
    return fs::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/earnings";
}

void Frame(std::vector<uint8_t>& out, uint8_t which, const std::vector<uint8_t>& bytes) {
    out.push_back(which);
    out.push_back(static_cast<uint8_t>(bytes.size() >> 8));
    out.push_back(static_cast<uint8_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// A writer-made seed goes through the reader and leaves nothing behind in game memory; with
// KORVO_WRITE_SEEDS set (scripts/write-seeds) it is also written into the corpus.
void WriteSeed(const char* name, const std::vector<uint8_t>& bytes) {
    SCOPED_TRACE(name);
    const int64_t before = arena_watch::BytesInUse();
    earnings_fuzz::Earnings(bytes.data(), bytes.size());
    EXPECT_EQ(arena_watch::BytesInUse(), before);
    if (!std::getenv("KORVO_WRITE_SEEDS")) return;
    fs::create_directories(CorpusDir());
    std::ofstream(CorpusDir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(EarningsCorpus, WriterSeedsAreReadWithinBounds) {
    CoreSetUpOnce();
    DiagCapture quiet;
    earnings::Source s;
    std::string error;
    ASSERT_TRUE(earnings::ParseSource("shot 0 amount=100\ntext shot 0 0 \"Birdie\"\nhole 1 amount=5\n"
                                      "text hole 1 0 \"Par\"\ngame 32 amount=9\ntext game 32 0 \"Round\"\n",
                                      &s, &error))
        << error;
    const earnings::LanguageChunks c = earnings::Build(s, 0);
    std::vector<uint8_t> good;
    Frame(good, 0, c.ern);
    for (uint8_t k = 0; k < 3; ++k) Frame(good, static_cast<uint8_t>(k + 1), c.blocks[k]);
    WriteSeed("small_table", good);
    // Text offsets past their blocks, texts without terminators and a table one byte short.
    std::vector<uint8_t> ern = c.ern;
    ern[0x0C28 + 2] = 0x7F;
    std::vector<uint8_t> bad;
    Frame(bad, 0, ern);
    Frame(bad, 1, {'\0', 'A', 'B'});
    Frame(bad, 2, {'X'});
    Frame(bad, 0, std::vector<uint8_t>(c.ern.begin(), c.ern.end() - 1));
    WriteSeed("bad_offsets", bad);
}

TEST(EarningsCorpus, ChunksAreReadWithinBounds) {
    CoreSetUpOnce();
    const int64_t before = arena_watch::BytesInUse();
    ASSERT_TRUE(fs::is_directory(CorpusDir())) << CorpusDir();
    DiagCapture quiet;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(CorpusDir())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        earnings_fuzz::Earnings(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GT(files, 0u);
    EXPECT_EQ(arena_watch::BytesInUse(), before);
}

}  // namespace
