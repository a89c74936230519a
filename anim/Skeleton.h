// A character's bone hierarchy: the skeleton image, the loaded skeleton with its pose, world pose and
// matrices, the named bones, the left-handed mirror table, copying and blending poses, the finger rule,
// the hierarchical transform, the body-slider rotation and the club-head test point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "anim/BlendState.h"
#include "core/HashString.h"

struct TCharacter;
struct TIKSkeletonS;
struct TIKInitS;
struct TDynamicChainS;

// Bones that code names by role.
enum ReferencedBoneID : int32_t {
    IG_rig = 0, IG_Root = 1, IG_Hips = 2, IG_driver = 3, IG_driver_Break = 4, IG_driver_head = 5,
    IG_Head = 6, IG_Golfball = 7, IG_BsSpine = 8, IG_LoSpine = 9, IG_MidSpine = 10, IG_UpSpine = 11,
    IG_RClav = 12, IG_LClav = 13, IG_RKnee = 14, IG_LKnee = 15, IG_RHand = 16, IG_RArm = 17, IG_LArm = 18,
    IG_LHand = 19, IG_Face = 20, IG_LElbow = 21, IG_RElbow = 22, IG_LLeg = 23, IG_RLeg = 24, IG_LFoot = 25,
    IG_RFoot = 26, IG_LToe = 27, IG_RToe = 28, IG_RIndex2 = 29, IG_LArmTwst = 30, IG_RArmTwst = 31,
    IG_LBreast = 32, IG_RBreast = 33, IG_LPec = 34, IG_RPec = 35, IG_tail5 = 36, IG_LSvF = 37,
    IG_LSlvH = 38, IG_RSlvF = 39, IG_RSlvH = 40, IG_RPntO3 = 41, IG_RPntF1 = 42, IG_LPntF1 = 43,
    IG_LPntO3 = 44, IG_RPntH1 = 45, IG_RPntO1 = 46, IG_LPntH1 = 47, IG_LPntO1 = 48, IG_L4armTwst = 49,
    IG_R4armTwst = 50, IG_LIndex1 = 51, IG_RIndex1 = 52, IG_LIndex2 = 53, IG_LIndex3 = 54, IG_RIndex3 = 55,
    IG_LThumb1 = 56, IG_RThumb1 = 57, IG_LThumb2 = 58, IG_RThumb2 = 59, IG_LThumb3 = 60, IG_RThumb3 = 61,
    IG_RRing1 = 62, IG_LRing1 = 63, IG_RRing2 = 64, IG_LRing2 = 65, IG_RRing3 = 66, IG_LRing3 = 67,
    IG_RSlvB = 68, IG_LSlvB = 69, IG_LLegTwist = 70, IG_RLegTwist = 71, IG_Stomach = 72, IG_tail1 = 73,
    IG_RMiddle1 = 74, IG_RMiddle2 = 75, IG_RMiddle3 = 76, IG_LMiddle1 = 77, IG_LMiddle2 = 78,
    IG_LMiddle3 = 79, IG_RPinky1 = 80, IG_RPinky2 = 81, IG_RPinky3 = 82, IG_LPinky1 = 83, IG_LPinky2 = 84,
    IG_LPinky3 = 85, IG_Prop = 86, IG_Mouth = 87, IG_Mouth_BM = 88, IG_Hat = 89, IG_Strap1 = 90,
    IG_EyeBag_R = 91, IG_AdamsApple_M = 92, IG_Skull = 93, IG_tail4 = 94, IG_tail3 = 95, IG_tail2 = 96,
    IG_Nostril_L = 97, IG_Nostril_R = 98, IG_Nose_M = 99, IG_Nose = 100, IG_Lip_TM = 101, IG_Lip_TL = 102,
    IG_Lip_TR = 103, IG_Cheek_L1 = 104, IG_Cheek_L2 = 105, IG_LCheek = 106, IG_Cheek_R1 = 107,
    IG_Cheek_R2 = 108, IG_RCheek = 109, IG_LEye = 110, IG_REye = 111, IG_LaughLine_L2 = 112,
    IG_LaughLine_R2 = 113, IG_LaughLine_L3 = 114, IG_LaughLine_R3 = 115, IG_LaughLine_L1 = 116,
    IG_LaughLine_R1 = 117, IG_Lip_BM = 118, IG_Lip_BL = 119, IG_Lip_BR = 120, IG_Lip_L = 121,
    IG_Lip_R = 122, IG_Chin_TM = 123, IG_Chin_BM = 124, IG_ChinTip = 125, IG_Chin_L = 126, IG_Chin_R = 127,
    IG_Chin = 128, IG_Cheek_L3 = 129, IG_LJaw = 130, IG_Cheek_R3 = 131, IG_RJaw = 132, IG_Jaw = 133,
    IG_Brow_M = 134, IG_Brow_L1 = 135, IG_Brow_L2 = 136, IG_Brow_L3 = 137, IG_Brow_R1 = 138,
    IG_Brow_R2 = 139, IG_Brow_R3 = 140, IG_EyeBag_L = 141, IG_MidNeck = 142, IG_Neck = 143,
    IG_RPntF3 = 144, IG_RPntF2 = 145, IG_RHPntH3 = 146, IG_RPntH2 = 147, IG_RPntO2 = 148, IG_LPntF3 = 149,
    IG_LPntF2 = 150, IG_LPntH3 = 151, IG_LPntH2 = 152, IG_LPntO2 = 153, IG_LArm_hfwy = 154,
    IG_LElbow_hfwy = 155, IG_LHand_hfwy = 156, IG_LLeg_hfwy = 157, IG_LKnee_hfwy = 158,
    IG_LFoot_hfwy = 159, IG_RArm_hfwy = 160, IG_RElbow_hfwy = 161, IG_RHand_hfwy = 162, IG_RLeg_hfwy = 163,
    IG_RKnee_hfwy = 164, IG_RFoot_hfwy = 165,
    kNumReferencedBones = 166,
};

constexpr int32_t kMaxBones = kStateBones;  // the most bones a skeleton may have
constexpr int32_t kModifierBones = 200;     // bones covered by the modifier tables
constexpr int32_t kMaskWords = 7;           // 224-bit skeleton masks and work sets
constexpr int32_t kSkeletonHeadSize = 12;
constexpr int32_t kSkeletonBoneRecordSize = 34;
constexpr int32_t kNumDynChains = 16;

struct TBone {
    HashString name;
    int16_t parent;
    float localRot[4];
    float localTrans[4];
};

struct TBoneWorld {
    float rot[4];
    float pos[4];
};

struct TSkeleton {
    int32_t numBones;
    TBone* bones;
    float (*matrices)[4][4];
    float leftFootReach, rightFootReach;
    uint32_t rotMask[kMaskWords];
    uint32_t transMask[kMaskWords];
    TBoneWorld* world;
    TIKSkeletonS* ik;
    uint16_t mirror[kMaxBones];
    uint8_t leftHanded;
    TDynamicChainS* chains[kNumDynChains];
    float chainSettings[6];
    float boneScale[kModifierBones][3];
    float boneLengthScale[kModifierBones];
    float boneOffset[kModifierBones][3];
    float boneRotMod[kModifierBones][4];
    float hunchTarget, hunchAmount;
    float spare[4];
    float elbowsOut;
    // The attached skin: its model word (only tested for non-zero), inverse-bind matrices, output
    // skinning matrices and number of skinned bones.
    uint32_t skinModelWord;
    float (*invBindMatrices)[4][4];
    float (*skinMatrices)[4][4];
    int32_t numSkinnedBones;
    uint8_t modifiersChanged;
};

// Bone index of each ReferencedBoneID in the skeleton loaded last with lookup on, or -1.
extern int16_t gBoneIDMap2SkelIndex[kNumReferencedBones];

struct BoneIDName {
    int32_t id;
    const char* name;
};
extern const BoneIDName sBoneIDNameMap[kNumReferencedBones];
extern const char* const gClubBoneName[5];
extern const char* const gClubBreakBoneName[5];
extern const char* const gClubHeadBoneName[5];
extern const char* const gClubHeadBoneName_Alternate[5];
extern const ReferencedBoneID sRightToLeftConversions[64][2];
struct FingerMapRow {
    ReferencedBoneID a, b, target;
    float weight;
};
extern const FingerMapRow sFingerMap[12];
extern const ReferencedBoneID gPantChainIDs[6];
extern const ReferencedBoneID gShirtChainIDs[6];

// The skeleton's bone of a named bone, or -1 when the map has none or names a bone the skeleton does
// not have (the map describes the last golfer loaded; a prop may have fewer bones).
int32_t SKEL_BoneIndex(const TSkeleton* skel, int32_t id);
// The same, mirrored for a left-handed skeleton.
int32_t SKEL_MirroredBoneIndex(const TSkeleton* skel, int32_t id);

// Builds a skeleton from an image of `size` bytes. `extra` >= 0 adds that many bones; a negative value
// asks for a total of -extra bones. Null (with a diagnostic) for an image shorter than its bones, more
// than 170 bones, a parent not below its bone, no bone at all, or no memory.
TSkeleton* SKEL_LoadFromMem(const char* image, uint32_t size, signed char extra, TIKInitS* ik,
                            unsigned char leftHanded, unsigned char lookup);
// A deep copy of src in the current character's memory; out is null when a copy fails.
void SKEL_InitFromSkel(TSkeleton*& out, TSkeleton* src);
void SKEL_Free(TSkeleton* skel);
void SKEL_GenerateBoneLookupTable(TSkeleton* skel);
void SKEL_GenerateLeftHandedTable(TSkeleton* skel);

void SKEL_UpdateState(TSkeleton* skel, TSkeletonState* state, unsigned char transform,
                      unsigned char applyLengthScale, int firstBone, int lastBone, float weight,
                      TSkeletonState* from);
void SKEL_CopyBoneQT(TSkeleton* skel, TSkeletonState* state, int32_t a, int32_t b, int32_t target,
                     uint32_t* writtenSet, float weight);
void SKEL_TransformBones(TSkeleton* skel, uint32_t* dirty, const uint32_t* exclusion, unsigned char);
bool SKEL_GetScaledBoneToWorldMatrixForBone(TSkeleton* skel, const float* parentWorldRot, int32_t bone,
                                            float out[4][4], unsigned char useIK);
void SKEL_BlendStates(float weight, int32_t firstBone, int32_t count, const TSkeletonState* a,
                      const TSkeletonState* b, TSkeletonState* out);
void SKEL_ApplyBoneRotate(TSkeleton* skel, TSkeletonState* state, int32_t bone, float degrees,
                          uint32_t axisFlags);
void SKEL_SetClubTestPoint(TCharacter* character);

// The skeleton's memory class and alignment: class 1, 64 bytes. Null when there is no room.
void* Anim_Alloc(uint32_t size);
void Anim_Free(void* block);
