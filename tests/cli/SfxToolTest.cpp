// korvo-tool sfx build and list: the text form written into a data-stream file and read back through
// the effect module, the values after parsing, a dropped channel, a refused chunk, and bad text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/FourCC.h"
#include "tests/support/ToolRun.h"
#include "tools/writers/GcbWriter.h"

namespace fs = std::filesystem;

namespace {

class SfxTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-sfx-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Text(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p.string();
    }
    int Run(const std::string& args, std::string* out) {
        ToolRun r = RunTool(args);
        *out = std::move(r.out);
        return r.status;
    }

    const std::string tool_ = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    fs::path dir_;
};

TEST_F(SfxTool, BuildThenListShowsTheParsedDefinitions) {
    const std::string src = Text("a.txt",
                                 "# two definitions\n"
                                 "sfx Hello duration 2 radius 0 group 14\n"
                                 "channel type 1 start 0.5 flags 0x10\n"
                                 "template \"hello\" 1.5\n"
                                 "channel type 13\n"
                                 "sfx Mover flags 0x41\n"
                                 "channel type 12\n"
                                 "f32 0 0 0 0 0 0 0 1 1 1\n"
                                 "u32 0\n"
                                 "u16 2 2\n"
                                 "f32 1 1 1\n"
                                 "sfxd rain=raindrop\n");
    const std::string gcb = (dir_ / "a.gcb").string();
    std::string out;
    ASSERT_EQ(Run("sfx build '" + src + "' '" + gcb + "'", &out), 0);
    EXPECT_EQ(Run("sfx list '" + gcb + "'", &out), 0);
    // Radius 0 reads as 1, group 14 as 13, a type beyond the table drops its channel; camera space with
    // camera following adds the no-visibility-test bit.
    EXPECT_EQ(out,
              "sfx \"hello\" flags 0x00000000 duration 2.0000 radius 1.0000 group 13 channels 2\n"
              "  channel 0 type 1 start 0.5000 flags 0x00000010\n"
              "  channel 1 dropped\n"
              "sfx \"mover\" flags 0x00000045 duration 0.0000 radius 1.0000 group 0 channels 1\n"
              "  channel 0 type 12 start 0.0000 flags 0x00000000\n"
              "2 definitions\n");
}

TEST_F(SfxTool, PlayRunsTheTimeLineFrameByFrame) {
    const std::string src = Text("p.txt",
                                 "sfx Hello duration 1\n"
                                 "channel type 1 start 0.1\n"
                                 "template \"hello\" 0.5\n"
                                 "channel type 12\n"
                                 "motion amplitude 1 0 1 waves 2 0 periods 1 1 1\n");
    const std::string gcb = (dir_ / "p.gcb").string();
    std::string out;
    ASSERT_EQ(Run("sfx build '" + src + "' '" + gcb + "'", &out), 0);
    ASSERT_EQ(Run("sfx play --frames 40 --dt 0.02 --at 1,2,3 '" + gcb + "' Hello", &out), 0);
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(out.substr(at, nl - at));
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines[0], "1 1 1 0") << "the motion starts at once";
    EXPECT_EQ(lines[9], "10 1 2 0") << "the template joins after 0.1 seconds";
    EXPECT_EQ(lines[39], "40 1 1 0") << "and leaves after its half second";
    // An unknown name, or one too long to hash, fails.
    EXPECT_EQ(Run("sfx play '" + gcb + "' Nope", &out), 1);
}

TEST_F(SfxTool, ARefusedChunkFailsTheList) {
    // Three channels declared in a body with room for none.
    gcb::ClientChunk c;
    c.id = FourCC("sfx ");
    c.data.assign(88, 0);
    c.data[75] = 3;
    gcb::GcbWriter w;
    w.AddChunk(c);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(w.Write(&bytes, &error)) << error;
    const fs::path p = dir_ / "bad.gcb";
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::string out;
    EXPECT_EQ(Run("sfx list '" + p.string() + "'", &out), 1);
    EXPECT_EQ(out, "0 definitions\n");
}

TEST_F(SfxTool, BadTextIsRefusedWithoutAFile) {
    // The text form's refusals are tested on the writer (tests/sfx); here the tool's answer to one.
    const std::string gcb = (dir_ / "x.gcb").string();
    std::string out;
    const std::string src = Text("bad.txt", "sfx A\nchannel type one\n");
    EXPECT_EQ(Run("sfx build '" + src + "' '" + gcb + "'", &out), 1);
    EXPECT_FALSE(fs::exists(gcb));
}

}  // namespace
