// Installing the terrain game data: the whole-chunk check, the one relocation pass, the derived flag
// bits, the lowest playable height, the hole's light-fog environments and sun; and the collision morph.
#include "course/TerrainGameData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UNetwork.h"
#include "core/UStream.h"
#include "course/TerrainLinks.h"
#include "course/Terrain.h"
#include "course/TerrainInternal.h"
#include "graphics/LightFogEnv.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "shot/MaterialTypes.h"

// Takes in a hole's 'tgd ' chunk and keeps its collision vertices in step with the renderer's
// morph weights. The stream callback passes a chunk to Ter_LoadTGDFromStream, which releases the
// previous one, validates the new bytes while they still hold offsets, then has Ter_InitTGD turn
// those offsets into addresses in place. After that the environments and the sun are set from the
// same data. CopyMorphedVerts must run after a load and before Ter_UpdateTerrainCollisionMorphData
// can move a vertex, since just the copies are moved. The manager, the static extra-info pointer
// and the lookup cache all refer to the held chunk, so they are reset together.
Ter_TerrainGameDataMgr Ter_gTerrainGameDataMgr;
// Points into the held chunk, so it must be set before any Info() call and cleared when that chunk
// is freed.
TGD_TerrainDataExtraInfo* TGD_PolygonReference::pTerrainDataExtraInfoList = nullptr;
bool Ter_gUsePinPlacementOverride = false;
uint32_t Ter_giPinPlacementMaskOverride = 0xF;
bool Ter_gUpdateCollision = false;
// Height in yards that a morph byte of 255 adds at weight 1, indexed by morph channel 0-3.
const float Ter_gMorphScales[4] = {4.5f, 3.0f, 1.0f, 4.5f};

namespace {

constexpr uint32_t kHeaderSize = sizeof(TGD_TerrainInfo);
// 33 floats: the highest float index that CopyLightFog reads is 32.
constexpr uint32_t kLightFogSize = 132;
// Four position and type words, four colour floats and a 16-float matrix: 16 + 16 + 64 bytes.
constexpr uint32_t kSunSize = 96;
constexpr uint64_t kMaxSquares = uint64_t(1) << 20;

// These readers do no bounds check, so the range must have been tested before the call.
uint32_t Word(const uint8_t* d, uint32_t at) { return LoadBig<uint32_t>(d + at); }
uint16_t Half(const uint8_t* d, uint32_t at) { return LoadBig<uint16_t>(d + at); }
float Float(const uint8_t* d, uint32_t at) { return LoadBig<float>(d + at); }

// Whether [offset, offset + count * size) lies inside the chunk (no overflow).
bool Inside(uint32_t size, uint64_t offset, uint64_t count, uint64_t itemSize) {
    // The subtraction is reached once offset <= size holds, so it cannot wrap. With size 100 and
    // offset 90, one 12-byte item fails because 12 > 10.
    return offset <= size && count * itemSize <= uint64_t(size) - offset;
}

// Returns false so that a check can log its reason and leave in one statement.
bool Refuse(const char* why) {
    Diag_Printf("terrain: 'tgd ' chunk refused: %s", why);
    return false;
}

// Whether an object index names a record inside the chunk.
bool ObjectInside(uint32_t size, uint32_t objects, uint32_t index) {
    // Index n needs n + 1 whole records: index 2 needs 3 * 40 = 120 bytes from the table start.
    return index < Ter_kMaxObjects && Inside(size, objects, uint64_t(index) + 1, sizeof(TGD_ObjectInstanceInfo));
}

}  // namespace

// Works on the raw big-endian bytes and changes nothing, so it must run before Ter_InitTGD
// replaces the offsets. Each table is bounds-checked before its entries are read, which is why the
// order of the tests matters.
bool Ter_ValidateTGD(const uint8_t* d, uint32_t size) {
    if (!d || size < kHeaderSize) return Refuse("shorter than its header and lighting block");
    const uint32_t columns = Word(d, 0x00), rows = Word(d, 0x04);
    if (columns < 1 || rows < 1) return Refuse("the grid has no columns or no rows");
    // The morph and the flag-bit passes walk every square: a grid is held to a size they walk quickly.
    if (uint64_t(columns) * rows > kMaxSquares) return Refuse("the grid has more than 1,048,576 squares");
    const float ox = Float(d, 0x08), oz = Float(d, 0x0c), sx = Float(d, 0x10), sz = Float(d, 0x14);
    // Ter_CellOf divides by the cell sizes, so zero, negative and non-finite values are refused
    // here.
    if (!std::isfinite(ox) || !std::isfinite(oz) || !std::isfinite(sx) || !std::isfinite(sz) || !(sx > 0.0f) ||
        !(sz > 0.0f))
        return Refuse("the grid origin or cell size is not finite and positive");
    const uint32_t positions = Word(d, 0x18), polyRefs = Word(d, 0x20), cells = Half(d, 0x2c);
    const uint32_t oVerts = Word(d, 0x30), oRefs = Word(d, 0x34), oFlags = Word(d, 0x38), oAmbient = Word(d, 0x3c),
                   oMorph = Word(d, 0x40), oCells = Word(d, 0x44), oObjects = Word(d, 0x5c),
                   oPolyRefs = Word(d, 0x60), oExtra = Word(d, 0x64), oObjLists = Word(d, 0x68),
                   oRemap = Word(d, 0x6c);
    if (oVerts > size) return Refuse("the vertex array lies outside the chunk");
    if (oFlags < oRefs || (oFlags - oRefs) % 4 != 0) return Refuse("the flag bytes do not follow the vertex references");
    // The table has no stored length; it is the gap up to the flag bytes. Offsets 0x200 and 0x600
    // give 0x400 / 4 = 256 entries.
    const uint32_t refCount = (oFlags - oRefs) / 4;
    if (!Inside(size, oRefs, refCount, 4)) return Refuse("the vertex-reference table lies outside the chunk");
    // Strip positions index the reference table directly, so it needs at least one entry per
    // position.
    if (refCount < positions) return Refuse("fewer vertex references than strip positions");
    if (!Inside(size, oFlags, positions, 1) || !Inside(size, oAmbient, positions, 1) || !Inside(size, oMorph, positions, 1))
        return Refuse("a per-position byte array lies outside the chunk");
    if (!Inside(size, oCells, cells, sizeof(TGD_Cell))) return Refuse("the cell records lie outside the chunk");
    if (!Inside(size, oPolyRefs, polyRefs, sizeof(TGD_PolygonReference)))
        return Refuse("the polygon references lie outside the chunk");
    if (oObjects > size || oExtra > size || oObjLists > size) return Refuse("a table lies outside the chunk");
    // The remap holds one 16-bit record number per grid square, not per cell record. The numbers
    // themselves are not checked here; Ter_GetCell tests each one as it is used.
    if (Half(d, 0x2e) != 0 && oRemap != 0 && !Inside(size, oRemap, uint64_t(columns) * rows, 2))
        return Refuse("the cell remap table lies outside the chunk");
    const uint32_t oLightFog = Word(d, 0x48), oSun = Word(d, 0x4c);
    if (oLightFog && !Inside(size, oLightFog, 1, kLightFogSize)) return Refuse("the light-fog block lies outside the chunk");
    if (oSun && !Inside(size, oSun, 1, kSunSize)) return Refuse("the sun block lies outside the chunk");
    // Only the start of these blocks is tested. An offset of zero passes and is later left as a
    // null pointer.
    for (uint32_t at : {0x50u, 0x54u, 0x58u})
        if (Word(d, at) >= size) return Refuse("a block offset lies outside the chunk");

    // Vertex references: into the chunk's own vertex array, or (bit 31) into the held 'ter ' data.
    const TStreamData* ter = Ter_gTerrainRendererMgr.spTerChunk;
    for (uint32_t i = 0; i < refCount; ++i) {
        const uint32_t e = Word(d, oRefs + 4 * i);
        // With bit 31 set the low 31 bits are a byte offset into the 'ter ' data; otherwise the
        // entry is a vertex index, scaled by 12.
        if (e & 0x80000000u) {
            if (!ter) return Refuse("a vertex lies in 'ter ' data and none is held");
            if (!Inside(ter->dataSize, e & 0x7FFFFFFFu, 1, sizeof(TGD_Vertex)))
                return Refuse("a vertex lies outside the held 'ter ' data");
        } else if (!Inside(size, uint64_t(oVerts) + uint64_t(e) * 12, 1, sizeof(TGD_Vertex))) {
            return Refuse("a vertex lies outside the chunk");
        }
    }
    // The header gives no length for these two tables, so their ends grow to the furthest record
    // that a strip or cell uses. The overlap test below needs them.
    uint64_t extraEnd = oExtra, listEnd = oObjLists;
    for (uint32_t i = 0; i < polyRefs; ++i) {
        const uint8_t* r = d + oPolyRefs + 6 * i;
        const uint32_t first = (uint32_t(r[4]) << 16) | LoadBig<uint16_t>(r);
        const uint32_t extra = LoadBig<uint16_t>(r + 2);
        // A strip of n triangles uses n + 2 positions: 10 triangles starting at position 100 need
        // at least 112 positions.
        if (uint64_t(first) + r[5] + 2 > positions) return Refuse("a strip runs beyond the strip positions");
        if (!Inside(size, oExtra, uint64_t(extra) + 1, sizeof(TGD_TerrainDataExtraInfo)))
            return Refuse("an extra-info record lies outside the chunk");
        extraEnd = std::max<uint64_t>(extraEnd, oExtra + 8 * (uint64_t(extra) + 1));
        // The record was bounds-checked just above, so it can be read. Object 0 stands for ground
        // and needs no object record.
        const uint32_t object = Half(d, oExtra + 8 * extra);
        if (object != 0 && !ObjectInside(size, oObjects, object))
            return Refuse("a strip names an object index of 1,000 or more or outside the chunk");
    }
    for (uint32_t c = 0; c < cells; ++c) {
        const uint8_t* r = d + oCells + 12 * c;
        const uint32_t w = LoadBig<uint32_t>(r);
        // The word packs the first reference above a 12-bit count: 0x00005003 means 3 references
        // from number 5, so the table needs at least 8.
        if (uint64_t(w >> 12) + (w & 0xFFFu) > polyRefs) return Refuse("a cell's polygon references run past the table");
        const uint32_t count = LoadBig<uint16_t>(r + 4), first = LoadBig<uint16_t>(r + 6);
        if (!Inside(size, oObjLists, uint64_t(first) + count, 2)) return Refuse("a cell's object list lies outside the chunk");
        // An empty list is left out so that its unused first index does not stretch the region.
        if (count) listEnd = std::max<uint64_t>(listEnd, oObjLists + 2 * (uint64_t(first) + count));
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t object = Half(d, oObjLists + 2 * (first + k));
            if (!ObjectInside(size, oObjects, object))
                return Refuse("a cell lists an object index of 1,000 or more or outside the chunk");
        }
    }
    // The loader and the morph write into the header, the vertex references, the flag bytes and the cells;
    // the cell ranges, strips, extra-info records and object lists checked above must not change after the
    // check, so none of these regions may share a byte with another.
    const struct {
        uint64_t begin, end;
    } regions[] = {
        {0, 0x110},
        {oRefs, oRefs + 4 * uint64_t(refCount)},
        {oFlags, oFlags + uint64_t(positions)},
        {oCells, oCells + 12 * uint64_t(cells)},
        {oPolyRefs, oPolyRefs + 6 * uint64_t(polyRefs)},
        {oExtra, extraEnd},
        {oObjLists, listEnd},
    };
    // Ranges are half-open, so tables that merely touch are accepted, and an empty table cannot
    // collide with anything.
    for (size_t a = 0; a < std::size(regions); ++a)
        for (size_t b = a + 1; b < std::size(regions); ++b)
            if (regions[a].begin < regions[a].end && regions[b].begin < regions[b].end &&
                regions[a].begin < regions[b].end && regions[b].begin < regions[a].end)
                return Refuse("tables that the loader writes overlap the header or other tables");
    return true;
}

namespace {

// Replaces an offset with an address in the same field. It must run once per field, as a second
// call would add the base again.
template <typename T>
void Relocate(be_ptr32<T>& field, uint8_t* base) {
    field.set(reinterpret_cast<T*>(base + field.raw()));
}
// Zero marks an absent block and has to stay null; adding the base would make it point at the
// header.
template <typename T>
void RelocateIfSet(be_ptr32<T>& field, uint8_t* base) {
    if (field.raw() != 0) Relocate(field, base);
}

// Bits 4-7 of a flag byte from the heights of the triangle's three slots (ties go to the later slot).
uint8_t HighLowBits(float y0, float y1, float y2) {
    // The highest slot goes to bits 4-5 and the lowest to bits 6-7. Heights 5, 2, 3 give slots 0
    // and 1, so 0x40; three equal heights give slot 2 twice, so 0xA0.
    const uint32_t hi = y0 > y1 ? (y0 > y2 ? 0 : 2) : (y1 > y2 ? 1 : 2);
    const uint32_t lo = y0 < y1 ? (y0 < y2 ? 0 : 2) : (y1 < y2 ? 1 : 2);
    return uint8_t(hi << 4 | lo << 6);
}

float Vy(const TGD_VertexRef& r) { return r->y.get(); }

// Each output is a matrix row times the input. The two arrays must not overlap, because out is
// written while in is still being read.
void Mat44Apply(const float m[4][4], const float in[4], float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2] + m[i][3] * in[3];
}

// Floats 0-16 of an environment (the fog keys and heading offset) from the light-fog block.
void CopyLightFog(LF_SLightFogEnv* env, const uint8_t* block) {
    float* f = &env->sFog.Keys[0][0];
    // The block holds four groups of eight floats, of which the first three and the fifth are
    // used; float 32 is the heading offset.
    static const int kSource[17] = {0, 1, 2, 4, 8, 9, 10, 12, 16, 17, 18, 20, 24, 25, 26, 28, 32};
    for (int i = 0; i < 16; ++i) f[i] = LoadBig<float>(block + 4 * kSource[i]);
    env->sFog.fHeadingOffset = LoadBig<float>(block + 4 * kSource[16]);
}

// Fills four environments by pointing spCurrent at each in turn. Environments 0-2 take the chunk's
// lighting and, if present, its fog; environment 3 gets standard lighting and fixed fog.
void SetEnvironments(TGD_TerrainInfo* tgd) {
    LF_SLightFogEnvMgr* m = LF_sCurrentLightFogEnvMgr_g;
    if (!m) return;
    const uint8_t* block = tgd->pLightFog.get();
    for (int e : {2, 1}) {
        m->spCurrent = &m->asEnvs[e];
        LF_vSetLightingEnvironment(&tgd->sLighting);
        if (block) CopyLightFog(m->spCurrent, block);
    }
    m->spCurrent = &m->asEnvs[3];
    LI_vBuildStandardLightingEnvironment(&m->spCurrent->sLighting);
    for (auto& row : m->spCurrent->sFog.Keys) {
        row[0] = 0.38f;
        row[1] = 0.41f;
        row[2] = 0.41f;
        row[3] = 125.0f;
    }
    m->spCurrent->sFog.fHeadingOffset = 0.0f;
    // Environment 0 is done last so that it is the one left current.
    m->spCurrent = &m->asEnvs[0];
    LF_vSetLightingEnvironment(&tgd->sLighting);
    if (block) CopyLightFog(m->spCurrent, block);
}

// Publishes the sun position to the globals. The source is the sun block or the defaults, then the
// flare manager's matrix if there is a manager, and last a non-zero header override, which
// replaces both.
void SetSun(TGD_TerrainInfo* tgd) {
    SF_SSunFlareMgr* sf = SF_spCurrentSunFlareMgr_g;
    float colour[4] = {0.8f, 0.8f, 0.4f, 1.0f};
    float pos[4] = {0.0f, 150.0f, -400.0f, 1.0f};
    int32_t type = 1;
    if (const uint8_t* b = tgd->pSun.get()) {
        for (int i = 0; i < 3; ++i) pos[i] = LoadBig<float>(b + 4 * i);
        type = int32_t(LoadBig<uint32_t>(b + 12));
        // The unsigned cast lets one comparison catch negative types as well as those above 4.
        if (uint32_t(type) > 4) type = 1;
        for (int i = 0; i < 4; ++i) colour[i] = LoadBig<float>(b + 16 + 4 * i);
        if (sf)
            for (int i = 0; i < 16; ++i) sf->SunMatrix[i / 4][i % 4] = LoadBig<float>(b + 32 + 4 * i);
    }
    float sun[4] = {pos[0], pos[1], pos[2], pos[3]};
    if (sf) {
        for (int i = 0; i < 4; ++i) sf->Tint[i] = colour[i];
        // Runs even without a sun block, in which case the matrix the manager already holds is
        // applied to the default position.
        Mat44Apply(sf->SunMatrix, pos, sf->SunPosition);
        sf->iListSet = type;
        std::memcpy(sun, sf->SunPosition, sizeof sun);
    }
    const float o[3] = {tgd->SunOverride[0].get(), tgd->SunOverride[1].get(), tgd->SunOverride[2].get()};
    if (o[0] != 0.0f || o[1] != 0.0f || o[2] != 0.0f) {
        sun[0] = o[0];
        sun[1] = o[1];
        sun[2] = o[2];
        sun[3] = 1.0f;
    }
    // Keeps the sun at least 45 degrees above the horizon by raising y to the horizontal distance:
    // (300, 100, 400) has distance 500 and becomes (300, 500, 400).
    const float flat = std::sqrt(sun[0] * sun[0] + sun[2] * sun[2]);
    if (sun[1] < flat) sun[1] = flat;
    // An overflowing sum is capped at the largest float, so the length stays finite.
    const float l = std::sqrt(std::min(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2],
                                       std::numeric_limits<float>::max()));
    // Nearer suns are pushed out to 2000 and farther ones keep their distance. (300, 500, 400) has
    // length about 707, so it is scaled by about 2.83. A zero vector is skipped to avoid dividing
    // by zero.
    if (l > 0.0f && l < 2000.0f) {
        const float s = 2000.0f / l;
        for (int i = 0; i < 3; ++i) sun[i] *= s;
    }
    std::memcpy(gg.sunPosition, sun, sizeof sun);
}

// Can be called with nothing held. The extra-info pointer and the cache must go with the buffers,
// as both may hold addresses inside them.
void FreeHeld(Ter_TerrainGameDataMgr* m) {
    if (m->spStreamData) gGolfAllocator.Free(m->spStreamData, 0);
    if (m->pMorphedVerts) gGolfAllocator.Free(m->pMorphedVerts, 0);
    m->spStreamData = nullptr;
    m->spTerrain = nullptr;
    m->pMorphedVerts = nullptr;
    m->uiMorphedVertCount = 0;
    TGD_PolygonReference::pTerrainDataExtraInfoList = nullptr;
    GTU_InvalidateCache();
}

}  // namespace

// Expects a chunk that Ter_ValidateTGD accepted and that has not been through here before, because
// every offset is overwritten by an address.
void Ter_InitTGD(TGD_TerrainInfo* tgd) {
    auto* base = reinterpret_cast<uint8_t*>(tgd);
    // Must be taken while both fields are still offsets, since the relocations below replace them.
    const uint32_t refCount = (tgd->pFlags.raw() - tgd->spVertexRefs.raw()) / 4;
    Relocate(tgd->spVertices, base);
    Relocate(tgd->spVertexRefs, base);
    TGD_VertexRef* refs = tgd->spVertexRefs.get();
    auto* verts = reinterpret_cast<uint8_t*>(tgd->spVertices.get());
    const TStreamData* ter = Ter_gTerrainRendererMgr.spTerChunk;
    for (uint32_t i = 0; i < refCount; ++i) {
        const uint32_t e = refs[i].raw();
        // The 'ter ' pointer needs no null test: validation refuses a chunk that has such entries
        // when no 'ter ' data is held.
        if (e & 0x80000000u)
            refs[i].set(reinterpret_cast<TGD_Vertex*>(ter->data.get() + (e & 0x7FFFFFFFu)));
        else
            refs[i].set(reinterpret_cast<TGD_Vertex*>(verts + 12 * uint64_t(e)));
    }
    Relocate(tgd->pFlags, base);
    Relocate(tgd->pAmbient, base);
    Relocate(tgd->pMorph, base);
    Relocate(tgd->spCells, base);
    Relocate(tgd->spObjects, base);
    Relocate(tgd->spPolyRefs, base);
    Relocate(tgd->pCellObjects, base);
    Relocate(tgd->spExtra, base);
    // Without the remap flag the field's offset was not validated, so it is cleared instead of
    // relocated.
    if (tgd->usHasRemap.get() != 0)
        RelocateIfSet(tgd->pRemap, base);
    else
        tgd->pRemap.setRaw(0);
    RelocateIfSet(tgd->pLightFog, base);
    RelocateIfSet(tgd->p58, base);
    RelocateIfSet(tgd->pSun, base);
    RelocateIfSet(tgd->pSky, base);
    RelocateIfSet(tgd->p54, base);
    // Has to be set before the lowest-height pass below, which reaches strip materials through
    // Info().
    TGD_PolygonReference::pTerrainDataExtraInfoList = tgd->spExtra.get();
    Ter_SetupCupPlacement(tgd);
    Ter_NumOOBNetworks = Ter_NumFreeDropNetworks = Ter_NumHazardNetworks = 0;
    // Bits 3-7 are zero in a sound file; clearing them makes sure every slot the queries read comes from the
    // vertices (a stray slot 3 would index past the triangle).
    uint8_t* flags = tgd->pFlags.get();
    for (uint32_t p = 0; p < tgd->uiPositions.get(); ++p) flags[p] &= 7;
    Ter_ComputeHighestPointInEveryTriangle(tgd);
    // Stored in the header so that Ter_LowestPlayableWorldHeight can answer without walking the
    // strips.
    tgd->fLowestPlayable = Ter_CalcLowestPlayableWorldHeight(tgd);
}

// Takes ownership of the chunk: it is kept until the next load or Ter_Close, or freed at once if
// refused. A null chunk leaves the current terrain in place.
void Ter_TerrainGameDataMgr::Ter_LoadTGDFromStream(TStreamData* chunk) {
    if (!chunk) return;
    // The old terrain goes before the check, so a refused chunk leaves no terrain at all and
    // spTerrain null.
    FreeHeld(this);
    if (!Ter_ValidateTGD(chunk->data.get(), chunk->dataSize)) {
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    spStreamData = chunk;
    spTerrain = reinterpret_cast<TGD_TerrainInfo*>(chunk->data.get());
    // Fresh vertices carry no morph yet, so the next morph update must not subtract the previous
    // weights.
    Ter_gUpdateCollision = false;
    ter_detail::gReportedNonFiniteSegment = false;
    // Cup and tee records are zeroed before Ter_InitTGD, which runs the cup placement.
    for (auto& r : spTerrain->Cups)
        for (auto& f : r) f = 0.0f;
    for (auto& r : spTerrain->Tees)
        for (auto& f : r) f = 0.0f;
    Ter_InitTGD(spTerrain);
    SetEnvironments(spTerrain);
    SetSun(spTerrain);
    GTU_InvalidateCache();
}

void Ter_LoadTGDFromStreamStatic(TStreamData* chunk) { Ter_gTerrainGameDataMgr.Ter_LoadTGDFromStream(chunk); }

void Ter_TerrainGameDataMgr::Ter_vRegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(kTerrainGameDataChunkId, &Ter_LoadTGDFromStreamStatic, nullptr);
}

void Ter_TerrainGameDataMgr::Ter_vUnregisterStreamClients() {
    Stream_UnregisterLoadChunkCallback(kTerrainGameDataChunkId);
}

// The hole stream manager's registration points for the terrain game data.
void TerrainGameData_RegisterStreamClients() { Ter_TerrainGameDataMgr::Ter_vRegisterStreamClients(); }
void TerrainGameData_UnregisterStreamClients() { Ter_TerrainGameDataMgr::Ter_vUnregisterStreamClients(); }

void Ter_Init() {
    Network_RegisterLoadNetworkCallback(1, &Ter_OOBNetworkLoadCallback, &NetworkCallbackTrue);
    Network_RegisterLoadNetworkCallback(4, &Ter_FreeDropNetworkLoadCallback, &NetworkCallbackTrue);
    Network_RegisterLoadNetworkCallback(24, &Ter_HazardNetworkLoadCallback, &NetworkCallbackTrue);
    Ter_NumOOBNetworks = Ter_NumFreeDropNetworks = Ter_NumHazardNetworks = 0;
    // Resets the pointers without freeing what they hold; releasing held data is the job of
    // Ter_Close.
    Ter_gTerrainGameDataMgr = Ter_TerrainGameDataMgr{};
    TGD_PolygonReference::pTerrainDataExtraInfoList = nullptr;
}

void Ter_Close() { FreeHeld(&Ter_gTerrainGameDataMgr); }

LF_SLightFogEnv* LF_spGetCurrentLightFogEnvironment() {
    return LF_sCurrentLightFogEnvMgr_g ? LF_sCurrentLightFogEnvMgr_g->spCurrent : nullptr;
}

TGD_Cell* Ter_GetCell(const TGD_TerrainInfo* tgd, int32_t column, int32_t row) {
    if (!tgd || column < 0 || row < 0) return nullptr;
    const uint32_t columns = tgd->uiColumns.get();
    if (uint32_t(column) >= columns || uint32_t(row) >= tgd->uiRows.get()) return nullptr;
    // Squares are numbered row by row: column 3, row 2 in a grid 10 wide is square 23. With a
    // remap, entry 23 then gives the record number.
    uint32_t record = uint32_t(row) * columns + uint32_t(column);
    if (tgd->usHasRemap.get() != 0) {
        const be16* remap = tgd->pRemap.get();
        if (!remap) return nullptr;
        record = remap[record].get();
    }
    // A record number at or past the cell count means the square has no cell, so callers must
    // handle null inside the grid too.
    if (record >= tgd->usCellCount.get()) return nullptr;
    return tgd->spCells.get() + record;
}

// Floor matters just below the origin: with origin 100 and size 10, x = 95 gives -1, which
// Ter_GetCell rejects, where truncation would give column 0.
void Ter_CellOf(const TGD_TerrainInfo* tgd, float x, float z, int32_t* column, int32_t* row) {
    *column = F2I32(std::floor((x - tgd->fOriginX.get()) / tgd->fSizeX.get()));
    *row = F2I32(std::floor((z - tgd->fOriginZ.get()) / tgd->fSizeZ.get()));
}

// Values outside -1 to 1 count as -1, present at every width.
int32_t Ter_WidthType(const TGD_TerrainDataExtraInfo* info) {
    const int32_t t = info->cWidthType;
    return t < -1 || t > 1 ? -1 : t;
}

// Keeps the result usable as an index into the four-entry scale and weight arrays; anything out of
// range becomes -1, not morphed.
int32_t Ter_MorphChannel(int8_t channel) { return channel < -1 || channel > 3 ? -1 : channel; }

// Stores each triangle's highest and lowest slot in its flag byte, which sits at the triangle's
// third position. Bit 3 marks bytes done in the first pass, so one shared by several strips is
// worked out once; the second pass clears the mark.
void Ter_ComputeHighestPointInEveryTriangle(TGD_TerrainInfo* tgd) {
    if (!tgd) return;
    TGD_PolygonReference* refs = tgd->spPolyRefs.get();
    const TGD_VertexRef* v = tgd->spVertexRefs.get();
    uint8_t* flags = tgd->pFlags.get();
    const uint32_t n = tgd->uiPolyRefCount.get();
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t s = refs[i].First();
        for (uint32_t k = 0; k < refs[i].ucTriangles; ++k) {
            uint8_t& f = flags[s + k + 2];
            // A zero byte stays zero, so the triangle gets no slot bits.
            if (f == 0 || (f & 8)) continue;
            f = uint8_t((f & 7) | 8 | HighLowBits(Vy(v[s + k]), Vy(v[s + k + 1]), Vy(v[s + k + 2])));
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t s = refs[i].First();
        for (uint32_t k = 0; k < refs[i].ucTriangles; ++k) flags[s + k + 2] &= uint8_t(~8u);
    }
}

// Clears bit 3 on the ground strips reached through the grid.
// Ter_ComputeHighestPointInEveryTriangle skips a byte with that bit set, so a leftover mark would
// keep old slots after the heights change.
void Ter_ClearVertexProcessedBit(TGD_TerrainInfo* tgd) {
    if (!tgd) return;
    uint8_t* flags = tgd->pFlags.get();
    for (uint32_t r = 0; r < tgd->uiRows.get(); ++r)
        for (uint32_t c = 0; c < tgd->uiColumns.get(); ++c) {
            const TGD_Cell* cell = Ter_GetCell(tgd, int32_t(c), int32_t(r));
            if (!cell) continue;
            const TGD_PolygonReference* p = tgd->spPolyRefs.get() + cell->FirstPolyRef();
            for (uint32_t i = 0; i < cell->PolyRefCount(); ++i, ++p) {
                if (p->Info()->usObject.get() != 0) continue;
                for (uint32_t k = 0; k < uint32_t(p->ucTriangles) + 2; ++k) flags[p->First() + k] &= uint8_t(~8u);
            }
        }
}

// Takes the minimum height over positions used by a triangle with a non-zero low flag field. If
// none qualifies the result stays 1000000.
float Ter_CalcLowestPlayableWorldHeight(TGD_TerrainInfo* tgd) {
    float lowest = 1000000.0f;
    if (!tgd) return lowest;
    const TGD_PolygonReference* refs = tgd->spPolyRefs.get();
    const TGD_VertexRef* v = tgd->spVertexRefs.get();
    const uint8_t* flags = tgd->pFlags.get();
    for (uint32_t i = 0; i < tgd->uiPolyRefCount.get(); ++i) {
        const TGD_TerrainDataExtraInfo* info = refs[i].Info();
        const int32_t m = info->ucMaterial;
        if (m < MaterialTypes::getNumMaterials() && MaterialTypes::getLieID(m) == 19) continue;
        const uint32_t s = refs[i].First(), n = refs[i].ucTriangles;
        for (uint32_t k = 0; k <= n + 1; ++k) {
            // Position k can belong to the triangles whose flag bytes sit at k, k + 1 and k + 2;
            // the bounds on k keep the look-ahead inside the strip's n + 2 positions.
            const bool used = (flags[s + k] & 7) || (k <= n && (flags[s + k + 1] & 7)) ||
                              (k + 1 <= n && (flags[s + k + 2] & 7));
            if (used) lowest = std::min(lowest, Vy(v[s + k]));
        }
    }
    return lowest;
}

float Ter_LowestPlayableWorldHeight(TGD_TerrainInfo* tgd) { return tgd ? tgd->fLowestPlayable.get() : 1000000.0f; }

// ---- Collision morph ----

int Ter_PtrComp(const void* a, const void* b) {
    // The arguments point at pointers to entries, as a qsort over an array of entry pointers
    // passes them. Comparing instead of subtracting avoids wrap-around on 32-bit addresses.
    const uint32_t x = (*static_cast<TGD_VertexRef* const*>(a))->raw();
    const uint32_t y = (*static_cast<TGD_VertexRef* const*>(b))->raw();
    return x < y ? -1 : x > y ? 1 : 0;
}

// Gives each morphed vertex a private copy and redirects its reference entries there, so morphing
// leaves the source vertices untouched.
void Ter_TerrainGameDataMgr::CopyMorphedVerts() {
    TGD_TerrainInfo* tgd = spTerrain;
    if (!tgd) return;
    // A second call keeps the copies already made: copying the copies would lose the first array.
    if (pMorphedVerts) return;
    const uint8_t* morph = tgd->pMorph.get();
    TGD_VertexRef* refs = tgd->spVertexRefs.get();
    std::vector<TGD_VertexRef*> list;
    // Byte 0x80 is 128, which the morph formula turns into an offset of zero, so such positions
    // need no copy.
    for (uint32_t p = 0; p < tgd->uiPositions.get(); ++p)
        if (morph[p] != 0x80) list.push_back(&refs[p]);
    if (list.empty()) return;
    // Sorting by address puts entries that share a vertex side by side. Entries for A, B, A become
    // A, A, B: two copies, with both A entries sent to the first, so shared corners stay joined.
    std::sort(list.begin(), list.end(), [](TGD_VertexRef* a, TGD_VertexRef* b) { return a->raw() < b->raw(); });
    uint32_t distinct = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (i == 0 || list[i]->raw() != list[i - 1]->raw()) ++distinct;
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 1);
    const QV::TagValuePair alignment(QV::kTagAlignment, 16, &memoryClass);
    auto* copies = static_cast<TGD_Vertex*>(gGolfAllocator.Alloc(sizeof(TGD_Vertex) * (distinct + 1), alignment));
    if (!copies) {
        // Failure leaves the references on their original vertices, and the terrain stays usable
        // without morphing.
        Diag_Printf("terrain: no room for %u morphed vertices; the collision does not morph", distinct);
        return;
    }
    pMorphedVerts = reinterpret_cast<float(*)[3]>(copies);
    uiMorphedVertCount = distinct;
    // Entries are redirected as the walk goes, so the previous entry's vertex is remembered, not re-read.
    uint32_t at = 0, previous = list[0]->raw();
    copies[0] = *list[0]->get();
    for (TGD_VertexRef* entry : list) {
        const uint32_t vertex = entry->raw();
        if (vertex != previous) {
            copies[++at] = *entry->get();
            previous = vertex;
        }
        entry->set(&copies[at]);
    }
}

// Moves the copied vertices from the previously applied weights to the current ones, then rebuilds
// what depends on height: cell bounds, triangle slots, cup placement and the lookup cache.
void Ter_UpdateTerrainCollisionMorphData(Ter_TerrainGameDataMgr* mgr) {
    if (!mgr || !mgr->spTerrain) return;
    Ter_STerrainRendererMgr& r = Ter_gTerrainRendererMgr;
    if (Ter_gUpdateCollision && r.afMorphFactor[0] == r.afPrevMorphFactor[0] &&
        r.afMorphFactor[1] == r.afPrevMorphFactor[1] && r.afMorphFactor[2] == r.afPrevMorphFactor[2])
        return;
    TGD_TerrainInfo* tgd = mgr->spTerrain;
    const uint32_t count = mgr->uiMorphedVertCount;
    // One mark per copy plus an extra slot, set from the start. Vertices that are not copies map
    // to that slot and so are left unmoved.
    std::vector<bool> done(count + 1, false);
    done[count] = true;
    auto* copies = reinterpret_cast<TGD_Vertex*>(mgr->pMorphedVerts);
    const TGD_VertexRef* refs = tgd->spVertexRefs.get();
    const uint8_t* morph = tgd->pMorph.get();
    for (uint32_t c = 0; c < tgd->uiColumns.get(); ++c)
        for (uint32_t row = 0; row < tgd->uiRows.get(); ++row) {
            TGD_Cell* cell = Ter_GetCell(tgd, int32_t(c), int32_t(row));
            if (!cell) continue;
            // Start values are inverted so the first vertex replaces both; a cell without strips
            // keeps top below bottom, an empty range.
            int32_t top = -32768, bottom = 32767;
            const TGD_PolygonReference* p = tgd->spPolyRefs.get() + cell->FirstPolyRef();
            for (uint32_t i = 0; i < cell->PolyRefCount(); ++i, ++p) {
                const TGD_TerrainDataExtraInfo* info = p->Info();
                const TGD_ObjectInstanceInfo* object =
                    info->usObject.get() != 0 ? tgd->spObjects.get() + info->usObject.get() : nullptr;
                for (uint32_t k = 0; k < uint32_t(p->ucTriangles) + 2; ++k) {
                    const uint32_t pos = p->First() + k;
                    TGD_Vertex* v = refs[pos].get();
                    uint32_t index = count;
                    if (copies && v >= copies && v < copies + count) index = uint32_t(v - copies);
                    if (!done[index]) {
                        // An object strip moves as a whole with its object's byte and channel,
                        // while ground uses the byte of each position.
                        const uint8_t byte = object ? object->ucMorph : morph[pos];
                        const int32_t ch = Ter_MorphChannel(object ? object->cMorphChannel : info->cMorphChannel);
                        if (ch >= 0) {
                            // Byte 255 on channel 0 gives 127 * 4.5 / 127 = 4.5 yards, and byte 1
                            // gives -4.5.
                            const float offset = float(int32_t(byte) - 128) * Ter_gMorphScales[ch] / 127.0f;
                            float y = v->y.get();
                            // Taking off the old share before adding the new avoids keeping base
                            // heights. With offset 4.5 and weight going from 0.5 to 1, y = 12.25
                            // becomes 10 and then 14.5.
                            if (Ter_gUpdateCollision) y -= offset * r.afPrevMorphFactor[ch];
                            y += offset * r.afMorphFactor[ch];
                            v->y = y;
                        }
                        // Strips and cells share vertices, and a second pass over the same copy
                        // would apply the change twice.
                        done[index] = true;
                    }
                    const float y = v->y.get();
                    // Read after the move, so the bounds fit the new height. The margin of one
                    // keeps whole yards outside the vertex: y = 3.2 gives top 4 and bottom 2.
                    top = std::max(top, F2I32(y + 1.0f));
                    bottom = std::min(bottom, F2I32(y - 1.0f));
                }
            }
            cell->sTop = int16_t(std::clamp(top, -32768, 32767));
            cell->sBottom = int16_t(std::clamp(bottom, -32768, 32767));
        }
    // Marks are cleared before the slots are recomputed, and the cup is placed once the heights
    // are final.
    Ter_ClearVertexProcessedBit(tgd);
    Ter_ComputeHighestPointInEveryTriangle(tgd);
    Ter_SetupCupPlacement(tgd);
    // Records the weights now contained in the vertices, which the next update has to subtract.
    for (int i = 0; i < 4; ++i) r.afPrevMorphFactor[i] = r.afMorphFactor[i];
    Ter_gUpdateCollision = true;
    GTU_InvalidateCache();
}
