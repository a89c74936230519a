// Inverse kinematics on a skeleton: chains of weighted links solved by cyclic coordinate descent. The
// main chain (hips to club head) is solved once a shot against the ball and faded in and out; the left
// arm is solved every frame against the grip on the club.
#pragma once

#include <cstdint>

#include "anim/BlendState.h"
#include "anim/Skeleton.h"

struct TCharacter;

struct TIKLinkParamsS {
    int32_t boneID;  // ReferencedBoneID
    float weight;    // 0: the link does not rotate
    int32_t lockedAxis;  // -1 none; 0, 1, 2: that local component of the axis is forced to 0
    float extra[2];
};

struct TIKChainParamsS {
    const TIKLinkParamsS* links;
    int32_t numLinks;
    int32_t maxPasses;
    float tolerance;
};

struct TIKInitS {
    const TIKChainParamsS* chains;
    int32_t numChains;  // used as a signed byte
};

constexpr uint8_t kIKLinkAttached = 0x1;

struct TIKLinkS {
    uint8_t flags;
    int16_t bone;
    float weight;
    int32_t lockedAxis;
    float extra[2];
    int16_t parentLink;
    float rot[4];
    float offset[4];
    float savedRot[4];
    float savedOffset[4];
    float accum[4];
};

struct TIKChainS {
    int16_t numLinks;  // 0 for a chain left empty (a link's bone is missing)
    TIKLinkS* links;
    float endEffector[4];
    int32_t maxPasses;
    float tolerance;
};

struct TIKSkeletonS {
    int32_t spare0;
    int32_t numChains;
    const TIKChainParamsS* chainParams;
    TIKChainS* chains;
    uint32_t ikBones[kMaskWords];
    float (*ikRot)[4];
    float (*fadedRot)[4];
    float (*curRot)[4];
    int32_t spare1;
    TSkeletonState bindPose;
    TSkeletonState refPose;
    float spare2;
    float fadeTimer, fadeLength;
    float refGripRot[4], refGripPos[4];
    float bindGripRot[4], bindGripPos[4];
    float hipUpLimit, hipDownLimit;
    float targetHipOffset[4], appliedHipOffset[4];
    float hipSwitch;
    float rootHeight;
    float hipGain;
    float spare3;
    float clavCorrection[4];
    int32_t clavCount;
    float legToGround[2][4];
    int16_t armBones[4];
    int32_t minusOne[2];
    float armCorrection[4], spineCorrection[4], handCorrection[4];
    uint8_t spineArmCount, handCount, spareCount;
    int32_t spare4;
    float ikWeight;
    // What the shot set-up posed the golfer from: the swing clip sampled into the two poses (the
    // reference pose at address, the bind pose at the swing's start), the library shot type and club slot.
    const struct TSkeletonAnimation* addressClip;
    int32_t shotType;
    int32_t clubSlot;
};

extern unsigned char gsIKEnabled;
extern TCharacter* gpCharacter;

extern const TIKLinkParamsS gsMainIKLinkParams[10];
extern const TIKLinkParamsS gsMainIKLinkParams_SplitScreen[9];
extern const TIKLinkParamsS gsLeftArmIKLinkParams[5];
extern const TIKLinkParamsS gsRightArmFullIKLinkParams[7];
extern const TIKChainParamsS gsIKChainParams[3];
extern const TIKChainParamsS gsIKChainParams_SplitScreen[3];
extern TIKInitS gsIKInit;
extern TIKInitS gsIKInit_SplitScreen;

TIKSkeletonS* SKEL_CreateIKSkeleton(TSkeleton* skel, TIKInitS* init);
// False when the chain's links could not be allocated.
bool SKEL_CreateIKChain(TSkeleton* skel, TIKChainS* chain, const TIKChainParamsS* params);
void SKEL_CreateIKSkeletonSwapHandedness(TSkeleton* skel, TIKInitS* init);
void SKEL_CreateIKChainSwapHandedness(TSkeleton* skel, TIKChainS* chain, const TIKChainParamsS* params);
// Frees the IK skeleton and everything it owns.
void SKEL_FreeIKSkeleton(TIKSkeletonS* ik);
// A deep copy in the current character's memory, or null.
TIKSkeletonS* SKEL_CopyIKSkeleton(const TIKSkeletonS* src, int32_t numBones);

float SKEL_InitIKSkeleton(TCharacter* character, float* ball, int32_t sampleFeet);
void SKEL_InitIKChain(TSkeleton* skel, TIKChainS* chain);
float SKEL_ItterateIKChain(TSkeleton* skel, TIKChainS* chain, const float* target, int32_t first,
                           int32_t last);
void SKEL_ComputeIKChainDeltas(TSkeleton* skel, TIKChainS* chain, const float* target, int32_t passes,
                               float tolerance, float (*adjust)(TSkeleton*, TIKChainS*, float*),
                               unsigned char);
void SKEL_TransformIKChain(TSkeleton* skel, TIKChainS* chain, unsigned char);
void SKEL_UpdateIKChain(TSkeleton* skel, TIKChainS* chain);
float SKEL_AdjustHipPosition(TSkeleton* skel, TIKChainS* chain, float* ball, int32_t sampleFeet);
float SKEL_AdjustHipAltitude(TSkeleton* skel, TIKChainS* chain, float* target);
void SKEL_CalculateGripIKParamsForRefPos(TSkeleton* skel, unsigned char leftHanded, TSkeletonState* pose,
                                         float rotation[4], float position[4]);
float SKEL_CalculateStartOfSwingToTopOfSwingWeight(TCharacter* character);
void SKEL_PreTransformIKSkeleton(TSkeleton* skel);
// Sets the IK weight w (0 to 1) with what follows from it: the working pose is the kept IK pose for a
// weight of exactly 0 or 1, else every chain rotation slerped from identity by w; the hip switch is w and
// the applied hip offset the target offset times w. Nothing for a null record.
void SKEL_ApplyIKWeight(TIKSkeletonS* ik, float w);
void SKEL_IKClubHeadToBall(TCharacter* character);
