// INTERIM: see the header.
#include "course/Terrain.h"

Ter_STerrainRendererMgr Ter_gTerrainRendererMgr = {0, {0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, nullptr, nullptr};
SH_SShadowMgr* SH_gspCurrentShadowMgr = nullptr;
Grass_SGrassMgr* g_spCurrentGrassMgr = nullptr;
uint8_t* Grass_SCompressedPatchData::pCompressedData_m = nullptr;
uint32_t Grass_SCompressedPatchData::uiCompressedSize_m = 0;
