// korvo-tool zfx text and zfx run --dump-frames, run as a program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/Png.h"
#include "tools/writers/BoxFontWriter.h"
#include "tools/writers/ZfxWriter.h"

namespace {

namespace fs = std::filesystem;

// Drives the zfx text and zfx run commands of korvo-tool as a separate program and judges them by
// exit status, standard output and the PNG pictures they write. WriteTemp puts generated fonts and
// movies into the build directory, RunTool passes their paths on a shell command line, and PngRead
// loads the result so that single pixels can be probed. RunTool appends to its string and drops
// stderr, so a test clears the string before it compares a second output. A test is skipped when
// the tool has not been built.
int RunTool(const std::string& args, std::string* out) {
    const std::string cmd = std::string(KORVO_BINARY_DIR) + "/korvo-tool " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out->append(buf, n);
    const int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The path returned goes into the command line as it is. A second call with the same name
// overwrites the first file, so each input in use at the same time needs its own name.
std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = std::string(KORVO_BINARY_DIR) + "/uidraw_" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

bool ToolBuilt() { return fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool"); }

TEST(ZfxDrawTool, TextRendersMeasuresAndWritesAGreyPicture) {
    if (!ToolBuilt()) GTEST_SKIP() << "not built";
    const std::string font = WriteTemp("box.ttf", writers::WriteBoxFont(writers::TestBoxFontLayout()));
    const std::string png = std::string(KORVO_BINARY_DIR) + "/uidraw_text.png";
    std::string out;
    ASSERT_EQ(RunTool("zfx text " + font + " 'AB' " + png + " --width 64 --height 32", &out), 0);
    EXPECT_EQ(out, "lines 1 width 19 height 16\n");
    PngImage img;
    std::string error;
    ASSERT_TRUE(PngRead(png, &img, &error)) << error;
    ASSERT_EQ(img.width, 64u);
    ASSERT_EQ(img.height, 32u);
    // The picture has four bytes per pixel and is grey, so the first channel is enough: (3, 4) in
    // a 64 wide picture is byte (4 * 64 + 3) * 4 = 1036.
    auto grey = [&](int x, int y) { return img.rgba[(size_t(y) * img.width + x) * 4]; };
    // Column 3 is the first inked column of 'A' and column 2 the blank one beside it; the box
    // glyphs cover whole pixels, so the edge has no grey in between.
    EXPECT_EQ(grey(3, 4), 255);
    EXPECT_EQ(grey(2, 4), 0);
    out.clear();
    ASSERT_EQ(RunTool("zfx text " + font + " 'AA AA' " + png + " --width 40 --wrap --align right", &out), 0);
    // Right alignment reports the full 40 of the box, not the 19 of a line "AA"; two lines of 16
    // make the height 32.
    EXPECT_EQ(out, "lines 2 width 40 height 32\n");
    out.clear();
    // Status 2 stands for arguments that are refused, status 1 below for an input file that cannot
    // be used.
    EXPECT_EQ(RunTool("zfx text " + font + " A " + png + " --width 12", &out), 2) << "a width not a multiple of 8";
    EXPECT_EQ(RunTool("zfx text " + png + " A " + png, &out), 1) << "not a font";
}

TEST(ZfxDrawTool, RunDumpsOneFieldPerUpdate) {
    if (!ToolBuilt()) GTEST_SKIP() << "not built";
    using namespace zfxw;
    Movie m;
    m.characters.resize(2);
    m.characters[1] = Shape();
    m.root = {{PlaceAt(1, 1)}, {}};
    UnitRecord r;
    r.colour = 0xFF0000FF;
    // The corners are given times 16, so the rectangle spans 100 to 300 across and 100 to 200
    // down; of the pixels probed below, (200, 166) is inside and (50, 50) outside.
    r.shape = {-2, 100 * 16, 100 * 16, 300 * 16, 200 * 16};
    const std::string movie = WriteTemp("red.zfx", WriteMovieContainer("red", m, {{"rubi", UnitsPayload({{1, {r}}})}}));
    const fs::path dir = fs::path(KORVO_BINARY_DIR) / "uidraw_frames";
    // Frames left by an earlier run would break the exact list of names expected below.
    fs::remove_all(dir);
    std::string out;
    ASSERT_EQ(RunTool("zfx run --frames 3 --dump-frames " + dir.string() + " " + movie, &out), 0);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000001.png", "frame-000002.png", "frame-000003.png"}));
    PngImage img;
    std::string error;
    ASSERT_TRUE(PngRead((dir / "frame-000003.png").string(), &img, &error)) << error;
    EXPECT_EQ(img.width, 512u);
    auto rgb = [&](int x, int y) {
        const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> red = rgb(200, 166);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 40);
    const std::vector<int> black = rgb(50, 50);
    EXPECT_LT(black[0] + black[1] + black[2], 40);
}

TEST(ZfxDrawTool, AFontHandedToRunDrawsItsTextFieldsThroughTheTextCache) {
    if (!ToolBuilt()) GTEST_SKIP() << "not built";
    using namespace zfxw;
    Movie m;
    m.characters.resize(3);
    m.characters[1] = Font("Korvo Box", {});
    Character field = TextField(std::string("AB"), std::nullopt, 1);
    field.bounds[2] = 200;
    field.bounds[3] = 100;
    field.layout[1] = 0xFFFFFFFF;  // white
    // The layout word holds the bits of the float, hence the copy; an assignment would store the
    // integer 16 instead of 0x41800000.
    const float size = 16.0f;
    std::memcpy(&field.layout[2], &size, 4);
    m.characters[2] = field;
    m.root = {{PlaceAt(1, 2)}, {}};
    const std::string movie = WriteTemp("text.zfx", WriteMovieContainer("text", m));
    const std::string font = WriteTemp("box2.ttf", writers::WriteBoxFont(writers::TestBoxFontLayout()));
    const fs::path dir = fs::path(KORVO_BINARY_DIR) / "uidraw_textframes";
    fs::remove_all(dir);
    std::string out;
    ASSERT_EQ(RunTool("zfx run --font " + font + " --dump-frames " + dir.string() + " " + movie, &out), 0);
    PngImage img;
    std::string error;
    ASSERT_TRUE(PngRead((dir / "frame-000001.png").string(), &img, &error)) << error;
    auto lum = [&](int x, int y) { return int(img.rgba[(size_t(y) * img.width + x) * 4 + 1]); };
    // 'A' covers stage columns 3 to 8 and rows 4 to 13 of the field; 'B' starts at column 11.
    EXPECT_GT(lum(5, 10), 200);
    EXPECT_GT(lum(13, 10), 200);
    EXPECT_LT(lum(10, 10), 60) << "between the glyphs";
    EXPECT_LT(lum(5, 30), 60) << "below the line";
    // The movie file itself is handed over as the font, so the file exists and only its contents
    // are wrong.
    EXPECT_EQ(RunTool("zfx run --font " + movie + " " + movie, &out), 1) << "a file that is no font";
}

}  // namespace
