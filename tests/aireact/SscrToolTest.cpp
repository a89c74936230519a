// korvo-tool sscr: list and match on writer-made stream files, and the exit status of a refused script
// and of bad arguments.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/FourCC.h"
#include "tests/support/ToolRun.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/SscrWriter.h"

namespace fs = std::filesystem;

namespace {

class SscrTool : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here returns before dir_ is set and keeps the test body from running.
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
        // The process id keeps test processes that run at the same time from sharing, and
        // deleting, one directory.
        dir_ = fs::temp_directory_path() / ("korvo-sscr-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Wraps the block as the sole client chunk of a stream file and returns its path in single
    // quotes, ready to paste into a command string. The file name is fixed, so a second call in
    // one test replaces the first file.
    std::string Write(const std::vector<uint8_t>& block) {
        gcb::GcbWriter w;
        gcb::ClientChunk c;
        c.id = FourCC("sscr");
        c.data = block;
        w.AddChunk(c);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(w.Write(&bytes, &error)) << error;
        const fs::path p = dir_ / "s.gcb";
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the tool runs.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::string quoted = "'";
        quoted += p.string();
        quoted += '\'';
        return quoted;
    }
    fs::path dir_;
};

writers::SscrScript Script() {
    writers::SscrScript s;
    s.announcers.assign(8, 0);
    writers::SscrAction a;
    a.kind = 0x81;
    a.entries = {3, 4};
    s.actions.push_back(a);
    // r is reused for all three records, so each keeps actions = {0}; situation and conditions are
    // set anew each time.
    writers::SscrSituation r;
    r.situation = 8;
    r.actions = {0};
    r.conditions = {{2, 4, 0}};  // a signed lie below 0
    s.situations.push_back(r);
    r.situation = 0;
    r.conditions = {{17, 3, 300}, {57, 4, 50}};  // a wrapping break angle
    s.situations.push_back(r);
    r.situation = 9;
    r.conditions = {};
    s.situations.push_back(r);
    return s;
}

TEST_F(SscrTool, ListsAndMatches) {
    const std::string file = Write(writers::SscrBlock(Script()));
    ToolRun list = RunTool("sscr list " + file);
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("3 situations, 1 actions"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("action 0: bank channel 1 percent 100 entries 3 4"), std::string::npos) << list.out;

    // From a zero vector the wrapping range holds (57 = 0 is below 50): the any-situation record matches.
    EXPECT_EQ(RunTool("sscr match " + file + " --situation 8 --set 2=-1").out, "0\n1\n2 matched\n");
    // Record 0 fails as slot 2 stays 0, and record 1 fails as 100 is neither past 300 nor below
    // 50.
    EXPECT_EQ(RunTool("sscr match " + file + " --situation 8 --set 17=100 --set 57=100").out, "0 matched\n");
    // Here 320 passes the 300 half of the wrapping range, and record 2 matches with no conditions
    // to meet.
    EXPECT_EQ(RunTool("sscr match " + file + " --situation 9 --set 17=320 --set 57=320").out, "1\n2\n2 matched\n");
    // Setting slot 57 to 100 rules out record 1, leaving record 0 to show the sign conversion.
    EXPECT_EQ(RunTool("sscr match " + file + " --situation 8 --set 2=65535 --set 57=100").out, "0\n1 matched\n")
        << "65535 is -1 in a signed slot";
    // Bad arguments exit with 2, unlike the 1 of a refused script; 70000 does not fit in 16 bits.
    EXPECT_EQ(RunTool("sscr match " + file + " --set 121=1").status, 2);
    EXPECT_EQ(RunTool("sscr match " + file + " --set 3=70000").status, 2);
    EXPECT_EQ(RunTool("sscr match " + file + " --set 3").status, 2);

    std::vector<uint8_t> bad = writers::SscrBlock(Script());
    // The offset is tied to the block Script() produces, so recheck it when that layout changes.
    bad[44 + 4] = 9;  // nine conditions
    const std::string refused = Write(bad);
    EXPECT_EQ(RunTool("sscr list " + refused).status, 1);
    EXPECT_EQ(RunTool("sscr match " + refused).status, 1);
}

}  // namespace
