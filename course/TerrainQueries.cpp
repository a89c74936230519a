// Point queries on the terrain game data (supporting, covering, lowest and highest triangles and their
// wrappers, layers, ambient light, the shadow polygon list) and the look-up cache of three of them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/ViewController.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UVecFltGC.h"
#include "course/TerrainLinks.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "course/TerrainInternal.h"
#include "platform/base/FloatConv.h"
#include "shot/MaterialTypes.h"

namespace ter_detail {

// Gives the pin bits that a strip's variant is tested against. Flag positions 0 to 3 become bits 0
// to 3, so position 2 gives mask 4. A position outside that range gives 0, which makes StripPasses
// drop every strip whose variant is not zero. The override mask is returned as it is and may hold
// several bits.
uint32_t CurrentPinMask(bool honourOverride) {
    if (honourOverride && Ter_gUsePinPlacementOverride) return Ter_giPinPlacementMaskOverride;
    const int32_t p = Ter_GetRoundFlagPosition();
    return p >= 0 && p < 4 ? 1u << p : 0u;
}

// The result is between 0 and 3 on every path, which is what lets ViewingPlayerOnTee3 use it as an
// index without a check.
int32_t ViewingPlayer() {
    // The player the current view follows; a view that follows no player shows the player of its own
    // number.
    const int32_t v = Ter_gTerrainRendererMgr.iCurrentView;
    if (v >= 0 && v < VC_NUM_VIEWS) {
        const int32_t p = gViewControllers[v].eActivePlayer;
        if (p >= 0 && p < 4) return p;
    }
    return v >= 0 && v < 4 ? v : 0;
}

bool ViewingPlayerOnTee3() { return gg.teeColour[ViewingPlayer()] == 3; }

// Decides whether a strip exists for the present pin mask, tee and width levels. Every query here
// except the clean-up pass of Ter_GetGroundPolyList filters with it, and whatever it reads must
// also be in CacheState, or cached answers would outlive a change.
bool StripPasses(const TGD_TerrainDataExtraInfo* info, uint32_t pinMask, bool honourTee3) {
    const uint8_t variant = info->ucVariant;
    // A variant of 0 means the strip has no pin or tee condition and goes straight to the width
    // test.
    if (variant != 0) {
        if ((variant & pinMask) == 0) return false;
        // Bit 0x20 is a further condition after the pin test, not an alternative to it. Variant
        // 0x24 with mask 4 passes the line above and then still needs the viewing player on tee
        // colour 3.
        if (honourTee3 && (variant & 0x20) && !ViewingPlayerOnTee3()) return false;
    }
    const int32_t type = Ter_WidthType(info);
    // Type -1 carries no width condition. For the other types both limits are inclusive: low 1 and
    // high 3 keep the strip at levels 1, 2 and 3.
    if (type != -1) {
        const int32_t level = Ter_gTerrainRendererMgr.aiWidthLevel[type];
        if (level < info->cWidthLow || level > info->cWidthHigh) return false;
    }
    return true;
}

void Load(const TGD_VertexRef& r, float* out) {
    const TGD_Vertex* v = r.get();
    out[0] = v->x.get();
    out[1] = v->y.get();
    out[2] = v->z.get();
}

TGD_MaterialInfo* MaterialOf(const TGD_TerrainDataExtraInfo* info) { return MaterialTypes::getMaterial(info->ucMaterial); }

}  // namespace ter_detail

using namespace ter_detail;

// Tests a point against a triangle seen from above and, on success, gives the height of the
// triangle's plane there. Either winding works, because each edge is compared with the sign of the
// whole area. outY may be null and stays unwritten when the result is false.
bool Ter_PointInTriangleXZpY(const float* p0, const float* p1, const float* p2, float x, float z, float* outY) {
    // Twice the signed area in the XZ plane. Zero means a vertical or collapsed triangle, which
    // has no single height at a point.
    const float o = (p1[0] - p0[0]) * (p2[2] - p1[2]) - (p2[0] - p1[0]) * (p1[2] - p0[2]);
    if (o == 0.0f) return false;
    const float* v[3] = {p0, p1, p2};
    for (int i = 0; i < 3; ++i) {
        const float* a = v[i];
        const float* b = v[(i + 1) % 3];
        // For a point inside, this cross product has the same sign as o for all three edges; the
        // opposite sign puts the point beyond this edge.
        const float e = (b[0] - a[0]) * (z - a[2]) - (x - a[0]) * (b[2] - a[2]);
        const bool outside = o < 0.0f ? e > 0.0f : e < 0.0f;
        if (outside) {
            const float len = (b[0] - a[0]) * (b[0] - a[0]) + (b[2] - a[2]) * (b[2] - a[2]);
            // e * e / len is the squared distance to the edge line, so a point up to 0.001 outside
            // still counts and no gap opens between neighbours. With an edge from (0,0) to (1,0)
            // and the point 0.0005 outside, e is 0.0005 in size and the quotient 2.5e-7, which is
            // accepted; at 0.002 it is 4e-6 and rejected.
            if (e * e / len > 1.0e-6f) return false;
        }
    }
    // ny below equals -o apart from rounding, so refusing tiny areas here keeps the division for
    // outY from blowing up.
    if (o >= -1.0e-7f && o <= 1.0e-7f) return false;
    if (outY) {
        const float ux = p1[0] - p0[0], uy = p1[1] - p0[1], uz = p1[2] - p0[2];
        const float wx = p2[0] - p0[0], wy = p2[1] - p0[1], wz = p2[2] - p0[2];
        const float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        *outY = p0[1] - (nx * (x - p0[0]) + nz * (z - p0[2])) / ny;
    }
    return true;
}

// Unit normal of the three consecutive vertices at verts, turned so that its y is not negative.
// The turn makes the result independent of the winding, which alternates along a triangle strip.
// The caller's array needs room for four floats, as the last is set to 0.
void Ter_TriangleNormal(const TGD_VertexRef* verts, float* normal) {
    float p0[3], p1[3], p2[3];
    Load(verts[0], p0);
    Load(verts[1], p1);
    Load(verts[2], p2);
    const float a[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    const float b[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A collapsed triangle has length 0 and keeps a zero normal instead of being divided by zero.
    if (l > 0.0f)
        for (float& c : n) c /= l;
    if (n[1] < 0.0f)
        for (float& c : n) c = -c;
    normal[0] = n[0];
    normal[1] = n[1];
    normal[2] = n[2];
    normal[3] = 0.0f;
}

// ---- The look-up cache ----

ptr32<GTU_CacheEntry> sGTU_cache[3];
// These arrays are indexed by kind: 0 is the supporting query, 1 the combined supporting and
// covering query, 2 the covering query. Call and hit counts are statistics only; no answer depends
// on them.
int32_t sGTU_callcount_array[3];
int32_t sGTU_cache_hits[3];
// Number of filled entries. The search stops here, so setting it to 0 empties a cache without
// touching its memory.
int32_t sGTU_cache_size[3];
// Counts the overwrites once a cache is full; its remainder by GTU_kEntries is the next slot to
// replace.
int32_t sGTU_cache_index[3];
// Slot of the latest hit, shared by all kinds. It must be read right after GTU_TrackTerrainLookups
// returns true, before another lookup can change it.
int32_t sGTU_cache_hit_index;

namespace {

// What the cached answers depend on besides the position: when any of it changes the caches are emptied.
struct CacheState {
    // Both masks are kept because queries differ in whether they honour the override: kind 0
    // depends on the flag position alone, kinds 1 and 2 on the override while it is in use.
    uint32_t currentMask, overrideMask;
    bool useOverride, tee3;
    int32_t width[2];
    bool operator==(const CacheState&) const = default;
};
CacheState sCacheState;

CacheState StateNow() {
    // Asking with false reads the real flag position even while the override is active, so a moved
    // flag is noticed in that case too.
    return {CurrentPinMask(false), Ter_giPinPlacementMaskOverride, Ter_gUsePinPlacementOverride,
            ViewingPlayerOnTee3(),
            {Ter_gTerrainRendererMgr.aiWidthLevel[0], Ter_gTerrainRendererMgr.aiWidthLevel[1]}};
}

// Turns a position into whole thousandths, so entries are matched by exact integer comparison.
// Positions that convert to the same three integers share one answer. Height is part of the key
// because supporting and covering answers depend on it.
void MakeKey(const float* pos, int32_t* key) {
    for (int i = 0; i < 3; ++i) key[i] = F2I32(pos[i] * 1000.0f);
}

}  // namespace

// Forgets all entries but keeps the blocks and the call and hit counters. The key holds only the
// position and CacheState only the pin, tee and width settings, so a change in the terrain data
// itself is not noticed by the lookup.
void GTU_InvalidateCache() {
    for (int k = 0; k < 3; ++k) {
        sGTU_cache_size[k] = 0;
        sGTU_cache_index[k] = 0;
    }
}

void GTU_OpenCache() {
    // Frees blocks from an earlier open first, so opening twice does not leak them.
    GTU_CloseCache();
    for (auto& block : sGTU_cache) {
        block = static_cast<GTU_CacheEntry*>(gGolfAllocator.Alloc(sizeof(GTU_CacheEntry) * GTU_kEntries,
                                                                  QV::TagValuePair(QV::kTagAlignment, 16)));
        // A failed allocation leaves the block null. Lookups of that kind then miss and nothing is
        // stored, so the queries still answer by walking the cell.
        if (block) std::memset(block.get(), 0, sizeof(GTU_CacheEntry) * GTU_kEntries);
    }
    // Taking the state now keeps the first lookup from seeing a change that never happened.
    sCacheState = StateNow();
}

void GTU_CloseCache() {
    for (auto& block : sGTU_cache) {
        if (block) gGolfAllocator.Free(block.get(), 0);
        block = nullptr;
    }
    for (int k = 0; k < 3; ++k) sGTU_callcount_array[k] = sGTU_cache_hits[k] = sGTU_cache_size[k] = sGTU_cache_index[k] = 0;
    sGTU_cache_hit_index = 0;
}

// Looks for a stored answer and returns true with sGTU_cache_hit_index set when there is one. On
// false the caller computes the answer itself and may store it under the same kind.
bool GTU_TrackTerrainLookups(int kind, const float* pos) {
    // A kind outside 0 to 2, or one without a block, is a plain miss that is not even counted.
    if (kind < 0 || kind >= 3 || !sGTU_cache[kind]) return false;
    const CacheState now = StateNow();
    // This must come before the search: entries found under another pin, tee or width state may
    // name strips that no longer pass. All three kinds are emptied together, since they share one
    // state.
    if (!(now == sCacheState)) {
        GTU_InvalidateCache();
        sCacheState = now;
    }
    ++sGTU_callcount_array[kind];
    int32_t key[3];
    MakeKey(pos, key);
    const GTU_CacheEntry* e = sGTU_cache[kind].get();
    for (int32_t i = 0; i < sGTU_cache_size[kind]; ++i)
        if (e[i].Key[0] == key[0] && e[i].Key[1] == key[1] && e[i].Key[2] == key[2]) {
            ++sGTU_cache_hits[kind];
            sGTU_cache_hit_index = i;
            return true;
        }
    return false;
}

// Hands out slots 0, 1, 2 and so on until the cache is full, then replaces them in the same order,
// so the oldest entry goes first. The slot counts as filled at once, so the caller must write it
// completely.
int32_t GTU_NextSlot(int kind) {
    if (sGTU_cache_size[kind] < GTU_kEntries) {
        const int32_t slot = sGTU_cache_size[kind]++;
        if (sGTU_cache_size[kind] == GTU_kEntries) sGTU_cache_index[kind] = 0;
        return slot;
    }
    return sGTU_cache_index[kind]++ % GTU_kEntries;
}

namespace {

// Claims a slot and writes its key. The value fields may still hold those of a replaced entry, so
// both users set all six. Null means the kind has no block.
GTU_CacheEntry* StoreSlot(int kind, const float* pos) {
    if (!sGTU_cache[kind]) return nullptr;
    GTU_CacheEntry* e = sGTU_cache[kind].get() + GTU_NextSlot(kind);
    MakeKey(pos, e->Key);
    return e;
}

// Keeps the low 32 bits of a pointer for the integer fields of an entry. Casting back gives the
// same pointer only when the address fits in 32 bits.
uint32_t Addr(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

// Stores an answer of the combined query. Kind 1 uses the fields differently from kinds 0 and 2:
// uiValue2 holds the supporting height instead of a cell, and uiValue5 the supporting strip
// instead of a triangle number.
void GTU_TrackTerrainLookups_cacheAdd2(int kind, const float* pos, float covHeight, float supHeight,
                                       TGD_PolygonReference* covPolyref, TGD_VertexRef* covVerts,
                                       TGD_PolygonReference* supPolyref, TGD_VertexRef* supVerts) {
    if (kind != 1) return;
    GTU_CacheEntry* e = StoreSlot(kind, pos);
    if (!e) return;
    e->fValue1 = covHeight;
    // Copies the bits of the float. A plain assignment would convert the number, turning 12.5 into
    // 12.
    std::memcpy(&e->uiValue2, &supHeight, 4);
    e->spValue3 = covPolyref;
    e->spValue4 = covVerts;
    e->uiValue5 = Addr(supPolyref);
    e->spValue6 = supVerts;
}

// ---- Triangle selection ----

namespace {

// Supporting takes the highest surface at or below the point, Covering the lowest at or above it.
// The other three ignore the point's height; HighestPlayable also drops strips by material.
enum class Pick { Supporting, Covering, Lowest, Highest, HighestPlayable };

// Best triangle so far. The pointers refer into the terrain data and k is the triangle's number
// within its strip. h has no default because Select sets it first.
struct Result {
    float h;
    TGD_Cell* cell = nullptr;
    TGD_PolygonReference* polyref = nullptr;
    TGD_VertexRef* verts = nullptr;
    uint32_t k = 0;
};

// Walks one cell with the rule of a pick; false when the answer ends before the walk (no cell or the cell
// pre-check), which the cache must not store.
bool Select(TGD_TerrainInfo* tgd, const float* pos, Pick pick, bool objects, bool honourOverride, bool honourTee3,
            Result& r) {
    // Each start value is one that the first acceptable height beats. It also serves as the mark
    // for nothing found, which is turned into Ter_kNoGround at the end.
    const float start = pick == Pick::Covering ? 65536.0f : pick == Pick::Lowest ? 50000.0f : Ter_kNoGround;
    r.h = start;
    int32_t column, row;
    Ter_CellOf(tgd, pos[0], pos[2], &column, &row);
    TGD_Cell* cell = Ter_GetCell(tgd, column, row);
    if (!cell) {
        r.h = Ter_kNoGround;
        return false;
    }
    // A point below the bottom of its cell has nothing under it, so the walk can be skipped. The
    // covering check below does the same with the top.
    if (pick == Pick::Supporting && pos[1] < float(cell->sBottom.get())) {
        r.h = Ter_kNoGround;
        return false;
    }
    if (pick == Pick::Covering && float(cell->sTop.get()) < pos[1]) {
        r.h = Ter_kNoGround;
        return false;
    }
    const uint32_t mask = CurrentPinMask(honourOverride);
    TGD_PolygonReference* p = tgd->spPolyRefs.get() + cell->FirstPolyRef();
    TGD_VertexRef* refs = tgd->spVertexRefs.get();
    const uint8_t* flags = tgd->pFlags.get();
    for (uint32_t i = 0; i < cell->PolyRefCount(); ++i, ++p) {
        const TGD_TerrainDataExtraInfo* info = p->Info();
        if (!objects && info->usObject.get() != 0) continue;
        if (!StripPasses(info, mask, honourTee3)) continue;
        if (pick == Pick::HighestPlayable) {
            const int32_t m = info->ucMaterial;
            // The range check comes first so that getLieID is not called with a number past the
            // material table. Strips with lie 19 do not count as playable.
            if (m >= MaterialTypes::getNumMaterials() || MaterialTypes::getLieID(m) == 19) continue;
        }
        const uint32_t s = p->First();
        for (uint32_t k = 0; k < p->ucTriangles; ++k) {
            // A triangle's flag byte sits at the index of its third vertex, hence the + 2. If its
            // low three bits are all zero, the triangle is skipped.
            const uint8_t f = flags[s + k + 2];
            if ((f & 7) == 0) continue;
            TGD_VertexRef* v = refs + s + k;
            // Bits 4 and 5 tell which of the three vertices is the highest, bits 6 and 7 which is
            // the lowest. A flag of 0x61 gives v[2] as highest and v[1] as lowest, so the height
            // range is known without loading the triangle.
            const float hiY = v[(f >> 4) & 3]->y.get();
            const float loY = v[(f >> 6) & 3]->y.get();
            bool test = true;
            switch (pick) {
                // A cheap filter that may let losers through; the exact rule follows after the
                // point test. With the point at 5, the best at 3 and a triangle from 6 to 8, 3 < 8
                // lets it in, and h <= pos[1] rejects it later.
                case Pick::Supporting: test = pos[1] > loY || r.h < hiY; break;
                case Pick::Covering: test = r.h > loY || pos[1] < hiY; break;
                case Pick::Lowest: test = r.h > loY; break;
                default: test = r.h < hiY; break;
            }
            if (!test) continue;
            float p0[3], p1[3], p2[3], h;
            Load(v[0], p0);
            Load(v[1], p1);
            Load(v[2], p2);
            if (!Ter_PointInTriangleXZpY(p0, p1, p2, pos[0], pos[2], &h)) continue;
            bool better = false;
            switch (pick) {
                // Strict comparison with the best keeps the first of several equal heights, while
                // a surface exactly at the point's height is accepted.
                case Pick::Supporting: better = h > r.h && h <= pos[1]; break;
                case Pick::Covering: better = h < r.h && h >= pos[1]; break;
                case Pick::Lowest: better = h < r.h; break;
                default: better = h > r.h; break;
            }
            if (better) {
                r.h = h;
                r.cell = cell;
                r.polyref = p;
                r.verts = v;
                r.k = k;
            }
        }
    }
    if (r.h == start) r.h = Ter_kNoGround;
    // Finding nothing after a full walk is still a true result, so the no-ground answer is cached
    // too.
    return true;
}

float Answer(const Result& r, TGD_Cell** cell, TGD_PolygonReference** polyref, TGD_VertexRef** verts,
             uint32_t* index) {
    // Out values are written only when a triangle was found, so callers must set their variables
    // beforehand. Each pointer may be null.
    if (r.polyref) {
        if (cell) *cell = r.cell;
        if (polyref) *polyref = r.polyref;
        if (verts) *verts = r.verts;
        if (index) *index = r.k;
    }
    return r.h;
}

// The two cached single queries (kinds 0 and 2).
float CachedQuery(int kind, TGD_TerrainInfo* tgd, const float* pos, Pick pick, bool honourOverride, bool honourTee3,
                  TGD_Cell** cell, TGD_PolygonReference** polyref, TGD_VertexRef** verts, uint32_t* index) {
    // Checked before the lookup, so a call without terrain can neither hit an entry nor be
    // counted.
    if (!tgd) return Ter_kNoGround;
    if (GTU_TrackTerrainLookups(kind, pos)) {
        const GTU_CacheEntry& e = sGTU_cache[kind].get()[sGTU_cache_hit_index];
        // A no-ground entry answers without writing the out values.
        if (e.spValue3) {
            if (cell) *cell = reinterpret_cast<TGD_Cell*>(uintptr_t(e.uiValue2));
            if (polyref) *polyref = e.spValue3.get();
            if (verts) *verts = e.spValue4.get();
            if (index) *index = e.uiValue5;
        }
        return e.fValue1;
    }
    Result r;
    // Answers that end before the walk cost little to repeat and take no slot from the cache.
    if (!Select(tgd, pos, pick, false, honourOverride, honourTee3, r)) return r.h;
    if (GTU_CacheEntry* e = StoreSlot(kind, pos)) {
        e->fValue1 = r.h;
        // For kinds 0 and 2 this field holds the cell address, which the hit path above casts
        // back.
        e->uiValue2 = Addr(r.cell);
        e->spValue3 = r.polyref;
        e->spValue4 = r.verts;
        e->uiValue5 = r.k;
        e->spValue6 = nullptr;
    }
    return Answer(r, cell, polyref, verts, index);
}

}  // namespace

float Ter_GetSupportingGroundTriangle(TGD_TerrainInfo* tgd, const float* pos, TGD_Cell** cell,
                                     TGD_PolygonReference** polyref, TGD_VertexRef** verts, uint32_t* index) {
    // Kind 0 is asked only with these switches, so they need not be in the key. This query follows
    // the real flag position and ignores both the override and the tee condition, unlike the other
    // queries here.
    return CachedQuery(0, tgd, pos, Pick::Supporting, false, false, cell, polyref, verts, index);
}

float Ter_GetCoveringGroundTriangle(TGD_TerrainInfo* tgd, const float* pos, TGD_Cell** cell,
                                    TGD_PolygonReference** polyref, TGD_VertexRef** verts, uint32_t* index) {
    // Kind 2 has its own cache because it honours the override and the tee condition; its answers
    // are not interchangeable with those of kind 0.
    return CachedQuery(2, tgd, pos, Pick::Covering, true, true, cell, polyref, verts, index);
}

namespace {
// Walks the cell on each call. Select's return value matters only for caching and can be ignored,
// because r.h is valid on all its paths.
float Uncached(TGD_TerrainInfo* tgd, const float* pos, Pick pick, bool objects, TGD_Cell** cell,
               TGD_PolygonReference** polyref, TGD_VertexRef** verts, uint32_t* index) {
    if (!tgd) return Ter_kNoGround;
    Result r;
    Select(tgd, pos, pick, objects, true, true, r);
    return Answer(r, cell, polyref, verts, index);
}
}  // namespace

float Ter_GetSupportingWorldTriangle(TGD_TerrainInfo* tgd, const float* pos, TGD_Cell** cell,
                                     TGD_PolygonReference** polyref, TGD_VertexRef** verts) {
    // The only query here that includes strips belonging to objects.
    return Uncached(tgd, pos, Pick::Supporting, true, cell, polyref, verts, nullptr);
}
float Ter_GetLowestGroundTriangle(TGD_TerrainInfo* tgd, const float* pos, TGD_Cell** cell,
                                  TGD_PolygonReference** polyref, TGD_VertexRef** verts, uint32_t* index) {
    GTU_TrackTerrainLookups(3, pos);
    return Uncached(tgd, pos, Pick::Lowest, false, cell, polyref, verts, index);
}
float Ter_GetHighestGroundTriangle(TGD_TerrainInfo* tgd, const float* pos, TGD_Cell** cell,
                                   TGD_PolygonReference** polyref, TGD_VertexRef** verts, uint32_t* index) {
    return Uncached(tgd, pos, Pick::Highest, false, cell, polyref, verts, index);
}
float Ter_GetHighestPlayableGroundTriangle(TGD_TerrainInfo* tgd, const float* pos, TGD_Cell** cell,
                                           TGD_PolygonReference** polyref, TGD_VertexRef** verts,
                                           uint32_t* index) {
    return Uncached(tgd, pos, Pick::HighestPlayable, false, cell, polyref, verts, index);
}

// Finds the surfaces below and above a point in one walk. With surfaces at 3, 4, 7 and 9 and the
// point at 5, it gives 4 as supporting and 7 as covering. Heights are always written, as
// Ter_kNoGround when missing; strip and vertex pointers only when that side was found.
void Ter_GetSupportingAndCoveringGroundTriangles(TGD_TerrainInfo* tgd, const float* pos,
                                                 TGD_PolygonReference** supPolyref, float* supHeight,
                                                 TGD_VertexRef** supVerts, TGD_PolygonReference** covPolyref,
                                                 float* covHeight, TGD_VertexRef** covVerts) {
    float sup = Ter_kNoGround, cov = Ter_kNoGround;
    if (tgd && GTU_TrackTerrainLookups(1, pos)) {
        const GTU_CacheEntry& e = sGTU_cache[1].get()[sGTU_cache_hit_index];
        cov = e.fValue1;
        std::memcpy(&sup, &e.uiValue2, 4);
        // Each side is tested by itself, since an entry may have a covering surface but no
        // supporting one, or the reverse.
        if (e.spValue3) {
            if (covPolyref) *covPolyref = e.spValue3.get();
            if (covVerts) *covVerts = e.spValue4.get();
        }
        if (e.uiValue5) {
            if (supPolyref) *supPolyref = reinterpret_cast<TGD_PolygonReference*>(uintptr_t(e.uiValue5));
            if (supVerts) *supVerts = e.spValue6.get();
        }
    } else if (tgd) {
        int32_t column, row;
        Ter_CellOf(tgd, pos[0], pos[2], &column, &row);
        if (TGD_Cell* cell = Ter_GetCell(tgd, column, row)) {
            float sBest = -65536.0f, cBest = 65536.0f;
            TGD_PolygonReference *sP = nullptr, *cP = nullptr;
            TGD_VertexRef *sV = nullptr, *cV = nullptr;
            const uint32_t mask = CurrentPinMask(true);
            TGD_PolygonReference* p = tgd->spPolyRefs.get() + cell->FirstPolyRef();
            TGD_VertexRef* refs = tgd->spVertexRefs.get();
            const uint8_t* flags = tgd->pFlags.get();
            for (uint32_t i = 0; i < cell->PolyRefCount(); ++i, ++p) {
                const TGD_TerrainDataExtraInfo* info = p->Info();
                if (info->usObject.get() != 0 || !StripPasses(info, mask, true)) continue;
                const uint32_t s = p->First();
                for (uint32_t k = 0; k < p->ucTriangles; ++k) {
                    const uint8_t f = flags[s + k + 2];
                    if ((f & 7) == 0) continue;
                    TGD_VertexRef* v = refs + s + k;
                    // Skips a triangle only when it can improve neither side: its lowest point is
                    // not under the best cover and its highest is not over the best support.
                    if (!(cBest > v[(f >> 6) & 3]->y.get() || sBest < v[(f >> 4) & 3]->y.get())) continue;
                    float p0[3], p1[3], p2[3], h;
                    Load(v[0], p0);
                    Load(v[1], p1);
                    Load(v[2], p2);
                    if (!Ter_PointInTriangleXZpY(p0, p1, p2, pos[0], pos[2], &h)) continue;
                    // The two tests are independent, not exclusive: a surface exactly at the
                    // point's height is both supporting and covering.
                    if (h > sBest && h <= pos[1]) {
                        sBest = h;
                        sP = p;
                        sV = v;
                    }
                    if (h < cBest && h >= pos[1]) {
                        cBest = h;
                        cP = p;
                        cV = v;
                    }
                }
            }
            sup = sBest == -65536.0f ? Ter_kNoGround : sBest;
            cov = cBest == 65536.0f ? Ter_kNoGround : cBest;
            // Stored even when neither side was found, so empty results are remembered. Without a
            // cell this point is not reached and nothing is stored.
            GTU_TrackTerrainLookups_cacheAdd2(1, pos, cov, sup, cP, cV, sP, sV);
            if (cP) {
                if (covPolyref) *covPolyref = cP;
                if (covVerts) *covVerts = cV;
            }
            if (sP) {
                if (supPolyref) *supPolyref = sP;
                if (supVerts) *supVerts = sV;
            }
        }
    }
    if (supHeight) *supHeight = sup;
    if (covHeight) *covHeight = cov;
}

// ---- Wrappers ----

float Ter_GetSupportingGroundHeight(TGD_TerrainInfo* tgd, const float* pos) {
    // Null out pointers are accepted throughout the queries, so the height wrappers share the same
    // cache entries as the full calls.
    return Ter_GetSupportingGroundTriangle(tgd, pos, nullptr, nullptr, nullptr, nullptr);
}
float Ter_GetCoveringGroundHeight(TGD_TerrainInfo* tgd, const float* pos) {
    return Ter_GetCoveringGroundTriangle(tgd, pos, nullptr, nullptr, nullptr, nullptr);
}
float Ter_GetLowestGroundHeight(TGD_TerrainInfo* tgd, const float* pos) {
    return Ter_GetLowestGroundTriangle(tgd, pos, nullptr, nullptr, nullptr, nullptr);
}
float Ter_GetHighestGroundHeight(TGD_TerrainInfo* tgd, const float* pos) {
    return Ter_GetHighestGroundTriangle(tgd, pos, nullptr, nullptr, nullptr, nullptr);
}
float Ter_GetHighestPlayableGroundHeight(TGD_TerrainInfo* tgd, const float* pos) {
    return Ter_GetHighestPlayableGroundTriangle(tgd, pos, nullptr, nullptr, nullptr, nullptr);
}
float Ter_GetSupportingWorldHeight(TGD_TerrainInfo* tgd, const float* pos) {
    return Ter_GetSupportingWorldTriangle(tgd, pos, nullptr, nullptr, nullptr);
}

namespace {
// Material and normal of a found triangle; null material (normal untouched) when none.
float Data(float h, TGD_PolygonReference* polyref, TGD_VertexRef* verts, TGD_MaterialInfo** material, float* normal) {
    // Both conditions are needed: the query leaves polyref as the caller set it when there is no
    // ground, and verts may only be read for a real triangle.
    const bool found = h != Ter_kNoGround && polyref;
    if (material) *material = found ? MaterialOf(polyref->Info()) : nullptr;
    if (found && normal) Ter_TriangleNormal(verts, normal);
    return h;
}
}  // namespace

TGD_MaterialInfo* Ter_GetSupportingGroundMaterial(TGD_TerrainInfo* tgd, const float* pos) {
    TGD_MaterialInfo* m = nullptr;
    Ter_GetSupportingGroundData(tgd, pos, &m, nullptr);
    return m;
}
TGD_MaterialInfo* Ter_GetSupportingWorldMaterial(TGD_TerrainInfo* tgd, const float* pos) {
    TGD_MaterialInfo* m = nullptr;
    Ter_GetSupportingWorldData(tgd, pos, &m, nullptr);
    return m;
}
float Ter_GetSupportingGroundData(TGD_TerrainInfo* tgd, const float* pos, TGD_MaterialInfo** material, float* normal) {
    // Must start as null, because the query does not write them when it finds nothing and Data
    // reads null as not found.
    TGD_PolygonReference* p = nullptr;
    TGD_VertexRef* v = nullptr;
    const float h = Ter_GetSupportingGroundTriangle(tgd, pos, nullptr, &p, &v, nullptr);
    return Data(h, p, v, material, normal);
}
float Ter_GetSupportingWorldData(TGD_TerrainInfo* tgd, const float* pos, TGD_MaterialInfo** material, float* normal) {
    TGD_PolygonReference* p = nullptr;
    TGD_VertexRef* v = nullptr;
    const float h = Ter_GetSupportingWorldTriangle(tgd, pos, nullptr, &p, &v);
    return Data(h, p, v, material, normal);
}
float Ter_GetHighestPlayableGroundData(TGD_TerrainInfo* tgd, const float* pos, TGD_MaterialInfo** material,
                                       float* normal) {
    TGD_PolygonReference* p = nullptr;
    TGD_VertexRef* v = nullptr;
    const float h = Ter_GetHighestPlayableGroundTriangle(tgd, pos, nullptr, &p, &v, nullptr);
    return Data(h, p, v, material, normal);
}
// On false the normal is left as it was; on true four floats are written.
bool Ter_GetSupportingGroundNormal(TGD_TerrainInfo* tgd, const float* pos, float* normal) {
    return Ter_GetSupportingGroundData(tgd, pos, nullptr, normal) != Ter_kNoGround;
}
float Ter_GetCoveringGroundHeightAndNormal(TGD_TerrainInfo* tgd, const float* pos, float* normal) {
    TGD_PolygonReference* p = nullptr;
    TGD_VertexRef* v = nullptr;
    const float h = Ter_GetCoveringGroundTriangle(tgd, pos, nullptr, &p, &v, nullptr);
    return Data(h, p, v, nullptr, normal);
}
void Ter_GetEnclosingGroundHeight(TGD_TerrainInfo* tgd, const float* pos, float* supHeight, float* covHeight) {
    Ter_GetSupportingAndCoveringGroundTriangles(tgd, pos, nullptr, supHeight, nullptr, nullptr, covHeight, nullptr);
}
void Ter_GetEnclosingGroundData(TGD_TerrainInfo* tgd, const float* pos, float* supHeight,
                                TGD_MaterialInfo** supMaterial, float* supNormal, float* covHeight,
                                TGD_MaterialInfo** covMaterial, float* covNormal) {
    TGD_PolygonReference *sp = nullptr, *cp = nullptr;
    TGD_VertexRef *sv = nullptr, *cv = nullptr;
    // Local heights are used so that Data can tell found from not found even when the caller
    // passes null for supHeight or covHeight.
    float s = Ter_kNoGround, c = Ter_kNoGround;
    Ter_GetSupportingAndCoveringGroundTriangles(tgd, pos, &sp, &s, &sv, &cp, &c, &cv);
    if (supHeight) *supHeight = s;
    if (covHeight) *covHeight = c;
    Data(s, sp, sv, supMaterial, supNormal);
    Data(c, cp, cv, covMaterial, covNormal);
}

// ---- Layers, ambient light, polygon list ----

int32_t Ter_GetTerrainLayers(TGD_TerrainInfo* tgd, const float* pos, TGD_MaterialInfo** materials, float* heights,
                             int32_t max) {
    // Lists the ground triangles above and below pos in its cell, whatever its height. The results
    // come in strip order, not sorted by height, and a point on a shared edge can be listed for
    // both triangles. Either array may be null; otherwise it needs room for max entries.
    if (!tgd || max < 1) return 0;
    int32_t column, row;
    Ter_CellOf(tgd, pos[0], pos[2], &column, &row);
    const TGD_Cell* cell = Ter_GetCell(tgd, column, row);
    if (!cell) return 0;
    const uint32_t mask = CurrentPinMask(true);
    int32_t count = 0;
    TGD_PolygonReference* p = tgd->spPolyRefs.get() + cell->FirstPolyRef();
    const TGD_VertexRef* refs = tgd->spVertexRefs.get();
    const uint8_t* flags = tgd->pFlags.get();
    for (uint32_t i = 0; i < cell->PolyRefCount(); ++i, ++p) {
        const TGD_TerrainDataExtraInfo* info = p->Info();
        if (info->usObject.get() != 0 || !StripPasses(info, mask, true)) continue;
        const uint32_t s = p->First();
        for (uint32_t k = 0; k < p->ucTriangles; ++k) {
            if ((flags[s + k + 2] & 7) == 0) continue;
            float p0[3], p1[3], p2[3], h;
            Load(refs[s + k], p0);
            Load(refs[s + k + 1], p1);
            Load(refs[s + k + 2], p2);
            if (!Ter_PointInTriangleXZpY(p0, p1, p2, pos[0], pos[2], &h)) continue;
            if (heights) heights[count] = h;
            if (materials) materials[count] = MaterialOf(info);
            // Stops as soon as the arrays are full, so the result never exceeds max and further
            // layers are not reported.
            if (++count >= max) return count;
        }
    }
    return count;
}

// Takes the light of one ground triangle, trying the cover just above the point, then the support
// below, then the lowest ground in the cell. Without any of them the result is full light, 1.0.
float Ter_GetAmbientLight(TGD_TerrainInfo* tgd, const float* pos) {
    if (!tgd) return 1.0f;
    TGD_PolygonReference* p = nullptr;
    uint32_t k = 0;
    const float cov = Ter_GetCoveringGroundTriangle(tgd, pos, nullptr, &p, nullptr, &k);
    // Lets a point sunk slightly into the ground use that surface. At height 10, a cover at 10.2
    // is taken, while one at 10.3 is passed over in favour of the supporting ground.
    if (!(cov != Ter_kNoGround && p && cov <= pos[1] + 0.25f)) {
        // The covering query may have set p to a surface that is too high, so it must be cleared
        // before the next query, which leaves p alone on failure.
        p = nullptr;
        if (Ter_GetSupportingGroundTriangle(tgd, pos, nullptr, &p, nullptr, &k) == Ter_kNoGround || !p) {
            p = nullptr;
            if (Ter_GetLowestGroundTriangle(tgd, pos, nullptr, &p, nullptr, &k) == Ter_kNoGround) p = nullptr;
        }
    }
    if (!p || p->Info()->usObject.get() != 0) return 1.0f;
    // Ambient bytes are indexed by the triangle's first vertex, without the + 2 used for flags. A
    // byte of 51 gives 0.2.
    return float(tgd->pAmbient.get()[p->First() + k]) / 255.0f;
}

// Collects the ground triangles of all cells touched by the XZ bounding box of four points, as
// runs of neighbouring triangles in the form of new strip references. It works by cell, so
// triangles outside the box can be included. Bit 8 of the shared flag bytes is used as a temporary
// mark, so two calls on the same terrain must not overlap.
int32_t Ter_GetGroundPolyList(TGD_TerrainInfo* tgd, const float* p0, const float* p1, const float* p2,
                              const float* p3, TGD_PolygonReference* out, int32_t max, uint32_t excludeFlags) {
    if (!tgd || !out || max < 1) return 0;
    float minX = 10000.0f, minZ = 10000.0f, maxX = -10000.0f, maxZ = -10000.0f;
    for (const float* q : {p0, p1, p2, p3}) {
        minX = std::min(minX, q[0]);
        maxX = std::max(maxX, q[0]);
        minZ = std::min(minZ, q[2]);
        maxZ = std::max(maxZ, q[2]);
    }
    int32_t c0, r0, c1, r1;
    Ter_CellOf(tgd, minX, minZ, &c0, &r0);
    Ter_CellOf(tgd, maxX, maxZ, &c1, &r1);
    // Only the squares of the grid can hold strips.
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    // The subtraction is done in 64 bits so that an unsigned count of 0 gives -1 and an empty loop
    // instead of wrapping round.
    c1 = std::min<int64_t>(c1, int64_t(tgd->uiColumns.get()) - 1);
    r1 = std::min<int64_t>(r1, int64_t(tgd->uiRows.get()) - 1);
    const uint32_t mask = CurrentPinMask(true);
    uint8_t* flags = tgd->pFlags.get();
    int32_t count = 0;
    // Writes one run as a strip that shares the source's extra info. The first index is split into
    // 16 low and 8 high bits: 70000 becomes 4464 and 1. The length fits in its byte because a run
    // is never longer than its source strip.
    auto finishRun = [&](const TGD_PolygonReference* p, uint32_t first, uint32_t length) {
        TGD_PolygonReference& o = out[count];
        o.usFirstLow = uint16_t(first & 0xFFFF);
        o.ucFirstHigh = uint8_t(first >> 16);
        o.usExtraInfo = p->usExtraInfo;
        o.ucTriangles = uint8_t(length);
        // The count stops at max - 1, so further runs overwrite the last slot and stay inside the
        // array. At most max - 1 runs are reported, and a max of 1 yields 0.
        if (count < max - 1) ++count;
    };
    for (int32_t c = c0; c <= c1; ++c)
        for (int32_t r = r0; r <= r1; ++r) {
            const TGD_Cell* cell = Ter_GetCell(tgd, c, r);
            if (!cell) continue;
            const TGD_PolygonReference* p = tgd->spPolyRefs.get() + cell->FirstPolyRef();
            for (uint32_t i = 0; i < cell->PolyRefCount(); ++i, ++p) {
                const TGD_TerrainDataExtraInfo* info = p->Info();
                if (info->usObject.get() != 0 || !StripPasses(info, mask, true)) continue;
                // One bit in common with excludeFlags is enough to leave the whole strip out.
                if (MaterialTypes::getFlags(info->ucMaterial) & excludeFlags) continue;
                const uint32_t s = p->First();
                uint32_t runStart = 0, runLength = 0;
                for (uint32_t k = 0; k < p->ucTriangles; ++k) {
                    uint8_t& f = flags[s + k + 2];
                    // Bit 8 marks triangles already taken, so one reached again through another
                    // strip is not listed twice. A marked or empty triangle ends the run: with s =
                    // 100, five triangles and the third one empty, the output is first 100 with
                    // length 2 and first 103 with length 2.
                    if ((f & 7) != 0 && !(f & 8)) {
                        if (runLength == 0) runStart = k;
                        ++runLength;
                        f |= 8;
                    } else if (runLength) {
                        finishRun(p, s + runStart, runLength);
                        runLength = 0;
                    }
                }
                // A run that reaches the end of the strip has no following triangle to close it.
                if (runLength) finishRun(p, s + runStart, runLength);
            }
        }
    // Removes the marks, without which the next call would miss these triangles. It visits the
    // same cells but leaves out the variant and material filters, so it covers every strip marked
    // above.
    for (int32_t c = c0; c <= c1; ++c)
        for (int32_t r = r0; r <= r1; ++r) {
            const TGD_Cell* cell = Ter_GetCell(tgd, c, r);
            if (!cell) continue;
            const TGD_PolygonReference* p = tgd->spPolyRefs.get() + cell->FirstPolyRef();
            for (uint32_t i = 0; i < cell->PolyRefCount(); ++i, ++p) {
                if (p->Info()->usObject.get() != 0) continue;
                // A strip of n triangles has n + 2 vertices, and the marks lie at offsets 2 to n +
                // 1, so the loop has to run to n + 2. The other flag bits are kept.
                for (uint32_t k = 0; k < uint32_t(p->ucTriangles) + 2; ++k) flags[p->First() + k] &= uint8_t(~8u);
            }
        }
    return count;
}
