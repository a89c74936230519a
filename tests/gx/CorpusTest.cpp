// The display-list fuzzing corpus replayed under the test build's sanitizers, and its seed lists recorded
// through the library (KORVO_WRITE_FUZZ_SEEDS=1 writes them into tests/fuzz/corpus/gx/seed_<name>).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/fuzz/GxHarness.h"
#include "tests/gx/GXTestUtil.h"
#include "tests/support/DiagCapture.h"

using namespace gxtest;

namespace {

namespace fs = std::filesystem;

alignas(32) uint8_t gRecorded[8192];

// Records what `draw` sends as a display list: an input of the harness's display-list path (byte 0 even).
template <typename Draw>
std::vector<uint8_t> Record(Draw draw) {
    GXBeginDisplayList(gRecorded, sizeof gRecorded);
    draw();
    const uint32_t n = GXEndDisplayList();
    std::vector<uint8_t> input = {0};
    input.insert(input.end(), gRecorded, gRecorded + n);
    return input;
}

class GxCorpus : public GXTest {};

TEST_F(GxCorpus, RecordedSeedListsAndEverySavedListRunCleanly) {
    alignas(32) static uint8_t texels[32 * 32 * 2];
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    seeds.push_back({"quads", Record([] {
                         Quad(0, 0, 16, 16, 0.5f, GXColor{255, 0, 0, 255});
                         Quad(8, 8, 30, 30, 0.25f, GXColor{0, 0, 255, 128});
                     })});
    seeds.push_back({"states_and_strip", Record([] {
                         GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
                         GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
                         GXSetTevColor(GX_TEVREG0, GXColor{10, 20, 30, 40});
                         GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 4);
                         GXPosition3f32(1, 2, 0.5f), GXColor4u8(255, 0, 0, 255);
                         GXPosition3f32(30, 1, 0.5f), GXColor4u8(0, 255, 0, 255);
                         GXPosition3f32(2, 29, 0.5f), GXColor4u8(0, 0, 255, 255);
                         GXPosition3f32(28, 31, 0.5f), GXColor4u8(255, 255, 0, 255);
                         GXEnd();
                     })});
    seeds.push_back({"texture_load", Record([] {
                         GXTexObj obj;
                         GXInitTexObj(&obj, texels, 32, 32, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
                         GXLoadTexObj(&obj, GX_TEXMAP0);
                         Quad(0, 0, 8, 8, 0, GXColor{1, 2, 3, 4});
                     })});
    // The call path (byte 0 odd), each call its number and an attribute byte, then its own bytes: a
    // vertex description and format, a triangle of direct positions and colours, a texture load from
    // the known buffer and a texture copy into it.
    seeds.push_back({"calls", {1,
                               0, 0, 1,                 // position direct
                               0, 2, 1,                 // colour 0 direct
                               1, 0, 0x48, 0,           // format 0: position XYZ f32
                               1, 2, 0x58, 0,           // format 0: colour RGBA8
                               3, 0, 0x01, 3, 6,        // triangles, format 0, 3 vertices, 6 calls
                               10, 1, 11, 3, 22, 2, 203, 4, 30, 2, 103, 5,
                               4, 0, 4, 0, 2, 2, 0,     // 9 x 9 RGB565 texture at the known buffer
                               6, 0, 0, 0, 7, 7, 7, 7, 4, 0, 40, 0}});
    const char* write = std::getenv("KORVO_WRITE_FUZZ_SEEDS");
    const fs::path dir = fs::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/gx";
    DiagCapture quiet;
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.empty());
        if (write && std::string(write) == "1") {
            fs::create_directories(dir);
            std::ofstream(dir / ("seed_" + name), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        fuzz_gx::Run(bytes.data(), bytes.size());
    }
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        fuzz_gx::Run(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GT(files, 0u);
    GXHost_SetThreads(0);  // the harness draws on one thread; later tests get the default again
}

}  // namespace
