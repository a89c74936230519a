// Writes 3-D object blocks: an 8-byte header, "ARRA" vertex arrays, "HEAD" and the elements in
// depth-first order, each followed by its drawing data when it has any. Big-endian throughout.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace objwriter {

struct Array {
    uint8_t kind = 2;  // 0 colours, 1 texture coordinates, 2 positions, 3 normals
    uint8_t set = 0;
    uint16_t count = 0;
    uint16_t stride = 12;
    std::vector<uint8_t> data;  // count x stride bytes, already in the file's order
};

struct Element {
    float sphere[4] = {0, 0, 0, 1};
    int16_t sons = 0;
    int16_t shaderType = 0;
    int16_t instances = 1;
    uint16_t positionSet = 0;
    uint8_t flags38 = 0, flags40 = 0, flags50 = 0;
    std::vector<uint16_t> drawing;  // 16-bit words; an odd count is padded with a zero word
    int32_t extraPayload = 0;       // bytes added to (or, negative, cut from) the payload
    // Further payload bytes (offset, value), written after the fields above; the payload grows to hold
    // them before `extraPayload` applies.
    std::vector<std::pair<uint32_t, uint8_t>> bytes;
};

// Positions as big-endian floats.
Array PositionArray(uint8_t set, const std::vector<float>& xyz);
std::vector<uint8_t> WriteObjectBlock(const std::vector<Array>& arrays, const std::vector<Element>& depthFirst,
                                      int16_t elementCount = -1);

}  // namespace objwriter
