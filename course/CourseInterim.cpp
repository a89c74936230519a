// INTERIM: stand-ins for the neighbours of the terrain collision model (see CourseInterim.h and
// shot/MaterialTypes.h); each is replaced by its own subsystem.
#include "course/CourseInterim.h"

#include <cstring>

#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "course/Terrain.h"
#include "shot/MaterialTypes.h"

namespace {
int32_t sFlagPosition = 0;
float sCupLocation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
SF_SSunFlareMgr sSunFlare = {{0.0f, 150.0f, -400.0f, 1.0f},
                             {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
                             {0.8f, 0.8f, 0.4f, 1.0f},
                             1};
}  // namespace

// INTERIM: the game settings are not reachable from here yet.
int32_t Ter_InterimGetFlagPosition() { return sFlagPosition; }
void Ter_InterimSetFlagPosition(int32_t placement) { sFlagPosition = placement; }
void Ter_InterimSetCupLocation(const float* cup) { std::memcpy(sCupLocation, cup, sizeof sCupLocation); }
const float* Ter_InterimGetCupLocation() { return sCupLocation; }

// INTERIM: no game mode answers interface 666 until the game-mode base is reachable.
Ter_SCupListInterface* Ter_gpInterimCupList = nullptr;

// INTERIM: the flag character is not built.
bool Character_GetPinDisplay() { return true; }
void Character_PlaceFlag() {}

// INTERIM: the sun flare is not built; one record with its defaults.
SF_SSunFlareMgr* SF_spCurrentSunFlareMgr_g = &sSunFlare;

// INTERIM: the stand-in 'ter ' client of the terrain renderer.
void Ter_InterimKeepTerChunk(TStreamData* chunk) {
    Ter_InterimFreeTerChunk();
    Ter_gTerrainRendererMgr.spTerChunk = chunk;
}
void Ter_InterimFreeTerChunk() {
    if (Ter_gTerrainRendererMgr.spTerChunk) gGolfAllocator.Free(Ter_gTerrainRendererMgr.spTerChunk, 0);
    Ter_gTerrainRendererMgr.spTerChunk = nullptr;
}

// INTERIM: the course material list ('COMA') is not loaded; a table that tests and tools fill.
namespace MaterialTypes {
TGD_MaterialInfo* spMaterials = nullptr;
int32_t iMaterialCount = 0;

int32_t getNumMaterials() { return spMaterials ? iMaterialCount : 0; }
TGD_MaterialInfo* getMaterial(int32_t index) {
    return index >= 0 && index < getNumMaterials() ? &spMaterials[index] : nullptr;
}
uint32_t getLieID(int32_t index) {
    const TGD_MaterialInfo* m = getMaterial(index);
    return m ? m->uiLieID.get() : 0;
}
uint32_t getFlags(int32_t index) {
    const TGD_MaterialInfo* m = getMaterial(index);
    return m ? m->uiFlags.get() : 0;
}
float getRestitution(int32_t index) {
    const TGD_MaterialInfo* m = getMaterial(index);
    return m ? m->fRestitution.get() : -1.0f;
}
}  // namespace MaterialTypes
