// INTERIM: see the header (the shadow manager and the grass system).
#include "course/Terrain.h"

SH_SShadowMgr* SH_gspCurrentShadowMgr = nullptr;
Grass_SGrassMgr* g_spCurrentGrassMgr = nullptr;
uint8_t* Grass_SCompressedPatchData::pCompressedData_m = nullptr;
uint32_t Grass_SCompressedPatchData::uiCompressedSize_m = 0;

float Grass_gInterimHeight = 0.13f;
void Grass_SetHeight(float height) { Grass_gInterimHeight = height; }
