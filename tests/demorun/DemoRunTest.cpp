// korvo headless on the sample disc with its holes' files taken away: after 45 idle seconds on the title
// screen the attract demo starts, loads its hole (naming the missing hole file), ends on a button press
// once it has run 2 seconds, restores the options and returns to the front end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/writers/SampleDisc.h"

namespace {

namespace fs = std::filesystem;

int Korvo(const std::string& args, std::string* out) {
    const std::string cmd = std::string(KORVO_BINARY_DIR) + "/korvo --headless " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DemoRun, IdleFrontEndPlaysTheDemoAndAButtonPressEndsIt) {
    const fs::path root = fs::temp_directory_path() / ("korvo_demo_" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(std::string(KORVO_SOURCE_DIR) + "/data", (root / "disc").string(), &error)) << error;
    for (const auto& e : fs::directory_iterator(root / "disc/data/_ASHB"))
        if (e.path().filename().string().rfind("HOLE_", 0) == 0) fs::remove_all(e.path());
    // A press ends the strap notice; then nothing until well into the demo, where A is held.
    std::ofstream(root / "input.txt")
        << "frame 5\nsample 0 buttons=a\nframe 100\nsample 0 buttons=none\n"
           "frame 2700\nsample 0 buttons=a\nframe 2900\nsample 0 buttons=none\n";
    std::string out;
    const int status = Korvo("--disc " + (root / "disc").string() + " --save " + (root / "save").string() + " --input " +
                                 (root / "input.txt").string() + " --frames 2950 --verbose",
                             &out);
    fs::remove_all(root);
    EXPECT_EQ(status, 0) << out;
    const size_t fe = out.find("top-level mode 3");
    const size_t setup = out.find("top-level mode 4", fe);
    const size_t load = out.find("top-level mode 5", setup);
    const size_t play = out.find("top-level mode 6", load);
    const size_t exitHole = out.find("top-level mode 7", play);
    const size_t shutdown = out.find("top-level mode 8", exitHole);
    const size_t feAgain = out.find("top-level mode 3", shutdown);
    ASSERT_NE(feAgain, std::string::npos) << out;
    EXPECT_NE(out.find("HOLE_", load), std::string::npos) << out;  // the missing hole file is named
    EXPECT_EQ(out.find("top-level mode 5", exitHole), std::string::npos) << out;  // no next hole
}

// The commentary and crowd lines of a log, in order: what the reactions chose and what the audio played.
std::string CommentaryLines(const std::string& log) {
    std::string out;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.find("sitdev comment") != std::string::npos || line.find("Gaud_StartComment") != std::string::npos ||
            line.find("Gaud_InitCrowdReactionSound") != std::string::npos)
            out += line + "\n";
        start = end + 1;
    }
    return out;
}

// The attract demo's round on the sample disc is commented: the reaction script picks lines for the
// hole's start and the shots, the commentary plays each of them, and two runs pick and play the same.
// The flag holder in the cup waves: the hole's wind starts its clip from its own library.
TEST(DemoRun, TheDemoRoundIsCommentedTheSameEveryRun) {
    const fs::path root = fs::temp_directory_path() / ("korvo_demotalk_" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(std::string(KORVO_SOURCE_DIR) + "/data", (root / "disc").string(), &error)) << error;
    std::ofstream(root / "input.txt") << "frame 5\nsample 0 buttons=a\nframe 100\nsample 0 buttons=none\n";
    std::string cmd = "(";
    for (const char* run : {"a", "b"})
        cmd += "KORVO_DEMO_IDLE_SECONDS=1 " + std::string(KORVO_BINARY_DIR) + "/korvo --headless --disc " +
               (root / "disc").string() + " --save " + (root / run).string() + " --input " +
               (root / "input.txt").string() + " --frames 3600 --verbose > " + (root / run).string() + ".log 2>&1 & ";
    cmd += "wait)";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string logs[2];
    for (int i = 0; i < 2; ++i) {
        std::ifstream in(root / (i == 0 ? "a.log" : "b.log"));
        logs[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove_all(root);
    const std::string lines = CommentaryLines(logs[0]);
    ASSERT_NE(logs[0].find("top-level mode 6"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("flag: plays flagcalm", logs[0].find("top-level mode 5")), std::string::npos)
        << logs[0];
    EXPECT_EQ(lines, CommentaryLines(logs[1]));
    // Every chosen line is played, and more than one situation is commented.
    int chosen = 0;
    for (size_t p = lines.find("sitdev comment "); p != std::string::npos; p = lines.find("sitdev comment ", p + 1)) {
        if (lines.compare(lines.find(' ', p + 15), 8, " chosen ") != 0) continue;  // a line held for later
        const int id = std::atoi(lines.c_str() + p + 15);
        EXPECT_NE(lines.find("Gaud_StartComment 0 " + std::to_string(id) + " ", p), std::string::npos) << lines;
        ++chosen;
    }
    EXPECT_GE(chosen, 2) << lines;
}

}  // namespace
