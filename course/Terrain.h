// Services of the course world that the actor kernel and the shader types call: the terrain game data
// (course/TerrainGameData.h), the terrain renderer's fields, the shadow box and the grass system's patch data.
#pragma once

#include <cstdint>

#include "course/TerrainGameData.h"
#include "course/TerrainRenderer.h"


// INTERIM: the shadow manager is not built; only what the grass renderer reads.
struct SH_SShadowMgr {
    float fBoxCentreX, fBoxCentreZ;
    float fHalfExtentX, fHalfExtentZ;
    uint32_t uiShadowFlag;  // non-zero while the shadow texture is in use
};
extern SH_SShadowMgr* SH_gspCurrentShadowMgr;

// INTERIM: the grass system is not built; only what the grass build reads. The counts say how far the
// tables reach, so the build can refuse references beyond them.
struct Grass_SGrassMgr {
    uint8_t* pPatchDescriptors;  // 12-byte records
    uint32_t uiPatchCount;
    uint32_t* pVertexGrassBits;  // 20 bits per terrain vertex
    uint32_t* pRowStartBits;     // 6 bits per row per orientation per patch
    int32_t iRowsPerPatch;       // at most 40
};
extern Grass_SGrassMgr* g_spCurrentGrassMgr;

struct Grass_SCompressedPatchData {
    static uint8_t* pCompressedData_m;
    // INTERIM: the size of the block, kept by the grass system's loader when it is built.
    static uint32_t uiCompressedSize_m;
};

// INTERIM: the grass system is not built; the height the course customisation sets is kept here.
extern float Grass_gInterimHeight;
void Grass_SetHeight(float height);
