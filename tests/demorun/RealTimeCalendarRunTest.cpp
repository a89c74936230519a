// korvo headless on the sample disc from the main menu's game modes into real-time events: profile select
// opens with the stored profile on its third entry, taking it opens the real-time calendar on today's
// month, and the pointer on the month arrows with A turns a month back and forward again. The screens come
// from the "screen SIGN open/closed" lines, the entries and the calendar's month, year and first grid cell
// from KORVO_WATCH_VARIABLES' "var PATH TEXT" lines; the same script runs twice and its last frame is
// compared between them.

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class RealTimeCalendarRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_rterun"); }
};

// The strap notice and the title (A, A); the main menu's game modes (DOWN, A) and, nine rows down, real-time
// events (A). Profile select opens on its first entry: two DOWNs reach the stored profile and A takes it. On
// the calendar the pointer rests on the previous-month arrow for A, then on the next-month arrow for A.
// Today is in September 2007, the last month real-time events reach, so the month goes back first.
TEST_F(RealTimeCalendarRun, ProfileSelectOpensTheCalendarWhoseArrowsTurnTheMonth) {
    std::vector<std::pair<int, std::string>> menus = {{150, "a"}, {250, "a"}, {350, "down"}, {400, "a"}};
    for (int row = 0; row < 9; ++row) menus.emplace_back(440 + 20 * row, "down");
    menus.insert(menus.end(), {{640, "a"}, {720, "down"}, {750, "down"}, {780, "a"}});
    RunSetup setup;
    setup.input = Presses(menus) + PointerAt(870, "-0.17,-0.56") + Presses({{890, "a"}}) +
                  PointerAt(950, "0.7,-0.56") + Presses({{970, "a"}}) + PointerAt(1000, "none");
    setup.frames = 1040;
    setup.dumpForRepeats = true;
    setup.watch = "iProfile.menu.m2.t;iCalendar.txtCurMonth;iCalendar.txtCurYear;iCalendar.clipCalendar.cell_0_0.txtDay";
    const std::vector<fs::path> dirs = {root / "rte0", root / "rte1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        WriteProfile(d, "Rowan");
    }
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    // Real-time events go from the game modes through profile select straight to the calendar.
    const size_t menu = Find(log, "screen MMnu open");
    const size_t profile = Find(log, "screen prof open", menu);
    ASSERT_NE(profile, std::string::npos) << "profile select never finished opening\n" << log;
    const size_t stored = Find(log, "var iProfile.menu.m2.t Rowan", profile);
    ASSERT_NE(stored, std::string::npos) << log;
    const size_t taken = Find(log, "screen prof closed", stored);
    ASSERT_NE(taken, std::string::npos) << log;
    EXPECT_EQ(Find(log, "screen numG open", menu), std::string::npos) << log;
    EXPECT_EQ(Find(log, "screen char open", menu), std::string::npos) << log;

    // The calendar fills today's month as it opens: September 2007, whose grid starts on Sunday 26 August.
    const size_t september = Find(log, "var iCalendar.txtCurMonth September", taken);
    ASSERT_NE(september, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iCalendar.txtCurYear 2007", taken), std::string::npos) << log;
    const size_t calendar = Find(log, "screen cldr open", september);
    ASSERT_NE(calendar, std::string::npos) << log;
    // A month back (August 2007, from Sunday 29 July) and forward again.
    const size_t august = Find(log, "var iCalendar.txtCurMonth August", calendar);
    ASSERT_NE(august, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iCalendar.clipCalendar.cell_0_0.txtDay 29", august), std::string::npos) << log;
    const size_t back = Find(log, "var iCalendar.txtCurMonth September", august);
    ASSERT_NE(back, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iCalendar.clipCalendar.cell_0_0.txtDay 26", back), std::string::npos) << log;
    EXPECT_EQ(Find(log, "screen cldr closed", calendar), std::string::npos) << log;

    // The second run reads and draws the same.
    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    ExpectSameFields(dirs, {kLastField});
}

}  // namespace
