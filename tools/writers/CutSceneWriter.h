// The writer of the cut-scene database's two chunks: 'CS_D', packed 16-byte big-endian records, and
// 'CS_S', the zero-terminated names they address by byte offset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cutscenewriter {

using Bytes = std::vector<uint8_t>;

// One cut-scene; empty clip names are written as none (-1).
struct CutScene {
    std::string name;
    int8_t location = 1;  // 1 the tee, other values beside the pin
    int8_t cameraType = 0;
    std::string clip, femaleClip, player1Clip;
    int8_t talk[4] = {-1, -1, -1, -1};
};

struct Database {
    Bytes records;  // 'CS_D'
    Bytes names;    // 'CS_S'
};

// The two chunks of the scenes; each distinct name is written once.
Database Write(const std::vector<CutScene>& scenes);
// One 16-byte record with the given offsets (for hand-made tables).
Bytes Record(int16_t name, int8_t location, int8_t cameraType, int16_t clip, int16_t femaleClip, int8_t talk1,
             int8_t talk2, int16_t player1Clip, int8_t talk3, int8_t talk4);
// The fuzz target's input: the 'CS_D' size (4 bytes, big-endian), the 'CS_D' bytes, then the 'CS_S' bytes.
Bytes FuzzInput(const Database& database);

}  // namespace cutscenewriter
