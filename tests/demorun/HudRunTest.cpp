// korvo headless on the sample disc through play now into a stroke-play hole for one human, driven by an
// input script, as far as the golfer-idle HUD. The HUD's states come from the "hud state S" lines, the
// movie's variables from KORVO_WATCH_VARIABLES' "var PATH TEXT" lines; the same script runs twice and a
// golfer-idle frame is compared between them.
#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class HudRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_hudrun"); }
};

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
    auto hudLines = [](const std::string& l) {
        std::string out;
        for (size_t p = l.find("korvo: "); p != std::string::npos; p = l.find("korvo: ", p + 1)) {
            const size_t end = l.find('\n', p);
            const std::string line = l.substr(p, end - p);
            if (line.rfind("korvo: hud state", 0) == 0 || line.rfind("korvo: var ", 0) == 0 ||
                line.rfind("korvo: screen ", 0) == 0)
                out += line + "\n";
        }
        return out;
    };
    EXPECT_EQ(hudLines(logs[0]), hudLines(logs[1]));
    const auto frame0 = ReadFile(dirs[0] / "frames" / Frame(880));
    ASSERT_FALSE(frame0.empty());
    EXPECT_TRUE(frame0 == ReadFile(dirs[1] / "frames" / Frame(880))) << "the golfer-idle frame differs between runs";
}

}  // namespace
