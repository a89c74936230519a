// The controllers' remote speakers: a voice's remote mix reaching one controller's ring at 6,000 Hz,
// the remote low-pass, and the speaker encoder's stream decoding back to its input.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/ax/AX.h"
#include "platform/ax/AXHost.h"
#include "platform/base/Endian.h"
#include "platform/os/OS.h"
#include "platform/wenc/WENC.h"

namespace {

class Remote : public ::testing::Test {
protected:
    void SetUp() override {
        OSInit();
        for (int i = 0; i < AX_MAX_VOICES; ++i) AXFreeVoice(AXHostVoice(i));
        Drain();
    }
    void TearDown() override {
        for (int i = 0; i < AX_MAX_VOICES; ++i) AXFreeVoice(AXHostVoice(i));
    }
    static void Drain() { AXRmtAdvancePtr(1 << 20); }
    // A 16-bit PCM voice of a constant level routed to controller `chan`'s remote mix only.
    static AXVoice* Start(int chan, int16_t level, uint32_t samples = 4000) {
        uint8_t* d = reinterpret_cast<uint8_t*>(OS_MEM2_BASE) + 0x10000;
        for (uint32_t i = 0; i < samples; ++i) StoreBig<int16_t>(d + 2 * i, level);
        AXVoice* v = AXAcquireVoice(15, nullptr, 0);
        const uint32_t base = OSCachedToPhysical(d) / 2;
        AXVoiceAddr a{0, AX_FORMAT_PCM16, 0, base + samples - 1, base};
        AXVoiceAdpcm dec{};
        dec.gain = 2048;
        AXSetVoiceAdpcm(v, &dec);
        AXSetVoiceAddr(v, &a);
        AXVoiceVe ve{32767, 0};
        AXSetVoiceVe(v, &ve);
        AXSetVoiceRmtOn(v, 1);
        AXVoiceRmtMix m{};
        m.level[2 * chan] = 0x8000;
        m.level[2 * chan + 1] = 0x8000;
        AXSetVoiceRmtMix(v, &m);
        AXSetVoiceState(v, AX_VOICE_RUN);
        return v;
    }
};

TEST_F(Remote, AVoiceFeedsOnlyItsControllerEighteenSamplesAFrame) {
    Start(2, 10000);
    for (int f = 0; f < 3; ++f) AXHostRunFrame();
    int16_t buf[100];
    for (int c = 0; c < 4; ++c) {
        const int32_t n = AXRmtGetSamples(c, buf, 100);
        ASSERT_EQ(n, 54) << c;
        for (int i = 0; i < n; ++i) EXPECT_EQ(buf[i], c == 2 ? 9999 : 0) << c << " " << i;
    }
    EXPECT_EQ(AXRmtGetSamples(2, buf, 20), 20);  // a read takes nothing
    AXRmtAdvancePtr(40);
    EXPECT_EQ(AXRmtGetSamples(2, buf, 100), 14);
    AXRmtAdvancePtr(100);
    EXPECT_EQ(AXRmtGetSamples(0, buf, 100), 0);
}

TEST_F(Remote, TheRemoteLowPassRisesTowardTheLevel) {
    AXVoice* v = Start(0, 16000);
    AXVoiceRmtIIR iir{};
    AXGetLpfCoefs(500, &iir.a0, &iir.b0);
    EXPECT_EQ(iir.a0 + iir.b0, 0x8000);
    EXPECT_NEAR(iir.b0 / 32768.0, std::exp(-2 * 3.14159265 * 500 / 32000), 1e-4);
    AXSetVoiceRmtIIR(v, &iir);
    for (int f = 0; f < 20; ++f) AXHostRunFrame();
    int16_t buf[360];
    ASSERT_EQ(AXRmtGetSamples(0, buf, 360), 360);
    EXPECT_LT(buf[0], 2000);
    for (int i = 1; i < 360; ++i) EXPECT_GE(buf[i], buf[i - 1]) << i;
    EXPECT_GT(buf[359], 15900);
}

TEST(SpeakerEncoder, AStreamDecodesBackToItsInputAcrossPackets) {
    std::vector<int16_t> pcm(400);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(12000 * std::sin(i * 0.15));
    WENCInfo enc{}, dec{};
    std::vector<int16_t> back;
    for (size_t at = 0; at < pcm.size(); at += 40) {
        uint8_t bytes[20];
        ASSERT_EQ(WENCGetEncodeData(&enc, at ? WENC_FLAG_CONT : WENC_FLAG_FIRST, pcm.data() + at, 40, bytes),
                  40);
        int16_t out[40];
        WENCHostDecode(&dec, bytes, 40, out);
        back.insert(back.end(), out, out + 40);
    }
    double err = 0;
    for (size_t i = 20; i < pcm.size(); ++i) err += std::abs(back[i] - pcm[i]);
    EXPECT_LT(err / 380, 400.0);
    // A first packet starts the state afresh: encoding the same samples twice gives the same bytes.
    uint8_t a[20], b[20];
    WENCGetEncodeData(&enc, WENC_FLAG_FIRST, pcm.data(), 40, a);
    WENCGetEncodeData(&enc, WENC_FLAG_FIRST, pcm.data(), 40, b);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 20), std::vector<uint8_t>(b, b + 20));
}

}  // namespace
