// Secondary-motion chains: runs of bones with motion of their own (pony tail, chest, trouser legs,
// sleeves, belly). Only the records, their creation and the bone set-up live here.
#pragma once

#include <cstdint>

struct TSkeleton;

enum TDynChainTypeT : int32_t {
    kDynChain_PonyTail = 0,
    kDynChain_Chest = 1,
    kDynChain_Pants = 2,
    kDynChain_Sleeve = 3,
    kDynChain_Belly = 4,
};

struct TDynamicBoneS {
    float restLength;
    float restTrans[4];
    float spare[3];
    float velocity[4];
    float rot[4], prevRot[4];
    float pos[4], prevPos[4];
    int32_t bone;
    int32_t parent;
    float accumulator;
};

struct TDynamicChainS {
    int32_t firstBone;  // -1 or 255: no chain
    int32_t numBones;
    TDynamicBoneS* bones;
    int32_t type;
    int32_t param;
    int32_t frameCounter;
    float phase;
    uint8_t reinit;
};

// A chain from its first bone down the first-child line, or null for a first bone of -1 or 255 (or a
// bone outside the skeleton, or no memory).
TDynamicChainS* DynChain_Create(TSkeleton* skel, int32_t firstBone, int32_t type, int32_t param);
void DynBone_Init(TDynamicBoneS* bone, TSkeleton* skel, int32_t boneIndex, int32_t type);
void DynChain_Free(TDynamicChainS* chain);
// A deep copy in the current character's memory, or null.
TDynamicChainS* DynChain_Copy(const TDynamicChainS* chain);
