// The software mixer: ADPCM and PCM decoding, inclusive ends and loops, the converter, voice acquisition
// by priority, level ramps, the aux-A return, the four-speaker fold-down and reads outside the arenas.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ax/AX.h"
#include "platform/ax/AXHost.h"
#include "platform/base/Endian.h"
#include "platform/host/AudioOut.h"
#include "platform/os/OS.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/SoundBankWriter.h"

namespace {

class Capture : public AudioDevice {
public:
    void Write(const int16_t* s, int frames) override { samples.insert(samples.end(), s, s + 2 * frames); }
    std::vector<int16_t> samples;  // interleaved left, right
};

class AX : public ::testing::Test {
protected:
    void SetUp() override {
        OSInit();
        for (int i = 0; i < AX_MAX_VOICES; ++i) AXFreeVoice(AXHostVoice(i));
        AXSetMode(AX_MODE_STEREO);
        AXRegisterAuxACallback(nullptr, nullptr);
        AXRegisterCallback(nullptr);
        AudioOut_SetDevice(&cap);
    }
    void TearDown() override {
        AudioOut_SetDevice(nullptr);
        for (int i = 0; i < AX_MAX_VOICES; ++i) AXFreeVoice(AXHostVoice(i));
    }
    static uint8_t* Mem(size_t offset) { return reinterpret_cast<uint8_t*>(OS_MEM2_BASE) + offset; }

    // A voice playing `data` (already in the arena) straight to main left at full level.
    static AXVoice* Start(uint16_t format, uint32_t start, uint32_t end, bool loop, uint32_t loopAddr,
                          const AXVoiceAdpcm& dec, float ratio = 1.0f) {
        AXVoice* v = AXAcquireVoice(10, nullptr, 0);
        AXVoiceAddr a{static_cast<uint16_t>(loop), format, loopAddr, end, start};
        AXSetVoiceAdpcm(v, &dec);
        AXSetVoiceAddr(v, &a);
        AXSetVoiceSrcType(v, AX_SRC_LINEAR);
        AXSetVoiceSrcRatio(v, ratio);
        AXVoiceVe ve{32768 - 1, 0};
        AXSetVoiceVe(v, &ve);
        v->mix.level[AX_BUS_MAIN_L] = 32768 - 1;
        v->mixerCtrl = AXMixLevelBit(AX_BUS_MAIN_L);
        v->sync |= AX_SYNC_MIX;
        AXSetVoiceState(v, AX_VOICE_RUN);
        return v;
    }
    std::vector<int16_t> Left() const {
        std::vector<int16_t> l;
        for (size_t i = 0; i < cap.samples.size(); i += 2) l.push_back(cap.samples[i]);
        return l;
    }
    Capture cap;
};

// Envelope and level 32767 each scale by 32767/32768: the expected value after both.
int16_t Scaled(int32_t s) {
    const int32_t e = static_cast<int32_t>((int64_t{s} * 32767) >> 15);
    return static_cast<int16_t>((int64_t{e} * 32767) >> 15);
}

TEST_F(AX, AHandMadeAdpcmFrameDecodesByTheFormula) {
    // Header 0x21: coefficient pair 2, scale 2^1. Nibbles 7, -8, 1, 0, -1, ... high nibble first.
    uint8_t* d = Mem(0x1000);
    const uint8_t frame[8] = {0x21, 0x78, 0x10, 0xF3, 0x00, 0x00, 0x00, 0x00};
    std::memcpy(d, frame, 8);
    AXVoiceAdpcm dec{};
    dec.coef[4] = 2048;    // pair 2: h1 × 1.0 ...
    dec.coef[5] = -1024;   // ... and h2 × -0.5
    dec.predScale = 0x21;  // the first frame's header, as the owner hands it over
    dec.yn1 = 100;
    dec.yn2 = 40;
    const uint32_t base = OSCachedToPhysical(d) * 2;
    Start(AX_FORMAT_ADPCM, base + 2, base + 7, false, 0, dec);
    AXHostRunFrame();
    // s = clamp16((n × 2 × 2048 + 2048 h1 - 1024 h2 + 1024) >> 11)
    int32_t h1 = 100, h2 = 40;
    const int nib[6] = {7, -8, 1, 0, -1, 3};
    std::vector<int16_t> want;
    for (int k : nib) {
        const int32_t s = static_cast<int32_t>((int64_t{k} * 2 * 2048 + 2048 * h1 - 1024 * h2 + 1024) >> 11);
        want.push_back(Scaled(s));
        h2 = h1;
        h1 = s;
    }
    const std::vector<int16_t> got = Left();
    ASSERT_GE(got.size(), 8u);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
    EXPECT_EQ(got[6], 0);  // the end address is the last sample: the voice stops after it
    EXPECT_EQ(AXHostVoice(0)->state, AX_VOICE_STOP);
}

TEST_F(AX, AnAdpcmLoopRepeatsItsSamplesWithoutASeam) {
    // 70 samples of a ramp, looped from sample 20 (inside the second frame) to the last one.
    std::vector<int16_t> pcm;
    for (int i = 0; i < 70; ++i) pcm.push_back(static_cast<int16_t>(i * 300 - 9000));
    const SoundAdpcm a = SoundAdpcmEncode(pcm, 20);
    const std::vector<int16_t> decoded = SoundAdpcmDecode(a, 70);
    uint8_t* d = Mem(0x8000);
    std::memcpy(d, a.bytes.data(), a.bytes.size());
    AXVoiceAdpcm dec{};
    std::memcpy(dec.coef, a.coef, sizeof dec.coef);
    dec.predScale = a.predScale;
    const uint32_t base = OSCachedToPhysical(d) * 2;
    auto nibble = [&](int k) { return base + static_cast<uint32_t>(k / 14 * 16 + 2 + k % 14); };
    AXVoice* v = Start(AX_FORMAT_ADPCM, nibble(0), nibble(69), true, nibble(20), dec);
    const AXVoiceAdpcmLoop loop{a.loopPredScale, a.loopYn1, a.loopYn2};
    AXSetVoiceAdpcmLoop(v, &loop);
    AXHostRunFrame();
    const std::vector<int16_t> got = Left();
    for (int i = 0; i < 96; ++i) {
        const int k = i < 70 ? i : 20 + (i - 70) % 50;
        EXPECT_EQ(got[static_cast<size_t>(i)], Scaled(decoded[static_cast<size_t>(k)])) << i;
    }
}

TEST_F(AX, PcmPlaysEachSampleOnceThroughItsInclusiveEndAndLoops) {
    uint8_t* d = Mem(0x2000);
    const int16_t pcm[4] = {1000, 2000, 3000, 4000};
    for (int i = 0; i < 4; ++i) StoreBig<int16_t>(d + 2 * i, pcm[i]);
    AXVoiceAdpcm dec{};
    dec.gain = 1024;  // × 0.5
    const uint32_t base = OSCachedToPhysical(d) / 2;
    Start(AX_FORMAT_PCM16, base, base + 3, true, base + 1, dec);
    AXHostRunFrame();
    const std::vector<int16_t> got = Left();
    const int16_t order[10] = {1000, 2000, 3000, 4000, 2000, 3000, 4000, 2000, 3000, 4000};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], Scaled(order[i] / 2)) << i;
}

TEST_F(AX, TheLinearConverterInterpolatesAcrossFrames) {
    uint8_t* d = Mem(0x3000);
    for (int i = 0; i < 400; ++i) StoreBig<int16_t>(d + 2 * i, static_cast<int16_t>(i * 40));
    AXVoiceAdpcm dec{};
    dec.gain = 2048;
    const uint32_t base = OSCachedToPhysical(d) / 2;
    Start(AX_FORMAT_PCM16, base, base + 399, false, 0, dec, 0.5f);
    AXHostRunFrame();
    AXHostRunFrame();
    const std::vector<int16_t> got = Left();
    // Half speed: every other output lies halfway between two inputs, also across the frame boundary.
    for (int i : {0, 1, 2, 3, 95, 96, 97, 191}) EXPECT_EQ(got[static_cast<size_t>(i)], Scaled(i * 20)) << i;
}

TEST_F(AX, AcquisitionTakesTheLowestFreeIndexThenTheOldestLowerPriority) {
    static std::vector<uint32_t> dropped;
    dropped.clear();
    auto drop = [](AXVoice* v) { dropped.push_back(v->userContext); };
    for (uint32_t i = 0; i < AX_MAX_VOICES; ++i)
        ASSERT_EQ(AXAcquireVoice(i == 7 || i == 3 ? 1 : 20, drop, i)->index, i);
    // Full: a request at priority 1 finds nothing below it; at 31 it takes the oldest priority-1 voice.
    EXPECT_EQ(AXAcquireVoice(1, drop, 100), nullptr);
    AXVoice* v = AXAcquireVoice(31, drop, 200);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->index, 3u);
    EXPECT_EQ(dropped, std::vector<uint32_t>{3});
    EXPECT_EQ(v->priority, 31u);
    EXPECT_EQ(v->state, AX_VOICE_STOP);
    EXPECT_EQ(v->ve.currentVolume, 32767);
    EXPECT_EQ(v->ratio, 0x10000u);
    EXPECT_EQ(v->mix.level[AX_BUS_MAIN_L], 0);
    EXPECT_EQ(AXAcquireVoice(31, drop, 300)->index, 7u);
    AXFreeVoice(AXHostVoice(50));
    EXPECT_EQ(AXAcquireVoice(5, drop, 400)->index, 50u);
}

TEST_F(AX, ALevelWithADeltaRampsFor288SamplesThenHolds) {
    uint8_t* d = Mem(0x4000);
    for (int i = 0; i < 2000; ++i) StoreBig<int16_t>(d + 2 * i, 16384);
    AXVoiceAdpcm dec{};
    dec.gain = 2048;
    const uint32_t base = OSCachedToPhysical(d) / 2;
    AXVoice* v = Start(AX_FORMAT_PCM16, base, base + 1999, false, 0, dec);
    v->mix.level[AX_BUS_MAIN_L] = 0;
    v->mix.delta[AX_BUS_MAIN_L] = 100;
    v->mixerCtrl = AXMixDeltaBit(AX_BUS_MAIN_L);
    v->sync |= AX_SYNC_MIX;
    for (int f = 0; f < 4; ++f) AXHostRunFrame();
    const std::vector<int16_t> got = Left();
    const int32_t s = (16384 * 32767) >> 15;
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[10], static_cast<int16_t>((int64_t{s} * 1000) >> 15));
    EXPECT_EQ(got[287], static_cast<int16_t>((int64_t{s} * 28700) >> 15));
    EXPECT_EQ(got[288], static_cast<int16_t>((int64_t{s} * 28800) >> 15));
    EXPECT_EQ(got[380], got[288]);
}

TEST_F(AX, TheAuxABusComesBackTimesItsReturnVolumeAndTheSumSaturates) {
    uint8_t* d = Mem(0x5000);
    for (int i = 0; i < 400; ++i) StoreBig<int16_t>(d + 2 * i, 30000);
    AXVoiceAdpcm dec{};
    dec.gain = 2048;
    const uint32_t base = OSCachedToPhysical(d) / 2;
    AXVoice* v = Start(AX_FORMAT_PCM16, base, base + 399, false, 0, dec);
    v->mix.level[AX_BUS_AUXA_R] = 32767;
    v->mixerCtrl |= AXMixLevelBit(AX_BUS_AUXA_R);
    static int calls, mul;
    calls = 0;
    AXRegisterAuxACallback(
        [](void* data, void*) {
            ++calls;
            int32_t** b = static_cast<int32_t**>(data);
            for (int i = 0; i < AX_FRAME_SAMPLES; ++i) b[1][i] *= mul;
        },
        nullptr);
    static int frames;
    frames = 0;
    AXRegisterCallback([] { ++frames; });
    const int32_t s = Scaled(30000);
    mul = 3;
    AXSetAuxAReturnVolume(0xFFFF);
    AXHostRunFrame();
    EXPECT_EQ(cap.samples[0], s);      // left: the main bus alone
    EXPECT_EQ(cap.samples[1], 32767);  // right: 3 × s saturates
    mul = 1;
    AXSetAuxAReturnVolume(0x8000);
    AXHostRunFrame();
    EXPECT_EQ(cap.samples[2 * 96 + 1], static_cast<int16_t>(int64_t{s} * 0x8000 / 0xFFFF));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(frames, 2);
    AXSetAuxAReturnVolume(0xFFFF);
}

TEST_F(AX, FourSpeakersFoldDownWithTheRearAt0_7071) {
    uint8_t* d = Mem(0x6000);
    for (int i = 0; i < 200; ++i) StoreBig<int16_t>(d + 2 * i, 10000);
    AXVoiceAdpcm dec{};
    dec.gain = 2048;
    const uint32_t base = OSCachedToPhysical(d) / 2;
    AXSetMode(AX_MODE_SURROUND);
    AXVoice* v = Start(AX_FORMAT_PCM16, base, base + 199, false, 0, dec);
    // Front left from main L, rear left from main S, rear right from aux C L.
    v->mix.level[AX_BUS_MAIN_S] = 32767;
    v->mix.level[AX_BUS_AUXC_L] = 32767;
    v->mixerCtrl |= AXMixLevelBit(AX_BUS_MAIN_S) | AXMixLevelBit(AX_BUS_AUXC_L);
    AXHostRunFrame();
    const int32_t s = Scaled(10000);
    EXPECT_EQ(cap.samples[0], s + ((int64_t{s} * 23170) >> 15));
    EXPECT_EQ(cap.samples[1], (int64_t{s} * 23170) >> 15);
}

TEST_F(AX, AReadOutsideTheArenasStopsTheVoiceWithADiagnostic) {
    static int16_t outside[16];
    AXVoiceAdpcm dec{};
    dec.gain = 2048;
    const uint32_t base = OSCachedToPhysical(outside) / 2;
    DiagCapture diag;
    AXVoice* v = Start(AX_FORMAT_PCM16, base, base + 15, false, 0, dec);
    AXHostRunFrame();
    EXPECT_EQ(v->state, AX_VOICE_STOP);
    EXPECT_TRUE(diag.contains("outside the arenas"));
    EXPECT_EQ(Left()[0], 0);
}

TEST_F(AX, FramesRunEvery3MsOfClockTimeBetweenInitAndQuit) {
    const uint64_t before = AXHostFrameCount();
    AXInit();
    OSSleepTicks(AX_FRAME_TICKS * 10 + 1);
    AXQuit();
    EXPECT_EQ(AXHostFrameCount() - before, 10u);
    EXPECT_EQ(cap.samples.size(), 10u * 2 * AX_FRAME_SAMPLES);
    OSSleepTicks(AX_FRAME_TICKS * 3);
    EXPECT_EQ(AXHostFrameCount() - before, 10u);
}

}  // namespace
