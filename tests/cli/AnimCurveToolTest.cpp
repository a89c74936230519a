// korvo-tool anim curve on writer-made channels (values printed per time, the cache checked against
// the direct walk, refusals) and anim play on the sample disc.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ToolRun.h"
#include "tools/writers/CurveWriter.h"

namespace {

namespace fs = std::filesystem;

std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path p = fs::temp_directory_path() / ("korvo-curve-" + std::to_string(getpid()) + "-" + name);
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p.string();
}

TEST(AnimCurveTool, PrintsValuesAndRefusesBadChannels) {
    std::vector<curve::Segment> segs(2);
    segs[0].type = 2;  // 1 + 0.5 t over 0..4
    segs[0].n = 5;
    segs[0].coeffs = {1.0f, 0.5f};
    segs[1].type = 5;  // 3 + 0.25 x samples over 4..6
    segs[1].n = 3;
    segs[1].offset = 3.0f;
    segs[1].scale = 0.25f;
    segs[1].samples = {0, 4, 8};
    const std::string ok = Write("ok", curve::WriteChannel(segs));
    ToolRun r = RunTool("anim curve '" + ok + "' 0 2 5.5 4 100");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0 1\n2 2\n5.5 4.5\n4 3\n100 5\n");

    std::vector<uint8_t> cut = curve::WriteChannel(segs);
    cut.pop_back();
    const std::string bad = Write("bad", cut);
    EXPECT_EQ(RunTool("anim curve '" + bad + "' 1").status, 1);
    EXPECT_EQ(RunTool("anim curve '" + ok + "' soon").status, 2);
    EXPECT_EQ(RunTool("anim curve '" + ok + "'").status, 2);
    fs::remove(ok);
    fs::remove(bad);
}

}  // namespace

namespace {

// korvo-tool anim play on the sample disc: a state change per line, the club head at the end, equal
// bytes for equal arguments.
TEST(AnimPlayTool, RunsRepeatablyOnTheSampleDisc) {
    const std::string args = "anim play --frames 240 --seed 3 --wind 20,2 --request 2@0 --request 7@60 --request 8@90";
    const ToolRun a = RunTool(args), b = RunTool(args);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.out.rfind("0 body 2 \"", 0), 0u);
    EXPECT_NE(a.out.find(" body 3 -\n"), std::string::npos);  // the pre-hit's follow-up
    EXPECT_NE(a.out.find(" body 9 -\n"), std::string::npos);  // the follow-through's
    EXPECT_NE(a.out.find("\nend "), std::string::npos);
    EXPECT_EQ(RunTool("anim play --request 6").status, 2);
    EXPECT_EQ(RunTool("anim play --wind 5,9").status, 2);
}

}  // namespace
