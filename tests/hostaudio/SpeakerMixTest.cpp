// The controllers' speakers on the host output: 6,000 Hz streams resampled into the 32,000 Hz frames,
// held back until two packets wait, silent after they run dry, added with saturation.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/AudioOut.h"
#include "platform/host/SpeakerMix.h"

namespace {

// A device that keeps everything it is given.
class Capture final : public AudioDevice {
public:
    void Write(const int16_t* s, int frames) override { got.insert(got.end(), s, s + 2 * frames); }
    std::vector<int16_t> got;
};

class SpeakerMixTest : public ::testing::Test {
protected:
    void SetUp() override {
        SpeakerMix_Reset();
        AudioOut_SetDevice(&dev);
    }
    void TearDown() override {
        AudioOut_SetDevice(nullptr);
        SpeakerMix_Reset();
    }
    // One 3 ms frame of the mixer's output, all `level`.
    void Frame(int16_t level = 0) {
        std::vector<int16_t> lr(2 * 96, level);
        AudioOut_WriteStereo(lr.data(), 96);
    }
    Capture dev;
};

TEST_F(SpeakerMixTest, StreamIsHeldBackUntilTwoPacketsThenResampledIntoBothSides) {
    SpeakerMix_Start(1);
    std::vector<int16_t> ramp(36);
    for (int i = 0; i < 36; ++i) ramp[i] = static_cast<int16_t>(16 * i);
    SpeakerMix_Write(1, ramp.data(), 36);
    Frame();
    for (int16_t v : dev.got) ASSERT_EQ(v, 0) << "one packet is not enough to start";

    for (int i = 0; i < 36; ++i) ramp[i] = static_cast<int16_t>(16 * (36 + i));
    SpeakerMix_Write(1, ramp.data(), 36);
    dev.got.clear();
    Frame();
    // The read position moves 3/16 of a speaker sample per output sample: output k lies at 3k/16, and
    // the ramp rises 16 per speaker sample, so output k is 3k, on both sides.
    ASSERT_EQ(dev.got.size(), 2u * 96u);
    for (int k = 0; k < 96; ++k) {
        EXPECT_EQ(dev.got[2 * k], 3 * k) << k;
        EXPECT_EQ(dev.got[2 * k + 1], 3 * k) << k;
    }
}

TEST_F(SpeakerMixTest, RunningDryPlaysSilenceCountsAnUnderrunAndPrebuffersAgain) {
    SpeakerMix_Start(0);
    std::vector<int16_t> s(72, 1000);
    SpeakerMix_Write(0, s.data(), 72);
    // 72 samples last 72 × 16 / 3 = 384 output samples: four frames; the fifth runs dry.
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(SpeakerMix_Stats().underruns, 1u);
    dev.got.clear();
    SpeakerMix_Write(0, s.data(), 36);  // not enough to restart
    Frame();
    for (int16_t v : dev.got) ASSERT_EQ(v, 0);
    SpeakerMix_Write(0, s.data(), 36);
    dev.got.clear();
    Frame();
    EXPECT_EQ(dev.got[0], 1000);
    EXPECT_EQ(SpeakerMix_Stats().underruns, 1u);
}

TEST_F(SpeakerMixTest, AddsToTheMixWithSaturationAndStopsAtOnce) {
    SpeakerMix_Start(2);
    SpeakerMix_Start(3);
    std::vector<int16_t> loud(72, 20000), quiet(72, -5000);
    SpeakerMix_Write(2, loud.data(), 72);
    SpeakerMix_Write(3, quiet.data(), 72);
    Frame(20000);
    EXPECT_EQ(dev.got[0], 32767) << "20000 + 20000 - 5000 saturates";
    SpeakerMix_Stop(2);
    SpeakerMix_Stop(3);
    dev.got.clear();
    Frame(123);
    for (int16_t v : dev.got) ASSERT_EQ(v, 123) << "stopped speakers add nothing";
    EXPECT_FALSE(SpeakerMix_Active());
}

TEST_F(SpeakerMixTest, WritesToStoppedOrInvalidChannelsAreIgnoredAndAFullRingDropsTheOldest) {
    std::vector<int16_t> s(100, 5);
    SpeakerMix_Write(0, s.data(), 100);  // not started
    SpeakerMix_Write(-1, s.data(), 100);
    SpeakerMix_Write(4, s.data(), 100);
    EXPECT_EQ(SpeakerMix_Stats().samplesIn, 0u);
    SpeakerMix_Start(0);
    std::vector<int16_t> big(kSpeakerRingSamples + 10, 7);
    SpeakerMix_Write(0, big.data(), static_cast<int>(big.size()));
    EXPECT_EQ(SpeakerMix_Stats().dropped, 10u);
}

}  // namespace
