// The 'fuse' fuzzing target's writer-made seeds and its corpus, replayed under the test build's
// sanitizers. With KORVO_WRITE_FUZZ_SEEDS=1 in the environment the seeds are (re)written into
// tests/fuzz/corpus/fuse/seed_<name>.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/display/DisplayFixture.h"
#include "tests/fuzz/FuseHarness.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/BoxFontWriter.h"
#include "tools/writers/OutlineFontWriter.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Runs the fuzzing harness over a handful of font files built in memory and then over each regular
// file of the corpus directory. Seeds makes the first group: whole box fonts, one cut in half and,
// when DejaVu Sans is installed and can be cut down, a subset of it. The test itself checks no
// outcome of a run, only that the corpus holds at least one file. Seeds are written before the
// directory is read, so a writing run replays them from disk as well.
std::vector<std::pair<std::string, Bytes>> Seeds() {
    writers::BoxFontLayout mac = writers::TestBoxFontLayout("Korvo Mac");
    mac.windowsName = false;
    writers::BoxFontLayout bold = writers::TestBoxFontLayout("Quor Sans Bold Italic");
    // This glyph reaches from 6 units left of the pen to 2 right of it, so part of it can fall
    // left of the drawing area.
    bold.glyphs.push_back({'<', 8, {{-6, 0, 2, 10}}});
    Bytes full = writers::WriteBoxFont(writers::TestBoxFontLayout());
    Bytes cut(full.begin(), full.begin() + full.size() / 2);
    std::vector<std::pair<std::string, Bytes>> seeds = {
        {"box", full}, {"mac_name", writers::WriteBoxFont(mac)}, {"renamed", writers::WriteBoxFont(bold)}, {"cut", cut}};
    // The sample disc's outline font: DejaVu Sans cut down by the outline font writer.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const Bytes dejavu((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Bytes sample;
    std::string error;
    if (!dejavu.empty() && outlinefont::Subset(dejavu, outlinefont::SampleCharacters(), &sample, &error))
        seeds.push_back({"sample_disc", sample});
    return seeds;
}

TEST(FuseCorpus, SeedsAndCorpusRunWithinBounds) {
    DisplaySetUpOnce();
    DiagCapture quiet;
    const fs::path dir = fs::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/fuse";
    // Only the presence of the variable counts, whatever its value.
    const bool write = std::getenv("KORVO_WRITE_FUZZ_SEEDS") != nullptr;
    for (const auto& [name, bytes] : Seeds()) {
        SCOPED_TRACE(name);
        fuzz_fuse::Run(bytes.data(), bytes.size());
        if (write) {
            fs::create_directories(dir);
            std::ofstream(dir / ("seed_" + name), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    // Iterating over a missing directory would throw, so its absence is reported here first.
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        fuzz_fuse::Run(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GT(files, 0u);
}

}  // namespace
