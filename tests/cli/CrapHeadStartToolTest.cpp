// korvo-tool crap headstart: the preset rows of each gender with their bindings, the bytes of a hand-made
// 'CR_H' record beside them, a source built into records, and the refusals (bad sources, missing
// records, usage).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/FourCC.h"
#include "tests/support/ToolRun.h"
#include "tools/writers/GcbWriter.h"

namespace fs = std::filesystem;

namespace {

// Checks the head-start commands from the outside: a command line goes to RunTool, and the exit
// status, printed rows and error text that come back are compared with expected ones. The suite
// shares one scratch folder, filled once with a small record file that the tests only read. Source
// tests take a longer path: text is written to the folder, built into a record file and read back
// through the rows command. File names differ between tests, so their order does not matter.
class CrapHeadStartTool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Folders of their own: the tool mounts the file's folder as its disc and reads the whole tree.
        root_ = fs::temp_directory_path() / ("korvo_crap_headstart_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "hand");
        fs::create_directories(root_ / "built");
        // Two hand-made records: record 0 counts 0, 1, 2 ...; record 1 is all 200.
        std::vector<uint8_t> records(200);
        // A byte that equals its own position shows which offset a row was read from: row 75 must
        // print 75.
        for (int i = 0; i < 100; ++i) records[size_t(i)] = uint8_t(i);
        // Record 1 starts at byte 100, so a record is 100 bytes long although the rows use 97 of
        // them for a male golfer and 95 for a female one.
        std::fill(records.begin() + 100, records.end(), uint8_t(200));
        gcb::ClientChunk c;
        c.id = FourCC("CR_H");
        c.data = records;
        gcb::GcbWriter w;
        w.AddChunk(c);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(w.Write(&bytes, &error)) << error;
        std::ofstream((root_ / "hand" / "two.gcb").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }
    static std::string Q(const fs::path& p) { return " '" + p.string() + "'"; }
    // getline drops the newline and yields no empty line after the last one, so back() is the
    // tool's closing count line.
    static std::vector<std::string> Lines(const std::string& out) {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Returns the path exactly as the build command is given it, because the error messages are
    // expected to quote that text.
    static std::string WriteSource(const std::string& name, const std::string& text) {
        std::ofstream((root_ / name).string()) << text;
        return (root_ / name).string();
    }
    inline static fs::path root_;
};

TEST_F(CrapHeadStartTool, RowsOfEachGenderWithTheirBindings) {
    const ToolRun m = RunTool("crap headstart rows --gender m");
    ASSERT_EQ(m.status, 0) << m.err;
    const std::vector<std::string> male = Lines(m.out);
    // 97 rows, bytes 0 to 96, and the closing count line.
    ASSERT_EQ(male.size(), 98u);
    EXPECT_EQ(male.back(), "97 bytes");
    // The first number is the byte's place in the record, the one after the list name is the row
    // within that list. Rows 3 and 7 of chinjaw sit at bytes 75 and 79, so a male golfer's chinjaw
    // list starts at 72.
    for (const char* line : {
             "0 hairskin 0 \"UI_FMHairS\" asset:3",
             "3 hairskin 3 \"UI_FMHCol\" asset:14:unlocked",
             "7 hairskin 7 \"UI_FMSknCl\" tint:tintmrhSkinColor",
             "12 hairskin 12 \"UI_FMFrk\" blend:blendmrhFcFreckL/blendmrhFcFreckH",
             "13 hairskin 13 \"UI_FMLgh\" feature:0:Group9TEX",
             "40 facehead 6 \"UI_FMHL\" slider:42",
             "75 chinjaw 3 \"UI_FMChD1\" feature:3:Group3TEX",
             "79 chinjaw 7 \"UI_FMMl\" feature:1:blendmrhFcMolLchi/blendmrhFcMolRchi",
             "83 voice 0 \"UI_FMVcS\" voice",
             "84 voice 1 \"UI_FMVcP\" pitch",
             "85 upperbody 0 \"UI_Ht\" slider:62",
         })
        EXPECT_TRUE(Has(male, line)) << line;

    // The female layout is counted separately: skin colour is byte 7 for a male golfer and byte 3
    // here, so the same record byte can mean different things by gender.
    const ToolRun f = RunTool("crap headstart rows --gender f");
    ASSERT_EQ(f.status, 0) << f.err;
    const std::vector<std::string> female = Lines(f.out);
    ASSERT_EQ(female.size(), 96u);
    EXPECT_EQ(female.back(), "95 bytes");
    for (const char* line : {
             "3 hairskin 3 \"UI_FMSknCl\" tint:tintmrhSkinColor",
             "16 eyes 6 \"UI_FMLsh\" asset:21",
             "23 eyes 13 \"UI_FMEyeL\" tint:tintmrhFcEyeline/blendmrhFcEyeline",
             "52 mouth 14 \"UI_FMLpLn\" tint:tintmrhFcLipLreg/blendmrhFcLipLreg",
             "63 cheekear 1 \"UI_Chin1_3\" slider:11",
             "94 lowerbody 4 \"UI_FMBtm\" slider:70",
         })
        EXPECT_TRUE(Has(female, line)) << line;
}

// A hand-made record's bytes beside their rows; the rows a preset leaves alone are marked.
TEST_F(CrapHeadStartTool, APresetsBytesBesideTheirRows) {
    const ToolRun r = RunTool("crap headstart rows --gender m --preset 0" + Q(root_ / "hand" / "two.gcb"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 98u);
    EXPECT_EQ(lines[1], "1 hairskin 1 \"UI_FMHairL\" slider:45 1");
    EXPECT_EQ(lines[7], "7 hairskin 7 \"UI_FMSknCl\" tint:tintmrhSkinColor 7 skip");
    EXPECT_EQ(lines[75], "75 chinjaw 3 \"UI_FMChD1\" feature:3:Group3TEX 75 skip");
    EXPECT_EQ(lines[85], "85 upperbody 0 \"UI_Ht\" slider:62 85 skip");
    // Byte 52 of record 1 is byte 152 of the chunk, which holds 200; reading record 0 by mistake
    // would print 52.
    const ToolRun f = RunTool("crap headstart rows --gender f --preset 1" + Q(root_ / "hand" / "two.gcb"));
    ASSERT_EQ(f.status, 0) << f.err;
    const std::vector<std::string> her = Lines(f.out);
    EXPECT_EQ(her[52], "52 mouth 14 \"UI_FMLpLn\" tint:tintmrhFcLipLreg/blendmrhFcLipLreg 200") << "her lip liner applies";
    EXPECT_EQ(her[51], "51 mouth 13 \"UI_FMLpGs\" blend:blendmrhFcLipGreg 200 skip");
}

TEST_F(CrapHeadStartTool, ASourceBuildsTheRecordsTheRowsRead) {
    // The text also covers what the parser has to accept: a comment line, a comment after a value,
    // a blank line, and rows out of order (mouth 14 is byte 52, hairskin 0 is byte 0).
    const std::string source = WriteSource("good.txt",
                                           "# two presets\n"
                                           "preset 0\n"
                                           "hairskin 1 77\n"
                                           "chinjaw 4 2   # a male golfer's second chin detail (three states)\n"
                                           "\n"
                                           "preset 119\n"
                                           "mouth 14 100\n"
                                           "hairskin 0 250\n");
    const fs::path out = root_ / "built" / "hs.gcb";
    const ToolRun b = RunTool("crap headstart build '" + source + "'" + Q(out));
    ASSERT_EQ(b.status, 0) << b.err;
    const ToolRun m = RunTool("crap headstart rows --gender m --preset 0" + Q(out));
    ASSERT_EQ(m.status, 0) << m.err;
    const std::vector<std::string> male = Lines(m.out);
    EXPECT_EQ(male[1], "1 hairskin 1 \"UI_FMHairL\" slider:45 77");
    // chinjaw starts at byte 72 for a male golfer, so row 4 is byte 76. The value 2 is the highest
    // this row takes, and it is stored even though the preset skips the row.
    EXPECT_EQ(male[76], "76 chinjaw 4 \"UI_FMChD2\" feature:4:Group1TEX 2 skip");
    EXPECT_EQ(male[0], "0 hairskin 0 \"UI_FMHairS\" asset:3 0") << "bytes not named are 0";
    const ToolRun f = RunTool("crap headstart rows --gender f --preset 119" + Q(out));
    ASSERT_EQ(f.status, 0) << f.err;
    const std::vector<std::string> female = Lines(f.out);
    EXPECT_EQ(female[52], "52 mouth 14 \"UI_FMLpLn\" tint:tintmrhFcLipLreg/blendmrhFcLipLreg 100");
    EXPECT_EQ(female[0], "0 hairskin 0 \"UI_FMHairS\" asset:3 250") << "asset entries are not checked";
    // The file holds all 120 records, no more.
    const ToolRun past = RunTool("crap headstart rows --gender f --preset 120" + Q(out));
    EXPECT_EQ(past.status, 1);
    EXPECT_NE(past.err.find("no head-start record 120 (120 records)"), std::string::npos) << past.err;
}

TEST_F(CrapHeadStartTool, ABadSourceIsRefusedAtItsLineAndNothingIsWritten) {
    // Lines are counted from 1 and blank ones count, as the first chinjaw case shows. The preset
    // number decides whose lists apply: facehead row 6 exists for a male golfer (byte 40) but is
    // refused under preset 60. The nose, chinjaw and voice rows have ranges of their own, while
    // hairskin 0 is refused only when its value no longer fits in a byte.
    struct Case {
        const char* text;
        int line;
        const char* reason;
    } cases[] = {
        {"preset 1\neyes 12 5\n", 2, "a male golfer's eyes list has no row 12"},
        {"preset 60\nfacehead 6 5\n", 2, "a female golfer's facehead list has no row 6"},
        {"preset 2\nnose 0 101\n", 2, "value 101 is outside 0-100 for nose row 0 (UI_FMLng)"},
        {"preset 2\n\nchinjaw 4 3\n", 3, "value 3 is outside 0-2 for chinjaw row 4 (UI_FMChD2)"},
        {"preset 2\nhairskin 0 256\n", 2, "value 256 is outside 0-255"},
        {"preset 2\nvoice 0 5\n", 2, "value 5 is outside 0-4"},
        {"hairskin 1 5\n", 1, "a row line needs a preset line before it"},
        {"preset 120\n", 1, "preset takes a number 0-119"},
        {"preset 3\npreset 3\n", 2, "preset 3 is given twice"},
        {"preset 3\nface 1 2\n", 2, "unknown list face"},
        {"preset 3\nnose 1\n", 2, "expected LIST ROW VALUE"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string source = WriteSource("bad" + std::to_string(n) + ".txt", c.text);
        // n is raised here, after the source name was made, so both files of a case share a number
        // and no case sees another's output.
        const fs::path out = root_ / "built" / ("bad" + std::to_string(n++) + ".gcb");
        const ToolRun r = RunTool("crap headstart build '" + source + "'" + Q(out));
        EXPECT_EQ(r.status, 1) << c.text;
        EXPECT_NE(r.err.find(source + ":" + std::to_string(c.line) + ": " + c.reason), std::string::npos)
            << c.text << r.err;
        EXPECT_FALSE(fs::exists(out)) << c.text;
    }
}

TEST_F(CrapHeadStartTool, MissingRecordsFilesAndUsage) {
    // The 200 bytes hold records 0 and 1, so 2 is the first number past the end. The count in the
    // message follows the file: 2 here, 120 for a built one.
    const ToolRun past = RunTool("crap headstart rows --gender m --preset 2" + Q(root_ / "hand" / "two.gcb"));
    EXPECT_EQ(past.status, 1);
    EXPECT_NE(past.err.find("no head-start record 2 (2 records)"), std::string::npos) << past.err;
    EXPECT_EQ(RunTool("crap headstart rows --gender m --preset 0" + Q(root_ / "hand" / "none.gcb")).status, 1);
    // Malformed commands end with 2, apart from the 1 given for missing data. They include
    // --preset without a file and a stray argument without --preset.
    for (const char* args : {"crap headstart", "crap headstart rows", "crap headstart rows --gender x",
                             "crap headstart rows --gender m --preset 0", "crap headstart rows --gender m extra",
                             "crap headstart build onlyone", "crap headstart list"})
        EXPECT_EQ(RunTool(args).status, 2) << args;
}

}  // namespace
