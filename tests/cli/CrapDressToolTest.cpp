// korvo-tool crap dress: the sample disc's created golfers dressed through the part loader (a cap
// streamed, taken off at once, put on again as a group), items that never stream, refused arguments and
// a golfer that never arrives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ToolRun.h"
#include "tools/writers/SampleDisc.h"

namespace fs = std::filesystem;

namespace {

class CrapDressTool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) return;
        root_ = fs::temp_directory_path() / ("korvo-dress-" + std::to_string(getpid()));
        fs::remove_all(root_);
        std::string error;
        built_ = SampleDisc_Build(std::string(KORVO_SOURCE_DIR) + "/data", (root_ / "disc").string(), &error);
        if (!built_) ADD_FAILURE() << error;
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }
    void SetUp() override {
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
        ASSERT_TRUE(built_);
    }
    static std::string Disc() { return " --disc '" + (root_ / "disc").string() + "' "; }
    static std::vector<std::string> Lines(const std::string& out) {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    static fs::path root_;
    static bool built_;
};
fs::path CrapDressTool::root_;
bool CrapDressTool::built_ = false;

TEST_F(CrapDressTool, TheCapStreamsComesOffAtOnceAndGoesBackOnAsAGroup) {
    // The range cap is category 0, subcategory index 1 ("Caps" after the all-items entry), entry 0;
    // category 17 is a logo, which never streams.
    for (const char* model : {"23", "24"}) {
        SCOPED_TRACE(model);
        const ToolRun r =
            RunTool("crap dress" + Disc() + "--model " + model + " +0,1,0 -0,1,0 =0,1,0 go go +17,0,1 =0,1,999");
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> lines = Lines(r.out);
        ASSERT_GE(lines.size(), 8u) << r.out;
        const std::vector<std::string> requests(lines.begin(), lines.begin() + 7);
        EXPECT_EQ(requests, (std::vector<std::string>{"request +0,1,0 0", "request -0,1,0 7", "request =0,1,0 0",
                                                      "request go 0", "request go 6", "request +17,0,1 4",
                                                      "request =0,1,999 6"}))
            << "streamed; nothing to stream (applied at once); grouped; started; an empty group; a logo; no item";
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines.back(), m, std::regex("streamed ([0-9]+)")));
        EXPECT_GT(std::stoi(m[1]), 0) << "the golfer's parts and the cap were read";
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.end() - 1), (std::vector<std::string>{"slot 0 0"}))
            << "the cap (record 0) is worn in wear slot 0 after the group, and nothing else";
    }
}

TEST_F(CrapDressTool, RefusesBadArgumentsAndFailsWithoutTheGolfer) {
    for (const char* args : {"", "+0,1", "+0,1,0,2", "x", "+0,1,0 --model 25", "*0,1,0", "+40,0,0"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(RunTool(std::string("crap dress ") + args).status, 2);
    }
    // A disc without the model's front-end body: the golfer never becomes ready.
    const fs::path lacking = root_ / "lacking";
    fs::copy(root_ / "disc", lacking, fs::copy_options::recursive);
    fs::remove(lacking / "data/Char/FEChars/24charfe.gcb");
    const ToolRun r = RunTool("crap dress --disc '" + lacking.string() + "' +0,1,0");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

}  // namespace
