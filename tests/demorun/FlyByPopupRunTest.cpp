// korvo headless on the sample disc in French, where commentary is written: the hole's opening fly-by
// holds its comment for the text popup, opens the popup as its fade-in ends and stops its route while the
// popup is up. A press of A (one field) closes it: the held comment is spoken then, and the route flies on
// to its end from where it stood. A fly-by asked for later from the shot details (2 twice, then 1) opens
// its own popup at once, and A closes that one too.
#include <cstdlib>
#include <string>

#include "tests/demorun/KorvoRun.h"

namespace flybypopup {

using namespace korvorun;

class FlyByPopupRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_flybypopup"); }
};

// Stroke play for one golfer on the first course's seventh hole (as the putting run picks it).
const std::vector<std::pair<int, std::string>> kMenus = {
    {150, "a"}, {250, "a"}, {350, "down"},  {400, "a"},  {500, "a"},     {650, "a"},     {750, "a"},
    {790, "a"}, {900, "a"}, {1000, "left"}, {1050, "a"}, {1150, "down"}, {1200, "down"}, {1250, "a"},
};

// Where the verbose line that starts with TEXT stands in the log, from `from` on (npos: nowhere).
size_t LineAt(const std::string& log, const std::string& text, size_t from = 0) {
    return from == std::string::npos ? std::string::npos : log.find("korvo: " + text, from);
}

// The milliseconds of the audio clock on the sound line "gaud MS NAME" starting at `at` (-1 without one).
long GaudMs(const std::string& log, size_t at) {
    if (at == std::string::npos) return -1;
    const size_t ms = log.find("gaud ", at);
    return ms == std::string::npos ? -1 : std::strtol(log.c_str() + ms + 5, nullptr, 10);
}

// The sound line of NAME in the log, from `from` on: "gaud MS NAME".
size_t GaudLine(const std::string& log, const std::string& name, size_t from = 0) {
    for (size_t at = LineAt(log, "gaud ", from); at != std::string::npos; at = LineAt(log, "gaud ", at + 1)) {
        const size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end - at);
        const size_t space = line.find(' ', 12);
        if (space != std::string::npos && line.compare(space + 1, name.size(), name) == 0) return at;
    }
    return std::string::npos;
}

TEST_F(FlyByPopupRun, TheOpeningFlyByWaitsForItsTextPopupAndFliesOnOnceItCloses) {
    constexpr int kClose = 2000;  // well after the route would have ended had it not waited
    constexpr int kAskedClose = 3000;
    const auto tap = [](int field, const char* button) {
        return "frame " + std::to_string(field) + "\nsample 0 buttons=" + button + "\nframe " +
               std::to_string(field + 1) + "\nsample 0 buttons=none\n";
    };
    RunSetup setup;
    setup.frames = 3300;
    setup.args = "--language 3";
    setup.input = Presses(kMenus) + tap(kClose, "a") + Presses({{2500, "2"}, {2512, "2"}, {2600, "1"}}) +
                  tap(kAskedClose, "a");
    const fs::path dir = root / "french";
    WriteSettings(dir);
    const std::string log = RunAll({dir}, setup)[0];

    const size_t flyby = GaudLine(log, "Gaud_InitFlyBy");
    ASSERT_NE(flyby, std::string::npos) << log;
    const size_t open = LineAt(log, "screen mcpu open\n", flyby);
    ASSERT_NE(open, std::string::npos) << "the popup opens during the fly-by\n" << log;
    const size_t exit = GaudLine(log, "Gaud_ExitFlyBy", flyby);
    ASSERT_NE(exit, std::string::npos) << log;
    EXPECT_LT(open, exit);

    // The hole's comment waits for the popup: it is spoken on the field of the press, not at the start.
    const size_t comment = GaudLine(log, "Gaud_StartComment 0 0 ", flyby);
    ASSERT_NE(comment, std::string::npos) << log;
    EXPECT_EQ(GaudMs(log, comment), kClose * 20L) << "the comment is spoken as the popup closes";
    EXPECT_NE(LineAt(log, "screen mcpu closed\n", comment), std::string::npos);

    // The route stood still while the popup was up and flies on after it: the fly-by ends seconds after
    // the close (a press held longer than a field would skip the rest of it).
    EXPECT_GT(GaudMs(log, exit), kClose * 20L + 2000) << log.substr(flyby, 2000);

    // The fly-by asked for from the shot details: its popup opens at once and holds it; A closes it and
    // its comment is spoken then.
    const size_t details = LineAt(log, "screen hdsi open\n", exit);
    ASSERT_NE(details, std::string::npos) << log.substr(exit);
    const size_t asked = LineAt(log, "screen mcpu open\n", details);
    ASSERT_NE(asked, std::string::npos) << log.substr(exit);
    const size_t spoken = GaudLine(log, "Gaud_StartComment 0 13 ", asked);
    ASSERT_NE(spoken, std::string::npos) << log.substr(asked);
    EXPECT_EQ(GaudMs(log, spoken), kAskedClose * 20L);
    EXPECT_NE(LineAt(log, "screen mcpu closed\n", spoken), std::string::npos) << log.substr(asked);
}

}  // namespace flybypopup
