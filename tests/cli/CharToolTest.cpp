// korvo-tool char list: the listing of a flag, a club set, mouth and time tables, and a refused file.
// korvo-tool char render: a lit golfer drawn over the grey background, the same bytes for the same
// arguments, and a missing chunk.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/writers/CharacterWriter.h"
#include "platform/host/Png.h"
#include "tests/support/ToolRun.h"

namespace fs = std::filesystem;

namespace {

// A test writes chunk contents with Write, names them in a manifest for Gcb, and runs the tool on
// the quoted path that Gcb returns.
class CharTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-char-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Write(const std::string& name, const std::vector<uint8_t>& b) {
        std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // A .gcb of the manifest's lines, built by korvo-tool gcb build.
    std::string Gcb(const std::string& manifest) {
        // The manifest lies beside the files it names, so its file= entries are bare names. Each
        // call writes m.txt and c.gcb anew: a path returned earlier then leads to the new
        // contents.
        std::ofstream(dir_ / "m.txt") << manifest;
        const std::string out = (dir_ / "c.gcb").string();
        EXPECT_EQ(RunTool("gcb build '" + (dir_ / "m.txt").string() + "' '" + out + "'").status, 0);
        return "'" + out + "'";
    }
    fs::path dir_;
};

TEST_F(CharTool, ListsAFlagClubsAndTables) {
    charw::Character flag = charw::Flag();
    // Three different values, so a swapped channel would show in the listing's light line.
    flag.lights[0].tint = {0.5f, 0.25f, 1.0f};
    Write("flag.bin", charw::WriteCharacter(flag));
    Write("clubs.bin", charw::WriteClubs({charw::ClubSet()[1]}));
    Write("mouth.bin", charw::WriteMouths({{100, {1, 2, 3}, {4, 5, 6}}}));
    Write("times.bin", charw::WriteTimesOfDay({1, 2}));
    const ToolRun r = RunTool("char list " + Gcb("chunk SKLO 100 file=flag.bin\nchunk \"CLB \" 0 file=clubs.bin\n"
                                                "chunk CrMA 0 file=mouth.bin\nchunk CHTI 0 file=times.bin\n"));
    EXPECT_EQ(r.status, 0);
    // Floats are printed with up to nine significant digits, enough to tell any two floats apart,
    // which is why 0.065 reads 0.0649999976.
    EXPECT_EQ(r.out,
              "chr 'SKLO' 100 gender 2 value 0 scale 1 measures 0 0 0 0 0 distances 100 50\n"
              "light 0 0.5 0.25 1 1 1 1 1 1 1 1\n"
              "skeleton 3\n"
              "skin 0 2 2 3\n"
              "skin 1 none\n"
              "skin 2 none\n"
              "sliders 0 0\n"
              "rules 0 0\n"
              "textures 16 0 face 0\n"
              "club 1 1066947052 0.0649999976 1.11699998 -0.0130000003\n"
              "mouth 100 1 2 3 4 5 6\n"
              "times 2\n"
              "1 characters\n");
}

TEST_F(CharTool, ARefusedFileExitsWithOne) {
    std::vector<uint8_t> b = charw::WriteCharacter(charw::Flag());
    // Cuts the character off partway. The tool still prints its closing count, now 0, and the
    // status alone tells the failure.
    b.resize(60);
    Write("cut.bin", b);
    const ToolRun r = RunTool("char list " + Gcb("chunk \"CHR \" 5 file=cut.bin\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "0 characters\n");
}

TEST_F(CharTool, RenderDrawsTheGolferTheSameWayTwice) {
    Write("golfer.bin", charw::WriteCharacter(charw::Golfer(0)));
    Write("clubs.bin", charw::WriteClubs(charw::ClubSet()));
    const std::string gcb = Gcb("chunk \"CHR \" 23 file=golfer.bin\nchunk \"CLB \" 0 file=clubs.bin\n");
    const std::string a = (dir_ / "a.png").string(), b = (dir_ / "b.png").string();
    const std::string args = "char render --club 2 --size 64x64 " + gcb + " ";
    ASSERT_EQ(RunTool(args + "'" + a + "'").status, 0);
    ASSERT_EQ(RunTool(args + "'" + b + "'").status, 0);
    auto bytes = [](const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // A file that cannot be opened reads as an empty string, so without this check two missing
    // pictures would count as equal.
    EXPECT_FALSE(bytes(a).empty());
    EXPECT_EQ(bytes(a), bytes(b));
    // The background is the clear's grey and the golfer stands on it: both must show.
    PngImage img;
    std::string error;
    ASSERT_TRUE(PngRead(a, &img, &error)) << error;
    size_t background = 0, other = 0;
    double level = 0;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
        // Half of 255 is 127.5, which may come out as 127 or 128; the three channels must still
        // agree.
        const bool grey = img.rgba[i] == 127 || img.rgba[i] == 128;
        if (grey && img.rgba[i + 1] == img.rgba[i] && img.rgba[i + 2] == img.rgba[i]) {
            ++background;
        } else {
            ++other;
            // Sums each pixel's mean of red, green and blue; the brightness check divides by the
            // pixel count, held to at least 1 so that an empty picture does not divide by zero.
            level += (img.rgba[i] + img.rgba[i + 1] + img.rgba[i + 2]) / 3.0;
        }
    }
    // The buffer has four bytes a pixel, so an eighth of its size is half the pixels: 64 by 64
    // gives 16384 bytes, and more than 2048 of the 4096 pixels must be grey.
    EXPECT_GT(background, img.rgba.size() / 8) << "no grey background";
    EXPECT_GT(other, 20u) << "no golfer drawn";
    // Its untextured parts are white under the scene lights and its light record: lit, not dark.
    EXPECT_GT(level / double(std::max<size_t>(other, 1)), 150.0) << "the golfer is drawn dark";

    // The chunk number counts from 0 and the file holds one character. Writing to a.png again does
    // no harm, as its bytes have been compared by now.
    EXPECT_EQ(RunTool("char render --chunk 3 " + gcb + " '" + a + "'").status, 1) << "no fourth golfer";
}

TEST_F(CharTool, TheSliderPassPrintsSlidersChangedBonesAndModifiers) {
    charw::Character golfer = charw::Golfer(0);
    charw::Slider only;
    only.id = 5;
    // Both modifiers run over the same range, from their first number to their second. The value
    // 50 is 0.5 of the way: the hips go to 1 + 0.5 * (2 - 1) = 1.5, and the 0x400 entry gives the
    // hunch 0.5 * 0.4 = 0.2.
    only.boneRanges.push_back({0.0f, 1.0f, {{"IG_Hips", 1.0f, 2.0f, 0x1}, {"IG_Hips", 0.0f, 0.4f, 0x400}}});
    // Replaces the whole list, so the listing shows slider 5 alone; the 7=20 given below matches
    // no slider and prints nothing.
    golfer.sliders.sliders = {only};
    Write("golfer.bin", charw::WriteCharacter(golfer));
    const std::string gcb = Gcb("chunk \"CHR \" 23 file=golfer.bin\n");
    ToolRun r = RunTool("char sliders " + gcb + " 5=50 7=20");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "slider 5 0 1 0.5\n"
              "bone \"IG_Hips\" 1.5 1 1 1 0 0 0 0 0 0 1\n"
              "hunch 0.200000003\n"
              "elbows 0\n");
    // Unlisted values are 0: nothing changes.
    r = RunTool("char sliders " + gcb);
    EXPECT_EQ(r.status, 0);
    // At 0 the hips' modifier is at its start of 1, which leaves the bone as it was, so no bone
    // line is printed.
    EXPECT_EQ(r.out, "slider 5 0 1 0\nhunch 0\nelbows 0\n");
    EXPECT_NE(RunTool("char sliders " + gcb + " 80=1").status, 0) << "an id past the 72 values";
    std::vector<uint8_t> cut = charw::WriteCharacter(golfer);
    cut.resize(60);
    Write("cut.bin", cut);
    // This Gcb call overwrites the file that gcb names, so checks on the whole golfer have to come
    // before it.
    EXPECT_EQ(RunTool("char sliders " + Gcb("chunk \"CHR \" 23 file=cut.bin\n")).status, 1);
}

}  // namespace
