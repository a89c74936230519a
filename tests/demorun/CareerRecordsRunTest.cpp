// korvo headless on the sample disc from the main menu's career entry to the career résumé and the round
// records and back: each entry goes through profile select with the stored profile, the screen opens on its
// own movie, which shows the values the screen read from the profile, and the back button (minus) gives the
// main menu back. The screens come from the "screen SIGN open/closed" lines, the movies' texts from
// KORVO_WATCH_VARIABLES' "var PATH TEXT" lines; the same script runs twice, and a frame of each screen and
// the last frame are compared between the runs.

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class CareerRecordsRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_careerrun"); }
};

// The strap notice and the title (A, A); three DOWNs to the main menu's career entry and A; the résumé is
// its first row (A). Profile select opens on its first entry: two DOWNs reach the stored profile and A
// takes it. Back (minus) leaves the résumé; DOWN and A on the records row, profile select again, and back
// leaves the records.
TEST_F(CareerRecordsRun, TheResumeAndTheRecordsOpenFromTheCareerEntryAndGoBack) {
    RunSetup setup;
    setup.input = Presses({{150, "a"},
                           {250, "a"},
                           {350, "down"},
                           {380, "down"},
                           {410, "down"},
                           {460, "a"},
                           {540, "a"},
                           {720, "down"},
                           {750, "down"},
                           {780, "a"},
                           {900, "minus"},
                           {980, "down"},
                           {1020, "a"},
                           {1200, "down"},
                           {1230, "down"},
                           {1260, "a"},
                           {1400, "minus"}});
    setup.frames = 1480;
    setup.dumpForRepeats = true;
    setup.watch =
        "imtpr.team;imtpr.hdc.v;imtpr.rnk.v;imtpr.gfunlk.v;imtpr.ttrpyb.v;imtpr.cmpcrs.v;"
        "imtpr.spnsr.l;imtur.title;imtur.totr.v;imtur.avgs.v;imtur.dacc.v;imtur.hndc.v;imtur.dbgy.l";
    const std::vector<fs::path> dirs = {root / "career0", root / "career1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        WriteProfile(d, "Rowan");
    }
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    // The résumé: through profile select, filled from the profile as its movie loads.
    const size_t menu = Find(log, "screen MMnu open");
    const size_t profile = Find(log, "screen prof open", menu);
    ASSERT_NE(profile, std::string::npos) << log;
    const size_t taken = Find(log, "screen prof closed", profile);
    ASSERT_NE(taken, std::string::npos) << log;
    for (const char* line :
         {"var imtpr.hdc.v N/A", "var imtpr.rnk.v Qualifier", "var imtpr.gfunlk.v 42",
          "var imtpr.ttrpyb.v 444", "var imtpr.cmpcrs.v 555", "var imtpr.spnsr.l Sponsorships"})
        EXPECT_NE(Find(log, line, taken), std::string::npos) << line << "\n" << log;
    const size_t resume = Find(log, "screen mtpr open", taken);
    ASSERT_NE(resume, std::string::npos) << log;
    const size_t resumeClosed = Find(log, "screen mtpr closed", resume);
    ASSERT_NE(resumeClosed, std::string::npos) << "B does not leave the résumé\n" << log;

    // The records: the next row of the career entry, profile select again.
    const size_t again = Find(log, "screen prof closed", Find(log, "screen prof open", resumeClosed));
    ASSERT_NE(again, std::string::npos) << log;
    for (const char* line : {"var imtur.title My records", "var imtur.totr.v 0", "var imtur.avgs.v 0.0",
                             "var imtur.dacc.v 0%", "var imtur.hndc.v N/A", "var imtur.dbgy.l Double bogeys"})
        EXPECT_NE(Find(log, line, again), std::string::npos) << line << "\n" << log;
    const size_t records = Find(log, "screen mtur open", again);
    ASSERT_NE(records, std::string::npos) << log;
    EXPECT_NE(Find(log, "screen mtur closed", records), std::string::npos) << "B does not leave the records\n"
                                                                           << log;
    // The main menu stays open under both screens.
    EXPECT_EQ(Find(log, "screen MMnu closed", menu), std::string::npos) << log;

    // The second run reads and draws the same: a frame of each screen and the last one.
    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    ExpectSameFields(dirs, {890, 1390, kLastField});
}

}  // namespace
