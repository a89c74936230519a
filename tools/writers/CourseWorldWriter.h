// Writers of the course world's chunks: environment records ("ENV "), cloud layers ("WCL "), course times
// ("CTOD"), course assets ("CRC "), actor records ('tACT' with an optional 'aRSL' list) and path
// networks ('Cnet'). All big-endian, byte for byte as the game reads them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cwwriter {

using Bytes = std::vector<uint8_t>;

// One 4496-byte environment record: the course id and floats at chosen offsets (the rest zero).
struct EnvRecord {
    uint32_t courseId = 0;
    std::vector<std::pair<uint32_t, float>> floats;
};
Bytes EnvChunk(const std::vector<EnvRecord>& records);

// `count` 10-byte cloud-layer records filled with their index.
Bytes WclChunk(uint32_t count);

// One 32-byte course-times record: course id, season and the sky number (1 to 10) of each hour slot.
struct CourseTimes {
    uint32_t courseId = 0;
    uint32_t season = 0;
    int8_t sky[10] = {};
};
Bytes CtodChunk(const std::vector<CourseTimes>& records);

// One 112-byte course-asset record.
struct Asset {
    int8_t category = 0;
    float bounce = 1.0f;
    std::string state;  // at most 16 characters are written
    float colour[3] = {};
};
Bytes CrcChunk(const std::vector<Asset>& assets);

// A 'tACT' sub-record: key, kind, position, flags and the kind's big-endian floats from byte 28 of the
// record. `trim` removes bytes from the end (a record too short for its kind).
struct Actor {
    uint32_t key = 1;
    uint8_t kind = 0;
    float position[3] = {};
    uint32_t flags = 0;
    std::vector<float> kindFloats;
    uint32_t trim = 0;
};
Bytes ActorSubRecord(const Actor& actor);
// An 'aRSL' list of {chunk id, sub-id} entries under the key.
Bytes ResourceList(uint32_t key, const std::vector<std::pair<uint32_t, uint32_t>>& entries);
// A 'Cact' chunk's data: the actor's record and, when given, its resource list.
Bytes ActorChunk(const Actor& actor, const std::vector<std::pair<uint32_t, uint32_t>>& resources);

// The float fields of an animal, in record order.
struct Animal {
    float topSpeed = 1, idleRate = 1, actionRate = 1, restTime = 1, restRange = 0, moveTime = 1;
    float startPos = 0, height = -999.0f;
    float angles[3] = {};
};
std::vector<float> AnimalFloats(const Animal& animal);

// A path network ('Cnet' data): a loop over the points in order (each node's first link is the next
// point), of the given network type.
Bytes PathNetworkChunk(const std::vector<std::vector<float>>& points, int16_t type = 0);

}  // namespace cwwriter
