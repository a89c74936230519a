// Replays the sound-bank fuzzing corpus under the test build's sanitizers: the reader over each input,
// then each input added to a running library and every patch played for a moment.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fuzz/SoundBankHarness.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

using SoundBankCorpus = SoundTest;

TEST_F(SoundBankCorpus, EveryInputReadsAndPlaysWithinBounds) {
    const std::filesystem::path dir =
        std::filesystem::path(KORVO_SOURCE_DIR) / "tests/fuzz/corpus/sound_bank";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    DiagCapture quiet;
    Start();
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        const bool writerMade = entry.path().filename().string().rfind("writer_", 0) == 0;
        const int good = sound_bank::Run(bytes.data(), bytes.size());
        if (writerMade) {
            EXPECT_GT(good, 0);
        }
        if (!sound_bank::FitHeader(bytes.data(), bytes.size())) continue;
        // The game's loader refuses a bank whose sample data runs outside its block.
        if (!SNDBANKI_sampledatafits(bytes.data(), static_cast<uint32_t>(bytes.size()))) continue;
        const int32_t slot = AddBytes(bytes);
        if (slot < 0) continue;
        const int32_t patches = LoadBig<uint16_t>(bytes.data() + 6);
        for (int32_t p = 0; p < patches && p < 64; ++p) {
            const int32_t h = Play(slot, p);
            if (writerMade && SNDBANKI_patch(Arena(1 << 20), p)) {
                EXPECT_GE(h, 0) << p;
            }
        }
        Ms(30);
        EXPECT_EQ(SNDbankremove(slot), 0);
        for (int v = 0; v < sndgs.totalVoices; ++v) EXPECT_EQ(sndgs.voices[v].state, 0) << v;
    }
    EXPECT_GT(files, 0u);
}

}  // namespace
