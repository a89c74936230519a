// One run of the polygon-network client over arbitrary bytes, as a 'Cnet' chunk reaches it: a network
// that passes the client's checks is handed to its type's client, which asks every geometric query of it
// (the queries follow the nodes' neighbour links). Input: the chunk data. Shared by the libFuzzer target
// and the corpus replay in the normal test suite.
#pragma once

#include "core/Resources.h"
#include "core/UNetwork.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_network {

inline void Query(TNetwork* network) {
    const int n = network->count.get();
    // Points carry a fourth component, as the game's vectors do.
    const float point[4] = {1.5f, 0.0f, -2.25f, 1.0f};
    const float far[4] = {1000.0f, 0.0f, 700.0f, 1.0f};
    float closest[4];
    float hit[4];
    int edge = 0;
    volatile int sink = wn_PnPoly(point, network, n);
    sink = sink + (wn_PnPoly(point, network, n - 1) != 0);
    volatile float d = Network_PointToNetworkSqr(point, network, n, closest);
    sink = sink + Network_GetNearestNode(point, network);
    sink = sink + Network_RayNetworkFirstIntersection(point, far, network, n, hit, &edge);
    sink = sink + Network_LineNetworkIntersection(point, far, network, n, hit, &edge);
    sink = sink + Network_RayNetworkDoesIntersect(point, far, network, n);
    (void)d;
    (void)sink;
}

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    Stream_InitModule();
    Resources_InitModule();
    Network_InitModule();
    for (int32_t type = 0; type < kMaxNetworkTypes; ++type)
        Network_RegisterLoadNetworkCallback(type, &Query, type % 3 == 0 ? &NetworkCallbackTrue : nullptr);
    if (TStreamData* chunk = fuzz::Chunk(kNetworkChunkId, 1, in, size)) Network_DownloadData(chunk);
    Network_CloseModule();
    Resources_CloseModule();
    Stream_CloseModule();
}

}  // namespace fuzz_network
