// The sound library's remote-speaker feed: a console voice's remote mix on controller 0 reaches that
// controller's speaker as encoded bytes that decode back to the sound.
#include <gtest/gtest.h>

#include <vector>

#include "audio/snddrv.h"
#include "platform/ax/AX.h"
#include "platform/ax/AXHost.h"
#include "platform/base/Endian.h"
#include "platform/host/AudioOut.h"
#include "platform/host/Clock.h"
#include "platform/host/InputScript.h"
#include "platform/os/OS.h"
#include "platform/wenc/WENC.h"
#include "platform/wpad/KPAD.h"
#include "platform/wpad/WPAD.h"

namespace {

// Controller 0 connected with its speaker on; `beforePlay` runs just before the play command.
void ConnectWithSpeakerOn(InputScript& script, void (*beforePlay)()) {
    Clock_SetMode(ClockMode::Virtual);
    OSInit();
    Clock_SetFieldRate(50);
    WPADHostReset();
    script.Connect(Clock_RetraceCount() + 1, 0);
    InputSource_Set(&script);
    KPADInit();
    Clock_WaitForRetrace();
    ASSERT_EQ(WPADControlSpeaker(0, WPAD_SPEAKER_ON, nullptr), WPAD_ERR_NONE);
    Clock_WaitForRetrace();
    if (beforePlay) beforePlay();
    WPADControlSpeaker(0, WPAD_SPEAKER_PLAY, nullptr);
    ASSERT_TRUE(WPADCanSendStreamData(0));
}

// A console voice playing a level of 6,000 with only its remote output on, to controller 0.
AXVoice* StartRemoteVoice() {
    for (int i = 0; i < AX_MAX_VOICES; ++i) AXFreeVoice(AXHostVoice(i));
    AXRmtAdvancePtr(1 << 20);
    uint8_t* d = reinterpret_cast<uint8_t*>(OS_MEM2_BASE) + 0x10000;
    for (int i = 0; i < 8000; ++i) StoreBig<int16_t>(d + 2 * i, 6000);
    AXVoice* v = AXAcquireVoice(15, nullptr, 0);
    const uint32_t base = OSCachedToPhysical(d) / 2;
    AXVoiceAddr a{0, AX_FORMAT_PCM16, 0, base + 7999, base};
    AXVoiceAdpcm dec{};
    dec.gain = 2048;
    AXSetVoiceAdpcm(v, &dec);
    AXSetVoiceAddr(v, &a);
    AXVoiceVe ve{32767, 0};
    AXSetVoiceVe(v, &ve);
    AXSetVoiceRmtOn(v, 1);
    AXVoiceRmtMix m{};
    m.level[0] = 0x8000;
    AXSetVoiceRmtMix(v, &m);
    AXSetVoiceState(v, AX_VOICE_RUN);
    return v;
}

void RunPasses(int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        AXHostRunFrame();
        Snd::SNDDRV_UpdateRmtSpeaker(pass & 1);
    }
}

void TearDownFeed(AXVoice* v) {
    AXFreeVoice(v);
    InputSource_Set(nullptr);
    WPADHostReset();
}

TEST(RemoteFeed, AVoicesRemoteMixReachesItsControllersSpeaker) {
    InputScript script;
    ConnectWithSpeakerOn(script, nullptr);
    AXVoice* v = StartRemoteVoice();
    const uint32_t before = WPADHostSpeakerBytes(0);
    RunPasses(20);
    ASSERT_EQ(WPADHostSpeakerBytes(0) - before, 10u * 18u);  // 18 bytes every second pass
    std::vector<uint8_t> bytes(WPADHostSpeakerBytes(0));
    ASSERT_EQ(WPADHostSpeakerData(0, bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
    WENCInfo state{};
    std::vector<int16_t> pcm(360);
    WENCHostDecode(&state, bytes.data() + before, 360, pcm.data());
    for (size_t i = 100; i < pcm.size(); ++i) EXPECT_NEAR(pcm[i], 5999, 200) << i;
    TearDownFeed(v);
}

// A device that keeps everything it is given.
class Capture final : public AudioDevice {
public:
    void Write(const int16_t* s, int frames) override { got.insert(got.end(), s, s + 2 * frames); }
    std::vector<int16_t> got;
};

// The same voice, heard: only its remote mix is on, so what the host output carries is the speaker's
// sound, decoded and added to both sides; turning the speaker off silences it at once.
TEST(RemoteFeed, TheSpeakersSoundIsMixedIntoTheHostOutput) {
    // A pass while the speaker cannot take data ends the encoder's previous stream (the test before
    // this one left it running), so the new stream's first packet starts the encoder and decoder alike.
    InputScript script;
    ConnectWithSpeakerOn(script, [] { Snd::SNDDRV_UpdateRmtSpeaker(1); });
    Capture dev;
    AudioOut_SetDevice(&dev);
    AXVoice* v = StartRemoteVoice();
    RunPasses(20);
    ASSERT_EQ(dev.got.size(), 20u * 2u * AX_FRAME_SAMPLES);
    // The last frame is well past the prebuffer and the encoder's settling.
    for (size_t i = dev.got.size() - 2 * AX_FRAME_SAMPLES; i < dev.got.size(); ++i)
        EXPECT_NEAR(dev.got[i], 5999, 200) << i;

    WPADControlSpeaker(0, WPAD_SPEAKER_OFF, nullptr);
    dev.got.clear();
    AXHostRunFrame();
    for (int16_t s : dev.got) EXPECT_EQ(s, 0);
    AudioOut_SetDevice(nullptr);
    TearDownFeed(v);
}

}  // namespace
