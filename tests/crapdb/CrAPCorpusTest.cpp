// Replays the fuzzing corpus of the catalogue's chunk clients and look-ups under the test build's
// sanitizers. With KORVO_WRITE_SEEDS set, the writer-made seed inputs are written into the corpus folder
// first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/CrAPHarness.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/CrAPWriter.h"

namespace fs = std::filesystem;

namespace {

fs::path CorpusDir() { return fs::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/crap_catalogue"; }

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
    fuzz_crap::Catalogue(bytes.data(), bytes.size());
    EXPECT_EQ(arena_watch::BytesInUse(), before);
    if (!std::getenv("KORVO_WRITE_SEEDS")) return;
    fs::create_directories(CorpusDir());
    std::ofstream(CorpusDir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(CrAPCorpus, WriterSeedsAreReadWithinBounds) {
    OpenProfilesOnce();
    DiagCapture quiet;
    crapw::Source s;
    std::string error;
    ASSERT_TRUE(crapw::ReadSource(std::string(KORVO_SOURCE_DIR) + "/data/crap/catalogue.txt", &s, &error)) << error;
    const crapw::Chunks c = crapw::Build(s, 0);
    std::vector<uint8_t> good;
    Frame(good, 0, c.symbols);
    Frame(good, 1, c.records);
    Frame(good, 2, c.balls);
    Frame(good, 3, c.iconMap);
    Frame(good, 4, c.colourMap);
    Frame(good, 5, std::vector<uint8_t>(c.headStart.begin(), c.headStart.begin() + 1000));
    WriteSeed("sample_disc", good);
    // Records before their symbols, a blob whose last text has no terminator, links, group ids and era
    // ids outside the table, a short ball table, an odd icon map and a null chunk.
    std::vector<uint8_t> records = c.records;
    for (size_t r = 0; r + 108 <= records.size(); r += 108 * 3) {
        records[r + 0] = 0x7F;        // asset id far outside
        records[r + 19] = 28;         // link mode
        records[r + 20] = 0x40;       // to a record outside
        records[r + 104] = 0x01;      // group id outside 0-2,149
        records[r + 4] = 0x70;        // wear slot outside 0-53
    }
    std::vector<uint8_t> bad;
    Frame(bad, 1, records);
    std::vector<uint8_t> blob = c.symbols;
    ASSERT_FALSE(blob.empty());
    blob[blob.size() - 1] = 'Z';
    Frame(bad, 0, blob);
    Frame(bad, 2, std::vector<uint8_t>(c.balls.begin(), c.balls.begin() + 20));
    Frame(bad, 3, {0x01, 0x02, 0x03});
    Frame(bad, 6, {});
    WriteSeed("bad_links", bad);
}

TEST(CrAPCorpus, ChunksAndLookUpsStayInBounds) {
    OpenProfilesOnce();
    const int64_t before = arena_watch::BytesInUse();
    ASSERT_TRUE(fs::is_directory(CorpusDir())) << CorpusDir();
    DiagCapture quiet;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(CorpusDir())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        fuzz_crap::Catalogue(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GT(files, 0u);
    EXPECT_EQ(arena_watch::BytesInUse(), before);
}

}  // namespace
