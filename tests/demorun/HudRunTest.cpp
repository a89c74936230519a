// korvo headless on the sample disc through play now into a stroke-play hole for one human, driven by an
// input script: the golfer-idle HUD, then the shot details, the pause menu and a swing to the post-shot
// layer. The HUD's states come from the "hud state S" lines, the movie's variables from
// KORVO_WATCH_VARIABLES' "var PATH TEXT" lines; each script runs twice and frames are compared between
// the runs.
#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class HudRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_hudrun"); }
};

// The HUD's own lines of a log in order: its states, the watched variables and the screens.
std::string HudLines(const std::string& l) {
    std::string out;
    for (size_t p = l.find("korvo: "); p != std::string::npos; p = l.find("korvo: ", p + 1)) {
        const size_t end = l.find('\n', p);
        const std::string line = l.substr(p, end - p);
        if (line.rfind("korvo: hud state", 0) == 0 || line.rfind("korvo: var ", 0) == 0 ||
            line.rfind("korvo: screen ", 0) == 0)
            out += line + "\n";
    }
    return out;
}

// How many times a verbose line occurs in the log between two positions.
int Count(const std::string& log, const std::string& line, size_t from, size_t to) {
    int n = 0;
    for (size_t p = Find(log, line, from); p != std::string::npos && p < to; p = Find(log, line, p + 1)) ++n;
    return n;
}

// Play now into the round: the strap notice, the title, play now, its options accepted. The round starts
// near field 560 and the golfer stands idle before field 880.
TEST_F(HudRun, PlayNowReachesTheGolferIdleHudTheSameWayTwice) {
    RunSetup setup;
    setup.input = Presses({{150, "a"}, {250, "a"}, {300, "up"}, {350, "up"}, {400, "a"}, {600, "a"}, {700, "a"}});
    setup.frames = 890;
    setup.dump = true;
    setup.watch = "iHud.fullScreenLayerClip._visible;iHud.postShotLayerClip._visible";
    std::vector<fs::path> dirs = {root / "hole0", root / "hole1"};
    for (const fs::path& d : dirs) WriteSettings(d);
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t round = log.find("top-level mode 6 ");
    ASSERT_NE(round, std::string::npos) << log;
    // The HUD starts hidden, then the golfer-idle state shows its full-screen layer.
    const size_t hidden = Find(log, "var iHud.fullScreenLayerClip._visible 0", round);
    ASSERT_NE(hidden, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iHud.postShotLayerClip._visible 0", round), std::string::npos) << log;
    const size_t idle = Find(log, "hud state 1", hidden);
    ASSERT_NE(idle, std::string::npos) << "the golfer-idle HUD\n" << log;
    EXPECT_NE(Find(log, "var iHud.fullScreenLayerClip._visible 1", idle), std::string::npos) << log;

    // The second run reads the same: the same HUD lines, screens and variables in the same order, and the
    // same frame while the golfer stands idle.
    EXPECT_EQ(HudLines(logs[0]), HudLines(logs[1]));
    const auto frame0 = ReadFile(dirs[0] / "frames" / Frame(880));
    ASSERT_FALSE(frame0.empty());
    EXPECT_TRUE(frame0 == ReadFile(dirs[1] / "frames" / Frame(880))) << "the golfer-idle frame differs between runs";
}

// The same hole played on from the golfer-idle HUD: CIRCLE twice opens the shot details, TRIANGLE closes
// them, START opens the pause menu (its entries read back), CROSS on "Resume" closes it, and B held with
// the remote moved starts a swing: the HUD goes once for the swing and comes back once at rest (it used
// to flip on and off every few fields while a swing was under way).
TEST_F(HudRun, ShotDetailsThePauseMenuAndASwingWithoutFlicker) {
    RunSetup setup;
    setup.input = Presses({{150, "a"}, {250, "a"}, {300, "up"}, {350, "up"}, {400, "a"}, {600, "a"}, {700, "a"},
                           {900, "2"}, {912, "2"}, {960, "minus"}, {1000, "plus"}, {1060, "a"}});
    const int swing = 1150;
    const std::vector<std::pair<int, std::string>> samples = {
        {0, "buttons=b acc=0,0,1"}, {10, "acc=0.6,0,1"},     {15, "acc=1.0,0,1.1"},  {20, "acc=1.4,0,1.2"},
        {25, "acc=1.6,0,1.2"},      {35, "acc=-0.5,0,0.5"},  {37, "acc=-2.5,0,-1.0"}, {40, "acc=-1,0,-1.5"},
        {41, "acc=-1,0,2.5"},       {50, "acc=0,0,1"},       {70, "buttons=none acc=0,-1,0"}};
    for (const auto& [at, sample] : samples)
        setup.input += "frame " + std::to_string(swing + at) + "\nsample 0 " + sample + "\n";
    setup.frames = 1750;
    setup.watch = "iHud.fullScreenLayerClip._visible;iHud.postShotLayerClip._visible;iShotInfo._visible;"
                  "iVMenu.titleHolder.title";
    for (int i = 0; i < 5; ++i) setup.watch += ";iVMenu.menu.m" + std::to_string(i) + ".t";
    const fs::path dir = root / "play";
    WriteSettings(dir);
    const std::string log = RunAll({dir}, setup)[0];

    const size_t hud = Find(log, "screen mhud open", log.find("top-level mode 6 "));
    ASSERT_NE(hud, std::string::npos) << "the HUD's movie opens the HUD\n" << log;
    const size_t idle = Find(log, "hud state 1", hud);
    ASSERT_NE(idle, std::string::npos) << log;
    // CIRCLE twice: the details open over the ghosted HUD; TRIANGLE closes them and the HUD comes back.
    const size_t details = Find(log, "screen hdsi open", idle);
    ASSERT_NE(details, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iShotInfo._visible 1", idle), std::string::npos) << log;
    const size_t closed = Find(log, "var iShotInfo._visible 0", details);
    ASSERT_NE(closed, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iHud.fullScreenLayerClip._visible 1", closed), std::string::npos) << log;
    // START: the pause menu with the entries of stroke play for one human, under its title.
    const size_t pause = Find(log, "screen mvnu open", closed);
    ASSERT_NE(pause, std::string::npos) << log;
    size_t at = closed;
    for (const char* entry : {"m0.t Resume", "m1.t Switch Sticks", "m2.t Options", "m3.t Scorecard", "m4.t Quit"}) {
        at = Find(log, std::string("var iVMenu.menu.") + entry, at);
        EXPECT_NE(at, std::string::npos) << entry << "\n" << log;
    }
    EXPECT_NE(Find(log, "var iVMenu.titleHolder.title Paused", pause), std::string::npos) << log;
    // CROSS on Resume: the menu closes and the golfer-idle HUD is back.
    const size_t resumed = Find(log, "screen mvnu closed", pause);
    ASSERT_NE(resumed, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iHud.fullScreenLayerClip._visible 1", pause), std::string::npos) << log;
    // The swing: hidden once, shown once.
    const size_t swung = Find(log, "hud state 0", resumed);
    ASSERT_NE(swung, std::string::npos) << "the swing hides the HUD\n" << log;
    EXPECT_EQ(Count(log, "hud state 0", resumed, std::string::npos), 1) << log;
    EXPECT_EQ(Count(log, "hud state 1", swung, std::string::npos), 1) << log;
}

}  // namespace
