// Segment collision tests: a walk through the grid cells the segment crosses, each cell's triangles
// tested against the ray, and the flagstick as a vertical cylinder on the current cup.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/GLOBALS.h"
#include "course/TerrainLinks.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "course/TerrainInternal.h"
#include "platform/base/Diag.h"
#include "shot/MaterialTypes.h"

using namespace ter_detail;

// Finds the nearest hit of a straight segment on the terrain's triangles and, for solid and world
// tests, on the flagstick. The ground, object, solid and world checks all go through Walk, which
// steps from grid cell to grid cell, gives CheckOneGrid the piece of the segment inside each cell
// and keeps the hit with the smallest squared distance from the start. For solid and world tests
// the object masks are refilled before each CheckOneGrid call, because they describe one cell and
// one piece. The masks and the report latch are globals, so two walks must not overlap.
uint8_t Ter_ObjectCollisionMasks[Ter_kMaxObjects];

namespace ter_detail {
// Set by Walk when it first refuses a non-finite segment; while it is set, later ones are still
// refused but without a message.
bool gReportedNonFiniteSegment = false;
}

// Solves for the ray distance t and the barycentric weights u and v by cross products, without
// first finding the plane. With a unit dir, t is a length in world units. Outputs are written only
// on a hit, so a caller can keep its previous hit in the same arrays; outT may be null, point
// needs three floats and normal four.
bool Ter_LineTriangleIntersection(const float* origin, const float* dir, float maxT, const TGD_VertexRef* verts,
                                  float* outT, float* point, float* normal) {
    float p0[3], p1[3], p2[3];
    Load(verts[0], p0);
    Load(verts[1], p1);
    Load(verts[2], p2);
    const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    auto cross = [](const float* a, const float* b, float* o) {
        o[0] = a[1] * b[2] - a[2] * b[1];
        o[1] = a[2] * b[0] - a[0] * b[2];
        o[2] = a[0] * b[1] - a[1] * b[0];
    };
    auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    float p[3];
    cross(dir, e2, p);
    const float det = dot(e1, p);
    // A determinant near zero means the ray runs along the triangle's plane or the triangle has
    // almost no area, and the divisions below would blow up. Both signs pass, so either face can
    // be hit.
    if (det > -1.0e-5f && det < 1.0e-5f) return false;
    const float s[3] = {origin[0] - p0[0], origin[1] - p0[1], origin[2] - p0[2]};
    const float u = dot(s, p) / det;
    if (u < 0.0f || u > 1.0f) return false;
    float q[3];
    cross(s, e1, q);
    const float v = dot(dir, q) / det;
    if (v < 0.0f || u + v > 1.0f) return false;
    const float t = dot(e2, q) / det;
    // Both ends are excluded: a triangle at the very start does not count, and one exactly as far
    // as the best hit so far does not replace it.
    if (t <= 0.0f || t >= maxT) return false;
    if (outT) *outT = t;
    for (int i = 0; i < 3; ++i) point[i] = origin[i] + t * dir[i];
    float n[3];
    cross(e1, e2, n);
    const float l = std::sqrt(dot(n, n));
    for (int i = 0; i < 3; ++i) normal[i] = l > 0.0f ? n[i] / l : n[i];
    normal[3] = 0.0f;
    return true;
}

// Marks which objects the piece of segment starting at segStart could touch in this cell.
// Everything is cleared first, so marks from the previous cell do not survive.
void Ter_SetObjectCollisionMasks(TGD_TerrainInfo* tgd, const float* segStart, const float* dir, float length,
                                 int32_t column, int32_t row) {
    std::memset(Ter_ObjectCollisionMasks, 0, sizeof Ter_ObjectCollisionMasks);
    // Index 0 stands for triangles that belong to no object, so it stays enabled even when the
    // cell is absent.
    Ter_ObjectCollisionMasks[0] = 1;
    const TGD_Cell* cell = Ter_GetCell(tgd, column, row);
    if (!cell) return;
    const bool tee3 = ViewingPlayerOnTee3();
    const int32_t season = GLOBALS_GetSeason();
    // A season outside 0 to 30 gives no bit, so no object is left out on account of the season.
    const int32_t seasonBit = season >= 0 && season < 31 ? 1 << season : 0;
    const be16* list = tgd->pCellObjects.get() + cell->usObjectFirst.get();
    for (uint32_t i = 0; i < cell->usObjectCount.get(); ++i) {
        const uint32_t index = list[i].get();
        const TGD_ObjectInstanceInfo& o = tgd->spObjects.get()[index];
        const uint8_t f = o.ucFlags;
        if ((f & 0x10) && tee3) continue;
        if ((f & 0x80) && !tee3) continue;
        if (int32_t(int8_t(f)) & seasonBit) continue;
        const float d[3] = {o.Centre[0].get() - segStart[0], o.Centre[1].get() - segStart[1],
                            o.Centre[2].get() - segStart[2]};
        // Distance from the start to the object's bounding sphere, negative when the start is
        // inside it. With the centre 10 away and a radius of 3 the gap is 7, so a piece of length
        // 5 cannot reach it. The clamp keeps an overflowing sum of squares finite.
        const float gap = std::sqrt(std::min(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], std::numeric_limits<float>::max())) -
                          o.fRadius.get();
        if (gap > length) continue;
        // An object whose centre lies behind the start is dropped, unless the start is already
        // inside its sphere, where a forward ray can still hit it.
        if (gap < 0.0f || d[0] * dir[0] + d[1] * dir[1] + d[2] * dir[2] >= 0.0f) Ter_ObjectCollisionMasks[index] = 1;
    }
}

namespace {

// Selects the triangles a walk may hit. Ground and Object go by object index and material flags;
// Solid and World go by the object masks, and Solid also needs a material whose restitution is not
// negative.
enum class CellKind { Ground, Object, Solid, World };

// Tests one cell's triangle strips and leaves the nearest hit in the outputs. maxT starts as the
// length of the piece and shrinks with each hit, so a later triangle is accepted only if it is
// nearer.
bool CheckOneGrid(CellKind kindOfTest, TGD_TerrainInfo* tgd, int32_t column, int32_t row, const float* segStart,
                  const float* segEnd, const float* dir, float maxT, float* point, float* normal,
                  TGD_MaterialInfo** material, TGD_ObjectInstanceInfo** object, uint8_t* kind) {
    const TGD_Cell* cell = Ter_GetCell(tgd, column, row);
    if (!cell) return false;
    const float lo = std::min(segStart[1], segEnd[1]), hi = std::max(segStart[1], segEnd[1]);
    // The height range of this piece alone is compared with the cell's, which skips the whole cell
    // when the segment passes above or below it.
    if (lo > float(cell->sTop.get()) || hi < float(cell->sBottom.get())) return false;
    const uint32_t mask = CurrentPinMask(true);
    const TGD_PolygonReference* p = tgd->spPolyRefs.get() + cell->FirstPolyRef();
    const TGD_VertexRef* refs = tgd->spVertexRefs.get();
    const uint8_t* flags = tgd->pFlags.get();
    bool found = false;
    for (uint32_t i = 0; i < cell->PolyRefCount(); ++i, ++p) {
        const TGD_TerrainDataExtraInfo* info = p->Info();
        if (!StripPasses(info, mask, true)) continue;
        const uint32_t objectIndex = info->usObject.get();
        const int32_t m = info->ucMaterial;
        switch (kindOfTest) {
            case CellKind::Ground:
                if (objectIndex != 0) continue;
                break;
            case CellKind::Object:
                // Triangles with no object still count here when their material has flag 0x80;
                // such a hit reports a null object.
                if (objectIndex == 0 && !(MaterialTypes::getFlags(m) & 0x80)) continue;
                break;
            case CellKind::Solid:
                if (Ter_ObjectCollisionMasks[objectIndex] != 1) continue;
                if (!MaterialTypes::getMaterial(m) || MaterialTypes::getRestitution(m) < 0.0f) continue;
                break;
            case CellKind::World:
                if (Ter_ObjectCollisionMasks[objectIndex] != 1) continue;
                break;
        }
        const uint32_t s = p->First();
        for (uint32_t k = 0; k < p->ucTriangles; ++k) {
            // Triangle k of a strip uses vertices k to k + 2, and its flag sits on the last one.
            // With a first vertex of 100 and k = 2 the corners are 102, 103 and 104, and flag 104
            // decides; zero in its low three bits skips the triangle.
            const uint8_t f = flags[s + k + 2];
            if ((f & 7) == 0) continue;
            float t;
            if (!Ter_LineTriangleIntersection(segStart, dir, maxT, refs + s + k, &t, point, normal)) continue;
            maxT = t;
            found = true;
            if (material) *material = MaterialTypes::getMaterial(m);
            if (object) *object = objectIndex ? tgd->spObjects.get() + objectIndex : nullptr;
            if (kindOfTest == CellKind::World && kind) *kind = f & 7;
        }
    }
    return found;
}

float Dist2(const float* a, const float* b) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Steps through the grid along the segment and compares the hits of all visited cells by distance,
// not stopping at the first. Apart from kind, the caller's outputs are written only when it
// returns true.
bool Walk(CellKind kindOfTest, TGD_TerrainInfo* tgd, int32_t player, const float* from, const float* to,
          float* point, float* normal, TGD_MaterialInfo** material, TGD_ObjectInstanceInfo** object, uint8_t* kind) {
    if (!tgd || !from || !to) return false;
    // Equal ends have no direction, and the division by len below would be by zero.
    if (from[0] == to[0] && from[1] == to[1] && from[2] == to[2]) return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(from[i]) || !std::isfinite(to[i])) {
            if (!gReportedNonFiniteSegment)
                Diag_Printf("terrain: a collision segment with a non-finite end was refused (said once per hole)");
            gReportedNonFiniteSegment = true;
            return false;
        }
    // Squared distance, so the limit is 1000 units from the start; hits at or beyond it are not
    // reported.
    float best = 1000000.0f;
    float hp[4], hn[4];
    TGD_MaterialInfo* hm = nullptr;
    TGD_ObjectInstanceInfo* ho = nullptr;
    bool retained = false, pinHit = false;
    if (kindOfTest == CellKind::Solid || kindOfTest == CellKind::World) {
        // The pin is tested once against the whole segment, before the walk, so a triangle must be
        // strictly nearer to replace it.
        if (Ter_CheckForPinCollision(tgd, player, from, to, hp, hn, &hm, &ho)) {
            best = Dist2(hp, from);
            retained = pinHit = true;
        }
    }
    int32_t cell[3], end[3];
    Ter_CellOf(tgd, from[0], from[2], &cell[0], &cell[2]);
    Ter_CellOf(tgd, to[0], to[2], &end[0], &end[2]);
    const float delta[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    // Axes are indexed 0 for x and 2 for z, so 2 - major gives the other one. A vertical segment
    // has both deltas zero, but it starts in its end cell and never needs a step.
    const int major = std::fabs(delta[0]) > std::fabs(delta[2]) ? 0 : 2;
    const int minor = 2 - major;
    const float slope = delta[major] == 0.0f ? 0.0f : delta[minor] / delta[major];
    const int32_t step[3] = {delta[0] > 0.0f ? 1 : -1, 0, delta[2] > 0.0f ? 1 : -1};
    const float origin[3] = {tgd->fOriginX.get(), 0.0f, tgd->fOriginZ.get()};
    const float size[3] = {tgd->fSizeX.get(), 0.0f, tgd->fSizeZ.get()};
    float boundary[3] = {0.0f, 0.0f, 0.0f};
    // The next grid line in the direction of travel. With origin 0, size 10 and cell 3, it is 40
    // going up and 30 going down.
    for (int a : {0, 2}) boundary[a] = origin[a] + float(cell[a]) * size[a] + (step[a] == 1 ? size[a] : 0.0f);
    const float len = std::sqrt(Dist2(to, from));
    const float dir[3] = {delta[0] / len, delta[1] / len, delta[2] / len};
    // Rounding must not walk the segment past its end cell: at most the cells between the two ends.
    const int64_t maxCells = std::llabs(int64_t(end[0]) - cell[0]) + std::llabs(int64_t(end[2]) - cell[2]) + 1;
    float segStart[3] = {from[0], from[1], from[2]};
    for (int64_t visited = 0; visited < maxCells; ++visited) {
        if (Dist2(segStart, from) >= 1000000.0f) break;
        const bool atEnd = cell[0] == end[0] && cell[2] == end[2];
        float segEnd[3];
        int stepped = major;
        if (atEnd) {
            std::memcpy(segEnd, to, sizeof segEnd);
        } else {
            const float den = boundary[major] - from[major];
            // Slope from the start to the corner where the two next grid lines meet; a flatter
            // segment reaches the major line first. With lines at 10 and 5 ahead the ratio is 0.5:
            // slope 0.3 is at 3 when it reaches the major line, while slope 0.8 crosses the minor
            // line at 6.25.
            const float ratio = den == 0.0f ? 1000000.0f : (boundary[minor] - from[minor]) / den;
            // A segment that does not move along the minor axis never leaves through its boundary.
            const bool viaMajor = delta[minor] == 0.0f || std::fabs(slope) < std::fabs(ratio);
            stepped = viaMajor ? major : minor;
            const int other = 2 - stepped;
            // Measured from the original start, not from segStart, so rounding errors do not build
            // up from cell to cell.
            const float k = (boundary[stepped] - from[stepped]) / dir[stepped];
            segEnd[stepped] = boundary[stepped];
            segEnd[other] = from[other] + k * dir[other];
            segEnd[1] = from[1] + k * dir[1];
        }
        const float length = std::sqrt(Dist2(segEnd, segStart));
        if (kindOfTest == CellKind::Solid || kindOfTest == CellKind::World)
            Ter_SetObjectCollisionMasks(tgd, segStart, dir, length, cell[0], cell[2]);
        float cp[4], cn[4];
        TGD_MaterialInfo* cm = nullptr;
        TGD_ObjectInstanceInfo* co = nullptr;
        if (CheckOneGrid(kindOfTest, tgd, cell[0], cell[2], segStart, segEnd, dir, length, cp, cn, &cm, &co, kind)) {
            const float d2 = Dist2(cp, from);
            if (d2 < best) {
                std::memcpy(hp, cp, sizeof hp);
                std::memcpy(hn, cn, sizeof hn);
                hm = cm;
                ho = co;
                best = d2;
                retained = true;
                pinHit = false;
            }
        }
        if (atEnd) break;
        cell[stepped] += step[stepped];
        boundary[stepped] += float(step[stepped]) * size[stepped];
        // The next piece begins exactly where this one ended, so no gap opens between cells.
        std::memcpy(segStart, segEnd, sizeof segStart);
    }
    if (!retained || !(best < 1000000.0f)) return false;
    // Triangles are hit from either side, so the normal is turned to face against the travel. A
    // downward segment with a normal pointing down gets it flipped to point up.
    if (dir[0] * hn[0] + dir[1] * hn[1] + dir[2] * hn[2] > 0.0f)
        for (float& c : hn) c = -c;
    // Triangle hits never fill a fourth point component, so only three are copied. The fourth is
    // written as 1 for a pin hit alone, so solid and world callers need room for four; normal
    // always needs four.
    if (point) std::memcpy(point, hp, 3 * sizeof(float));
    if (point && pinHit) point[3] = 1.0f;
    if (normal) std::memcpy(normal, hn, sizeof hn);
    if (material) *material = hm;
    if (object) *object = ho;
    return true;
}

}  // namespace

// Accepts only triangles that belong to no object. Passing no player and the Ground kind leaves
// the pin out.
bool Ter_CheckForGroundCollision(TGD_TerrainInfo* tgd, const float* from, const float* to, float* point,
                                 float* normal, TGD_MaterialInfo** material, TGD_ObjectInstanceInfo** object) {
    return Walk(CellKind::Ground, tgd, -1, from, to, point, normal, material, object, nullptr);
}
bool Ter_CheckForObjectCollision(TGD_TerrainInfo* tgd, const float* from, const float* to, float* point,
                                 float* normal, TGD_MaterialInfo** material, TGD_ObjectInstanceInfo** object) {
    return Walk(CellKind::Object, tgd, -1, from, to, point, normal, material, object, nullptr);
}
// Does not consult the object masks, so their tee, season and distance filtering does not apply
// here.
bool Ter_CheckForSolidWorldCollision(TGD_TerrainInfo* tgd, int32_t player, const float* from, const float* to,
                                     float* point, float* normal, TGD_MaterialInfo** material,
                                     TGD_ObjectInstanceInfo** object) {
    return Walk(CellKind::Solid, tgd, player, from, to, point, normal, material, object, nullptr);
}
// A negative player leaves out the flagstick but still tests the triangles.
bool Ter_CheckForWorldCollision(TGD_TerrainInfo* tgd, int32_t player, const float* from, const float* to,
                                float* point, float* normal, TGD_MaterialInfo** material,
                                TGD_ObjectInstanceInfo** object, uint8_t* kind) {
    return Walk(CellKind::World, tgd, player, from, to, point, normal, material, object, kind);
}

// Intersects the segment with an upright cylinder around the current cup by solving a quadratic in
// x and z. Unlike material and object, point and normal must not be null, and each needs four
// floats.
bool Ter_CheckForPinCollision(TGD_TerrainInfo* tgd, int32_t player, const float* from, const float* to,
                              float* point, float* normal, TGD_MaterialInfo** material,
                              TGD_ObjectInstanceInfo** object) {
    if (!tgd || player < 0 || !Character_GetPinDisplay()) return false;
    const float* cup = Ter_GetCupLocation(Ter_GetRoundFlagPosition());
    const float a[3] = {from[0] - cup[0], from[1] - cup[1], from[2] - cup[2]};
    const float b[3] = {to[0] - cup[0], to[1] - cup[1], to[2] - cup[2]};
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    constexpr float R = 1.0f / 36.0f;
    // Moving away from the axis, seen from above, cannot enter the cylinder; the next line also
    // refuses a start already inside it.
    if (-a[0] * d[0] - a[2] * d[2] < 0.0f) return false;
    if (a[0] * a[0] + a[2] * a[2] < R * R) return false;
    const float A = d[0] * d[0] + d[2] * d[2];
    const float B = 2.0f * (d[0] * a[0] + d[2] * a[2]);
    const float C = a[0] * a[0] + a[2] * a[2] - R * R;
    const float disc = B * B - 4.0f * A * C;
    // Refuses a miss and a mere graze, and also a vertical segment, where A is zero and the
    // divisions below would fail. From 1 unit away with d = -2 straight at the axis, A = 4 and B =
    // -4, the roots are about 0.486 and 0.514, and the smaller is the entry point, 1/36 from the
    // axis.
    if (!(disc > 0.0f)) return false;
    const float t1 = (-B + std::sqrt(disc)) / (2.0f * A), t2 = (-B - std::sqrt(disc)) / (2.0f * A);
    float t = std::min(t1, t2);
    if (t <= 0.0f) t = std::max(t1, t2);
    if (!(t > 0.0f && t < 1.0f)) return false;
    const float h[3] = {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]};
    // Only the height of the entry point is checked: 2 units or more above the cup is a miss, and
    // there is no lower limit.
    if (h[1] >= 2.0f) return false;
    point[0] = h[0] + cup[0];
    point[1] = h[1] + cup[1];
    point[2] = h[2] + cup[2];
    point[3] = 1.0f;
    const float l = std::sqrt(h[0] * h[0] + h[2] * h[2]);
    normal[0] = l > 0.0f ? h[0] / l : 0.0f;
    normal[1] = 0.0f;
    normal[2] = l > 0.0f ? h[2] / l : 0.0f;
    normal[3] = 1.0f;
    if (material) *material = MaterialTypes::getMaterial(90);
    if (object) *object = nullptr;
    return true;
}
