// The replay moment's fuzzing corpus replayed under the test build's sanitizers, the writer's bytes
// against the game's record, and korvo-tool replay show. With KORVO_WRITE_SEEDS set, the writer-made
// seed inputs are written into the corpus folder first.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/ReplayHarness.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/ReplayWriter.h"

namespace fs = std::filesystem;

namespace {

// Feeds moments built by the writer, and the files in the corpus folder, to the fuzz harness, then
// lays the writer's bytes over the game's record and compares korvo-tool's output for them.
// Created is the shared sample: its values also stand in the record comparison and in the expected
// text, so a change there must be repeated in both. When seeds are written, the first test fills
// the folder that the second one reads, relying on their order here.
fs::path CorpusDir() {
    return fs::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/replay_moment";
}

replay::Moment Created() {
    replay::Moment m;
    m.seed = 0xDEADBEEF;
    m.golfer = 62;
    m.userName = std::string(32, 'Q');  // fills the field: no terminator
    // A quote, a backslash and a control byte make the tool escape the name; the control byte
    // comes out as the four characters \x01.
    m.userName[3] = '"';
    m.userName[4] = '\\';
    m.userName[5] = '\x01';
    m.controller = 2;
    m.course = 4;
    m.hole = 17;
    m.tee = 3;
    m.flag = 1;
    m.spin1 = 0.5f;
    m.spin2 = -0.25f;
    m.courseSetting = 4;
    m.weather = 25;
    m.windDirection = 7;
    m.greenSpeed = 1.125f;
    m.strokes = -2;
    m.hour = 18;
    m.minute = -30;
    m.season = 3;
    m.windSpeed = 3.5f;
    m.mode = -7;
    m.ballFlags = 0x2080;
    // Beyond the signed 32-bit range: read as signed it would come out as -294967296.
    m.captureFrame = 4000000000u;
    m.replayStartFrame = 12;
    // Frames 0 and 499 are the first and last of the record's 500, and each has one sum at zero,
    // so swapped arrays or an index off by one would show.
    m.taunts = {{0, 0.125f, 0.0f}, {499, 0.0f, -1.5f}};
    return m;
}

TEST(ReplayCorpus, WriterSeedsAreCheckedWithinBounds) {
    DiagCapture quiet;
    // Each seed goes through the check; with KORVO_WRITE_SEEDS set (scripts/write-seeds) it is also
    // written into the corpus.
    auto write = [](const char* name, const std::vector<uint8_t>& bytes) {
        SCOPED_TRACE(name);
        // The check runs before the variable is looked at, so an ordinary run tests the seeds
        // without touching the source tree.
        replay_fuzz::Moment(bytes.data(), bytes.size());
        if (!std::getenv("KORVO_WRITE_SEEDS")) return;
        fs::create_directories(CorpusDir());
        std::ofstream(CorpusDir() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("plain", replay::BuildMoment(replay::Moment{}));
    write("created", replay::BuildMoment(Created()));
    replay::Moment bad;
    bad.windDirection = 9;
    bad.hole = 30;
    write("bad", replay::BuildMoment(bad));
}

TEST(ReplayCorpus, MomentsAreCheckedWithinBounds) {
    DiagCapture quiet;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(CorpusDir())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                         std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        replay_fuzz::Moment(bytes.data(), bytes.size());
        ++files;
    }
    // An empty folder would otherwise pass without having checked anything.
    EXPECT_GT(files, 0u);
}

TEST(ReplayCorpus, TheWritersBytesAreTheGamesRecord) {
    const std::vector<uint8_t> bytes = replay::BuildMoment(Created());
    // Must stop the test on a mismatch, since the copy below takes its length from bytes and would
    // overrun m if there were more.
    ASSERT_EQ(bytes.size(), sizeof(REPLAY_MOMENT_t));
    REPLAY_MOMENT_t m;
    std::memcpy(&m, bytes.data(), bytes.size());
    EXPECT_EQ(static_cast<uint32_t>(m.seed), 0xDEADBEEFu);
    EXPECT_EQ(static_cast<int32_t>(m.course), 4);
    EXPECT_EQ(static_cast<int16_t>(m.strokes), -2);
    EXPECT_EQ(m.timeOfDay[1], -30);
    EXPECT_EQ(static_cast<float>(m.tauntB[499]), -1.5f);
    EXPECT_EQ(static_cast<uint32_t>(m.captureFrame), 4000000000u);
    DiagCapture quiet;
    EXPECT_TRUE(REPLAY_CheckMoment(m));
}

struct ToolRun {
    int status = -1;
    std::string out, err;
};

ToolRun RunTool(const std::string& args) {
    const fs::path dir = fs::temp_directory_path() / ("korvo-replay-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string tool = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    const std::string cmd =
        "'" + tool + "' " + args + " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    const int status = std::system(cmd.c_str());
    ToolRun r;
    // system returns a wait status, so the exit code has to be taken out of it; -1 is left for an
    // abnormal end.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(dir / "out"), e(dir / "err");
    r.out.assign(std::istreambuf_iterator<char>(o), {});
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    fs::remove_all(dir);
    return r;
}

class ReplayTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool"))
            GTEST_SKIP() << "korvo-tool is not built";
        // Kept apart from RunTool's folder, which is deleted after each run, while these inputs
        // must last until TearDown.
        dir_ = fs::temp_directory_path() / ("korvo-replay-in-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Put(const char* name, const std::vector<uint8_t>& bytes) {
        const fs::path p = dir_ / name;
        // The stream is a temporary and closes at the end of this statement, so the bytes are in
        // the file before the tool opens it.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return "'" + p.string() + "'";
    }
    fs::path dir_;
};

TEST_F(ReplayTool, ShowPrintsEveryFieldInOffsetOrder) {
    const std::vector<uint8_t> moment = replay::BuildMoment(Created());
    // Seed 3735928559 is 0xDEADBEEF in decimal. The name's 32 bytes are three Q, the three escaped
    // ones and 26 more Q. Of the 500 taunt frames, the two with a nonzero sum get a line.
    const std::string expected =
        "seed 3735928559\ngolfer 62\nuser \"QQQ\\\"\\\\\\x01QQQQQQQQQQQQQQQQQQQQQQQQQQ\"\ncontroller "
        "2\ncourse 4\n"
        "hole 17\ntee 3\nflag 1\nspin1 0.5\nspin2 -0.25\nvalid 1\ncourse_setting 4\nweather 25\n"
        "wind_direction 7\ngreen_speed 1.125\nfairway_speed 0\nrough_length 0\ntree_density 0\nsand_speed 0\n"
        "strokes -2\ngreen_bounce_offset 0\nfairway_bounce_offset 0\nspecial_course 0\nproofing 0\nexpert 0\n"
        "time_of_day 18 -30\nseason 3\nwind_speed 3.5\ngreen_hardness 0\nmode -7\nring_scale 0\n"
        "ball_flags 0x00002080\ncapture_frame 4000000000\nreplay_start_frame 12\ntaunt 0 0.125 0\n"
        "taunt 499 0 -1.5\n";
    ToolRun r = RunTool("replay show " + Put("moment", moment));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);

    // A replay save's body: the 8-byte header is skipped.
    std::vector<uint8_t> save(8 + moment.size(), 0xAA);
    // The header stays 0xAA, so getting the same text as before proves that its bytes are not
    // taken for fields.
    std::copy(moment.begin(), moment.end(), save.begin() + 8);
    r = RunTool("replay show " + Put("save", save));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);

    // A golfer of the roster shows no user line.
    replay::Moment plain;
    r = RunTool("replay show " + Put("plain", replay::BuildMoment(plain)));
    EXPECT_EQ(r.out.find("user "), std::string::npos);
}

TEST_F(ReplayTool, ShowNamesFailingFieldsAndRefusesOtherSizes) {
    replay::Moment bad;
    bad.windDirection = 9;
    bad.season = 4;
    bad.windSpeed = std::nanf("");
    ToolRun r = RunTool("replay show " + Put("bad", replay::BuildMoment(bad)));
    // A moment that fails the check is still printed, with 1 as the exit status, and stderr names
    // each of the three failing fields, not just the first.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("wind_direction"), std::string::npos);
    EXPECT_NE(r.err.find("season"), std::string::npos);
    EXPECT_NE(r.err.find("wind_speed"), std::string::npos);
    EXPECT_NE(r.out.find("wind_direction 9\n"), std::string::npos);

    // Neither a bare record nor one with the header in front: refused with status 2 before any
    // field is printed.
    r = RunTool("replay show " + Put("short", std::vector<uint8_t>(8487)));
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
}

}  // namespace
