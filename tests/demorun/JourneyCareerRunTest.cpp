// A career journey, as korvo headless plays it on the sample disc: a tour season started from the main
// menu's tour level (its settings chosen, one round an event), the tour hub, the calendar on the season's
// first event, the event launched into its round, the round's leaderboard of the simulated field on the
// pause menu's scorecard, and the round quit back to the calendar (the season saved on the way), whose
// event is still to be played; then an event skipped on the calendar and played out by the field, and the
// season resumed after a restart. The screens come from the "screen SIGN open|closed" lines of the log, the
// texts from KORVO_WATCH_VARIABLES' "var PATH TEXT" lines; each script runs twice side by side and frames
// dumped at its checkpoints are compared.
#include <string>
#include <vector>

#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/VkaTourSim.h"
#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

// The strap notice and the title (A, A); the main menu's tour level (DOWN, DOWN, A) and its first entry,
// play the tour (A); profile select: two DOWNs reach the stored profile and A takes it. The new season's
// settings: three LEFTs take the first row from four to one, A accepts and A answers "Start the tour with
// these settings?" yes. The hub opens on the calendar (A).
const std::vector<std::pair<int, std::string>> kToTheCalendar = {
    {150, "a"}, {250, "a"}, {350, "down"}, {380, "down"}, {420, "a"}, {500, "a"}, {640, "down"}, {670, "down"},
    {700, "a"}, {780, "left"}, {810, "left"}, {840, "left"}, {900, "a"}, {1000, "a"}, {1300, "a"}};
// The skipped-event journey: the field where its round is paused, the answers to the save after the
// round, and its length.
constexpr int kSkipPause = 3500, kSkipFrames = 5100;
const std::vector<std::pair<int, std::string>> kSaveAnswers = {
    {4300, "up"}, {4330, "a"}, {4460, "a"}, {4580, "up"}, {4610, "a"}, {4800, "a"}};

class JourneyCareer : public LongJourneyRun<JourneyCareer> {
public:
    static constexpr const char* kDiscName = "korvo_jcareer";

};

// The strap notice and the title (A, A); the main menu's tour level (DOWN, DOWN, A) and its first entry,
// play the tour (A); profile select: two DOWNs reach the stored profile and A takes it. A new season asks
// for its settings: three LEFTs take the rounds an event from four to one, A accepts and A answers the
// question "Start the tour with these settings?" with its first answer. The hub opens on the calendar
// (A); the calendar opens on the season's first event, which A launches. In the round: PLUS pauses, three
// DOWNs reach the scorecard and A opens it; SQUARE turns it to the event's leaderboard and MINUS closes it.
// PLUS pauses again, five DOWNs reach Quit (past Save Game, which an 18-hole round of a created golfer
// offers), A asks, DOWN and A answer yes. Back in the front end the profile is saved: "Save the profile
// Rowan now?" UP to "Yes", A; A on the storage list's entry; the overwrite question: UP to "Yes", A; A
// closes the confirmation.
TEST_F(JourneyCareer, ATourSeasonStartsItsFirstEventWhoseLeaderboardShowsTheFieldAndTheQuitReturnsToTheCalendar) {
    if (!korvorun::LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    RunSetup setup;
    setup.input = Presses({{150, "a"},   {250, "a"},   {350, "down"},  {380, "down"},  {420, "a"},   {500, "a"},
                           {640, "down"}, {670, "down"}, {700, "a"},   {780, "left"},  {810, "left"}, {840, "left"},
                           {900, "a"},   {1000, "a"},  {1300, "a"},    {1500, "a"},    {3300, "plus"}, {3360, "down"},
                           {3390, "down"}, {3420, "down"}, {3460, "a"}, {3600, "1"},   {3800, "minus"}, {4000, "plus"},
                           {4060, "down"}, {4090, "down"}, {4120, "down"}, {4150, "down"}, {4180, "down"}, {4210, "a"},
                           {4300, "down"},
                           {4340, "a"}, {4800, "up"}, {4830, "a"}, {4960, "a"}, {5080, "up"}, {5110, "a"}, {5300, "a"}});
    setup.frames = 5600;
    setup.dumpForRepeats = true;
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
    ASSERT_FALSE(HasFailure());
    const std::vector<uint8_t> profile0 = ReadFile(dirs[0] / "save" / "User1");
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

    // Quit, asked and answered yes: the front end saves the profile and comes back on the calendar, the
    // event still to play.
    const size_t quit = Find(log, "var imcmu.q Quit the round? Progress since the last save will be lost.", closed);
    ASSERT_NE(quit, std::string::npos) << log;
    const size_t frontEnd = log.find("korvo: top-level mode 3 ", quit);
    ASSERT_NE(frontEnd, std::string::npos) << "the round was not left\n" << log;
    const size_t saveAsked = Find(log, "var imcmu.q Save the profile Rowan now?", frontEnd);
    ASSERT_NE(saveAsked, std::string::npos) << "the season was not offered for saving\n" << log.substr(frontEnd);
    const size_t back = Find(log, "screen cldr open", saveAsked);
    ASSERT_NE(back, std::string::npos) << "the calendar did not come back\n" << log.substr(frontEnd);
    EXPECT_NE(Find(log, "var iCalendar.clipCalendar.txtCurEventName Ashbury Teal Qualifier", frontEnd),
              std::string::npos)
        << log.substr(frontEnd);

    // The season's settings reached the storage with the profile; the quit round left the season where it
    // was (its first event, round 0).
    std::string list;
    ASSERT_EQ(Shell(Tool() + " save list " + (dirs[0] / "save").string(), &list), 0) << list;
    EXPECT_NE(list.find("User1 262144 ok"), std::string::npos) << list;
    EXPECT_NE(list.find("0 damaged, set complete"), std::string::npos) << list;
    EXPECT_FALSE(ReadFile(dirs[0] / "save" / "User1") == profile0) << "the season was not saved";
    ReadProfile(dirs[0], [](const UserInfo& profile) {
        SeasonInfo* season = profile.GetSeasonInfo();
        ASSERT_NE(season, nullptr);
        EXPECT_EQ(season->GetHaveUserSettingsBeenChosen(), 1);
        EXPECT_EQ(season->GetMaximumUserEvents(), 1);
        EXPECT_EQ(season->GetEventID(), 0);
        EXPECT_EQ(season->GetRound(), 0);
    });

    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    // The calendar, the leaderboard and the calendar again after the round and the save.
    ExpectSameFields(dirs, {1350, 3600, 5550});
}

// The calendar's cursor a week on (DOWN) stands on the first day of the season's second event; A asks
// "Events before this day will be played without you. Continue?" and A answers yes: the first event is
// played to its end by the simulated field (a tour round is 18 holes, so the person's own rounds are left
// to the field here) and the second event's round starts. It is quit as in the first journey, and the
// front end's save after the round asks "Save the profile Rowan now?": UP to "Yes", A; A on the storage
// list's entry; the overwrite question: UP to "Yes", A; A closes the confirmation. The calendar comes back
// on the second event. korvo run again on the same save folder (a restart): the tour level and the profile
// lead straight to the hub (the settings are kept), and A opens the calendar on the same event and day.
TEST_F(JourneyCareer, ASkippedEventIsPlayedOutByTheFieldAndTheSeasonIsSavedAndResumedAfterARestart) {
    if (!korvorun::LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    RunSetup setup;
    setup.input = Presses(kToTheCalendar) +
                  Presses({{1450, "down"}, {1500, "a"}, {1620, "a"}, {kSkipPause, "plus"}, {kSkipPause + 60, "down"},
                           {kSkipPause + 90, "down"}, {kSkipPause + 120, "down"}, {kSkipPause + 150, "down"},
                           {kSkipPause + 180, "down"}, {kSkipPause + 210, "a"}, {kSkipPause + 300, "down"}, {kSkipPause + 340, "a"}}) +
                  Presses(kSaveAnswers);
    setup.frames = kSkipFrames;
    setup.dumpForRepeats = true;
    setup.watch = "imcmu.q;iCalendar.clipCalendar.txtCurEventName;iCalendar.txtCurDate;iScoreCard.leaderClip.txtEventName";
    const std::vector<fs::path> dirs = {root / "skip0", root / "skip1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        WriteProfile(d, "Rowan");
    }
    ASSERT_FALSE(HasFailure());
    const std::vector<uint8_t> profile0 = ReadFile(dirs[0] / "save" / "User1");
    std::vector<std::string> logs = RunAll(dirs, setup);
    ASSERT_FALSE(HasFailure());
    std::string log = logs[0];

    const size_t start = Find(log, "var imcmu.q Start the tour with these settings?");
    ASSERT_NE(start, std::string::npos) << log;
    const size_t first = Find(log, "var iCalendar.clipCalendar.txtCurEventName Ashbury Teal Qualifier", start);
    ASSERT_NE(first, std::string::npos) << log;
    // A week on: the second event's first day, and the question before the first event is played out.
    const size_t second = Find(log, "var iCalendar.clipCalendar.txtCurEventName Ashbury Heron Qualifier", first);
    ASSERT_NE(second, std::string::npos) << "the cursor did not reach the second event\n" << log;
    EXPECT_NE(Find(log, "var iCalendar.txtCurDate 01/10/2008", first), std::string::npos) << log;
    const size_t skip = Find(log, "var imcmu.q Events before this day will be played without you. Continue?", second);
    ASSERT_NE(skip, std::string::npos) << log.substr(second);
    const size_t playing = log.find("korvo: top-level mode 6 ", skip);
    ASSERT_NE(playing, std::string::npos) << "the second event's round never started\n" << log.substr(skip);
    ASSERT_NE(Find(log, "screen mhud open", playing), std::string::npos) << log.substr(playing);

    // The quit, the front end's save of the profile after the round, and the calendar on the second event.
    const size_t quit = Find(log, "var imcmu.q Quit the round? Progress since the last save will be lost.", playing);
    ASSERT_NE(quit, std::string::npos) << log.substr(playing);
    const size_t frontEnd = log.find("korvo: top-level mode 3 ", quit);
    ASSERT_NE(frontEnd, std::string::npos) << "the round was not left\n" << log.substr(quit);
    const size_t saveAsked = Find(log, "var imcmu.q Save the profile Rowan now?", frontEnd);
    ASSERT_NE(saveAsked, std::string::npos) << "no save after the round\n" << log.substr(frontEnd);
    const size_t back = Find(log, "screen cldr open", saveAsked);
    ASSERT_NE(back, std::string::npos) << "the calendar did not come back after the save\n" << log.substr(saveAsked);
    EXPECT_NE(Find(log, "var iCalendar.clipCalendar.txtCurEventName Ashbury Heron Qualifier", saveAsked),
              std::string::npos)
        << log.substr(saveAsked);

    // The profile holds the season: its settings, the second event current, the first played out by the
    // field (its champion named, the person not in it).
    std::string list;
    ASSERT_EQ(Shell(Tool() + " save list " + (dirs[0] / "save").string(), &list), 0) << list;
    EXPECT_NE(list.find("User1 262144 ok"), std::string::npos) << list;
    EXPECT_NE(list.find("0 damaged, set complete"), std::string::npos) << list;
    EXPECT_FALSE(ReadFile(dirs[0] / "save" / "User1") == profile0) << "the season was not saved";
    ReadProfile(dirs[0], [](const UserInfo& profile) {
        SeasonInfo* season = profile.GetSeasonInfo();
        ASSERT_NE(season, nullptr);
        EXPECT_EQ(season->GetHaveUserSettingsBeenChosen(), 1);
        EXPECT_EQ(season->GetMaximumUserEvents(), 1) << "the first row went from four to one";
        EXPECT_EQ(season->GetSeason(), 0);
        EXPECT_EQ(season->GetEventID(), 1);
        EXPECT_EQ(season->GetRound(), 0) << "the quit round does not count";
        const VKATourSeason_EventData* played = VkaTour_EventData(season, 0);
        ASSERT_NE(played, nullptr);
        EXPECT_NE(played->champName[0], 0) << "the first event has no champion";
    });
    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    ExpectSameFields(dirs, {kSkipFrames - 50});

    // Started again on the same save folder: straight to the hub, and the calendar on the second event.
    RunSetup again;
    again.input = Presses({{150, "a"}, {250, "a"}, {350, "down"}, {380, "down"}, {420, "a"}, {500, "a"},
                           {640, "down"}, {670, "down"}, {700, "a"}, {1300, "a"}});
    again.frames = 1500;
    again.dumpForRepeats = true;
    again.watch = setup.watch;
    logs = RunAll(dirs, again);
    ASSERT_FALSE(HasFailure());
    log = logs[0];
    const size_t profile = Find(log, "screen prof open");
    ASSERT_NE(profile, std::string::npos) << log;
    EXPECT_EQ(log.find("Start the tour with these settings?"), std::string::npos) << "the settings were asked again\n"
                                                                                << log;
    const size_t hub = Find(log, "screen vkaa open", profile);
    ASSERT_NE(hub, std::string::npos) << "the hub did not open on the kept season\n" << log;
    const size_t calendar = Find(log, "screen cldr open", hub);
    ASSERT_NE(calendar, std::string::npos) << log.substr(hub);
    EXPECT_NE(Find(log, "var iCalendar.clipCalendar.txtCurEventName Ashbury Heron Qualifier", hub), std::string::npos)
        << log.substr(hub);
    EXPECT_NE(Find(log, "var iCalendar.txtCurDate 01/10/2008", hub), std::string::npos) << log.substr(hub);
    EXPECT_EQ(Find(log, "var iCalendar.clipCalendar.txtCurEventName Ashbury Teal Qualifier"), std::string::npos) << "the calendar went back to the first event\n"
                                                                      << log.substr(hub);
    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    ExpectSameFields(dirs, {1450});
}

// The star challenge played to its end. The strap notice and the title (A, A); the main menu's game modes
// (DOWN, A) and, seven rows down, the star challenge (A); profile select: two DOWNs reach the stored profile
// and A takes it. The profile's first visit plays the introduction, then the board opens on the first event,
// match play against Ada Marsh, and A launches it. The person concedes every hole on his turn: A closes
// the caddie tip the turn may open with, PLUS pauses, four DOWNs reach "Concede Hole", A asks "Concede this
// hole?" and DOWN and A answer yes; A closes the scorecard after the hole. The person has the honour on the first hole only; on the others the computer
// golfer drives first, so the pause waits for the person's turn. Five holes down with four to play, the match
// is lost: the end screen's money page (A) and, without awards, its experience page (A), and the front end
// comes back on the board. The board takes buttons again (about 115 fields after it opens): MINUS leaves with
// "Save the profile Rowan now?": UP to "Yes", A; A on the storage list's entry; the overwrite question: UP to
// "Yes", A; A closes the confirmation. korvo run again on the same save folder: the board opens at once.
TEST_F(JourneyCareer, AStarChallengeMatchConcededHoleByHoleIsLostWithoutAMedalAndTheBoardComesBackWithoutItsIntroduction) {
    if (!korvorun::LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    std::vector<std::pair<int, std::string>> presses = {{150, "a"}, {250, "a"}, {350, "down"}, {400, "a"}};
    for (int row = 0; row < 7; ++row) presses.emplace_back(440 + 20 * row, "down");
    presses.insert(presses.end(), {{600, "a"}, {680, "down"}, {710, "down"}, {740, "a"}, {1000, "a"}});
    // The pause menu offers Concede Hole only on the person's turn, so each concede must come after the
    // computer golfer's drive has come to rest. The first hole's turn is the person's from its start (the
    // fly-by ends about field 1370). On the others the scorecard's A (850 fields after the concede) starts
    // the hole; its fly-by, the computer golfer's drive and the ball's flight and roll end 1,400-1,600
    // fields later. The person never swings, so his turn lasts until he concedes: each concede waits 2,300
    // fields after the scorecard, room for a slower drive or a second one from the tee.
    constexpr int kScorecard = 850, kTurnWait = 2300, kHoles = 5;
    int concede = 1450;
    for (int hole = 0; hole < kHoles; ++hole, concede += kScorecard + kTurnWait) {
        const int p = concede;
        // The turn may open with a caddie tip on the profile's first sight of a situation: A closes it
        // (without one, A at address does nothing), so PLUS then pauses.
        presses.emplace_back(p - 30, "a");
        presses.emplace_back(p, "plus");
        for (int row = 0; row < 4; ++row) presses.emplace_back(p + 50 + 20 * row, "down");
        presses.insert(presses.end(), {{p + 190, "a"}, {p + 250, "down"}, {p + 290, "a"}});
        presses.emplace_back(p + kScorecard, "a");
    }
    // The end screen after the last concede: its money page, then (no awards) its experience page, which
    // leaves; then the board's MINUS and the save's answers.
    const int last = concede - kScorecard - kTurnWait;
    presses.insert(presses.end(), {{last + 1000, "a"}, {last + 1150, "a"}});
    presses.insert(presses.end(), {{last + 1350, "minus"}, {last + 1430, "up"}, {last + 1460, "a"}, {last + 1590, "a"},
                                   {last + 1710, "up"}, {last + 1740, "a"}, {last + 1930, "a"}});
    RunSetup setup;
    setup.input = Presses(presses);
    setup.frames = last + 2200;
    setup.watch = "imcmu.q;iVMenu.menu.m4.t;mgkv.mgkv.eventClip.txtEvent;mgkv.mgkv.eventClip.txtOpponent0";
    const std::vector<fs::path> dirs = {root / "star0", root / "star1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        WriteProfile(d, "Rowan");
    }
    ASSERT_FALSE(HasFailure());
    const std::vector<uint8_t> profile0 = ReadFile(dirs[0] / "save" / "User1");
    uint16_t devPoints0[UserInfo::kNumDevPoints] = {};
    ReadProfile(dirs[0], [&](const UserInfo& profile) {
        for (int i = 0; i < UserInfo::kNumDevPoints; ++i) devPoints0[i] = profile.mDevPoints[i];
    });
    std::vector<std::string> logs = RunAll(dirs, setup);
    ASSERT_FALSE(HasFailure());
    std::string log = logs[0];

    // The introduction, the board on the first event, and the match launched.
    const size_t taken = Find(log, "screen prof closed", Find(log, "screen prof open"));
    ASSERT_NE(taken, std::string::npos) << log;
    const size_t board = Find(log, "screen mgkv open", taken);
    ASSERT_NE(board, std::string::npos) << "the board never opened\n" << log;
    EXPECT_LT(log.find("Gaud_InitInGameVideo", Find(log, "screen prof open")), board) << "the introduction did not play\n"
                                                                                     << log;
    ASSERT_NE(Find(log, "var mgkv.mgkv.eventClip.txtEvent Match play", board), std::string::npos) << log;
    EXPECT_NE(Find(log, "var mgkv.mgkv.eventClip.txtOpponent0 Ada \"Steady\" Marsh", board), std::string::npos) << log;
    const size_t playing = log.find("korvo: top-level mode 6 ", Find(log, "screen mgkv closed", board));
    ASSERT_NE(playing, std::string::npos) << "the match never started\n" << log;

    // Five holes conceded, each asked and followed by its scorecard; then the end screen.
    EXPECT_NE(Find(log, "var iVMenu.menu.m4.t Concede Hole", playing), std::string::npos) << log.substr(playing);
    EXPECT_NE(Find(log, "var imcmu.q Concede this hole?", playing), std::string::npos) << log.substr(playing);
    size_t at = playing;
    for (int hole = 0; hole < 5; ++hole) {
        SCOPED_TRACE(hole);
        const size_t asked = Find(log, "screen mcmu open", Find(log, "screen mvnu open", at));
        ASSERT_NE(asked, std::string::npos) << log.substr(at);
        at = Find(log, "screen scor open", asked);
        ASSERT_NE(at, std::string::npos) << "no scorecard after the conceded hole\n" << log.substr(asked);
    }
    EXPECT_EQ(Find(log, "var imcmu.q Quit the round? Progress since the last save will be lost.", playing),
              std::string::npos) << "a pause menu without Concede Hole was answered\n" << log.substr(playing);
    const size_t end = Find(log, "screen endg open", at);
    ASSERT_NE(end, std::string::npos) << "the lost match has no end screen\n" << log.substr(at);
    EXPECT_EQ(Find(log, "screen mhud open", Find(log, "screen mhud closed", end)), std::string::npos)
        << "the match went on after it was lost\n" << log.substr(end);
    const size_t frontEnd = log.find("korvo: top-level mode 3 ", end);
    ASSERT_NE(frontEnd, std::string::npos) << "the round was not left\n" << log.substr(end);
    const size_t back = Find(log, "screen mgkv open", frontEnd);
    ASSERT_NE(back, std::string::npos) << "the board did not come back after the match\n" << log.substr(frontEnd);
    EXPECT_NE(Find(log, "var mgkv.mgkv.eventClip.txtEvent Match play", back), std::string::npos) << log.substr(back);
    const size_t saveAsked = Find(log, "var imcmu.q Save the profile Rowan now?", back);
    ASSERT_NE(saveAsked, std::string::npos) << "MINUS did not leave with the save question\n" << log.substr(back);
    EXPECT_NE(Find(log, "screen mgkv closed", saveAsked), std::string::npos) << log.substr(saveAsked);
    EXPECT_EQ(log.find("korvo: top-level mode 4 ", back), std::string::npos) << "the event was launched again\n"
                                                                          << log.substr(back);

    // The saved profile: no medal on any event and no development points for the lost match, the
    // board's cursor on the first event (so the introduction is not played again).
    std::string list;
    ASSERT_EQ(Shell(Tool() + " save list " + (dirs[0] / "save").string(), &list), 0) << list;
    EXPECT_NE(list.find("User1 262144 ok"), std::string::npos) << list;
    EXPECT_NE(list.find("0 damaged, set complete"), std::string::npos) << list;
    EXPECT_FALSE(ReadFile(dirs[0] / "save" / "User1") == profile0) << "the profile was not saved";
    ReadProfile(dirs[0], [&](const UserInfo& profile) {
        for (int event = 0; event < UserInfo::kNumKorvoTrophies; ++event)
            EXPECT_EQ(profile.GetKorvoTrophy(event), -1) << "a medal for event " << event;
        for (int i = 0; i < UserInfo::kNumDevPoints; ++i)
            EXPECT_EQ(profile.mDevPoints[i], devPoints0[i]) << "development points of kind " << i << " were credited";
        EXPECT_EQ(profile.mKorvoChallengeData, 0);
    });
    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));

    // Started again on the same save folder: the board opens on the first event without the introduction.
    RunSetup again;
    again.input = Presses({{150, "a"}, {250, "a"}, {350, "down"}, {400, "a"}, {440, "down"}, {460, "down"},
                           {480, "down"}, {500, "down"}, {520, "down"}, {540, "down"}, {560, "down"}, {600, "a"},
                           {680, "down"}, {710, "down"}, {740, "a"}});
    again.frames = 1000;
    again.watch = setup.watch;
    logs = RunAll({dirs[0]}, again);
    log = logs[0];
    const size_t profileAgain = Find(log, "screen prof open");
    const size_t takenAgain = Find(log, "screen prof closed", profileAgain);
    ASSERT_NE(takenAgain, std::string::npos) << log;
    const size_t boardAgain = Find(log, "screen mgkv open", takenAgain);
    ASSERT_NE(boardAgain, std::string::npos) << "the board did not open again\n" << log;
    EXPECT_EQ(log.find("Gaud_InitInGameVideo", profileAgain), std::string::npos) << "the introduction played again\n"
                                                                               << log.substr(profileAgain);
    EXPECT_NE(Find(log, "var mgkv.mgkv.eventClip.txtEvent Match play", boardAgain), std::string::npos) << log;
}

}  // namespace
