// Writer of the hole's grass chunk ('gras': compressed blade data, the cell grid and the patch records,
// big-endian) and of the attribute words of a grass network (type 6: blade texture index, blade height).
#pragma once

#include <cstdint>
#include <vector>

namespace writers {

struct GrassPatchRecord {
    int16_t lowest = 0;   // ground height, 1/72 yard
    int16_t highest = 0;
    uint16_t blades = 0;
    uint8_t build[6] = {};  // read by the grass type's patch build (row data offsets of both orientations)
};

struct GrassChunk {
    int16_t density = 1;   // 1, 2 or 3
    int16_t level = 3;     // grass level: patches in the pool are 16 x this
    std::vector<uint8_t> blades;  // compressed blade data
    int16_t version = 101;
    int16_t originX = 0, originZ = 0;
    int16_t width = 1;
    std::vector<int16_t> cells;  // record index per cell, row by row; -1: no grass
    std::vector<GrassPatchRecord> records;
    // When not -1, announced instead of the real sizes (for refusal cases).
    int64_t bladeBytesOverride = -1;
    int64_t cellCountOverride = -1;
    int64_t recordCountOverride = -1;
};

std::vector<uint8_t> WriteGrassChunk(const GrassChunk& g);
// Build bytes of a patch record whose two orientations' rows start at these offsets of the blade data.
void SetGrassRecordOffsets(GrassPatchRecord& r, uint32_t offset0, uint32_t offset1);
// The attribute block of a grass network.
std::vector<uint8_t> GrassNetworkAttributes(int32_t texture, float height);

}  // namespace writers
