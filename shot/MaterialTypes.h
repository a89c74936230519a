// The course materials: one global list of 68-byte big-endian records that every terrain triangle and
// course object indexes. The list arrives once at start-up as the 'COMA' chunk of the start-up stream and
// is used in place for the whole run.
#pragma once

#include <cstdint>

#include "platform/base/Endian.h"

struct TStreamData;

struct TGD_MaterialInfo {
    bef32 fLiePowerBase;     // fraction of full power playable from this surface
    bef32 fLiePowerSpread;   // scaled by the ball's lie modifier and added to the base
    bef32 fLieSpinScale;     // spin scale of a shot played from here
    bef32 fRestitution;      // normal bounce coefficient; negative marks foliage
    bef32 fImpactFriction;   // friction limit of a bounce impulse
    bef32 fSlopeReduction;   // a slipping ball feels (1 - this) of the slope pull
    bef32 fSlippingFriction;
    bef32 fSideSlopeFactor;  // 0.375 in every valid record
    bef32 fRollingResistance;
    bef32 fFirmness;         // impact speed scale of the bounce tilt
    bef32 fBaseTilt;
    be32 uiLieID;            // lie class 0..22
    be32 uiUnused48;
    be32 uiFlags;            // 0x1 playable, 0x10 foliage, others terrain-query masks
    uint8_t aucUnused56[12];
};
static_assert(sizeof(TGD_MaterialInfo) == 68);

// Material indices with a fixed role.
enum : int32_t {
    kMatActor = 13,
    kMatBadSurface = 14,
    kMatHeavyRough = 26,
    kMatRoughGood = 27,
    kMatRoughPoor = 28,
    kMatSandWorst = 34,
    kMatSandClean = 35,
    kMatSandPoor = 36,
    kMatWaterSkip0 = 41,
    kMatPlaced = 45,
    kMatWaterSkip1 = 47,
    kMatFlagstick = 90,
    kMatCup0 = 98,
    kMatWaterSkip2 = 104,
    kMatCup1 = 105,
    kMatOutOfBounds = 108,
    kMatNoGround = 109,
    kMatRoughAlwaysPoor = 145,
    kMatWaste = 146,
    // The fixed roles reach this many records; a shorter list is refused.
    kMinMaterials = 147,
};

// Lie classes.
enum : uint32_t {
    kMatClassNone = 0,
    kMatClassTeebox = 1,
    kMatClassFairway = 2,
    kMatClassGreen = 3,
    kMatClassFringe = 4,
    kMatClassRough = 5,
    kMatClassSand = 6,
    kMatClassWater = 7,
    kMatClassPath = 8,
    kMatClassObject = 9,
    kMatClassOtherPoor = 10,
    kMatClassHeavyRough = 11,
    kMatClassCup = 12,
    kMatClassIce = 13,
    kMatClassSnow = 14,
    kMatClassLava = 15,
    kMatClassOcean = 16,
    kMatClassRandomBounce = 17,
    kMatClassCupBevel = 18,
    kMatClassOutOfBounds = 19,
    kMatClassWaste = 20,
    kMatClassPineStraw = 21,
    kMatClassBeach = 22,
    kNumMatClasses = 23,
};

// The names of the lie classes, by class.
extern const char* const lies[kNumMatClasses];

// The loaded list: the record array and its count (0 while none is loaded).
extern TGD_MaterialInfo* materials;
extern int32_t numMaterials;

struct MaterialTypes {
    // Every accessor checks the index: outside the list it answers null, lie class 0, restitution 0 and
    // flags 0.
    static TGD_MaterialInfo* getMaterial(int32_t index);
    static uint32_t getLieID(int32_t index);
    static float getRestitution(int32_t index);
    static uint32_t getFlags(int32_t index);
    static int32_t getNumMaterials();
    static TGD_MaterialInfo* getMaterialList();
};

// Load callback of chunk id 'COMA': copies the chunk into a block of the game allocator (alignment 16,
// class 0) that lives for the run and frees the chunk record. A chunk of fewer than kMinMaterials records
// is refused with a diagnostic and the list stays as it was.
void LoadCourseMaterialsfromStream(TStreamData* chunk);

// The index of a record of the list, or -1 (null or not in the list).
int32_t Material_IndexOf(const TGD_MaterialInfo* material);
// The record the physics works with for an index: the list's record, or, while no list is loaded, one
// built-in record (side-slope factor 0.375, everything else 0). Null only for an index outside a loaded
// list.
TGD_MaterialInfo* Material_PhysicsRecord(int32_t index);
// True for a record the physics may use: in the list (or the built-in record) with a side-slope factor of
// exactly 0.375.
bool Material_IsGoodSurface(const TGD_MaterialInfo* material);
