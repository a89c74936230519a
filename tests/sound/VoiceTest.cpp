// Voices: allocation and stealing, pitch from cents, curves, fades, envelopes, pans and 3-D position.
#include "tests/sound/SoundFixture.h"

namespace {

using SoundVoice = SoundTest;

// Fills console voices [0, 40) with single voices of the given priorities (all playing), oldest first.
void Fill(int priority) {
    for (int i = 0; i < 40; ++i) {
        int32_t h;
        ASSERT_EQ(SNDVOICEI_alloc(1, priority, &h, 0, 40), 0);
        sndgs.voices[h & 0xFF].channels = 1;
        sndgs.voices[h & 0xFF].lastTick = 1000 + static_cast<uint32_t>(i);
    }
}

TEST_F(SoundVoice, StealingTakesTheOldestOfTheLowestPriorityUpToTheRequest) {
    Start();
    SNDSYS_entercritical();
    Fill(50);
    sndgs.voices[17].lastTick = 5;  // the oldest
    int32_t h;
    ASSERT_EQ(SNDVOICEI_alloc(1, 50, &h, 0, 40), 0);
    EXPECT_EQ(h & 0xFF, 17);
    // Without the stealing flag, only voices below the request's priority may go.
    sndgs.applied.voiceStealing = 0;
    EXPECT_EQ(SNDVOICEI_alloc(1, 50, &h, 0, 40), SNDERR_NOSLOT);
    ASSERT_EQ(SNDVOICEI_alloc(1, 51, &h, 0, 40), 0);
    sndgs.applied.voiceStealing = 1;
    // Priority 101 is never stolen, not even by 101.
    for (int v = 0; v < 40; ++v) sndgs.voices[v].priority = 101;
    EXPECT_EQ(SNDVOICEI_alloc(1, 101, &h, 0, 40), SNDERR_NOSLOT);
    for (int v = 0; v < 40; ++v) SNDVOICEI_free(v);
    SNDSYS_leavecritical();
}

TEST_F(SoundVoice, AMultichannelAllocationMakesTheLowestIndexTheMaster) {
    Start();
    SNDSYS_entercritical();
    int32_t a, b;
    ASSERT_EQ(SNDVOICEI_alloc(1, 10, &a, 0, 40), 0);
    ASSERT_EQ(SNDVOICEI_alloc(3, 10, &b, 0, 40), 0);
    EXPECT_EQ(b & 0xFF, 1);
    EXPECT_EQ((b - a) & ~0xFF, 256);  // the serial steps by 256
    const CHANPUB& m = Voice(b);
    EXPECT_EQ(m.chan[0], 1);
    EXPECT_EQ(m.chan[1], 2);
    EXPECT_EQ(m.chan[2], 3);
    EXPECT_EQ(sndgs.voices[3].handle, -1);
    EXPECT_EQ(sndgs.voices[3].master, 1);
    EXPECT_EQ(SNDVOICEI_get(b), 1);
    EXPECT_EQ(SNDVOICEI_get(b + 256), SNDERR_BADHANDLE);
    for (int v = 0; v < 4; ++v) SNDVOICEI_free(v);
    EXPECT_EQ(SNDVOICEI_get(b), SNDERR_BADHANDLE);
    SNDSYS_leavecritical();
}

TEST(SoundPitch, CentsBecomeLinearPitch) {
    // Whole octaves are exact; steps within an octave come from the 256-entry table.
    const int32_t table[][2] = {{0, 4096},   {1200, 8192}, {-1200, 2048}, {2400, 16384}, {-2400, 1024},
                                {100, 4336}, {-100, 3856}, {4799, 65408}, {4800, 65535}, {20000, 65535}};
    for (const auto& row : table) EXPECT_EQ(iSNDdetunetolinear(row[0]), row[1]) << row[0];
}

TEST_F(SoundVoice, PitchSaturatesAndCurvesClampTheirIndex) {
    Start();
    SNDSYS_entercritical();
    int32_t h;
    ASSERT_EQ(SNDVOICEI_alloc(1, 10, &h, 0, 40), 0);
    CHANPUB& c = Voice(h);
    static int8_t curve[128];
    for (int i = 0; i < 128; ++i) curve[i] = static_cast<int8_t>(i == 127 ? 127 : 64);
    c.detune = 2400;
    c.pitchMult = 0xFFFF;
    c.linearPitch = 0;
    iSNDcalcpitch(h & 0xFF);
    EXPECT_EQ(c.finalPitch, 0xFFFF);  // 16384 × 16: saturates instead of wrapping
    c.detune = 0;
    c.pitchMult = 4096;
    c.bendRange = 1200;
    c.bendCurve = curve;
    c.bendValue = 200;  // outside the table: reads its last entry, 127
    c.linearPitch = 0;
    iSNDcalcpitch(h & 0xFF);
    EXPECT_EQ(c.linearPitch, iSNDdetunetolinear(((127 - 64) * 1200) >> 6));
    SNDVOICEI_free(h & 0xFF);
    SNDSYS_leavecritical();
}

TEST(SoundPan, PanTurnsIntoAzimuth) {
    EXPECT_EQ(SNDI_pantoazimuth(0), 0xC000);
    EXPECT_EQ(SNDI_pantoazimuth(64), 0);
    EXPECT_EQ(SNDI_pantoazimuth(127), 0x3FFF);
    EXPECT_EQ(SNDI_pantoazimuth(300), 0x3FFF);
    for (int p = 1; p < 64; ++p) EXPECT_GT(SNDI_pantoazimuth(p), SNDI_pantoazimuth(p - 1));
}

TEST_F(SoundVoice, FadesStopBelowZeroAndHoldAtZero) {
    Start();
    const int32_t slot = AddBank(One(Pcm(32000 * 3)));
    const int32_t a = Play(slot, 0), b = Play(slot, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    SNDSYS_entercritical();
    Voice(a).fadeRate = -0.2f;
    Voice(a).fadeTarget = -1.0f;
    Voice(b).fadeRate = -0.2f;
    Voice(b).fadeTarget = 0.0f;
    SNDSYS_leavecritical();
    Ms(100);
    SNDSYS_entercritical();
    EXPECT_EQ(SNDover(a), 1);
    EXPECT_EQ(SNDover(b), 0);
    EXPECT_EQ(Voice(b).fadeLevel, 0.0f);
    EXPECT_EQ(Voice(b).fadeRate, 0.0f);
    EXPECT_EQ(SNDCTRL_getprogvol(b), 0);
    SNDSYS_leavecritical();
}

TEST_F(SoundVoice, AnEnvelopeHoldsOnANegativeDurationAndAZeroDurationTakesOneTick) {
    Start();
    SoundTimbre t = Pcm(32000 * 3);
    t.envelope = {{0, 64}, {-1, 64}};
    const int32_t slot = AddBank(One(t));
    const int32_t h = Play(slot, 0);
    ASSERT_GE(h, 0);
    Ms(2000);
    SNDSYS_entercritical();
    EXPECT_EQ(SNDover(h), 0);
    EXPECT_EQ(Voice(h).stage, 1);
    EXPECT_EQ(Voice(h).envLevel >> 16, 64);
    EXPECT_EQ(SNDCTRL_getprogvol(h), 64);
    SNDSYS_leavecritical();
}

TEST_F(SoundVoice, VolumeAndPitchMultiplierReachTheConsoleVoice) {
    Start();
    const int32_t slot = AddBank(One(Pcm(32000 * 2)));
    const int32_t h = Play(slot, 0);
    ASSERT_GE(h, 0);
    AXVoice* ax = snddrv.slots[h & 0xFF].ax;
    ASSERT_NE(ax, nullptr);
    EXPECT_EQ(ax->ratio, 0x10000u);
    SNDSYS_entercritical();
    EXPECT_EQ(SNDpitchmult(h, 8192), 0);
    EXPECT_EQ(ax->ratio, 0x20000u);
    EXPECT_EQ(SNDvol(h, 0), 0);
    SNDSYS_leavecritical();
    Ms(50);
    EXPECT_EQ(snddrvmix[h & 0xFF].inputTarget, 0);
    // The speaker levels are scaled by the input level, now 0, once the ramp is over.
    for (int b : {AX_BUS_MAIN_L, AX_BUS_MAIN_R, AX_BUS_MAIN_S, AX_BUS_AUXC_L}) {
        EXPECT_EQ(ax->mix.level[b], 0) << b;
        EXPECT_EQ(ax->mix.delta[b], 0) << b;
    }
}

TEST_F(SoundVoice, ThreeDPositionMovesSingleChannelSoundsOnly) {
    Start();
    SoundTimbre stereo = Pcm(32000);
    stereo.channels.push_back(stereo.channels[0]);
    const int32_t slot = AddBank({SoundPatch{{Pcm(32000)}}, SoundPatch{{stereo}}});
    const int32_t mono = Play(slot, 0), two = Play(slot, 1);
    ASSERT_GE(mono, 0);
    ASSERT_GE(two, 0);
    const uint16_t left = Voice(two).azimuth;
    SNDSYS_entercritical();
    EXPECT_EQ(SND3dpos(mono, 0x4000, 20000), 0);
    EXPECT_EQ(SND3dpos(two, 0x4000, 0), 0);
    SNDSYS_leavecritical();
    EXPECT_EQ(Voice(mono).azimuth, 0x4000);  // centre pan: base azimuth 0
    EXPECT_EQ(Voice(mono).elevation, 16383);
    EXPECT_EQ(Voice(two).azimuth, left);
    EXPECT_EQ(left, 224 << 8);  // four speakers: the left channel at 315°
}

}  // namespace
