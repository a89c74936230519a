// A course frame drawn by the game's terrain renderer (a generated hole through korvo-tool, captured with
// KORVO_GX_CAPTURE; see bench/gx_course_capture.sh) replays to the same bytes through the plain reference
// path and through the specialised paths on one raster thread and on several. Its draw states (fog, alpha
// compare with late depth, blending, many state changes between small draws) are the game's own rather
// than a randomised scene's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/gx/GXHost.h"

namespace {

namespace fs = std::filesystem;

TEST(GXCourseFrame, ReplaysTheSameThroughEveryPathAndThreadCount) {
    const std::string tool = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    if (!fs::exists(tool)) GTEST_SKIP() << "korvo-tool is not built";
    const std::string path = ::testing::TempDir() + "gx_course_" + std::to_string(getpid()) + ".kgxc";
    const std::string cmd = "sh " + std::string(KORVO_SOURCE_DIR) + "/bench/gx_course_capture.sh " + tool +
                            " " + path + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no capture written";
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());

    GXReplayResult ref;
    std::string error;
    GXHost_SetThreads(1);
    GXHost_SetReferencePath(true);
    ASSERT_TRUE(GXHost_Replay(file, &ref, &error)) << error;
    GXHost_SetReferencePath(false);
    ASSERT_EQ(ref.xfbWidth, 512u);
    ASSERT_EQ(ref.xfbLines, 496u);
    // The frame shows more than the clear colour: ground, cards and sky.
    const std::set<uint32_t> colours(ref.efb.begin(), ref.efb.end());
    EXPECT_GT(colours.size(), 50u);

    for (unsigned threads : {1u, 4u}) {
        GXHost_SetThreads(threads);
        GXReplayResult r;
        ASSERT_TRUE(GXHost_Replay(file, &r, &error)) << error;
        EXPECT_TRUE(r.efb == ref.efb) << threads << " threads: the frame buffer differs";
        EXPECT_TRUE(r.xfb == ref.xfb) << threads << " threads: the display copy differs";
    }
    GXHost_SetThreads(0);
    GXHost_Reset();
}

}  // namespace
