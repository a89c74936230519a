// A player's first start, as korvo headless plays it from an empty save folder: the wrist-strap notice, the
// storage check, the title, whose press asks which hand the player swings with (there is no saved game
// yet), the tutorial's round, its pause menu's Quit answered Yes, the front end again at the main menu,
// whose options, changed and accepted, write the save set; korvo started again on that folder goes from
// the title straight to the main menu. The same script runs twice side by side: the screen lines and the
// frames at the strap notice, the question and the main menu are alike. A second first start goes on from the
// main menu into the create-a-golfer editor, where the profile is named on the keyboard and saved, and back
// on the main menu sets up stroke play for the profile's golfer and a computer golfer, to the round's HUD,
// where the person's golfer changes its swing style on the pause menu's options and swings by the window's
// mouse, as the host makes samples of it. The long journey plays that hole to its end: the card, the
// end-of-round screen, the money and statistics credited to the profile, its save and the main menu again.
// The screens come from the "screen SIGN open|closed" lines of the log, the texts from
// KORVO_WATCH_VARIABLES' "var PATH TEXT" lines.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "career/UserInfo.h"
#include "platform/host/HostInput.h"
#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class JourneyRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_journey"); }
    static void TearDownTestSuite() {
        if (!std::getenv("KORVO_KEEP_RUNS")) KorvoRun::TearDownTestSuite();
    }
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
    // The storage check offers nothing to choose: no "choose" prompt under its screens.
    EXPECT_EQ(Find(log, "var iTbox.helpText.msg Press A to choose.", 0),
              Find(log, "var iTbox.helpText.msg Press A to choose.", title))
        << log.substr(0, title);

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
    // Yes shows the loading picture, which the round's movie answers with the exit fade; the round ends
    // only when the fade is black.
    at = quit;
    for (const std::string prefix : {"loading picture ", "exit fade in mode 6", "exit fade black in mode 6",
                                     "top-level mode 7 "}) {
        at = log.find("korvo: " + prefix, at);
        ASSERT_NE(at, std::string::npos) << prefix << "\n" << log;
    }
    const size_t frontEnd = log.find("korvo: top-level mode 3 ", quit);
    ASSERT_NE(frontEnd, std::string::npos) << "Yes never left the tutorial\n" << log;
    // The fade's fields are shown: before the round is left, the sky at the top left goes from the round's
    // to the loading card's colour through fields of the round darkening under the card as it comes up
    // (a card drawn whole at once would hide the fade and go from one to the other in a field).
    {
        const int left = ModeLineField(log, log.find("korvo: top-level mode 7 ", quit));
        ASSERT_GT(left, 80) << log;
        int sky = 0, between = 0, card = 0;
        for (int field = left - 80; field < left; ++field) {
            Picture p;
            if (!ReadPicture(dirs[0] / "frames" / Frame(field), &p)) continue;
            const uint8_t* px = p.At(p.width / 25, p.height / 25);
            const int sum = px[0] + px[1] + px[2];
            if (sum > 450 && between == 0 && card == 0) ++sky;
            else if (sum > 100 && sum < 420 && sky > 0 && card == 0) ++between;
            else if (sum < 100 && sum > 60 && between > 0) ++card;
        }
        EXPECT_GT(sky, 0) << "the round before the quit";
        EXPECT_GE(between, 3) << "fields of the round going dark under the coming card";
        EXPECT_GT(card, 0) << "the whole card before the round is left";
    }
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
    // The strap notice is the sample disc's picture: a light ring at the top over the blue sky, the notice's
    // text below it; the question's frame is not the strap's.
    Picture strap;
    ASSERT_TRUE(ReadPicture(dirs[0] / "frames" / Frame(kStrapField), &strap));
    const uint8_t* ring = strap.At(strap.width / 2, strap.height * 95 / 496);
    EXPECT_GT(ring[0] + ring[1] + ring[2], 600) << "no ring at the top of the strap picture";
    const uint8_t* sky = strap.At(strap.width / 5, strap.height * 40 / 496);
    EXPECT_GT(sky[2], sky[0] + 60) << "the sky beside the ring is blue";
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

// A first start that makes a profile and sets up a game: the hand question and the tutorial quit as above;
// on the main menu the golfer level's new golfer opens the editor on its keyboard, where "tree" is typed
// (DOWN, five RIGHTs to "t", A; LEFT, A for "r"; LEFT, A, A for "ee"; PLUS accepts); the basics accepted
// (A); the look question answered with the ready-made look (DOWN, A), which dresses the golfer and asks
// about a swing: "No, skip it" (DOWN, A) leads to the skills, whose A leaves the editor; its save question
// answered "Yes" (UP, A), the storage list's default entry (A) and the confirmation (A). The editor closed,
// MINUS goes back to the top level, three UPs to Game modes, A; A on stroke play; RIGHT to two golfers, A.
// Character select: A takes the first panel, LEFT reaches the profile's golfer, A chooses it, A keeps the
// remote, A readies; RIGHT to the second panel, A takes it, A chooses its roster golfer, RIGHT turns its
// controller to the computer, A, A readies it and A starts. The first course (A), its options (LEFT, A),
// and hole select DOWN twice to the seventh hole, A.
std::vector<std::pair<int, std::string>> ProfileAndSetUpPresses() {
    std::vector<std::pair<int, std::string>> p = {{150, "a"},    {250, "a"},     {450, "a"},
                                                  {950, "plus"}, {1000, "down"}, {1040, "down"},
                                                  {1080, "a"},   {1150, "down"}, {1200, "a"}};
    for (int i = 0; i < 4; ++i) p.push_back({1550 + 40 * i, "down"});
    p.insert(p.end(), {{1710, "a"}, {1810, "a"}, {2050, "down"}});
    for (int i = 0; i < 5; ++i) p.push_back({2070 + 20 * i, "right"});
    p.insert(p.end(), {{2170, "a"},     {2190, "left"}, {2210, "a"},     {2230, "left"},  {2250, "a"},
                       {2270, "a"},     {2300, "plus"}, {2550, "a"},     {2700, "down"},  {2750, "a"},
                       {2950, "down"},  {2980, "a"},    {3150, "a"},     {3400, "up"},    {3430, "a"},
                       {3560, "a"},     {3700, "a"},    {3800, "minus"}, {3850, "up"},    {3880, "up"},
                       {3910, "up"},    {3950, "a"},    {4050, "a"},     {4200, "right"}, {4250, "a"},
                       {4400, "a"},     {4460, "left"}, {4520, "a"},     {4580, "a"},     {4640, "a"},
                       {4700, "right"}, {4760, "a"},    {4820, "a"},     {4880, "right"}, {4940, "a"},
                       {5000, "a"},     {5060, "a"},    {5200, "a"},     {5300, "left"},  {5350, "a"},
                       {5450, "down"},  {5500, "down"}, {5550, "a"}});
    return p;
}

// The window's swing as the host makes it from the mouse or a gamepad's right stick: while the swing is
// held (the right mouse button, or the stick out of its dead zone, which holds B), each field's motion
// MOVES[k] (positive back: the mouse down the picture in picture heights, the stick down in its travel)
// gives four accelerometer samples along the remote's length, from the last field's speed to this one's,
// times GAIN, at most 8 g, over gravity's -1 g on y. The field after the motion lets the swing go: B up,
// the samples easing to rest.
std::string HostSwing(int at, float gain, const std::vector<float>& moves) {
    std::string s;
    char line[80];
    float last = 0.0f;
    auto field = [&](int f, float speed, bool first, const char* buttons) {
        s += "frame " + std::to_string(f) + "\n";
        for (int i = 0; i < 4; ++i) {
            const float g = std::clamp(gain * (last + (speed - last) * float(i + 1) / 4.0f), -8.0f, 8.0f);
            std::snprintf(line, sizeof line, "sample 0%s acc=0,-1,%.4f\n", first && i == 0 ? buttons : "",
                          static_cast<double>(g));
            s += line;
        }
        last = speed;
    };
    int f = at;
    for (size_t k = 0; k < moves.size(); ++k) field(f++, -moves[k] * 50.0f, k == 0, " buttons=b");
    field(f, 0.0f, true, " buttons=none");
    return s;
}

// The tee shot by the mouse: the right button held still for 30 fields, the mouse drawn down 0.045 of the
// picture a field for 40 fields (about -1.1 g: the club goes back), held for 10, then pushed up 0.34 of the
// picture a field for 20 (8 g, the largest sample: the strike and its force).
std::string MouseSwing(int at) {
    std::vector<float> moves(30, 0.0f);
    moves.insert(moves.end(), 40, 0.0448f);
    moves.insert(moves.end(), 10, 0.0f);
    moves.insert(moves.end(), 20, -0.34f);
    return HostSwing(at, kHostSwingGainMouse, moves);
}

// The round on the seventh hole (it starts near field 5,670, after the golfers load behind the ball
// screen): the golfer stands at the ball near field 6,016. PLUS opens the pause
// menu, DOWN twice to Options, A; the in-round options' first row, the swing style, LEFT to the sit-down
// style (the window's synthesised swing has no remote held pointing down for the standing styles to start
// from), A closes the options and the pause with them. The tee shot by the mouse comes to rest in the
// rough; the computer golfer's tee shot rolls to the fringe near field 8,331, and the person, farther from
// the pin, is up again near field 8,526, where the run ends.
constexpr int kPauseField = 6226, kTeeField = 6676;
constexpr int kRoundFrames = 8676;

// The pause menu's presses that turn the swing style to the sit-down one before the tee shot.
std::string SitDownStylePresses() {
    return Presses({{kPauseField, "plus"},
                    {kPauseField + 50, "down"},
                    {kPauseField + 90, "down"},
                    {kPauseField + 130, "a"},
                    {kPauseField + 250, "left"},
                    {kPauseField + 310, "a"}});
}

std::string RoundScript() {
    return SitDownStylePresses() + MouseSwing(kTeeField);
}

// The fields compared between the two runs: the keyboard with the name typed, the save question over the
// golfer level, the top level after the editor, and character select with two panels. (While the dressed
// golfer fades in behind the swing question its frames may differ from run to run.)
constexpr int kNamedField = 2290, kSaveQuestionField = 3300, kTopLevelField = 3900, kCharSelField = 4600;

TEST_F(JourneyRun, AFirstStartMakesAProfileOnTheKeyboardAndStartsStrokePlayWithItAndAComputerGolfer) {
    RunSetup setup;
    setup.input = Presses(ProfileAndSetUpPresses()) + RoundScript();
    setup.frames = kRoundFrames;
    setup.idleSeconds = 100.0f;
    setup.dump = true;
    setup.watch =
        "ikbrd.tbv;imcmu.q;imcmu.menu.m1.t;iCMenu.level1.menu.m1.lit;iCMenu.level1.menu.m4.lit;iCharSel.p0.t;"
        "iCharSel.p0.info;iCharSel.p1.info;iTglMenu.menu.m0.t;iTglMenu.menu.m0.v";
    for (int i = 0; i < 5; ++i) setup.watch += ";iVMenu.menu.m" + std::to_string(i) + ".t";
    const std::vector<fs::path> dirs = {root / "profile0", root / "profile1"};
    const std::vector<std::string> logs = RunAll(dirs, setup);
    ASSERT_FALSE(HasFailure());
    const std::string& log = logs[0];

    // The first start as above: the hand question, the tutorial's round quit, the main menu.
    const size_t title = Find(log, "screen titl open");
    ASSERT_NE(title, std::string::npos) << log;
    const size_t frontEnd = log.find("korvo: top-level mode 3 ", log.find("korvo: top-level mode 6 ", title));
    ASSERT_NE(frontEnd, std::string::npos) << "the tutorial was not left\n" << log;
    const size_t menu = Find(log, "screen MMnu open", frontEnd);
    ASSERT_NE(menu, std::string::npos) << log;

    // The editor's keyboard takes the name; the ready-made look skips the appearance screens and asks about
    // a swing; the skills are the walkthrough's last screen, and leaving them asks to save the profile.
    std::vector<std::string> order = {"screen fmac open",
                                      "var ikbrd.tbv tree",
                                      "screen kbrd closed",
                                      "var imcmu.menu.m1.t No, use a ready-made look",
                                      "var imcmu.q Create your own swing now?",
                                      "screen skls open",
                                      "var imcmu.q Save the profile tree now?",
                                      "screen mcpu open",
                                      "screen mcys open",
                                      "screen mcys closed",
                                      "screen fmac closed"};
    size_t at = menu;
    for (const std::string& line : order) {
        at = Find(log, line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log.substr(menu);
    }
    EXPECT_EQ(Find(log, "screen fmld open", at), std::string::npos) << "a loading screen after the editor\n"
                                                                    << log.substr(at);
    // The save set holds the profile, named as typed, beside the settings and the banner.
    std::string list;
    ASSERT_EQ(Shell(Tool() + " save list " + (dirs[0] / "save").string(), &list), 0) << list;
    for (const char* file :
         {"Korvo08 131072 ok", "banner.bin 61600 ok", "name=\"tree\" round=no", "0 damaged, set complete"})
        EXPECT_NE(list.find(file), std::string::npos) << file << "\n" << list;

    // Back on the top level its own entries answer again: MINUS from the golfer level, three UPs from the
    // golfer entry to Game modes, whose level lists the modes; stroke play asks the number of golfers, and
    // two golfers open character select.
    const size_t top = Find(log, "screen mcnu closed", at);
    ASSERT_NE(top, std::string::npos) << log.substr(at);
    const size_t modes = Find(log, "var iCMenu.level1.menu.m1.lit 1", top);
    ASSERT_NE(modes, std::string::npos) << log.substr(top);
    const size_t golfers = Find(log, "screen numG open", modes);
    ASSERT_NE(golfers, std::string::npos) << "Game modes opened another level\n" << log.substr(top);
    EXPECT_EQ(Find(log, "screen prof open", top), std::string::npos) << "the golfer level answered\n"
                                                                     << log.substr(top);
    const size_t characters = Find(log, "screen char open", golfers);
    ASSERT_NE(characters, std::string::npos) << log.substr(golfers);
    EXPECT_NE(Find(log, "var iCharSel.p0.info Shirt 1", characters), std::string::npos)
        << log.substr(characters);

    // The profile's golfer for the person, a roster golfer for the computer; the course and hole select,
    // then the round of the seventh hole with its HUD.
    const size_t tree = Find(log, "var iCharSel.p0.t tree", characters);
    ASSERT_NE(tree, std::string::npos) << log.substr(characters);
    EXPECT_NE(Find(log, "var iCharSel.p1.info Computer", tree), std::string::npos) << log.substr(characters);
    const size_t person = Find(log, "setup player 0 golfer 61 controller 0 cpu 0 shirt 0", tree);
    ASSERT_NE(person, std::string::npos) << log.substr(characters);
    EXPECT_NE(Find(log, "setup player 1 golfer 0 controller 9 cpu 1 shirt 0", person), std::string::npos)
        << log.substr(characters);
    const size_t holes = Find(log, "screen hsel open", Find(log, "screen csel open", person));
    ASSERT_NE(holes, std::string::npos) << log.substr(person);
    const size_t round = log.find("korvo: top-level mode 6 ", holes);
    ASSERT_NE(round, std::string::npos) << "the round never started\n" << log.substr(holes);
    const size_t hud = Find(log, "screen mhud open", round);
    ASSERT_NE(hud, std::string::npos) << log.substr(round);

    // The pause menu of stroke play, its options' swing style turned from the standing right-handed
    // style to the sit-down one; closing the options closes the pause and the round goes on.
    const size_t pause = Find(log, "screen mvnu open", hud);
    ASSERT_NE(pause, std::string::npos) << log.substr(hud);
    at = hud;
    for (const char* entry : {"m0.t Resume", "m1.t Switch Sticks", "m2.t Options", "m3.t Scorecard", "m4.t Quit"}) {
        at = Find(log, std::string("var iVMenu.menu.") + entry, at);
        EXPECT_LT(at, pause) << entry << "\n" << log.substr(hud);
    }
    at = pause;
    for (const char* line : {"var iTglMenu.menu.m0.t Swing Style", "var iTglMenu.menu.m0.v Right-handed", "screen mtgl open",
                             "screen mvnu closed", "var iTglMenu.menu.m0.v Seated swing", "screen mtgl closed"}) {
        at = Find(log, line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log.substr(pause);
    }
    const size_t resumed = at;

    // The mouse's tee shot strikes the ball (the HUD hidden for the swing, the ball in flight, the post-shot
    // layer) and leaves it on the hole; the computer golfer tees off next and the person, farther from the
    // pin, is up again.
    at = resumed;
    for (const char* line : {"hud state 0", "hud state 3", "hud state 4"}) {
        at = Find(log, line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log.substr(resumed);
    }
    const std::string shot = "korvo: shot player ";
    const size_t tee = log.find(shot + "0 hole 6 strokes 1 lie ", resumed);
    ASSERT_NE(tee, std::string::npos) << log.substr(resumed);
    EXPECT_EQ(log.find(shot, resumed), tee) << "a stroke before the person's tee shot\n" << log.substr(resumed);
    const int teeLie = std::atoi(log.c_str() + tee + (shot + "0 hole 6 strokes 1 lie ").size());
    EXPECT_NE(teeLie, 12) << "no hole in one on this script";
    EXPECT_NE(teeLie, 16) << "the tee shot went out of bounds";
    const size_t computer = log.find(shot + "1 hole 6 strokes 1 lie ", tee);
    ASSERT_NE(computer, std::string::npos) << "the computer golfer never teed off\n" << log.substr(tee);
    EXPECT_NE(log.find(" Gaud_InitSwing 0\n", computer), std::string::npos)
        << "the person is not up after the computer golfer\n" << log.substr(computer);

    // The repeat: the same screens and variables in the same order, the same round (screens, shots,
    // variables), and the same frames, the pause menu and the options over the round among them.
    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    EXPECT_EQ(RoundLines(logs[0]), RoundLines(logs[1]));
    for (int field : {kNamedField, kSaveQuestionField, kTopLevelField, kCharSelField, kPauseField + 80,
                      kPauseField + 280}) {
        SCOPED_TRACE(field);
        const std::vector<uint8_t> first = ReadFile(dirs[0] / "frames" / Frame(field));
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == ReadFile(dirs[1] / "frames" / Frame(field))) << "the frame differs between runs";
    }
    // The top level after the editor shows no closed purchase popup: its dark blue box (106-406 across,
    // 140-310 down) is not drawn right of the menu, where the front end's backdrop shows.
    Picture topLevel;
    ASSERT_TRUE(ReadPicture(dirs[0] / "frames" / Frame(kTopLevelField), &topLevel));
    const uint8_t* beside = topLevel.At(topLevel.width * 380 / 512, topLevel.height * 300 / 496);
    // The display dithers: each component may lie one 6-bit step (4) above the backdrop's.
    auto near = [](int v, int want) { return v >= want && v <= want + 4; };
    EXPECT_TRUE(near(beside[0], 0x10) && near(beside[1], 0x20) && near(beside[2], 0x38))
        << "the purchase popup's box shows over the menu: " << int(beside[0]) << "," << int(beside[1]) << ","
        << int(beside[2]);
}

// The long journey's hole, played by the remote's sit-down swing (its samples as the `--input` script gives
// them). A swing holds B: the remote at rest (-1 g on y) for 30 fields, raised to -1.5 g for 40 (the club
// goes back), eased to -0.9 g for 10 (forward), then the strike, STRIKE g along the remote's length over
// the rest's -1 g, held for 50 fields and let go. The strike is held through the impact, which comes some
// 37 fields later with the golfer's clip: the swing's force is read at impact from the samples of the last
// quarter second. A swing started while the person is not at the ball does nothing.
std::string SitDownSwing(int at, float strike) {
    std::string s;
    auto sample = [&s](int f, float y, float z, const char* buttons) {
        char line[96];
        std::snprintf(line, sizeof line, "frame %d\nsample 0 %s%s%sacc=0,%g,%g\n", f, buttons ? "buttons=" : "",
                      buttons ? buttons : "", buttons ? " " : "", static_cast<double>(y), static_cast<double>(z));
        s += line;
    };
    sample(at, -1.0f, 0.0f, "b");
    sample(at + 30, -1.5f, 0.0f, nullptr);
    sample(at + 70, -0.9f, 0.0f, nullptr);
    sample(at + 80, -1.0f, strike, nullptr);
    sample(at + 130, -1.0f, 0.0f, "none");
    return s;
}

// A short swing of the sit-down style, a chip or a putt: B held at rest for 30 fields (a golfer who comes to
// the ball meanwhile addresses it with B held), raised to -1.5 g for 32 fields (the club goes back), eased to
// -0.9 g for 25 (forward), pulled to -3 g for 5 fields and let go.
std::string SitDownStroke(int at) {
    std::string s;
    for (const auto& [f, y, buttons] : {std::tuple<int, float, const char*>{at, -1.0f, "b"},
                                        {at + 30, -1.5f, nullptr},
                                        {at + 62, -0.9f, nullptr},
                                        {at + 87, -3.0f, nullptr},
                                        {at + 92, -1.0f, "none"}}) {
        char line[96];
        std::snprintf(line, sizeof line, "frame %d\nsample 0 %s%s%sacc=0,%g,0\n", f, buttons ? "buttons=" : "",
                      buttons ? buttons : "", buttons ? " " : "", static_cast<double>(y));
        s += line;
    }
    return s;
}

// The person's hole: on the tee the set-up's club 15 and the sit-down swing struck at kTeeStrike g (the
// window is narrow: at 5.2 g the ball holds the green, at 5.1 g it stops in the rough short of it; at 5.8 g
// it runs through the green into the rough behind it): the ball runs up short of the green and rests on the
// fringe 13.5 yards from the cup; the computer golfer's tee shot stops on the fairway short of the green.
// From field kStrokesFrom a short swing every 300 fields (a swing while the person is not at the ball does
// nothing): the computer golfer's pitch holds the green 5.6 yards out; the person's chip from the fringe
// (the set-up's lob wedge chip, struck near field 9,395) rests on the green 0.8 yards out; the computer
// golfer's first putt stops 0.4 yards out; the person's putt (struck near field 10,896) drops; the computer
// golfer's second putt drops (a bogey); the card opens near field 11,775 and closes by itself (the hole's end
// then darkens the picture over 30 fields). From kWalkFrom UP and A every kWalkStep fields walk the
// end-of-round screen's levels and the save questions (UP puts the cursor on their first answer, "Yes"), up
// to the A that closes the save's confirmation (the save's busy screen may take up to a pair longer); the
// main menu then stays. The step is longer than the time from the A that leaves the end-of-round screen to
// the main menu's save question (about 115 fields), so an UP always reaches the question before its A.
// The person's first putt opens with the caddie's first-putt tip (the new profile has never seen it), near
// field 10,636: A at kPuttTipClose closes it before the stroke at 10,776 putts.
constexpr float kTeeStrike = 5.15f;
constexpr int kStrokesFrom = 8076, kStrokesTo = 12576, kPuttTipClose = 10736;
constexpr int kWalkFrom = 12836, kWalkStep = 160, kWalkTo = 13956, kJourneyFrames = 14146;
// The person's score: the tee shot, the chip and one putt, a par.
constexpr int kPersonScore = 3;

std::string TheHoleToTheCup() {
    std::string s = SitDownStylePresses() + SitDownSwing(kTeeField, kTeeStrike);
    for (int at = kStrokesFrom; at < kStrokesTo; at += 300) {
        if (at - 300 < kPuttTipClose && kPuttTipClose < at) s += Presses({{kPuttTipClose, "a"}});
        s += SitDownStroke(at);
    }
    std::vector<std::pair<int, std::string>> walk;
    for (int at = kWalkFrom; at < kWalkTo; at += kWalkStep) walk.insert(walk.end(), {{at, "up"}, {at + 40, "a"}});
    return s + Presses(walk);
}

// The dumped frames compared between the two runs: the HUD of the person's chip (the lob wedge), of the first
// putt, the end-of-round screen's earnings, the main menu under the overwrite question, and the main menu
// after the save. (A dumped frame's number runs behind the field's: the loads draw no frames.)
constexpr int kTargetSquareField = 9200, kPuttArrowField = 10750;
constexpr int kEndScreenField = 12950, kSaveQuestionAgainField = 13600, kSavedField = 14000;

// The hole's end in the log of the long journey (LOGS[0], its repeat LOGS[1]; DIRS their folders).
void CheckTheRestOfTheHole(const std::vector<std::string>& logs, const std::vector<fs::path>& dirs) {
    const std::string& log = logs[0];
    const std::string shot = "korvo: shot player ";
    const size_t round = log.find("korvo: top-level mode 6 ", Find(log, "screen hsel open"));
    ASSERT_NE(round, std::string::npos) << log;
    const size_t computerTee = log.find(shot + "1 hole 6 strokes 1 lie ", round);
    ASSERT_NE(computerTee, std::string::npos) << log.substr(round);

    // The person's strokes after the computer golfer's tee shot: the approach comes to rest on the green
    // (lie 9), the putts follow from there and the ball drops (lie 12) after a stroke from the green.
    const std::string person = shot + "0 hole 6 strokes ";
    size_t holed = std::string::npos, onGreen = std::string::npos;
    int strokes = 1, holeScore = 0, lastLie = -1;
    for (size_t p = log.find(person, computerTee); p != std::string::npos; p = log.find(person, p + 1)) {
        const int n = std::atoi(log.c_str() + p + person.size());
        const int lie = std::atoi(log.c_str() + log.find(" lie ", p) + 5);
        EXPECT_EQ(n, ++strokes) << log.substr(p, 200);
        if (lie == 12) {
            holed = p;
            holeScore = n;
            break;
        }
        if (lie == 9 && onGreen == std::string::npos) onGreen = p;
        lastLie = lie;
    }
    ASSERT_NE(onGreen, std::string::npos) << "the person's ball never reached the green\n" << log.substr(computerTee);
    ASSERT_NE(holed, std::string::npos) << "the person's ball never dropped\n" << log.substr(computerTee);
    EXPECT_EQ(lastLie, 9) << "the stroke before the person's hole-out was not from the green";
    EXPECT_EQ(holeScore, kPersonScore);
    // The putt arrow: the aim marker is shown while the person stands over a putt on the green.
    EXPECT_NE(Find(log, "target marker 0 aim", onGreen), std::string::npos) << log.substr(onGreen, 3000);

    // The computer golfer putts out from the green (a bogey, after the person); the card follows the last
    // stroke with the person's score as the total.
    const std::string computer = shot + "1 hole 6 strokes ";
    size_t computerOut = std::string::npos, fromGreen = std::string::npos;
    for (size_t p = log.find(computer, computerTee); p != std::string::npos; p = log.find(computer, p + 1)) {
        if (log.compare(log.find(" lie ", p), 8, " lie 12\n") == 0) {
            computerOut = p;
            break;
        }
        fromGreen = log.compare(log.find(" lie ", p), 7, " lie 9\n") == 0 ? p : std::string::npos;
    }
    ASSERT_NE(computerOut, std::string::npos) << "the computer golfer never holed out\n" << log.substr(computerTee);
    EXPECT_NE(fromGreen, std::string::npos) << "the stroke before the computer's hole-out was not from the green";
    const size_t holeEnd = std::max(holed, computerOut);
    EXPECT_EQ(log.find(shot, holeEnd + 1), std::string::npos) << "a stroke after the hole's end";
    const size_t card = Find(log, "screen scor open", holeEnd);
    ASSERT_NE(card, std::string::npos) << "no card after the hole\n" << log.substr(holeEnd);
    EXPECT_NE(Find(log, "var iScoreCard.scoreCardClip.scoreLineClip1.txtScoreC " + std::to_string(kPersonScore),
                   holeEnd),
              std::string::npos)
        << log.substr(holeEnd, 3000);

    // The card closes by itself and the end-of-round screen shows the person's money, then on A its two other
    // levels; the last A leaves the round for the front end.
    const size_t endScreen = Find(log, "screen endg open", card);
    ASSERT_NE(endScreen, std::string::npos) << log.substr(card);
    for (const char* line : {"var iEndGame.hd Round earnings", "var iEndGame.pn tree", "var iEndGame.mg $2,850"})
        EXPECT_NE(Find(log, line, card), std::string::npos) << line << "\n" << log.substr(card, 3000);
    EXPECT_NE(Find(log, "screen scor closed", card), std::string::npos) << log.substr(card);
    const size_t frontEnd = log.find("korvo: top-level mode 3 ", endScreen);
    ASSERT_NE(frontEnd, std::string::npos) << "the end-of-round screen was never left\n" << log.substr(endScreen);
    int levels = 0;
    for (size_t p = endScreen; p < frontEnd; p = Find(log, "screen endg open", p + 1)) ++levels;
    EXPECT_EQ(levels, 3) << log.substr(endScreen, frontEnd - endScreen);

    // The main menu asks to save the profile: "Yes", "Overwrite" on the kept copy, the confirmation; then the
    // main menu stays, no new round.
    size_t at = frontEnd;
    for (const char* line : {"screen MMnu open", "var imcmu.q Save the profile tree now?", "var imcmu.menu.m0.t Yes",
                             "screen mcmu open", "screen mcmu closed", "screen mcbw open",
                             "var imcmu.q tree is already kept in the console storage. Overwrite it?",
                             "screen mcys open", "screen mcys closed", "screen mcaa closed"}) {
        at = Find(log, line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log.substr(frontEnd);
    }
    EXPECT_EQ(log.find("korvo: top-level mode 6 ", frontEnd), std::string::npos) << log.substr(frontEnd);
    EXPECT_EQ(Find(log, "screen MMnu closed", frontEnd), std::string::npos) << log.substr(frontEnd);
    EXPECT_EQ(Find(log, "screen mtgl open", at), std::string::npos) << "a menu opened after the save\n"
                                                                    << log.substr(at);

    // The saved profile: the hole played and scored (holed out: its one putt counted, a par); the balance the
    // end-of-round screen showed, what the par earned, and no experience above par.
    std::string list;
    ASSERT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool save list " + (dirs[0] / "save").string(), &list), 0)
        << list;
    for (const char* line : {"name=\"tree\" round=no", "0 damaged, set complete"})
        EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
    ReadProfile(dirs[0], [](const UserInfo& profile) {
        EXPECT_EQ(profile.mUserRecordStats[9], 1) << "holes played";
        EXPECT_EQ(profile.mUserRecordStats[3], 1) << "holes with putts counted (holed out)";
        EXPECT_EQ(profile.mUserRecordStats[2], 0) << "a one-hole round is no full round";
        EXPECT_EQ(profile.mUserRecordStats[4], 1) << "putts";
        EXPECT_EQ(profile.mUserRecordStats[10], 0) << "greens in regulation";
        EXPECT_EQ(profile.GetShotTypeTotal(4), 1) << "holes at par";
        EXPECT_EQ(profile.GetShotTypeTotal(5), 0) << "holes one over par";
        EXPECT_EQ(profile.GetShotTypeTotal(6), 0) << "holes more than one over par";
        ASSERT_NE(profile.GetExtended(), nullptr);
        EXPECT_EQ(profile.GetExtended()->mMoney, 2850u) << "the balance the end-of-round screen shows";
        EXPECT_EQ(profile.GetExtended()->mTotalEarned, 350u) << "what the par earned";
        EXPECT_EQ(profile.mDevPoints[0], 100) << "no experience above par (a new profile's 100)";
    });

    // The repeat: the same round lines and screens, the same frames at the end screen and the main menu.
    EXPECT_EQ(RoundLines(logs[0]), RoundLines(logs[1]));
    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    ExpectSameFields(dirs, {kTargetSquareField, kPuttArrowField, kEndScreenField, kSaveQuestionAgainField, kSavedField});
}

TEST_F(JourneyRun, AFirstStrokePlayHoleIsPlayedToItsEndCreditedToTheProfileSavedAndLeftForTheMainMenu) {
    if (!LongJourneysWanted()) GTEST_SKIP() << "long journey: scripts/journeys";
    RunSetup setup;
    setup.input = Presses(ProfileAndSetUpPresses()) + TheHoleToTheCup();
    setup.frames = kJourneyFrames;
    setup.idleSeconds = 100.0f;
    setup.dumpForRepeats = true;
    setup.watch =
        "imcmu.q;imcmu.menu.m0.t;imcmu.menu.m1.t;iScoreCard.scoreCardClip.scoreLineClip1.txtScoreC;"
        "iScoreCard.scoreCardClip.scoreLineClip2.txtScoreC;iEndGame.hd;iEndGame.mg;iEndGame.pn";
    const std::vector<fs::path> dirs = {root / "hole0", root / "hole1"};
    const std::vector<std::string> logs = RunAll(dirs, setup);
    ASSERT_FALSE(HasFailure());
    CheckTheRestOfTheHole(logs, dirs);
}

}  // namespace
