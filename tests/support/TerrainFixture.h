// Writer-made terrain game data installed through the real loader, and a course-material table for the
// queries that read materials.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "shot/MaterialTypes.h"

namespace terrain_fixture {

// A chunk record as the loader hands it over: the record heads its block in the arena, the data follows.
inline TStreamData* MakeChunk(uint32_t id, const std::vector<uint8_t>& data, uint32_t subId = 0) {
    const uint32_t size = static_cast<uint32_t>(data.size());
    auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + size, QV::TagValuePair(QV::kTagAlignment, 16)));
    if (!block) return nullptr;
    auto* r = reinterpret_cast<TStreamData*>(block);
    std::memset(r, 0, sizeof *r);
    r->data = block + 64;
    r->chunkId = id;
    r->subId = subId;
    r->dataSize = size;
    r->memoryClass = 1;
    if (size) std::memcpy(block + 64, data.data(), size);
    return r;
}

// Installs a 'tgd ' chunk as the loader would; the current terrain (null when it was refused).
inline TGD_TerrainInfo* Install(const std::vector<uint8_t>& bytes) {
    Ter_gTerrainGameDataMgr.Ter_LoadTGDFromStream(MakeChunk(kTerrainGameDataChunkId, bytes));
    return Ter_gTerrainGameDataMgr.GetTGD();
}

// Frees the terrain, the 'ter ' chunk and the caches.
inline void Release() {
    Ter_Close();
    Ter_CloseHole();
    GTU_CloseCache();
}

struct Material {
    uint32_t lie;
    uint32_t flags;
    float restitution;
    float first = 0.0f;
};

// Fills the course-material table (kept by the caller).
inline void SetMaterials(std::vector<TGD_MaterialInfo>& table, const std::vector<Material>& list) {
    table.assign(list.size(), TGD_MaterialInfo{});
    for (size_t i = 0; i < list.size(); ++i) {
        table[i].uiLieID = list[i].lie;
        table[i].uiFlags = list[i].flags;
        table[i].fRestitution = list[i].restitution;
        table[i].fLiePowerBase = list[i].first;
    }
    materials = table.data();
    numMaterials = int32_t(table.size());
}

inline void ClearMaterials() {
    materials = nullptr;
    numMaterials = 0;
}

}  // namespace terrain_fixture
