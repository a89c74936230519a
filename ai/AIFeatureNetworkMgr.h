// The computer golfer's feature networks: polygon outlines kept in lists by type.
#pragma once

#include <cstdint>

struct TNetwork;

// INTERIM: the feature-network manager is not built; its lists are filled by tests and tools, and only
// the three queries the drop search needs are answered over them.
class AIFeatureNetworkMgr {
public:
    struct Node {
        TNetwork* network;
        Node* next;
    };
    // The first list node of a type, or null.
    static Node* GetNetworkList(int32_t type);
    // The first network of the type whose outline encloses the position, or null.
    static TNetwork* GetEnclosingNetwork(const float* pos, int32_t type);
    // With `ray` the ray from a through b (else the segment a-b) against every network of the type: whether
    // any is crossed; the crossing nearest a (its edge and network) where asked.
    static bool TestVsNetworkType(const float* a, const float* b, int32_t type, float* out, int32_t* edge,
                                  TNetwork** network, bool ray);

    // INTERIM: the lists the queries read, one per type 0-31 (tests set them).
    static Node* sLists[32];
};
