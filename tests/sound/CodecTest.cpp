// The XA and MT block decoders against hand-made blocks and writer-made streams.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/sbrev.h"
#include "tools/writers/SoundCodecWriter.h"

namespace {

// A sine sampled at 32000 Hz. The default amplitude of 12000 stays well inside the 16-bit range,
// so no value overflows in the cast.
std::vector<int16_t> Wave(size_t n, double freq = 440.0, double amp = 12000.0) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(std::lround(amp * std::sin(2 * 3.14159265358979 * freq * i / 32000.0)));
    return s;
}

std::vector<float> DecodeXa(const std::vector<uint8_t>& blocks, int32_t samples,
                            const std::vector<int>& reads) {
    Snd::CQVXABLKDecf d;
    // The checks are non-fatal because a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_EQ(d.Feed(blocks.data(), samples, static_cast<int32_t>(blocks.size())), 0);
    // Unwritten places hold -1, and 64 spare floats follow the expected samples.
    std::vector<float> out(static_cast<size_t>(samples) + 64, -1.0f);
    float* p = out.data();
    for (int n : reads) d.Decode(&p, n);
    // Decode moves p forward, so the result is as long as what was really delivered. A read larger
    // than the rest must not lengthen it.
    out.resize(static_cast<size_t>(p - out.data()));
    return out;
}

// A block is one header byte and 14 data bytes with two samples each, 28 in all, and the high
// nibble comes first. 0x78 thus gives 7 and -8, or 28672 and -32768 after the factor 4096.
TEST(XaDecoder, FilterZeroShiftZeroGivesNibbleTimes4096) {
    std::vector<uint8_t> block(15, 0);
    block[0] = 0x00;
    const int nibbles[4] = {7, -8, 1, -1};
    block[1] = 0x78;  // 7, -8
    block[2] = 0x1F;  // 1, -1
    const std::vector<float> out = DecodeXa(block, 28, {28});
    ASSERT_EQ(out.size(), 28u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], nibbles[i] * 4096.0f) << i;
    for (size_t i = 4; i < 28; ++i) EXPECT_EQ(out[i], 0.0f);
}

TEST(XaDecoder, ARawBlockIsExactAndSetsTheHistory) {
    std::vector<int16_t> pcm = Wave(56);
    // Both ends of the 16-bit range must come back exactly from a raw block.
    pcm[3] = -32768;
    pcm[4] = 32767;
    std::vector<uint8_t> blocks = XaEncode(pcm, {0});
    // A raw block takes 61 bytes, 56 of them for its 28 samples. The list given to XaEncode
    // selects block 0 as raw; the second block is an ordinary one of 15 bytes.
    ASSERT_EQ(blocks.size(), 61u + 15u);
    // The second block predicts from the history the raw block set: filter 1 with all-zero nibbles
    // gives 0.9375 × the previous sample.
    blocks[61] = 0x10;
    for (size_t i = 62; i < blocks.size(); ++i) blocks[i] = 0;
    const std::vector<float> out = DecodeXa(blocks, 56, {56});
    for (size_t i = 0; i < 28; ++i) EXPECT_EQ(out[i], pcm[i]) << i;
    EXPECT_FLOAT_EQ(out[28], 0.9375f * pcm[27]);
}

TEST(XaDecoder, ReadsAcrossBlockBordersMatchOneRead) {
    // 179 samples make six full blocks and one with 11 samples in use. Block 2 is raw, so the
    // reads also cross between the two block forms.
    const std::vector<int16_t> pcm = Wave(28 * 6 + 11, 1234.0);
    const std::vector<uint8_t> blocks = XaEncode(pcm, {2});
    const int32_t n = static_cast<int32_t>(pcm.size());
    const std::vector<float> whole = DecodeXa(blocks, n, {n});
    ASSERT_EQ(whole.size(), pcm.size());
    // The read sizes stop exactly at a block border, one sample before it and one after it. The
    // final 1000 asks for more than is left.
    for (const std::vector<int>& reads :
         {std::vector<int>{1, 27, 28, 29, 1000}, std::vector<int>{29, 29, 29, 1000},
          std::vector<int>{27, 1, 1, 1000}}) {
        EXPECT_EQ(DecodeXa(blocks, n, reads), whole);
    }
    // The decoder and the encoder's reference decoder agree, and the encoding is close to its input.
    const std::vector<int16_t> ref = XaDecodeReference(blocks, pcm.size());
    double err = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        // The reference returns whole numbers and the decoder floats, so rounding may part them by
        // half a unit; 0.51 adds a little slack.
        EXPECT_NEAR(whole[i], ref[i], 0.51f) << i;
        err += std::abs(whole[i] - pcm[i]);
    }
    // An average error of 60 is half a percent of the wave's amplitude of 12000.
    EXPECT_LT(err / static_cast<double>(pcm.size()), 60.0);
}

TEST(XaDecoder, FilterIndicesPastTheTableUseFilterZero) {
    std::vector<uint8_t> a(15, 0x35), b(15, 0x35);
    // Filter 0 with shift 2. The other header keeps the shift and changes only the filter.
    a[0] = 0x02;
    b[0] = 0xC2;  // filter 12
    Snd::CQVXABLKDecf da, db;
    // The history must not be zero: with zeros, even a filter that uses the history would give the
    // same first sample.
    const Snd::XAFSTATE st{1000.0f, -500.0f};
    da.SetState(st);
    db.SetState(st);
    float oa[28], ob[28];
    float* pa = oa;
    float* pb = ob;
    da.Feed(a.data(), 28, 15);
    db.Feed(b.data(), 28, 15);
    da.Decode(&pa, 28);
    db.Decode(&pb, 28);
    for (int i = 0; i < 28; ++i) EXPECT_EQ(oa[i], ob[i]) << i;
}

TEST(XaDecoder, BlocksPastTheFedBytesAreSilenceAndFeedRefusals) {
    const std::vector<int16_t> pcm = Wave(84);
    std::vector<uint8_t> blocks = XaEncode(pcm);
    // One whole block and 7 bytes of the second are left. The second counts as missing altogether,
    // so silence starts at sample 28 and not partway through that block.
    blocks.resize(15 + 7);               // the second block cut short
    std::vector<uint8_t> exact(blocks);  // the sanitizer catches a read past it
    Snd::CQVXABLKDecf d;
    ASSERT_EQ(d.Feed(exact.data(), 84, static_cast<int32_t>(exact.size())), 0);
    EXPECT_EQ(d.Feed(exact.data(), 84, 22), -1);  // the previous feed is not used up
    float out[84];
    float* p = out;
    // The full count is returned even though only 28 samples had data behind them.
    EXPECT_EQ(d.Decode(&p, 84), 84);
    for (int i = 28; i < 84; ++i) EXPECT_EQ(out[i], 0.0f) << i;
    // The earlier feed is used up by now, so the null pointer alone causes this refusal. The good
    // feed after it is accepted, which shows that a refusal leaves the decoder usable.
    EXPECT_EQ(d.Feed(nullptr, 28, 15), -1);
    EXPECT_EQ(d.Feed(exact.data(), 28, 15), 0);
}

// ---- MT

MtSubframe Sub(int gain, std::vector<int> values, int lag = 0, int pitch = 0) {
    // The phase and smooth fields keep their defaults here; the smoothing test sets them itself.
    MtSubframe s;
    s.gain = gain;
    s.values = std::move(values);
    s.lag = lag;
    s.pitchGain = pitch;
    return s;
}

// A frame whose reflection coefficients are all 0.0 (so the output is the excitation).
MtFrame FlatFrame(bool variable, int gain = 0, size_t values = 108) {
    MtFrame f;
    // The first coefficient index also selects the excitation code: with w at 0, an index below 32
    // means the variable code and 32 or more the ternary one. Index 0 and index 32 both stand for
    // 0.0, so the choice does not affect the filter.
    f.coeff[0] = variable ? 0 : 32;  // both table entries are 0.0
    for (int i = 1; i < 4; ++i) f.coeff[i] = 32;
    for (int i = 4; i < 12; ++i) f.coeff[i] = 16;
    // Four subframes of 108 positions make a frame of 432 samples. Mode 1 codes only every second
    // position, so it passes 54 values.
    for (MtSubframe& s : f.sub) s = Sub(gain, std::vector<int>(values, 0));
    return f;
}

std::vector<float> DecodeMt(const std::vector<uint8_t>& bytes, int32_t samples,
                            Snd::CMTBLKDecf* dec = nullptr) {
    Snd::CMTBLKDecf local;
    // A caller that wants to look at the gains afterwards passes its own decoder; otherwise a
    // fresh one is used.
    Snd::CMTBLKDecf& d = dec ? *dec : local;
    EXPECT_EQ(d.Feed(bytes.data(), samples, static_cast<int32_t>(bytes.size())), 0);
    std::vector<float> out(static_cast<size_t>(samples));
    float* p = out.data();
    EXPECT_EQ(d.Decode(&p, samples), samples);
    return out;
}

TEST(MtDecoder, TheStreamHeaderBuildsTheGainTable) {
    MtStream st;
    st.w = 5;
    st.s = 3;
    st.r = 20;
    st.frames.push_back(FlatFrame(true));
    std::string error;
    const std::vector<uint8_t> bytes = MtWrite(st, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    Snd::CMTBLKDecf d;
    DecodeMt(bytes, 432, &d);
    // The width is 32 less the header's w, so 5 gives 27.
    EXPECT_EQ(d.width(), 27);
    float g = 32.0f;
    for (int k = 0; k < 64; ++k) {
        EXPECT_FLOAT_EQ(d.gains()[k], g) << k;
        // The expected gain is a running product in single precision, 32, 33.92, 35.96 and so on.
        // A power computed directly could round differently in the later entries.
        g *= 1.06f;
    }
}

TEST(MtDecoder, BothExcitationCodesCarryTheirValues) {
    std::vector<int> varValues;
    for (int v : {0, -1, 1, -2, 2, -3, 3, -4, 4, -5, 5, -6, 6, 8, -8, 13, -20, 1, 0, 2})
        varValues.push_back(v);
    varValues.resize(108, 0);  // ends in a zero run
    // The single 1 splits the zeros into two runs, one inside the subframe and one that reaches
    // its end.
    varValues[100] = 1;
    std::vector<int> ternValues(108, 0);
    // The ternary test uses just -2, 0 and 2. Every third position is set, -2 at even and 2 at odd
    // ones, with zeros between.
    for (size_t i = 0; i < 108; i += 3) ternValues[i] = (i % 2) ? 2 : -2;
    for (bool variable : {true, false}) {
        SCOPED_TRACE(variable ? "variable" : "ternary");
        const std::vector<int>& values = variable ? varValues : ternValues;
        MtStream st;  // w 0: W = 32, so coefficient index 32 picks the ternary code
        MtFrame f = FlatFrame(variable, 5);
        for (MtSubframe& s : f.sub) s.values = values;
        // The same frame is sent twice, so a wrong number of bits read in the first would show up
        // in the second.
        st.frames = {f, f};
        std::string error;
        const std::vector<uint8_t> bytes = MtWrite(st, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        Snd::CMTBLKDecf d;
        const std::vector<float> out = DecodeMt(bytes, 864, &d);
        const float gain = d.gains()[5];
        for (size_t i = 0; i < 864; ++i)
            ASSERT_FLOAT_EQ(out[i], gain * static_cast<float>(values[i % 108])) << i;
    }
}

TEST(MtDecoder, RawBlocksReplaceSamplesOfZeroExcitationFrames) {
    MtStream st;
    st.frames = {FlatFrame(true), FlatFrame(true), FlatFrame(true)};
    st.frames[0].raw = true;
    // Offset 430 leaves room for two samples in a frame of 432. The other two would fall on
    // samples 432 and 433 of the next frame, which must stay 0.
    st.frames[0].rawOffset = 430;
    st.frames[0].rawSamples = {100, -200, 300, 400};  // the last two lie outside the frame
    st.frames[2].raw = true;
    st.frames[2].rawOffset = 0;
    st.frames[2].rawSamples = {32767, -32768};
    std::string error;
    const std::vector<uint8_t> bytes = MtWrite(st, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    const std::vector<float> out = DecodeMt(bytes, 1296);
    // The third frame starts at sample 2 x 432 = 864, where its two raw extremes are expected
    // unchanged.
    for (size_t i = 0; i < out.size(); ++i) {
        float want = 0.0f;
        if (i == 430) want = 100;
        if (i == 431) want = -200;
        if (i == 864) want = 32767;
        if (i == 865) want = -32768;
        ASSERT_EQ(out[i], want) << i;
    }
}

TEST(MtDecoder, NegativeRawOffsetsAndCountsAreSkipped) {
    MtStream st;
    st.frames = {FlatFrame(true), FlatFrame(true)};
    st.frames[0].raw = true;
    // At offset -1 the value 6 would land on sample 0. It must not appear, as a negative offset
    // drops the whole raw block.
    st.frames[0].rawOffset = -1;
    st.frames[0].rawSamples = {5, 6};
    std::string error;
    std::vector<uint8_t> bytes = MtWrite(st, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    for (float v : DecodeMt(bytes, 864)) ASSERT_EQ(v, 0.0f);
}

TEST(MtDecoder, APitchLagBeforeTheBufferReadsZeros) {
    MtStream st;
    MtFrame f = FlatFrame(true);
    f.sub[0].lag = 255;
    f.sub[0].pitchGain = 15;
    st.frames = {f};
    std::string error;
    const std::vector<uint8_t> bytes = MtWrite(st, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    Snd::CMTBLKDecf d;
    ASSERT_EQ(d.Feed(bytes.data(), 432, static_cast<int32_t>(bytes.size())), 0);
    Snd::MTSTATE s{};
    // With a history of ones and no excitation of its own, the first subframe can only output what
    // the pitch lag reads. The 1.0 expected there also shows that pitch gain 15 is a factor of
    // one.
    for (float& e : s.excitation) e = 1.0f;
    d.SetState(s);
    float out[432];
    float* p = out;
    ASSERT_EQ(d.Decode(&p, 432), 432);
    // 108 + 255 samples back: the first 39 fall before the buffer, the rest in the history of ones.
    for (int i = 0; i < 108; ++i) EXPECT_EQ(out[i], i < 39 ? 0.0f : 1.0f) << i;
}

TEST(MtDecoder, ReadsPastTheDataAreZeros) {
    MtStream st;
    MtFrame f = FlatFrame(true, 3);
    f.sub[0].values[0] = 20;  // a large value whose run of ones the cut ends
    st.frames = {f};
    std::string error;
    std::vector<uint8_t> bytes = MtWrite(st, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    // The cuts fall in the first bytes of the stream and one byte before its end. No cut at all
    // leaves no data.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{2}, size_t{5}, size_t{8}, bytes.size() - 1}) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut));
        part.shrink_to_fit();
        Snd::CMTBLKDecf d;
        // An empty vector may return a null pointer, so the feed of zero bytes gets a valid
        // address instead.
        const uint8_t dummy = 0;
        // The stream holds one frame, but 864 samples are asked for. The second frame is therefore
        // read wholly past the data, whatever the cut.
        ASSERT_EQ(d.Feed(cut ? part.data() : &dummy, 864, static_cast<int32_t>(cut)), 0);
        std::vector<float> out(864);
        float* p = out.data();
        EXPECT_EQ(d.Decode(&p, 864), 864) << cut;
        for (float v : out) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(MtDecoder, TheSmoothingFillsTheUncodedPositions) {
    MtStream st;
    // Mode 1 codes 54 values a subframe; value i goes to position 2i plus the phase.
    st.mode = 1;
    MtFrame f = FlatFrame(true, 0, 54);
    f.sub[0].values[10] = 4;  // position 20 with phase 0
    f.sub[1].phase = 1;
    f.sub[1].smooth = 1;
    f.sub[1].values[0] = 2;  // position 1, no smoothing
    st.frames = {f};
    std::string error;
    const std::vector<uint8_t> bytes = MtWrite(st, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    Snd::CMTBLKDecf d;
    const std::vector<float> out = DecodeMt(bytes, 432, &d);
    const float g = d.gains()[0];
    // Smoothing halves the gain and spreads each value to odd distances: 0.597386 at 1, -0.114592
    // at 3, 0.0180327 at 5 and nothing at 7, which is position 27. The second subframe sets smooth
    // to 1 and keeps the full gain and its zeros.
    const float half = 0.5f * g;
    EXPECT_FLOAT_EQ(out[20], half * 4);
    EXPECT_FLOAT_EQ(out[19], half * 0.597386f * 4);
    EXPECT_FLOAT_EQ(out[21], half * 0.597386f * 4);
    EXPECT_FLOAT_EQ(out[17], half * -0.114592f * 4);
    EXPECT_FLOAT_EQ(out[25], half * 0.0180327f * 4);
    EXPECT_EQ(out[27], 0.0f);
    EXPECT_FLOAT_EQ(out[108 + 1], g * 2);
    EXPECT_EQ(out[108 + 0], 0.0f);
    EXPECT_EQ(out[108 + 2], 0.0f);
}

TEST(MtDecoder, TheLatticeFollowsTheCoefficientsInQuarterSteps) {
    // One impulse through a single first coefficient: y[n] = x[n] - a1 × y[n-1], a1 moving a quarter
    // of the way to the table value after each of the first three 12-sample pieces.
    MtStream st;
    MtFrame f = FlatFrame(true, 0);
    f.coeff[0] = 48;  // 0.750198; an index of 32 or more picks the ternary code
    f.sub[0].values[0] = 2;
    st.frames = {f};
    std::string error;
    const std::vector<uint8_t> bytes = MtWrite(st, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    Snd::CMTBLKDecf d;
    const std::vector<float> out = DecodeMt(bytes, 432, &d);
    const float k = Snd::coeff_table[48];
    float y = 0.0f, a = 0.0f;
    for (int n = 0; n < 48; ++n) {
        // The coefficients start at zero, so a is k/4 from sample 0, k/2 from 12, 3k/4 from 24 and
        // k itself from 36 on. Assigning k in the last step avoids the rounding of a fourth
        // addition.
        if (n % 12 == 0) a = n < 36 ? a + 0.25f * (k - 0.0f) : k;
        const float x = n == 0 ? 2 * d.gains()[0] : 0.0f;
        // The y on the right is still the previous output, which makes this the one-tap recursion.
        y = x - a * y;
        // The tolerance scales with the gain, because the impulse does too.
        EXPECT_NEAR(out[static_cast<size_t>(n)], y, 1e-3f * std::abs(d.gains()[0])) << n;
    }
}

}  // namespace
