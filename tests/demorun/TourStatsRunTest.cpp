// korvo headless on the sample disc into the tour statistics: a profile at the second tour level that has
// played one event (its season changed through the game's own profile blocks) opens the tour hub from the
// main menu's tour level, the objectives from the hub and the player statistics from the objectives. The
// screens come from the "screen SIGN open/closed" lines; the script runs twice and frames dumped at its
// checkpoints are compared.
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/VkaTourSim.h"
#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class TourStatsRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_statsrun"); }
};

// The strap notice and the title (A, A); the main menu's tour level (DOWN, DOWN, A) and its first entry,
// play the tour (A). Profile select: two DOWNs reach the stored profile and A takes it. Its season's
// settings are chosen already, so the hub opens at once, its course card showing the course of the event
// played ("shot_ashb_credits", the only movie of that name); RIGHT moves to the objectives and A opens them;
// SQUARE (button 1) opens the player statistics, which an event played allows; MINUS goes back.
TEST_F(TourStatsRun, TheObjectivesLeadToThePlayerStatisticsAfterAnEvent) {
    RunSetup setup;
    setup.input = Presses({{150, "a"}, {250, "a"}, {350, "down"}, {380, "down"}, {420, "a"}, {500, "a"},
                           {640, "down"}, {670, "down"}, {700, "a"}, {900, "right"}, {950, "a"}, {1100, "1"},
                           {1300, "minus"}});
    setup.frames = 1420;
    setup.dumpForRepeats = true;
    const std::vector<fs::path> dirs = {root / "stats0", root / "stats1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        WriteProfile(d, "Rowan");
        EditProfile(d, [](UserInfo& profile) {
            SeasonInfo* season = profile.GetSeasonInfo();
            ASSERT_NE(season, nullptr);
            season->SetHaveUserSettingsBeenChosen(1);
            season->SetCurrentVKALevel(static_cast<GM_VKATourLevel_e>(1));
            GM_Vka_StatCounts* own = VkaTour_StatCounts(season, 174);
            ASSERT_NE(own, nullptr);
            own->events = uint16_t(1);
            own->rounds = uint16_t(2);
            // The played event is the level's first (event 4, at Ashbury Downs); the season is past it.
            VKATourSeason_EventData* played = VkaTour_EventData(season, 4);
            ASSERT_NE(played, nullptr);
            played->resultState = 2;
            season->SetEventID(6);
        });
    }
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t taken = Find(log, "screen prof closed", Find(log, "screen MMnu open"));
    ASSERT_NE(taken, std::string::npos) << log;
    const size_t hub = Find(log, "screen vkaa open", taken);
    ASSERT_NE(hub, std::string::npos) << "the tour hub never opened\n" << log;
    EXPECT_EQ(log.find("has no picture"), std::string::npos) << log;
    const size_t objectives = Find(log, "screen vkao open", hub);
    ASSERT_NE(objectives, std::string::npos) << log;
    const size_t stats = Find(log, "screen vtsp open", objectives);
    ASSERT_NE(stats, std::string::npos) << "the player statistics never opened\n" << log;
    EXPECT_NE(Find(log, "screen vkao closed", objectives), std::string::npos) << log;
    EXPECT_NE(Find(log, "screen vtsp closed", stats), std::string::npos) << log;

    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    ExpectSameFields(dirs, {1050, 1250});
}

}  // namespace
