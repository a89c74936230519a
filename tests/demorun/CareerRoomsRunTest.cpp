// korvo headless on the sample disc from the main menu into two career rooms on their own movies, each
// through profile select with a stored profile on its third entry: the training events from the game modes
// (a new profile has none: the list shows its "none" line under its title) and the trophy room from the
// career level (its categories and its list walked); the back button (minus, the UI's TRIANGLE) leaves each
// for the menu again. The screens come from the "screen SIGN open/closed" lines and the movies' texts from
// KORVO_WATCH_VARIABLES' "var PATH TEXT" lines; each script runs twice and a frame of the open room is
// compared between the runs.
#include <algorithm>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class CareerRoomsRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_roomsrun"); }
};

// The strap notice and the title (A, A); the main menu's game modes (DOWN, A) and, eight rows down, training
// events (A). Profile select opens on its first entry: two DOWNs reach the stored profile and A takes it.
// The list opens; the back button closes it, and DOWN moves the game modes' menu again.
TEST_F(CareerRoomsRun, TrainingEventsListOpensWithoutEventsAndBackLeavesIt) {
    std::vector<std::pair<int, std::string>> menus = {{150, "a"}, {250, "a"}, {350, "down"}, {400, "a"}};
    for (int row = 0; row < 8; ++row) menus.emplace_back(440 + 20 * row, "down");
    menus.insert(menus.end(),
                 {{640, "a"}, {720, "down"}, {750, "down"}, {780, "a"}, {960, "minus"}, {1020, "down"}});
    RunSetup setup;
    setup.input = Presses(menus);
    setup.frames = 1060;
    setup.dumpForRepeats = true;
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
    ExpectSameFields(dirs, {940});
}

// The strap notice and the title (A, A); the main menu's career level (three DOWNs, A) and its trophies
// (three DOWNs, A); profile select: two DOWNs and A. The room opens on the tour awards with the category
// button lit; RIGHT turns it to the trophy balls, DOWN hands the focus to the list and RIGHT twice walks it
// to the third ball; the back button closes the room and DOWN moves the career level again.
TEST_F(CareerRoomsRun, TrophyRoomWalksItsCategoriesAndListAndBackLeavesIt) {
    RunSetup setup;
    setup.input = Presses({{150, "a"},
                           {250, "a"},
                           {350, "down"},
                           {370, "down"},
                           {390, "down"},
                           {420, "a"},
                           {470, "down"},
                           {490, "down"},
                           {510, "down"},
                           {540, "a"},
                           {620, "down"},
                           {650, "down"},
                           {680, "a"},
                           {820, "right"},
                           {880, "down"},
                           {920, "right"},
                           {960, "right"},
                           {1020, "minus"},
                           {1080, "down"}});
    setup.frames = 1120;
    setup.dumpForRepeats = true;
    setup.watch =
        "iTrophy.stuff.categoryButton.hdr;iTrophy.detail.name;iTrophy.detail.place;iTrophy.stuff."
        "selectButton.lit";
    const std::vector<fs::path> dirs = {root / "trfy0", root / "trfy1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        WriteProfile(d, "Rowan");
    }
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t profile = Find(log, "screen prof open", Find(log, "screen MMnu open"));
    ASSERT_NE(profile, std::string::npos) << "profile select never finished opening\n" << log;
    const size_t taken = Find(log, "screen prof closed", profile);
    ASSERT_NE(taken, std::string::npos) << log;
    const size_t room = Find(log, "screen trfy open", taken);
    ASSERT_NE(room, std::string::npos) << log;
    // The tour awards first, on their first trophy; then the trophy balls, walked to the third.
    const size_t awards = Find(log, "var iTrophy.stuff.categoryButton.hdr Tour awards", taken);
    ASSERT_NE(awards, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iTrophy.detail.place 1 / 78", awards), std::string::npos) << log;
    const size_t balls = Find(log, "var iTrophy.stuff.categoryButton.hdr Trophy balls", room);
    ASSERT_NE(balls, std::string::npos) << log;
    const size_t list = Find(log, "var iTrophy.stuff.selectButton.lit 1", balls);
    ASSERT_NE(list, std::string::npos) << log;
    const size_t third = Find(log, "var iTrophy.detail.place 3 / 20", list);
    ASSERT_NE(third, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iTrophy.detail.name Trophy ball 3", list), std::string::npos) << log;
    // Back closes the room, and the career level takes the buttons again.
    const size_t closed = Find(log, "screen trfy closed", third);
    ASSERT_NE(closed, std::string::npos) << log;
    EXPECT_NE(log.find("Gaud_PlayUISound 0\n", closed), std::string::npos) << "DOWN moves the menu again\n"
                                                                           << log;

    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    ExpectSameFields(dirs, {1000});
}

}  // namespace
