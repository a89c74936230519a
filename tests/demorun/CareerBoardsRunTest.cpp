// korvo headless on the sample disc into the career screens: the star-challenge board from the main menu's
// game modes through profile select, a move on the board and back to the main menu; the tour hub from the
// tour level, its objectives and statistics entries and back. The screens come from the "screen SIGN
// open/closed" lines; each script runs twice and frames dumped at its checkpoints are compared.
#include <algorithm>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class CareerBoardsRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_careerrun"); }
};

// The strap notice and the title (A, A); the main menu's game modes (DOWN, A) and, seven rows down, the star
// challenge (A). Profile select: two DOWNs reach the stored profile and A takes it. The fresh board's cursor
// is on the first event, at the board's top left; RIGHT moves it to the neighbouring event to its right (the
// details show Stableford), then TRIANGLE leaves for the main menu: it asks to save the moved cursor first,
// and A answers.
TEST_F(CareerBoardsRun, TheStarChallengeBoardOpensFromTheMenusMovesAndLeaves) {
    std::vector<std::pair<int, std::string>> presses = {{150, "a"}, {250, "a"}, {350, "down"}, {400, "a"}};
    for (int row = 0; row < 7; ++row) presses.emplace_back(440 + 20 * row, "down");
    presses.insert(presses.end(),
                   {{600, "a"}, {680, "down"}, {710, "down"}, {740, "a"}, {1000, "right"}, {1100, "minus"}, {1200, "a"}});
    RunSetup setup;
    setup.input = Presses(presses);
    setup.frames = 1350;
    setup.dumpForRepeats = true;
    setup.watch = "mgkv.mgkv.eventClip.txtEvent";
    const std::vector<fs::path> dirs = {root / "kc0", root / "kc1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        WriteProfile(d, "Rowan");
    }
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t menu = Find(log, "screen MMnu open");
    const size_t profile = Find(log, "screen prof open", menu);
    ASSERT_NE(profile, std::string::npos) << log;
    const size_t taken = Find(log, "screen prof closed", profile);
    ASSERT_NE(taken, std::string::npos) << log;
    const size_t board = Find(log, "screen mgkv open", taken);
    ASSERT_NE(board, std::string::npos) << "the board never opened\n" << log;
    const size_t first = Find(log, "var mgkv.mgkv.eventClip.txtEvent Match play", board);
    ASSERT_NE(first, std::string::npos) << log;
    const size_t moved = Find(log, "var mgkv.mgkv.eventClip.txtEvent Stableford", first);
    ASSERT_NE(moved, std::string::npos) << "RIGHT did not move the fresh board's cursor\n" << log;
    const size_t left = Find(log, "screen mgkv closed", moved);
    ASSERT_NE(left, std::string::npos) << log;

    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    ExpectSameFields(dirs, {900, 1000, 1340});
}

// The strap notice and the title (A, A); the main menu's tour level (DOWN, DOWN, A) and its first entry, play
// the tour (A). Profile select: two DOWNs reach the stored profile and A takes it. A new season asks for its
// settings first (A, then RIGHT and A on the settings list). The hub opens on the calendar; RIGHT moves to
// the objectives and A opens them; TRIANGLE goes back to the hub and TRIANGLE again leaves it.
TEST_F(CareerBoardsRun, TheTourHubOpensItsObjectivesAndLeaves) {
    RunSetup setup;
    setup.input = Presses({{150, "a"}, {250, "a"}, {350, "down"}, {380, "down"}, {420, "a"}, {500, "a"},
                           {640, "down"}, {670, "down"}, {700, "a"}, {850, "a"}, {1000, "right"}, {1050, "a"},
                           {1200, "right"}, {1250, "a"}, {1400, "minus"}, {1550, "minus"}});
    setup.frames = 1700;
    setup.dumpForRepeats = true;
    const std::vector<fs::path> dirs = {root / "hub0", root / "hub1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        WriteProfile(d, "Rowan");
    }
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t menu = Find(log, "screen MMnu open");
    const size_t taken = Find(log, "screen prof closed", menu);
    ASSERT_NE(taken, std::string::npos) << log;
    const size_t hub = Find(log, "screen vkaa open", taken);
    ASSERT_NE(hub, std::string::npos) << "the tour hub never opened\n" << log;
    const size_t objectives = Find(log, "screen vkao open", hub);
    ASSERT_NE(objectives, std::string::npos) << log;
    const size_t back = Find(log, "screen vkao closed", objectives);
    ASSERT_NE(back, std::string::npos) << log;
    EXPECT_NE(Find(log, "screen vkaa closed", back), std::string::npos) << log;

    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    ExpectSameFields(dirs, {1150, 1350, 1690});
}

}  // namespace
