// korvo-tool aid trace: the points a flight keeps, the stored tenths, the ribbon vertices, and the
// refusal of a bad line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Run writes the flight to a file, passes its path to the tool and reads back what was printed.
// Both files lie in a directory named by process id, which TearDown removes whole.
class AidTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-aid-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    int Run(const std::string& input, std::vector<std::string>* lines) {
        const std::string in = (dir_ / "in.txt").string(), out = (dir_ / "out.txt").string();
        // The temporary stream closes at the end of this statement, so the input is on disk before
        // the tool starts.
        std::ofstream(in) << input;
        const int status =
            std::system(("'" + tool_ + "' aid trace '" + in + "' >'" + out + "' 2>/dev/null").c_str());
        std::ifstream o(out);
        lines->clear();
        for (std::string l; std::getline(o, l);) lines->push_back(l);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string tool_ = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    fs::path dir_;
};

TEST_F(AidTool, AFlightPrintsItsKeptPointsTheStoredShotAndItsRibbon) {
    std::vector<std::string> lines;
    ASSERT_EQ(Run("# launch\n0 0 0\n1 1 0\n\n2 2 0\n10 10 0\n20 18 0\n40 0 0\n", &lines), 0);
    // The comment and the blank line give no point, and of the six points 10 10 0 and 20 18 0 are
    // dropped. Printed heights are half a unit up. In tenths, 2 2.5 0 is stored as 20 25 0, but
    // the end as 400 0 0, without the half.
    const std::vector<std::string> expected = {"trace 4",
                                               "point 0.0000 0.5000 0.0000",
                                               "point 1.0000 1.5000 0.0000",
                                               "point 2.0000 2.5000 0.0000",
                                               "point 40.0000 0.5000 0.0000",
                                               "stored 0 5 0 20 25 0 400 0 0",
                                               "vertices 88"};
    EXPECT_EQ(lines, expected);
}

// One bad line refuses the whole input, even after a good one: a word for a number, or a fourth
// number.
TEST_F(AidTool, ABadLineIsRefused) {
    std::vector<std::string> lines;
    EXPECT_EQ(Run("0 0 0\n1 two 3\n", &lines), 2);
    EXPECT_EQ(Run("0 0 0 4\n", &lines), 2);
}

}  // namespace
