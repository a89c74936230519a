// korvo-tool bio show on writer-made biography chunks: the variables of one golfer in each text language,
// golfer 1's borrowed biography, a golfer without a record and bad arguments.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/FourCC.h"
#include "tests/support/ToolRun.h"
#include "tools/writers/BioWriter.h"
#include "tools/writers/GcbWriter.h"

namespace {

namespace fs = std::filesystem;

// SetUp writes biographies for golfers 0 and 44, and file_ holds both quoted paths, ready to
// append to a command. A test that needs other records writes its own files with Write into the
// same directory.
class BioTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-bio-" + std::to_string(getpid()));
        // Process ids come round again, so a directory left by a run that was cut short may have
        // this name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        biowriter::Entry e;
        e.golfer = 0;
        e.name = "Bram \"Big\" Holt";
        e.nickname = "Longbow";
        e.feet = 6;
        e.inches = 1;
        e.pounds = 180;
        e.birthday[0] = 9;
        e.birthday[1] = 3;
        e.birthday[2] = 1983;
        e.birthplace = "Cobble Ridge";
        e.line = "Longest drive: 352 yards";
        e.bio = "A former javelin thrower.";
        // Copied once all fields are set, so golfer 44 differs from golfer 0 in number and name
        // alone.
        biowriter::Entry f = e;
        f.golfer = 44;
        f.name = "Fenn Oakes";
        const biowriter::Chunks c = biowriter::Write({e, f});
        // The records and the texts in two files, as two streams of one load.
        file_ = Write("records.gcb", "BIO ", c.records) + " " + Write("texts.gcb", "BIOs", c.strings);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The array reference takes an id of four characters and the terminator, so a literal of
    // another length does not compile; a shorter id is padded with a space, as in "BIO ".
    std::string Write(const char* name, const char (&id)[5], const std::vector<uint8_t>& data) {
        gcb::GcbWriter w;
        gcb::ClientChunk chunk;
        chunk.id = FourCC(id);
        chunk.data = data;
        w.AddChunk(chunk);
        std::vector<uint8_t> bytes;
        std::string error;
        // Not an ASSERT, which returns without a value and so cannot stand in a function that
        // returns a string.
        EXPECT_TRUE(w.Write(&bytes, &error)) << error;
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::string quoted = "'";
        quoted += p.string();
        quoted += '\'';
        return quoted;
    }
    fs::path dir_;
    std::string file_;
};

TEST_F(BioTool, ShowPrintsTheScreensVariablesInTableOrder) {
    const std::string body =
        "nk \"Longbow\"\nht0 6\nht1 1\nwt 180\nbrth \"Cobble Ridge\"\nbrdy0 9\nbrdy1 3\nbrdy2 1983\n"
        "str \"Longest drive: 352 yards\"\nbio \"A former javelin thrower.\"\n";
    // Golfer 1 has no record here and shows golfer 0's. The metric values are derived: 6 ft 1 in
    // is 73 in or 185.42 cm, shown as 1.85, and 180 lb is 81.6 kg, cut to 81 and not rounded to
    // 82.
    const ToolRun en = RunTool("bio show 1 " + file_);
    EXPECT_EQ(en.status, 0);
    EXPECT_EQ(en.out, "nm \"Bram \\\"Big\\\" Holt\"\n" + body + "htm \"1.85\"\nwtm 81\nfantasy 0\n");
    // Golfer 0 asked for directly prints the same text; language 1 changes just the decimal point
    // of the height to a comma.
    const ToolRun fr = RunTool("bio show --language 1 0 " + file_);
    EXPECT_EQ(fr.status, 0);
    EXPECT_EQ(fr.out, "nm \"Bram \\\"Big\\\" Holt\"\n" + body + "htm \"1,85\"\nwtm 81\nfantasy 0\n");
    const ToolRun fantasy = RunTool("bio show 44 " + file_);
    EXPECT_EQ(fantasy.status, 0);
    EXPECT_NE(fantasy.out.find("nm \"Fenn Oakes\"\n"), std::string::npos);
    EXPECT_NE(fantasy.out.find("fantasy 1\n"), std::string::npos);
}

TEST_F(BioTool, ANameThatFillsItsFieldShowsAllThirtyTwoCharacters) {
    biowriter::Entry e;
    e.golfer = 3;
    e.name = "x";
    e.nickname = "Nick";
    biowriter::Chunks c = biowriter::Write({e});
    // With no terminator in the field, the reader has to stop at its width. If it ran on, the name
    // would take in bytes of the next field and the check of the first two lines would fail.
    std::memset(c.records.data() + 4, 'Q', 32);  // the name's 32 bytes, no end among them
    const std::string files = Write("full.gcb", "BIO ", c.records) + " " + Write("fulltexts.gcb", "BIOs", c.strings);
    const ToolRun r = RunTool("bio show 3 " + files);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("nm \"" + std::string(32, 'Q') + "\"\nnk \"Nick\"\n", 0), 0u) << r.out;
}

TEST_F(BioTool, NoRecordPrintsNothingAndBadArgumentsAreUsageErrors) {
    const ToolRun none = RunTool("bio show 7 " + file_);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    // In order: no golfer, no file, a golfer that is no number, a language out of range and an
    // unknown command. The vector's type is spelled out because literals and joined strings have
    // no common type to deduce.
    for (const std::string& args : std::vector<std::string>{"bio show", "bio show 0", "bio show x " + file_,
                                                             "bio show --language 4 0 " + file_, "bio list 0 " + file_}) {
        // Adds the arguments to the message of either check below when it fails.
        SCOPED_TRACE(args);
        const ToolRun r = RunTool(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
