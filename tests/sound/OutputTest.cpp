// The console output layer: console voices started from banks (addresses, priorities, pans), voices
// lost to the console, the four-speaker pan table, the mixer's speaker gains, the end of a sound, and
// the sound that reaches the output.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/smix.h"
#include "platform/base/Endian.h"
#include "tests/sound/SoundFixture.h"

namespace {

using SoundOutput = SoundTest;

TEST_F(SoundOutput, ConsoleVoicesEndOnTheirLastFrameAndLoopWithoutASeam) {
    Start();
    SoundTimbre pcm = Pcm(100);
    SoundTimbre adpcm = Pcm(28);
    adpcm.format = kSoundAdpcm;
    adpcm.loopStart = 14;  // the first sample of the second frame: on that frame's header
    adpcm.loopLength = 14;
    const int32_t slot = AddBank({SoundPatch{{pcm}}, SoundPatch{{adpcm}}});
    const int32_t a = Play(slot, 0), b = Play(slot, 1);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const AXVoice* pa = snddrv.slots[a & 0xFF].ax;
    const AXVoice* pb = snddrv.slots[b & 0xFF].ax;
    ASSERT_TRUE(pa && pb);
    EXPECT_EQ(pa->addr.format, AX_FORMAT_PCM16);
    EXPECT_EQ(pa->addr.endAddress - pa->addr.currentAddress, 99u);
    EXPECT_EQ(pa->adpcm.gain, 2048);
    const uint32_t base = pb->addr.currentAddress - 2;  // the start skips the first frame's header
    EXPECT_EQ(pb->addr.format, AX_FORMAT_ADPCM);
    EXPECT_EQ(pb->addr.loopAddress, base + 16 + 2);
    EXPECT_EQ(pb->addr.endAddress, base + 16 + 2 + 13);
    EXPECT_EQ(pb->addr.loopFlag, 1);
    // The bank's four address bytes now hold the sample data's physical address.
    EXPECT_EQ(base % 2, 0u);
}

TEST_F(SoundOutput, VoicePrioritiesMapOntoConsolePriorities) {
    Start();
    struct Case {
        int priority;
        uint32_t ax;
    } cases[] = {{101, 31}, {0, 1}, {1, 1}, {2, 1}, {50, 15}, {100, 30}};
    std::vector<SoundPatch> patches;
    for (const Case& c : cases) {
        SoundTimbre t = Pcm(32000);
        t.priority = c.priority;
        patches.push_back(SoundPatch{{t}});
    }
    const int32_t slot = AddBank(patches);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int32_t h = Play(slot, static_cast<int32_t>(i));
        ASSERT_GE(h, 0);
        EXPECT_EQ(snddrv.slots[h & 0xFF].ax->priority, cases[i].ax) << cases[i].priority;
    }
}

TEST_F(SoundOutput, AChannelLostToTheConsoleFreesItsPartnerAtTheNextService) {
    Start();
    SoundTimbre stereo = Pcm(32000 * 2);
    stereo.channels.push_back(stereo.channels[0]);
    const int32_t slot = AddBank(One(stereo));
    // Leave the console two voices: everything else is held at the top priority.
    for (int i = 0; i < AX_MAX_VOICES - 2; ++i) ASSERT_NE(AXAcquireVoice(31, nullptr, 0), nullptr);
    const int32_t h = Play(slot, 0);
    ASSERT_GE(h, 0);
    const int32_t left = Voice(h).chan[0], right = Voice(h).chan[1];
    AXVoice* leftAx = snddrv.slots[left].ax;
    AXVoice* rightAx = snddrv.slots[right].ax;
    ASSERT_TRUE(leftAx && rightAx);
    SNDSYS_entercritical();
    AXVoice* taken = AXAcquireVoice(31, nullptr, 0);  // drops the oldest of the two
    ASSERT_EQ(taken, leftAx);
    EXPECT_EQ(snddrv.slots[left].ax, nullptr);
    EXPECT_EQ(snddrv.slots[right].ax, rightAx);  // not freed inside the drop
    EXPECT_EQ(snddrv.slots[right].freeNext, 1);
    EXPECT_EQ(rightAx->priority, 1u);
    EXPECT_EQ(SNDover(h), 1);
    SNDSYSI_100hzserver();
    EXPECT_EQ(snddrv.slots[right].ax, nullptr);
    EXPECT_EQ(rightAx->priority, AX_PRIORITY_FREE);
    EXPECT_EQ(snddrv.freeNextCount, 0);
    SNDSYS_leavecritical();
}

TEST_F(SoundOutput, ThePanTableSendsEachAzimuthToItsSpeakers) {
    EXPECT_EQ(SNDDRV_dolbypl2balances[224][0], 32768);
    const uint16_t rows[][5] = {{0, 23170, 23170, 0, 0},       {32, 0, 32767, 0, 0},
                                {64, 0, 23170, 11357, 20196},  {128, 0, 0, 23170, 23170},
                                {192, 23170, 0, 20196, 11357}, {255, 23612, 22719, 0, 0}};
    for (const auto& r : rows)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(SNDDRV_dolbypl2balances[r[0]][k], r[k + 1]) << r[0];
    Start();
    SoundTimbre t = Pcm(32000);
    t.pan = 0;  // hard left: 270°
    const int32_t slot = AddBank(One(t));
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    o.azimuth = 0x2000;  // + 45° = 315°
    const int32_t h = Play(slot, 0, &o);
    ASSERT_GE(h, 0);
    EXPECT_EQ(Voice(h).azimuth, 224 << 8);
    EXPECT_EQ(snddrvmix[h & 0xFF].target[AX_BUS_MAIN_L], 32768);
    EXPECT_EQ(snddrvmix[h & 0xFF].target[AX_BUS_MAIN_R], 0);
}

TEST_F(SoundOutput, AMixerVoiceTakesEachPanGainOnItsOwnSpeaker) {
    Start();
    const int32_t d = sndgs.applied.dspVoices;
    CHANPUB& c = sndgs.voices[d];
    c.vol = 1.0f;
    c.volByte = 127;
    c.sendOnly = 0;
    // Output channels are the speakers at 45°, 135°, 225° and 315°: front right, rear right, rear left,
    // front left. A sound in front plays on both front speakers.
    struct Case {
        uint16_t azimuth;
        float fr, rr, rl, fl;
    } cases[] = {{0, 23170, 0, 0, 23170},
                 {32 << 8, 32767, 0, 0, 0},
                 {128 << 8, 0, 23170, 23170, 0},
                 {224 << 8, 0, 0, 0, 32768}};
    for (const Case& k : cases) {
        c.azimuth = k.azimuth;
        Snd::Hal::SetPan(d);
        const float* g = sndmix.voices[0].dryTarget;
        EXPECT_NEAR(g[0], k.fr / 32767.0f, 1e-3) << k.azimuth;
        EXPECT_NEAR(g[1], k.rr / 32767.0f, 1e-3) << k.azimuth;
        EXPECT_NEAR(g[2], k.rl / 32767.0f, 1e-3) << k.azimuth;
        EXPECT_NEAR(g[3], k.fl / 32767.0f, 1e-3) << k.azimuth;
    }
}

TEST_F(SoundOutput, WithOneSpeakerTheMixerStillRendersTwoChannels) {
    Start(Snd::kOutputMono);
    EXPECT_EQ(sndmix.channels, 2);
    EXPECT_EQ(AXGetMode(), AX_MODE_STEREO);
}

TEST_F(SoundOutput, ASoundEndsFreesItsVoicesAndReachesTheOutputCentred) {
    Start();
    const int32_t slot = AddBank(One(Pcm(3200, 12000)));  // 0.1 s
    const int32_t h = Play(slot, 0);
    ASSERT_GE(h, 0);
    AXVoice* ax = snddrv.slots[h & 0xFF].ax;
    Ms(300);
    SNDSYS_entercritical();
    EXPECT_EQ(SNDover(h), 1);
    EXPECT_EQ(Voice(h).state, 0);
    EXPECT_EQ(snddrv.slots[h & 0xFF].ax, nullptr);
    EXPECT_EQ(ax->priority, AX_PRIORITY_FREE);
    SNDSYS_leavecritical();
    size_t loud = 0;
    for (size_t i = 0; i + 1 < cap.samples.size(); i += 2) {
        EXPECT_EQ(cap.samples[i], cap.samples[i + 1]) << i;  // a centred sound: left and right alike
        loud += cap.samples[i] > 4000;
    }
    EXPECT_GT(loud, 2500u);
    EXPECT_LT(loud, 3300u);
}

TEST_F(SoundOutput, TwoHeadlessRunsWriteTheSameWavFile) {
    SoundTimbre t = Pcm(32000, -3000, 97);
    t.format = kSoundAdpcm;
    t.loopStart = 5000;
    t.loopLength = 20000;
    t.envelope = {{20, 127}, {40, 60}, {-1, 60}};
    t.detune = 35;
    const std::string dir = std::filesystem::temp_directory_path().string();
    const std::string p1 = dir + "/korvo_sound_a.wav", p2 = dir + "/korvo_sound_b.wav";
    // One headless run: the library started, a patch played, 1.5 s of virtual time into a WAV file.
    auto run = [&](const std::string& path) {
        Start();
        EXPECT_TRUE(AudioOut_OpenWav(path));
        const int32_t slot = AddBank(One(t));
        SNDPLAYOPTS o;
        SNDplaysetdef(&o);
        o.key = 67;
        EXPECT_GE(Play(slot, 0, &o), 0);
        Ms(1500);
        Snd::System::Restore();
        AudioOut_Close();
        std::ifstream f(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    const std::vector<uint8_t> a = run(p1);
    const std::vector<uint8_t> b = run(p2);
    ASSERT_GT(a.size(), 44u + 4u * 32000u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(LoadLittle<uint32_t>(a.data() + 40), a.size() - 44);
    std::filesystem::remove(p1);
    std::filesystem::remove(p2);
}

}  // namespace
