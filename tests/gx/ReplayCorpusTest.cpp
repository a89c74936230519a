// Replays the fuzzing corpus of the frame-capture reader under the test build's sanitizers: a good
// capture plays, a cut one is refused with a reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/Diag.h"
#include "platform/gx/GXHost.h"

namespace {

void Quiet(const char*, void*) {}

TEST(GXReplayCorpus, EveryInputPlaysOrIsRefused) {
    Diag_SetCapture(&Quiet, nullptr);
    const std::filesystem::path dir = std::filesystem::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/gx_replay";
    int played = 0, refused = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        GXReplayResult r;
        std::string error;
        if (GXHost_Replay(file, &r, &error)) {
            ++played;
        } else {
            ++refused;
            EXPECT_FALSE(error.empty()) << e.path();
        }
    }
    Diag_SetCapture(nullptr, nullptr);
    GXHost_Reset();
    EXPECT_GE(played, 1);
    EXPECT_GE(refused, 1);
}

// A header that claims far more body than its compressed bytes can expand to is refused before the
// memory is taken (the fuzzer's input claimed 812 MB from 77 bytes and spent its time clearing them).
TEST(GXReplayCorpus, ABodyLargerThanItsDataCanHoldIsRefusedAtOnce) {
    std::ifstream in(std::filesystem::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/gx_replay/regress_body_size_beyond_data",
                     std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(file.size(), 12u);
    GXReplayResult r;
    std::string error;
    EXPECT_FALSE(GXHost_Replay(file, &r, &error));
    EXPECT_EQ(error, "capture body larger than its compressed data can hold");
}

}  // namespace
