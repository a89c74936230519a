// korvo-tool tour: the event list of writer-made stream files and the simulated field of the sample disc.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/career/TourFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ToolRun.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/TourDataWriter.h"

namespace fs = std::filesystem;

namespace {

// The scratch object is a function-local static, so every call returns the same path. WriteGcb
// creates the directory before it writes, which also lets it be used again after a test has
// removed the tree.
fs::path Dir() {
    static const ScratchDir scratch("korvo_tour_", ScratchDir::Make::Nothing);
    return scratch;
}

// Packs the chunks into one stream and returns the path as a string ready for a command line. A
// writer failure is recorded with EXPECT, so the test is marked failed but carries on with
// whatever bytes came out.
std::string WriteGcb(const std::string& name, const std::vector<gcb::ClientChunk>& chunks) {
    gcb::GcbWriter w;
    w.AddStreamName(name, false);
    for (const gcb::ClientChunk& c : chunks) w.AddChunk(c);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(w.Write(&bytes, &error)) << error;
    const fs::path dir = Dir();
    fs::create_directories(dir);
    const fs::path file = dir / (name + ".gcb");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the tool opens the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file.string();
}

TEST(TourTool, ListsEveryEventWithATournamentOrADate) {
    tour::TourData d = TourTest::SmallTour(4);
    d.rotations[0].choices[0].course = "ASHB";
    // Stored as 5 but expected in the listing as major=1, so the tool prints a flag and not the
    // number.
    d.events[1].major = 5;
    // Slot 2 is the one that --language 2 selects, and the quotes inside the name must come out
    // escaped with backslashes.
    d.events[1].name[2] = "Erstes \"Open\"";
    d.events[50].startDay[3] = tour::CalDay(2011, 9, 24);  // held in one season, no tournament
    const std::string file = WriteGcb("tour", tour::BuildTourChunks(d));
    ToolRun r = RunTool("tour list --language 2 '" + file + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    // Both first prizes are 18 percent of their purse: 180000 of 1000000 and 702000 of 3900000.
    EXPECT_NE(r.out.find("event 1 level=2 major=1 type=0 mode=0 rounds=4 start=2008-03-10 courses=ASHB,ASHB,ASHB,ASHB "
                         "purse=1000000,3900000 first=180000,702000 \"Erstes \\\"Open\\\"\"\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("event 50 level=0 major=0 type=5 mode=- rounds=- start=- courses=- purse=0,0 first=0,0 \"\"\n"),
              std::string::npos)
        << r.out;
    // The leading newline pins the whole number, so a count such as 12 would not match. The event
    // with only a date is counted too.
    EXPECT_NE(r.out.find("\n2 events\n"), std::string::npos) << r.out;
    // The date sits in season slot 3, so the start that was a dash above is now printed.
    r = RunTool("tour list --season 3 '" + file + "'");
    EXPECT_NE(r.out.find("event 50 level=0 major=0 type=5 mode=- rounds=- start=2011-09-24"), std::string::npos) << r.out;

    // A name offset outside its block is refused: exit 1, the name empty.
    std::vector<gcb::ClientChunk> chunks = tour::BuildTourChunks(d);
    for (gcb::ClientChunk& c : chunks)
        if (c.id == FourCC("VKAc")) c.data[160 + 3] = 0xF0;
    r = RunTool("tour list '" + WriteGcb("bad", chunks) + "'");
    EXPECT_EQ(r.status, 1);
    // Status 2 is for a command line that cannot be used, here no file or season 40, while status
    // 1 above is for data that was refused.
    EXPECT_EQ(RunTool("tour list").status, 2);
    EXPECT_EQ(RunTool("tour list --season 40 x.gcb").status, 2);
    fs::remove_all(Dir());
}

TEST(TourTool, SimulatesTheSampleDiscsField) {
    const fs::path disc = fs::path(KORVO_BINARY_DIR) / "disc";
    if (!fs::is_regular_file(disc / "data/StmFiles/LoadOnce.gcb")) GTEST_SKIP() << "no sample disc at " << disc;
    const ToolRun a = RunTool("tour field --disc '" + disc.string() + "' --seed 3 --event 4");
    ASSERT_EQ(a.status, 0) << a.out;
    EXPECT_EQ(RunTool("tour field --disc '" + disc.string() + "' --seed 3 --event 4").out, a.out) << "repeatable";
    // This must be fatal, because the number is read from offset 6, just past "field ".
    ASSERT_EQ(a.out.rfind("field ", 0), 0u);
    const int n = std::atoi(a.out.c_str() + 6);
    EXPECT_GE(n, 140);
    EXPECT_LE(n, 156);
    EXPECT_NE(a.out.find("\nrow 0 entrant "), std::string::npos);
    EXPECT_NE(a.out.find(" rank 1 "), std::string::npos);
    EXPECT_NE(a.out.find(" cut 1 "), std::string::npos);
    // Rows count from 0, so a field of 156 ends at row 155. The trailing space keeps row 15 from
    // matching row 155.
    EXPECT_NE(a.out.find("\nrow " + std::to_string(n - 1) + " "), std::string::npos);
    EXPECT_EQ(RunTool("tour field --disc '" + disc.string() + "' --event 30").status, 1) << "no tournament";
}

// A new season stands at event 0 and its calendar opens on that event's first day: the sample disc's
// tour must hold event 0 at the first tour level, or the calendar of a new career shows no date of the
// tour's years and can move nowhere.
TEST(TourTool, TheSampleDiscsTourStartsAtEventZeroOfTheFirstLevel) {
    const fs::path disc = fs::path(KORVO_BINARY_DIR) / "disc";
    if (!fs::is_regular_file(disc / "data/StmFiles/LoadOnce.gcb")) GTEST_SKIP() << "no sample disc at " << disc;
    const ToolRun r = RunTool("tour list '" + (disc / "data/StmFiles/LoadOnce.gcb").string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("event 0 level=0 ", 0), 0u) << r.out;
}

TEST(TourTool, PrizesOfAPurse) {
    const ToolRun r = RunTool("tour prizes 1000000 180000");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("place 1 180000\nplace 2 108000\nplace 3 68000\n", 0), 0u) << r.out;
    // The prizes paid down to place 70 must add up to exactly the purse.
    EXPECT_NE(r.out.find("\nplace 70 2000\ntotal 1000000\n"), std::string::npos) << r.out;
    // A first prize larger than the purse leaves second place with 0, not a negative amount.
    EXPECT_NE(RunTool("tour prizes 0 5000").out.find("place 2 0\n"), std::string::npos);
}

TEST(TourTool, AdvancesSeasonsOfTheSampleDisc) {
    const fs::path disc = fs::path(KORVO_BINARY_DIR) / "disc";
    if (!fs::is_regular_file(disc / "data/StmFiles/LoadOnce.gcb")) GTEST_SKIP() << "no sample disc at " << disc;
    const std::string cmd = "tour season --disc '" + disc.string() + "' --seed 4 --seasons 2";
    const ToolRun a = RunTool(cmd);
    ASSERT_EQ(a.status, 0) << a.out;
    EXPECT_EQ(RunTool(cmd).out, a.out) << "repeatable";
    ASSERT_EQ(a.out.rfind("season 0 event ", 0), 0u) << a.out;
    EXPECT_NE(a.out.find("\nseason 1 event "), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("\nmoney 0 "), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("\nmoney 9 "), std::string::npos) << a.out;
    // Each season's money list ranks its money highest first.
    size_t at = a.out.find("\nmoney 0 ");
    // Amounts are not expected to be negative, so -1 marks that no row has been read yet.
    long previous = -1;
    for (int row = 0; row < 10; ++row) {
        // Each search resumes at the row found before, so the rows must appear in ascending order.
        at = a.out.find("\nmoney " + std::to_string(row) + " ", at);
        ASSERT_NE(at, std::string::npos);
        // The row label takes nine characters with its newline, so at + 8 is the space after a
        // one-digit row number. The next space ends the second field, and the amount starts one
        // past it. This holds only for rows 0 to 9.
        const size_t amount = a.out.find(' ', a.out.find(' ', at + 8) + 1) + 1;
        const long money = std::atol(a.out.c_str() + amount);
        if (previous >= 0) {
            // Equal amounts may stand next to each other.
            EXPECT_LE(money, previous) << row;
        }
        previous = money;
    }
    EXPECT_EQ(RunTool("tour season --level 3").status, 2);
}

}  // namespace
