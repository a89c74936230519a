// korvo-tool ai clubs: one line per club the shot type allows, the player's distance by the power ramp,
// and the exit status of bad arguments.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ai/Expert.h"
#include "shot/Physics.h"

namespace {

namespace fs = std::filesystem;

// The tool runs as a separate process through the shell. Its output goes to a file named by
// process id, so test processes running side by side do not share it, and Run hands back the lines
// with the exit status.
class AiTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "korvo-tool is not built";
        out_ = (fs::temp_directory_path() / ("korvo-ai-" + std::to_string(getpid()) + ".txt")).string();
    }
    void TearDown() override { fs::remove(out_); }
    int Run(const std::string& args, std::vector<std::string>* lines) {
        const int status =
            std::system(("'" + tool_ + "' ai clubs " + args + " >'" + out_ + "' 2>/dev/null").c_str());
        std::ifstream in(out_);
        lines->clear();
        for (std::string l; std::getline(in, l);) lines->push_back(l);
        // A wait status that is no normal exit becomes -1, which equals none of the statuses the
        // tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Rounds the expected distance to two decimals, so a whole printed line can be compared as
    // text.
    static std::string Line(int club, float yards) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d %.2f", club, double(yards));
        return buf;
    }
    const std::string tool_ = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    std::string out_;
};

TEST_F(AiTool, FullSwingDistancesFollowThePowerRamp) {
    const float D = gDrivePowerTable[0][9];
    const float lo = MinClubDistances[0], hi = D + 10.0f * overdriveDistance[0];
    // Without --power the distance lies 78% of the way from lo to hi: a ramp from 100 to 300 would
    // give 256. With --power 110 it reaches hi itself.
    const float mid = lo + 0.78f * (hi - lo);
    std::vector<std::string> lines;
    ASSERT_EQ(Run("", &lines), 0);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], Line(0, mid));
    EXPECT_EQ(lines[24].rfind("24 ", 0), 0u);
    ASSERT_EQ(Run("--power 110", &lines), 0);
    EXPECT_EQ(lines[0], Line(0, hi));
    ASSERT_EQ(Run("--setup 3 --trajectory 1", &lines), 0);
    EXPECT_EQ(lines[0], Line(0, D - 2.0f));
}

TEST_F(AiTool, OnlyTheClubsOfTheTypeAndBadArguments) {
    std::vector<std::string> lines;
    ASSERT_EQ(Run("--type chip", &lines), 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 3), "18 ");
    EXPECT_EQ(lines[1].substr(0, 3), "21 ");
    EXPECT_EQ(lines[2].substr(0, 3), "23 ");
    ASSERT_EQ(Run("--type flop", &lines), 0);
    EXPECT_EQ(lines.size(), 7u);
    for (const char* bad :
         {"--type putt", "--type lob", "--power 128", "--power x", "--setup 256", "--setup -1"}) {
        EXPECT_EQ(Run(bad, &lines), 2) << bad;
        // Run empties the vector before reading, so a line found here was printed by the refused
        // call and not left by an earlier one.
        EXPECT_TRUE(lines.empty()) << bad;
    }
}

}  // namespace

