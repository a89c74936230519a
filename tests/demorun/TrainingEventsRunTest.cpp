// korvo headless on the sample disc from the main menu's game modes into the training events: profile select
// opens with the stored profile on its third entry, taking it opens the training-event list on its own movie
// (a new profile has no training events: the list shows its "none" line under its title), and the back
// button (minus, the UI's TRIANGLE) leaves it for the game modes again. The screens come from the "screen
// SIGN open/closed" lines and the movie's texts from KORVO_WATCH_VARIABLES' "var PATH TEXT" lines; the same
// script runs twice and a frame of the open list is compared between them.
#include <algorithm>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class TrainingEventsRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_trnerun"); }
};

// The strap notice and the title (A, A); the main menu's game modes (DOWN, A) and, eight rows down, training
// events (A). Profile select opens on its first entry: two DOWNs reach the stored profile and A takes it.
// The list opens; the back button closes it, and DOWN moves the game modes' menu again.
TEST_F(TrainingEventsRun, ProfileSelectOpensTheTrainingListAndBackLeavesIt) {
    std::vector<std::pair<int, std::string>> menus = {{150, "a"}, {250, "a"}, {350, "down"}, {400, "a"}};
    for (int row = 0; row < 8; ++row) menus.emplace_back(440 + 20 * row, "down");
    menus.insert(menus.end(),
                 {{640, "a"}, {720, "down"}, {750, "down"}, {780, "a"}, {960, "minus"}, {1020, "down"}});
    RunSetup setup;
    setup.input = Presses(menus);
    setup.frames = 1060;
    setup.dump = true;
    setup.watch = "iProfile.menu.m2.t;itrne.back.title;itrne.none.t;itrne.none._visible";
    const std::vector<fs::path> dirs = {root / "trne0", root / "trne1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        WriteProfile(d, "Rowan");
    }
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t menu = Find(log, "screen MMnu open");
    const size_t profile = Find(log, "screen prof open", menu);
    ASSERT_NE(profile, std::string::npos) << "profile select never finished opening\n" << log;
    const size_t taken = Find(log, "screen prof closed", Find(log, "var iProfile.menu.m2.t Rowan", profile));
    ASSERT_NE(taken, std::string::npos) << log;

    // The list opens on its movie with its title and, without events, the line that says so.
    const size_t list = Find(log, "screen trne open", taken);
    ASSERT_NE(list, std::string::npos) << log;
    EXPECT_NE(Find(log, "var itrne.back.title Training events", taken), std::string::npos) << log;
    EXPECT_NE(Find(log, "var itrne.none.t No training events yet. Play a few rounds and come back.", taken),
              std::string::npos)
        << log;
    EXPECT_NE(Find(log, "var itrne.none._visible 1", taken), std::string::npos) << log;

    // Back leaves the list, which hides its movie's art, and the game modes' menu takes the buttons again.
    const size_t closed = Find(log, "screen trne closed", list);
    ASSERT_NE(closed, std::string::npos) << log;
    EXPECT_NE(Find(log, "var itrne.none._visible 0", list), std::string::npos) << log;
    EXPECT_NE(log.find("Gaud_PlayUISound 0\n", closed), std::string::npos) << "DOWN moves the menu again\n"
                                                                           << log;

    // The second run reads and draws the same.
    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    const std::string shown = Frame(940);
    const auto frame0 = ReadFile(dirs[0] / "frames" / shown);
    ASSERT_FALSE(frame0.empty()) << shown;
    EXPECT_TRUE(frame0 == ReadFile(dirs[1] / "frames" / shown)) << shown << " differs between runs";
}

}  // namespace
