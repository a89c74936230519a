// korvo-tool hole build and hole render with composed ground textures and course customisation
// sliders, run as programs: the season's state picks the rule's source, a hole without its course
// texture file keeps its targets, and a slider changes the drawn hole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// A 20-yard square: x below 10 of material 1 (the fairway texture), the rest of material 2 (the green's).
const char* const kHole =
    "grid 4 4 0 0 5\n"
    "heights 0 0 0 0 0\nheights 0 0 0 0 0\nheights 0 0 0 0 0\nheights 0 0 0 0 0\nheights 0 0 0 0 0\n"
    "materials 1 1 2 2\nmaterials 1 1 2 2\nmaterials 1 1 2 2\nmaterials 1 1 2 2\n"
    "texture fair cmpr 32 808080\n"
    "texture green rgb5a3 32 808080\n"
    "groundtexture 1 fair 5\n"
    "groundtexture 2 green 10\n"
    "source fsum 32 30c030\n"
    "source ffall 32 c06010\n"
    "source gsum 32 40e040\n"
    "rule fairway _summer=fsum _fall=ffall\n"
    "rule greens _summer=gsum\n"
    "target 0 fair fairway\n"
    "target 1 green greens\n";

class HoleComposeTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-holecompose-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data" / "_TEST");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The colours at a point of each half, seen from above the middle of the near edge.
    struct Colours {
        unsigned fairway = 0, green = 0;
    };
    Colours Render(const std::string& options) {
        const ToolRun r = RunTool("hole render --eye 10,6,-2 --at 10,0,6 --probe 400,420 --probe 110,420 " + options +
                                  " " + gcb_ + " " + (dir_ / "view.png").string());
        EXPECT_EQ(r.status, 0) << options;
        Colours c;
        std::istringstream in(r.out);
        std::string line;
        // From -z looking along +z, x below 10 lies on the right of the picture.
        if (std::getline(in, line)) c.fairway = unsigned(std::stoul(line.substr(line.rfind(' ') + 1), nullptr, 16));
        if (std::getline(in, line)) c.green = unsigned(std::stoul(line.substr(line.rfind(' ') + 1), nullptr, 16));
        return c;
    }
    static bool Grey(unsigned rgb) {
        const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
        return std::abs(r - g) < 8 && std::abs(g - b) < 8;
    }
    static bool Green(unsigned rgb) { return ((rgb >> 8) & 0xFF) > (rgb >> 16) + 40 && ((rgb >> 8) & 0xFF) > (rgb & 0xFF) + 40; }
    static bool Brown(unsigned rgb) { return (rgb >> 16) > ((rgb >> 8) & 0xFF) + 30 && ((rgb >> 8) & 0xFF) > (rgb & 0xFF); }

    fs::path dir_;
    std::string gcb_;
};

TEST_F(HoleComposeTool, TheSeasonsStatePicksEachRulesSourceAndUnchangedRulesKeepTheirTargets) {
    std::ofstream(dir_ / "hole.txt") << kHole;
    gcb_ = (dir_ / "hole.gcb").string();
    ASSERT_EQ(RunTool("hole build --fxg " + (dir_ / "data" / "_TEST" / "course.fxg").string() + " " +
                      (dir_ / "hole.txt").string() + " " + gcb_).status, 0);
    ASSERT_TRUE(fs::exists(dir_ / "data" / "_TEST" / "course.fxg"));

    const struct {
        int season;  // 0 spring, 1 fall, 2 summer
        bool (*fairway)(unsigned);
        bool (*green)(unsigned);
    } kCases[] = {
        {2, &Green, &Green},  // both rules know summer
        {1, &Brown, &Grey},   // the green's rule knows no fall: its target keeps its grey
        {0, &Grey, &Grey},    // no rule knows spring: nothing is composed
    };
    for (const auto& c : kCases) {
        const Colours got = Render("--course TEST --season " + std::to_string(c.season));
        EXPECT_TRUE(c.fairway(got.fairway)) << "season " << c.season << std::hex << " fairway " << got.fairway;
        EXPECT_TRUE(c.green(got.green)) << "season " << c.season << std::hex << " green " << got.green;
    }
    // Without the course texture file (another course's folder) the targets keep what they hold.
    const Colours none = Render("--course NONE --season 2");
    EXPECT_TRUE(Grey(none.fairway)) << std::hex << none.fairway;
    EXPECT_TRUE(Grey(none.green)) << std::hex << none.green;
}

TEST_F(HoleComposeTool, ASliderChangesTheDrawnHoleAndOneOutside0To11DoesNothing) {
    // Grass over the whole square: the grass-height slider (8) raises its blades.
    std::ofstream(dir_ / "grass.txt") << "grid 4 4 0 0 5\n"
                                         "heights 0 0 0 0 0\nheights 0 0 0 0 0\nheights 0 0 0 0 0\nheights 0 0 0 0 0\n"
                                         "heights 0 0 0 0 0\n"
                                         "materials 1 1 1 1\nmaterials 1 1 1 1\nmaterials 1 1 1 1\nmaterials 1 1 1 1\n"
                                         "colour 1 206020\ngrass 3 1 1\nbladetexture 1 40a030\n";
    gcb_ = (dir_ / "grass.gcb").string();
    ASSERT_EQ(RunTool("hole build " + (dir_ / "grass.txt").string() + " " + gcb_).status, 0);
    auto image = [&](const std::string& options) {
        const fs::path png = dir_ / "slider.png";
        EXPECT_EQ(RunTool("hole render --eye 10,1,-3 --at 10,0.3,8 " + options + " " + gcb_ + " " + png.string()).status, 0)
            << options;
        std::ifstream in(png, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string plain = image("");
    EXPECT_NE(image("--slider 8:99"), plain) << "taller grass";
    EXPECT_EQ(image("--slider 12:99"), plain) << "no slider 12";
    EXPECT_EQ(RunTool("hole render --slider 8 " + gcb_ + " " + (dir_ / "x.png").string()).status, 2);
}

}  // namespace
