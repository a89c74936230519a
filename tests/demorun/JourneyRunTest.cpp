// A player's first start, as korvo headless plays it from an empty save folder: the wrist-strap notice, the
// storage check, the title, whose press asks which hand the player swings with (there is no saved game
// yet), the tutorial's round, its pause menu's Quit answered Yes, the front end again at the main menu,
// whose options, changed and accepted, write the save set; korvo started again on that folder goes from
// the title straight to the main menu. The same script runs twice side by side: the screen lines and the
// frames at the strap notice, the question and the main menu are alike. The screens come from the
// "screen SIGN open|closed" lines of the log, the texts from KORVO_WATCH_VARIABLES' "var PATH TEXT" lines.
#include <string>
#include <vector>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class JourneyRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_journey"); }
};

// The fields of the script: A on the title, A on "Right-handed"; in the tutorial's round PLUS (pause),
// DOWN twice to Quit, A; DOWN to "Yes", A. On the main menu five steps DOWN to Options, A, A (game
// options), RIGHT on the first row, A accepts; the save question: UP to "save", A; A on the storage list's
// default entry; A closes the confirmation.
constexpr int kStrapField = 100, kQuestionField = 300, kMenuField = 1450;

TEST_F(JourneyRun, AFirstStartAsksTheHandTakesTheTutorialAndSavesFromTheMainMenu) {
    RunSetup setup;
    setup.input =
        Presses({{150, "a"},     {250, "a"},     {450, "a"},  {950, "plus"},  {1000, "down"},  {1040, "down"},
                 {1080, "a"},    {1150, "down"}, {1200, "a"}, {1500, "down"}, {1540, "down"},  {1580, "down"},
                 {1620, "down"}, {1660, "down"}, {1700, "a"}, {1800, "a"},    {1900, "right"}, {1980, "a"},
                 {2050, "up"},   {2080, "a"},    {2210, "a"}, {2350, "a"}});
    setup.frames = 2450;
    setup.idleSeconds = 100.0f;  // no attract demo while the tutorial loads
    setup.dump = true;
    setup.watch =
        "imcmu.q;imcmu.menu.m0.t;imcmu.menu.m1.t;iVMenu.menu.m0.t;iVMenu.menu.m1.t;iVMenu.menu.m2.t;"
        "iTbox.helpText.msg;iCMenu.level1.menu.m5.lit;iTglMenu.menu.m0.v";
    const std::vector<fs::path> dirs = {root / "first0", root / "first1"};
    const std::vector<std::string> logs = RunAll(dirs, setup);
    ASSERT_FALSE(HasFailure());
    const std::string& log = logs[0];

    // The empty folder: the storage check shows its action and busy screens and closes them, then the title.
    std::vector<std::string> order = {"screen mcaa open", "screen mcpu open", "screen mcpu closed",
                                      "screen mcaa closed", "screen titl open"};
    size_t at = 0;
    for (const std::string& line : order) {
        at = Find(log, line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    const size_t title = at;
    EXPECT_EQ(Find(log, "screen MMnu open", 0), Find(log, "screen MMnu open", title))
        << "no main menu before the title\n"
        << log;

    // The title's press on a first start: the hand question with exactly two answers, over the storage
    // dialogs' help text (not the bare help key).
    const size_t question = Find(log, "screen mcmu open", title);
    ASSERT_NE(question, std::string::npos) << log;
    EXPECT_NE(Find(log, "var imcmu.q Which way do you swing?", title), std::string::npos) << log;
    EXPECT_NE(Find(log, "var imcmu.menu.m0.t Right-handed", title), std::string::npos) << log;
    EXPECT_NE(Find(log, "var imcmu.menu.m1.t Left-handed", title), std::string::npos) << log;
    EXPECT_NE(Find(log, "var iTbox.helpText.msg Press A to choose.", title), std::string::npos) << log;

    // The answer starts the tutorial's round and its HUD.
    const size_t round = log.find("korvo: top-level mode 6 ", question);
    ASSERT_NE(round, std::string::npos) << "the tutorial's round never started\n" << log;
    const size_t hud = Find(log, "screen mhud open", round);
    ASSERT_NE(hud, std::string::npos) << log;

    // The tutorial's pause menu: Resume, Switch Sticks and Quit (no options, no scorecard); Quit asks, and
    // Yes leaves the round for the front end, which opens the main menu.
    const size_t pause = Find(log, "screen mvnu open", hud);
    ASSERT_NE(pause, std::string::npos) << log;
    at = hud;
    for (const char* entry : {"m0.t Resume", "m1.t Switch Sticks", "m2.t Quit"}) {
        at = Find(log, std::string("var iVMenu.menu.") + entry, at);
        EXPECT_NE(at, std::string::npos) << entry << "\n" << log;
    }
    const size_t quit = Find(log, "screen mcmu open", pause);
    ASSERT_NE(quit, std::string::npos) << log;
    const size_t frontEnd = log.find("korvo: top-level mode 3 ", quit);
    ASSERT_NE(frontEnd, std::string::npos) << "Yes never left the tutorial\n" << log;
    const size_t menu = Find(log, "screen MMnu open", frontEnd);
    ASSERT_NE(menu, std::string::npos) << log;
    EXPECT_NE(Find(log, "screen mcnu open", frontEnd), std::string::npos) << log;

    // The main menu takes buttons (a pause kept from the round used to shut them out): DOWN reaches
    // Options, whose game options open; the changed options accepted ask to be saved and are saved.
    const size_t options = Find(log, "var iCMenu.level1.menu.m5.lit 1", menu);
    ASSERT_NE(options, std::string::npos) << "the main menu took no buttons\n" << log;
    const size_t toggles = Find(log, "screen mtgl open", options);
    ASSERT_NE(toggles, std::string::npos) << log;
    const size_t ask = Find(log, "var imcmu.q The settings have changed. Save them now?", toggles);
    ASSERT_NE(ask, std::string::npos) << log;
    at = ask;
    for (const char* line : {"screen mcbw open", "screen mcpu open", "screen mcys open", "screen mcys closed",
                             "screen mcaa closed", "screen mtgl closed"}) {
        at = Find(log, line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    // The save set: the settings file and the banner written, the profiles' and replays' places kept.
    std::string list;
    ASSERT_EQ(Shell(Tool() + " save list " + (dirs[0] / "save").string(), &list), 0) << list;
    EXPECT_NE(list.find("Korvo08 131072 ok"), std::string::npos) << list;
    EXPECT_NE(list.find("banner.bin 61600 ok"), std::string::npos) << list;
    EXPECT_NE(list.find("User1_ 262144 placeholder"), std::string::npos) << list;
    EXPECT_NE(list.find("0 damaged, set complete"), std::string::npos) << list;

    // The repeat: the same screens and variables in the same order, and the same frames.
    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    for (int field : {kStrapField, kQuestionField, kMenuField}) {
        SCOPED_TRACE(field);
        const std::vector<uint8_t> first = ReadFile(dirs[0] / "frames" / Frame(field));
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == ReadFile(dirs[1] / "frames" / Frame(field))) << "the frame differs between runs";
    }
    // The strap notice is the sample disc's ring picture: a light ring in the middle of the frame, over the
    // sky; the question's frame is not the strap's.
    Picture strap;
    ASSERT_TRUE(ReadPicture(dirs[0] / "frames" / Frame(kStrapField), &strap));
    const uint8_t* ring = strap.At(strap.width / 2, strap.height * 95 / 496);
    EXPECT_GT(ring[0] + ring[1] + ring[2], 600) << "no ring at the top of the strap picture";
    const uint8_t* sky = strap.At(strap.width / 2, strap.height * 200 / 496);
    EXPECT_GT(sky[2], sky[0] + 60) << "the ring's middle shows the blue sky";
    EXPECT_FALSE(ReadFile(dirs[0] / "frames" / Frame(kQuestionField)) ==
                 ReadFile(dirs[0] / "frames" / Frame(kStrapField)));

    // Started again on the saved folder: no question, the title's press leads to the main menu.
    RunSetup again;
    again.input = Presses({{150, "a"}, {250, "a"}});
    again.frames = 450;
    again.idleSeconds = 100.0f;
    const std::string restart = RunAll({dirs[0]}, again)[0];
    const size_t title2 = Find(restart, "screen titl open");
    ASSERT_NE(title2, std::string::npos) << restart;
    EXPECT_NE(Find(restart, "screen MMnu open", title2), std::string::npos) << restart;
    EXPECT_EQ(Find(restart, "screen mcmu open", title2), std::string::npos) << "asked the hand again\n"
                                                                            << restart;
    EXPECT_EQ(restart.find("korvo: top-level mode 6 "), std::string::npos) << restart;
}

}  // namespace
