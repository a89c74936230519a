// korvo-tool coma list and shot simulate: the material list as the loader takes it, and a ball launched
// and stepped by the game's physics with its events, rest line and exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/writers/MaterialListWriter.h"

namespace {

namespace fs = std::filesystem;

class ShotTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-shot-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    int Run(const std::string& args, std::vector<std::string>* lines) {
        const std::string out = (dir_ / "out.txt").string();
        const int status = std::system(("'" + tool_ + "' " + args + " >'" + out + "' 2>/dev/null").c_str());
        std::ifstream in(out);
        lines->clear();
        for (std::string l; std::getline(in, l);) lines->push_back(l);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p.string();
    }
    const std::string tool_ = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    fs::path dir_;
};

TEST_F(ShotTool, ComaListPrintsEveryRecordOrRefusesAShortList) {
    std::vector<MaterialListRecord> list;
    std::string error;
    ASSERT_TRUE(MaterialList_ReadFile(std::string(KORVO_SOURCE_DIR) + "/data/materials.txt", &list, &error)) << error;
    std::vector<std::string> lines;
    ASSERT_EQ(Run("coma list '" + Write("list.bin", MaterialList_Bytes(list)) + "'", &lines), 0);
    ASSERT_EQ(lines.size(), 147u);
    EXPECT_EQ(lines[45], "45 1 0.0199999996 1 0.300000012 0.400000006 0 0.300000012 0.375 0.219999999 60 "
                         "0.100000001 2 0x1");
    list.pop_back();
    EXPECT_EQ(Run("coma list '" + Write("short.bin", MaterialList_Bytes(list)) + "'", &lines), 1);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ShotTool, ShotSimulatePrintsLaunchStepsEventsAndRest) {
    std::vector<std::string> lines;
    ASSERT_EQ(Run("shot simulate --pos 10,20 --velocity 0,3,20", &lines), 0);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "event 10 1");
    EXPECT_EQ(lines[1].rfind("launch 10 0.027055556 20 0 3 20 0 0 0 2", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("step 1 ", 0), 0u) << lines[2];
    EXPECT_EQ(lines.back().rfind("rest ", 0), 0u) << lines.back();
    bool stopEvent = false;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "event 33 1") stopEvent = lines[i + 1].rfind("step ", 0) == 0;
    EXPECT_TRUE(stopEvent) << "the stop event comes before the step that stopped the ball";

    EXPECT_EQ(Run("shot simulate --club 0 --type 1 --power 1 --max-seconds 0.5", &lines), 1);
    EXPECT_EQ(lines.back().rfind("moving ", 0), 0u);
    EXPECT_EQ(Run("shot simulate --pos 1", &lines), 2);
    EXPECT_EQ(Run("shot simulate --ground no-such-file.gcb", &lines), 2);
}

}  // namespace
