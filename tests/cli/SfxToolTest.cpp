// korvo-tool sfx build, list and play: the text form written into a data-stream file and read back
// through the effect module, the values after parsing, a dropped channel, a refused chunk, bad text, and
// the frames of a played effect, drawn into a PNG; and disc check handing each file's effects to the module.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/HashedString.h"
#include "platform/base/FourCC.h"
#include "platform/host/Png.h"
#include "tests/support/ToolRun.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/SfxWriter.h"
#include "tools/writers/TextureGroupWriter.h"

namespace fs = std::filesystem;

namespace {

class SfxTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-sfx-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Text(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p.string();
    }
    int Run(const std::string& args, std::string* out) {
        ToolRun r = RunTool(args);
        *out = std::move(r.out);
        return r.status;
    }

    const std::string tool_ = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    fs::path dir_;
};

TEST_F(SfxTool, BuildThenListShowsTheParsedDefinitions) {
    const std::string src = Text("a.txt",
                                 "# two definitions\n"
                                 "sfx Hello duration 2 radius 0 group 14\n"
                                 "channel type 1 start 0.5 flags 0x10\n"
                                 "template \"hello\" 1.5\n"
                                 "channel type 13\n"
                                 "sfx Mover flags 0x41\n"
                                 "channel type 12\n"
                                 "f32 0 0 0 0 0 0 0 1 1 1\n"
                                 "u32 0\n"
                                 "u16 2 2\n"
                                 "f32 1 1 1\n"
                                 "sfxd rain=raindrop\n");
    const std::string gcb = (dir_ / "a.gcb").string();
    std::string out;
    ASSERT_EQ(Run("sfx build '" + src + "' '" + gcb + "'", &out), 0);
    EXPECT_EQ(Run("sfx list '" + gcb + "'", &out), 0);
    // Radius 0 reads as 1, group 14 as 13, a type beyond the table drops its channel; camera space with
    // camera following adds the no-visibility-test bit.
    EXPECT_EQ(out,
              "sfx \"hello\" flags 0x00000000 duration 2.0000 radius 1.0000 group 13 channels 2\n"
              "  channel 0 type 1 start 0.5000 flags 0x00000010\n"
              "  channel 1 dropped\n"
              "sfx \"mover\" flags 0x00000045 duration 0.0000 radius 1.0000 group 0 channels 1\n"
              "  channel 0 type 12 start 0.0000 flags 0x00000000\n"
              "2 definitions\n");
}

TEST_F(SfxTool, PlayRunsTheTimeLineFrameByFrame) {
    const std::string src = Text("p.txt",
                                 "sfx Hello duration 1\n"
                                 "channel type 1 start 0.1\n"
                                 "template \"hello\" 0.5\n"
                                 "channel type 12\n"
                                 "motion amplitude 1 0 1 waves 2 0 periods 1 1 1\n");
    const std::string gcb = (dir_ / "p.gcb").string();
    std::string out;
    ASSERT_EQ(Run("sfx build '" + src + "' '" + gcb + "'", &out), 0);
    ASSERT_EQ(Run("sfx play --frames 40 --dt 0.02 --at 1,2,3 '" + gcb + "' Hello", &out), 0);
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(out.substr(at, nl - at));
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines[0], "1 1 1 0") << "the motion starts at once";
    EXPECT_EQ(lines[9], "10 1 2 0") << "the template joins after 0.1 seconds";
    EXPECT_EQ(lines[39], "40 1 1 0") << "and leaves after its half second";
    // An unknown name, or one too long to hash, fails.
    EXPECT_EQ(Run("sfx play '" + gcb + "' Nope", &out), 1);
}

TEST_F(SfxTool, PlayDrawsTheLastFrameIntoAPng) {
    // One red particle of a yard at the point, textured by the effect texture group (reference 20000);
    // a second system names a texture the group lacks and is not drawn.
    SH_vInitModule();
    std::vector<sfxwriter::Definition> defs;
    std::string error;
    ASSERT_TRUE(sfxwriter::ParseSfxText("sfx Dot\nchannel type 0 version 2\n"
                                        "particles texture dot max 16 count 1 period -1 life 5 system 0 size 1 "
                                        "colour 255 0 0\n"
                                        "sfx Nothing\nchannel type 0 version 2\n"
                                        "particles texture nope max 16 count 1 period -1 life 5 system 0 size 1\n",
                                        &defs, &error))
        << error;
    gcb::GcbWriter w;
    for (const sfxwriter::Definition& d : defs) {
        gcb::ClientChunk c;
        c.id = FourCC("sfx ");
        c.names[0] = d.name;
        c.data = sfxwriter::SfxChunk(d);
        w.AddChunk(c);
    }
    txgw::Group group;
    txgw::AddTexture(group, "dot", gxtex::kRGBA8, 8, 8, {std::vector<gxtex::Rgba>(64, gxtex::Rgba{255, 255, 255, 255})});
    gcb::ClientChunk t;
    t.id = FourCC("txfg");
    t.subId = 20000;
    t.data = txgw::WriteBlock(group);
    w.AddChunk(t);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Write(&bytes, &error)) << error;
    const std::string gcb = (dir_ / "dot.gcb").string();
    std::ofstream(gcb, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    auto pixel = [](const PngImage& img, int x, int y) {
        const uint8_t* p = &img.rgba[(size_t(y) * img.width + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    const uint32_t sky = 0x597299;  // the cleared view (0.35, 0.45, 0.6)
    struct Case {
        const char* name;
        bool drawn;
    } cases[] = {{"Dot", true}, {"Nothing", false}};
    for (const Case& c : cases) {
        const std::string png = (dir_ / (std::string(c.name) + ".png")).string();
        std::string out;
        ASSERT_EQ(Run("sfx play --frames 2 --at 5,1,20 --png '" + png + "' '" + gcb + "' " + c.name, &out), 0) << c.name;
        EXPECT_EQ(out, "1 1 1 1\n2 1 1 1\n") << c.name;
        PngImage img;
        ASSERT_TRUE(PngRead(png, &img, &error)) << error;
        ASSERT_EQ(img.width, 512u);
        ASSERT_EQ(img.height, 496u);
        // The point lies at the picture's centre; a yard at 10 yards with a 90-degree view is about 25
        // pixels across.
        EXPECT_EQ(pixel(img, 20, 20), sky) << c.name;
        EXPECT_EQ(pixel(img, 256 + 40, 248), sky) << c.name;
        if (c.drawn)
            EXPECT_EQ(pixel(img, 256, 248), 0xFF0000u);
        else
            EXPECT_EQ(pixel(img, 256, 248), sky);
    }
    // A PNG that cannot be written fails the run.
    std::string out;
    EXPECT_EQ(Run("sfx play --frames 1 --png '" + (dir_ / "no/such/dir/x.png").string() + "' '" + gcb + "' Dot", &out), 1);
}

TEST_F(SfxTool, ARefusedChunkFailsTheList) {
    // Three channels declared in a body with room for none.
    gcb::ClientChunk c;
    c.id = FourCC("sfx ");
    c.data.assign(88, 0);
    c.data[75] = 3;
    gcb::GcbWriter w;
    w.AddChunk(c);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(w.Write(&bytes, &error)) << error;
    const fs::path p = dir_ / "bad.gcb";
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::string out;
    EXPECT_EQ(Run("sfx list '" + p.string() + "'", &out), 1);
    EXPECT_EQ(out, "0 definitions\n");
}

TEST_F(SfxTool, DiscCheckRunsEachFilesEffectsThroughTheEffectModule) {
    // A file of one good definition passes; a hole whose second definition declares three channels in a
    // body with room for none is refused, and the check names the chunk and the module's reason.
    SH_vInitModule();  // the writer hashes the names
    std::vector<sfxwriter::Definition> defs;
    std::string error;
    ASSERT_TRUE(sfxwriter::ParseSfxText("sfx Good duration 1\n", &defs, &error)) << error;
    ASSERT_EQ(defs.size(), 1u);
    gcb::ClientChunk good;
    good.id = FourCC("sfx ");
    good.names[0] = defs[0].name;
    good.data = sfxwriter::SfxChunk(defs[0]);
    gcb::ClientChunk bad;
    bad.id = FourCC("sfx ");
    bad.data.assign(88, 0);
    bad.data[75] = 3;
    auto write = [&](const fs::path& path, bool hole, const std::vector<gcb::ClientChunk>& chunks) {
        gcb::GcbWriter w;
        if (hole) w.AddStreamName("HOLE_01", false);
        for (const gcb::ClientChunk& c : chunks) w.AddChunk(c);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(w.Write(&bytes, &error)) << error;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    const fs::path disc = dir_ / "disc";
    write(disc / "data/StmFiles/Effects.gcb", false, {good});
    write(disc / "data/_ASHB/HOLE_01/hole.hog", true, {good, bad});
    std::string out;
    EXPECT_EQ(Run("disc check '" + disc.string() + "'", &out), 1) << out;
    EXPECT_NE(out.find("data/StmFiles/Effects.gcb " + std::to_string(fs::file_size(disc / "data/StmFiles/Effects.gcb")) +
                       " ok\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" the effect definition of 'sfx ' chunk 1 was refused (effects: an 'sfx ' chunk of 88 bytes "
                       "cannot hold its 3 channels; refused)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("2 files, 1 refused"), std::string::npos) << out;
}

TEST_F(SfxTool, BadTextIsRefusedWithoutAFile) {
    // The text form's refusals are tested on the writer (tests/sfx); here the tool's answer to one.
    const std::string gcb = (dir_ / "x.gcb").string();
    std::string out;
    const std::string src = Text("bad.txt", "sfx A\nchannel type one\n");
    EXPECT_EQ(Run("sfx build '" + src + "' '" + gcb + "'", &out), 1);
    EXPECT_FALSE(fs::exists(gcb));
}

}  // namespace
