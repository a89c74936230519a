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
    ASSERT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool save run " + (dir / "save").string() +
                                  " 10004 --answers 0",
                              &out),
              0)
        << out;
    WriteProfile(dir, "Rowan");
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
        const size_t message = Find(log, "var imcbw.q The Korvo Golf data in the console storage is damaged.");
        ASSERT_NE(message, std::string::npos) << log;
        EXPECT_NE(Find(log, "var imcbw.menu.m0.t Continue without saving", message), std::string::npos) << log;
        EXPECT_NE(Find(log, "var imcbw.menu.m1.t Delete the damaged save", message), std::string::npos) << log;
        const size_t deleted = Find(log, "save: " + files[i] + " was damaged and is deleted; the other files are kept",
                                    message);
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
            EXPECT_NE(list.find(files[i] + (files[i] == "Korvo08" ? " 131072 ok" : " 61600 ok")), std::string::npos)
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
    const std::string faults = "KORVO_DRIVE_FAULTS='cover-open:700-800' ";
    std::string all;
    for (const fs::path& dir : dirs)
        all += "(" + faults + Command(dir, setup) + " > " + (dir / "log.txt").string() + " 2>&1; echo $? > " +
               (dir / "status.txt").string() + ") & ";
    std::string out;
    Shell(all + "wait", &out);
    std::vector<std::string> logs;
    for (const fs::path& dir : dirs) {
        int code = -1;
        std::ifstream(dir / "status.txt") >> code;
        std::ifstream in(dir / "log.txt");
        logs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_EQ(code, 0) << logs.back();
    }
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

}  // namespace
