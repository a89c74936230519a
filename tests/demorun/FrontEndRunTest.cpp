// korvo headless on the sample disc through the front end's movies: an empty save folder reaches the title,
// whose idle time starts the attract demo (and keeps it away while buttons are pressed), and the demo comes
// back to the title; with a settings file the title leads to the main menu, where no demo starts, and play
// now with its quick-play options reaches the round; the main menu draws the same way in two runs, its
// highlighted item with its text, and the round's HUD shows a text. The idle
// time is lowered through KORVO_DEMO_IDLE_SECONDS to keep the runs short; the screens' openings are read
// from the "screen SIGN open" lines of the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <png.h>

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

// A dumped frame as RGBA bytes.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

bool ReadPicture(const fs::path& path, Picture* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
    image.format = PNG_FORMAT_RGBA;
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    out->width = int(image.width);
    out->height = int(image.height);
    return true;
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

    // The highlighted item's text is drawn (the field before play now is chosen): its bar (the circular
    // menu's item, 220 x 34 stage units grown by the menu) holds pixels unlike the bar inside the first
    // line's text box (8, 3)-(212, 17), and none in the bar's right part, where the short text does not
    // reach.
    Picture frame;
    ASSERT_TRUE(ReadPicture(root / "settings0/frames/frame-000395.png", &frame));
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

    // In the round, with the golfer standing idle, the HUD's wind panel (its clip at stage (372, 20), a dark
    // 120 x 40 box; the 448 stage lines fill the frame's height) shows the wind speed in its text box
    // (4, 2)-(114, 16): light pixels left of the wind arrow in the text's rows, none in the rows below.
    Picture round;
    ASSERT_TRUE(ReadPicture(root / "settings0/frames/frame-000880.png", &round));
    const float stageY = float(round.height) / 448.0f;
    auto lightRows = [&](int top, int bottom) {
        int n = 0;
        for (int y = int(float(20 + top) * stageY) + 1; y <= int(float(20 + bottom) * stageY); ++y)
            for (int x = 376; x <= 450; ++x) {
                const uint8_t* p = round.At(x, y);
                n += p[0] + p[1] + p[2] > 450 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(lightRows(2, 16), 15) << "the wind speed is not drawn on the HUD";
    EXPECT_EQ(lightRows(22, 36), 0);
}

}  // namespace
