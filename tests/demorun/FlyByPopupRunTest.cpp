// korvo headless on the sample disc in French, where a fly-by's line is written in a pop-up: the opening
// fly-by's route stands still while the pop-up is up and, once a press of A (one field) has closed it, flies
// on to its end from where it stood. A fly-by asked for later from the shot details (2 twice, then 1) opens
// its own pop-up at once, which A closes too (nothing read its buttons there, so that fly-by never ended).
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

// The sound line "gaud MS NAME..." whose NAME... starts with `name`, from `from` on.
size_t GaudLine(const std::string& log, const std::string& name, size_t from = 0) {
    for (size_t at = LineAt(log, "gaud ", from); at != std::string::npos; at = LineAt(log, "gaud ", at + 1)) {
        const size_t space = log.find(' ', at + 12);
        if (space != std::string::npos && log.compare(space + 1, name.size(), name) == 0) return at;
    }
    return std::string::npos;
}

// The milliseconds of the audio clock on the sound line at `at` (-1 without one).
long GaudMs(const std::string& log, size_t at) {
    return at == std::string::npos ? -1 : std::strtol(log.c_str() + at + 12, nullptr, 10);
}

TEST_F(FlyByPopupRun, TheFlyBysStandStillUnderTheirPopUpsAndFlyOnOnceAClosesThem) {
    constexpr int kClose = 2000;  // well after the opening route would have ended had it not waited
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

    // The opening fly-by: its pop-up is up until the press, and its route flies on for seconds after it
    // (a press held longer than a field would skip the rest of it).
    const size_t flyby = GaudLine(log, "Gaud_InitFlyBy");
    ASSERT_NE(flyby, std::string::npos) << log;
    const size_t open = LineAt(log, "screen mcpu open\n", flyby);
    ASSERT_NE(open, std::string::npos) << "the pop-up opens during the fly-by\n" << log;
    const size_t closed = LineAt(log, "screen mcpu closed\n", open);
    ASSERT_NE(closed, std::string::npos) << log;
    const size_t exit = GaudLine(log, "Gaud_ExitFlyBy", flyby);
    ASSERT_NE(exit, std::string::npos) << log;
    EXPECT_LT(closed, exit) << "the fly-by did not end under its pop-up";
    EXPECT_GT(GaudMs(log, exit), kClose * 20L + 2000) << log.substr(flyby, 2000);

    // The fly-by asked for from the shot details: its pop-up opens at once and holds it; A closes it and
    // its line is played then.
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
