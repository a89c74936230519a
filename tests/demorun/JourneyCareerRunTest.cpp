// A career journey, as korvo headless plays it on the sample disc: a tour season started from the main
// menu's tour level (its settings chosen, one round an event), the tour hub, the calendar on the season's
// first event, the event launched into its round, the round's leaderboard of the simulated field on the
// pause menu's scorecard, and the round quit back to the calendar, whose event is still to be played. The
// screens come from the "screen SIGN open|closed" lines of the log, the texts from KORVO_WATCH_VARIABLES'
// "var PATH TEXT" lines; the script runs twice side by side and frames dumped at its checkpoints are
// compared.
#include <string>
#include <vector>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class JourneyCareer : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_jcareer"); }

    static void ExpectSameFrames(const std::vector<fs::path>& dirs, const std::vector<int>& fields) {
        for (int field : fields) {
            SCOPED_TRACE(field);
            const auto a = ReadFile(dirs[0] / "frames" / Frame(field));
            ASSERT_FALSE(a.empty()) << Frame(field) << " was not dumped";
            EXPECT_TRUE(a == ReadFile(dirs[1] / "frames" / Frame(field))) << Frame(field) << " differs between runs";
        }
    }
};

// The strap notice and the title (A, A); the main menu's tour level (DOWN, DOWN, A) and its first entry,
// play the tour (A); profile select: two DOWNs reach the stored profile and A takes it. A new season asks
// for its settings: three LEFTs take the rounds an event from four to one, A accepts and A answers the
// question "Start the tour with these settings?" with its first answer. The hub opens on the calendar
// (A); the calendar opens on the season's first event, which A launches. In the round: PLUS pauses, three
// DOWNs reach the scorecard and A opens it; SQUARE turns it to the event's leaderboard and MINUS closes it.
// PLUS pauses again, four DOWNs reach Quit, A asks, DOWN and A answer yes.
TEST_F(JourneyCareer, ATourSeasonStartsItsFirstEventWhoseLeaderboardShowsTheFieldAndTheQuitReturnsToTheCalendar) {
    if (!korvorun::LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    RunSetup setup;
    setup.input = Presses({{150, "a"},   {250, "a"},   {350, "down"},  {380, "down"},  {420, "a"},   {500, "a"},
                           {640, "down"}, {670, "down"}, {700, "a"},   {780, "left"},  {810, "left"}, {840, "left"},
                           {900, "a"},   {1000, "a"},  {1300, "a"},    {1500, "a"},    {3300, "plus"}, {3360, "down"},
                           {3390, "down"}, {3420, "down"}, {3460, "a"}, {3600, "1"},   {3800, "minus"}, {4000, "plus"},
                           {4060, "down"}, {4090, "down"}, {4120, "down"}, {4150, "down"}, {4200, "a"}, {4300, "down"},
                           {4340, "a"}});
    setup.frames = 4700;
    setup.dump = true;
    setup.watch =
        "iTglMenu.menu.m0.t;iTglMenu.menu.m0.v;imcmu.q;iCalendar.clipCalendar.txtCurEventName;"
        "iCalendar.clipCalendar.txtCurPurse;iCalendar.clipCalendar.txtCrseNameBot;iCalendar.txtCurDate;"
        "iVMenu.menu.m3.t;iVMenu.menu.m4.t;iScoreCard.leaderClip.txtEventName;iScoreCard.leaderClip.line1.txtName;"
        "iScoreCard.leaderClip.line1.txtRank;iScoreCard.leaderClip.line5.txtName;iScoreCard.leaderClip.linePlayer.txtName";
    const std::vector<fs::path> dirs = {root / "tour0", root / "tour1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        WriteProfile(d, "Rowan");
    }
    const std::vector<std::string> logs = RunAll(dirs, setup);
    ASSERT_FALSE(HasFailure());
    const std::string& log = logs[0];

    // The season's settings: the rounds an event go from four to one, and the start is asked for.
    // The settings list fills its first row (value, then label) as profile select hands over to it.
    const size_t profile = Find(log, "screen prof open");
    ASSERT_NE(profile, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iTglMenu.menu.m0.t Events per Season", profile), std::string::npos) << log;
    size_t at = profile;
    for (const char* value : {"3", "2", "1", "0"}) {
        at = Find(log, std::string("var iTglMenu.menu.m0.v ") + value, at);
        ASSERT_NE(at, std::string::npos) << value << "\n" << log;
    }
    const size_t start = Find(log, "var imcmu.q Start the tour with these settings?", at);
    ASSERT_NE(start, std::string::npos) << log;

    // The hub, then the calendar on the season's first event: its name, purse and course.
    const size_t hub = Find(log, "screen vkaa open", start);
    ASSERT_NE(hub, std::string::npos) << "the tour hub never opened\n" << log;
    // A new season's hub shows the course of its first event on the course card.
    EXPECT_EQ(log.find("has no picture"), std::string::npos) << log;
    const size_t event = Find(log, "var iCalendar.clipCalendar.txtCurEventName Ashbury Teal Qualifier", hub);
    ASSERT_NE(event, std::string::npos) << "the calendar did not open on the first event\n" << log;
    EXPECT_NE(Find(log, "var iCalendar.txtCurDate 01/03/2008", hub), std::string::npos) << log;
    EXPECT_NE(Find(log, "var iCalendar.clipCalendar.txtCurPurse $60,000", hub), std::string::npos) << log;
    EXPECT_NE(Find(log, "var iCalendar.clipCalendar.txtCrseNameBot Ashbury Downs", hub), std::string::npos) << log;
    const size_t calendar = Find(log, "screen cldr open", event);
    ASSERT_NE(calendar, std::string::npos) << log;

    // A launches the event: the calendar and the hub close, the round loads and its HUD opens.
    at = calendar;
    for (const char* line : {"screen cldr closed", "screen vkaa closed"}) {
        at = Find(log, line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    const size_t playing = log.find("korvo: top-level mode 6 ", at);
    ASSERT_NE(playing, std::string::npos) << "the event's round never started\n" << log;
    const size_t hud = Find(log, "screen mhud open", playing);
    ASSERT_NE(hud, std::string::npos) << log;

    // The pause menu's scorecard, whose second view (SQUARE) is the event's leaderboard, filled as the card
    // opens: the event's name and the simulated field's leaders, ranked.
    const size_t pause = Find(log, "screen mvnu open", hud);
    ASSERT_NE(pause, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iVMenu.menu.m3.t Scorecard", hud), std::string::npos) << log;
    const size_t card = Find(log, "screen scor open", pause);
    ASSERT_NE(card, std::string::npos) << log;
    const size_t board = Find(log, "var iScoreCard.leaderClip.txtEventName Ashbury Teal Qualifier", pause);
    ASSERT_LT(board, card) << "the card has no leaderboard of the event\n" << log;
    for (const char* line : {"line1.txtName", "line1.txtRank", "line5.txtName"}) {
        const std::string text = std::string("korvo: var iScoreCard.leaderClip.") + line + " ";
        const size_t p = log.find(text, board);
        ASSERT_LT(p, card) << line << "\n" << log.substr(pause);
        EXPECT_NE(log[p + text.size()], '\n') << line << " is empty\n" << log.substr(pause);
    }
    const size_t closed = Find(log, "screen scor closed", card);
    ASSERT_NE(closed, std::string::npos) << log;

    // Quit, asked and answered yes: the front end comes back on the calendar, the event still to play.
    const size_t quit = Find(log, "var imcmu.q Quit the round? Progress since the last save will be lost.", closed);
    ASSERT_NE(quit, std::string::npos) << log;
    const size_t frontEnd = log.find("korvo: top-level mode 3 ", quit);
    ASSERT_NE(frontEnd, std::string::npos) << "the round was not left\n" << log;
    const size_t back = Find(log, "screen cldr open", frontEnd);
    ASSERT_NE(back, std::string::npos) << "the calendar did not come back\n" << log.substr(frontEnd);
    EXPECT_NE(Find(log, "var iCalendar.clipCalendar.txtCurEventName Ashbury Teal Qualifier", frontEnd),
              std::string::npos)
        << log.substr(frontEnd);

    // Nothing was finished, so nothing was saved: the storage holds the set as it was written, undamaged.
    std::string list;
    ASSERT_EQ(Shell(Tool() + " save list " + (dirs[0] / "save").string(), &list), 0) << list;
    EXPECT_NE(list.find("User1 262144 ok"), std::string::npos) << list;
    EXPECT_NE(list.find("0 damaged, set complete"), std::string::npos) << list;

    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    // The calendar, the leaderboard and the calendar again after the round.
    ExpectSameFrames(dirs, {1350, 3600, 4650});
}

}  // namespace
