// korvo-tool fe bank: a bank's header listed as the viewer reads it, and refused headers; korvo-tool fe
// render: the front end's picture of the requested golfer, repeatable, and a golfer that never arrives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/host/Png.h"
#include "tests/support/ToolRun.h"
#include "tools/writers/AnimWriter.h"
#include "tools/writers/FEViewerWriter.h"
#include "tools/writers/SampleDisc.h"

namespace fs = std::filesystem;

namespace {

class FeTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-fe-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return "'" + p.string() + "'";
    }
    fs::path dir_;
};

TEST_F(FeTool, BankListsEveryClipWithItsFileOffsetAndSize) {
    anim::Clip idle = anim::GolferClips().back().second;
    idle.name = "wave \"hi\"";
    const std::vector<uint8_t> a = anim::WriteClip(anim::GolferClips()[0].second), b = anim::WriteClip(idle);
    const ToolRun r = RunTool("fe bank " + Write("bank.gcb", fev::WriteBank({{"address", a}, {"wave \"hi\"", b}})));
    EXPECT_EQ(r.status, 0);
    const uint32_t second = 8192 + uint32_t((a.size() + 15) / 16 * 16);
    EXPECT_EQ(r.out, "2 clips\n0 \"address\" 8192 " + std::to_string((a.size() + 15) / 16 * 16) + "\n1 \"wave \\\"hi\\\"\" " +
                         std::to_string(second) + " " + std::to_string((b.size() + 15) / 16 * 16) + "\n");
}

TEST_F(FeTool, RefusedHeadersPrintNoClipsAndFail) {
    std::vector<uint8_t> tooMany = fev::WriteBank({});
    tooMany[8] = 0xF4;
    tooMany[9] = 0x01;  // 500 clips
    for (const auto& [name, bytes] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
             {"short.gcb", std::vector<uint8_t>(100, 0)}, {"many.gcb", tooMany}}) {
        SCOPED_TRACE(name);
        const ToolRun r = RunTool("fe bank " + Write(name, bytes));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "0 clips\n");
    }
    const ToolRun empty = RunTool("fe bank " + Write("empty.gcb", fev::WriteBank({})));
    EXPECT_EQ(empty.status, 0) << "a bank of no clips is a bank";
    EXPECT_EQ(empty.out, "0 clips\n");
    EXPECT_EQ(RunTool("fe bank").status, 2);
}

std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(FeTool, RenderWritesTheSamePictureForTheSameArgumentsAndFailsWithoutTheGolfer) {
    const fs::path root = dir_ / "sample";
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(std::string(KORVO_SOURCE_DIR) + "/data", root.string(), &error)) << error;
    const std::string disc = " --disc '" + root.string() + "' ";
    for (const char* args : {"--model 23 --frames 30", "--model 24 --frames 28 --display clubs"}) {
        SCOPED_TRACE(args);
        const fs::path a = dir_ / "a.png", b = dir_ / "b.png";
        EXPECT_EQ(RunTool("fe render" + disc + args + " '" + a.string() + "'").status, 0);
        EXPECT_EQ(RunTool("fe render" + disc + args + " '" + b.string() + "'").status, 0);
        const std::vector<uint8_t> pa = ReadBytes(a), pb = ReadBytes(b);
        ASSERT_GT(pa.size(), 24u);
        EXPECT_EQ(pa, pb);
        // The PNG header's width and height: the front end's 512 x 496 frame.
        EXPECT_EQ(pa[16] << 24 | pa[17] << 16 | pa[18] << 8 | pa[19], 512);
        EXPECT_EQ(pa[20] << 24 | pa[21] << 16 | pa[22] << 8 | pa[23], 496);
    }
    // The front end's camera looks at the golfer: after it has been set up and faded in, its pixels
    // stand out of the grey view above row 447 (the menus' strip stays grey).
    const fs::path shot = dir_ / "golfer.png";
    ASSERT_EQ(RunTool("fe render" + disc + "--frames 40 '" + shot.string() + "'").status, 0);
    PngImage img;
    ASSERT_TRUE(PngRead(shot.string(), &img, &error)) << error;
    ASSERT_EQ(img.width, 512u);
    const auto at = [&](uint32_t x, uint32_t y) { return &img.rgba[(size_t(y) * img.width + x) * 4]; };
    const uint8_t* grey = at(0, 0);
    // The dither spreads the grey over neighbouring six-bit steps, which the copy's vertical filter mixes:
    // within two steps of the corner is grey.
    const auto isGrey = [&](const uint8_t* c) {
        for (int ch = 0; ch < 3; ++ch)
            if (std::abs(int(c[ch]) - int(grey[ch])) > 8) return false;
        return true;
    };
    size_t golfer = 0, below = 0;
    for (uint32_t y = 0; y < img.height; ++y)
        for (uint32_t x = 0; x < img.width; ++x) {
            const bool differs = !isGrey(at(x, y));
            (y < 447 ? golfer : below) += differs;
        }
    EXPECT_GT(golfer, 5000u) << "the golfer fills a good part of the view";
    EXPECT_EQ(below, 0u);
    EXPECT_TRUE(isGrey(at(8, 8))) << "a corner shows the grey view";
    // The golfer is lit by the front end's lights and shows its textures: its face's skin tone (reddish,
    // from the writers' skin texture) and many shades, not one flat colour.
    std::set<uint32_t> shades;
    size_t skin = 0;
    for (uint32_t y = 0; y < 447; ++y)
        for (uint32_t x = 0; x < img.width; ++x) {
            const uint8_t* p = at(x, y);
            if (std::memcmp(p, grey, 3) == 0) continue;
            shades.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            skin += p[0] > p[1] + 20 && p[1] > p[2];
        }
    EXPECT_GT(shades.size(), 50u) << "the golfer is drawn in one flat colour";
    EXPECT_GT(skin, 200u) << "the golfer's skin texture does not show";
    // The clubs and the ball: the front end's club set and the ball bounce that shows the ball in the
    // hand (the ball's halves are white and light grey).
    for (const char* display : {"clubs", "ball"}) {
        SCOPED_TRACE(display);
        const fs::path pic = dir_ / (std::string(display) + ".png");
        ASSERT_EQ(RunTool("fe render" + disc + "--frames 40 --display " + display + " '" + pic.string() + "'").status, 0);
        PngImage shown;
        ASSERT_TRUE(PngRead(pic.string(), &shown, &error)) << error;
        size_t drawn = 0, light = 0;
        for (uint32_t y = 0; y < 447; ++y)
            for (uint32_t x = 0; x < shown.width; ++x) {
                const uint8_t* p = &shown.rgba[(size_t(y) * shown.width + x) * 4];
                drawn += std::memcmp(p, grey, 3) != 0;
                light += p[0] > 180 && p[1] > 180 && p[2] > 180;
            }
        EXPECT_GT(drawn, 20u) << "nothing is drawn";
        if (std::string(display) == "ball") {
            EXPECT_GT(light, 10u) << "no white ball";
        } else {
            EXPECT_EQ(light, 0u) << "the ball is shown with the clubs";
        }
    }
    // A disc without the model's front-end body: the golfer never becomes ready.
    const fs::path lacking = dir_ / "disc";
    fs::copy(root, lacking, fs::copy_options::recursive);
    fs::remove(lacking / "data/Char/FEChars/24charfe.gcb");
    EXPECT_EQ(RunTool("fe render --disc '" + lacking.string() + "' --frames 2 '" + (dir_ / "c.png").string() + "'").status, 1);
    EXPECT_EQ(RunTool("fe render --model 22 x.png").status, 2) << "only the created golfers can be asked for";
}

}  // namespace
