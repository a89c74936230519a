// The main-processor mixer over a library heap of its own: voices of stored PCM, XA and MT data through
// their filter chains, gain ramps, the declick, pitch and the low-pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/sbrev.h"
#include "audio/sfilter.h"
#include "audio/smix.h"
#include "audio/sserver.h"
#include "platform/base/Endian.h"
#include "platform/os/OS.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/SoundCodecWriter.h"

namespace {

// Plays known samples through the software mixer and compares the rendered slices with values
// calculated in the test or given by a reference decoder. The fixture builds a heap and a mixer
// for each test; Start sets up a voice, Slice renders the next 96 frames, and sndmix is read for
// state that cannot be heard. Voices that run out of data are collected in gEnded through the
// mixer's callback. Tests without the fixture drive the filter chain, the converter and the
// time-stretch decisions directly.
std::vector<int32_t> gEnded;
void Ended(int32_t v) {
    gEnded.push_back(v);
}

class Mixer : public ::testing::Test {
protected:
    // Fixed offsets keep the users apart: the heap has the first 256 KiB, PCM goes to 1 MiB, coded
    // blocks to 2 or 3 MiB and stretch tables to 4 MiB.
    static uint8_t* Arena(size_t offset) { return reinterpret_cast<uint8_t*>(OS_MEM2_BASE) + offset; }
    void SetUp() override {
        OSInit();
        SNDMEMI_init(Arena(0), 256 * 1024);
        const SNDMIXCREATE p{32000, &Ended, 8, 2, 0};
        MIX_create(&p);
        gEnded.clear();
        // The fill is not zero, so a test that expects silence also proves that the slice wrote
        // the buffer.
        for (auto& c : out) c.assign(96, 0x7777);
    }
    void TearDown() override { MIX_destroy(); }

    // Stores big-endian 16-bit samples in the arena (after the heap).
    const void* Pcm(const std::vector<int16_t>& s, size_t at = 1 << 20) {
        // Calls with the same offset share the memory, so later samples replace earlier ones.
        for (size_t i = 0; i < s.size(); ++i) StoreBig<int16_t>(Arena(at) + 2 * i, s[i]);
        return Arena(at);
    }
    const void* Bytes(const std::vector<uint8_t>& b, size_t at = 2 << 20) {
        std::memcpy(Arena(at), b.data(), b.size());
        return Arena(at);
    }
    // Sets the gains before the play, so the voice begins at full level with no ramp; tests that
    // compare from the first sample depend on this. Lengths and loop points are in sample frames,
    // not bytes.
    void Start(int32_t v, int32_t format, const void* data, int32_t frames, int32_t loopStart = 0,
               int32_t loopLength = 0, float gain = 1.0f, const std::vector<uint8_t>* stretch = nullptr) {
        const void* table = stretch ? Bytes(*stretch, 4 << 20) : nullptr;
        MIX_playinit(v, format, 1, data, nullptr, table, 1, frames, loopStart, loopLength, 0, 0,
                     stretch ? static_cast<int32_t>(stretch->size()) : 0);
        SNDMIX_setdrygain(v, 0, gain);
        SNDMIX_setdrygain(v, 1, gain);
        MIX_play(v);
    }
    // One slice; returns the left channel.
    std::vector<int32_t> Slice() {
        int32_t* p[2] = {out[0].data(), out[1].data()};
        MIX_audioslice(p, 96);
        return out[0];
    }
    std::vector<int32_t> Slices(int n) {
        std::vector<int32_t> all;
        for (int i = 0; i < n; ++i) {
            const std::vector<int32_t> s = Slice();
            all.insert(all.end(), s.begin(), s.end());
        }
        return all;
    }
    std::vector<int32_t> out[2];
};

// Values rise by step from -3000, so a skipped or repeated sample shows as a wrong number. With
// step 100 the 16-bit range ends after index 357, which limits how far such a ramp can be
// compared.
std::vector<int16_t> Ramp(size_t n, int step = 10) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(static_cast<int>(i) * step - 3000);
    return s;
}

TEST(FilterChain, KeepsAscendingPriorityWithEqualOnesNewestFirst) {
    SFILTER a{}, b{}, c{}, d{};
    a.priority = 240;
    b.priority = 40;
    c.priority = 160;
    d.priority = 160;
    SFILTER* head = nullptr;
    // The order covers an empty list, a new head, a place in the middle, and d going before c at
    // the same priority.
    for (SFILTER* f : {&a, &b, &c, &d}) SFILTER_add(&head, f);
    std::vector<SFILTER*> order;
    for (SFILTER* f = head; f; f = f->next) order.push_back(f);
    EXPECT_EQ(order, (std::vector<SFILTER*>{&b, &d, &c, &a}));
    SFILTER_remove(&head, &b);
    SFILTER_remove(&head, &c);
    EXPECT_EQ(head, &d);
    EXPECT_EQ(d.next, &a);
    EXPECT_EQ(a.prev, &d);
}

TEST(FilterChain, TheConverterTruncatesAndClamps) {
    // Fractions are cut towards zero, and the limits are symmetric: -40000 becomes -32767, not
    // -32768.
    const float in[6] = {1.9f, -1.9f, 40000.0f, -40000.0f, -32767.5f, 0.0f};
    int32_t o[6];
    SFILTER_ft24_32(in, o, 6);
    EXPECT_EQ(std::vector<int32_t>(o, o + 6), (std::vector<int32_t>{1, -1, 32767, -32767, -32767, 0}));
}

TEST_F(Mixer, AVoiceAtStepOnePassesItsDataUnchanged) {
    const std::vector<int16_t> s = Ramp(300);
    Start(0, 7, Pcm(s), 300);
    // The pitch is a step with 16 fraction bits, so this is one input sample per output. Three
    // slices use 288 of the 300 samples and stay clear of the end.
    MIX_setpitch(0, 0x10000);
    const std::vector<int32_t> got = Slices(3);
    for (size_t i = 0; i < 288; ++i) ASSERT_EQ(got[i], s[i]) << i;
    EXPECT_EQ(out[1], out[0]);
}

TEST_F(Mixer, AStepAboveFourPlaysAtFourTimesTheSpeed) {
    const std::vector<int16_t> s = Ramp(1000);
    Start(0, 7, Pcm(s), 1000);
    // This asks for a step of 8, which is held at 4: output 1 is s[3], output 2 is s[7] and output
    // 95 is s[379].
    MIX_setpitch(0, 0x80000);
    const std::vector<int32_t> got = Slice();
    // Linear interpolation from one sample of history: output k is input 4k - 1.
    for (size_t k = 1; k < 96; ++k) ASSERT_EQ(got[k], s[4 * k - 1]) << k;
}

TEST_F(Mixer, HalfSpeedInterpolatesBetweenSamples) {
    const std::vector<int16_t> s = Ramp(400, 100);
    Start(0, 7, Pcm(s), 400);
    MIX_setpitch(0, 0x8000);
    const std::vector<int32_t> got = Slices(2);
    // Even outputs fall on a sample and odd ones halfway to the next: output 4 is s[1] = -2900,
    // output 5 is -2850. Outputs 0 and 1 still draw on the history, so the check starts at 2.
    for (size_t k = 2; k < 192; ++k) ASSERT_EQ(got[k], s[k / 2 - 1] + (k % 2 ? 50 : 0)) << k;
}

TEST_F(Mixer, AGainChangeRampsOverSixteenFramesInSeventeenths) {
    const std::vector<int16_t> s(400, 1700);
    Start(0, 7, Pcm(s), 400, 0, 0, 0.0f);
    EXPECT_EQ(Slice(), std::vector<int32_t>(96, 0));
    SNDMIX_setdrygain(0, 0, 1.0f);
    const std::vector<int32_t> got = Slice();
    // Frame k has (k + 1) / 17 of the target gain: 100 at frame 0, 1600 at frame 15, and the full
    // 1700 from frame 16.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(got[static_cast<size_t>(k)], 100 * (k + 1)) << k;
    for (size_t k = 16; k < 96; ++k) EXPECT_EQ(got[k], 1700) << k;
}

TEST_F(Mixer, AStoppedVoiceFadesOutOverSixteenSamples) {
    const std::vector<int16_t> s(400, 1700);
    Start(0, 7, Pcm(s), 400);
    // A slice has to run before the stop, so that there is a last output level, 1700, to fade
    // from.
    Slice();
    MIX_stop(0);
    const std::vector<int32_t> got = Slice();
    for (int k = 0; k < 16; ++k) EXPECT_EQ(got[static_cast<size_t>(k)], 100 * (16 - k)) << k;
    for (size_t k = 16; k < 96; ++k) EXPECT_EQ(got[k], 0) << k;
    EXPECT_EQ(Slice(), std::vector<int32_t>(96, 0));
    EXPECT_EQ(sndmix.voices[0].state, 0);
}

TEST_F(Mixer, StoppingOnASilentSampleAddsNoDeclick) {
    std::vector<int16_t> s(400, 1700);
    // Sample 95 is the last of the first slice, so the level at the stop is zero and there is
    // nothing to fade.
    s[95] = 0;
    Start(0, 7, Pcm(s), 400);
    Slice();
    MIX_stop(0);
    EXPECT_EQ(sndmix.declick[0], 0.0f);
    EXPECT_EQ(Slice(), std::vector<int32_t>(96, 0));
}

TEST_F(Mixer, AGainChangeAfterTheDataEndedCopiesTheTargetsAndEndsTheVoice) {
    std::vector<int16_t> s(96, 1000);
    s[95] = 0;
    Start(3, 7, Pcm(s), 96);
    Slice();
    // All 96 frames went into the first slice, so the new gain has no frames to ramp over: 0.5
    // becomes the current gain at once.
    SNDMIX_setdrygain(3, 0, 0.5f);
    EXPECT_EQ(Slice(), std::vector<int32_t>(96, 0));
    EXPECT_EQ(sndmix.voices[3].state, 0);
    EXPECT_EQ(sndmix.voices[3].dry[0], 0.5f);
    EXPECT_EQ(gEnded, std::vector<int32_t>{3});
}

TEST_F(Mixer, AOneShotVoiceFillsItsLastSliceWithSilenceThenEnds) {
    const std::vector<int16_t> s(100, 900);
    Start(1, 7, Pcm(s), 100);
    Slice();
    // Four of the 100 frames are left for indexes 0 to 3. The end is reported one slice later, by
    // the slice that finds no data at all.
    const std::vector<int32_t> got = Slice();
    EXPECT_EQ(got[3], 900);
    EXPECT_EQ(got[20], 0);  // the declick of a stop is not involved: the voice is still playing
    EXPECT_TRUE(gEnded.empty());
    Slice();
    EXPECT_EQ(gEnded, std::vector<int32_t>{1});
}

TEST_F(Mixer, ALoopedPcmVoiceRepeatsSeamlessly) {
    const std::vector<int16_t> s = Ramp(10, 300);
    // Slices break off inside a pass of the loop, the first one after 6 of 10 samples, so the
    // position must carry over between slices.
    Start(0, 7, Pcm(s), 10, 0, 10);
    const std::vector<int32_t> got = Slices(3);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], s[i % 10]) << i;
}

TEST_F(Mixer, TheLowPassIsRemovedAtOneAndMadeAgainBelow) {
    const std::vector<int16_t> s(2000, 1000);
    Start(0, 7, Pcm(s), 2000);
    MIX_setlowpass(0, 0.1f);
    ASSERT_NE(sndmix.voices[0].lpf, nullptr);
    EXPECT_EQ(sndmix.voices[0].chain, sndmix.voices[0].lpf);  // the lowest priority comes first
    const std::vector<int32_t> first = Slice();
    EXPECT_LT(first[0], 1000);  // the step response rises
    EXPECT_GT(first[95], first[0]);
    // At 1.0 the filter leaves the chain and the next slice is the plain input. The filter made
    // afterwards starts with empty history, so its first output is below 1000 again.
    MIX_setlowpass(0, 1.0f);
    EXPECT_EQ(sndmix.voices[0].lpf, nullptr);
    EXPECT_EQ(Slice(), std::vector<int32_t>(96, 1000));
    MIX_setlowpass(0, 0.2f);
    ASSERT_NE(sndmix.voices[0].lpf, nullptr);
    EXPECT_LT(Slice()[0], 1000);
}

TEST_F(Mixer, TheHighPassIsAWindowedSincWithUnitGainAtTheTop) {
    // At a cutoff of 2 kHz of 32 kHz (fc = 0.125): centre 1 - fc, side taps -sin(pi i fc) / (pi i),
    // a Hamming window, all divided by the alternating sum.
    float want[5];
    double sum = 0;
    for (int i = 0; i <= 4; ++i) {
        const double t = i ? -std::sin(3.14159265 * i * 0.125) / (3.14159265 * i) : 0.875;
        want[i] = static_cast<float>(t * (0.54 + 0.46 * std::cos(i * 3.14159265 / 4)));
        // Taps i and -i are equal, so all but the centre count twice, with the signs of an input
        // at half the sample rate. Tap 1 is -0.1218 times 0.8653 = -0.1054 and adds 0.2108; the
        // sum is about 0.9936.
        sum += (i ? 2 : 1) * ((i & 1) ? -1 : 1) * want[i];
    }
    std::vector<int16_t> s(2000);
    for (size_t i = 0; i < s.size(); ++i) s[i] = (i & 1) ? -8000 : 8000;
    Start(0, 7, Pcm(s), 2000);
    MIX_sethighpass(0, 2000);
    ASSERT_NE(sndmix.voices[0].hpf, nullptr);
    const float* c = reinterpret_cast<SFILTERHPF*>(sndmix.voices[0].hpf)->s.c;
    for (int i = 0; i <= 4; ++i) EXPECT_NEAR(c[i], want[i] / sum, 1e-5) << i;
    const std::vector<int32_t> got = Slice();
    // Nine taps reach eight samples back, so from index 8 on no empty history is left in the
    // output.
    for (size_t k = 8; k < 96; ++k) EXPECT_NEAR(got[k], s[k - 4], 2) << k;  // four samples late
    MIX_sethighpass(0, 0);
    EXPECT_EQ(sndmix.voices[0].hpf, nullptr);
}

TEST_F(Mixer, XaAndMtVoicesPlayWhatTheirDecodersGive) {
    std::vector<int16_t> pcm(28 * 10);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i * 37) % 2000 - 1000);
    const std::vector<uint8_t> xa = XaEncode(pcm, {4});
    const std::vector<int16_t> ref = XaDecodeReference(xa, pcm.size());
    Start(0, 10, Bytes(xa), static_cast<int32_t>(pcm.size()));
    const std::vector<int32_t> got = Slices(2);
    for (size_t i = 0; i < 192; ++i) ASSERT_NEAR(got[i], ref[i], 1) << i;

    MtStream st;
    MtFrame f;
    for (int i = 0; i < 4; ++i) f.coeff[i] = 32;
    for (int i = 4; i < 12; ++i) f.coeff[i] = 16;
    for (MtSubframe& sub : f.sub) {
        sub.gain = 10;
        sub.values.assign(108, 0);
        sub.values[7] = 3;
    }
    st.w = 31;  // W = 1: coefficient index 0 ... only index 0 picks the variable code
    f.coeff[0] = 0;
    st.frames = {f};
    std::string error;
    const std::vector<uint8_t> mt = MtWrite(st, &error);
    ASSERT_FALSE(mt.empty()) << error;
    // The extra slice lets the fade-out of voice 0 finish, so the MT voice starts from silence. A
    // stop is not reported to the callback, so gEnded stays empty.
    MIX_stop(0);
    Slice();
    Start(1, 22, Bytes(mt, 3 << 20), 432);
    const std::vector<int32_t> m = Slices(5);
    // 8 times 1.04 to the tenth power is about 11.84, so the pulse of 3 at position 7 comes out as
    // 35. Four subframes of 108 samples make the 432 frames.
    const float g = 8.0f * 1.04f * 1.04f * 1.04f * 1.04f * 1.04f * 1.04f * 1.04f * 1.04f * 1.04f * 1.04f;
    EXPECT_NEAR(m[7], static_cast<int32_t>(3 * g), 1);
    EXPECT_NEAR(m[108 + 7], static_cast<int32_t>(3 * g), 1);
    EXPECT_EQ(m[8], 0);
    EXPECT_TRUE(gEnded.empty());  // 432 frames: the fifth slice ends in silence, the sixth ends the voice
    Slice();
    EXPECT_EQ(gEnded, std::vector<int32_t>{1});
}

// A voice's block decoder is taken from the mixer's library heap, not from the game's heaps.
TEST_F(Mixer, BlockDecodersLiveInTheLibraryHeap) {
    const std::vector<uint8_t> xa = XaEncode(std::vector<int16_t>(56, 100));
    Start(0, 10, Bytes(xa), 56);
    const auto* u = reinterpret_cast<const SFILTERUNPACK*>(sndmix.voices[0].unpacker);
    ASSERT_NE(u, nullptr);
    const uint8_t* d = static_cast<const uint8_t*>(u->decoder);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d >= Arena(0) && d < Arena(256 * 1024)) << static_cast<const void*>(d);
}

TEST_F(Mixer, ALoopedXaVoiceRestartsWithTheHistoryOfItsLoopStart) {
    std::vector<int16_t> pcm(28 * 4);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(((i * 97) % 3000) - 1500);
    const std::vector<uint8_t> xa = XaEncode(pcm);
    const std::vector<int16_t> ref = XaDecodeReference(xa, pcm.size());
    // A block has 28 samples, so block 0 plays once and blocks 1 to 3 repeat. XA predicts from the
    // two samples before, so the jump back needs those that preceded sample 28, not the last two
    // of the loop.
    Start(0, 10, Bytes(xa), 112, 28, 84);
    const std::vector<int32_t> got = Slices(4);
    for (size_t i = 0; i < got.size(); ++i) {
        const size_t src = i < 112 ? i : 28 + (i - 112) % 84;
        ASSERT_NEAR(got[i], ref[src], 1) << i;
    }
}

TEST_F(Mixer, FormatsWithoutAnUnpackerPlayNothing) {
    // The voice still goes to state 2, but without an unpacker it has no source of samples. It is
    // started again for each format with no stop in between.
    for (int32_t format : {16, 23, 99}) {
        Start(2, format, Pcm(Ramp(100)), 100);
        EXPECT_EQ(sndmix.voices[2].state, 2);
        EXPECT_EQ(sndmix.voices[2].unpacker, nullptr);
        EXPECT_EQ(Slice(), std::vector<int32_t>(96, 0));
    }
}

// A time-stretch table: half the segment length, the frame count, then the adjustment bytes.
std::vector<uint8_t> StretchTable(int half, uint32_t frames, std::vector<uint8_t> adjust) {
    // The count is stored high byte first: 5000 is 0x1388 and gives 0, 0, 0x13, 0x88. The header
    // takes 6 bytes, so the adjustments start at index 6.
    std::vector<uint8_t> t = {0,
                              static_cast<uint8_t>(half),
                              static_cast<uint8_t>(frames >> 24),
                              static_cast<uint8_t>(frames >> 16),
                              static_cast<uint8_t>(frames >> 8),
                              static_cast<uint8_t>(frames)};
    t.resize(6 + adjust.size());
    std::copy(adjust.begin(), adjust.end(), t.begin() + 6);
    return t;
}

TEST(TimeStretch, TheErrorIsTheOutputMadeLessTheOutputWanted) {
    // Copying, dropping and repeating keep E equal to output frames made minus ratio × input frames,
    // whatever the adjustments; the bytes past the table count as 0, and D never passes N.
    const std::vector<uint8_t> table = StretchTable(8, 5000, {0, 3, 255, 1, 7, 0, 2, 8, 8, 0, 1});
    for (int32_t mult : {2048, 3000, 3686, 4096, 4500, 5500, 6144, 8192}) {
        SCOPED_TRACE(mult);
        std::vector<uint8_t> record(SFILTER_timestretchsize(16));
        SFILTERTS* f = reinterpret_cast<SFILTERTS*>(record.data());
        SFILTER_timestretchinit(f, table.data(), static_cast<uint32_t>(table.size()));
        SFILTER_timestretchsetratio(f, mult);
        const double x = mult / 4096.0;
        double in = 0, out = 0;
        for (int seg = 0; seg < 200; ++seg) {
            // determineaction moves f->at on, so the adjustment is read first. An adjustment of 3
            // gives D = 11, while 255 is limited to 16.
            const uint32_t at = f->at;
            const int adjust = at < table.size() ? table[at] : 0;
            int32_t d = 0;
            const int32_t action = determineaction(f, &d);
            ASSERT_EQ(d, std::min(8 + adjust, 16)) << seg;
            // Action 0 copies a segment, 1 turns two into one shorter by D frames, and 2 repeats D
            // frames. At ratio 1.5 with D = 8, a repeat makes 24 frames from 16 and leaves the
            // error as it was.
            if (action == 0) in += 16, out += 16;
            if (action == 1) in += 32, out += 32 - d;
            if (action == 2) in += 16, out += 16 + d;
            ASSERT_EQ(f->at, at + (action == 1 ? 2u : 1u));
            ASSERT_NEAR(f->error, out - x * in, 1e-2) << seg;
        }
        // Past the table D is 8, so constant dropping gives 24 / 32 = 0.75 and constant repeating
        // 24 / 16 = 1.5. At 3000 / 4096 = 0.73 the error has to grow.
        if (mult >= 3686 && mult <= 6144) {
            EXPECT_LE(std::abs(f->error), 16.0f);  // a ratio the splices can reach is kept
        }
        if (mult == 4096) {
            EXPECT_EQ(out, in);
        }
    }
}

TEST_F(Mixer, ATimeStretchedVoiceLastsItsRatio) {
    const std::vector<int16_t> s(960, 1000);
    const std::vector<uint8_t> table = StretchTable(16, 960, {});
    Start(0, 7, Pcm(s), 960, 0, 0, 1.0f, &table);
    ASSERT_NE(sndmix.voices[0].stretch, nullptr);
    MIX_settimemult(0, 6144);  // 1.5: every segment of 32 repeats 16 frames
    // The output is 29 times 48 plus 32, or 1424 frames. Slice 15 ends at 1440 and still holds
    // data, so the voice ends one slice later.
    const std::vector<int32_t> got = Slices(15);
    // 29 segments stretched to 48 frames; the last one, without a segment after it, plays as it is.
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], i < 29 * 48 + 32 ? 1000 : 0) << i;
    EXPECT_TRUE(gEnded.empty());
    Slice();
    EXPECT_EQ(gEnded, std::vector<int32_t>{0});
}

TEST_F(Mixer, AtRatioOneTheStretcherPassesTheDataUnchanged) {
    const std::vector<int16_t> s = Ramp(700);
    // The adjustments are not zero, which shows that they change nothing while segments are simply
    // copied.
    const std::vector<uint8_t> table = StretchTable(20, 700, {1, 2, 3});
    Start(0, 7, Pcm(s), 700, 0, 0, 1.0f, &table);
    ASSERT_NE(sndmix.voices[0].stretch, nullptr);
    const std::vector<int32_t> got = Slices(7);
    for (size_t i = 0; i < 672; ++i) ASSERT_EQ(got[i], s[i]) << i;
}

TEST_F(Mixer, UnusableTimeStretchTablesAddNoStretcher) {
    DiagCapture diag;
    // The first table is one byte short of the 6-byte header and the second has a half length of
    // 0. The voice must still play, unstretched.
    for (const std::vector<uint8_t>& table :
         {std::vector<uint8_t>{0, 8, 0, 0, 1}, StretchTable(0, 100, {1, 2})}) {
        Start(0, 7, Pcm(Ramp(100)), 100, 0, 0, 1.0f, &table);
        EXPECT_EQ(sndmix.voices[0].stretch, nullptr);
        EXPECT_EQ(Slice()[5], Ramp(100)[5]);
    }
    EXPECT_TRUE(diag.contains("time-stretch table"));
}

}  // namespace

namespace {
TEST(TimeStretch, FramesNeededRunsTheDecisionsAheadAndStopsAtTheSoundsEnd) {
    // Segments of N = 8 at ratio 1.0 are copied: each output segment needs the next one in hand too.
    struct Case {
        int32_t frames;
        uint32_t total;
        int32_t need;
    } cases[] = {{8, 1000, 16}, {9, 1000, 24}, {24, 1000, 32}, {9, 20, 20}, {1, 5, 5}};
    // Nine frames take two segments plus the one after them, so 24, but a total of 20 cuts that to
    // 20. A sound of 5 frames is shorter than a segment, so 5 is all that can be asked for.
    for (const Case& c : cases) {
        uint8_t table[16] = {0, 4, static_cast<uint8_t>(c.total >> 24), static_cast<uint8_t>(c.total >> 16),
                             static_cast<uint8_t>(c.total >> 8), static_cast<uint8_t>(c.total)};
        std::vector<uint8_t> mem(SFILTER_timestretchsize(8));
        SFILTERTS* f = reinterpret_cast<SFILTERTS*>(mem.data());
        SFILTER_timestretchinit(f, table, sizeof table);
        EXPECT_EQ(stretchframesneeded(f, c.frames), c.need) << c.frames << " of " << c.total;
        EXPECT_EQ(f->at, 6u) << "the decisions run on a copy";
    }
}
}  // namespace
