// The writer of a hoop actor (actor kind 12): its 'tACT' record of 56 bytes from the key word on, and the
// 'Cact' chunk data that holds it (optionally with a resource list naming the ring's model). Big-endian,
// byte for byte as the hoops course reads it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace hoopwriter {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kHoopKind = 12;
constexpr uint32_t kHoopRecordSize = 56;

struct Hoop {
    uint32_t key = 1;
    float centre[3] = {};
    float angles[3] = {};  // degrees, at offsets 20, 24 and 28
    float radius = 1.0f;   // also the x scale
    float yScale = 1.0f;
    float zScale = 1.0f;
    uint8_t shot = 1;      // 1-3
    uint8_t colour[3] = {255, 255, 255};
    float spin = 0.0f;     // turns per second, for a ring kind above 3
    int32_t kind = 2;      // 0 or 1: 50 points, 2: 20, 3: 10, else the kind is the points
    uint32_t trim = 0;     // bytes removed from the end (a record too short)
};

// The 56-byte record (less `trim`).
Bytes HoopRecord(const Hoop& hoop);
// The 'tACT' sub-record around it, padded to 4 bytes.
Bytes HoopSubRecord(const Hoop& hoop);
// The 'Cact' chunk data: the sub-record and, when given, an 'aRSL' list of {chunk id, sub-id}.
Bytes HoopActorChunk(const Hoop& hoop, const std::vector<std::pair<uint32_t, uint32_t>>& resources = {});

}  // namespace hoopwriter
