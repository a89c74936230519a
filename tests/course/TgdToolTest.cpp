// korvo-tool hole build and tgd info/query, run as programs over a small manifest.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "tests/support/ToolRun.h"
#include "tools/writers/MaterialListWriter.h"

namespace {

namespace fs = std::filesystem;

class TgdTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
        dir = fs::temp_directory_path() / ("korvo-tgdtool-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "hole.txt") << "# a 2 x 2 hole of 10-yard cells, raised to 1 in the middle\n"
                                           "grid 2 2 0 0 10\n"
                                           "heights 0 0 0\nheights 0 1 0\nheights 0 0 0\n"
                                           "materials 2 2 5 1\n"
                                           "cupgeom 1 12 1 12\n"
                                           "cup 0 5 0.5 5\n"
                                           "tee 2 15 0 3\n"
                                           "sun 300 100 400 2\n"
                                           "network oob 0 0 20 0 20 20 0 20\n"
                                           "network hazard 0 0 5 0 5 5 0 5\n";
        gcb = (dir / "hole.gcb").string();
        ASSERT_EQ(RunTool("hole build " + (dir / "hole.txt").string() + " " + gcb).status, 0);
    }
    void TearDown() override { fs::remove_all(dir); }
    ToolRun Query(const std::string& options, const std::string& lines) {
        std::ofstream(dir / "in.txt") << lines;
        return RunTool("tgd query " + options + " " + gcb + " < " + (dir / "in.txt").string());
    }
    fs::path dir;
    std::string gcb;
};

TEST_F(TgdTool, InfoPrintsTheGridCupsTeesSunAndFlareSet) {
    const ToolRun r = RunTool("tgd info " + gcb);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "grid 2 2 0.0000 0.0000 10.0000 10.0000\n"
              "lowest 0.0000\n"
              // Cup geometry for placement 1 only: every cup takes it, and the actor's cup gives way.
              "cup 0 12.0000 1.0000 12.0000 1.0000\n"
              "cup 1 12.0000 1.0000 12.0000 1.0000\n"
              "cup 2 12.0000 1.0000 12.0000 1.0000\n"
              "cup 3 12.0000 1.0000 12.0000 1.0000\n"
              "tee 0 0.0000 0.0000 0.0000 0.0000\n"
              "tee 1 0.0000 0.0000 0.0000 0.0000\n"
              "tee 2 15.0000 0.0000 3.0000 1.0000\n"
              "tee 3 0.0000 0.0000 0.0000 0.0000\n"
              "sun 848.5281 1414.2135 1131.3708 1.0000\n"
              "flare 2\n");
}

TEST_F(TgdTool, InfoPrintsTheFlareSetTheSunAsksFor) {
    // Sets 0 to 4 are kept as the sun statement gives them (3 and 4 draw no flare); any other set, and a
    // hole without a sun, falls back to set 1.
    const struct {
        const char* sun;
        const char* flare;
    } cases[] = {{"sun 300 100 400 0\n", "flare 0\n"},
                 {"sun 300 100 400 4\n", "flare 4\n"},
                 {"sun 300 100 400 7\n", "flare 1\n"},
                 {"", "flare 1\n"}};
    for (const auto& c : cases) {
        std::ofstream(dir / "flare.txt") << "grid 1 1 0 0 10\nheights 0 0\nheights 0 0\nmaterials 2\n" << c.sun;
        const std::string file = (dir / "flare.gcb").string();
        ASSERT_EQ(RunTool("hole build " + (dir / "flare.txt").string() + " " + file).status, 0) << c.sun;
        const ToolRun r = RunTool("tgd info " + file);
        EXPECT_EQ(r.status, 0) << c.sun;
        const size_t at = r.out.find("flare ");
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(at), c.flare) << c.sun;
    }
}

TEST_F(TgdTool, QueriesAnswerOneLinePerCommand) {
    ToolRun r = Query("--pin 1",
                      "sup 5 10 5\n"
                      "cov 5 -1 5\n"
                      "high 12 12\n"
                      "low 40 12\n"
                      "seg ground 5 5 5 5 -5 5\n"
                      "seg world 11.9 1.5 12.01 12.1 1.5 12.01\n"
                      "seg solid 11.9 3.1 12.01 12.1 3.1 12.01\n"  // 2.1 above the cup
                      "area 2 2\n"
                      "area 30 2\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "0.0000 2 0 0.0000 1.0000 0.0000\n"
              "0.0000 2 0 0.0000 1.0000 0.0000\n"
              "1.0000 98 0 0.0000 1.0000 0.0000\n"  // the cup geometry is of the cup material
              "none\n"
              "hit 5.0000 0.0000 5.0000 0.0000 1.0000 0.0000 2 0\n"
              "miss\n"  // the tool stands no flag character in the cup: no pin to hit
              "miss\n"
              "1 0 1\n"
              "0 0 0\n");
    r = Query("", "high 12 12\nseg world 11.9 1.5 12.01 12.1 1.5 12.01\nhigh\n");
    EXPECT_EQ(r.status, 1);
    // Placement 0 shows no cup geometry; without a flag character there is no pin there either.
    EXPECT_EQ(r.out,
              "0.6000 1 0 0.0990 0.9901 0.0990\n"
              "miss\n"
              "error\n");
}

// The game finds the ground under a point among its own cell's polygons, so a cup on a grid line must be
// found from every cell it covers: a ball whose centre stopped in the half of the cup beyond the line sat
// on the green over the cup. Cups on the line x = 10, on the line z = 10, and on the grid's raised middle
// corner (where the four cells' ground peaks under the cup).
TEST_F(TgdTool, ACupOnAGridLineIsTheCupFromEveryCellItCovers) {
    std::ofstream(dir / "lines.txt") << "grid 2 2 0 0 10\n"
                                        "heights 0 0 0\nheights 0 1 0\nheights 0 0 0\n"
                                        "materials 2 2 2 2\n"
                                        "cupgeom 0 10 0.5 5\n"
                                        "cupgeom 1 5 0.5 10\n"
                                        "cupgeom 2 10 1 10\n";
    const std::string file = (dir / "lines.gcb").string();
    ASSERT_EQ(RunTool("hole build " + (dir / "lines.txt").string() + " " + file).status, 0);
    const struct {
        int pin;
        float x, z;
    } cups[] = {{0, 10, 5}, {1, 5, 10}, {2, 10, 10}};
    for (const auto& c : cups) {
        std::string lines;
        for (const float dx : {-0.03f, 0.03f})
            for (const float dz : {-0.03f, 0.03f})
                lines += "high " + std::to_string(c.x + dx) + " " + std::to_string(c.z + dz) + "\n";
        std::ofstream(dir / "in.txt") << lines;
        const ToolRun r = RunTool("tgd query --pin " + std::to_string(c.pin) + " " + file + " < " + (dir / "in.txt").string());
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream out(r.out);
        int answers = 0;
        for (std::string line; std::getline(out, line); ++answers) {
            float height = 0;
            int material = -1;
            std::istringstream(line) >> height >> material;
            EXPECT_EQ(material, 98) << "pin " << c.pin << ": " << line;
        }
        EXPECT_EQ(answers, 4) << r.out;
    }
    // Over the peak the square is lifted clear of the ground: a ball there rests on the cup, not the green.
    std::ofstream(dir / "in.txt") << "high 10 10\n";
    const ToolRun r = RunTool("tgd query --pin 2 " + file + " < " + (dir / "in.txt").string());
    float height = 0;
    int material = -1;
    std::istringstream(r.out) >> height >> material;
    EXPECT_EQ(material, 98) << r.out;
    EXPECT_GT(height, 1.0f) << r.out;
}

// The material table is a list in its chunk form (by default the project's own); a list that cannot be
// read or is refused stops the command before it answers anything.
TEST_F(TgdTool, AMaterialListThatIsMissingOrBadIsRefused) {
    std::ofstream(dir / "bad.txt") << "0 1 0x1 not a number\n";
    for (const std::string& list : {(dir / "none.txt").string(), (dir / "bad.txt").string()}) {
        const ToolRun r = Query("--materials " + list, "sup 5 10 5\n");
        EXPECT_EQ(r.status, 2) << list;
        EXPECT_EQ(r.out, "") << list;
        EXPECT_NE(r.err.find("korvo-tool tgd"), std::string::npos) << r.err;
    }
    // The list in its chunk form, as a disc holds it, is taken.
    std::vector<MaterialListRecord> records;
    std::string error;
    ASSERT_TRUE(MaterialList_ReadFile(std::string(KORVO_SOURCE_DIR) + "/data/materials.txt", &records, &error)) << error;
    const std::vector<uint8_t> bytes = MaterialList_Bytes(records);
    std::ofstream(dir / "list.coma", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const ToolRun ok = Query("--pin 1 --materials " + (dir / "list.coma").string(), "high 12 12\n");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "1.0000 98 0 0.0000 1.0000 0.0000\n");
}

TEST_F(TgdTool, WithoutTerrainDataTheExitStatusIsOne) {
    std::ofstream(dir / "empty.txt") << "";
    EXPECT_EQ(RunTool("tgd info " + (dir / "hole.txt").string()).status, 1);
    EXPECT_NE(RunTool("hole build " + (dir / "empty.txt").string() + " " + (dir / "x.gcb").string()).status, 0);
}

TEST_F(TgdTool, RenderDrawsTheBuiltGroundUnderTheClearColour) {
    const std::string png = (dir / "view.png").string();
    const ToolRun r =
        RunTool("hole render --eye 10,8,-5 --at 10,0,10 --probe 256,5 --probe 256,450 " + gcb + " " + png);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.substr(0, 13), "256 5 ff00ff\n") << r.out;
    EXPECT_EQ(r.out.find("256 450 ff00ff"), std::string::npos) << "the ground covers the bottom: " << r.out;
    EXPECT_TRUE(fs::exists(png));
    EXPECT_EQ(RunTool("hole render " + (dir / "hole.txt").string() + " " + png).status, 1) << "no terrain object";
}

TEST_F(TgdTool, RenderKeepsTheFarGroundInItsColoursWithOrWithoutAFogLine) {
    // A flat green square of 100 yards seen from its near edge: the probe falls on the ground about 90
    // yards away. Without a fog line the hole carries the game's standard fog (grey-blue, from about 47
    // yards); with one, its own. Neither turns the far ground black.
    std::string flat = "grid 10 10 0 0 10\n";
    for (int i = 0; i <= 10; ++i) flat += "heights 0 0 0 0 0 0 0 0 0 0 0\n";
    for (int i = 0; i < 10; ++i) flat += "materials 1 1 1 1 1 1 1 1 1 1\n";
    flat += "colour 1 40a030\n";
    const struct {
        const char* fog;
        bool (*expected)(int r, int g, int b);
    } kCases[] = {
        {"", [](int r, int g, int b) { return g > 80 && g > r + 20 && g > b + 20; }},
        {"fog 0.9 0.2 0.2 5\n", [](int r, int g, int b) { return r > 150 && r > g + 60 && r > b + 60; }},
    };
    for (const auto& c : kCases) {
        std::ofstream(dir / "flat.txt") << flat << c.fog;
        const std::string flatGcb = (dir / "flat.gcb").string();
        ASSERT_EQ(RunTool("hole build " + (dir / "flat.txt").string() + " " + flatGcb).status, 0) << c.fog;
        const ToolRun r = RunTool("hole render --eye 50,10,-5 --at 50,0,60 --probe 256,230 " + flatGcb + " " +
                                  (dir / "flat.png").string());
        ASSERT_EQ(r.status, 0) << r.out;
        unsigned rgb = 0;
        ASSERT_EQ(std::sscanf(r.out.c_str(), "256 230 %x", &rgb), 1) << r.out;
        EXPECT_TRUE(c.expected(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)))
            << "fog line \"" << c.fog << "\": " << r.out;
    }
}

}  // namespace
