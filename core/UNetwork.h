// Polygon networks: course-designer outlines in the ground plane (x, z; y is up), loaded from 'Cnet'
// chunks, kept as filed resources and handed to the client that registered the network's type, with
// the geometric queries the game asks of them.
#pragma once

#include <cstdint>

#include "core/UStream.h"
#include "platform/base/Endian.h"

// One node of an outline: a position in yards and the two neighbours that make the outline a ring.
struct TNetworkNode {
    bef32 pos[3];
    bes16 neighbour[2];  // node indices, -1 for none
};
static_assert(sizeof(TNetworkNode) == 16);

// A network as it lies in the chunk, big-endian: this 4-byte head, then `count` nodes, then the
// attribute block of the type.
struct TNetwork {
    bes16 type;
    bes16 count;

    const TNetworkNode* nodes() const { return reinterpret_cast<const TNetworkNode*>(this + 1); }
    TNetworkNode* nodes() { return reinterpret_cast<TNetworkNode*>(this + 1); }
    // The attribute block that follows the nodes.
    const uint8_t* attributes() const { return reinterpret_cast<const uint8_t*>(nodes() + count.get()); }
};
static_assert(sizeof(TNetwork) == 4);

constexpr uint32_t kNetworkChunkId = FourCC("Cnet");
// The network begins after a chunk-local header of 12 bytes.
constexpr uint32_t kNetworkChunkHeaderSize = 12;
constexpr int32_t kMaxNetworks = 50;
constexpr int32_t kMaxNetworkTypes = 21;

using TNetworkLoadCallback = void (*)(TNetwork*);
using TNetworkCheckCallback = bool (*)(TNetwork*);

struct TNetworkCallbackEntry {
    int32_t type;
    TNetworkLoadCallback load;
    TNetworkCheckCallback check;
};

extern TNetworkCallbackEntry gLoadNetworkCallbackList[kMaxNetworkTypes];
extern int32_t gNumLoadNetworkCallbacks;
extern TStreamData* gNetworkList[kMaxNetworks];
extern int32_t gNumNetworks;

void Network_InitModule();
void Network_CloseModule();
// Sets the callbacks of a network type, replacing those of an earlier registration of the type.
// Answers 1, or 0 when a new entry is needed and the table is full (or closed).
int32_t Network_RegisterLoadNetworkCallback(int32_t type, TNetworkLoadCallback load, TNetworkCheckCallback check);

// The 'Cnet' stream client: checks, keeps a copy, files it and hands it to the type's client. It always
// frees the arriving record.
void Network_DownloadData(TStreamData* record);
// The size in bytes of the attribute block after the nodes of a kept network, or of the network being
// handed to its type's filter and client; -1 for any other network.
int32_t Network_GetAttributeBlockSize(const TNetwork* network);
// Release hook of a kept network: gives its place back to the count of kept networks.
void Network_FreeDownloadData(TStreamData* record);

// Stock callbacks.
void NetworkCallbackNoLoad(TNetwork* network);
bool NetworkCallbackFalse(TNetwork* network);
bool NetworkCallbackTrue(TNetwork* network);

// Winding number of the outline round the point (x, z); non-zero means inside.
int wn_PnPoly(const float* point, const TNetwork* network, int edges);
// Squared ground-plane distance from the point to the nearest of the segments between consecutive nodes
// in storage order (n - 1 of them; the last node does not join node 0). Reads point[0..3], writes
// closest[0..3].
float Network_PointToNetworkSqr(const float* point, const TNetwork* network, int n, float* closest);
// Index of the node nearest to the point in 3-D.
int Network_GetNearestNode(const float* point, const TNetwork* network);
// Whether the ray from `from` through `through` crosses the outline; the nearest crossing and the index of
// its edge's first node are stored where given.
bool Network_RayNetworkFirstIntersection(const float* from, const float* through, const TNetwork* network,
                                         int edges, float* hit, int* edge);
bool Network_RayNetworkDoesIntersect(const float* from, const float* through, const TNetwork* network, int edges);
// Whether the segment from `from` to `to` crosses the outline; the nearest crossing where asked.
bool Network_LineNetworkIntersection(const float* from, const float* to, const TNetwork* network, int edges,
                                     float* hit, int* edge);
// Crossing of the lines p0p1 and q0q1 in the ground plane: t along p0p1, u along q0q1, and the point on
// q0q1 (height interpolated). Parallel lines answer false and write nothing.
bool Network_InfiniteLineIntersection(const float* p0, const float* p1, const float* q0, const float* q1, float* t,
                                      float* u, float* point);
