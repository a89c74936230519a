// One run of the terrain game data loader over arbitrary bytes: an optional 'ter ' blob, an actor chunk
// handed to the cup and the tee parsers, and the 'tgd ' chunk; an accepted chunk is then queried, walked,
// morphed and searched. Shared by the libFuzzer target and the corpus replay in the normal test suite.
// Input: u16 'ter ' length, the 'ter ' bytes, u16 actor length, the actor bytes, then the 'tgd ' chunk.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/GolfAllocator.h"
#include "course/TerrainLinks.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "shot/MaterialTypes.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/TerrainFixture.h"

namespace tgd_load {

inline bool Take(const uint8_t*& in, size_t& size, std::vector<uint8_t>& out) {
    if (size < 2) return false;
    const size_t n = std::min<size_t>(size_t(in[0]) << 8 | in[1], size - 2);
    out.assign(in + 2, in + 2 + n);
    in += 2 + n;
    size -= 2 + n;
    return true;
}

inline void Exercise(TGD_TerrainInfo* tgd) {
    const float ox = tgd->fOriginX.get(), oz = tgd->fOriginZ.get();
    const float w = tgd->fSizeX.get() * float(tgd->uiColumns.get()), d = tgd->fSizeZ.get() * float(tgd->uiRows.get());
    volatile float sink = 0;
    for (int i = 0; i < 9; ++i) {
        float p[4] = {ox + w * float(i % 3) / 2.5f, float(i) * 20.0f - 60.0f, oz + d * float(i / 3) / 2.5f, 1.0f};
        float n[4];
        TGD_MaterialInfo* m = nullptr;
        sink = sink + Ter_GetSupportingGroundData(tgd, p, &m, n) + Ter_GetCoveringGroundHeight(tgd, p) +
               Ter_GetLowestGroundHeight(tgd, p) + Ter_GetHighestPlayableGroundHeight(tgd, p) +
               Ter_GetSupportingWorldHeight(tgd, p) + Ter_GetAmbientLight(tgd, p);
        float s, c;
        Ter_GetEnclosingGroundHeight(tgd, p, &s, &c);
        TGD_MaterialInfo* layers[4];
        float heights[4];
        sink = sink + float(Ter_GetTerrainLayers(tgd, p, layers, heights, 4));
        uint8_t valid, good;
        sink = sink + Ter_CheckForDropLocation(tgd, p, 0, &valid, &good, nullptr);
        sink = sink + float(Ter_CheckObjectAndHazardObstruction(p, 1.5f, 0, 1, 2.0f, 1, 0.577f));
    }
    float a[4] = {ox, 30.0f, oz, 1.0f}, b[4] = {ox + w, -30.0f, oz + d, 1.0f}, hit[4], n[4];
    TGD_PolygonReference list[16];
    sink = sink + float(Ter_GetGroundPolyList(tgd, a, b, a, b, list, 16, 0));
    uint8_t kind;
    sink = sink + float(Ter_CheckForWorldCollision(tgd, 0, a, b, hit, n, nullptr, nullptr, &kind));
    sink = sink + float(Ter_CheckForSolidWorldCollision(tgd, 0, b, a, hit, n, nullptr, nullptr));
    Ter_gTerrainGameDataMgr.CopyMorphedVerts();
    Ter_gTerrainRendererMgr.afMorphFactor[0] = 1.0f;
    Ter_UpdateTerrainCollisionMorphData(&Ter_gTerrainGameDataMgr);
    Ter_UpdateTerrainCollisionWidthData(tgd);
    Ter_gTerrainRendererMgr.afMorphFactor[0] = 0.0f;
    (void)sink;
}

// True when the chunk was accepted.
inline bool Run(const uint8_t* in, size_t size) {
    CoreSetUpOnce();
    std::vector<TGD_MaterialInfo> materials;
    terrain_fixture::SetMaterials(materials, {{2, 1, 0.5f}, {3, 1, 0.5f}, {19, 0, -1.0f}, {5, 1, 0.5f}});
    const int64_t bytesBefore = arena_watch::BytesInUse();
    std::vector<uint8_t> ter, actor;
    if (!Take(in, size, ter) || !Take(in, size, actor)) {
        terrain_fixture::ClearMaterials();
        return false;
    }
    const std::vector<uint8_t> tgd(in, in + size);
    if (!ter.empty()) Ter_LoadTERFromStream(terrain_fixture::MakeChunk(kTerrainRendererChunkId, ter));
    GTU_OpenCache();
    TGD_TerrainInfo* t = terrain_fixture::Install(tgd);
    if (t) {
        Ter_ParseCupActor(terrain_fixture::MakeChunk(FourCC("Cact"), actor, 3));
        Ter_ParseTeeActor(terrain_fixture::MakeChunk(FourCC("Cact"), actor, 3));
        Exercise(t);
    }
    terrain_fixture::Release();
    terrain_fixture::ClearMaterials();
    if (arena_watch::BytesInUse() != bytesBefore) std::abort();  // a block was lost without being freed
    return t != nullptr;
}

}  // namespace tgd_load
