// korvo headless on the sample disc through play now into a stroke-play hole for one human, driven by an
// input script: the golfer-idle HUD, then the shot details, the pause menu and a swing to the post-shot
// layer. The HUD's states come from the "hud state S" lines, the movie's variables from
// KORVO_WATCH_VARIABLES' "var PATH TEXT" lines; each script runs twice and frames are compared between
// the runs.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class HudRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_hudrun"); }
    static void TearDownTestSuite() {
        if (!std::getenv("KORVO_KEEP_RUNS")) KorvoRun::TearDownTestSuite();
    }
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

// Play now into the round: the strap notice, the title, play now, its options accepted. The round starts
// near field 560, its hole near field 710 (the golfers load behind the ball screen first), A skips the
// fly-by and the golfer stands idle before field 880.
TEST_F(HudRun, PlayNowReachesTheGolferIdleHudTheSameWayTwice) {
    RunSetup setup;
    setup.input = Presses({{150, "a"}, {250, "a"}, {300, "up"}, {350, "up"}, {400, "a"}, {600, "a"}, {780, "a"}});
    setup.frames = 890;
    setup.dumpForRepeats = true;
    setup.watch = "iHud.fullScreenLayerClip._visible;iHud.postShotLayerClip._visible";
    std::vector<fs::path> dirs = {root / "hole0", root / "hole1"};
    for (const fs::path& d : dirs) WriteSettings(d);
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t round = log.find("top-level mode 6 ");
    ASSERT_NE(round, std::string::npos) << log;
    // The HUD starts hidden, then the golfer-idle state shows its full-screen layer. The post-shot layer is
    // shown from the start (its parts are hidden).
    const size_t hidden = Find(log, "var iHud.fullScreenLayerClip._visible 0", round);
    ASSERT_NE(hidden, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iHud.postShotLayerClip._visible 1", round), std::string::npos) << log;
    const size_t idle = Find(log, "hud state 1", hidden);
    ASSERT_NE(idle, std::string::npos) << "the golfer-idle HUD\n" << log;
    EXPECT_NE(Find(log, "var iHud.fullScreenLayerClip._visible 1", idle), std::string::npos) << log;

    // The second run reads the same: the same HUD lines, screens and variables in the same order, and the
    // same frame while the golfer stands idle.
    EXPECT_EQ(HudLines(logs[0]), HudLines(logs[1]));
    ExpectSameFields(dirs, {880});
}

// The text of the first "var PATH TEXT" line of PATH in the log from `from` on, or "(none)".
std::string VarText(const std::string& log, const std::string& path, size_t from) {
    const std::string head = "korvo: var " + path + " ";
    const size_t p = from == std::string::npos ? from : log.find(head, from);
    return p == std::string::npos ? "(none)" : log.substr(p + head.size(), log.find('\n', p) - p - head.size());
}

// The HUD states the log shows from `from` on, in order.
std::vector<std::string> HudStates(const std::string& log, size_t from) {
    std::vector<std::string> out;
    for (size_t p = log.find("korvo: hud state ", from); p != std::string::npos; p = log.find("korvo: hud state ", p + 1))
        out.push_back(log.substr(p + 17, log.find('\n', p) - p - 17));
    return out;
}

// The same hole played on from the golfer-idle HUD: CIRCLE twice opens the shot details, TRIANGLE closes
// them, START opens the pause menu (its entries read back), CROSS on "Resume" closes it. Then B held with
// the remote swung (the settings' swing style 0) strikes the ball: the HUD goes once for the swing, shows
// the ball in flight, then the post-shot layer with the shot's yardage and the replay button, and comes
// back once for the next shot (it used to flip on and off every few fields while a swing was under way).
// The repeat run reads the same and draws the same frames.
TEST_F(HudRun, ShotDetailsThePauseMenuAndASwingWithoutFlicker) {
    RunSetup setup;
    setup.input = Presses({{150, "a"}, {250, "a"}, {300, "up"}, {350, "up"}, {400, "a"}, {600, "a"}, {780, "a"},
                           {900, "2"}, {912, "2"}, {960, "minus"}, {1000, "plus"}, {1060, "a"}});
    // The swing: B held, the remote pulled down harder and harder, then let go (a soft drive: a full
    // backswing, but the strike's pull let go at once, strength about 0.58). The ball is struck about 90
    // fields after the swing starts and comes to rest near field 1900, some 150 yards out; the post-shot
    // layer shows until about field 2100, and the golfer stands at the ball for the next shot near 2150.
    const int swing = 1150, postShot = 2000, nextShot = 2300;
    const std::vector<std::pair<int, std::string>> samples = {{0, "buttons=b acc=0,-1,0"},
                                                              {30, "acc=0,-1.5,0"},
                                                              {70, "acc=0,-0.9,0"},
                                                              {80, "acc=0,-3,0"},
                                                              {85, "buttons=none acc=0,-1,0"}};
    for (const auto& [at, sample] : samples)
        setup.input += "frame " + std::to_string(swing + at) + "\nsample 0 " + sample + "\n";
    setup.frames = 2300;
    setup.dump = true;
    const std::string yardage = "iHud.postShotLayerClip.yardageClip";
    setup.watch = "iHud.fullScreenLayerClip._visible;iHud.postShotLayerClip._visible;iShotInfo._visible;"
                  "iVMenu.titleHolder.title;iHud.postShotLayerClip.replayButton._visible;" +
                  yardage + "._visible;" + yardage + ".text.txtDistance;" + yardage + ".text.txtYardsToPin";
    for (int i = 0; i < 5; ++i) setup.watch += ";iVMenu.menu.m" + std::to_string(i) + ".t";
    std::vector<fs::path> dirs = {root / "play0", root / "play1"};
    for (const fs::path& d : dirs) {
        WriteSettings(d);
        EditOptions(d, [](GAME_OPTIONS_t& o) {
            o.swingStyle = static_cast<SWING_STYLE_e>(0);
            o.metric = 0;  // distances in yards (a first start shows metres)
        });
    }
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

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

    // The swing: hidden once, the ball in flight, the post-shot layer, then the golfer-idle HUD once.
    EXPECT_EQ(HudStates(log, resumed), (std::vector<std::string>{"0", "3", "4", "1"})) << log;
    const size_t post = Find(log, "hud state 4", resumed);
    ASSERT_NE(post, std::string::npos) << "the ball never came to rest\n" << log;
    EXPECT_NE(log.find("korvo: shot player 0 hole 0 strokes 1 lie ", Find(log, "hud state 3", resumed)),
              std::string::npos)
        << log;
    // The post-shot layer stays shown; its yardage part shows how far the ball went and how far is left,
    // with the replay button.
    EXPECT_EQ(log.find("korvo: var iHud.postShotLayerClip._visible 0", hud), std::string::npos) << log;
    EXPECT_EQ(VarText(log, yardage + "._visible", post), "1") << log;
    const std::string distance = VarText(log, yardage + ".text.txtDistance", post);
    const std::string toPin = VarText(log, yardage + ".text.txtYardsToPin", post);
    // The soft drive still carries well over a hundred yards.
    EXPECT_GT(std::atoi(distance.c_str()), 100) << distance;
    EXPECT_NE(distance.find(" yards"), std::string::npos) << distance;
    EXPECT_GT(std::atoi(toPin.c_str()), 0) << toPin;
    EXPECT_NE(toPin.find(" yards from the pin"), std::string::npos) << toPin;
    EXPECT_EQ(VarText(log, "iHud.postShotLayerClip.replayButton._visible", post), "1") << log;
    // The next shot: the golfer-idle layer back, the yardage and the replay button gone.
    const size_t next = Find(log, "hud state 1", post);
    EXPECT_EQ(VarText(log, "iHud.fullScreenLayerClip._visible", next), "1") << log;
    EXPECT_NE(Find(log, "var " + yardage + "._visible 0", post), std::string::npos) << log;
    EXPECT_NE(Find(log, "var iHud.postShotLayerClip.replayButton._visible 0", post), std::string::npos) << log;

    // The post-shot frame draws the yardage: the clip's dark 120 x 40 box at stage (196, 60) (the 448 stage
    // lines fill the frame's height) with white text in its text rows (6-34) and none below them.
    Picture frame;
    ASSERT_TRUE(ReadPicture(dirs[0] / "frames" / Frame(postShot), &frame));
    const float stageY = float(frame.height) / 448.0f;
    auto count = [&](int top, int bottom, auto is) {
        int n = 0;
        for (int y = int(float(60 + top) * stageY) + 1; y <= int(float(60 + bottom) * stageY); ++y)
            for (int x = 200; x <= 300; ++x) n += is(frame.At(x, y)) ? 1 : 0;
        return n;
    };
    auto white = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    auto dark = [](const uint8_t* p) { return p[0] + p[1] + p[2] < 330; };
    EXPECT_GT(count(6, 34, white), 30) << "the yardage texts are not drawn";
    EXPECT_EQ(count(35, 39, white), 0);
    EXPECT_GT(count(35, 39, dark), 300) << "the yardage box is not drawn";

    // The repeat run: the same HUD lines, screens and variables in the same order, and the same frames at
    // the golfer-idle HUD, after the shot and at the next shot.
    EXPECT_EQ(HudLines(logs[0]), HudLines(logs[1]));
    for (int field : {880, postShot, nextShot}) {
        const auto frame0 = ReadFile(dirs[0] / "frames" / Frame(field));
        ASSERT_FALSE(frame0.empty()) << field;
        EXPECT_TRUE(frame0 == ReadFile(dirs[1] / "frames" / Frame(field))) << "field " << field << " differs between runs";
    }
}

}  // namespace
