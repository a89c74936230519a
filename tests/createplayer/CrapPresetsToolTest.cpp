// korvo-tool crap presets on writer-made files: the lines of one golfer, a cut chunk, bad arguments.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "tests/support/ToolRun.h"
#include "tools/writers/CrAPPresetWriter.h"
#include "tools/writers/GcbWriter.h"

namespace {

namespace fs = std::filesystem;

// Writes the chunks as one file and returns its path. The scratch directory is static and shared
// by the tests here, so a repeated name replaces the earlier file.
std::string WriteFile(const std::string& name, const std::vector<gcb::ClientChunk>& chunks) {
    static const ScratchDir scratch("korvo_crap_presets_", ScratchDir::Make::Nothing);
    const fs::path& dir = scratch;
    // An output stream does not create directories, so this one must exist before the file is
    // opened.
    fs::create_directories(dir);
    gcb::GcbWriter w;
    for (const gcb::ClientChunk& c : chunks) w.AddChunk(c);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(w.Write(&bytes, &error)) << error;
    const fs::path p = dir / name;
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before a caller runs the tool on the path.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p.string();
}

// The golfer's data is split: the first file brings body, design and blends, the second bones and
// era ids. The tool must join them under golfer 4.
TEST(CrapPresetsTool, OneGolfersPresetsFromTwoFiles) {
    crappw::Presets a;
    crappw::BodySpec body;
    body.golfer = 4;
    body.tone = 0.25f;
    body.colour = 0.5f;
    body.worn = {3, -1, -1, -1, -1, -1, -1, -1, 7};
    a.bodyF = {body};
    a.designF = {{4, 1.0f, 0x201, 0}};
    std::vector<crappw::BlendEntry> blends;
    // Only entry 21 has a value other than -1, and it gives the only blend line expected.
    for (int i = 0; i < 66; ++i) blends.push_back({i, i == 21 ? 0.5f : -1.0f});
    a.blendsF = {{4, blends}};
    crappw::Presets b;
    b.withCrps = false;
    crappw::BoneEntry bone;
    bone.index = 12;
    // The first component of the third row is printed seventh of nine, after six zeros.
    bone.component[2][0] = 1.25f;
    b.bonesL = {{4, {bone}}};
    crappw::EraWeather ew;
    ew.golfer = 4;
    ew.era = 2;
    ew.weather = 1;
    // The last id is the one set, so a list cut short would lose the closing 9.
    ew.ids[17] = 9;
    b.eraWeather = {ew};
    const std::string f1 = WriteFile("a.gcb", crappw::StreamChunks(a)), f2 = WriteFile("b.gcb", crappw::StreamChunks(b));
    const ToolRun r = RunTool("crap presets '" + f1 + "' '" + f2 + "' --golfer 4");
    EXPECT_EQ(r.status, 0);
    // Golfer 4 is female: its block is compacted, entry 21 arriving as entry 20.
    EXPECT_EQ(r.out,
              "golfer 4 female 1 left 1 tone 0.250 colour 0.500\n"
              "worn 3 -1 -1 -1 -1 -1 -1 -1 7\n"
              "blend 20 21 0.500\n"
              "bone 12 12 0.000 0.000 0.000 0.000 0.000 0.000 1.250 1.000 1.000\n"
              "eraweather 2 1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 9\n");
}

// Status 1 reports bad data and 2 bad arguments. The same cut file serves throughout, and wrong
// arguments still give 2.
TEST(CrapPresetsTool, ACutChunkAndBadArguments) {
    crappw::Presets p;
    p.designF = {{2, 1.0f, 0, 0}};
    std::vector<gcb::ClientChunk> chunks = crappw::StreamChunks(p);
    chunks[0].data.resize(chunks[0].data.size() - 5);
    const std::string f = WriteFile("cut.gcb", chunks);
    EXPECT_EQ(RunTool("crap presets '" + f + "' --golfer 2").status, 1);
    EXPECT_EQ(RunTool("crap presets '" + f + "' --golfer 100").status, 2);
    EXPECT_EQ(RunTool("crap presets '" + f + "' --golfer -1").status, 2);
    EXPECT_EQ(RunTool("crap presets '" + f + "'").status, 2);
    EXPECT_EQ(RunTool("crap presets --golfer 2").status, 2);
    // A golfer beyond the roster reads its cleared record; no blends or bones are printed.
    const ToolRun r = RunTool("crap presets '" + f + "' --golfer 70");
    // The 1 comes from the cut chunk, not from the golfer number, which is accepted and printed.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "golfer 70 female 0 left 0 tone 0.000 colour 0.000\nworn 0 0 0 0 0 0 0 0 0\n");
}

}  // namespace
