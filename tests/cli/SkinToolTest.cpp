// korvo-tool skin: the listing of the writers' golfer, a refused image and an image emptied by its
// version.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/writers/SkinWriter.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string out;
};

Result RunTool(const std::string& args) {
    const std::string cmd = "'" + std::string(KORVO_BINARY_DIR) + "/korvo-tool' " + args + " 2>/dev/null";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class SkinTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-skin-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::vector<uint8_t>& b) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return "'" + p.string() + "'";
    }
    fs::path dir_;
};

TEST_F(SkinTool, ShowListsTheFlag) {
    const Result r = RunTool("skin show " + Write("flag.skn", skinw::WriteSkin(skinw::FlagSkin())));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "skin 5 2 2 1\n"
              "model 10.2 3 7 3 3 0 0 0\n"
              "part 0 \"pole\" 1\n"
              "state 0 0 \"on\" 1 0\n"
              "part 1 \"cloth\" 1\n"
              "state 1 0 \"on\" 1 0\n"
              "part 2 \"shadow\" 1\n"
              "state 2 0 \"on\" 1 0\n"
              "material 0 \"pole\" -1 0x0\n"
              "material 1 \"cloth\" -1 0x0\n"
              "material 2 \"shadow\" -1 0x1\n");
}

TEST_F(SkinTool, RefusedAndEmptiedImagesExitOne) {
    std::vector<uint8_t> bad = skinw::WriteSkin(skinw::FlagSkin());
    bad[20] = 200;  // 200 bones
    EXPECT_EQ(RunTool("skin show " + Write("bad.skn", bad)).status, 1);
    skinw::Skin old = skinw::FlagSkin();
    old.major = 4;
    const Result r = RunTool("skin show " + Write("old.skn", skinw::WriteSkin(old)));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "skin 5 0 0 0\nmodel none\n");
    EXPECT_EQ(RunTool("skin show").status, 2);
}

}  // namespace
