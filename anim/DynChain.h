// Secondary-motion chains: runs of bones with motion of their own (pony tail, chest, trouser legs,
// sleeves, belly), simulated once a frame after the pose, the sleeves and trouser legs in the wind.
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

// The tuning block: 48 words, 0 to 38 floats and 39 to 47 integers (read through the accessors).
constexpr int32_t kDynChainVars = 48;
extern uint32_t* gDynChainVars;
float DynChain_Var(int32_t word);
int32_t DynChain_IntVar(int32_t word);
void DynChain_SetVar(int32_t word, float value);
void DynChain_SetIntVar(int32_t word, int32_t value);
// Allocates and fills the tuning block (the character module's start); the close frees it.
void DynChain_InitModule();
void DynChain_CloseModule();
void DynChain_AddVarsToTuner();

// Rest angle per sleeve chain (degrees) and the direction of each trouser leg in the character's frame.
extern const float gDynChain_SleeveBoneAngles[6];
extern const float gDynChain_PantBoneDirs[6][4];

// The skeleton's strength factor of each kind (its secondary-motion settings): chest, pony tail, belly,
// trouser legs, sleeves.
float DynChain_Strength(const TSkeleton* skel, int32_t type);

// One step of `count` chains: nothing for a time step of 0. Chains flagged for it are re-initialised
// first; a chain whose first bone is -1 or 255 ends the list.
void DynChain_Simulate(TSkeleton* skel, TDynamicChainS** chains, int32_t count, float timeStep);
void DynChain_DoPonyTailSimulation(TSkeleton* skel, TDynamicChainS* chain, float timeStep);
void DynChain_DoBoobSimulation(TSkeleton* skel, TDynamicChainS* chain, float timeStep);
void DynChain_DoBellySimulation(TSkeleton* skel, TDynamicChainS* chain, float timeStep);
void DynChain_DoPantsSimulation(TSkeleton* skel, TDynamicChainS* chain, float timeStep, uint32_t* boneMask);
void DynChain_DoSleeveSimulation(TSkeleton* skel, TDynamicChainS* chain, float timeStep);
