// korvo itself, headless on a small disc of our own: the home-button files and the strap pictures, no
// data streams. It boots through start-up and front-end streaming into the front end and ends after the
// frames asked for; without the home-button files it says what is missing and returns to the console
// menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/writers/HomeButtonWriter.h"
#include "tools/writers/TplWriter.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Picture() {
    std::vector<uint8_t> rgba(8 * 8 * 4, 200);
    TplWriterImage img;
    std::string error;
    EXPECT_TRUE(TplMakeImage(rgba.data(), 8, 8, gxtex::kRGBA8, gxtex::kTlutRGB5A3, &img, &error)) << error;
    return TplWrite({img});
}

// Runs korvo with the arguments; returns its exit status and its standard error in `out`.
int Korvo(const std::string& args, std::string* out) {
    const std::string cmd = std::string(KORVO_BINARY_DIR) + "/korvo --headless " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Korvo_ : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("korvo_boot_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "disc");
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(Korvo_, BootsIntoTheFrontEndOnADiscWithoutStreams) {
    std::string error;
    ASSERT_TRUE(HomeButtonWriteResources((root / "disc").string(), &error)) << error;
    WriteFile(root / "disc/data/strap_e.tpl", Picture());
    WriteFile(root / "disc/data/hbttn2/loading.tpl", Picture());
    // A held button ends the notice soon after its first second.
    std::ofstream(root / "input.txt") << "frame 5\nsample 0 buttons=a\nframe 100\nsample 0 buttons=none\n";
    std::string out;
    const int status = Korvo("--disc " + (root / "disc").string() + " --input " + (root / "input.txt").string() +
                                 " --frames 70 --verbose",
                             &out);
    EXPECT_EQ(status, 0) << out;
    const size_t m0 = out.find("top-level mode 0");
    const size_t m10 = out.find("top-level mode 10");
    const size_t m3 = out.find("top-level mode 3");
    EXPECT_NE(m0, std::string::npos) << out;
    EXPECT_TRUE(m0 < m10 && m10 < m3 && m3 != std::string::npos) << out;
    EXPECT_NE(out.find("LoadOnce.gcb"), std::string::npos) << out;  // the missing globals stream is named
    EXPECT_NE(out.find("--frames 70 reached: "), std::string::npos) << out;
}

// Fields are the pictures shown, game frames the game's passes (none while it loads): --fields N with a dump
// writes exactly N pictures, numbered from 1; --frames N shows at least N fields, and the log says how many.
TEST_F(Korvo_, TheFieldDumpHoldsOnePictureAShownField) {
    std::string error;
    ASSERT_TRUE(HomeButtonWriteResources((root / "disc").string(), &error)) << error;
    WriteFile(root / "disc/data/strap_e.tpl", Picture());
    WriteFile(root / "disc/data/hbttn2/loading.tpl", Picture());
    const auto pictures = [](const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    std::string out;
    ASSERT_EQ(Korvo("--disc " + (root / "disc").string() + " --fields 40 --dump-fields " + (root / "fields").string() +
                        " --verbose",
                    &out),
              0)
        << out;
    EXPECT_NE(out.find("--fields 40 reached: "), std::string::npos) << out;
    EXPECT_NE(out.find(" 40 fields shown"), std::string::npos) << out;
    const std::vector<std::string> names = pictures(root / "fields");
    ASSERT_EQ(names.size(), 40u);
    EXPECT_EQ(names.front(), "field-000001.png");
    EXPECT_EQ(names.back(), "field-000040.png");

    out.clear();
    ASSERT_EQ(Korvo("--disc " + (root / "disc").string() + " --frames 30 --dump-fields " + (root / "frames").string() +
                        " --verbose",
                    &out),
              0)
        << out;
    const size_t at = out.find("--frames 30 reached: ");
    ASSERT_NE(at, std::string::npos) << out;
    const size_t drawn = out.find(" game frames drawn, ", at);
    ASSERT_NE(drawn, std::string::npos) << out;
    const unsigned shown = static_cast<unsigned>(std::stoul(out.substr(drawn + 20)));
    EXPECT_GE(shown, 30u);
    EXPECT_EQ(pictures(root / "frames").size(), shown) << out.substr(at, 80);
}

TEST_F(Korvo_, SaysWhatIsMissingAndReturnsToTheConsoleMenu) {
    std::string out;
    const int status = Korvo("--disc " + (root / "disc").string() + " --frames 5", &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("homeBtn_ENG.arc is missing"), std::string::npos) << out;
    EXPECT_NE(out.find((root / "disc").string()), std::string::npos) << out;
    EXPECT_NE(out.find("return to the console menu"), std::string::npos) << out;
    EXPECT_EQ(out.find("top-level mode"), std::string::npos) << out;

    std::string error;
    ASSERT_TRUE(HomeButtonWriteResources((root / "disc").string(), &error)) << error;
    out.clear();
    Korvo("--disc " + (root / "disc").string() + " --frames 5", &out);
    EXPECT_NE(out.find("data/strap_e.tpl is missing"), std::string::npos) << out;
    EXPECT_NE(out.find("return to the console menu"), std::string::npos) << out;
}

}  // namespace
