// The course materials: one global list of 68-byte big-endian records that every terrain triangle and
// course object indexes, with the accessors the terrain queries use.
#pragma once

#include <cstdint>

#include "platform/base/Endian.h"

struct TGD_MaterialInfo {
    bef32 fLiePowerBase;
    bef32 fLiePowerSpread;
    bef32 fLieSpinScale;
    bef32 fRestitution;
    uint8_t aucPhysics[28];
    be32 uiLieID;
    be32 uiUnused48;
    be32 uiFlags;
    uint8_t aucUnused56[12];
};
static_assert(sizeof(TGD_MaterialInfo) == 68);

// INTERIM: the 'COMA' list is not loaded yet; the accessors read a table that tests and tools fill.
namespace MaterialTypes {
extern TGD_MaterialInfo* spMaterials;
extern int32_t iMaterialCount;

int32_t getNumMaterials();
// The material of an index, or null outside the list.
TGD_MaterialInfo* getMaterial(int32_t index);
// Lie class and flags of an index, 0 outside the list; restitution -1.0 (not solid) outside it.
uint32_t getLieID(int32_t index);
uint32_t getFlags(int32_t index);
float getRestitution(int32_t index);
}  // namespace MaterialTypes
