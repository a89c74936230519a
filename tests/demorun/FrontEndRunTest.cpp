// korvo headless on the sample disc through the front end's movies: an empty save folder reaches the title,
// whose idle time starts the attract demo (and keeps it away while buttons are pressed), and the demo comes
// back to the title; with a settings file the title leads to the main menu, where no demo starts, and play
// now with its quick-play options reaches the round; the main menu draws the same way in two runs, its
// highlighted item with its text, and the round's HUD shows a text. The idle
// time is lowered through KORVO_DEMO_IDLE_SECONDS to keep the runs short; the screens' openings are read
// from the "screen SIGN open" lines of the log.
#include <cstdlib>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class FrontEndRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_ferun"); }
};

// The first press ends the start-up's strap notice; the title opens after the front end's first checks.
// Idle there (one second here) starts the attract demo; a press after the demo's first two seconds ends it
// and the front end comes back to the title, which arms the idle time again.
TEST_F(FrontEndRun, AnEmptySaveFolderReachesTheTitleWhoseIdleTimeStartsTheDemoThatComesBack) {
    const fs::path dir = root / "empty";
    std::string log;
    // A held from field 5 ends the strap notice at once; A held again twice well into the demo ends it.
    RunSetup setup;
    setup.input = "frame 5\nsample 0 buttons=a\nframe 100\nsample 0 buttons=none\n"
                  "frame 600\nsample 0 buttons=a\nframe 660\nsample 0 buttons=none\n"
                  "frame 800\nsample 0 buttons=a\nframe 860\nsample 0 buttons=none\n";
    setup.idleSeconds = 1.0f;
    ASSERT_EQ(Shell(Command(dir, setup), &log), 0) << log;
    const size_t title = Find(log, "screen titl open");
    ASSERT_NE(title, std::string::npos) << log;
    EXPECT_EQ(Find(log, "screen MMnu open"), std::string::npos) << "no settings file: no main menu\n" << log;
    const size_t demo = log.find("top-level mode 6 ", title);
    ASSERT_NE(demo, std::string::npos) << "the idle title starts the demo\n" << log;
    const size_t back = log.find("top-level mode 3 ", demo);
    ASSERT_NE(back, std::string::npos) << "the demo ends on the press\n" << log;
    EXPECT_NE(Find(log, "screen titl open", back), std::string::npos) << "back at the title\n" << log;
}

// A press every one and a half seconds on the title (two seconds of idle start the demo here): no demo.
TEST_F(FrontEndRun, APressBeforeTheIdleTimeRunsOutKeepsTheDemoAway) {
    const fs::path dir = root / "pressing";
    std::vector<std::pair<int, std::string>> presses = {{5, "a"}};
    for (int frame = 100; frame < 1000; frame += 75) presses.push_back({frame, "up"});
    RunSetup setup;
    setup.input = Presses(presses);
    setup.frames = 700;
    std::string log;
    ASSERT_EQ(Shell(Command(dir, setup), &log), 0) << log;
    const size_t title = Find(log, "screen titl open");
    ASSERT_NE(title, std::string::npos) << log;
    EXPECT_EQ(log.find("top-level mode 4 ", title), std::string::npos) << log;
}

// With a settings file the title's press leads to the main menu and its circular menu, where more than the
// two idle seconds of the title start no demo; play now opens the quick-play options, and accepting them loads the round on the
// sample course. Two runs draw the main menu the same way.
TEST_F(FrontEndRun, WithSettingsTheTitleLeadsToTheMainMenuAndPlayNowReachesTheRound) {
    // The strap notice, the title's idle time kept short of two seconds, the title, play now, accept.
    RunSetup setup;
    setup.input =
        Presses({{150, "a"}, {250, "a"}, {300, "up"}, {350, "up"}, {400, "a"}, {600, "a"}, {700, "a"}});
    setup.dump = true;
    const std::vector<fs::path> dirs = {root / "settings0", root / "settings1"};
    for (const fs::path& dir : dirs) WriteSettings(dir);
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> logs = RunAll(dirs, setup);
    ASSERT_FALSE(HasFailure());
    const std::string& log = logs[0];
    const size_t title = Find(log, "screen titl open");
    const size_t menu = Find(log, "screen MMnu open", title);
    const size_t circle = Find(log, "screen mcnu open", menu);
    const size_t options = Find(log, "screen mtgl open", circle);
    ASSERT_NE(options, std::string::npos) << log;
    EXPECT_EQ(log.find("top-level mode 4 ", title), log.find("top-level mode 4 ", options))
        << "no demo from the main menu\n" << log;
    EXPECT_NE(log.find("loading picture 019", options), std::string::npos) << log;
    EXPECT_NE(log.find("top-level mode 6 ", options), std::string::npos) << log;

    // A field while the main menu waits (between the title's press and play now): the same in both runs,
    // and not the title's.
    const auto menu0 = ReadFile(dirs[0] / "frames" / Frame(500));
    const auto title0 = ReadFile(dirs[0] / "frames" / Frame(300));
    ASSERT_FALSE(menu0.empty());
    EXPECT_TRUE(menu0 == ReadFile(dirs[1] / "frames" / Frame(500))) << "the main menu differs between runs";
    EXPECT_FALSE(menu0 == title0);

    // The highlighted item's text is drawn (the field before play now is chosen): its bar (the circular
    // menu's item, 220 x 34 stage units grown by the menu) holds pixels unlike the bar inside the first
    // line's text box (8, 3)-(212, 17), and none in the bar's right part, where the short text does not
    // reach.
    Picture frame;
    ASSERT_TRUE(ReadPicture(dirs[0] / "frames" / Frame(395), &frame));
    auto orange = [&](int x, int y) {
        const uint8_t* p = frame.At(x, y);
        return p[0] > 190 && p[1] > 130 && p[1] < 190 && p[2] < 90;
    };
    // The bar: the rows whose longest orange run is 150 to 400 pixels long (the banner lines cross the
    // whole frame).
    int x0 = -1, x1 = -1, y0 = -1, y1 = -1;
    for (int y = 0; y < frame.height; ++y) {
        int best = 0, bestStart = 0;
        for (int x = 0, run = 0; x < frame.width; ++x) {
            run = orange(x, y) ? run + 1 : 0;
            if (run > best) best = run, bestStart = x - run + 1;
        }
        if (best < 150 || best > 400) continue;
        if (y0 < 0) y0 = y, x0 = bestStart, x1 = bestStart + best - 1;
        if (y1 < 0 || y == y1 + 1) y1 = y;
    }
    ASSERT_GE(y0, 0) << "no highlighted item bar";
    ASSERT_GT(y1 - y0, 20);
    const uint8_t* bar = frame.At(x1 - 4, y0 + 4);
    auto unlike = [&](int x, int y) {
        const uint8_t* p = frame.At(x, y);
        return std::abs(p[0] - bar[0]) + std::abs(p[1] - bar[1]) + std::abs(p[2] - bar[2]) > 40;
    };
    const float sx = float(x1 - x0 + 1) / 220.0f, sy = float(y1 - y0 + 1) / 34.0f;
    int inText = 0, right = 0;
    for (int y = y0 + int(3 * sy); y <= y0 + int(17 * sy); ++y)
        for (int x = x0 + int(8 * sx); x <= x0 + int(212 * sx); ++x) inText += unlike(x, y) ? 1 : 0;
    for (int y = y0 + 2; y <= y1 - 2; ++y)
        for (int x = x0 + int(150 * sx); x <= x1 - 2; ++x) right += unlike(x, y) ? 1 : 0;
    EXPECT_GT(inText, 60) << "the highlighted item's text is not drawn in the bar at " << x0 << "," << y0;
    EXPECT_EQ(right, 0);

    // In the round, with the golfer standing idle, the HUD's wind panel (its clip at stage (316, 20), a dark
    // 120 x 40 box; the 448 stage lines fill the frame's height) shows the wind speed in its text box
    // (4, 2)-(114, 16): light pixels left of the wind arrow in the text's rows, none in the rows below.
    Picture round;
    ASSERT_TRUE(ReadPicture(dirs[0] / "frames" / Frame(880), &round));
    const float stageY = float(round.height) / 448.0f;
    auto lightRows = [&](int top, int bottom) {
        int n = 0;
        for (int y = int(float(20 + top) * stageY) + 1; y <= int(float(20 + bottom) * stageY); ++y)
            for (int x = 320; x <= 394; ++x) {
                const uint8_t* p = round.At(x, y);
                n += p[0] + p[1] + p[2] > 450 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(lightRows(2, 16), 15) << "the wind speed is not drawn on the HUD";
    EXPECT_EQ(lightRows(22, 36), 0);
}

}  // namespace
