/*
 * Keeps the outlines and lines of a hole that the computer golfer must mind, such as greens,
 * fairways, water, bunkers and the route to the pin, and judges planned shots against them. Loader
 * callbacks filter each network and push a wrapper onto the list for its type in the singleton
 * manager. PostLoadInit must run after the lists are filled, because it links interior areas to
 * the outlines around them and the fairway part of the risk follows those links. The queries then
 * walk the lists to tell whether a shot can be played, how risky its target is and how far a point
 * is from the pin.
 */
#include "ai/AIFeatureNetworkMgr.h"

#include <cmath>
#include <initializer_list>
#include <new>

#include "ai/AICore.h"
#include "ai/Expert.h"
#include "core/GolfAllocator.h"
#include "core/UNetwork.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"
#include "shot/Physics.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;

AIFeatureNetworkMgr* Mgr() {
    return AIFeatureNetworkMgr::ms_Singleton;
}

// A null network counts as empty, so one test of Count covers both cases before nodes() is
// touched.
int32_t Count(const TNetwork* n) {
    return n ? n->count.get() : 0;
}
// Edges of a closed outline, and of an open polyline (its nodes but the last).
int32_t Ring(const TNetwork* n) {
    return Count(n);
}
// An open line of 5 nodes has 4 edges, where a closed outline of 5 has 5; passing the full count
// would add an edge from the last node back to the first.
int32_t Line(const TNetwork* n) {
    return Count(n) > 0 ? Count(n) - 1 : 0;
}

// Does no range check: i must be below the node count, and out must have room for four floats, the
// last being set to 1.
void NodePos(const TNetwork* n, int32_t i, float* out) {
    const TNetworkNode& node = n->nodes()[i];
    out[0] = node.pos[0].get();
    out[1] = node.pos[1].get();
    out[2] = node.pos[2].get();
    out[3] = 1.0f;
}

float Dist3(const float* a, const float* b) {
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}
float HDist(const float* a, const float* b) {
    const float x = a[0] - b[0], z = a[2] - b[2];
    return std::sqrt(x * x + z * z);
}
// Vertical component of the unit direction from a to b (0 for a zero direction).
float Rise(const float* a, const float* b) {
    // The result is the sine of the climb angle, which lets callers compare it directly with the
    // sine of a club face angle. A climb of 3 over 4 level gives a distance of 5 and a rise of
    // 0.6.
    const float d = Dist3(a, b);
    return d > 0.0f ? (b[1] - a[1]) / d : 0.0f;
}
bool Inside(const TNetwork* n, const float* p) {
    return Count(n) > 0 && wn_PnPoly(p, n, Ring(n)) != 0;
}
// The caller's hit is written only when there is a crossing, so on false it keeps its old value
// and must not be read as a new point.
bool Crosses(const float* a, const float* b, const TNetwork* n, float* hit = nullptr) {
    if (Count(n) <= 0) return false;
    float h[4] = {0, 0, 0, 1};
    int e = -1;
    const bool r = Network_LineNetworkIntersection(a, b, n, Ring(n), h, &e);
    if (r && hit)
        for (int k = 0; k < 4; ++k) hit[k] = h[k];
    return r;
}

// Where the list of a type lies among the manager's heads (order 13, 12, 18, 14, 19, 15, 17, 20, 22).
int32_t Slot(int32_t type) {
    // A type without a slot gives -1, which GetNetworkListHead turns into a null head: queries see
    // an empty list and LoadNetworkCB drops the network. A new type needs both a slot here and a
    // registration.
    switch (type) {
        case 13:
            return 0;
        case 12:
            return 1;
        case 18:
            return 2;
        case 14:
            return 3;
        case 19:
            return 4;
        case 15:
            return 5;
        case 17:
            return 6;
        case 20:
            return 7;
        case 22:
            return 8;
        default:
            return -1;
    }
}

// A club's carry at strength p (the carry table read as the expertise reads its tables), plus the
// trajectory correction; 1 without a table.
float Carry(ShotType_t type, Club_t club, float p, float trajectory) {
    const float* row = nullptr;
    if (!Physics_GetShotTableAndSurfaceID(type, club, 1, &row, nullptr) || !row) return 1.0f;
    // The table is read in steps of a tenth of strength. At p = 0.65, x is 6.5 and i is 6, so the
    // result lies halfway between row[5] and row[6]. The clamp to 1..14 keeps both reads within
    // row[0] to row[14].
    const float x = 10.0f * p;
    int32_t i = static_cast<int32_t>(x);
    i = i < 1 ? 1 : i > 14 ? 14 : i;
    float c = row[i - 1] + (row[i] - row[i - 1]) * (x - std::trunc(x));
    // The range check guards the index into the two distance tables. The sign of the trajectory
    // picks the table and its size scales the entry: 0.5 with a back distance of 10 adds 5.
    if (club >= 0 && club < kNumClubs)
        c += trajectory >= 0.0f ? std::fabs(trajectory) * gBISTargetBackClubDistances[club]
                                : std::fabs(trajectory) * gBISTargetFwdClubDistances[club];
    return c;
}

}  // namespace

AIFeatureNetworkMgr::~AIFeatureNetworkMgr() {
    for (AIFeatureNetwork*& head : m_lists) {
        while (head) {
            AIFeatureNetwork* next = head->next;
            delete head;
            head = next;
        }
    }
}

void AIFeatureNetworkMgr::RegisterLoadNetworkCallbacks() {
    // These are the nine types that Slot knows; type 16 gets its own pair of callbacks below and
    // has no list here.
    for (int32_t type : {12, 13, 14, 15, 17, 18, 19, 20, 22})
        Network_RegisterLoadNetworkCallback(type, &LoadNetworkCB, &ShouldLoadNetworkCB);
    Network_RegisterLoadNetworkCallback(16, &NetworkCallbackNoLoad, &NetworkCallbackFalse);
}

bool AIFeatureNetworkMgr::ShouldLoadNetworkCB(TNetwork* network) {
    if (!network) return false;
    const int32_t type = network->type.get();
    if (Count(network) <= 0) {
        Diag_Printf("AI feature network of type %d refused: it has no nodes", type);
        return false;
    }
    // The first attribute byte is read below, so a block without even that byte has to be refused
    // first.
    if (Network_GetAttributeBlockSize(network) < 1) {
        Diag_Printf("AI feature network of type %d refused: no hole byte after its %d nodes", type,
                    Count(network));
        return false;
    }
    const int32_t hole = network->attributes()[0];
    IGameData* data = GameMgr()->GetGameData();
    switch (type) {
        case 12:
        case 18:
        // Green outlines (13) follow the terrain's second hole index; nothing sets one apart from the
        // current hole, so they load for the current hole too.
        case 13:
            // The stored hole byte counts from 1 and the game's index from 0, so byte 1 matches
            // index 0. The types that fall to the default are accepted whatever their hole byte
            // says.
            return hole == data->GetCurrentHoleIndex() + 1;
        default:
            return true;
    }
}

void AIFeatureNetworkMgr::LoadNetworkCB(TNetwork* network) {
    AIFeatureNetwork** head = network ? GetNetworkListHead(network->type.get()) : nullptr;
    if (!head) return;
    // The old head becomes the new entry's next before the head is replaced, so a list runs in
    // reverse order of loading. The surrounding link starts out null and is filled in by
    // PostLoadInit.
    auto* wrap = new (QV::golf) AIFeatureNetwork{network, network->attributes(), nullptr, 0, *head};
    if (!wrap) {
        Diag_Printf("AI feature network of type %d dropped: no memory", network->type.get());
        return;
    }
    *head = wrap;
}

// Each pair is an inner type and the outer type that may hold it. GetNextInteriorNetwork repeats
// the same pairs in its switch, so the two must be changed together.
void AIFeatureNetworkMgr::PostLoadInit() {
    FindSurroundingNetworks(18, 12);
    FindSurroundingNetworks(17, 15);
    FindSurroundingNetworks(19, 14);
}

void AIFeatureNetworkMgr::FindSurroundingNetworks(int32_t innerType, int32_t outerType) {
    for (AIFeatureNetwork* in = GetNetworkList(innerType); in; in = in->next) {
        if (Count(in->network) <= 0) continue;
        float first[4];
        NodePos(in->network, 0, first);
        for (AIFeatureNetwork* out = GetNetworkList(outerType); out; out = out->next) {
            // Only the inner network's first node is tested, and the first outer network that
            // holds it wins. Bit 0 on the outer one records that it has at least one interior
            // area, which lets GetNextInteriorNetwork give up early on the rest.
            if (Inside(out->network, first)) {
                in->surrounding = out;
                out->flags |= 1;
                break;
            }
        }
    }
}

// Works as an iterator: pass null as previous for the first interior area, then the last result to
// go on, until null comes back. The areas of all outer networks share one list, so the surrounding
// link picks out those of this one.
AIFeatureNetwork* AIFeatureNetworkMgr::GetNextInteriorNetwork(AIFeatureNetwork* outer,
                                                              AIFeatureNetwork* previous) {
    if (!outer || !(outer->flags & 1) || !outer->network) return nullptr;
    int32_t inner;
    switch (outer->network->type.get()) {
        case 12:
            inner = 18;
            break;
        case 14:
            inner = 19;
            break;
        case 15:
            inner = 17;
            break;
        default:
            return nullptr;
    }
    for (AIFeatureNetwork* n = previous ? previous->next : GetNetworkList(inner); n; n = n->next)
        if (n->surrounding == outer) return n;
    return nullptr;
}

AIFeatureNetwork** AIFeatureNetworkMgr::GetNetworkListHead(int32_t type) {
    const int32_t slot = Slot(type);
    return slot >= 0 && Mgr() ? &Mgr()->m_lists[slot] : nullptr;
}

AIFeatureNetwork* AIFeatureNetworkMgr::GetNetworkList(int32_t type) {
    AIFeatureNetwork** head = GetNetworkListHead(type);
    return head ? *head : nullptr;
}

// The loop variable is a reference to the manager's own head, so each list is left null rather
// than dangling. Loading can then start again, and the destructor finds nothing left to delete.
void AIFeatureNetworkMgr::FreeNetworks() {
    if (!Mgr()) return;
    for (AIFeatureNetwork*& head : Mgr()->m_lists) {
        while (head) {
            AIFeatureNetwork* next = head->next;
            delete head;
            head = next;
        }
    }
}

TNetwork* AIFeatureNetworkMgr::GetEnclosingNetwork(const float* point, int32_t type) {
    for (AIFeatureNetwork* n = GetNetworkList(type); n; n = n->next)
        if (Inside(n->network, point)) return n->network;
    return nullptr;
}

bool AIFeatureNetworkMgr::GetNearestAINode(const float*, float*) {
    return false;
}

// Finds the crossing nearest to start among all networks of the type. The outputs may be null and
// are written only when something is hit, so a false result leaves them as they were. With ray
// set, the ray test replaces the segment test.
bool AIFeatureNetworkMgr::TestVsNetworkType(const float* start, const float* end, int32_t type, float* out,
                                            int32_t* edge, TNetwork** network, bool ray) {
    bool found = false;
    float best = 0.0f;
    for (AIFeatureNetwork* n = GetNetworkList(type); n; n = n->next) {
        if (Count(n->network) <= 0) continue;
        float hit[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        int e = -1;
        // Types 20 and 22 are open lines, so they have no closing edge.
        const int edges = type == 20 || type == 22 ? Line(n->network) : Ring(n->network);
        const bool crossed = ray ? Network_RayNetworkFirstIntersection(start, end, n->network, edges, hit, &e)
                                 : Network_LineNetworkIntersection(start, end, n->network, edges, hit, &e);
        if (!crossed) continue;
        const float d = Dist3(hit, start);
        // On equal distances the network earlier in the list is kept.
        if (found && d >= best) continue;
        found = true;
        best = d;
        if (out)
            for (int k = 0; k < 4; ++k) out[k] = hit[k];
        if (edge) *edge = e;
        if (network) *network = n->network;
    }
    return found;
}

// Estimates the playing distance to the cup by following the type 22 route from the node nearest
// the point, or straight to the cup when there is no route. A type 20 line between the point and
// the cup adds a penalty. Without terrain data the result is 1.
float AIFeatureNetworkMgr::CalcDistToPin(const float* point) {
    if (!Ter_gTerrainGameDataMgr.GetTGD()) return 1.0f;
    float cup[4];
    Physics_GetCupPosition(cup);
    bool crossing = false;
    for (AIFeatureNetwork* n = GetNetworkList(20); n && !crossing; n = n->next) {
        float h[4];
        int e;
        crossing = Count(n->network) > 1 &&
                   Network_LineNetworkIntersection(point, cup, n->network, Line(n->network), h, &e);
    }
    float dist;
    AIFeatureNetwork* route = GetNetworkList(22);
    const TNetwork* r = route ? route->network : nullptr;
    const int32_t n = Count(r);
    int32_t at = n > 0 ? Network_GetNearestNode(point, r) : -1;
    // An unusable answer from the nearest node search falls back to the first node, which keeps
    // the node reads below in range.
    if (n > 0 && (at < 0 || at >= n)) at = 0;
    // The route is one line for every pin placement, so its last node need not be at the cup in play. A
    // point nearest that last node (on or by the green) is measured straight to the cup: by way of the
    // last node, the cup itself scored twice its distance from there and another placement's cup nearer
    // the route's end scored better, and the computer golfer putted to the wrong cup.
    if (n > 0 && at != n - 1) {
        // The point lies behind the nearest node when the way on along the route points away from
        // it; the route then starts at the node before.
        const int32_t on = r->nodes()[at].neighbour[0].get();
        const int32_t back = r->nodes()[at].neighbour[1].get();
        // Both neighbours must exist for the test; at an end of the route the nearest node is
        // kept.
        if (on >= 0 && on < n && back >= 0 && back < n) {
            float a[4], b[4];
            NodePos(r, at, a);
            NodePos(r, on, b);
            const float dot = (b[0] - a[0]) * (point[0] - a[0]) + (b[1] - a[1]) * (point[1] - a[1]) +
                              (b[2] - a[2]) * (point[2] - a[2]);
            if (dot < 0.0f) at = back;
        }
        float p[4];
        NodePos(r, at, p);
        dist = Dist3(point, p);
        // Along the route to its last node: never through a missing neighbour, at most n - 1 segments.
        int32_t cur = at;
        // The step limit ends the walk even if the neighbour links form a loop.
        for (int32_t step = 0; step < n - 1 && cur != n - 1; ++step) {
            const int32_t next = r->nodes()[cur].neighbour[0].get();
            if (next < 0 || next >= n) break;
            float q[4];
            NodePos(r, next, q);
            dist += Dist3(p, q);
            for (int k = 0; k < 4; ++k) p[k] = q[k];
            cur = next;
        }
        // p is the last node reached, so a walk that broke off early is still closed by a straight
        // line to the cup.
        dist += Dist3(p, cup);
    } else {
        dist = Dist3(point, cup);
    }
    // The search stops at the first crossing, so the penalty is added once however many lines are
    // crossed. It is tested on the straight line to the cup, not along the route.
    if (crossing) dist += Mgr() ? Mgr()->m_crossingPenalty : 20.0f;
    return dist;
}

bool AIFeatureNetworkMgr::IsShotPossible(const float* start, const float* end, CoreShotInfo_t* shot,
                                         ShotType_t type, Club_t club, float trajectory) {
    // A shot of this type is judged by outline crossings alone and returns before the face angle,
    // reach and carry tests.
    if (type == 0) {
        AIFeatureNetwork* g = GetNetworkList(13);
        AIFeatureNetwork* b = GetNetworkList(14);
        if (g && Crosses(start, end, g->network)) return false;
        if (b && Crosses(start, end, b->network)) return false;
        return true;
    }
    const float face = Physics_CalcFaceAngle(club, type, trajectory);
    const float s = std::sin(face);
    // Both sides are sines: the shot fails when the target stands at a steeper angle than the club
    // face sends the ball.
    if (s < Rise(start, end)) return false;
    const float d = HDist(start, end);
    const float reach = EXPERT_PlrClubMaxDistance(shot, type, club, trajectory, true);
    const float heightFactor = AICore::ms_Singleton ? AICore::ms_Singleton->m_heightFactor : 0.5f;
    // A raised target costs extra reach and a lower one gives some back. With a factor of 0.5, s =
    // 0.5 and a climb of 20, h is 5, so a target 100 away needs a reach of 105. A more lofted face
    // lowers the correction.
    const float h = heightFactor * (1.0f - s) * (end[1] - start[1]);
    if (reach < d + h) return false;
    // The carry points below divide by d, so a target almost on the start must be rejected before
    // them.
    if (d <= 0.1f) return false;
    const float p1 = Physics_EstimateShotPower(nullptr, d, type, club);
    if (p1 < 0.1f) return false;
    const float carry1 = Carry(type, club, p1, trajectory);
    // For a target far below, h is negative; the floor keeps the distance handed to the estimate
    // at 0.1 or more.
    const float p2 = Physics_EstimateShotPower(nullptr, std::fmax(0.1f, reach + h), type, club);
    const float carry2 = Carry(type, club, p2, trajectory);
    float B1[4], B2[4];
    for (int k = 0; k < 3; ++k) {
        // B1 is where the ball lands at the power estimated for this target, B2 where it lands at
        // the power for the full reach. Both lie on the line from start to end, height included.
        B1[k] = start[k] + (end[k] - start[k]) * carry1 / d;
        B2[k] = start[k] + (end[k] - start[k]) * carry2 / d;
    }
    B1[3] = B2[3] = 1.0f;
    // Points on the line are ordered by one coordinate: x if the two landing points differ enough
    // in it, otherwise z. The travel sign makes the comparison work in both directions: with B1 at
    // 90, B2 at 60 and a crossing at 70, (60 - 70) * -1 = 10, so it counts as before B2.
    const int axis = std::fabs(B1[0] - B2[0]) > 0.3f * (d - carry1) ? 0 : 2;
    const float travel = B2[axis] - B1[axis] >= 0.0f ? 1.0f : -1.0f;
    auto beforeB2 = [&](const float* H) { return (B2[axis] - H[axis]) * travel > 0.0f; };

    // Tall obstacles along the whole line: the ball must climb over them.
    for (AIFeatureNetwork* n = GetNetworkList(20); n; n = n->next) {
        if (Count(n->network) < 2) continue;
        float H[4] = {0, 0, 0, 1};
        int e;
        if (!Network_LineNetworkIntersection(end, start, n->network, Line(n->network), H, &e)) continue;
        const float h2 = Dist3(H, start);
        // The usable climb angle is the face angle less 1 degree, and less up to a few degrees
        // more the further the obstacle is from 0.65 of the way. With a face of 30 degrees and an
        // obstacle at a quarter of the distance, 5 * 0.4 = 2 degrees go as well, leaving 27.
        const float need = face - std::fabs(5.0f * kDegToRad * (0.65f - h2 / d)) - 1.0f * kDegToRad;
        if (std::sin(need) < Rise(start, H)) return false;
    }
    // Boundaries, water islands, water and bunkers on the roll: only a crossing before the longest first
    // bounce is allowed (the ball flies over it).
    float H[4] = {0, 0, 0, 1};
    if (Ter_CollisionWithOOBNetwork(end, B1, H) && !beforeB2(H)) return false;
    for (AIFeatureNetwork* n = GetNetworkList(17); n; n = n->next) {
        if (!Inside(n->network, end)) continue;
        // Crosses must come first in the condition, because it fills H for beforeB2 to read.
        if (Crosses(end, B1, n->network, H) && !beforeB2(H)) return false;
        break;
    }
    for (int32_t type2 : {15, 14})
        for (AIFeatureNetwork* n = GetNetworkList(type2); n; n = n->next)
            if (Crosses(end, B1, n->network, H) && !beforeB2(H)) return false;
    // Out of a bunker the ball must rise over its lip.
    for (AIFeatureNetwork* n = GetNetworkList(14); n; n = n->next)
        if (Inside(n->network, start) && Crosses(start, end, n->network, H) && s < Rise(start, H))
            return false;
    return true;
}

// Scores one outline for one point. A nonzero inside or outside weight that applies is returned
// alone; otherwise closeness is scored along the ray toward origin and to the nearest edge, and
// the two add up. A weight of 0 switches its term off.
float AIFeatureNetworkMgr::AssessRisk(const TNetwork* network, const float* origin, const float* point,
                                      float scale, float outsideRisk, float insideRisk, float rayRisk,
                                      float edgeRisk) {
    if (Count(network) <= 0) return 0.0f;
    float risk = 0.0f;
    const bool inside = Inside(network, point);
    bool applied = false;
    if (outsideRisk != 0.0f && !inside) risk += outsideRisk, applied = true;
    if (insideRisk != 0.0f && inside) risk += insideRisk, applied = true;
    if (applied) return risk;
    if (rayRisk != 0.0f) {
        float hit[4] = {0, 0, 0, 1};
        int e;
        if (Network_RayNetworkFirstIntersection(point, origin, network, Ring(network), hit, &e)) {
            const float d = Dist3(hit, point);
            // Closeness counts within a fifth of the shot's length and fades to 0 there. With
            // scale 100, a hit 10 away and weight 80, it adds 80 * (0.2 - 0.1) = 8; at distance 0
            // it would add 16.
            if (d < 0.2f * scale) risk += rayRisk * (0.2f - d / scale);
        }
    }
    if (edgeRisk != 0.0f) {
        float closest[4];
        const float d = std::sqrt(Network_PointToNetworkSqr(point, network, Count(network), closest));
        if (d < 0.2f * scale) risk += edgeRisk * (0.2f - d / scale);
    }
    return risk;
}

// Adds up the risk of a target over boundaries, green, water, bunkers and fairway. A negative
// bounce means there is no landing point, and the terms that use B are then skipped.
float AIFeatureNetworkMgr::AssessRisk(const float* start, const float* target, float bounce) {
    float scale = Dist3(start, target);
    // Every closeness term divides by scale, so a target on the start needs this floor.
    if (scale < 0.01f) scale = 0.01f;
    const bool haveB = bounce >= 0.0f;
    float B[4] = {start[0], start[1], start[2], 1.0f};
    if (haveB)
        for (int k = 0; k < 3; ++k) B[k] = start[k] + (target[k] - start[k]) * bounce / scale;
    // The four weights are, in order, outside, inside, ray and edge.
    auto r = [&](const TNetwork* n, const float* o, const float* p, float a, float b, float c, float d) {
        return AssessRisk(n, o, p, scale, a, b, c, d);
    };
    float sum = 0.0f;
    // 1. Boundaries.
    for (int32_t i = 0;; ++i) {
        TNetwork* N = Ter_GetOOBNetwork(i);
        if (!N) break;
        sum += r(N, start, target, 100, 0, 80, 50);
        if (!haveB) continue;
        if (Crosses(target, B, N))
            sum += 100;
        else if (!Inside(N, start))
            sum += r(N, B, target, 0, 0, 80, 50);
    }
    // 2. The green, for a target on it.
    if (AIFeatureNetwork* g = GetNetworkList(13); g && Inside(g->network, target)) {
        // The target is known to be on the green here, so only its closeness to the border can
        // score.
        sum += r(g->network, start, target, 0, 0, 20, 10);
        if (haveB) {
            if (Crosses(target, B, g->network))
                sum += 20;
            else if (!Inside(g->network, start))
                sum += r(g->network, B, target, 0, 0, 20, 10);
        }
    }
    // 3. Water: an island holding the target, else every water outline.
    AIFeatureNetwork* island = nullptr;
    for (AIFeatureNetwork* n = GetNetworkList(17); n && !island; n = n->next)
        if (Inside(n->network, target)) island = n;
    if (island) {
        if (haveB) sum += r(island->network, start, B, 20, 0, 50, 40);
        sum += r(island->network, start, target, 20, 0, 50, 40);
    } else if (GetNetworkList(15)) {
        // One flag serves all water outlines: a roll that crosses several adds a flat 20 once, in
        // place of the separate scores at B. The bunkers below work the same way.
        bool crossed = false;
        for (AIFeatureNetwork* n = GetNetworkList(15); n; n = n->next) {
            sum += r(n->network, start, target, 0, 20, 50, 40);
            if (haveB && Crosses(target, B, n->network)) crossed = true;
        }
        if (haveB) {
            if (crossed)
                sum += 20;
            else
                for (AIFeatureNetwork* n = GetNetworkList(15); n; n = n->next)
                    sum += r(n->network, start, B, 0, 20, 50, 40);
        }
    }
    // 4. Bunkers; the one-ball game aims for them (each term counts against the risk).
    GameModeBase* mode = GameMgr()->GetGameMode();
    const float sign = mode && mode->UseOneBallAI() ? -1.0f : 1.0f;
    const bool oneBall = sign < 0.0f;
    if (GetNetworkList(14)) {
        bool crossed = false;
        for (AIFeatureNetwork* n = GetNetworkList(14); n; n = n->next) {
            sum += sign * r(n->network, start, target, 0, 20, 30, 20);
            if (haveB && Crosses(target, B, n->network)) crossed = true;
        }
        if (haveB) {
            if (crossed)
                sum += sign * 20;
            else
                for (AIFeatureNetwork* n = GetNetworkList(14); n; n = n->next)
                    sum += sign * r(n->network, start, B, 0, 20, 30, 20);
        }
    }
    // 5. The fairway holding the target, and its interior areas.
    AIFeatureNetwork* F = nullptr;
    for (AIFeatureNetwork* n = GetNetworkList(12); n && !F; n = n->next)
        if (Inside(n->network, target)) F = n;
    if (F) {
        // The target lies inside F, so the one-ball game returns a flat 30 here, while the normal
        // game scores only closeness to the border.
        sum += oneBall ? r(F->network, start, target, 10, 30, 20, 10)
                       : r(F->network, start, target, 10, 0, 20, 10);
        if (haveB) {
            if (Crosses(target, B, F->network)) {
                sum += 10;
            } else {
                // With 30 both inside and outside, the one-ball game adds a flat 30 wherever B
                // lies.
                sum +=
                    oneBall ? r(F->network, start, B, 30, 30, 20, 10) : r(F->network, start, B, 0, 0, 20, 10);
                float interior = 0.0f;
                for (AIFeatureNetwork* in = GetNextInteriorNetwork(F, nullptr); in;
                     in = GetNextInteriorNetwork(F, in)) {
                    if (Crosses(target, B, in->network)) {
                        // Assigns rather than adds: one crossed interior area replaces the
                        // closeness gathered so far with a flat 10 and ends the search.
                        interior = 10.0f;
                        break;
                    }
                    interior += r(in->network, start, B, 0, 0, 20, 10);
                }
                sum += interior;
            }
        }
    }
    return 5.0f * sum;
}
