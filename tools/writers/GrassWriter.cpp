#include "tools/writers/GrassWriter.h"

#include <cstring>

namespace writers {
namespace {

void Be16(std::vector<uint8_t>& o, uint16_t v) {
    o.push_back(uint8_t(v >> 8));
    o.push_back(uint8_t(v));
}
void Be32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 3; i >= 0; --i) o.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> WriteGrassChunk(const GrassChunk& g) {
    std::vector<uint8_t> o;
    Be32(o, uint32_t(g.bladeBytesOverride >= 0 ? g.bladeBytesOverride : int64_t(g.blades.size())));
    o.insert(o.end(), 8, 0);
    Be16(o, uint16_t(g.density));
    Be16(o, uint16_t(g.level));
    o.insert(o.end(), g.blades.begin(), g.blades.end());
    Be32(o, uint32_t(g.cellCountOverride >= 0 ? g.cellCountOverride : int64_t(g.cells.size())));
    Be16(o, uint16_t(g.version));
    Be16(o, uint16_t(g.originX));
    Be16(o, uint16_t(g.originZ));
    Be16(o, uint16_t(g.width));
    o.insert(o.end(), 4, 0);
    for (int16_t c : g.cells) Be16(o, uint16_t(c));
    Be32(o, uint32_t(g.recordCountOverride >= 0 ? g.recordCountOverride : int64_t(g.records.size())));
    o.insert(o.end(), 12, 0);
    for (const GrassPatchRecord& r : g.records) {
        Be16(o, uint16_t(r.lowest));
        Be16(o, uint16_t(r.highest));
        Be16(o, r.blades);
        o.insert(o.end(), r.build, r.build + 6);
    }
    return o;
}

void SetGrassRecordOffsets(GrassPatchRecord& r, uint32_t offset0, uint32_t offset1) {
    // Bytes 6-7 and 8-9 hold the low 16 bits of each orientation's offset, bytes 10 and 11 the high bits.
    r.build[0] = uint8_t(offset0 >> 8);
    r.build[1] = uint8_t(offset0);
    r.build[2] = uint8_t(offset1 >> 8);
    r.build[3] = uint8_t(offset1);
    r.build[4] = uint8_t(offset0 >> 16);
    r.build[5] = uint8_t(offset1 >> 16);
}

std::vector<uint8_t> GrassNetworkAttributes(int32_t texture, float height) {
    std::vector<uint8_t> o;
    Be32(o, uint32_t(texture));
    uint32_t h;
    std::memcpy(&h, &height, 4);
    Be32(o, h);
    return o;
}

}  // namespace writers
