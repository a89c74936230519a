// Replays the fuzzing corpora of the game core's readers under the test build's sanitizers. With
// KORVO_WRITE_SEEDS set, the writer-made seed inputs are written into the corpus folders first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/GameCoreHarness.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/DiagCapture.h"

namespace fs = std::filesystem;

namespace {

fs::path CorpusDir(const char* name) {
    return fs::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus" / name;
}

// The reader of each corpus.
void (*ReaderOf(const std::string& corpus))(const uint8_t*, size_t) {
    // These two names must match the corpus folder names exactly, because the choice is made by
    // string comparison.
    if (corpus == "course_chunks") return &gamecore_fuzz::CourseChunks;
    if (corpus == "roster_chunk") return &gamecore_fuzz::RosterChunk;
    // Every other name ends up here. A new corpus needs its own line above, or its seeds would be
    // run through the player-image reader.
    return &gamecore_fuzz::PlayerImage;
}

// A writer-made seed goes through its reader; with KORVO_WRITE_SEEDS set (scripts/write-seeds) it is
// also written into the corpus.
void WriteSeed(const char* corpus, const char* name, const std::vector<uint8_t>& bytes) {
    SCOPED_TRACE(name);
    // The reader runs before the environment check, so the seeds are exercised on every run, also
    // when nothing is written to disk.
    ReaderOf(corpus)(bytes.data(), bytes.size());
    if (!std::getenv("KORVO_WRITE_SEEDS")) return;
    fs::create_directories(CorpusDir(corpus));
    std::ofstream(CorpusDir(corpus) / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The course seeds: byte 0 splits the body into 'COUR' and 'COUS'.
std::vector<uint8_t> CourseSeed(const std::vector<uint8_t>& cour, std::vector<uint8_t> cous) {
    // A shorter second chunk is padded with zeros and a longer one is cut, since both halves must
    // have the same length for one fixed split byte to fit courses of any size.
    cous.resize(cour.size(), 0);  // equal halves: a split byte of 128
    std::vector<uint8_t> seed{128};
    seed.insert(seed.end(), cour.begin(), cour.end());
    seed.insert(seed.end(), cous.begin(), cous.end());
    return seed;
}

// It stands before the replay tests because GoogleTest runs the tests of a suite in the order of
// definition unless told to shuffle. Freshly written seeds are then already in the folders when
// the replays list them.
TEST(GameCoreCorpus, WriterSeedsAreReadWithinBounds) {
    CoreSetUpOnce();
    DiagCapture quiet;
    std::vector<uint8_t> cour, cous;
    course::BuildCourseTable(
        {Course("ASHB", "Ashbury", 1), Course("ZOZI", "One Hole"), Course("COM2", "c", 1)}, &cour, &cous);
    WriteSeed("course_chunks", "table", CourseSeed(cour, cous));
    // The leading 0 takes the place of the split byte, so the course information starts at byte 1
    // of the seed.
    std::vector<uint8_t> info{0};
    const std::vector<uint8_t> cri =
        course::BuildCourseInfo({InfoWithPars(kPlainPars), InfoWithPars(kPlainPars)});
    info.insert(info.end(), cri.begin(), cri.end());
    WriteSeed("course_chunks", "course_info", info);
    course::CompilationCourse c;
    // Hole numbers in a compilation record count from 1, so the 18 entries run from 1 to 18 and
    // not from 0.
    for (int i = 0; i < 18; ++i) c.hole[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> cmps{0};
    const std::vector<uint8_t> compilation = course::BuildCompilationCourses({c, c});
    cmps.insert(cmps.end(), compilation.begin(), compilation.end());
    WriteSeed("course_chunks", "compilation", cmps);

    std::vector<roster::Golfer> golfers(69);
    golfers[3].first = "Ivo";
    golfers[3].nick = "NA";
    golfers[3].teeSetting = 8;
    golfers[40].model = 5;
    golfers[40].display[2] = 100;
    const std::vector<uint8_t> full = roster::BuildRoster(golfers);
    WriteSeed("roster_chunk", "full", full);
    // This is the first 496 * 5 = 2480 bytes of the full image, a roster that ends early. The full
    // image must be at least that long for the iterator range to be valid.
    WriteSeed("roster_chunk", "short", std::vector<uint8_t>(full.begin(), full.begin() + 496 * 5));

    GamePlayer& p = *GetGamePlayer(0);
    gg.numberOfPlayers = 1;
    p.CreatePlayer(0, 3, 2, 0, 1, 0, 0);
    p.viewIndex = 1;
    p.hole.strokes[4] = 5;
    Player_MC_t image{};
    p.CopyToMemoryCardData(&image);
    WriteSeed("player_image", "created", std::vector<uint8_t>(image.bytes, image.bytes + sizeof image.bytes));
}

void Replay(const char* corpus, void (*run)(const uint8_t*, size_t)) {
    const fs::path dir = CorpusDir(corpus);
    // The assertion returns from this function only, which is why the function returns void.
    // Without it the directory iterator below would throw on a missing folder.
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    DiagCapture quiet;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                         std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        run(bytes.data(), bytes.size());
        ++files;
    }
    // An empty folder would otherwise pass without a single byte having been read.
    EXPECT_GT(files, 0u);
}

TEST(GameCoreCorpus, CourseChunksAreReadWithinBounds) {
    Replay("course_chunks", &gamecore_fuzz::CourseChunks);
}
TEST(GameCoreCorpus, RosterChunksAreReadWithinBounds) {
    Replay("roster_chunk", &gamecore_fuzz::RosterChunk);
}
TEST(GameCoreCorpus, PlayerImagesReadBackAsWritten) {
    Replay("player_image", &gamecore_fuzz::PlayerImage);
}

}  // namespace
