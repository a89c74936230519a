// korvo-tool anim library, pick and sample --from on the writers' disc animation files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/writers/AnimLibraryWriter.h"

namespace {

namespace fs = std::filesystem;

// SetUp lays out the writers' animation files under a temporary directory as on a disc, and the
// tests point the tool at the library file or at the directory itself. Run takes the whole command
// after the tool's name, and its out.txt goes away with the directory.
class AnimTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-animtool-" + std::to_string(getpid()));
        std::string error;
        for (const auto& [path, bytes] : animlib::DiscAnimationFiles({0, 1}, &error)) {
            // The paths have folders of their own, and opening an output stream creates none.
            fs::create_directories((dir_ / path).parent_path());
            std::ofstream(dir_ / path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // The writer is called in the loop's header, so its error can be checked only after the
        // loop. A fatal failure in SetUp keeps the test body from running on missing files.
        ASSERT_TRUE(error.empty()) << error;
    }
    void TearDown() override { fs::remove_all(dir_); }
    int Run(const std::string& args, std::vector<std::string>* lines) {
        const std::string out = (dir_ / "out.txt").string();
        const int status = std::system(("'" + tool_ + "' " + args + " >'" + out + "' 2>/dev/null").c_str());
        std::ifstream in(out);
        lines->clear();
        for (std::string l; std::getline(in, l);) lines->push_back(l);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Glb() const {
        // The quotes let the shell pass a path with spaces as one argument.
        std::string quoted = "'";
        quoted += (dir_ / "data/StmFiles/GlbAnm.gcb").string();
        quoted += '\'';
        return quoted;
    }
    const std::string tool_ = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    fs::path dir_;
};

TEST_F(AnimTool, LibraryPrintsIndicesAndListsInWalkOrder) {
    std::vector<std::string> lines;
    ASSERT_EQ(Run("anim library " + Glb(), &lines), 0);
    // Stops the test before the indexing below could run past a short listing.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "index 0 10");
    EXPECT_EQ(lines[1], "index 1 10");
    EXPECT_EQ(lines[2], "library base 0");
    EXPECT_EQ(lines[3], "list -1 -1 -1 -1 count 1 first 0");
    EXPECT_EQ(lines[4], "  \"idle\"");
}

// Both genders' base libraries give every putt (the putter's default list) the putting stroke, not the
// full swing, which would play a putt through a full backswing.
TEST_F(AnimTool, TheDiscsPutterPlaysThePuttingStroke) {
    std::vector<std::string> lines;
    ASSERT_EQ(Run("anim library " + Glb(), &lines), 0);
    int putterDefaults = 0;
    // A list's clip name is on the line after it, hence the bound of i + 1.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind("list 0 0 2 -1 count 1 ", 0) == 0) {
            EXPECT_EQ(lines[i + 1], "  \"putt\"");
            ++putterDefaults;
        }
    // Without this count the loop would pass on a listing that has no such list at all.
    EXPECT_EQ(putterDefaults, 2);
}

TEST_F(AnimTool, PicksRepeatUnderOneSeedAndBadArgumentsExitTwo) {
    std::vector<std::string> a, b;
    ASSERT_EQ(Run("anim pick " + Glb() + " 5 5 0 3 --times 4 --seed 9", &a), 0);
    ASSERT_EQ(a.size(), 4u);
    // The disc's base libraries stream their clips, so a front-end pick finds no clip in memory.
    EXPECT_EQ(a[0].rfind("pick - fallback 2 mask 0x", 0), 0u) << a[0];
    ASSERT_EQ(Run("anim pick " + Glb() + " 5 5 0 3 --times 4 --seed 9", &b), 0);
    EXPECT_EQ(a, b);
    // Without --times there is one pick, and one that finds nothing still exits 0; status 2 is
    // kept for the wrong arguments below, a missing number and a word for a number.
    ASSERT_EQ(Run("anim pick " + Glb() + " 30 0 0 0", &a), 0);
    EXPECT_EQ(a, (std::vector<std::string>{"pick - fallback 0 mask 0x00000000"}));
    EXPECT_EQ(Run("anim pick " + Glb() + " 5 5 0", &a), 2);
    EXPECT_EQ(Run("anim pick " + Glb() + " 5 x 0 1", &a), 2);
}

TEST_F(AnimTool, SampleStreamsAClipFromTheDisc) {
    const std::string skel = (dir_ / "golfer.skl").string();
    std::vector<std::string> lines;
    ASSERT_EQ(Run("anim golfer '" + dir_.string() + "'", &lines), 0);
    // The library names the clip, and --disc gives the directory its data is streamed from.
    ASSERT_EQ(Run("anim sample '" + skel + "' 0.5 --from " + Glb() + " --clip swing --disc '" + dir_.string() + "'",
                  &lines),
              0);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(" bones"), std::string::npos);
    // A clip name the library does not have is a failed lookup with status 1, not a usage error
    // with status 2.
    EXPECT_EQ(Run("anim sample '" + skel + "' 0.5 --from " + Glb() + " --clip nothing", &lines), 1);
}

}  // namespace
