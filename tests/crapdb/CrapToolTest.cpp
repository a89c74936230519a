// korvo-tool crap list / crap entries over stream files made by the catalogue writer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "tests/support/ToolRun.h"
#include "tools/writers/CrAPWriter.h"
#include "tools/writers/GcbWriter.h"

namespace fs = std::filesystem;

namespace {

// Serialises the chunks into a file and returns its path for the tool's command line. The scratch
// directory is a function static shared by the tests here, so a name used twice overwrites the
// earlier file; that is why each test picks its own.
std::string WriteStream(const std::string& name, const std::vector<gcb::ClientChunk>& chunks) {
    gcb::GcbWriter w;
    for (const gcb::ClientChunk& c : chunks) w.AddChunk(c);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(w.Write(&bytes, &error)) << error;
    static const ScratchDir scratch("korvo_crap_", ScratchDir::Make::Nothing);
    const fs::path& d = scratch;
    fs::create_directories(d);
    const fs::path file = d / name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the tool opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

std::vector<gcb::ClientChunk> Catalogue(const std::string& text) {
    crapw::Source s;
    std::string error;
    EXPECT_TRUE(crapw::ParseSource(text, &s, &error)) << error;
    return crapw::StreamChunks(crapw::Build(s, 0));
}

// Makes four records: 0 the cap, 1 its variant, which takes over all fields but name and colour, 2
// the hidden bag and 3 the shirt for gender 1. The bar ending the first name comes out of the tool
// as the trademark sign.
const char* const kSmall =
    "item \"Ace \\\"Cap\\\"|\" cat=0 sub=Caps slot=0 level=1 sponsor=2 price=150 sale=-666 gender=2 lock=7:4 "
    "colour=Red group=9\n"
    "variant Cap2 colour=-\n"
    "item Hidden cat=12 sub=Bags lock=41:0\n"
    "item Her cat=1 sub=Tees gender=1\n"
    "ball 1,2,3 4,5,6 7,8,9 10,11,12\n";

TEST(CrapTool, ListPrintsEveryRecordTheFirstRecordsAndTheCounts) {
    const ToolRun r = RunTool("crap list '" + WriteStream("small.gcb", Catalogue(kSmall)) + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("0 0 \"Ace \\\"Cap\\\"\xE2\x84\xA2\" slot 0 cat 0 sub 1 level 1 sponsor 2 price 150 -666 sex 2 "
                         "lock 7 4 colour \"Red\" group 9\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("1 1 \"Cap2\" slot 0 cat 0 sub 1 level 1 sponsor 2 price 150 -666 sex 2 lock 7 4 colour - "
                         "group 9\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" cat 31 "), std::string::npos);  // hidden at load
    // The shirt is record 3, the first of category 1. A category with nothing to show prints 0,
    // the same number as record 0.
    EXPECT_NE(r.out.find("first 1 3\n"), std::string::npos);
    EXPECT_NE(r.out.find("first 12 0\n"), std::string::npos);  // only a hidden record: none
    EXPECT_NE(r.out.find("first 29 0\n"), std::string::npos);
    // Searching from size - 2 steps over the final newline, so the text compared is the last line
    // alone. The variant and the hidden record count among the four.
    EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), "4 records 1 balls\n");
}

TEST(CrapTool, EntriesFollowTheGenderAndACutCatalogueExitsWithOne) {
    const std::string file = WriteStream("small2.gcb", Catalogue(kSmall));
    ToolRun r = RunTool("crap entries '" + file + "' --gender 1");
    EXPECT_EQ(r.status, 0);
    // Records 0 and 1 share group 9 and are listed as one entry, under the subcategory with id -1
    // that comes before the named ones.
    EXPECT_NE(r.out.find("category 0 subcategories 2\n  sub 0 id -1 entries 1\n    entry 0 record 0 "), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("category 1 subcategories 2\n"), std::string::npos) << r.out;
    // Without the option the shirt for gender 1 drops out, and its subcategory with it: category 1
    // keeps only the id -1 line, with no entries.
    r = RunTool("crap entries '" + file + "'");
    EXPECT_NE(r.out.find("category 1 subcategories 1\n  sub 0 id -1 entries 0\n"), std::string::npos) << r.out;
    EXPECT_EQ(RunTool("crap entries '" + file + "' --gender 7").status, 2);

    std::string many;
    // Two records more than are kept: 4130 go in and 4128 are listed. The status is then 1, while
    // a bad option value gives 2.
    for (int i = 0; i < 4130; ++i) many += "item I cat=4 sub=S\n";
    r = RunTool("crap list '" + WriteStream("many.gcb", Catalogue(many)) + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("4128 records 0 balls\n"), std::string::npos);
}

}  // namespace

namespace {

// Records 0 and 1 form the first run of group 9; the shirt, record 2, parts them from records 3
// and 4, which form a second run. Record 4 is for gender 1, so the default listing leaves it out
// of the members.
TEST(CrapTool, GroupsListEachRunWithItsMembersAndTheGroupsCurrentItem) {
    const std::string file = WriteStream("groups.gcb", Catalogue("item CapA cat=0 sub=Caps slot=0 gender=2 group=9\n"
                                                                 "variant CapB\n"
                                                                 "item Shirt cat=1 sub=Tees slot=1 gender=2 group=4\n"
                                                                 "item CapC cat=0 sub=Caps slot=0 gender=0 group=9\n"
                                                                 "item Hers cat=0 sub=Caps slot=0 gender=1 group=9\n"));
    ToolRun r = RunTool("crap groups '" + file + "'");
    EXPECT_EQ(r.status, 0);
    // The run apart shares its group's current item, which the first run's query set.
    EXPECT_EQ(r.out,
              "group 9 first 0 count 2 current 0 members 0 1\n"
              "group 4 first 2 count 1 current 2 members 2\n"
              "group 9 first 3 count 1 current 0 members 3\n");
    r = RunTool("crap groups '" + file + "' --gender 1");
    // The run still starts at record 3, whatever the gender; only the member list is filtered, so
    // it now names record 4 instead.
    EXPECT_NE(r.out.find("group 9 first 3 count 1 current 0 members 4\n"), std::string::npos) << r.out;
    EXPECT_EQ(RunTool("crap groups '" + file + "' --gender 3").status, 2);
    EXPECT_EQ(RunTool("crap groups").status, 2);
}

}  // namespace
