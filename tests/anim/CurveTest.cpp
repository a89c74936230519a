// The compressed channel decoder: each segment type against hand-made and writer-made bytes, channels
// walked directly and through the cache, and streams that are cut short or malformed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "anim/Decompress.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/CurveWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

float Eval(const Bytes& b, float t) {
    const uint8_t* p = b.data();
    return Decompress_GetChannelAtIndex(&p, uint32_t(b.size()), t);
}

float Cached(const Bytes& b, TCurveCacheS* cache, float t) {
    const uint8_t* p = b.data();
    return Decompress_GetCachedChannelAtIndex(&p, uint32_t(b.size()), cache, t);
}

// 1.5f is 0x3FC00000: its short float is the bytes 00 C0 3F; 2.0f is 00 00 40; -1.0f is 00 80 BF.
TEST(CurveDecoder, HandMadeSegmentsOfEachKind) {
    // Type 1, n = 3: the constant 1.5 at every time.
    const Bytes constant = {0x61, 0x00, 0x00, 0xC0, 0x3F};
    for (float t : {0.0f, 1.0f, 2.0f, 7.5f}) EXPECT_EQ(Eval(constant, t), 1.5f);
    // Type 2: b = 2.0 first, then a = 1.5: 1.5 + 2t.
    const Bytes linear = {0x62, 0x00, 0x00, 0x00, 0x40, 0x00, 0xC0, 0x3F};
    EXPECT_EQ(Eval(linear, 0.0f), 1.5f);
    EXPECT_EQ(Eval(linear, 1.25f), 4.0f);
    // Type 4: d = -1, c = 0, b = 2, a = 1.5: 1.5 + 2t - t^3.
    const Bytes cubic = {0x84, 0x00, 0x00, 0x80, 0xBF, 0, 0, 0, 0x00, 0x00, 0x40, 0x00, 0xC0, 0x3F};
    EXPECT_EQ(Eval(cubic, 2.0f), 1.5f + 4.0f - 8.0f);
    // Type 5, n = 3: offset 1.5, scale 2.0, samples 0, 10, 4.
    const Bytes bytes8 = {0x65, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x40, 0, 10, 4};
    EXPECT_EQ(Eval(bytes8, 1.0f), 21.5f);         // on a sample: no interpolation
    EXPECT_EQ(Eval(bytes8, 1.5f), 1.5f + 2 * 7);  // halfway between 10 and 4
    EXPECT_EQ(Eval(bytes8, 1.0005f), 21.5f);      // a fraction below 0.001 reads the sample
    // Type 13, n = 2: 16-bit samples 0x0100 and 0x0300 (low byte first).
    const Bytes bytes16 = {0x4D, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x40, 0x00, 0x01, 0x00, 0x03};
    EXPECT_EQ(Eval(bytes16, 0.5f), 1.5f + 2 * 512);
    // Type 15, n = 2: raw floats 1.5 and 2.0.
    const Bytes raw = {0x4F, 0x00, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0x40};
    EXPECT_EQ(Eval(raw, 0.5f), 1.75f);
    // Type 0: 0.
    EXPECT_EQ(Eval({0x20, 0x00}, 3.0f), 0.0f);
}

TEST(CurveDecoder, SparseSampleTypesUseTheirIndexFactor) {
    // Every type 6..12 and 14 with samples rising by 10 per stored sample: a time on a stored sample
    // reads it exactly, one halfway between two stored samples reads their mean.
    for (int32_t type : {6, 7, 8, 9, 10, 11, 12, 14}) {
        SCOPED_TRACE(type);
        const int32_t k = type == 14 ? 2 : type - 4;
        curve::Segment s;
        s.type = type;
        s.n = 4 * k + 1;
        for (int32_t i = 0; i < curve::SampleCount(type, s.n); ++i) s.samples.push_back(uint32_t(10 * i));
        const Bytes b = curve::WriteSegment(s);
        EXPECT_EQ(int32_t(b.size()), Decompress_SegmentSize(tCTHeader{uint16_t(b[0] | b[1] << 8)}));
        EXPECT_NEAR(Eval(b, float(2 * k)), 20.0f, 1e-4f);
        EXPECT_NEAR(Eval(b, float(2 * k) + 0.5f * float(k)), 25.0f, 1e-3f);
        // Past the end reads the last sample, never past the segment.
        EXPECT_NEAR(Eval(b, 1000.0f), float(10 * (curve::SampleCount(type, s.n) - 1)), 1e-4f);
    }
}

std::vector<curve::Segment> MixedChannel() {
    std::vector<curve::Segment> segs(5);
    segs[0] = {1, 3, {0.5f}, 0, 1, {}, {}};                  // 0..2: 0.5
    segs[1] = {2, 5, {0.5f, 0.25f}, 0, 1, {}, {}};           // 2..6: rising to 1.5
    segs[2] = {5, 4, {}, 1.5f, 0.5f, {0, 2, 4, 6}, {}};      // 6..9: 1.5 to 4.5
    segs[3] = {15, 3, {}, 0, 1, {}, {4.5f, 3.0f, 1.0f}};     // 9..11: down to 1.0
    segs[4] = {3, 3, {1.0f, 0.0f, 0.5f}, 0, 1, {}, {}};      // 11..13: up to 3.0
    return segs;
}

float Expected(float t) {
    if (t <= 2) return 0.5f;
    if (t <= 6) return 0.5f + 0.25f * (t - 2);
    if (t <= 9) return 1.5f + 0.5f * 2 * (t - 6);
    if (t <= 10) return 4.5f - 1.5f * (t - 9);
    if (t <= 11) return 3.0f - 2.0f * (t - 10);
    if (t <= 13) return 1.0f + 0.5f * (t - 11) * (t - 11);
    return 3.0f;
}

TEST(CurveDecoder, ChannelWalksSegmentsAndHoldsItsEnd) {
    const Bytes ch = curve::WriteChannel(MixedChannel());
    for (float t : {0.0f, 1.0f, 2.0f, 3.5f, 6.0f, 7.5f, 9.0f, 9.5f, 10.25f, 12.0f, 13.0f, 20.0f}) {
        SCOPED_TRACE(t);
        const uint8_t* p = ch.data();
        EXPECT_NEAR(Decompress_GetChannelAtIndex(&p, uint32_t(ch.size()), t), Expected(t), 1e-5f);
        EXPECT_EQ(p, ch.data() + ch.size());  // the cursor is left after the channel
    }
}

TEST(CurveDecoder, CacheGivesTheDirectValuesRisingAndFalling) {
    const Bytes ch = curve::WriteChannel(MixedChannel());
    std::vector<float> times;
    for (int i = 0; i <= 60; ++i) times.push_back(0.25f * float(i));          // rising through every segment
    for (int i = 60; i >= 0; i -= 7) times.push_back(0.25f * float(i) + 0.1f);  // falling, jumping back
    times.push_back(100.0f);
    times.push_back(100.0f);  // past the end twice: the last segment stays cached
    TCurveCacheS cache;
    for (float t : times) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Cached(ch, &cache, t), Eval(ch, t));
    }
    EXPECT_EQ(cache.index, 4);
    // A single segment through the cache.
    const Bytes one = curve::WriteSegment(MixedChannel()[2]);
    TCurveCacheS c1;
    for (float t : {0.0f, 1.5f, 3.0f, 0.5f}) EXPECT_EQ(Cached(one, &c1, t), Eval(one, t));
}

TEST(CurveDecoder, RefusesStreamsItCannotReadWhole) {
    const Bytes ch = curve::WriteChannel(MixedChannel());
    DiagCapture diag;
    // Cut anywhere inside the walk to the time, nothing past the count is read (the sanitizer sees the
    // copy's end) and the channel reads 0.
    for (size_t cut = 0; cut < ch.size(); ++cut) {
        Bytes part(ch.begin(), ch.begin() + long(cut));
        part.shrink_to_fit();
        TCurveCacheS cache;
        const uint8_t* p = part.data();
        const float v = Decompress_GetChannelAtIndex(&p, uint32_t(cut), 20.0f);
        EXPECT_EQ(v, 0.0f) << cut;
        p = part.data();
        EXPECT_EQ(Decompress_GetCachedChannelAtIndex(&p, uint32_t(cut), &cache, 20.0f), 0.0f) << cut;
    }
    EXPECT_TRUE(diag.contains("runs past the channel"));
    // A channel header inside a channel, and a segment of type 17, end the walk with 0.
    Bytes nested = ch;
    nested[2] = 0x30;  // the first segment's header becomes type 16
    EXPECT_EQ(Eval(nested, 1.0f), 0.0f);
    EXPECT_TRUE(diag.contains("channel header inside a channel"));
    Bytes unknown = ch;
    unknown[2] = 0x31;
    EXPECT_EQ(Eval(unknown, 1.0f), 0.0f);
    EXPECT_EQ(Eval({0x31, 0x00, 0, 0, 0, 0}, 0.0f), 0.0f);
}

TEST(CurveDecoder, ByteOrderConversionCoversEverySegmentType) {
    std::vector<curve::Segment> segs;
    for (int32_t type = 0; type <= 15; ++type) {
        curve::Segment s;
        s.type = type;
        s.n = 9;
        s.coeffs = {1.0f, 2.0f, 3.0f, 4.0f};
        s.samples = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        s.raw = {1.5f, 2.5f};
        segs.push_back(s);
    }
    Bytes ch = curve::WriteChannel(segs);
    const Bytes before = ch;
    uint8_t* p = ch.data() + 2;
    uint32_t left = uint32_t(ch.size() - 2);
    int32_t converted = 0;
    while (Decompress_SwapFrames(&p, &left)) ++converted;
    EXPECT_EQ(converted, 16);
    EXPECT_EQ(left, 0u);
    // The stored order is the host's here: converting changes no value.
    EXPECT_TRUE(Decompress_SwapStream(ch.data(), uint32_t(ch.size())));
    for (float t : {0.0f, 20.0f, 77.0f, 200.0f}) EXPECT_EQ(Eval(ch, t), Eval(before, t));
    // A channel header stops the segment conversion; a truncated stream is not converted whole.
    uint8_t* q = ch.data();
    uint32_t all = uint32_t(ch.size());
    EXPECT_EQ(Decompress_SwapFrames(&q, &all), 0);
    EXPECT_FALSE(Decompress_SwapStream(ch.data(), uint32_t(ch.size() - 1)));
}

}  // namespace
