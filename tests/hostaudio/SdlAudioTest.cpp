// The sound device: the ring between the mixer and the device callback, and SDL's disk driver playing
// what the mixer wrote, the same as the WAV output once counted underruns are taken out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/AudioOut.h"
#include "platform/host/SdlAudio.h"
#include "tests/support/ScratchDir.h"

namespace {

TEST(AudioRingTest, KeepsOrderAcrossTheWrapAndRefusesWhenFull) {
    auto ring = std::make_unique<AudioRing>();
    std::vector<int16_t> in(2 * 1000), out(2 * 1000);
    int16_t next = 1, expect = 1;
    // Many rounds of uneven writes and reads walk the indices around the ring several times.
    for (int round = 0; round < 40; ++round) {
        const int n = 700 + round;
        for (int i = 0; i < 2 * n; ++i) in[i] = next++;
        ASSERT_TRUE(ring->Write(in.data(), n));
        int left = n;
        while (left > 0) {
            const int got = ring->Read(out.data(), 333);
            ASSERT_GT(got, 0);
            for (int i = 0; i < 2 * got; ++i) ASSERT_EQ(out[i], expect++);
            left -= got;
        }
        EXPECT_EQ(ring->Queued(), 0);
    }
    // Full: a write that does not fit whole stores nothing.
    std::vector<int16_t> big(2 * kSdlAudioRingFrames, 7);
    EXPECT_TRUE(ring->Write(big.data(), kSdlAudioRingFrames - 10));
    EXPECT_FALSE(ring->Write(big.data(), 11));
    EXPECT_EQ(ring->Queued(), kSdlAudioRingFrames - 10);
    EXPECT_TRUE(ring->Write(big.data(), 10));
    // Trimming keeps the newest frames.
    EXPECT_EQ(ring->TrimTo(100), kSdlAudioRingFrames - 100);
    EXPECT_EQ(ring->Queued(), 100);
    EXPECT_EQ(ring->TrimTo(200), 0);
}

std::vector<int16_t> ReadSamples(const std::string& path, size_t skip) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<int16_t> s;
    for (size_t i = skip; i + 1 < bytes.size(); i += 2)
        s.push_back(int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    return s;
}

TEST(SdlAudioTest, DiskDriverPlaysWhatTheWavHoldsPlusCountedSilence) {
    char dir[] = "/tmp/korvo-sdlaudio-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const ScratchDir scratch(ScratchDir::Adopt{}, dir);  // removed with what is in it, also when skipped
    const std::string raw = std::string(dir) + "/device.raw", wav = std::string(dir) + "/out.wav";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);  // faster than real time, to keep the test short
    SdlAudio dev;
    const bool opened = dev.Open();
    unsetenv("SDL_AUDIODRIVER");
    if (!opened) GTEST_SKIP() << "SDL's disk audio driver is not available";
    ASSERT_TRUE(AudioOut_OpenWav(wav));
    AudioOut_SetDevice(&dev);

    // 300 mixer frames of a signal that is never silent, with a pause in the middle that the device
    // must fill with counted silence.
    int16_t frame[2 * 96];
    int v = 0;
    for (int f = 0; f < 300; ++f) {
        if (f == 150) std::this_thread::sleep_for(std::chrono::milliseconds(40));
        while (dev.Queued() > 600) std::this_thread::sleep_for(std::chrono::microseconds(200));
        for (int i = 0; i < 2 * 96; ++i) frame[i] = int16_t(1 + (v++ % 20000));
        AudioOut_WriteStereo(frame, 96);
    }
    while (dev.Queued() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    AudioOut_Close();  // closes the device and the WAV file
    const SdlAudioStats st = dev.Stats();

    const std::vector<int16_t> played = ReadSamples(raw, 0), written = ReadSamples(wav, 44);
    ASSERT_EQ(written.size(), size_t(2 * 96 * 300));
    EXPECT_EQ(st.dropped, 0u);
    EXPECT_EQ(st.played, 96u * 300u);
    EXPECT_GT(st.underruns, 0u);
    // Leading silence (before the first frame) is not an underrun; every later silent frame is.
    size_t at = 0;
    while (at + 1 < played.size() && played[at] == 0 && played[at + 1] == 0) at += 2;
    std::vector<int16_t> sound;
    uint64_t silent = 0;
    for (; at + 1 < played.size(); at += 2) {
        if (played[at] == 0 && played[at + 1] == 0) {
            ++silent;
            continue;
        }
        sound.push_back(played[at]);
        sound.push_back(played[at + 1]);
    }
    EXPECT_EQ(silent, st.underrunFrames);
    EXPECT_TRUE(sound == written) << "the device played other sound than the WAV file holds";
}

TEST(SdlAudioTest, NoDeviceRunsSilentWithoutBlocking) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudio dev;
    EXPECT_FALSE(dev.Open());
    unsetenv("SDL_AUDIODRIVER");
    int16_t frame[2 * 96] = {1};
    AudioOut_SetDevice(&dev);
    for (int i = 0; i < 100; ++i) AudioOut_WriteStereo(frame, 96);
    AudioOut_SetDevice(nullptr);
    EXPECT_EQ(dev.Stats().played, 0u);
}

}  // namespace
