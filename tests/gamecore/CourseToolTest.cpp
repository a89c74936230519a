// korvo-tool course list and roster list on writer-made data-stream files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/Endian.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tools/writers/CourseWriter.h"
#include "tools/writers/GcbWriter.h"

namespace fs = std::filesystem;

namespace {

// The command goes through the shell, so arguments are split at spaces. Only standard output is
// captured, since stderr is discarded. The result is the tool's exit code, or -1 when it did not
// exit normally, for instance when a signal killed it.
int RunTool(const std::string& args, std::string* out) {
    const std::string cmd = std::string(KORVO_BINARY_DIR) + "/korvo-tool " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    out->clear();
    while (size_t n = fread(buf, 1, sizeof buf, p)) out->append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The fatal assertion returns from this helper only: after a failed write the calling test carries
// on without the file.
void WriteGcb(const fs::path& path, std::vector<gcb::ClientChunk> chunks) {
    gcb::GcbWriter writer;
    for (gcb::ClientChunk& c : chunks) {
        // Overrides whatever encoding the chunk came with, so every file these tests list holds
        // Zdat chunks.
        c.encoding = gcb::Encoding::Zdat;
        writer.AddChunk(std::move(c));
    }
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(writer.Write(&file, &error)) << error;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
}

class CourseTool : public ::testing::Test {
protected:
    void SetUp() override {
        // After a skip gtest still calls TearDown, with dir_ empty.
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool"))
            GTEST_SKIP() << "korvo-tool is not built";
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("korvo-course-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// The quotes and the tab in the names check the escaping: a quote is printed as \" and a tab as
// \x09.
TEST_F(CourseTool, ListsTheTableWithParsAndCounts) {
    course::CourseRecord a = Course("ASHB", "Ashbury \"Old\" Links", 0);
    a.uiOrder = 2;
    a.hour = 15;
    a.season = 1;
    course::CourseRecord z = Course("ZOZI", "One\tHole", 1);
    z.uiOrder = 9;
    std::vector<uint8_t> cour, cous;
    course::BuildCourseTable({a, z}, &cour, &cous);
    int32_t pars[18];
    for (int h = 0; h < 18; ++h) pars[h] = 3;
    WriteGcb(dir_ / "courses.gcb", {course::Chunk("COUR", cour), course::Chunk("COUS", cous)});
    WriteGcb(
        dir_ / "info.gcb",
        {course::Chunk("CRI ", course::BuildCourseInfo({InfoWithPars(kPlainPars), InfoWithPars(pars)}))});

    std::string out;
    EXPECT_EQ(
        RunTool("course list " + (dir_ / "courses.gcb").string() + " " + (dir_ / "info.gcb").string(), &out),
        0);
    // A course line gives index, code, locked flag, menu order, hour, season and name. The second
    // course has par 3 on 18 holes, hence par=54. ZOZI is in the total of 2 but is not an ordinary
    // course, hence 1 ordinary.
    EXPECT_EQ(out,
              "course 0 'ASHB' 0 2 15 1 \"Ashbury \\\"Old\\\" Links\"\n"
              "holes 0 4 4 3 5 4 4 3 4 5 4 3 4 5 4 4 3 5 4 par=72 rating=70.5\n"
              "course 1 'ZOZI' 1 9 12 0 \"One\\x09Hole\"\n"
              "holes 1 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 par=54 rating=70.5\n"
              "2 courses 1 ordinary 1 locked\n");

    // Without course information there are no hole lines; a bad name offset fails the listing.
    StoreBig<uint32_t>(cour.data() + 4, 5000);
    WriteGcb(dir_ / "bad.gcb", {course::Chunk("COUR", cour), course::Chunk("COUS", cous)});
    EXPECT_EQ(RunTool("course list " + (dir_ / "bad.gcb").string(), &out), 1);
    // The bad offset empties only the first name; the second course keeps its own offset and is
    // still listed in full.
    EXPECT_EQ(out,
              "course 0 'ASHB' 0 2 15 1 \"\"\n"
              "course 1 'ZOZI' 1 9 12 0 \"One\\x09Hole\"\n"
              "2 courses 1 ordinary 1 locked\n");
    EXPECT_NE(RunTool("course list " + (dir_ / "missing.gcb").string(), &out), 0);
}

TEST_F(CourseTool, ListsTheRoster) {
    std::vector<roster::Golfer> golfers(69);
    golfers[1].model = 4;
    golfers[1].first = "Mae";
    golfers[1].last = std::string(32, 'W');
    golfers[1].nick = "Tiny";
    golfers[1].availableFromStart = 1;
    golfers[1].teeSetting = 8;
    std::vector<uint8_t> bytes = roster::BuildRoster(golfers);
    WriteGcb(dir_ / "stat.gcb", {course::Chunk("stat", bytes)});
    std::string out;
    EXPECT_EQ(RunTool("roster list " + (dir_ / "stat.gcb").string(), &out), 0);
    const std::string second = "1 4 \"Mae\" \"" + std::string(32, 'W') + "\" \"Tiny\" 1 8\n";
    // If the output had no newline, npos + 1 would wrap to 0 and the empty substring would fail
    // the comparison.
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "0 0 \"\" \"\" \"\" 0 0\n");
    EXPECT_NE(out.find(second), std::string::npos);
    // One line per golfer, blank records included.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 69);

    // 496 * 3 leaves 1488 bytes, far less than the 69 golfers built above.
    bytes.resize(496 * 3);  // a short roster: listed, but the status says so
    WriteGcb(dir_ / "short.gcb", {course::Chunk("stat", bytes)});
    EXPECT_EQ(RunTool("roster list " + (dir_ / "short.gcb").string(), &out), 1);
}

}  // namespace
