// korvo-tool grass info over writer-made data-stream files: the set-up it prints for levels, densities,
// widescreen and players, and the exit status without grass.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/FourCC.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/GrassWriter.h"

namespace fs = std::filesystem;

namespace {

class GrassTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-grass-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::vector<gcb::ClientChunk>& chunks) {
        gcb::GcbWriter w;
        for (const auto& c : chunks) w.AddChunk(c);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(w.Write(&bytes, &error)) << error;
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p.string();
    }
    int Run(const std::string& args, std::string* out) {
        const fs::path o = dir_ / "out.txt";
        const int status = std::system(("'" + tool_ + "' " + args + " >'" + o.string() + "' 2>/dev/null").c_str());
        std::ifstream in(o);
        *out = std::string(std::istreambuf_iterator<char>(in), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string tool_ = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    fs::path dir_;
};

gcb::ClientChunk Gras(int16_t level, int16_t density) {
    writers::GrassChunk g;
    g.level = level;
    g.density = density;
    g.originX = -10;
    g.originZ = 20;
    g.width = 3;
    g.blades = std::vector<uint8_t>(8, 0);
    g.cells = {0, -1, 1, 1, 7, 0};  // 7 names no record
    g.records.resize(2);
    gcb::ClientChunk c;
    c.id = FourCC("gras");
    c.data = writers::WriteGrassChunk(g);
    return c;
}

TEST_F(GrassTool, InfoPrintsTheSetUpAHoleLoadMakes) {
    const std::string file = Write("hole.gcb", {Gras(2, 3)});
    std::string out;
    EXPECT_EQ(Run("grass info " + file, &out), 0);
    EXPECT_EQ(out,
              "grass 2 density 40 factor 4\n"
              "reach 11.0000 fade 4.0000 start 7.0000\n"
              "grid -10 20 3 2\n"
              "patches 2 cells 4\n"
              "pool 32 large 8 capacity 2400 small 24 capacity 1800\n");
    EXPECT_EQ(Run("grass info --widescreen " + file, &out), 0);
    EXPECT_NE(out.find("reach 9.9000 fade 3.6000 start 6.3000"), std::string::npos) << out;
    EXPECT_EQ(Run("grass info --players 4 " + file, &out), 1);
    EXPECT_EQ(out, "no grass\n");
}

TEST_F(GrassTool, AChunkOfAnotherVersionLeavesNoGrass) {
    gcb::ClientChunk c = Gras(3, 1);
    c.data[16 + 8 + 4] = 0;  // the grid version after 8 bytes of blade data: 100
    c.data[16 + 8 + 5] = 100;
    const std::string file = Write("old.gcb", {c});
    std::string out;
    EXPECT_EQ(Run("grass info " + file, &out), 1);
    EXPECT_EQ(out, "no grass\n");
}

// A hole manifest's grass, built by hole build and drawn by hole render: a 20-yard square of flat
// ground whose x < 10 half carries grass (material 1) and whose other half does not (material 2).
TEST_F(GrassTool, AManifestsGrassStandsOnlyOnItsGrassMaterials) {
    const std::string ground =
        "grid 4 4 0 0 5\n"
        "heights 0 0 0 0 0\nheights 0 0 0 0 0\nheights 0 0 0 0 0\nheights 0 0 0 0 0\nheights 0 0 0 0 0\n"
        "materials 1 1 2 2\nmaterials 1 1 2 2\nmaterials 1 1 2 2\nmaterials 1 1 2 2\n"
        "colour 1 206020\ncolour 2 206020\n";
    std::ofstream(dir_ / "grass.txt") << ground << "grass 3 1 1\nbladetexture 1 40a030\n";
    std::ofstream(dir_ / "bare.txt") << ground;
    const std::string grass = (dir_ / "grass.gcb").string(), bare = (dir_ / "bare.gcb").string();
    std::string out;
    ASSERT_EQ(Run("hole build " + (dir_ / "grass.txt").string() + " " + grass, &out), 0);
    ASSERT_EQ(Run("hole build " + (dir_ / "bare.txt").string() + " " + bare, &out), 0);

    // 2.5-yard cells over 20 x 20 yards; the 4 x 8 cells over x 0 to 10 hold patches.
    EXPECT_EQ(Run("grass info " + grass, &out), 0);
    EXPECT_NE(out.find("grid 0 0 8 8\npatches 32 cells 32\n"), std::string::npos) << out;
    EXPECT_EQ(Run("grass info " + bare, &out), 1);

    // From x 10 looking along +z, low over the ground: x < 10 lies on the right of the picture.
    const std::string view = "hole render --eye 10,1,-3 --at 10,0.3,8 --probe 150,250 --probe 150,300 "
                             "--probe 380,250 --probe 380,300 --probe 256,20 ";
    std::string withGrass, without;
    ASSERT_EQ(Run(view + grass + " " + (dir_ / "grass.png").string(), &withGrass), 0);
    ASSERT_EQ(Run(view + bare + " " + (dir_ / "bare.png").string(), &without), 0);
    auto lines = [](const std::string& text) {
        std::vector<std::string> v;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    };
    const auto g = lines(withGrass), b = lines(without);
    ASSERT_EQ(g.size(), 5u) << withGrass;
    ASSERT_EQ(b.size(), 5u) << without;
    EXPECT_EQ(g[0], b[0]) << "no grass on material 2";
    EXPECT_EQ(g[1], b[1]) << "no grass on material 2";
    EXPECT_NE(g[2], b[2]) << "grass stands on material 1";
    EXPECT_NE(g[3], b[3]) << "grass stands on material 1";
    // The blades take their colour from their texture and the ground under them: green, not grey.
    for (int i : {2, 3}) {
        const unsigned rgb = unsigned(std::stoul(g[size_t(i)].substr(g[size_t(i)].rfind(' ') + 1), nullptr, 16));
        const unsigned r = rgb >> 16, gr = (rgb >> 8) & 0xFF, bl = rgb & 0xFF;
        EXPECT_GT(gr, r + 16) << g[size_t(i)];
        EXPECT_GT(gr, bl + 16) << g[size_t(i)];
    }
    EXPECT_EQ(g[4], "256 20 ff00ff") << "the sky stays clear";
}

}  // namespace
