// korvo-tool disc layout: the entries of a layout file as the game keeps them, a short file, a missing
// one and a bad command line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ToolRun.h"
#include "tools/writers/DiscLayoutWriter.h"

namespace fs = std::filesystem;

namespace {

// Builds small layout files with the writer, runs the tool on them and compares its exit status
// and text. A file holds two lists; the output numbers them 1 and 2, numbers their entries from 0
// and ends with the entry count of both. A test works in a folder that is made before it and
// removed after it.
class DiscLayoutTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-layout-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::vector<uint8_t>& bytes) {
        const fs::path p = dir_ / "d_layout.bin";
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p.string();
    }
    fs::path dir_;
};

TEST_F(DiscLayoutTool, PrintsEachEntryStrippedAndQuotedThenTheCounts) {
    const std::string file = Write(disclayout::Build({"data\\_ASHB\\*", "say \"hi\"!"}, {"data\\two\\?"}));
    const ToolRun r = RunTool("disc layout " + file);
    EXPECT_EQ(r.status, 0);
    // An entry loses its last character and then a backslash left at its end: the first one drops
    // \* but the second drops just the exclamation mark. Quotes and backslashes that remain are
    // printed escaped.
    EXPECT_EQ(r.out, "1 0 \"data\\\\_ASHB\"\n1 1 \"say \\\"hi\\\"\"\n2 0 \"data\\\\two\"\n2 1 entries\n");
}

TEST_F(DiscLayoutTool, ShortMissingAndBadCommandLines) {
    std::vector<uint8_t> bytes = disclayout::Build({"ab", "cd"}, {});
    // The missing byte cuts into cd, so that entry is neither listed nor counted, while ab before
    // it still is.
    bytes.resize(bytes.size() - 1);
    ToolRun r = RunTool("disc layout " + Write(bytes));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "1 0 \"a\"\n1 0 entries\n");
    EXPECT_EQ(RunTool("disc layout " + Write({1, 0, 0})).status, 1);
    EXPECT_EQ(RunTool("disc layout " + (dir_ / "missing.bin").string()).status, 1);
    EXPECT_EQ(RunTool("disc layout").status, 2);
}

}  // namespace
