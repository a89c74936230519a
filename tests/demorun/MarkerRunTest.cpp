// korvo headless on the sample disc through play now onto the first tee: the aim marker is shown while the
// golfer sets up the shot, feeds the HUD's target panel (its place and its distance, elevation and power
// texts), goes off while the pause menu covers the view and comes back after it. The marker's changes come
// from the "target marker P aim|drop|off" lines, the panel from KORVO_WATCH_VARIABLES' "var PATH TEXT"
// lines; the script runs twice and the two runs must read the same.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class MarkerRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_markerrun"); }
    static void TearDownTestSuite() {
        if (!std::getenv("KORVO_KEEP_RUNS")) KorvoRun::TearDownTestSuite();
    }
};

const std::string kPanel = "iHud.fullScreenLayerClip.targetInfoClip";

// The marker and target-panel lines of a log, in order.
std::string MarkerLines(const std::string& l) {
    std::string out;
    for (size_t p = l.find("korvo: "); p != std::string::npos; p = l.find("korvo: ", p + 1)) {
        const std::string line = l.substr(p, l.find('\n', p) - p);
        if (line.rfind("korvo: target marker ", 0) == 0 || line.rfind("korvo: var " + kPanel, 0) == 0)
            out += line + "\n";
    }
    return out;
}

// Play now into the round (as the HUD run does: the hole starts near field 710 and A at 780 skips the
// fly-by), the golfer idle at the tee by field 880; START opens the pause menu at field 1000 and CROSS on
// "Resume" closes it at field 1060.
TEST_F(MarkerRun, TheAimMarkerFeedsTheTargetPanelAndHidesUnderThePauseMenu) {
    RunSetup setup;
    setup.input = Presses({{150, "a"}, {250, "a"}, {300, "up"}, {350, "up"}, {400, "a"}, {600, "a"}, {780, "a"},
                           {1000, "plus"}, {1060, "a"}});
    setup.frames = 1120;
    setup.watch = kPanel + "._x;" + kPanel + "._y;" + kPanel + ".txtDist;" + kPanel + ".txtPct";
    std::vector<fs::path> dirs = {root / "marker0", root / "marker1"};
    for (const fs::path& d : dirs) WriteSettings(d);
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t round = log.find("top-level mode 6 ");
    ASSERT_NE(round, std::string::npos) << log;
    EXPECT_EQ(log.find("no texture \"tarrow\""), std::string::npos) << "the marker texture is on the sample disc";
    const size_t idle = Find(log, "hud state 1", round);
    ASSERT_NE(idle, std::string::npos) << log;
    // The aim marker comes on for the human golfer at the tee and places the panel at the tuning's fixed
    // point (0.8, 0.2 of the 512 x 464 HUD) with a distance and a power in its texts.
    const size_t aim = Find(log, "target marker 0 aim", round);
    ASSERT_NE(aim, std::string::npos) << log;
    EXPECT_NE(Find(log, "var " + kPanel + "._x 409", aim), std::string::npos) << MarkerLines(log);
    EXPECT_NE(Find(log, "var " + kPanel + "._y 92", aim), std::string::npos) << MarkerLines(log);
    const size_t dist = log.find("korvo: var " + kPanel + ".txtDist ", aim);
    ASSERT_NE(dist, std::string::npos) << MarkerLines(log);
    EXPECT_NE(log.substr(dist, log.find('\n', dist) - dist).find_first_of("123456789"), std::string::npos)
        << MarkerLines(log);
    const size_t pct = log.find("korvo: var " + kPanel + ".txtPct ", aim);
    ASSERT_NE(pct, std::string::npos) << MarkerLines(log);
    EXPECT_NE(log.substr(pct, log.find('\n', pct) - pct).find('%'), std::string::npos) << MarkerLines(log);

    // The pause menu covers the view: the marker goes off, and comes back when the menu closes.
    const size_t pause = Find(log, "screen mvnu open", aim);
    ASSERT_NE(pause, std::string::npos) << log;
    const size_t off = Find(log, "target marker 0 off", aim);
    ASSERT_NE(off, std::string::npos) << MarkerLines(log);
    EXPECT_NE(Find(log, "target marker 0 aim", off), std::string::npos) << MarkerLines(log);

    EXPECT_EQ(MarkerLines(logs[0]), MarkerLines(logs[1]));
}

}  // namespace
