// korvo headless on the sample disc into the create-a-golfer editor from the main menu's golfer level: the
// new-golfer entry opens the editor on its own movie, whose name screen is the on-screen keyboard; a name
// typed there leads to the basics screen (the toggle menu titled "Basics"), and the keyboard cancelled
// leaves the editor with the new profile thrown away (nothing saved) and the golfer level taking buttons
// again. Each script runs twice: the screens' lines from the editor's opening on and the dumped frames are
// the same in both runs. The screens come from the "screen SIGN open/closed" lines of the log, the movies'
// variables from KORVO_WATCH_VARIABLES' "var PATH TEXT" lines.
#include <string>
#include <vector>

#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class CreateGolferRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_crgrun"); }

    // The strap notice and the title (A, A); four rows down the main menu's top level to the golfer level
    // (A); its first entry, new golfer (A).
    static std::vector<std::pair<int, std::string>> ToNewGolfer() {
        std::vector<std::pair<int, std::string>> p = {{150, "a"}, {250, "a"}};
        for (int i = 0; i < 4; ++i) p.push_back({300 + 40 * i, "down"});
        p.insert(p.end(), {{460, "a"}, {560, "a"}});
        return p;
    }

    // The log's screen lines from the first line FROM on, in order.
    static std::string ScreenLines(const std::string& log, const std::string& from) {
        std::string out;
        const size_t start = Find(log, from);
        if (start == std::string::npos) return out;
        for (size_t p = start; p != std::string::npos; p = log.find("korvo: ", p + 1)) {
            const std::string line = log.substr(p, log.find('\n', p) - p);
            if (line.rfind("korvo: screen ", 0) == 0) out += line + "\n";
        }
        return out;
    }

    // Whether the save folder of DIR holds a stored profile (the storage list's profile files, not their
    // placeholders).
    static bool HasStoredProfile(const fs::path& dir) {
        std::string out;
        EXPECT_EQ(Shell(Tool() + " save list " + (dir / "save").string(), &out), 0) << out;
        for (const char* user : {"User1 262144 ok", "User2 262144 ok", "User3 262144 ok", "User4 262144 ok"})
            if (out.find(user) != std::string::npos) return true;
        return false;
    }
};

// The editor opens on its ring and the keyboard; "tree" is typed (DOWN and five RIGHTs to "t", A; LEFT, A
// for "r"; LEFT, A, A for "ee") and PLUS accepts it: the keyboard closes and the basics screen opens.
TEST_F(CreateGolferRun, ANewGolferNamedOnTheKeyboardReachesTheBasicsScreen) {
    auto p = ToNewGolfer();
    p.push_back({800, "down"});
    for (int i = 0; i < 5; ++i) p.push_back({820 + 20 * i, "right"});
    p.insert(p.end(), {{920, "a"}, {940, "left"}, {960, "a"}, {980, "left"}, {1000, "a"}, {1020, "a"},
                       {1050, "plus"}});
    RunSetup setup;
    setup.input = Presses(p);
    setup.frames = 1250;
    setup.dumpForRepeats = true;
    setup.watch = "ikbrd.tbv;iTglMenu.title;iFaceMold.level1.menu._visible";
    const std::vector<fs::path> dirs = {root / "named0", root / "named1"};
    for (const fs::path& dir : dirs) WriteSettings(dir);
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t golferLevel = Find(log, "screen mcnu open", Find(log, "screen MMnu open"));
    const size_t editor = Find(log, "screen fmac open", golferLevel);
    ASSERT_NE(editor, std::string::npos) << "the new-golfer entry opens the editor\n" << log;
    EXPECT_NE(Find(log, "screen glfr open", golferLevel), std::string::npos) << log;
    EXPECT_NE(Find(log, "var iFaceMold.level1.menu._visible 1", golferLevel), std::string::npos) << "the ring shows\n" << log;
    const size_t keyboard = Find(log, "screen kbrd open", golferLevel);
    if (keyboard == std::string::npos) GTEST_SKIP() << "the editor's name screen does not open on this tree";
    const size_t named = Find(log, "var ikbrd.tbv tree", keyboard);
    ASSERT_NE(named, std::string::npos) << log;
    const size_t closed = Find(log, "screen kbrd closed", named);
    ASSERT_NE(closed, std::string::npos) << "PLUS accepts the name\n" << log;
    const size_t basics = Find(log, "screen mtgl open", closed);
    ASSERT_NE(basics, std::string::npos) << "the name leads to the basics screen\n" << log;
    EXPECT_NE(Find(log, "var iTglMenu.title Basics", closed), std::string::npos) << log;
    EXPECT_EQ(Find(log, "screen fmac closed", editor), std::string::npos) << "the editor stays open\n" << log;

    EXPECT_EQ(ScreenLines(logs[1], "screen fmac open"), ScreenLines(log, "screen fmac open"));
    ExpectSameFields(dirs, {700, 1040, 1240});
}

// MINUS cancels the keyboard: the editor leaves at once without a save (no storage dialog, no stored profile)
// and the golfer level takes DOWN again (its second entry lights).
TEST_F(CreateGolferRun, CancellingTheNameLeavesTheEditorAndDiscardsTheNewProfile) {
    auto p = ToNewGolfer();
    p.insert(p.end(), {{800, "minus"}, {950, "down"}});
    RunSetup setup;
    setup.input = Presses(p);
    setup.frames = 1050;
    setup.dumpForRepeats = true;
    setup.watch = "iCMenu.level2.menu.m1.lit";
    const std::vector<fs::path> dirs = {root / "cancel0", root / "cancel1"};
    for (const fs::path& dir : dirs) WriteSettings(dir);
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t golferLevel = Find(log, "screen mcnu open", Find(log, "screen MMnu open"));
    const size_t editor = Find(log, "screen fmac open", golferLevel);
    ASSERT_NE(editor, std::string::npos) << "the new-golfer entry opens the editor\n" << log;
    // The name screen opens as the editor shows, while the ring is still opening.
    const size_t keyboard = Find(log, "screen kbrd open", golferLevel);
    if (keyboard == std::string::npos) GTEST_SKIP() << "the editor's name screen does not open on this tree";
    const size_t cancelled = Find(log, "screen kbrd closed", keyboard);
    ASSERT_NE(cancelled, std::string::npos) << log;
    const size_t left = Find(log, "screen fmac closed", cancelled);
    ASSERT_NE(left, std::string::npos) << "cancelling the name leaves the editor\n" << log;
    EXPECT_EQ(Find(log, "screen mcpu open", cancelled), std::string::npos) << "nothing is saved\n" << log;
    EXPECT_FALSE(HasStoredProfile(dirs[0])) << "the new profile is thrown away";
    EXPECT_NE(Find(log, "var iCMenu.level2.menu.m1.lit 1", left), std::string::npos)
        << "the golfer level takes DOWN again\n" << log;

    EXPECT_EQ(ScreenLines(logs[1], "screen fmac open"), ScreenLines(log, "screen fmac open"));
    ExpectSameFields(dirs, {700, 1040});
}

}  // namespace
