// korvo-tool cras: the defaults' image and listing, editor changes applied in order, refused triples
// and bad files leaving the file as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ToolRun.h"

namespace fs = std::filesystem;

namespace {

class CrasTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-cras-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "swing.bin").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::vector<uint8_t> Bytes() const {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir_;
    std::string file_;
};

const char* const kDefaults =
    "mode 0\ntype 0\ntop 0.8500\n"
    "key 0 time 0.0000 knee 0.0000 pct 0 50 50 50 50 arm 0.0000 0.0000 0.0000 1.0000 spine 0.0000 0.0000 0.0000 "
    "1.0000 hand 0.0000 0.0000 0.0000 1.0000\n";

TEST_F(CrasTool, InitWritesTheDefaultsAndShowListsThem) {
    ASSERT_EQ(RunTool("cras init '" + file_ + "'").status, 0);
    const std::vector<uint8_t> b = Bytes();
    ASSERT_EQ(b.size(), 496u);
    EXPECT_EQ(b[4], 0x3F);  // 0.85f = 0x3F59999A, big-endian
    EXPECT_EQ(b[7], 0x9A);
    const ToolRun show = RunTool("cras show '" + file_ + "'");
    ASSERT_EQ(show.status, 0);
    EXPECT_EQ(show.out.substr(0, std::string(kDefaults).size()), kDefaults);
    EXPECT_NE(show.out.find("key 5 time 3.0000 knee 0.0000 pct 0 50 50 50 50"), std::string::npos);
}

TEST_F(CrasTool, SetAppliesEachTripleInOrder) {
    ASSERT_EQ(RunTool("cras init '" + file_ + "'").status, 0);
    // Top fraction from 100 %, knee flex at the downswing and (editor 4) the follow-through with the
    // impact's average, arm and spine at 0 % (40 degrees of spine turn), a posture at the top (ignored).
    const ToolRun r = RunTool("cras set '" + file_ + "' 2 4 100 3 0 30 4 0 55 1 2 0 2 1 10");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("top 1.0000\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("key 3 time 1.7500 knee -0.0300 pct 30 50 50 50 50"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("key 4 time 2.0000 knee -0.0420 pct 42 50 50 50 50"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("key 5 time 3.0000 knee -0.0550 pct 55 50 50 50 50"), std::string::npos) << r.out;
    // 0 % turns the arm 20 degrees about y and the spine 40 about z; a rotation by t has the vector part
    // sin(-t/2) on its axis: -sin(10), cos(10) and -sin(20), cos(20).
    EXPECT_NE(r.out.find("key 1 time 0.5000 knee 0.0000 pct 0 50 0 50 50 arm 0.0000 -0.1736 0.0000 0.9848 "
                         "spine 0.0000 0.0000 -0.3420 0.9397"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("key 2 time 1.0000 knee 0.0000 pct 0 50 50 50 100"), std::string::npos) << r.out;
    EXPECT_EQ(RunTool("cras show '" + file_ + "'").out, r.out) << "the file holds what was printed";
}

TEST_F(CrasTool, RefusalsAndBadFilesWriteNothing) {
    ASSERT_EQ(RunTool("cras init '" + file_ + "'").status, 0);
    const std::vector<uint8_t> before = Bytes();
    EXPECT_EQ(RunTool("cras set '" + file_ + "' 1 0 20 5 0 10").status, 1) << "position 5";
    EXPECT_EQ(RunTool("cras set '" + file_ + "' 1 0 20 1 5 10").status, 1) << "kind 5";
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(RunTool("cras set '" + file_ + "' 1 0").status, 2);
    EXPECT_EQ(RunTool("cras set '" + file_ + "' 1 0 x").status, 2);
    EXPECT_EQ(RunTool("cras frob '" + file_ + "'").status, 2);
    EXPECT_EQ(RunTool("cras").status, 2);
    // A float that is not finite fails the check; a file of another size is a usage error.
    std::vector<uint8_t> bad = before;
    bad[8 + 68] = 0x7F;
    bad[8 + 69] = 0xC0;
    std::ofstream(file_, std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), std::streamsize(bad.size()));
    EXPECT_EQ(RunTool("cras show '" + file_ + "'").status, 1);
    EXPECT_EQ(RunTool("cras set '" + file_ + "' 1 0 20").status, 1);
    EXPECT_EQ(Bytes(), bad);
    std::ofstream(file_, std::ios::binary).write("abc", 3);
    EXPECT_EQ(RunTool("cras show '" + file_ + "'").status, 2);
    EXPECT_EQ(RunTool("cras show '" + (dir_ / "missing").string() + "'").status, 2);
}

}  // namespace
