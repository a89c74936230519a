// Replays the fuzzing corpus of the tour part of the mid-round save's restore under the test build's
// sanitizers. With KORVO_WRITE_SEEDS set, the seed inputs made by the capture are written first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/career/TourFixture.h"
#include "tests/fuzz/TourRoundSaveHarness.h"
#include "tests/support/DiagCapture.h"

namespace fs = std::filesystem;

namespace {

fs::path CorpusDir() { return fs::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/tour_round_save"; }

class TourRoundSaveCorpus : public TourTest {};

// A round captured part-way: the user on hole 7 of a small field whose entrants are spread over the
// course, as the capture writes it; then the same with a saved hole past 18.
TEST_F(TourRoundSaveCorpus, WriterSeedsAreRestoredWithinBounds) {
    DiagCapture quiet;
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    t->entrantCount = 5;
    t->winningEntrant = -1;
    for (int e = 0; e < kVkaMaxEntrants; ++e) t->entrants[e].SetGolferID(e == 0 ? 174 : (e < 5 ? e : kVkaUnusedGolfer));
    for (int e = 0; e < 5; ++e) {
        gVKA_Simulation->mHoleCards[e].holesPlayed = 6 + e;
        for (int h = 0; h < 18; ++h) gVKA_Simulation->mHoleCards[e].holeScore[h] = 3 + (e + h) % 3;
    }
    static MIDROUND_SAVE_t save;
    std::memset(&save, 0, sizeof save);
    save.hole = 7;
    for (int h = 0; h < 18; ++h) StoreBig<int32_t>(save.scoring[0] + 4 * h, 4);
    GM_VkaTourSim_CaptureDataForMidRoundSave(&save, &vkaModeDriver.m_userRoundCounts, vkaModeDriver.m_guestRoundCounts);
    auto bytes = [&] {
        std::vector<uint8_t> out(reinterpret_cast<const uint8_t*>(&save), reinterpret_cast<const uint8_t*>(&save) + sizeof save);
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(t), reinterpret_cast<const uint8_t*>(t) + sizeof *t);
        return out;
    };
    // Each seed is restored within bounds; with KORVO_WRITE_SEEDS set (scripts/write-seeds) it is also
    // written into the corpus.
    auto write = [&](const char* name, const std::vector<uint8_t>& b) {
        SCOPED_TRACE(name);
        tour_round_save_fuzz::Restore(b.data(), b.size());
        for (const auto& card : gVKA_Simulation->mHoleCards) {
            EXPECT_GE(card.holesPlayed, 0);
            EXPECT_LE(card.holesPlayed, 18);
        }
        if (!std::getenv("KORVO_WRITE_SEEDS")) return;
        fs::create_directories(CorpusDir());
        std::ofstream(CorpusDir() / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    };
    const std::vector<uint8_t> hole7 = bytes();
    save.hole = 40;
    t->entrants[2].currentHole = 90;
    const std::vector<uint8_t> past18 = bytes();
    write("hole_7", hole7);
    write("past_18", past18);
}

TEST_F(TourRoundSaveCorpus, SavedRoundsAreRestoredWithinBounds) {
    ASSERT_TRUE(fs::is_directory(CorpusDir())) << CorpusDir();
    DiagCapture quiet;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(CorpusDir())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        tour_round_save_fuzz::Restore(bytes.data(), bytes.size());
        for (const auto& card : gVKA_Simulation->mHoleCards) {
            EXPECT_GE(card.holesPlayed, 0);
            EXPECT_LE(card.holesPlayed, 18);
        }
        ++files;
    }
    EXPECT_GT(files, 0u);
}

}  // namespace
