#include "core/UNetwork.h"

#include <cmath>
#include <cstring>

#include "core/GolfAllocator.h"
#include "core/Resources.h"
#include "platform/base/Diag.h"

TNetworkCallbackEntry gLoadNetworkCallbackList[kMaxNetworkTypes];
int32_t gNumLoadNetworkCallbacks = 0;
TStreamData* gNetworkList[kMaxNetworks];
int32_t gNumNetworks = 0;

namespace {

// The client table is consulted only between Network_InitModule and Network_CloseModule.
bool gNetworkTableOpen = false;
// The record whose network is with its filter or client just now.
const TStreamData* gArrivingNetwork = nullptr;

// Where a kept copy's data begins inside its block: the record is copied to the block's start.
constexpr uint32_t kNetworkCopyDataOffset = 64;
static_assert(sizeof(TStreamData) <= kNetworkCopyDataOffset);

struct Vec3 {
    float x, y, z;
};

inline Vec3 NodePos(const TNetwork* net, int i) {
    const TNetworkNode& n = net->nodes()[i];
    return {n.pos[0].get(), n.pos[1].get(), n.pos[2].get()};
}

// Walks the outline as a ring: from node 0 along neighbour 0, then on every node along the neighbour
// that is not the node just left. Calls visit(a, b) for each edge a -> b; visit answers true to stop.
// The walk makes at most `edges` steps and ends at a missing neighbour (-1 or out of range); with
// `stopAtNodeZero` it also ends after an edge that comes back to node 0.
template <typename Visit>
void WalkRing(const TNetwork* net, int edges, bool stopAtNodeZero, Visit&& visit) {
    const int n = net->count.get();
    if (n <= 0) return;
    int cur = 0;
    int prev = -1;
    bool first = true;
    for (int step = 0; step < edges; ++step) {
        const TNetworkNode& node = net->nodes()[cur];
        const int n0 = node.neighbour[0].get();
        const int n1 = node.neighbour[1].get();
        const int end = (!first && n0 == prev) ? n1 : n0;
        if (end < 0 || end >= n) return;
        if (visit(cur, end)) return;
        if (stopAtNodeZero && end == 0) return;
        prev = cur;
        cur = end;
        first = false;
    }
}

// Checks a 'Cnet' chunk before anything of it is used: the network's head and nodes lie inside the
// chunk's data, and every neighbour index names a node or is -1.
bool NetworkChunkIsSound(const TStreamData* record) {
    const uint32_t size = record->dataSize;
    const uint8_t* data = record->data.get();
    if (!data || size < kNetworkChunkHeaderSize + sizeof(TNetwork)) {
        Diag_Printf("Cnet %u refused: %u bytes hold no network", record->subId, size);
        return false;
    }
    const TNetwork* net = reinterpret_cast<const TNetwork*>(data + kNetworkChunkHeaderSize);
    const int32_t n = net->count.get();
    if (n < 0) {
        Diag_Printf("Cnet %u refused: node count %d", record->subId, n);
        return false;
    }
    const uint64_t need = kNetworkChunkHeaderSize + sizeof(TNetwork) + static_cast<uint64_t>(n) * sizeof(TNetworkNode);
    if (need > size) {
        Diag_Printf("Cnet %u refused: %d nodes need %llu bytes, the chunk has %u", record->subId, n,
                    static_cast<unsigned long long>(need), size);
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        for (int k = 0; k < 2; ++k) {
            const int32_t nb = net->nodes()[i].neighbour[k].get();
            if (nb < -1 || nb >= n) {
                Diag_Printf("Cnet %u refused: node %d names neighbour %d of %d nodes", record->subId, i, nb, n);
                return false;
            }
        }
    }
    return true;
}

}  // namespace

void Network_InitModule() {
    // Each opening adds a reference to the same registration; the module never unregisters it.
    Stream_RegisterLoadChunkCallback(kNetworkChunkId, &Network_DownloadData, nullptr);
    gNumNetworks = 0;
    gNumLoadNetworkCallbacks = 0;
    gNetworkTableOpen = true;
}

void Network_CloseModule() {
    gNumNetworks = 0;
    gNumLoadNetworkCallbacks = 0;
    gNetworkTableOpen = false;
}

int32_t Network_RegisterLoadNetworkCallback(int32_t type, TNetworkLoadCallback load, TNetworkCheckCallback check) {
    if (!gNetworkTableOpen) return 0;
    for (int32_t i = 0; i < gNumLoadNetworkCallbacks; ++i) {
        if (gLoadNetworkCallbackList[i].type == type) {
            gLoadNetworkCallbackList[i].load = load;
            gLoadNetworkCallbackList[i].check = check;
            return 1;
        }
    }
    if (gNumLoadNetworkCallbacks >= kMaxNetworkTypes) return 0;
    gLoadNetworkCallbackList[gNumLoadNetworkCallbacks++] = {type, load, check};
    return 1;
}

void Network_DownloadData(TStreamData* record) {
    if (!record) return;
    if (!NetworkChunkIsSound(record)) {
        gGolfAllocator.Free(record, 0);
        return;
    }
    if (Resources_IsAlreadyThere(record)) {
        gGolfAllocator.Free(record, 0);
        return;
    }
    TNetwork* arriving = reinterpret_cast<TNetwork*>(record->data.get() + kNetworkChunkHeaderSize);
    const int32_t type = arriving->type.get();
    const TNetworkCallbackEntry* entry = nullptr;
    if (gNetworkTableOpen) {
        for (int32_t i = 0; i < gNumLoadNetworkCallbacks; ++i) {
            if (gLoadNetworkCallbackList[i].type == type && gLoadNetworkCallbackList[i].check) {
                entry = &gLoadNetworkCallbackList[i];
                break;
            }
        }
    }
    gArrivingNetwork = record;
    const bool refused = entry && !entry->check(arriving);
    gArrivingNetwork = nullptr;
    if (refused) {
        gGolfAllocator.Free(record, 0);
        return;
    }
    if (gNumNetworks >= kMaxNetworks) {
        Diag_Verbose("Cnet %u dropped: %d networks are kept already", record->subId, gNumNetworks);
        gGolfAllocator.Free(record, 0);
        return;
    }
    // The copy's block: the record in its first 64 bytes, the data behind it; the size is the next
    // multiple of 128 above s + 64 (a full 128 more when s + 64 is one already).
    const uint32_t s = record->dataSize;
    const uint64_t blockSize = (static_cast<uint64_t>(s) + kNetworkCopyDataOffset) / 128 * 128 + 128;
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 1);
    const QV::TagValuePair alignment(QV::kTagAlignment, 128, &memoryClass);
    uint8_t* block =
        blockSize <= UINT32_MAX
            ? static_cast<uint8_t*>(gGolfAllocator.Alloc(static_cast<unsigned long>(blockSize), alignment))
            : nullptr;
    if (!block) {
        Diag_Printf("Cnet %u dropped: no memory for a copy of %u bytes", record->subId, s);
        gGolfAllocator.Free(record, 0);
        return;
    }
    TStreamData* copy = reinterpret_cast<TStreamData*>(block);
    std::memcpy(copy, record, sizeof(TStreamData));
    std::memcpy(block + kNetworkCopyDataOffset, record->data.get(), s);
    copy->data = block + kNetworkCopyDataOffset;
    copy->releaseHook = &Network_FreeDownloadData;
    copy->next = nullptr;
    copy->prev = nullptr;

    gNetworkList[gNumNetworks++] = copy;
    Resources_Add(copy);
    if (entry && entry->load) {
        gArrivingNetwork = copy;
        entry->load(reinterpret_cast<TNetwork*>(copy->data.get() + kNetworkChunkHeaderSize));
        gArrivingNetwork = nullptr;
    }
    gGolfAllocator.Free(record, 0);
}

int32_t Network_GetAttributeBlockSize(const TNetwork* network) {
    if (!network) return -1;
    auto sizeIn = [network](const TStreamData* r) -> int32_t {
        if (!r || !r->data.get() || r->dataSize < kNetworkChunkHeaderSize + sizeof(TNetwork)) return -1;
        if (reinterpret_cast<const uint8_t*>(network) != r->data.get() + kNetworkChunkHeaderSize) return -1;
        const int64_t n = network->count.get();
        const int64_t rest = int64_t(r->dataSize) - kNetworkChunkHeaderSize - int64_t(sizeof(TNetwork)) -
                             n * int64_t(sizeof(TNetworkNode));
        return n < 0 || rest < 0 ? -1 : int32_t(rest);
    };
    if (int32_t s = sizeIn(gArrivingNetwork); s >= 0) return s;
    for (int32_t i = 0; i < gNumNetworks; ++i)
        if (int32_t s = sizeIn(gNetworkList[i]); s >= 0) return s;
    return -1;
}

void Network_FreeDownloadData(TStreamData* record) {
    // The copy leaves the list of kept networks. A copy that is not there (the module was closed and
    // reopened since it was kept) no longer counts, so the count never goes below the networks kept.
    for (int32_t i = 0; i < gNumNetworks; ++i) {
        if (gNetworkList[i] == record) {
            for (int32_t j = i + 1; j < gNumNetworks; ++j) gNetworkList[j - 1] = gNetworkList[j];
            gNetworkList[--gNumNetworks] = nullptr;
            return;
        }
    }
}

void NetworkCallbackNoLoad(TNetwork* /*network*/) {}
bool NetworkCallbackFalse(TNetwork* /*network*/) { return false; }
bool NetworkCallbackTrue(TNetwork* /*network*/) { return true; }

int wn_PnPoly(const float* point, const TNetwork* network, int edges) {
    const float px = point[0];
    const float pz = point[2];
    int wn = 0;
    WalkRing(network, edges, true, [&](int ia, int ib) {
        const Vec3 a = NodePos(network, ia);
        const Vec3 b = NodePos(network, ib);
        const float isLeft = (b.x - a.x) * (pz - a.z) - (px - a.x) * (b.z - a.z);
        if (a.z <= pz) {
            if (b.z > pz && isLeft > 0.0f) ++wn;
        } else {
            if (b.z <= pz && isLeft < 0.0f) --wn;
        }
        return false;
    });
    return wn;
}

float Network_PointToNetworkSqr(const float* point, const TNetwork* network, int n, float* closest) {
    const int count = network->count.get();
    if (n > count) n = count;
    const float w = point[3];
    if (n <= 1) {
        closest[0] = 0.0f;
        closest[1] = 0.0f;
        closest[2] = 0.0f;
        closest[3] = 1.0f;
        return 0.0f;
    }
    const float px = point[0];
    const float pz = point[2];
    float best = 0.0f;
    float bx = 0.0f;
    float bz = 0.0f;
    for (int i = 0; i + 1 < n; ++i) {
        const Vec3 a = NodePos(network, i);
        const Vec3 b = NodePos(network, i + 1);
        const float ex = b.x - a.x;
        const float ez = b.z - a.z;
        const float d = (px - a.x) * ex + (pz - a.z) * ez;
        const float len2 = ex * ex + ez * ez;
        float cx;
        float cz;
        if (d <= 0.0f) {
            cx = a.x;
            cz = a.z;
        } else if (d >= len2) {
            cx = b.x;
            cz = b.z;
        } else {
            const float f = d / len2;
            cx = a.x + ex * f;
            cz = a.z + ez * f;
        }
        const float dx = px - cx;
        const float dz = pz - cz;
        const float dist = dx * dx + dz * dz;
        if (i == 0 || dist < best) {
            best = dist;
            bx = cx;
            bz = cz;
        }
    }
    closest[0] = bx;
    closest[1] = 0.0f;
    closest[2] = bz;
    closest[3] = w;
    return best;
}

int Network_GetNearestNode(const float* point, const TNetwork* network) {
    const int n = network->count.get();
    int best = 0;
    float bestDist = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Vec3 p = NodePos(network, i);
        const float dx = p.x - point[0];
        const float dy = p.y - point[1];
        const float dz = p.z - point[2];
        const float dist = dx * dx + dy * dy + dz * dz;
        if (i == 0 || dist < bestDist) {
            best = i;
            bestDist = dist;
        }
    }
    return best;
}

bool Network_InfiniteLineIntersection(const float* p0, const float* p1, const float* q0, const float* q1, float* t,
                                      float* u, float* point) {
    const float d1x = p1[0] - p0[0];
    const float d1z = p1[2] - p0[2];
    const float d2x = q1[0] - q0[0];
    const float d2z = q1[2] - q0[2];
    const float denom = d2z * d1x - d2x * d1z;
    if (denom == 0.0f) return false;
    const float ox = p0[0] - q0[0];
    const float oz = p0[2] - q0[2];
    const float tv = (d2x * oz - d2z * ox) / denom;
    const float uv = (d1x * oz - d1z * ox) / denom;
    if (t) *t = tv;
    if (u) *u = uv;
    if (point) {
        point[0] = q0[0] + uv * (q1[0] - q0[0]);
        point[1] = q0[1] + uv * (q1[1] - q0[1]);
        point[2] = q0[2] + uv * (q1[2] - q0[2]);
    }
    return true;
}

namespace {

// Runs the ring walk and reports each crossing of the line from `from` through `to` with an edge:
// rays take every t >= 0, segments 0 <= t <= 1; u runs over the whole edge. With `firstOnly` the walk
// ends at the first crossing; otherwise the crossing nearest to `from` in the ground plane wins (a later
// one only when strictly nearer).
bool CrossOutline(const float* from, const float* to, const TNetwork* network, int edges, bool ray, bool firstOnly,
                  float* hit, int* edge) {
    bool found = false;
    float bestDist = 100000000.0f;
    WalkRing(network, edges, false, [&](int ia, int ib) {
        const TNetworkNode& na = network->nodes()[ia];
        const TNetworkNode& nb = network->nodes()[ib];
        const float a[3] = {na.pos[0].get(), na.pos[1].get(), na.pos[2].get()};
        const float b[3] = {nb.pos[0].get(), nb.pos[1].get(), nb.pos[2].get()};
        float t;
        float u;
        float p[3];
        if (!Network_InfiniteLineIntersection(from, to, a, b, &t, &u, p)) return false;
        if (t < 0.0f || (!ray && t > 1.0f) || u < 0.0f || u > 1.0f) return false;
        if (firstOnly) {
            found = true;
            return true;
        }
        const float dx = p[0] - from[0];
        const float dz = p[2] - from[2];
        const float dist = std::sqrt(dx * dx + dz * dz);
        if (dist < bestDist) {
            bestDist = dist;
            found = true;
            if (hit) {
                hit[0] = p[0];
                hit[1] = p[1];
                hit[2] = p[2];
            }
            if (edge) *edge = ia;
        }
        return false;
    });
    return found;
}

}  // namespace

bool Network_RayNetworkFirstIntersection(const float* from, const float* through, const TNetwork* network,
                                         int edges, float* hit, int* edge) {
    return CrossOutline(from, through, network, edges, true, false, hit, edge);
}

bool Network_RayNetworkDoesIntersect(const float* from, const float* through, const TNetwork* network, int edges) {
    return CrossOutline(from, through, network, edges, true, true, nullptr, nullptr);
}

bool Network_LineNetworkIntersection(const float* from, const float* to, const TNetwork* network, int edges,
                                     float* hit, int* edge) {
    const bool firstOnly = !hit && !edge;
    return CrossOutline(from, to, network, edges, false, firstOnly, hit, edge);
}
