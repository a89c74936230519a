// korvo started again on what an earlier run left, and korvo interrupted.
//
// JourneyRestart: a save folder with one file of its set cut short (each file in turn) shows the storage
// check's damage message with its two answers; "Delete the damaged save" takes that file alone - every
// other file keeps its bytes, the set is whole again and the game goes on to the main menu. The long
// journey changes the settings and the profile (with a created golfer and a tour season in it) in one run
// and finds all of it again after a restart.
//
// JourneyHome: the home button opens the home-button menu over the main menu and B closes it back to the
// main menu, which then takes buttons; a drive fault (KORVO_DRIVE_FAULTS) shows the disc-error screen, where
// the home button works too, and the game goes on once the drive is back. The long journey does the same
// from a round, the editor and the tour hub.
//
// Screens come from the "screen SIGN open|closed" lines, texts from KORVO_WATCH_VARIABLES' "var PATH TEXT"
// lines, the menu and the disc-error screen from their own verbose lines; runs of one script are repeated
// side by side and their frames compared.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "createplayer/CrAPInfo.h"
#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

// The protected command builder of the run fixture, for the helpers below.
struct KorvoRunAccess : KorvoRun {
    static std::string CommandOf(const fs::path& dir, const RunSetup& setup) { return Command(dir, setup); }
    void TestBody() override {}
};

class JourneyRestart : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_journeyrestart"); }
};

class JourneyHome : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_journeyhome"); }
};

// A settings file and the profile "Rowan" in slot 0, as the game's save machine writes them.
void WriteSaveSet(const fs::path& dir) {
    std::string out;
    const std::string tool = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    ASSERT_EQ(Shell(tool + " save run " + (dir / "save").string() + " 10004 --answers 0", &out), 0) << out;
    WriteProfile(dir, "Rowan");
}

// Runs each (folder, set-up) at once, with ENV before each command; the logs in order (a failed run fails
// the test).
std::vector<std::string> RunEach(const std::vector<std::pair<fs::path, RunSetup>>& runs,
                                 const std::string& env = "") {
    std::string all;
    for (const auto& [dir, setup] : runs)
        all += "(" + env + KorvoRunAccess::CommandOf(dir, setup) + " > " + (dir / "log.txt").string() +
               " 2>&1; echo $? > " + (dir / "status.txt").string() + ") & ";
    std::string out;
    Shell(all + "wait", &out);
    std::vector<std::string> logs;
    for (const auto& run : runs) {
        int code = -1;
        std::ifstream(run.first / "status.txt") >> code;
        std::ifstream in(run.first / "log.txt");
        logs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        EXPECT_EQ(code, 0) << logs.back();
    }
    return logs;
}

// A colour near (r, g, b) at pixel (x, y) of a dumped frame.
bool ColourNear(const Picture& p, int x, int y, int r, int g, int b) {
    const uint8_t* c = p.At(x, y);
    return std::abs(c[0] - r) < 24 && std::abs(c[1] - g) < 24 && std::abs(c[2] - b) < 24;
}

// ---- A damaged save folder ----------------------------------------------------------------------------

// The strap notice (A); the storage check's message about the damaged file: DOWN to "Delete the damaged
// save", A; the title's press (A) then leads to the main menu, the set being whole again.
constexpr int kDamageMessageField = 240;

TEST_F(JourneyRestart, ADamagedFileIsReportedAndDeletingItKeepsEveryOtherFile) {
    const std::vector<std::string> files = {"banner.bin", "Korvo08", "User1"};
    std::vector<fs::path> dirs;
    std::vector<std::vector<std::pair<std::string, std::vector<uint8_t>>>> before;
    for (const std::string& file : files) {
        const fs::path dir = root / ("damaged_" + file);
        WriteSaveSet(dir);
        ASSERT_FALSE(HasFailure());
        fs::resize_file(dir / "save" / file, 1000);
        dirs.push_back(dir);
        before.push_back(SaveFolderBytes(dir));
    }
    RunSetup setup;
    setup.input = Presses({{150, "a"}, {250, "down"}, {300, "a"}, {450, "a"}});
    setup.frames = 600;
    setup.idleSeconds = 100.0f;
    setup.dump = true;
    setup.watch = "imcbw.q;imcbw.menu.m0.t;imcbw.menu.m1.t;imcmu.q";
    const std::vector<std::string> logs = RunAll(dirs, setup);
    ASSERT_FALSE(HasFailure());

    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const std::string& log = logs[i];
        // The message with its two answers, before the title.
        const size_t message =
            Find(log, "var imcbw.q The Korvo Golf data in the console storage is damaged.");
        ASSERT_NE(message, std::string::npos) << log;
        for (const char* answer : {"m0.t Continue without saving", "m1.t Delete the damaged save"})
            EXPECT_NE(Find(log, std::string("var imcbw.menu.") + answer, message), std::string::npos) << log;
        const size_t deleted =
            Find(log, "save: " + files[i] + " was damaged and is deleted; the other files are kept", message);
        ASSERT_NE(deleted, std::string::npos) << log;
        const size_t title = Find(log, "screen titl open", deleted);
        ASSERT_NE(title, std::string::npos) << log;
        // The set is whole again: no first-start question, the main menu.
        EXPECT_NE(Find(log, "screen MMnu open", title), std::string::npos) << log;
        EXPECT_EQ(Find(log, "var imcmu.q Which way do you swing?", title), std::string::npos) << log;

        // Every other file keeps its bytes; the damaged one is replaced and the set lists whole.
        const auto after = SaveFolderBytes(dirs[i]);
        for (const auto& [name, bytes] : before[i]) {
            if (name == files[i]) continue;
            bool same = false;
            for (const auto& [n, b] : after)
                if (n == name) same = b == bytes;
            EXPECT_TRUE(same) << name << " was changed or lost";
        }
        std::string list;
        ASSERT_EQ(Shell(Tool() + " save list " + (dirs[i] / "save").string(), &list), 0) << list;
        EXPECT_NE(list.find("0 damaged, set complete"), std::string::npos) << list;
        if (files[i] == "User1")
            EXPECT_NE(list.find("User1_ 262144 placeholder"), std::string::npos) << list;
        else
            EXPECT_NE(list.find(files[i] + (files[i] == "Korvo08" ? " 131072 ok" : " 61600 ok")),
                      std::string::npos)
                << list;
    }
    // Whichever file is damaged, the message looks the same: its frames are alike.
    const std::vector<uint8_t> shown = ReadFile(dirs[0] / "frames" / Frame(kDamageMessageField));
    ASSERT_FALSE(shown.empty());
    for (size_t i = 1; i < dirs.size(); ++i)
        EXPECT_TRUE(shown == ReadFile(dirs[i] / "frames" / Frame(kDamageMessageField))) << files[i];
}

// ---- The home-button menu and the disc-error screen from the main menu ---------------------------------

// The strap notice and the title (A, A) to the main menu (its first entry lit); HOME opens the menu, B
// closes it, DOWN then lights the second entry. The drive's cover opens from field 700 to 800: the
// disc-error screen; HOME there opens the menu over it and B closes it; after the fault DOWN lights the
// third entry.
constexpr int kMenuField = 450, kDiscErrorField = 720, kDiscHomeField = 770;

TEST_F(JourneyHome, TheHomeMenuAndTheDiscErrorScreenOverTheMainMenuGoBackToIt) {
    RunSetup setup;
    setup.input = Presses({{150, "a"}, {250, "a"}, {400, "home"}, {500, "b"}, {560, "down"}, {740, "home"},
                           {790, "b"}, {850, "down"}});
    setup.frames = 900;
    setup.idleSeconds = 100.0f;
    setup.dump = true;
    setup.watch = "iCMenu.level1.menu.m0.lit;iCMenu.level1.menu.m1.lit;iCMenu.level1.menu.m2.lit";
    const std::vector<fs::path> dirs = {root / "mainmenu0", root / "mainmenu1"};
    for (const fs::path& dir : dirs) WriteSaveSet(dir);
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> logs =
        RunEach({{dirs[0], setup}, {dirs[1], setup}}, "KORVO_DRIVE_FAULTS='cover-open:700-800' ");
    ASSERT_FALSE(HasFailure());
    const std::string& log = logs[0];

    const size_t menu = Find(log, "screen MMnu open");
    ASSERT_NE(menu, std::string::npos) << log;
    const size_t open = Find(log, "home-button menu open", menu);
    ASSERT_NE(open, std::string::npos) << log;
    const size_t closed = Find(log, "home-button menu closed: back", open);
    ASSERT_NE(closed, std::string::npos) << log;
    // Back where the player was: no screen opened or closed meanwhile, and the main menu takes DOWN.
    EXPECT_EQ(log.find("korvo: screen ", open), log.find("korvo: screen ", closed)) << log;
    const size_t second = Find(log, "var iCMenu.level1.menu.m1.lit 1", closed);
    ASSERT_NE(second, std::string::npos) << "the main menu took no buttons after the menu\n" << log;

    // The disc-error screen for the open cover, the home-button menu over it, and the game on after it.
    const size_t error = Find(log, "disc-error screen: drive state 5", second);
    ASSERT_NE(error, std::string::npos) << log;
    const size_t overError = Find(log, "home-button menu open", error);
    ASSERT_NE(overError, std::string::npos) << log;
    const size_t back = Find(log, "home-button menu closed: back", overError);
    ASSERT_NE(back, std::string::npos) << log;
    const size_t usable = Find(log, "disc-error screen closed: the drive is usable again", back);
    ASSERT_NE(usable, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iCMenu.level1.menu.m2.lit 1", usable), std::string::npos)
        << "the main menu took no buttons after the disc error\n"
        << log;
    EXPECT_EQ(log.find("korvo: screen ", error), log.find("korvo: screen ", usable)) << log;

    // The repeat: the same lines and frames.
    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    for (int field : {kMenuField, kDiscErrorField, kDiscHomeField}) {
        SCOPED_TRACE(field);
        const std::vector<uint8_t> first = ReadFile(dirs[0] / "frames" / Frame(field));
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == ReadFile(dirs[1] / "frames" / Frame(field))) << "the frame differs between runs";
    }
    // The menu's panel with its first (green) button chosen over the dimmed main menu, not a black screen;
    // the disc-error screen's grey text in its black box.
    Picture shown;
    ASSERT_TRUE(ReadPicture(dirs[0] / "frames" / Frame(kMenuField), &shown));
    EXPECT_TRUE(ColourNear(shown, shown.width / 2, shown.height * 190 / 496, 60, 170, 90))
        << "no menu button in the middle of the frame";
    ASSERT_TRUE(ReadPicture(dirs[0] / "frames" / Frame(kDiscErrorField), &shown));
    int text = 0;
    for (int x = 150; x < 360; ++x)
        for (int y = 210; y < 285; ++y) {
            const uint8_t* c = shown.At(x * shown.width / 512, y * shown.height / 496);
            if (c[0] > 90 && std::abs(c[0] - c[1]) < 16 && std::abs(c[1] - c[2]) < 16) ++text;
        }
    EXPECT_GT(text, 100) << "no text on the disc-error screen";
    EXPECT_FALSE(ReadFile(dirs[0] / "frames" / Frame(kDiscHomeField)) ==
                 ReadFile(dirs[0] / "frames" / Frame(kDiscErrorField)))
        << "the home-button menu did not show over the disc-error screen";
}

// ---- Long journeys -------------------------------------------------------------------------------------

// What one start changes, the next finds. The profile "Rowan" carries a created golfer (changed through
// the game's own profile blocks) and a tour season under way. The first run changes the settings (game
// options, the first row, saved when asked); the second takes the profile to the star-challenge board,
// moves its cursor with the pointer and saves it on leaving, so the game itself loads and writes the
// profile with the golfer in it. Started again: the title leads straight to the main menu, the options
// show the changed row, the board opens on the moved cursor, the tour hub opens on the season; the files
// list whole and the profile still holds the created golfer. Two folders run the journey side by side.
TEST_F(JourneyRestart, WhatOneStartChangedIsThereAtTheNext) {
    if (!korvorun::LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    const std::vector<fs::path> dirs = {root / "restart0", root / "restart1"};
    for (const fs::path& dir : dirs) {
        WriteSaveSet(dir);
        EditProfile(dir, [](UserInfo& profile) {
            CrAPInfo_t* golfer = profile.GetCrAPInfo();
            ASSERT_NE(golfer, nullptr);
            golfer->gender = 1;
            golfer->leftHanded = 1;
            golfer->age = int16_t(31);
            golfer->sliders[0] = 77;
            golfer->sliders[40] = 12;
            SeasonInfo* season = profile.GetSeasonInfo();
            ASSERT_NE(season, nullptr);
            season->SetHaveUserSettingsBeenChosen(1);
        });
    }
    ASSERT_FALSE(HasFailure());
    auto expectGolfer = [](const UserInfo& profile) {
        const CrAPInfo_t* golfer = profile.GetCrAPInfo();
        ASSERT_NE(golfer, nullptr);
        EXPECT_EQ(golfer->gender, 1);
        EXPECT_EQ(golfer->leftHanded, 1);
        EXPECT_EQ(int(golfer->age), 31);
        EXPECT_EQ(golfer->sliders[0], 77);
        EXPECT_EQ(golfer->sliders[40], 12);
    };
    GAME_OPTIONS_t options0;
    ASSERT_TRUE(ReadOptions(dirs[0], &options0));
    const std::vector<uint8_t> profile0 = ReadFile(dirs[0] / "save" / "User1");

    // Run 1: five rows down to Options, A, A (game options); RIGHT on the first row, A accepts; UP to
    // "save", A; A on the storage list's entry; A closes the confirmation.
    RunSetup settings;
    settings.input = Presses({{150, "a"},  {250, "a"},   {300, "down"}, {340, "down"}, {380, "down"}, {420, "down"},
                              {460, "down"}, {500, "a"}, {600, "a"},    {700, "right"}, {780, "a"},   {850, "up"},
                              {880, "a"},  {1010, "a"}, {1150, "a"}});
    settings.frames = 1250;
    settings.idleSeconds = 100.0f;
    settings.watch = "iTglMenu.menu.m0.v;imcmu.q";
    std::vector<std::string> logs = RunAll(dirs, settings);
    ASSERT_FALSE(HasFailure());
    const size_t asked = Find(logs[0], "var imcmu.q The settings have changed. Save them now?");
    ASSERT_NE(asked, std::string::npos) << logs[0];
    // The changed row's text, as the options screen showed it last before the question.
    const std::string valueLine = "korvo: var iTglMenu.menu.m0.v ";
    const size_t shownValue = logs[0].rfind(valueLine, asked);
    ASSERT_NE(shownValue, std::string::npos) << logs[0];
    const std::string changedValue =
        logs[0].substr(shownValue + valueLine.size(), logs[0].find('\n', shownValue) - shownValue - valueLine.size());
    GAME_OPTIONS_t options1;
    ASSERT_TRUE(ReadOptions(dirs[0], &options1));
    uint8_t a[kGameOptionsSize], b[kGameOptionsSize];
    GAME_OPTIONS_Serialise(options0, a);
    GAME_OPTIONS_Serialise(options1, b);
    EXPECT_NE(std::vector<uint8_t>(a, a + kGameOptionsSize), std::vector<uint8_t>(b, b + kGameOptionsSize))
        << "the settings file holds the options it held before";

    // Run 2: game modes, the star challenge, the profile (as the star-challenge run goes); the pointer rests
    // on a cell two columns right and a row down, making its event current; MINUS leaves with the save
    // question: UP to "Yes", A; A on the storage list's entry; the overwrite question: UP to "Yes", A; A
    // closes the confirmation.
    std::vector<std::pair<int, std::string>> board = {{150, "a"}, {250, "a"}, {350, "down"}, {400, "a"}};
    for (int row = 0; row < 7; ++row) board.emplace_back(440 + 20 * row, "down");
    board.insert(board.end(), {{600, "a"}, {680, "down"}, {710, "down"}, {740, "a"}});
    RunSetup toBoard;
    toBoard.input = Presses(board) + PointerAt(1050, "-0.586,-0.496") + PointerAt(1090, "none") +
                    Presses({{1120, "minus"}, {1200, "up"}, {1230, "a"}, {1360, "a"}, {1480, "up"}, {1510, "a"},
                             {1700, "a"}});
    toBoard.frames = 1850;
    toBoard.idleSeconds = 100.0f;
    toBoard.watch = "mgkv.mgkv.eventClip.txtOpponent0;imcmu.q";
    logs = RunAll(dirs, toBoard);
    ASSERT_FALSE(HasFailure());
    const size_t boardOpen = Find(logs[0], "screen mgkv open");
    ASSERT_NE(boardOpen, std::string::npos) << logs[0];
    const std::string movedTo = "var mgkv.mgkv.eventClip.txtOpponent0 Bram \"Longbow\" Holt";
    ASSERT_NE(Find(logs[0], movedTo, boardOpen), std::string::npos) << logs[0];
    const size_t saveAsked = Find(logs[0], "var imcmu.q Save the profile Rowan now?", boardOpen);
    ASSERT_NE(saveAsked, std::string::npos) << logs[0];
    EXPECT_NE(Find(logs[0], "screen mgkv closed", saveAsked), std::string::npos) << logs[0];
    EXPECT_FALSE(ReadFile(dirs[0] / "save" / "User1") == profile0) << "the game did not save the profile";
    ReadProfile(dirs[0], expectGolfer);

    // Started again, three times: the options, the board, the tour hub.
    RunSetup showOptions;
    showOptions.input = Presses({{150, "a"}, {250, "a"}, {300, "down"}, {340, "down"}, {380, "down"},
                                 {420, "down"}, {460, "down"}, {500, "a"}, {600, "a"}});
    showOptions.frames = 750;
    showOptions.idleSeconds = 100.0f;
    showOptions.dumpForRepeats = true;
    showOptions.watch = "iTglMenu.menu.m0.v;imcmu.q";
    logs = RunAll(dirs, showOptions);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(logs[0].find("var imcmu.q Which way do you swing?"), std::string::npos) << logs[0];
    const size_t toggles = Find(logs[0], "screen mtgl open", Find(logs[0], "screen MMnu open"));
    ASSERT_NE(toggles, std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find(valueLine + changedValue + "\n"), std::string::npos)
        << "the options do not show the saved row (" << changedValue << ")\n" << logs[0];
    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    ExpectSameFields(dirs, {700});

    RunSetup boardAgain;
    boardAgain.input = Presses(board);
    boardAgain.frames = 1100;
    boardAgain.idleSeconds = 100.0f;
    boardAgain.watch = toBoard.watch;
    logs = RunAll(dirs, boardAgain);
    ASSERT_FALSE(HasFailure());
    const size_t boardAgainOpen = Find(logs[0], "screen mgkv open");
    ASSERT_NE(boardAgainOpen, std::string::npos) << logs[0];
    EXPECT_NE(Find(logs[0], movedTo, boardAgainOpen), std::string::npos) << "the saved cursor was not kept\n"
                                                                          << logs[0];

    RunSetup hub;
    hub.input = Presses({{150, "a"}, {250, "a"}, {350, "down"}, {380, "down"}, {420, "a"}, {500, "a"},
                         {640, "down"}, {670, "down"}, {700, "a"}});
    hub.frames = 900;
    hub.idleSeconds = 100.0f;
    logs = RunAll(dirs, hub);
    ASSERT_FALSE(HasFailure());
    const size_t taken = Find(logs[0], "screen prof closed", Find(logs[0], "screen MMnu open"));
    ASSERT_NE(taken, std::string::npos) << logs[0];
    EXPECT_NE(Find(logs[0], "screen vkaa open", taken), std::string::npos) << "the season was not kept\n" << logs[0];

    std::string list;
    ASSERT_EQ(Shell(Tool() + " save list " + (dirs[0] / "save").string(), &list), 0) << list;
    EXPECT_NE(list.find("name=\"Rowan\""), std::string::npos) << list;
    EXPECT_NE(list.find("0 damaged, set complete"), std::string::npos) << list;
    ReadProfile(dirs[0], expectGolfer);
    GAME_OPTIONS_t options2;
    ASSERT_TRUE(ReadOptions(dirs[0], &options2));
    GAME_OPTIONS_Serialise(options2, a);
    EXPECT_EQ(std::vector<uint8_t>(a, a + kGameOptionsSize), std::vector<uint8_t>(b, b + kGameOptionsSize));
}

// "Continue without saving" on a damaged folder: the game plays on without its saves and leaves every file
// as it found it, the damaged one included.
TEST_F(JourneyRestart, ContinuingWithoutSavingLeavesTheDamagedFolderAsItWas) {
    if (!korvorun::LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    const fs::path dir = root / "continued";
    WriteSaveSet(dir);
    ASSERT_FALSE(HasFailure());
    fs::resize_file(dir / "save" / "User1", 1000);
    const auto before = SaveFolderBytes(dir);
    RunSetup setup;
    setup.input = Presses({{150, "a"}, {250, "a"}, {450, "a"}});
    setup.frames = 700;
    setup.idleSeconds = 100.0f;
    setup.watch = "imcbw.q;imcmu.q";
    const std::string log = RunAll({dir}, setup)[0];
    ASSERT_NE(Find(log, "var imcbw.q The Korvo Golf data in the console storage is damaged."), std::string::npos)
        << log;
    EXPECT_NE(Find(log, "screen titl open"), std::string::npos) << log;
    EXPECT_EQ(log.find("was damaged and is deleted"), std::string::npos) << log;
    EXPECT_TRUE(SaveFolderBytes(dir) == before) << "the folder changed";
}

// ---- The home-button menu and the disc-error screen from a round, the editor and the tour hub -----------

// Each place is reached by its own script (the round by play now, the editor by a new golfer, the hub by
// the tour with a season whose settings are chosen); HOME opens the menu there, B closes it, and the place
// takes its next button: the round's pause menu opens, the editor's keyboard takes a name and PLUS, the hub
// moves to its objectives. A drive fault after that shows the disc-error screen, and the place goes on after
// it. Each script runs twice side by side; the menu's frames are alike.
TEST_F(JourneyHome, FromARoundTheEditorAndTheTourHubAndBack) {
    if (!korvorun::LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    struct Place {
        const char* name;
        std::vector<std::pair<int, std::string>> presses;
        int frames;
        int menuField;           // a field while the menu shows
        const char* faults;      // the drive fault after the menu
        const char* before;      // a screen line the menu comes after
        const char* afterClose;  // a line the place shows after the menu closed
        const char* afterFault;  // a line the place shows after the disc-error screen
        bool tour;
    };
    std::vector<std::pair<int, std::string>> editor = {{150, "a"}, {250, "a"}};
    for (int i = 0; i < 4; ++i) editor.emplace_back(300 + 40 * i, "down");
    editor.insert(editor.end(), {{460, "a"}, {560, "a"}, {700, "home"}, {800, "b"}, {850, "down"}});
    for (int i = 0; i < 5; ++i) editor.emplace_back(870 + 20 * i, "right");
    editor.insert(editor.end(), {{970, "a"}, {990, "left"}, {1010, "a"}, {1030, "left"}, {1050, "a"},
                                 {1070, "a"}, {1100, "plus"}, {1300, "a"}});
    const std::vector<Place> places = {
        {"round",
         {{150, "a"}, {250, "a"}, {300, "up"}, {350, "up"}, {400, "a"}, {600, "a"}, {700, "a"}, {1500, "home"},
          {1600, "b"}, {1700, "plus"}, {1900, "a"}},
         2000, 1550, "cover-open:1800-1850", "screen mhud open", "screen mvnu open", "screen mvnu closed", false},
        {"editor", editor, 1450, 750, "cover-open:1200-1250", "screen fmac open", "screen kbrd closed",
         "screen mtgl closed", false},
        {"hub",
         {{150, "a"}, {250, "a"}, {350, "down"}, {380, "down"}, {420, "a"}, {500, "a"}, {640, "down"},
          {670, "down"}, {700, "a"}, {900, "home"}, {980, "b"}, {1050, "right"}, {1100, "a"}, {1300, "minus"}},
         1400, 940, "cover-open:1150-1200", "screen vkaa open", "screen vkao open", "screen vkao closed", true},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const int failedBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        RunSetup setup;
        setup.input = Presses(place.presses);
        setup.frames = place.frames;
        setup.idleSeconds = 100.0f;
        setup.dump = true;
        const std::vector<fs::path> dirs = {root / (std::string(place.name) + "0"),
                                            root / (std::string(place.name) + "1")};
        for (const fs::path& dir : dirs) {
            WriteSaveSet(dir);
            if (place.tour)
                EditProfile(dir, [](UserInfo& profile) {
                    SeasonInfo* season = profile.GetSeasonInfo();
                    ASSERT_NE(season, nullptr);
                    season->SetHaveUserSettingsBeenChosen(1);
                });
        }
        const std::vector<std::string> logs =
            RunEach({{dirs[0], setup}, {dirs[1], setup}}, std::string("KORVO_DRIVE_FAULTS='") + place.faults + "' ");
        ASSERT_EQ(::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(), failedBefore)
            << "the place's folders or runs failed";
        const std::string& log = logs[0];
        const size_t there = Find(log, place.before);
        ASSERT_NE(there, std::string::npos) << log;
        const size_t open = Find(log, "home-button menu open", there);
        ASSERT_NE(open, std::string::npos) << log;
        const size_t closed = Find(log, "home-button menu closed: back", open);
        ASSERT_NE(closed, std::string::npos) << log;
        EXPECT_EQ(log.find("korvo: screen ", open), log.find("korvo: screen ", closed))
            << "a screen changed under the menu\n" << log;
        const size_t next = Find(log, place.afterClose, closed);
        ASSERT_NE(next, std::string::npos) << "the place took no buttons after the menu\n" << log;
        const size_t error = Find(log, "disc-error screen: drive state 5", next);
        ASSERT_NE(error, std::string::npos) << log;
        const size_t usable = Find(log, "disc-error screen closed: the drive is usable again", error);
        ASSERT_NE(usable, std::string::npos) << log;
        EXPECT_NE(Find(log, place.afterFault, usable), std::string::npos) << "the place did not go on\n" << log;

        EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
        const std::vector<uint8_t> shown = ReadFile(dirs[0] / "frames" / Frame(place.menuField));
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(shown == ReadFile(dirs[1] / "frames" / Frame(place.menuField))) << "the frame differs";
        Picture picture;
        ASSERT_TRUE(ReadPicture(dirs[0] / "frames" / Frame(place.menuField), &picture));
        EXPECT_TRUE(ColourNear(picture, picture.width / 2, picture.height * 190 / 496, 60, 170, 90))
            << "no menu in the middle of the frame";
    }
}

}  // namespace
