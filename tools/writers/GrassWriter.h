// Writer of the hole's grass chunk ('gras': compressed blade data, the cell grid and the patch records,
// big-endian) and of the attribute words of a grass network (type 6: blade texture index, blade height).
#pragma once

#include <cstdint>
#include <string>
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

// The grass of a hole whose ground is a height grid drawn as one strip per square (as MakeTgdGrid lays
// it out: square (r, c)'s strip holds the vertex references first + 4 (r C + c) to that + 3, corners
// (x0, z0), (x0, z1), (x1, z0), (x1, z1)), with a mask saying which squares carry grass.
struct GrassField {
    uint32_t columns = 1, rows = 1;
    float originX = 0, originZ = 0, size = 1;
    std::vector<float> heights;  // (columns + 1) x (rows + 1) corner heights, row by row along x
    std::vector<uint8_t> mask;   // columns x rows, row by row; not 0: the square carries grass
    uint32_t firstVertex = 0;    // the vertex reference of square (0, 0)'s first corner
    int16_t level = 3;           // grass level
    int16_t density = 1;         // 1, 2 or 3: 10, 20 or 40 rows per patch
};

// The three grass chunks of a field: 'gras' (2.5-yard cells from the whole yard at or below the grid's
// origin; a cell carries a patch record when a grass square overlaps it), 'gmcd' (20 bits per vertex
// reference: the grid lines where grass starts or stops, at every width level) and 'grkb' (6 bits per
// row of each patch and orientation: whether the row starts in grass). The bit blocks are 32-bit
// big-endian words, bit k being bit k mod 32 of word k / 32.
struct GrassChunks {
    std::vector<uint8_t> gras, gmcd, grkb;
};
// False with the reason in `error` when the field cannot be described (a bad size, more vertex
// references than 16-bit numbers reach, more than 32,767 patches, or a row crossing too many edges).
bool BuildGrassField(const GrassField& field, GrassChunks* out, std::string* error);

}  // namespace writers
