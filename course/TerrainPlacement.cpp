// The course networks of a hole (out of bounds, free drop, hazard), the obstruction test, the drop test,
// and the cup and tee placement.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/AIFeatureNetworkMgr.h"
#include "character/Character.h"
#include "core/GolfAllocator.h"
#include "core/Resources.h"
#include "core/UNetwork.h"
#include "core/UStream.h"
#include "course/TerrainLinks.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "course/TerrainInternal.h"
#include "modes/GameModeSkillZone.h"
#include "platform/base/Diag.h"
#include "shot/MaterialTypes.h"
#include "shot/Physics.h"
#include "shot/Wind.h"

using namespace ter_detail;

// Each list is a fixed array with its own count, filled in load order by the callbacks below
// through Append. Entries below the count are non-null, which is why the lookups dereference them
// unchecked; entries at or past the count must not be read.
TNetwork* Ter_OOBNetworkList[5];
int32_t Ter_NumOOBNetworks = 0;
TNetwork* Ter_FreeDropNetworkList[25];
int32_t Ter_NumFreeDropNetworks = 0;
TNetwork* Ter_HazardNetworkList[25];
int32_t Ter_NumHazardNetworks = 0;
// One box per cup placement: index [p][0] is the lower corner and [p][1] the upper, each as x, y,
// z. Ter_SetupCupPlacement fills them, and they hold real extents only while Ter_bFoundCupGeometry
// is true; otherwise the boxes it leaves are inverted.
float Ter_CupGeometryBounds[4][2][3];
bool Ter_bFoundCupGeometry = false;

namespace {

// The capacity N is deduced from the array, so the bound test follows the declared size if a list
// is resized. A sixth out-of-bounds network, for example, is logged and ignored, and the count
// stays at 5.
template <size_t N>
void Append(TNetwork* (&list)[N], int32_t& count, TNetwork* network, const char* kind) {
    if (!network) return;
    if (count < 0 || size_t(count) >= N) {
        Diag_Printf("terrain: a %s network beyond the %zu a hole holds is ignored", kind, N);
        return;
    }
    list[count++] = network;
}

// Stops at the first network that contains the point. An empty list gives false, which
// Ter_PointInOOBNetwork has to override for its own case.
bool InAny(TNetwork* const* list, int32_t count, const float* pos) {
    for (int32_t i = 0; i < count; ++i)
        if (wn_PnPoly(pos, list[i], list[i]->count.get()) != 0) return true;
    return false;
}

}  // namespace

void Ter_OOBNetworkLoadCallback(TNetwork* n) { Append(Ter_OOBNetworkList, Ter_NumOOBNetworks, n, "out-of-bounds"); }
void Ter_FreeDropNetworkLoadCallback(TNetwork* n) {
    Append(Ter_FreeDropNetworkList, Ter_NumFreeDropNetworks, n, "free-drop");
}
void Ter_HazardNetworkLoadCallback(TNetwork* n) { Append(Ter_HazardNetworkList, Ter_NumHazardNetworks, n, "hazard"); }

// Despite the name, true means the point is acceptable: the drop test requires it, so these
// networks outline the area in play. A hole without any such network counts as in play everywhere.
bool Ter_PointInOOBNetwork(const float* pos) {
    return Ter_NumOOBNetworks == 0 || InAny(Ter_OOBNetworkList, Ter_NumOOBNetworks, pos);
}
bool Ter_PointInFreeDropNetwork(const float* pos) { return InAny(Ter_FreeDropNetworkList, Ter_NumFreeDropNetworks, pos); }
bool Ter_PointInHazardNetwork(const float* pos) { return InAny(Ter_HazardNetworkList, Ter_NumHazardNetworks, pos); }
int32_t Ter_iNumOOBNetworksLoaded() { return Ter_NumOOBNetworks; }
TNetwork* Ter_GetOOBNetwork(int32_t i) { return i < 0 || i >= Ter_NumOOBNetworks ? nullptr : Ter_OOBNetworkList[i]; }

// Finds the crossing nearest to from among all out-of-bounds networks, comparing squared distances
// in x and z only. When given, out needs room for four floats; it is left untouched when nothing
// is crossed, so callers must go by the return value.
bool Ter_CollisionWithOOBNetwork(const float* from, const float* to, float* out) {
    float best = 1e11f;
    bool found = false;
    for (int32_t i = 0; i < Ter_NumOOBNetworks; ++i) {
        float hit[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (!Network_LineNetworkIntersection(from, to, Ter_OOBNetworkList[i], Ter_OOBNetworkList[i]->count.get(), hit,
                                             nullptr))
            continue;
        const float dx = hit[0] - from[0], dz = hit[2] - from[2];
        const float d = dx * dx + dz * dz;
        if (d < best) {
            best = d;
            found = true;
            if (out) std::memcpy(out, hit, sizeof hit);
        }
    }
    return found;
}

// The obstruction flag of the instance's model in the terrain renderer's object tree.
static bool ObjectCarriesObstructionFlag(const TGD_ObjectInstanceInfo& o) {
    return Ter_ModelCarriesObstructionFlag(o.usGroup.get(), o.usModel.get());
}

// Returns true when the spot is obstructed. It walks the grid cells round pos once, noting nearby
// objects and the ground under five samples, then judges objects, areas and slope in that order.
// Without terrain data or a position it returns false, the same answer as for a clear spot.
bool Ter_CheckObjectAndHazardObstruction(const float* pos, float objectRadius, uint8_t flaggedObjectsOnly,
                                         uint8_t checkAreas, float sampleOffset, uint8_t checkSlope,
                                         float slopeFactor) {
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd || !pos) return false;
    // Ground state of one sample point: best is the height of the highest accepted ground so far
    // and tri the polygon it belongs to. A null tri means no ground was found, and best is then
    // still -50000.
    struct Sample {
        float p[4];
        float best = -50000.0f;
        const TGD_PolygonReference* tri = nullptr;
        bool freeDrop = false, hazard = false;
    } samples[5];
    // Sample 0 is the centre and 1 to 4 are the corners of a square. With sampleOffset 2 the
    // corners lie 2 units off in both x and z, about 2.83 from the centre. The checks below rely
    // on the centre being index 0.
    const float offs[5][2] = {{0, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int i = 0; i < 5; ++i) {
        samples[i].p[0] = pos[0] + offs[i][0] * sampleOffset;
        samples[i].p[1] = pos[1];
        samples[i].p[2] = pos[2] + offs[i][1] * sampleOffset;
        samples[i].p[3] = 1.0f;
    }
    // Ground above this height is not taken as the surface. For a drop test at height 10 with
    // sampleOffset 2 the ceiling is 14, so a ledge at 15 is passed over in favour of the ground
    // beneath it.
    const float ceiling = pos[1] + 2.0f * sampleOffset;
    // The cell range must cover both the object radius and the sample square, so the larger of the
    // two sets its half width.
    const float m = std::max(objectRadius, sampleOffset);
    int32_t c0, r0, c1, r1;
    Ter_CellOf(tgd, pos[0] - m, pos[2] - m, &c0, &r0);
    Ter_CellOf(tgd, pos[0] + m, pos[2] + m, &c1, &r1);
    // Only squares of the grid hold anything: clamp the range to it.
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    // The subtraction is done in 64 bits because the counts are unsigned: a grid with 0 columns
    // gives -1 here and an empty loop, where 32-bit unsigned arithmetic would wrap to a huge
    // index.
    c1 = int32_t(std::min<int64_t>(c1, int64_t(tgd->uiColumns.get()) - 1));
    r1 = int32_t(std::min<int64_t>(r1, int64_t(tgd->uiRows.get()) - 1));
    bool objectObstruction = false, areasRecorded = false;
    const TGD_VertexRef* refs = tgd->spVertexRefs.get();
    const uint8_t* flags = tgd->pFlags.get();
    for (int32_t c = c0; c <= c1; ++c)
        for (int32_t r = r0; r <= r1; ++r) {
            const TGD_Cell* cell = Ter_GetCell(tgd, c, r);
            if (!cell) continue;
            const be16* list = tgd->pCellObjects.get() + cell->usObjectFirst.get();
            for (uint32_t i = 0; i < cell->usObjectCount.get(); ++i) {
                const TGD_ObjectInstanceInfo& o = tgd->spObjects.get()[list[i].get()];
                const float dx = pos[0] - o.Base[0].get(), dz = pos[2] - o.Base[2].get();
                // Distance from the point to the edge of the object's base circle, negative when
                // the point is inside it. Height plays no part.
                const float gap = std::sqrt(dx * dx + dz * dz) - o.fBaseRadius.get();
                // Objects with a base radius above 4 get half a unit of extra clearance. With
                // objectRadius 1.5, a gap of 1.8 obstructs beside an object of radius 5 but not
                // beside one of radius 3.
                const bool near = gap < objectRadius || (o.fBaseRadius.get() > 4.0f && gap < objectRadius + 0.5f);
                if (near && (!flaggedObjectsOnly || ObjectCarriesObstructionFlag(o))) objectObstruction = true;
            }
            const TGD_PolygonReference* p = tgd->spPolyRefs.get() + cell->FirstPolyRef();
            for (uint32_t i = 0; i < cell->PolyRefCount(); ++i, ++p) {
                // Polygons that belong to an object instance are not ground; objects are dealt
                // with by the base circle test above.
                if (p->Info()->usObject.get() != 0) continue;
                const uint32_t s = p->First();
                for (uint32_t k = 0; k < p->ucTriangles; ++k) {
                    // The network tests depend only on the samples, so they run once, at the first
                    // ground triangle met. If no triangle is met the flags stay false, but the
                    // samples then have no tri and the area check rejects the spot on that ground.
                    if (!areasRecorded) {
                        areasRecorded = true;
                        for (Sample& sm : samples) {
                            sm.freeDrop = Ter_PointInFreeDropNetwork(sm.p);
                            sm.hazard = Ter_PointInHazardNetwork(sm.p);
                        }
                    }
                    // A polygon reference is a triangle strip: triangle k uses vertices s+k to
                    // s+k+2, and its flag byte sits at the index of its last vertex. Triangles
                    // with the low three bits clear are skipped.
                    const uint8_t f = flags[s + k + 2];
                    if ((f & 7) == 0) continue;
                    const TGD_VertexRef* v = refs + s + k;
                    // The flag byte also names which of the three vertices is highest (bits 4-5)
                    // and which is lowest (bits 6-7). For 0x91 these are v[1] and v[2].
                    const float hiY = v[(f >> 4) & 3]->y.get(), loY = v[(f >> 6) & 3]->y.get();
                    float p0[3], p1[3], p2[3];
                    Load(v[0], p0);
                    Load(v[1], p1);
                    Load(v[2], p2);
                    for (Sample& sm : samples) {
                        if (!(ceiling > loY || sm.best < hiY)) continue;
                        float h;
                        if (!Ter_PointInTriangleXZpY(p0, p1, p2, sm.p[0], sm.p[2], &h)) continue;
                        // Keeps the highest surface that is not above the ceiling, so the result
                        // does not depend on the order in which cells and triangles are visited.
                        if (h > sm.best && h <= ceiling) {
                            sm.best = h;
                            sm.tri = p;
                        }
                    }
                }
            }
        }
    auto lie = [](const TGD_PolygonReference* t) { return MaterialTypes::getLieID(t->Info()->ucMaterial); };
    auto playable = [](const TGD_PolygonReference* t) { return MaterialTypes::getFlags(t->Info()->ucMaterial) & 1; };
    const Sample& centre = samples[0];
    // A centre on lie 3, 2 or 6 cancels an object obstruction. This has to come before the early
    // return below; the area and slope checks still apply to such a spot.
    if (centre.tri) {
        const uint32_t l = lie(centre.tri);
        if (l == 3 || l == 2 || l == 6) objectObstruction = false;
    }
    if (objectObstruction) return true;
    if (checkAreas) {
        // The centre and the corners are judged differently. A centre without ground is not
        // rejected by this line, but a corner without ground is, and a corner on unplayable
        // material is tolerated when its lie is 8.
        if ((centre.tri && !playable(centre.tri)) || centre.freeDrop || centre.hazard) return true;
        for (int i = 1; i < 5; ++i) {
            const Sample& sm = samples[i];
            if (sm.freeDrop || sm.hazard || !sm.tri) return true;
            if (!playable(sm.tri) && lie(sm.tri) != 8) return true;
        }
    }
    // Each corner's height is compared with the centre's. With sampleOffset 2 and slopeFactor
    // 0.577 the limit is 1.154; a corner is 2.83 away, so the steepest rise allowed along the
    // diagonal is about 0.41. If the centre has no ground its height is still -50000, so a corner
    // with ground at ordinary heights fails the spot.
    if (checkSlope)
        for (int i = 1; i < 5; ++i)
            if (samples[i].tri && std::fabs(samples[i].best - centre.best) > sampleOffset * slopeFactor) return true;
    return false;
}

// ---- Drop test ----

bool Ter_IsValidDropSurface(int32_t material) {
    if (material < 0 || material >= MaterialTypes::getNumMaterials()) return false;
    const uint32_t l = MaterialTypes::getLieID(material);
    return l == 3 || l == 12 || l == 18;
}

// Tests one spot and returns the height of the ground supporting it, or Ter_kNoGround when there
// is none. With networksOnly set, just the network test runs, both flags get its result and the
// return value is 0, not a height. The output pointers may be null; material is reported even for
// a spot that turns out invalid.
float Ter_CheckForDropLocation(TGD_TerrainInfo* tgd, const float* pos, uint8_t networksOnly, uint8_t* valid,
                               uint8_t* goodLie, TGD_MaterialInfo** material) {
    const float p[4] = {pos[0], pos[1], pos[2], 1.0f};
    const bool networks = Ter_PointInOOBNetwork(p) && !Ter_PointInFreeDropNetwork(p) && !Ter_PointInHazardNetwork(p);
    if (networksOnly) {
        if (material) *material = nullptr;
        if (valid) *valid = networks;
        if (goodLie) *goodLie = networks;
        return 0.0f;
    }
    TGD_PolygonReference* tri = nullptr;
    TGD_VertexRef* verts = nullptr;
    const float h = Ter_GetSupportingGroundTriangle(tgd, p, nullptr, &tri, &verts, nullptr);
    const bool found = h != Ter_kNoGround && tri;
    TGD_MaterialInfo* mat = found ? MaterialOf(tri->Info()) : nullptr;
    if (material) *material = mat;
    bool ok = found && mat;
    uint32_t l = 0;
    if (ok) {
        l = mat->uiLieID.get();
        float n[4];
        Ter_TriangleNormal(verts, n);
        // The material must be playable, its lie must not be 10, and the triangle must tilt less
        // than 30 degrees, since 0.86603 is the cosine of 30. The absolute value accepts a normal
        // pointing up or down. The obstruction test walks grid cells, so it stands last and runs
        // only for spots that pass everything else.
        ok = (mat->uiFlags.get() & 1) && l != 10 && std::fabs(n[1]) > 0.86603f && networks &&
             !Ter_CheckObjectAndHazardObstruction(p, 1.5f, 0, 1, 2.0f, 1, 0.577f);
    }
    if (valid) *valid = ok;
    // A good lie is a valid spot whose lie is 1 to 4, so goodLie implies valid.
    if (goodLie) *goodLie = ok && l >= 1 && l <= 4;
    return h;
}

// Probes rings of radius 1 to 4 round centre and returns true only for a probe whose lie equals
// lieClass. On false, out and material may still have been overwritten with a fallback, or be
// untouched if nothing qualified, so callers that ignore the result should preload out.
bool Ter_SearchAreaForDropLocation(int32_t player, const float* centre, uint8_t goodLieOnly, uint32_t lieClass,
                                   float limit, float* out, TGD_MaterialInfo** material) {
    (void)player;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd) return false;
    const float* cup = Ter_GetCupLocation(Ter_GetRoundFlagPosition());
    float dx = cup[0] - centre[0], dz = cup[2] - centre[2];
    const float l = std::sqrt(dx * dx + dz * dz);
    if (l > 0.0f) {
        dx /= l;
        dz /= l;
    }
    const float theta0 = std::atan2(dx, dz);
    // The limit restricts only the fallback: with 2.5, rings 1 and 2 can supply one while rings 3
    // and 4 cannot. A probe of the wanted lie is accepted on any ring and replaces a fallback
    // already written.
    float bestRadius = limit;
    for (int r = 1; r <= 4; ++r)
        for (float a = 0.0f; a <= 6.2657318f; a += 0.78539819f) {
            float probe[4] = {centre[0] + float(r) * std::cos(theta0 + a), centre[1] + 2.0f * float(r),
                              centre[2] + float(r) * std::sin(theta0 + a), 1.0f};
            uint8_t valid = 0, good = 0;
            TGD_MaterialInfo* m = nullptr;
            // The probe starts 2 units per ring step above centre so that rising ground is still
            // below it; its height is then replaced by that of the ground found, which is what
            // gets copied to out.
            probe[1] = Ter_CheckForDropLocation(tgd, probe, 0, &valid, &good, &m);
            if (!(goodLieOnly ? good : valid)) continue;
            if (m && m->uiLieID.get() == lieClass) {
                std::memcpy(out, probe, sizeof probe);
                if (material) *material = m;
                return true;
            }
            // A nearer ring's first qualifying probe of another lie becomes the fallback.
            if (float(r) < bestRadius) {
                std::memcpy(out, probe, sizeof probe);
                if (material) *material = m;
                bestRadius = float(r);
            }
        }
    return false;
}

namespace {

float Dist2(const float* a, const float* b) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}
float Dist2XZ(const float* a, const float* b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return dx * dx + dz * dz;
}
// The horizontal unit vector from a to b ((0, 0) when they coincide in x and z).
void UnitXZ(const float* a, const float* b, float* u) {
    const float dx = b[0] - a[0], dz = b[2] - a[2], l = std::sqrt(dx * dx + dz * dz);
    u[0] = l > 0.0f ? dx / l : 0.0f;
    u[1] = 0.0f;
    u[2] = l > 0.0f ? dz / l : 0.0f;
}
uint32_t LieOf(int32_t material) { return MaterialTypes::getLieID(material); }

// A computed spot's height: the highest playable ground there, lifted by 0.01.
void Lift(float* spot) {
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    spot[1] = Ter_GetHighestPlayableGroundHeight(tgd, spot) + 0.01f;
    spot[3] = 1.0f;
}

// The spot check of the entry point: the drop test at the spot, else the ring search round it for fairway.
bool SpotCheck(int32_t player, const float* spot, uint8_t hazardRelief, float* out) {
    uint8_t valid = 0, good = 0;
    Ter_CheckForDropLocation(Ter_gTerrainGameDataMgr.GetTGD(), spot, 0, &valid, &good, nullptr);
    if (valid) {
        std::memcpy(out, spot, 4 * sizeof(float));
        return true;
    }
    return Ter_SearchAreaForDropLocation(player, spot, hazardRelief, 2, 1000000000.0f, out, nullptr);
}

}  // namespace

// Starts from one of the player's two remembered drop locations and searches round the ball when
// that one does not suit. out is written before the final checks, so it can hold a rejected
// position when the result is false.
bool Ter_SearchForDropLocation(int32_t player, uint8_t preferFlag, uint8_t teeRule, float* out) {
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd || player < 0 || player > 3 || !out) return false;
    const Ter_SPlayerBall shot = Ter_GetPlayerBall(player);
    const float* ball = shot.Ball;
    const float* launch = shot.Launch;
    const float* cup = Ter_GetCupLocation(Ter_GetRoundFlagPosition());
    // Once the ball lies farther from the launch point than the cup does, the preferred location
    // is no longer considered. Clearing the flag also relaxes the later search from good lies to
    // valid ones.
    if (Dist2(ball, launch) > Dist2(cup, launch)) preferFlag = 0;
    const float* pref = gLastPreferredDropLocation[player];
    const float* acc = gLastAcceptableDropLocation[player];
    const float* from = acc;
    if (preferFlag) {
        const bool differs = pref[0] != launch[0] || pref[1] != launch[1] || pref[2] != launch[2];
        // The preferred location wins if it is less than 10 units farther from the ball than the
        // acceptable one. With the acceptable one 18 away, a preferred one at 25 is used and one
        // at 29 is not. A preferred location equal to the launch point is passed over.
        if (differs && std::sqrt(Dist2(pref, ball)) - std::sqrt(Dist2(acc, ball)) < 10.0f) from = pref;
    }
    std::memmove(out, from, 4 * sizeof(float));
    // The probe starts far above the terrain so that the ground at this x and z is below it
    // whatever height was remembered.
    const float probe[4] = {out[0], 1000000.0f, out[2], 1.0f};
    TGD_MaterialInfo* material = Ter_GetSupportingGroundMaterial(tgd, probe);
    const uint32_t ballLie = LieOf(shot.iBallMaterial);
    const float e2 = Dist2(out, ball);
    // The remembered location stands if it is within 3 units of the ball and, without preferFlag,
    // on the same lie as the ball. The search result is ignored on purpose of the flow here: out
    // already holds the remembered location if the search writes nothing.
    if (e2 > 9.0f || (!preferFlag && (!material || material->uiLieID.get() != ballLie)))
        Ter_SearchAreaForDropLocation(player, ball, preferFlag, ballLie, e2, out, &material);
    if (out[0] == launch[0] && out[2] == launch[2]) return false;
    // With teeRule, a shot that began on the tee gets no drop location within 50 units of that tee
    // (2500 is the square).
    if (teeRule && shot.Tee[0] == shot.ShotStart[0] && shot.Tee[2] == shot.ShotStart[2] && Dist2(out, shot.Tee) < 2500.0f)
        return false;
    return true;
}

// Handles relief from a type 15 or, failing that, type 24 network round the ball; every other case
// goes to Ter_SearchForDropLocation. X is where the line from launch to ball crosses that network,
// and the options below are tried in order, all measured from X.
bool Ter_FindDropLocation(int32_t player, uint8_t hazardRelief, uint8_t teeRule, float* out) {
    if (!Ter_gTerrainGameDataMgr.GetTGD() || player < 0 || player > 3 || !out) return false;
    const Ter_SPlayerBall shot = Ter_GetPlayerBall(player);
    TNetwork* net = AIFeatureNetworkMgr::GetEnclosingNetwork(shot.Ball, 15);
    if (!net) net = AIFeatureNetworkMgr::GetEnclosingNetwork(shot.Ball, 24);
    float X[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (!net || !hazardRelief || AIFeatureNetworkMgr::GetEnclosingNetwork(shot.Launch, 17) ||
        !Network_LineNetworkIntersection(shot.Launch, shot.Ball, net, net->count.get(), X, nullptr))
        return Ter_SearchForDropLocation(player, hazardRelief, teeRule, out);
    X[3] = 1.0f;
    const float* cup = Ter_GetCupLocation(Ter_GetRoundFlagPosition());

    // Option 1: the type-12 networks near the entry point.
    float P[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Squared distance, so only networks within 100 units of the entry point count. The same bound
    // serves the rays and the tees below.
    float bestP = 10000.0f;
    bool nearP = false;
    for (AIFeatureNetworkMgr::Node* n = AIFeatureNetworkMgr::GetNetworkList(12); n; n = n->next) {
        if (!n->network) continue;
        float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float d = Network_PointToNetworkSqr(X, n->network, n->network->count.get(), c);
        if (d < bestP) {
            bestP = d;
            std::memcpy(P, c, sizeof P);
            nearP = true;
        }
    }
    if (nearP) {
        float u[3], c[3];
        UnitXZ(X, P, u);
        UnitXZ(cup, X, c);
        // Accepts P only if it lies within about 30 degrees of straight back from the cup through
        // X. With the cup at (0, 0) and X at (0, 100), P at (10, 130) gives 0.949 and passes,
        // while (30, 120) gives 0.555 and fails. If P coincides with X, u is zero and the test
        // fails too.
        if (u[0] * c[0] + u[2] * c[2] >= 0.866f) {
            // One unit beyond the nearest point, so that the spot does not sit on the network's
            // outline.
            float spot[4] = {P[0] + u[0], 0.0f, P[2] + u[2], 1.0f};
            Lift(spot);
            uint8_t valid = 0, good = 0;
            Ter_CheckForDropLocation(Ter_gTerrainGameDataMgr.GetTGD(), spot, 0, &valid, &good, nullptr);
            if (valid)
                std::memcpy(out, spot, sizeof spot);
            else
                Ter_SearchAreaForDropLocation(player, spot, hazardRelief, 2, 1000000000.0f, out, nullptr);
            return true;
        }
        // Vector from the cup to the entry point. Each ray continues it past X, turned by up to 30
        // degrees either way and as long as the cup is far. With the cup at (0, 0) and X at (0,
        // 100), the straight ray ends at (0, 200). The nearest hit among the five is kept.
        const float w[2] = {X[0] - cup[0], X[2] - cup[2]};
        float H[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float bestH = 10000.0f;
        bool foundH = false;
        for (float degrees : {30.0f, 15.0f, 0.0f, -15.0f, -30.0f}) {
            const float a = degrees * 0.017453292f;
            const float through[4] = {X[0] + w[0] * std::cos(a) - w[1] * std::sin(a), X[1],
                                      X[2] + w[0] * std::sin(a) + w[1] * std::cos(a), 1.0f};
            float hit[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            if (!AIFeatureNetworkMgr::TestVsNetworkType(X, through, 12, hit, nullptr, nullptr, true)) continue;
            const float d = Dist2XZ(hit, X);
            if (d < bestH) {
                bestH = d;
                std::memcpy(H, hit, sizeof H);
                foundH = true;
            }
        }
        if (foundH) {
            float v[3];
            UnitXZ(X, H, v);
            float spot[4] = {H[0] + v[0], 0.0f, H[2] + v[2], 1.0f};
            Lift(spot);
            // Once a ray has hit, the outcome here is final: a failed spot check returns false and
            // does not go on to the tees. The later options are reached only when no type 12
            // network is near or no ray meets one.
            return SpotCheck(player, spot, hazardRelief, out);
        }
    }
    // Option 2: the nearest of tees 0 to 2.
    float bestTee = 10000.0f;
    int32_t tee = -1;
    for (int32_t t = 0; t < 3; ++t) {
        const float d = Dist2(Ter_GetTeeLocation(t), X);
        if (d < bestTee) {
            bestTee = d;
            tee = t;
        }
    }
    if (tee >= 0) {
        const float* t = Ter_GetTeeLocation(tee);
        out[0] = t[0];
        out[1] = t[1];
        out[2] = t[2];
        return true;
    }
    // Option 3: rough round the entry point, of a material with enough lie power.
    TGD_MaterialInfo* m = nullptr;
    // The search must find lie 5 itself, not just a fallback, for this option to succeed. A
    // rejected result may already have been written to out, and option 4 can then overwrite it.
    if (Ter_SearchAreaForDropLocation(player, X, hazardRelief, 5, 1000000000.0f, out, &m) && m &&
        m->fLiePowerBase.get() >= 0.9f)
        return true;
    // Option 4: back toward the launch point past a type-12 network.
    float hit[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (AIFeatureNetworkMgr::TestVsNetworkType(X, shot.Launch, 12, hit, nullptr, nullptr, true)) {
        const float l = std::sqrt(Dist2XZ(hit, X));
        float v[3];
        UnitXZ(X, hit, v);
        // Measured from X along the ray toward the launch point, one unit past the crossing: a hit
        // 12 units away puts the spot 13 units from X.
        float spot[4] = {X[0] + (l + 1.0f) * v[0], 0.0f, X[2] + (l + 1.0f) * v[2], 1.0f};
        Lift(spot);
        return SpotCheck(player, spot, hazardRelief, out);
    }
    return false;
}

void Ter_OrientFlagForWindDirection() {
    float wind[4];
    const float speed = Wind_GetPhysicsWindVelocity(wind);
    TCharacter* flag = SkeletalObject_FindObject(100);
    if (!flag) return;
    Character_SetOrientationVec(flag, wind, 0.0f);
    // The bounds belong to the stronger clip: a speed of exactly 5 gives flagbrzy and exactly 13
    // gives flagwind.
    const char* name = speed < 5.0f ? "flagcalm" : speed < 13.0f ? "flagbrzy" : "flagwind";
    uint8_t streamed = 0;
    // The flag's clips are its own; a clip missing from its set leaves the flag as it was.
    const void* playing = flag->currentClips[0];
    if (TSkeletonAnimation* clip = Character_GetAnimation(flag, 3, 0, name, &streamed)) {
        if (playing != clip) Diag_Verbose("flag: plays %s", name);
        Character_LoadSKA(flag, clip, 1, 0.0f);
        // The flag waves for as long as it stands: its clock repeats the clip (the reset above starts a
        // clock that plays a clip once and holds its last pose).
        flag->bodyTime.loops = -1;
    }
}

// ---- Cups and tees ----

namespace {
// The records lie big-endian in the chunk; the getters hand out host-order copies of them, refreshed on
// each call (zero without terrain data).
float* HostRecord(float (&copies)[4][4], int32_t index, bool tees) {
    if (index < 0 || index > 3) index = 0;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    for (int i = 0; i < 4; ++i) copies[index][i] = tgd ? (tees ? tgd->Tees : tgd->Cups)[index][i].get() : 0.0f;
    return copies[index];
}
float sCupCopies[4][4];
float sTeeCopies[4][4];
}  // namespace

float* Ter_GetCupLocation(int32_t placement) { return HostRecord(sCupCopies, placement, false); }
float* Ter_GetTeeLocation(int32_t tee) { return HostRecord(sTeeCopies, tee, true); }

namespace {
// Publishes the cup of the current flag position, so it has to be called after the Cups records or
// that position change.
void PublishCup(TGD_TerrainInfo* tgd) {
    int32_t p = Ter_GetRoundFlagPosition();
    if (p < 0 || p > 3) p = 0;
    float cup[4];
    for (int i = 0; i < 4; ++i) cup[i] = tgd->Cups[p][i].get();
    Ter_PublishCupLocation(cup);
}
// Setting the fourth component to 1 also marks the record as filled; Ter_ParseCupActor tests it to
// see whether a placement already has a cup.
void SetRecord(bef32 (&rec)[4], float x, float y, float z) {
    rec[0] = x;
    rec[1] = y;
    rec[2] = z;
    rec[3] = 1.0f;
}
}  // namespace

// Derives the cup positions from the terrain polygons tagged for one placement. Without such
// geometry the Cups records stay as they were, and the current one is published all the same.
void Ter_SetupCupPlacement(TGD_TerrainInfo* tgd) {
    if (!tgd) return;
    for (auto& box : Ter_CupGeometryBounds)
        for (int i = 0; i < 3; ++i) {
            // The boxes start inverted so that the first vertex sets both corners.
            box[0][i] = 1000000.0f;
            box[1][i] = -1000000.0f;
        }
    Ter_bFoundCupGeometry = false;
    uint32_t foundMask = 0;
    int32_t first = 5;
    const TGD_PolygonReference* refs = tgd->spPolyRefs.get();
    const TGD_VertexRef* v = tgd->spVertexRefs.get();
    for (uint32_t i = 0; i < tgd->uiPolyRefCount.get(); ++i) {
        const uint32_t variant = refs[i].Info()->ucVariant & 0xFu;
        for (int32_t p = 0; p < 4; ++p) {
            // Only polygons tagged with exactly one placement bit count: variant 4 belongs to
            // placement 2, while 3 or 15, shared by several placements, matches none.
            if (variant != (1u << p)) continue;
            Ter_bFoundCupGeometry = true;
            foundMask |= 1u << p;
            first = std::min(first, p);
            // A strip of n triangles has n + 2 vertices.
            for (uint32_t k = 0; k < uint32_t(refs[i].ucTriangles) + 2; ++k) {
                float q[3];
                Load(v[refs[i].First() + k], q);
                for (int a = 0; a < 3; ++a) {
                    Ter_CupGeometryBounds[p][0][a] = std::min(Ter_CupGeometryBounds[p][0][a], q[a]);
                    Ter_CupGeometryBounds[p][1][a] = std::max(Ter_CupGeometryBounds[p][1][a], q[a]);
                }
            }
        }
    }
    if (Ter_bFoundCupGeometry)
        for (int32_t p = 0; p < 4; ++p) {
            // A placement without geometry borrows the box of the lowest placement that has some.
            // If only 1 and 2 were found, 0 and 3 take the box of 1.
            if (!(foundMask & (1u << p))) std::memcpy(Ter_CupGeometryBounds[p], Ter_CupGeometryBounds[first], sizeof(float) * 6);
            const auto& b = Ter_CupGeometryBounds[p];
            // The cup sits at the middle of the box in x and z and at its top in y.
            SetRecord(tgd->Cups[p], (b[0][0] + b[1][0]) * 0.5f, b[1][1], (b[0][2] + b[1][2]) * 0.5f);
        }
    PublishCup(tgd);
}

namespace {
constexpr uint32_t kIdTact = 0x74414354;  // 'tACT'
// The actor's creation record inside its chunk: position at bytes 16-27, index at byte 28; null when the
// chunk holds no record long enough.
uint8_t* ActorRecord(TStreamData* chunk) {
    char* sub = Resources_GetChunkInBuffer(reinterpret_cast<char*>(chunk->data.get()), chunk->dataSize, kIdTact,
                                           chunk->subId);
    if (!sub || LoadBig<uint32_t>(sub + 4) < 29) return nullptr;
    return reinterpret_cast<uint8_t*>(sub);
}
}  // namespace

// Takes ownership of a non-null chunk and frees it whether or not its record was used. In a skill
// zone the position is appended to the mode's own list and the placement index is ignored;
// otherwise it fills the terrain's record for that placement.
bool Ter_ParseCupActor(TStreamData* chunk) {
    if (!chunk) return false;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    uint8_t* rec = tgd ? ActorRecord(chunk) : nullptr;
    if (tgd && !rec) Diag_Printf("terrain: cup actor %u has no usable record; dropped", chunk->subId);
    if (rec) {
        const float x = LoadBig<float>(rec + 16), y = LoadBig<float>(rec + 20), z = LoadBig<float>(rec + 24);
        const uint32_t p = rec[28];
        if (GameModeSkillZone* zone = modes::CurrentSkillZone()) {
            if (zone->m_CupCount >= 0 && zone->m_CupCount < GameModeSkillZone::kMaxCups) {
                float* c = zone->m_Cups[zone->m_CupCount++];
                c[0] = x;
                c[1] = y;
                c[2] = z;
                c[3] = 1.0f;
            } else {
                Diag_Printf("terrain: the game mode's cup list is full; cup actor %u dropped", chunk->subId);
            }
        } else if (p > 3) {
            Diag_Printf("terrain: cup actor %u names placement %u; dropped", chunk->subId, p);
        } else if (tgd->Cups[p][3].get() != 0.0f) {
            for (int i = 0; i < 3; ++i) StoreBig<float>(rec + 16 + 4 * i, tgd->Cups[p][i].get());
        } else {
            SetRecord(tgd->Cups[p], x, y, z);
        }
    }
    gGolfAllocator.Free(chunk, 0);
    return false;
}

// Frees the chunk like the cup parser, also when there is no terrain data to store into. Unlike
// cups, a later actor for the same tee overwrites the earlier one.
void Ter_ParseTeeActor(TStreamData* chunk) {
    if (!chunk) return;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (tgd) {
        if (uint8_t* rec = ActorRecord(chunk)) {
            const uint32_t t = rec[28];
            if (t > 3)
                Diag_Printf("terrain: tee actor %u names tee %u; dropped", chunk->subId, t);
            else
                SetRecord(tgd->Tees[t], LoadBig<float>(rec + 16), LoadBig<float>(rec + 20), LoadBig<float>(rec + 24));
        } else {
            Diag_Printf("terrain: tee actor %u has no usable record; dropped", chunk->subId);
        }
    }
    gGolfAllocator.Free(chunk, 0);
}

// Checks that each cup stands on ground of lie 3 and moves the flag if the current placement
// fails. The cup records must be filled before this runs, since the probes start from them.
void Ter_UpdateTerrainCollisionWidthData(TGD_TerrainInfo* tgd) {
    if (!tgd) return;
    bool valid[4] = {true, true, true, true};
    Ter_gUsePinPlacementOverride = true;
    Ter_giPinPlacementMaskOverride = 0xF;
    for (int p = 0; p < 4; ++p) {
        // The probe goes in 10 units above the cup and 0.2 to the side of its centre in x and z.
        const float probe[4] = {tgd->Cups[p][0].get() + 0.2f, tgd->Cups[p][1].get() + 10.0f,
                                tgd->Cups[p][2].get() + 0.2f, 1.0f};
        TGD_PolygonReference* tri = nullptr;
        const float h = Ter_GetSupportingWorldTriangle(tgd, probe, nullptr, &tri, nullptr);
        const TGD_MaterialInfo* m = h != Ter_kNoGround && tri ? MaterialOf(tri->Info()) : nullptr;
        if (!m || m->uiLieID.get() != 3) valid[p] = false;
    }
    Ter_gUsePinPlacementOverride = false;
    Ter_giPinPlacementMaskOverride = 0xF;
    const int32_t current = Ter_GetRoundFlagPosition();
    if (current < 0 || current > 3 || !valid[current]) {
        // A valid current placement is kept. Otherwise the highest-numbered valid one is taken:
        // with 0 and 2 valid and 1 current, the flag moves to 2. If none is valid the position
        // stays unchanged.
        for (int p = 3; p >= 0; --p)
            if (valid[p]) {
                Ter_SetRoundFlagPosition(p);
                break;
            }
    }
    // Follows the possible change of position, because PublishCup reads the flag position again to
    // pick the record.
    PublishCup(tgd);
    Character_PlaceFlag();
}
