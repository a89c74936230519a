// korvo-tool records: a book built from result lines, listed raw and from a data-stream file, malformed
// lines, and the sample disc's starting book.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "tests/support/ToolRun.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/RecordBookWriter.h"
#include "tools/writers/TextWriter.h"

namespace fs = std::filesystem;

namespace {

// The static object gives all tests of one process the same directory. Creating it on each call is
// harmless once it exists.
fs::path Dir() {
    static const ScratchDir scratch("korvo_records_", ScratchDir::Make::Nothing);
    const fs::path& d = scratch;
    fs::create_directories(d);
    return d;
}

// The temporary stream is closed at the end of its statement, so the text is on disk before a tool
// run opens it. Writing a name again replaces the old file.
std::string Write(const std::string& name, const std::string& text) {
    const fs::path file = Dir() / name;
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

TEST(RecordsTool, BuildsABookFromLinesAndListsItInBookOrder) {
    const std::string src = Write("book.txt",
                                  "# two drives and a zone score\n"
                                  "\n"
                                  "course 2 1 250 Ann\n"
                                  "course 2 1 280 Bob \"B\"\n"
                                  "zone 1 2 300 Cy\n"
                                  "zone 3 0 10 Dee\n"
                                  "course 25 1 100 Eve\n");
    const std::string out = (Dir() / "book.bin").string();
    ToolRun r = RunTool("records build '" + src + "' '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    // Line numbers include the comment and the blank line. Both drives head their course and the
    // all-course table (4), and the zone score heads its own table (2). Zone game 3 is outside 0-2
    // and enters nothing (0). Course 25 has no table of its own, so its 100 only goes below 280
    // and 250 in the all-course table (3).
    EXPECT_EQ(r.out, "line 3 code 4\nline 4 code 4\nline 5 code 2\nline 6 code 0\nline 7 code 3\n");
    // 20 tables of 8 kinds with 5 entries of 20 bytes make 16,000, and 3 holes of 3 games add 900.
    EXPECT_EQ(fs::file_size(out), 16900u);

    r = RunTool("records list '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    // Only filled entries are listed, each with its place before the value. A name runs to the end
    // of its source line, so it may hold spaces and quotes, which the listing escapes.
    EXPECT_EQ(r.out,
              "course 2 1 0 280 \"Bob \\\"B\\\"\"\n"
              "course 2 1 1 250 \"Ann\"\n"
              "all 1 0 280 \"Bob \\\"B\\\"\"\n"
              "all 1 1 250 \"Ann\"\n"
              "all 1 2 100 \"Eve\"\n"
              "zone 1 2 0 300 \"Cy\"\n"
              "6 entries\n");

    // Built again over that book: a lower drive enters below.
    const std::string more = Write("more.txt", "course 2 1 260 Fay\n");
    r = RunTool("records build --base '" + out + "' '" + more + "' '" + out + "2'");
    // 260 falls between 280 and 250, so it enters without being a best. The 250 moves down to
    // place 2.
    EXPECT_EQ(r.out, "line 1 code 3\n");
    r = RunTool("records list '" + out + "2'");
    EXPECT_NE(r.out.find("course 2 1 1 260 \"Fay\"\ncourse 2 1 2 250 \"Ann\"\n"), std::string::npos) << r.out;
}

TEST(RecordsTool, RefusesMalformedLinesAndBases) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The second case puts a good comment line first to show that the reported number counts every
    // line of the file.
    const Case cases[] = {{"course 1 2\n", "bad.txt:1: course needs four fields and a name"},
                          {"# ok\nzone 1 x 3 Ann\n", "bad.txt:2: not a number"},
                          {"hole 1 2 3 Ann\n", "bad.txt:1: unknown statement 'hole'"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string src = Write("bad.txt", c.text);
        // Standard error joins the output ('#' ends the command before the runner's redirection).
        ToolRun r = RunTool("records build '" + src + "' '" + (Dir() / "x.bin").string() + "' 2>&1 #");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    // A base has to be a whole book of 16,900 bytes. The source file is empty here, so only the
    // three-byte base can cause the failure.
    const std::string base = Write("short.bin", "abc");
    ToolRun r = RunTool("records build --base '" + base + "' '" + Write("ok.txt", "") + "' '" +
                        (Dir() / "x.bin").string() + "' 2>&1 #");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("not 16900"), std::string::npos) << r.out;
}

// The 'rcrd' chunk of a data-stream file is listed as the game's loader delivers it; the sample disc's
// starting book holds the source's lines over the 999s of the lower-is-better tables.
TEST(RecordsTool, ListsTheRecordChunkOfADataStreamFile) {
    std::string error;
    std::vector<uint8_t> book;
    ASSERT_TRUE(records::SampleBook(std::string(KORVO_SOURCE_DIR) + "/data", &book, &error)) << error;
    gcb::GcbWriter w;
    w.AddStreamName("LoadOnce", false);
    w.AddChunk(text::RecordsChunk(book));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Write(&bytes, &error)) << error;
    const fs::path file = Dir() / "LoadOnce.gcb";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ToolRun r = RunTool("records list '" + file.string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("course 0 0 0 72 \"Pat Marsh\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("course 0 0 4 84 \"Jo Brandt\"\n"), std::string::npos) << r.out;
    // The source has no round for course 1, so the 999 filler shows. It is listed despite its
    // empty name, because its value is not zero.
    EXPECT_NE(r.out.find("course 1 0 0 999 \"\"\n"), std::string::npos) << r.out;
    // The best round of course 0 also heads the all-course table, as it would when entered in
    // play.
    EXPECT_NE(r.out.find("all 0 0 72 \"Pat Marsh\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("zone 2 2 0 500 \"Jo Brandt\"\n"), std::string::npos) << r.out;
    // Five bytes are neither a book nor a data-stream file, so the listing has to fail rather than
    // print an empty book.
    r = RunTool("records list '" + Write("none.bin", "12345") + "'");
    EXPECT_EQ(r.status, 1);
}

}  // namespace
