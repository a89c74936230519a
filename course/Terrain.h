// Services of the course world that the actor kernel and the shader types call: the terrain game data
// (course/TerrainGameData.h), the terrain renderer's fields, the shadow box and the grass system's patch data.
#pragma once

#include <cstdint>

#include "course/Grass.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRenderer.h"

// INTERIM: the shadow manager is not built; only what the grass renderer reads.
struct SH_SShadowMgr {
    float fBoxCentreX, fBoxCentreZ;
    float fHalfExtentX, fHalfExtentZ;
    uint32_t uiShadowFlag;  // non-zero while the shadow texture is in use
};
extern SH_SShadowMgr* SH_gspCurrentShadowMgr;

