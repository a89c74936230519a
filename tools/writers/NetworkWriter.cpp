#include "tools/writers/NetworkWriter.h"

#include "platform/base/Endian.h"

namespace writers {

namespace {
// The appenders are kept out of line: inlined into a record's writer, g++ 12 follows the growth of a
// vector it knows to be small and reports the new block's fill as overflowing the old one.
[[gnu::noinline]] void Put16(std::vector<uint8_t>& b, uint16_t v) {
    uint8_t t[2];
    StoreBig<uint16_t>(t, v);
    b.insert(b.end(), t, t + 2);
}
[[gnu::noinline]] void Put32(std::vector<uint8_t>& b, uint32_t v) {
    uint8_t t[4];
    StoreBig<uint32_t>(t, v);
    b.insert(b.end(), t, t + 4);
}
[[gnu::noinline]] void PutF(std::vector<uint8_t>& b, float v) {
    uint8_t t[4];
    StoreBig<float>(t, v);
    b.insert(b.end(), t, t + 4);
}
}  // namespace

std::vector<NetworkNode> NetworkRing(const std::vector<float>& xz, float y) {
    std::vector<NetworkNode> nodes;
    const int n = static_cast<int>(xz.size() / 2);
    for (int i = 0; i < n; ++i)
        nodes.push_back({xz[2 * i], y, xz[2 * i + 1], static_cast<int16_t>((i + 1) % n),
                         static_cast<int16_t>((i + n - 1) % n)});
    return nodes;
}

std::vector<NetworkNode> NetworkPolyline(const std::vector<float>& xyz) {
    std::vector<NetworkNode> nodes;
    const int n = static_cast<int>(xyz.size() / 3);
    for (int i = 0; i < n; ++i)
        nodes.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2],
                         static_cast<int16_t>(i + 1 < n ? i + 1 : -1), static_cast<int16_t>(i - 1)});
    return nodes;
}

std::vector<uint8_t> FeatureNetworkAttributes(uint8_t hole) {
    return {hole, 0, 0, 0};
}

std::vector<uint8_t> AINetworkAttributes(uint8_t hole, const std::vector<uint32_t>& nodeFlags) {
    std::vector<uint8_t> b = {hole, 0, 0, 0};
    for (uint32_t f : nodeFlags) Put32(b, f);
    return b;
}

std::vector<uint8_t> CharacterNetworkAttributes(const std::vector<CharacterNodeEntry>& entries) {
    std::vector<uint8_t> b;
    for (const CharacterNodeEntry& e : entries) {
        Put16(b, e.code);
        Put16(b, e.flags);
        PutF(b, e.chance);
    }
    return b;
}

std::vector<uint8_t> WriteNetworkData(int16_t type, const std::vector<NetworkNode>& nodes,
                                      const std::vector<uint8_t>& attributes) {
    std::vector<uint8_t> b(12, 0);
    Put16(b, static_cast<uint16_t>(type));
    Put16(b, static_cast<uint16_t>(nodes.size()));
    for (const NetworkNode& n : nodes) {
        PutF(b, n.x);
        PutF(b, n.y);
        PutF(b, n.z);
        Put16(b, static_cast<uint16_t>(n.next));
        Put16(b, static_cast<uint16_t>(n.previous));
    }
    b.insert(b.end(), attributes.begin(), attributes.end());
    return b;
}

std::vector<uint8_t> CommentaryNetworkAttributes(uint32_t flags, uint8_t firstHole, uint8_t lastHole,
                                                 uint8_t firstTee, uint8_t lastTee, uint32_t tag) {
    std::vector<uint8_t> b;
    Put32(b, flags);
    b.insert(b.end(), {firstHole, lastHole, firstTee, lastTee});
    Put32(b, tag);
    return b;
}

}  // namespace writers
