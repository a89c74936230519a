// korvo-tool skin: the listing of the writers' golfer, a refused image and an image emptied by its
// version; drawing the golfer posed, with its states, weights and burn, and with its textures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/Png.h"
#include "tools/writers/AnimWriter.h"
#include "tools/writers/SkinWriter.h"
#include "tests/support/ToolRun.h"

namespace fs = std::filesystem;

namespace {

// Runs korvo-tool's skin commands as separate processes on files in a temporary folder, then
// checks exit status, printed text and PNG pixels. The input images come from the writers or, in
// the texture test, partly from the tool itself. Write stores bytes in the folder and returns the
// path already quoted for the shell, so its result goes straight into a command string. The render
// helpers build one command line each and read the picture back only when the tool exits 0.
class SkinTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
        // The process id keeps test processes that run at the same time out of each other's
        // folders. After a skip dir_ stays empty, and TearDown then removes nothing.
        dir_ = fs::temp_directory_path() / ("korvo-skin-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::vector<uint8_t>& b) {
        const fs::path p = dir_ / name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the tool starts.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        std::string quoted = "'";
        quoted += p.string();
        quoted += '\'';
        return quoted;
    }
    fs::path dir_;
};

TEST_F(SkinTool, ShowListsTheFlag) {
    const ToolRun r = RunTool("skin show " + Write("flag.skn", skinw::WriteSkin(skinw::FlagSkin())));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "skin 5 2 2 1\n"
              "model 10.2 3 7 3 3 0 0 0\n"
              "part 0 \"pole\" 1\n"
              "state 0 0 \"on\" 1 0\n"
              "part 1 \"cloth\" 1\n"
              "state 1 0 \"on\" 1 0\n"
              "part 2 \"shadow\" 1\n"
              "state 2 0 \"on\" 1 0\n"
              "material 0 \"pole\" -1 0x0\n"
              "material 1 \"cloth\" -1 0x0\n"
              "material 2 \"shadow\" -1 0x1\n");
}

TEST_F(SkinTool, RefusedAndEmptiedImagesExitOne) {
    std::vector<uint8_t> bad = skinw::WriteSkin(skinw::FlagSkin());
    bad[20] = 200;  // 200 bones
    EXPECT_EQ(RunTool("skin show " + Write("bad.skn", bad)).status, 1);
    skinw::Skin old = skinw::FlagSkin();
    // An image emptied by its version still gets a listing, with zero counts and no model, so the
    // output is checked as well as the failing status.
    old.major = 4;
    const ToolRun r = RunTool("skin show " + Write("old.skn", skinw::WriteSkin(old)));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "skin 5 0 0 0\nmodel none\n");
    // A missing argument exits 2, apart from the 1 of a file that can't be used.
    EXPECT_EQ(RunTool("skin show").status, 2);
}

TEST_F(SkinTool, RenderDrawsThePosedGolferTheSameEachTime) {
    const std::string skin = Write("golfer.skn", skinw::WriteSkin(skinw::GolferSkin()));
    const std::string skel = Write("golfer.skl", anim::WriteSkeleton(anim::GolferSkeleton()));
    auto render = [&](const std::string& options, const std::string& name) {
        const fs::path out = dir_ / name;
        const ToolRun r = RunTool("skin render " + skin + " --skeleton " + skel + " --size 96x128 " + options + " '" +
                                 out.string() + "'");
        std::vector<uint8_t> bytes;
        if (r.status == 0) {
            std::ifstream in(out, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Comparing two of these pairs checks status and file bytes together; a failed run carries
        // no bytes.
        return std::make_pair(r.status, bytes);
    };
    const auto plain = render("--state hat=cap --weight 0=1", "a.png");
    // Must stop here on failure: two failed runs would have equal pairs and pass the comparisons
    // below.
    ASSERT_EQ(plain.first, 0);
    EXPECT_EQ(render("--state hat=cap --weight 0=1", "b.png"), plain);
    // The burned skin draws the same pixels; a turned arm does not.
    EXPECT_EQ(render("--state hat=cap --weight 0=1 --burn", "c.png"), plain);
    const auto turned = render("--state hat=cap --weight 0=1 --rotate IG_RArm=0,0,-60", "d.png");
    // Checked on its own because a failed run's empty bytes would also differ from the plain
    // picture.
    EXPECT_EQ(turned.first, 0);
    EXPECT_NE(turned.second, plain.second);
    // The golfer fills the middle of the frame; the corners stay black.
    PngImage img;
    std::string error;
    ASSERT_TRUE(PngRead((dir_ / "a.png").string(), &img, &error)) << error;
    // lit indexes without a bounds check, so the size must hold first. Corner (95, 127) starts at
    // byte (127 * 96 + 95) * 4 = 49148, the last pixel of 49152 bytes.
    ASSERT_EQ(img.width, 96u);
    ASSERT_EQ(img.height, 128u);
    auto lit = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
        return p[0] != 0 || p[1] != 0 || p[2] != 0;
    };
    EXPECT_FALSE(lit(0, 0));
    EXPECT_FALSE(lit(95, 127));
    int litCentre = 0;
    for (uint32_t y = 0; y < 128; ++y) litCentre += lit(48, y) ? 1 : 0;
    // At least 41 of the column's 128 pixels, about a third.
    EXPECT_GT(litCentre, 40);
    // Unknown parts, states, targets and bones are bad arguments; a refused skin exits 1.
    for (const char* bad : {"--state hat=cap.7", "--weight 99=1", "--rotate NoBone=1,2,3"})
        EXPECT_EQ(render(bad, "e.png").first, 2) << bad;
    const std::string junk = Write("junk.skn", std::vector<uint8_t>(40, 0));
    EXPECT_EQ(RunTool("skin render " + junk + " --skeleton " + skel + " '" + (dir_ / "f.png").string() + "'").status, 1);
}

TEST_F(SkinTool, RenderWithTexturesDrawsTheGolfersTextures) {
    // Writes golfer.skn and golfer_textures.gcb, which the commands below read.
    ASSERT_EQ(RunTool("skin golfer '" + dir_.string() + "'").status, 0);
    const std::string skin = std::string("'").append((dir_ / "golfer.skn").string()).append("'");
    const std::string skel = Write("golfer.skl", anim::WriteSkeleton(anim::GolferSkeleton()));
    const std::string textures = std::string("'").append((dir_ / "golfer_textures.gcb").string()).append("'");
    auto render = [&](const std::string& options, const std::string& name, PngImage* img) {
        const fs::path out = dir_ / name;
        const ToolRun r = RunTool("skin render " + skin + " --skeleton " + skel + " --size 96x128 " + options + " '" +
                                 out.string() + "'");
        std::string error;
        if (r.status == 0) {
            EXPECT_TRUE(PngRead(out.string(), img, &error)) << error;
        }
        return r.status;
    };
    // Red pixels: the shirt's texture (200, 40, 40) under the white light.
    auto reds = [](const PngImage& img) {
        int n = 0;
        // The sum is an int, so it can't wrap at 255. The shirt's 200 exceeds 40 + 60 and counts;
        // a grey pixel never does.
        for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) n += img.rgba[i] > img.rgba[i + 1] + 60 ? 1 : 0;
        return n;
    };
    PngImage plain, textured, again;
    ASSERT_EQ(render("", "plain.png", &plain), 0);
    ASSERT_EQ(render("--textures " + textures, "tex.png", &textured), 0);
    ASSERT_EQ(render("--textures " + textures, "tex2.png", &again), 0);
    // No reds without textures, so those counted next come from the texture file.
    EXPECT_EQ(reds(plain), 0);
    EXPECT_GT(reds(textured), 50);
    EXPECT_EQ(textured.rgba, again.rgba);
    // A file that is not a data-stream file is refused.
    const std::string junk = Write("junk.gcb", std::vector<uint8_t>(64, 7));
    PngImage none;
    EXPECT_EQ(render("--textures " + junk, "junk.png", &none), 1);
}

}  // namespace
