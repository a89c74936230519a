// Single animation channels stored as compressed curves: a channel is a run of segments, each a
// polynomial, a run of quantised samples or raw floats, evaluated at a time directly or through a cache
// that remembers the segment used last. Every read stays inside the byte count the caller gives.
#pragma once

#include <cstdint>

// 16-bit segment header: bits 0..4 the type, bits 5..15 a count n. A segment lasts n - 1 time units.
struct tCTHeader {
    uint16_t word;
    int32_t Type() const { return word & 31; }
    int32_t Count() const { return word >> 5; }
};
static_assert(sizeof(tCTHeader) == 2);

constexpr int32_t kCurveChannel = 16;     // a header that introduces n segments
constexpr int32_t kCurveCacheEmpty = 18;  // the cache's type while it holds nothing
extern const float kIndexMult[15];        // sample-index factor of the sample types 5 to 14

// The segment last used: its type, index in the channel, start and end time in the channel, where it
// and the data after it lie, and its decoded parameters (polynomial coefficients a, b, c, d, or offset
// and scale with the samples and their count).
struct TCurveCacheS {
    int32_t type = kCurveCacheEmpty;
    int32_t index = 0;
    float start = 0.0f, end = 0.0f;
    const uint8_t* segment = nullptr;
    const uint8_t* next = nullptr;
    float param[4] = {};
    const uint8_t* samples = nullptr;
    int32_t sampleCount = 0;
};

// The size in bytes of a segment (header included) from its header, or -1 for types 16 and above.
int32_t Decompress_SegmentSize(tCTHeader header);

// The value of a stream at `time`: a stream that does not start with a channel header is one segment.
// `size` is the stream's byte count; *cursor is left after the channel. A truncated stream, a segment of
// type 17 or above, or a channel header inside a channel gives 0 with a diagnostic.
float Decompress_GetChannelAtIndex(const uint8_t** cursor, uint32_t size, float time);
// The same through `cache`, which must be kept with this stream (cleared, type 18, for a new one).
float Decompress_GetCachedChannelAtIndex(const uint8_t** cursor, uint32_t size, TCurveCacheS* cache, float time);
// Converts one segment at *cursor from the file's byte order (little-endian) into the host's and moves
// past it: 1 when converted, 0 to stop (a channel header, an unknown type or a segment past `size`).
// *size is lowered by what was passed.
int32_t Decompress_SwapFrames(uint8_t** cursor, uint32_t* size);
// Converts a whole stream (one segment, or a channel header and its segments). False when a part of it
// could not be converted.
bool Decompress_SwapStream(uint8_t* data, uint32_t size);

// The single-segment steps: one segment evaluated at `time` (the segment's own bytes given by `size`,
// which its header's size must fit), a cached segment evaluated, and a segment decoded into a cache.
float _computeFloat(const uint8_t* segment, uint32_t size, tCTHeader header, float time);
float _computeFloatFromCache(int32_t type, const TCurveCacheS* cache, float time);
bool _loadCache(const uint8_t* segment, uint32_t size, tCTHeader header, int32_t type, TCurveCacheS* cache);
