// korvo-tool sound session and sound emitter end to end: a manifest becomes a data-stream file and a
// stream file, and one emitter of it plays through the game's loader and the driver.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct Ran {
    int status;
    std::string out;
};

class AudioTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-audtool-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "bank.txt") << "patch\ntimbre sine:440:0.2\npatch\ntimbre sine:660:0.2\n";
        std::ofstream(dir_ / "global.txt") << "template BALL flags=1 max=50\n"
                                              "track flags=0x4 slots=2 instrument=0x51\n"
                                              "cmd 0 0 0 0 2 0 100\n"
                                              "cmd 0 0 1 15 2 1 80\n"
                                              "cmd 0 0 2 30 1 0 0\n"
                                              "template MUSIC\n"
                                              "track flags=0x58 submix=15\n"
                                              "instrument 0x51 0\n"
                                              "bank bank.bnk\n"
                                              "playlist\nplaylist\nstream sine:330:0.5\n";
        std::ofstream(dir_ / "local.txt") << "level local\ntemplate HOLE\ntrack flags=0x1 instrument=0x52\n"
                                             "cmd 0 0 0 0 2 0 0\ncmd 0 0 1 0 2 1 127\n"
                                             "instrument 0x52 0\nbank bank.bnk\n";
    }
    void TearDown() override { fs::remove_all(dir_); }
    Ran Run(const std::string& args) {
        const std::string cmd = "cd '" + dir_.string() + "' && '" + tool_ + "' " + args + " >out.txt 2>err.txt";
        const int status = std::system(cmd.c_str());
        std::ifstream f(dir_ / "out.txt");
        std::stringstream ss;
        ss << f.rdbuf();
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ss.str()};
    }
    const std::string tool_ = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    fs::path dir_;
};

TEST_F(AudioTool, AnEmitterPlaysItsKeyOnsAndAStreamAndReportsItsEnd) {
    ASSERT_EQ(Run("sound bank bank.txt bank.bnk").status, 0);
    ASSERT_EQ(Run("sound session global.txt global.gcb").status, 0);
    ASSERT_EQ(Run("sound session local.txt local.gcb").status, 0);
    EXPECT_TRUE(fs::exists(dir_ / "Data/Misc/AudioStm.ast"));
    Ran r = Run("sound emitter global.gcb BALL ball.wav --on --seconds 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0 keyon 0 0 12800\n15 keyon 0 1 10240\nframes 60\n");
    r = Run("sound emitter global.gcb MUSIC music.wav --request 0,1,0 --on");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("stream 0 1 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("end 0\n"), std::string::npos) << r.out;
    EXPECT_GT(fs::file_size(dir_ / "music.wav"), 44u);
    // A hole's template from the local file, fired by a step (the step at position 0 has velocity 0).
    r = Run("sound emitter global.gcb HOLE hole.wav --local local.gcb --step 1 --seconds 0.5");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0 keyon 0 1 16256\nframes 30\n");
    EXPECT_EQ(Run("sound emitter global.gcb HOLE hole.wav --local local.gcb --step 0 --seconds 0.5").status, 1);
    EXPECT_EQ(Run("sound emitter global.gcb NOBODY n.wav").status, 1);
    EXPECT_EQ(Run("sound emitter global.gcb BALL b.wav --at 1,2").status, 2);
    EXPECT_EQ(Run("sound emitter global.gcb BALL b.wav --track 8").status, 2);
}

}  // namespace
