// Writer of compressed animation channels: a stream is one segment, or a channel header (type 16, count
// = number of segments) followed by its segments. A segment is a 16-bit little-endian header (type in
// bits 0..4, count n in bits 5..15) and its body: polynomial coefficients from the highest order down,
// or offset and scale followed by 8-bit or 16-bit samples, or n raw floats. Coefficients, offsets and
// scales are short floats: the upper three bytes of a float, low byte first.
#pragma once

#include <cstdint>
#include <vector>

namespace curve {

struct Segment {
    int32_t type = 0;  // 0..15
    int32_t n = 1;     // the count: the segment lasts n - 1 time units
    // Types 1..4: a, b, c, d (lowest order first; the writer stores them highest first).
    std::vector<float> coeffs;
    // Types 5..14: value = offset + scale x sample.
    float offset = 0.0f, scale = 1.0f;
    std::vector<uint32_t> samples;  // padded with zeros (or cut) to the count the type holds
    std::vector<float> raw;         // type 15: n floats (padded with zeros)
};

// A float as the decoder reads it back from its three stored bytes (the lowest byte dropped).
float ShortFloat(float v);
// How many samples a sample segment of `type` and count `n` holds.
int32_t SampleCount(int32_t type, int32_t n);
// One segment, or a channel of segments, in the file's byte order.
std::vector<uint8_t> WriteSegment(const Segment& s);
std::vector<uint8_t> WriteChannel(const std::vector<Segment>& segments);

}  // namespace curve
