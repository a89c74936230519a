// Writer of polygon-network data ('Cnet' chunks) with the attribute blocks of the computer golfer's
// network types: feature outlines (12 to 20 and 22: the 1-based hole byte), AI target nodes (11: the hole
// byte, then one big-endian flag word per node from +4) and character networks (21: per node a code, a
// flags half-word and a chance in percent).
#pragma once

#include <cstdint>
#include <vector>

namespace writers {

struct NetworkNode {
    float x, y, z;
    int16_t next, previous;  // neighbour 0 and 1; -1 for none
};

struct CharacterNodeEntry {
    uint16_t code;
    uint16_t flags;  // bit 0: always usable
    float chance;    // percent
};

// A closed ring through the points (x, z pairs) at height y, neighbour 0 leading forward.
std::vector<NetworkNode> NetworkRing(const std::vector<float>& xz, float y = 0.0f);
// An open polyline through the points (x, y, z triples): neighbour 0 the next node, -1 at the last.
std::vector<NetworkNode> NetworkPolyline(const std::vector<float>& xyz);

// The attribute block of a feature outline: the hole byte, padded to four bytes.
std::vector<uint8_t> FeatureNetworkAttributes(uint8_t hole);
// The attribute block of an AI target network: the hole byte, three pad bytes, one flag word per node.
std::vector<uint8_t> AINetworkAttributes(uint8_t hole, const std::vector<uint32_t>& nodeFlags);
// The attribute block of a character network: one 8-byte entry per node.
std::vector<uint8_t> CharacterNetworkAttributes(const std::vector<CharacterNodeEntry>& entries);

// The attribute block of a commentary network (type 5): the flag word, the first and last hole and the
// first and last tee (1-based, inclusive), and the tag word.
std::vector<uint8_t> CommentaryNetworkAttributes(uint32_t flags, uint8_t firstHole, uint8_t lastHole,
                                                 uint8_t firstTee, uint8_t lastTee, uint32_t tag);

// The data of a 'Cnet' chunk: the 12-byte chunk-local header, the network (type, node count, nodes)
// and the attribute block, all big-endian.
std::vector<uint8_t> WriteNetworkData(int16_t type, const std::vector<NetworkNode>& nodes,
                                      const std::vector<uint8_t>& attributes);

}  // namespace writers
