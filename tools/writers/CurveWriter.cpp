/*
 * Packs animation segments into a byte stream with no padding between them. WriteChannel writes a
 * header and appends the output of WriteSegment for each segment, which chooses the body by type
 * and uses SampleCount for the number of samples. Missing values are written as zeros, so the
 * body's length depends on type and n alone.
 */
#include "tools/writers/CurveWriter.h"

#include <cstring>

namespace curve {

namespace {

uint32_t Bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

void Put16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}

// 1.0f is 0x3F800000 and is stored as 00 80 3F.
void PutShort(std::vector<uint8_t>& o, float v) {
    const uint32_t b = Bits(v);
    o.push_back(uint8_t(b >> 8));
    o.push_back(uint8_t(b >> 16));
    o.push_back(uint8_t(b >> 24));
}

}  // namespace

float ShortFloat(float v) {
    const uint32_t b = Bits(v) & 0xFFFFFF00u;
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// Types 6 to 12 divide by 2 to 8: with n = 10, type 6 holds 8 / 2 + 2 = 6 samples and type 12
// holds 3.
int32_t SampleCount(int32_t type, int32_t n) {
    if (type == 5 || type == 13 || type == 15) return n;
    if (type >= 6 && type <= 12) return (n - 2) / (type - 4) + 2;
    if (type == 14) return (n - 2) / 2 + 2;
    return 0;
}

std::vector<uint8_t> WriteSegment(const Segment& s) {
    std::vector<uint8_t> o;
    // The count has 11 bits, so n must not exceed 2047.
    Put16(o, uint32_t(s.type & 31) | (uint32_t(s.n) << 5));
    if (s.type >= 1 && s.type <= 4) {
        for (int32_t k = s.type - 1; k >= 0; --k) PutShort(o, k < int32_t(s.coeffs.size()) ? s.coeffs[size_t(k)] : 0.0f);
    } else if (s.type >= 5 && s.type <= 14) {
        PutShort(o, s.offset);
        PutShort(o, s.scale);
        const int32_t count = SampleCount(s.type, s.n);
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t v = i < int32_t(s.samples.size()) ? s.samples[size_t(i)] : 0;
            if (s.type >= 13) Put16(o, v);
            else o.push_back(uint8_t(v));
        }
    } else if (s.type == 15) {
        for (int32_t i = 0; i < s.n; ++i) {
            const uint32_t b = Bits(i < int32_t(s.raw.size()) ? s.raw[size_t(i)] : 0.0f);
            for (int k = 0; k < 4; ++k) o.push_back(uint8_t(b >> (8 * k)));
        }
    }
    return o;
}

std::vector<uint8_t> WriteChannel(const std::vector<Segment>& segments) {
    std::vector<uint8_t> o;
    // Two segments give 16 + 64 = 80, stored as 50 00.
    Put16(o, 16u | (uint32_t(segments.size()) << 5));
    for (const Segment& s : segments) {
        const std::vector<uint8_t> b = WriteSegment(s);
        o.insert(o.end(), b.begin(), b.end());
    }
    return o;
}

}  // namespace curve
