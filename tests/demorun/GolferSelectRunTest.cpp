// korvo headless on the sample disc through the golfer-selection screens, driven by the remote's buttons and
// its pointer: stroke play from the main menu's game modes asks for the number of golfers, character select
// takes one human and one computer golfer (the pointer moves the remote to the second panel), course select
// and its options lead to hole select, where three holes are ticked, and the round starts. Two runs of the
// same script draw the same frames. The screens' openings are read from the "screen SIGN open" lines of the
// log, the players from the "setup player" lines character select writes as it commits.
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

// The stroke-play run ends a little after the round is up.
constexpr int kStrokeFrames = 1900;

int Shell(const std::string& cmd, std::string* out) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One step of an input script: a button held for five fields, or (button "P") the pointer set to `pointer`
// ("X,Y" or "none") from that field on.
struct Step {
    int frame;
    const char* button;
    const char* pointer = nullptr;
};

std::string Script(const std::vector<Step>& steps) {
    std::string s;
    for (const Step& st : steps) {
        if (st.pointer != nullptr) {
            s += "frame " + std::to_string(st.frame) + "\nsample 0 pointer=" + st.pointer + "\n";
            continue;
        }
        s += "frame " + std::to_string(st.frame) + "\nsample 0 buttons=" + st.button + "\nframe " +
             std::to_string(st.frame + 5) + "\nsample 0 buttons=none\n";
    }
    return s;
}

// Where in the log a line starts (from `from` on), or npos.
size_t Find(const std::string& log, const std::string& line, size_t from = 0) {
    return from == std::string::npos ? std::string::npos : log.find("korvo: " + line + "\n", from);
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GolferSelectRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = fs::temp_directory_path() / ("korvo_gsrun_" + std::to_string(::getpid()));
        fs::remove_all(root);
        std::string error;
        built = SampleDisc_Build(std::string(KORVO_SOURCE_DIR) + "/data", (root / "disc").string(), &error);
        if (!built) buildError = error;
    }
    static void TearDownTestSuite() { fs::remove_all(root); }
    void SetUp() override { ASSERT_TRUE(built) << buildError; }

    // A save folder in DIR with the settings file and, with a name, one profile in slot 0, written by the
    // game's save machine as the tool runs it.
    static void WriteSave(const fs::path& dir, const std::string& profile) {
        fs::create_directories(dir);
        const std::string tool = std::string(KORVO_BINARY_DIR) + "/korvo-tool save run " + (dir / "save").string();
        std::string out;
        ASSERT_EQ(Shell(tool + " 10004 --answers 0", &out), 0) << out;
        if (!profile.empty()) {
            out.clear();
            ASSERT_EQ(Shell(tool + " 10001 --user 0 --name " + profile + " --answers 0", &out), 0) << out;
        }
    }

    // Runs the script twice at once (runs "NAME0" and "NAME1", each with its own save folder) with frames
    // dumped, and answers both logs.
    static void RunTwice(const std::string& name, const std::string& profile, const std::vector<Step>& steps,
                         int frames, std::string logs[2]) {
        std::string both;
        for (int run = 0; run < 2; ++run) {
            const fs::path dir = root / (name + std::to_string(run));
            WriteSave(dir, profile);
            std::ofstream(dir / "input.txt") << Script(steps);
            const std::string cmd = "KORVO_DEMO_IDLE_SECONDS=2 " + std::string(KORVO_BINARY_DIR) +
                                    "/korvo --headless --verbose --disc " + (root / "disc").string() + " --save " +
                                    (dir / "save").string() + " --input " + (dir / "input.txt").string() +
                                    " --frames " + std::to_string(frames) + " --dump-frames " +
                                    (dir / "frames").string();
            both += "(" + cmd + " > " + (dir / "log.txt").string() + " 2>&1; echo $? > " +
                    (dir / "status.txt").string() + ") & ";
        }
        std::string out;
        ASSERT_EQ(Shell(both + "wait", &out), 0) << out;
        for (int run = 0; run < 2; ++run) {
            const fs::path dir = root / (name + std::to_string(run));
            int code = -1;
            std::ifstream(dir / "status.txt") >> code;
            std::ifstream in(dir / "log.txt");
            logs[run].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            ASSERT_EQ(code, 0) << logs[run];
        }
    }

    static inline fs::path root;
    static inline bool built = false;
    static inline std::string buildError;
};

// Stroke play: the strap notice and the title, the main menu's game modes, stroke; two golfers on the
// golfer-count row (RIGHT, A). Character select, first panel: A takes the panel, the golfer, the controller
// and the ready mark; the pointer on the right half moves the remote to the second panel, which takes the
// next golfer (RIGHT), the computer as its controller (LEFT from the remote) and its ready mark; A with
// every panel ready commits. Course select takes the first course; its options set the holes to a choice
// (LEFT, A), and hole select ticks holes 1, 2 and 3 (B, DOWN) before A starts the round.
TEST_F(GolferSelectRun, StrokePlayPicksTwoGolfersOneComputerAndThreeHolesIntoTheRound) {
    const std::vector<Step> steps = {
        {150, "a"},  {250, "a"},  {350, "down"}, {400, "a"},  {500, "a"},                    // to stroke play
        {600, "right"}, {650, "a"},                                                         // two golfers
        {750, "a"},  {790, "a"},  {830, "a"},  {870, "a"},                                  // first panel
        {905, "", "0.5,0"}, {940, "", "none"},                                              // pointer: panel 2
        {950, "a"},  {990, "right"}, {1030, "a"}, {1070, "left"}, {1110, "a"}, {1150, "a"}, // second panel
        {1190, "a"},                                                                        // commit
        {1300, "a"}, {1400, "left"}, {1450, "a"},                                           // course, holes
        {1550, "b"}, {1600, "down"}, {1650, "b"}, {1700, "down"}, {1750, "b"}, {1800, "a"}, // three holes
    };
    std::string logs[2];
    RunTwice("stroke", "", steps, kStrokeFrames, logs);
    const std::string& log = logs[0];
    const size_t menu = Find(log, "screen MMnu open");
    const size_t count = Find(log, "screen numG open", menu);
    const size_t chars = Find(log, "screen char open", count);
    ASSERT_NE(chars, std::string::npos) << log;
    // One human golfer on the remote, one computer golfer with the next golfer of the list.
    const size_t human = Find(log, "setup player 0 golfer 0 controller 0 cpu 0 shirt 0", chars);
    const size_t computer = Find(log, "setup player 1 golfer 1 controller 9 cpu 1 shirt 0", human);
    ASSERT_NE(computer, std::string::npos) << log;
    EXPECT_EQ(Find(log, "setup player 2", chars), std::string::npos) << "two golfers only\n" << log;
    const size_t courses = Find(log, "screen csel open", computer);
    const size_t options = Find(log, "screen mtgl open", courses);
    const size_t holes = Find(log, "screen hsel open", options);
    ASSERT_NE(holes, std::string::npos) << log;
    EXPECT_NE(log.find("top-level mode 6 ", holes), std::string::npos) << log;
    EXPECT_NE(Find(logs[1], "setup player 1 golfer 1 controller 9 cpu 1 shirt 0"), std::string::npos)
        << "the repeat run commits the same players\n" << logs[1];

    // Character select with both panels up, and hole select with its ticks: the same in both runs.
    for (const char* frame : {"frame-001100.png", "frame-001600.png"}) {
        const auto first = ReadFile(root / "stroke0/frames" / frame);
        ASSERT_FALSE(first.empty()) << frame;
        EXPECT_TRUE(first == ReadFile(root / "stroke1/frames" / frame)) << frame << " differs between runs";
    }
}

}  // namespace
