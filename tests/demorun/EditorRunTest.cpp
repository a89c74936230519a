// korvo headless on the sample disc through the create-a-golfer editor's new-golfer walkthrough: a name
// typed on the keyboard, the basics screen accepted, the quick-creation question refused; the appearance
// screens then follow one another on CROSS (each opening the toggle menu with its own title, each step
// with UI sound 1) until the pro shop's item menu opens. The walkthrough only moves on while the viewer
// golfer is faded in, so this also shows the front end's 3-D scene running under the golfer screen. The
// script runs twice: the screens' and titles' lines from the editor's opening on are the same in both.
#include <string>
#include <vector>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class EditorRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_editorrun"); }
};

TEST_F(EditorRun, TheNewGolferWalkthroughWithoutTheBypassStepsThroughTheAppearanceScreensToTheProShop) {
    // The strap notice and the title; four rows down to the golfer level; new golfer; "tree" on the
    // keyboard, PLUS; then CROSS every 80 fields (basics, the question refused, the appearance screens).
    std::vector<std::pair<int, std::string>> p = {{150, "a"}, {250, "a"}};
    for (int i = 0; i < 4; ++i) p.push_back({300 + 40 * i, "down"});
    p.insert(p.end(), {{460, "a"}, {560, "a"}, {800, "down"}});
    for (int i = 0; i < 5; ++i) p.push_back({820 + 20 * i, "right"});
    p.insert(p.end(), {{920, "a"}, {940, "left"}, {960, "a"}, {980, "left"}, {1000, "a"}, {1020, "a"},
                       {1050, "plus"}});
    for (int i = 0; i < 20; ++i) p.push_back({1300 + 80 * i, "a"});
    RunSetup setup;
    setup.input = Presses(p);
    setup.frames = 3000;
    setup.watch = "iTglMenu.title";
    const std::vector<fs::path> dirs = {root / "walk0", root / "walk1"};
    for (const fs::path& dir : dirs) WriteSettings(dir);
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t editor = Find(log, "screen fmac open");
    ASSERT_NE(editor, std::string::npos) << log;
    // The question refused: the loading screen, then the first appearance screen.
    const size_t question = Find(log, "screen mcmu open", editor);
    ASSERT_NE(question, std::string::npos) << log;
    size_t at = Find(log, "screen fmld open", question);
    ASSERT_NE(at, std::string::npos) << log;
    for (const char* title : {"Hair and skin", "Head shape", "Body shape", "Mouth, chin and jaw",
                              "Cheeks and brow", "Nose and eyes"}) {
        SCOPED_TRACE(title);
        at = Find(log, std::string("var iTglMenu.title ") + title, at);
        ASSERT_NE(at, std::string::npos) << "the walkthrough stopped before this screen\n" << log;
        EXPECT_NE(Find(log, "screen mtgl open", at), std::string::npos);
    }
    // Each appearance screen left by CROSS played the interface's accept sound.
    EXPECT_NE(log.find("Gaud_PlayUISound 1", at), std::string::npos) << log;
    EXPECT_NE(Find(log, "screen psmu open", at), std::string::npos) << "the pro shop follows the appearance\n" << log;

    // A repeat run shows the same screens and titles from the editor on.
    const size_t repeat = Find(logs[1], "screen fmac open");
    ASSERT_NE(repeat, std::string::npos) << logs[1];
    EXPECT_EQ(ScreenAndVariableLines(log.substr(editor)), ScreenAndVariableLines(logs[1].substr(repeat)));
}

}  // namespace
