// Replays the fuzzing corpus of the tour data's chunk readers under the test build's sanitizers. With
// KORVO_WRITE_SEEDS set, the writer-made seed inputs are written into the corpus folder first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/career/TourFixture.h"
#include "tests/fuzz/TourDataHarness.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"

namespace fs = std::filesystem;

namespace {

fs::path CorpusDir() {
    return fs::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/tour_data";
}

// The harness's framing: which chunk (index into its table), a 16-bit size, the bytes.
void Frame(std::vector<uint8_t>& out, uint8_t which, const std::vector<uint8_t>& bytes) {
    out.push_back(which);
    out.push_back(static_cast<uint8_t>(bytes.size() >> 8));
    out.push_back(static_cast<uint8_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> Seed(const tour::TourData& d) {
    std::vector<uint8_t> out;
    Frame(out, 0, tour::BuildVKST(d));
    Frame(out, 1, tour::BuildVKAt(d));
    Frame(out, 2, tour::BuildVKAp(d));
    Frame(out, 3, tour::BuildVKAy(d));
    Frame(out, 4, tour::BuildVKAr(d));
    Frame(out, 5, tour::BuildVKrp(d));
    std::vector<uint8_t> c, n, e, s, l, n2;
    tour::BuildLanguage(d, 0, &c, &n, &e, &s, &l, &n2);
    Frame(out, 6, c);
    Frame(out, 7, n);
    Frame(out, 8, e);
    Frame(out, 9, s);
    Frame(out, 10, l);
    Frame(out, 11, n2);
    return out;
}

// A writer-made seed goes through the reader and leaves nothing behind in game memory; with
// KORVO_WRITE_SEEDS set (scripts/write-seeds) it is also written into the corpus.
void WriteSeed(const char* name, const std::vector<uint8_t>& bytes) {
    SCOPED_TRACE(name);
    const int64_t before = arena_watch::BytesInUse();
    tour_fuzz::TourData(bytes.data(), bytes.size());
    EXPECT_EQ(arena_watch::BytesInUse(), before);
    if (!std::getenv("KORVO_WRITE_SEEDS")) return;
    fs::create_directories(CorpusDir());
    std::ofstream(CorpusDir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(TourCorpus, WriterSeedsAreReadWithinBounds) {
    CoreSetUpOnce();
    DiagCapture quiet;
    tour::TourData d = TourTest::SmallTour(4);
    d.events[1].altName = 1;
    d.altNames.push_back({2, {"Winter", "Hiver", "Winter", "Invierno"}});
    d.events[1].criteria = 1;
    d.criteria.push_back({0, 0, 0, 0, 0, {"All", "Tous", "Alle", "Todos"}});
    d.rankPoints.assign(144, {10, 20, 30, 40});
    d.events[1].rankClass = 1;
    WriteSeed("small_tour", Seed(d));
    // Indices and counts outside their tables: a rotation of no choices, a tournament past 65, a
    // per-round set past 67, an alternate name past 67.
    tour::TourData bad = TourTest::SmallTour(9);
    bad.rotations[0].count = 0;
    bad.rotations[0].period = -3;
    bad.events[2] = bad.events[1];
    bad.events[2].tournament = 70;
    bad.events[3] = bad.events[1];
    bad.events[3].altName = 99;
    bad.tournaments.push_back(bad.tournaments[0]);
    bad.tournaments[1].rotation = 2;
    tour::Rotation r;
    r.count = 2, r.period = 1;
    r.choices[0] = {"AAAA", 300};
    r.choices[1] = {"BBBB", -1};
    bad.rotations.push_back(r);
    bad.events[4] = bad.events[1];
    bad.events[4].tournament = 2;
    WriteSeed("bad_indices", Seed(bad));
}

TEST(TourCorpus, ChunksAreReadWithinBounds) {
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
        tour_fuzz::TourData(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GT(files, 0u);
    EXPECT_EQ(arena_watch::BytesInUse(), before);
}

}  // namespace
