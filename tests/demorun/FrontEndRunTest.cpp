// korvo headless on the sample disc through the front end's movies: an empty save folder reaches the title,
// whose idle time starts the attract demo (and keeps it away while buttons are pressed), and the demo comes
// back to the title; with a settings file the title leads to the main menu, where no demo starts, and play
// now with its quick-play options reaches the round; the main menu draws the same way in two runs. The idle
// time is lowered through KORVO_DEMO_IDLE_SECONDS to keep the runs short; the screens' openings are read
// from the "screen SIGN open" lines of the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/writers/SampleDisc.h"

namespace {

namespace fs = std::filesystem;

int Shell(const std::string& cmd, std::string* out) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An input script: each press holds the button for five fields.
std::string Presses(const std::vector<std::pair<int, const char*>>& presses) {
    std::string s;
    for (const auto& [frame, button] : presses)
        s += "frame " + std::to_string(frame) + "\nsample 0 buttons=" + button + "\nframe " +
             std::to_string(frame + 5) + "\nsample 0 buttons=none\n";
    return s;
}

// Where in the log a line starts (from `from` on), or npos.
size_t Find(const std::string& log, const std::string& line, size_t from = 0) {
    return from == std::string::npos ? std::string::npos : log.find("korvo: " + line + "\n", from);
}

class FrontEndRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = fs::temp_directory_path() / ("korvo_ferun_" + std::to_string(::getpid()));
        fs::remove_all(root);
        std::string error;
        built = SampleDisc_Build(std::string(KORVO_SOURCE_DIR) + "/data", (root / "disc").string(), &error);
        if (!built) buildError = error;
    }
    static void TearDownTestSuite() { fs::remove_all(root); }
    void SetUp() override { ASSERT_TRUE(built) << buildError; }

    // The korvo command of a run in DIR (its own save folder and input script).
    static std::string Command(const fs::path& dir, const std::string& input, int frames, float idleSeconds,
                               bool dump) {
        fs::create_directories(dir);
        std::ofstream(dir / "input.txt") << input;
        std::string cmd = "KORVO_DEMO_IDLE_SECONDS=" + std::to_string(idleSeconds) + " " +
                          std::string(KORVO_BINARY_DIR) + "/korvo --headless --verbose --disc " +
                          (root / "disc").string() + " --save " + (dir / "save").string() + " --input " +
                          (dir / "input.txt").string() + " --frames " + std::to_string(frames);
        if (dump) cmd += " --dump-frames " + (dir / "frames").string();
        return cmd;
    }
    // A settings file in DIR's save folder, written by the game's save machine as the tool runs it.
    static void WriteSettings(const fs::path& dir) {
        std::string out;
        ASSERT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool save run " + (dir / "save").string() +
                            " 10004 --answers 0",
                        &out),
                  0)
            << out;
        out.clear();
        ASSERT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool save list " + (dir / "save").string(), &out), 0);
        ASSERT_NE(out.find("Korvo08 131072 ok"), std::string::npos) << out;
    }

    static inline fs::path root;
    static inline bool built = false;
    static inline std::string buildError;
};

// The first press ends the start-up's strap notice; the title opens after the front end's first checks.
// Idle there (one second here) starts the attract demo; a press after the demo's first two seconds ends it
// and the front end comes back to the title, which arms the idle time again.
TEST_F(FrontEndRun, AnEmptySaveFolderReachesTheTitleWhoseIdleTimeStartsTheDemoThatComesBack) {
    const fs::path dir = root / "empty";
    std::string log;
    // A held from field 5 ends the strap notice at once; A held again twice well into the demo ends it.
    const std::string input = "frame 5\nsample 0 buttons=a\nframe 100\nsample 0 buttons=none\n"
                              "frame 600\nsample 0 buttons=a\nframe 660\nsample 0 buttons=none\n"
                              "frame 800\nsample 0 buttons=a\nframe 860\nsample 0 buttons=none\n";
    ASSERT_EQ(Shell(Command(dir, input, 1000, 1.0f, false), &log), 0) << log;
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
    std::vector<std::pair<int, const char*>> presses = {{5, "a"}};
    for (int frame = 100; frame < 1000; frame += 75) presses.push_back({frame, "up"});
    std::string log;
    ASSERT_EQ(Shell(Command(dir, Presses(presses), 700, 2.0f, false), &log), 0) << log;
    const size_t title = Find(log, "screen titl open");
    ASSERT_NE(title, std::string::npos) << log;
    EXPECT_EQ(log.find("top-level mode 4 ", title), std::string::npos) << log;
}

// With a settings file the title's press leads to the main menu and its circular menu, where more than the
// two idle seconds of the title start no demo; play now opens the quick-play options, and accepting them loads the round on the
// sample course. Two runs draw the main menu the same way.
TEST_F(FrontEndRun, WithSettingsTheTitleLeadsToTheMainMenuAndPlayNowReachesTheRound) {
    // The strap notice, the title's idle time kept short of two seconds, the title, play now, accept.
    const std::string input =
        Presses({{150, "a"}, {250, "a"}, {300, "up"}, {350, "up"}, {400, "a"}, {600, "a"}, {700, "a"}});
    std::string both;
    for (int run = 0; run < 2; ++run) {
        const fs::path dir = root / ("settings" + std::to_string(run));
        WriteSettings(dir);
        both += "(" + Command(dir, input, 1000, 2.0f, true) + " > " + (dir / "log.txt").string() +
                " 2>&1; echo $? > " + (dir / "status.txt").string() + ") & ";
    }
    std::string out;
    ASSERT_EQ(Shell(both + "wait", &out), 0) << out;
    std::string logs[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path dir = root / ("settings" + std::to_string(run));
        int code = -1;
        std::ifstream(dir / "status.txt") >> code;
        std::ifstream in(dir / "log.txt");
        logs[run].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_EQ(code, 0) << logs[run];
    }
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
    auto read = [](const fs::path& png) {
        std::ifstream in(png, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const auto menu0 = read(root / "settings0/frames/frame-000500.png");
    const auto title0 = read(root / "settings0/frames/frame-000300.png");
    ASSERT_FALSE(menu0.empty());
    EXPECT_TRUE(menu0 == read(root / "settings1/frames/frame-000500.png")) << "the main menu differs between runs";
    EXPECT_FALSE(menu0 == title0);
}

}  // namespace
