// The skeleton: loading the image, named bones, the mirror table, poses into bones, the transform.
#include "anim/Skeleton.h"

#include <cmath>
#include <cstring>

#include "anim/DynChain.h"
#include "anim/SkeletonIK.h"
#include "character/Character.h"
#include "core/ByteSwap.h"
#include "core/GolfAllocator.h"
#include "core/Quat.h"
#include "core/UVecFltGC.h"
#include "core/mat44flt.h"
#include "game/GamePlayerManager.h"
#include "platform/base/Diag.h"

// Turns a byte-swapped bone image into a skeleton and carries poses through it. Loading fills the
// bones, then the id-to-index map, then the mirror table built from that map, then modifiers, IK
// and a first transform, and last the secondary-motion chains. At run time, animation states are
// blended and written into local bone rotations and translations, and one pass from parent to
// child turns those into world placements, bone matrices and skin matrices. The id map is one
// global, refilled by a load, so lookups by id describe the skeleton loaded last.
int16_t gBoneIDMap2SkelIndex[kNumReferencedBones];

// The id in a row equals its position, and the map is indexed by that id. Names are matched whole
// through their hashes, so irregular spellings such as IG_LSvF must stay exactly as the bone data
// has them.
const BoneIDName sBoneIDNameMap[kNumReferencedBones] = {
    {0, "IG_rig"}, {1, "IG_Root"}, {2, "IG_Hips"}, {3, "IG_driver"}, {4, "IG_driver_Break"},
    {5, "IG_driver_head"}, {6, "IG_Head"}, {7, "IG_Golfball"}, {8, "IG_BsSpine"}, {9, "IG_LoSpine"},
    {10, "IG_MidSpine"}, {11, "IG_UpSpine"}, {12, "IG_RClav"}, {13, "IG_LClav"}, {14, "IG_RKnee"},
    {15, "IG_LKnee"}, {16, "IG_RHand"}, {17, "IG_RArm"}, {18, "IG_LArm"}, {19, "IG_LHand"},
    {20, "IG_Face"}, {21, "IG_LElbow"}, {22, "IG_RElbow"}, {23, "IG_LLeg"}, {24, "IG_RLeg"},
    {25, "IG_LFoot"}, {26, "IG_RFoot"}, {27, "IG_LToe"}, {28, "IG_RToe"}, {29, "IG_RIndex2"},
    {30, "IG_LArmTwst"}, {31, "IG_RArmTwst"}, {32, "IG_LBreast"}, {33, "IG_RBreast"}, {34, "IG_LPec"},
    {35, "IG_RPec"}, {36, "IG_tail5"}, {37, "IG_LSvF"}, {38, "IG_LSlvH"}, {39, "IG_RSlvF"},
    {40, "IG_RSlvH"}, {41, "IG_RPntO3"}, {42, "IG_RPntF1"}, {43, "IG_LPntF1"}, {44, "IG_LPntO3"},
    {45, "IG_RPntH1"}, {46, "IG_RPntO1"}, {47, "IG_LPntH1"}, {48, "IG_LPntO1"}, {49, "IG_L4armTwst"},
    {50, "IG_R4armTwst"}, {51, "IG_LIndex1"}, {52, "IG_RIndex1"}, {53, "IG_LIndex2"}, {54, "IG_LIndex3"},
    {55, "IG_RIndex3"}, {56, "IG_LThumb1"}, {57, "IG_RThumb1"}, {58, "IG_LThumb2"}, {59, "IG_RThumb2"},
    {60, "IG_LThumb3"}, {61, "IG_RThumb3"}, {62, "IG_RRing1"}, {63, "IG_LRing1"}, {64, "IG_RRing2"},
    {65, "IG_LRing2"}, {66, "IG_RRing3"}, {67, "IG_LRing3"}, {68, "IG_RSlvB"}, {69, "IG_LSlvB"},
    {70, "IG_LLegTwist"}, {71, "IG_RLegTwist"}, {72, "IG_Stomach"}, {73, "IG_tail1"}, {74, "IG_RMiddle1"},
    {75, "IG_RMiddle2"}, {76, "IG_RMiddle3"}, {77, "IG_LMiddle1"}, {78, "IG_LMiddle2"},
    {79, "IG_LMiddle3"}, {80, "IG_RPinky1"}, {81, "IG_RPinky2"}, {82, "IG_RPinky3"}, {83, "IG_LPinky1"},
    {84, "IG_LPinky2"}, {85, "IG_LPinky3"}, {86, "IG_Prop"}, {87, "IG_Mouth"}, {88, "IG_Mouth_BM"},
    {89, "IG_Hat"}, {90, "IG_Strap1"}, {91, "IG_EyeBag_R"}, {92, "IG_AdamsApple_M"}, {93, "IG_Skull"},
    {94, "IG_tail4"}, {95, "IG_tail3"}, {96, "IG_tail2"}, {97, "IG_Nostril_L"}, {98, "IG_Nostril_R"},
    {99, "IG_Nose_M"}, {100, "IG_Nose"}, {101, "IG_Lip_TM"}, {102, "IG_Lip_TL"}, {103, "IG_Lip_TR"},
    {104, "IG_Cheek_L1"}, {105, "IG_Cheek_L2"}, {106, "IG_LCheek"}, {107, "IG_Cheek_R1"},
    {108, "IG_Cheek_R2"}, {109, "IG_RCheek"}, {110, "IG_LEye"}, {111, "IG_REye"}, {112, "IG_LaughLine_L2"},
    {113, "IG_LaughLine_R2"}, {114, "IG_LaughLine_L3"}, {115, "IG_LaughLine_R3"}, {116, "IG_LaughLine_L1"},
    {117, "IG_LaughLine_R1"}, {118, "IG_Lip_BM"}, {119, "IG_Lip_BL"}, {120, "IG_Lip_BR"},
    {121, "IG_Lip_L"}, {122, "IG_Lip_R"}, {123, "IG_Chin_TM"}, {124, "IG_Chin_BM"}, {125, "IG_ChinTip"},
    {126, "IG_Chin_L"}, {127, "IG_Chin_R"}, {128, "IG_Chin"}, {129, "IG_Cheek_L3"}, {130, "IG_LJaw"},
    {131, "IG_Cheek_R3"}, {132, "IG_RJaw"}, {133, "IG_Jaw"}, {134, "IG_Brow_M"}, {135, "IG_Brow_L1"},
    {136, "IG_Brow_L2"}, {137, "IG_Brow_L3"}, {138, "IG_Brow_R1"}, {139, "IG_Brow_R2"},
    {140, "IG_Brow_R3"}, {141, "IG_EyeBag_L"}, {142, "IG_MidNeck"}, {143, "IG_Neck"}, {144, "IG_RPntF3"},
    {145, "IG_RPntF2"}, {146, "IG_RHPntH3"}, {147, "IG_RPntH2"}, {148, "IG_RPntO2"}, {149, "IG_LPntF3"},
    {150, "IG_LPntF2"}, {151, "IG_LPntH3"}, {152, "IG_LPntH2"}, {153, "IG_LPntO2"}, {154, "IG_LArm_hfwy"},
    {155, "IG_LElbow_hfwy"}, {156, "IG_LHand_hfwy"}, {157, "IG_LLeg_hfwy"}, {158, "IG_LKnee_hfwy"},
    {159, "IG_LFoot_hfwy"}, {160, "IG_RArm_hfwy"}, {161, "IG_RElbow_hfwy"}, {162, "IG_RHand_hfwy"},
    {163, "IG_RLeg_hfwy"}, {164, "IG_RKnee_hfwy"}, {165, "IG_RFoot_hfwy"},
};

// The names in these four lists all resolve to the three ids IG_driver, IG_driver_Break and
// IG_driver_head, so later code asks for the same ids whichever club the skeleton carries.
const char* const gClubBoneName[5] = {"ig_driver", "ig_putter", "ig_iron3", "ig_iron7", "ig_wedge"};
const char* const gClubBreakBoneName[5] = {"ig_driver_break", "ig_putter_break", "ig_iron3_break",
                                           "ig_iron7_break", "ig_wedge_break"};
const char* const gClubHeadBoneName[5] = {"ig_driver_head", "ig_putter_head", "ig_iron3_head", "ig_iron7_head",
                                          "ig_wedge_head"};
const char* const gClubHeadBoneName_Alternate[5] = {"ig_driver_clubhe", "ig_putter_clubhe", "ig_iron3_clubhea",
                                                    "ig_iron7_clubhea", "ig_wedge_clubhea"};

// Despite the name, a pair appears in both directions: 32 left/right pairs make the 64 rows. Both
// rows are needed, because the mirror table is written for the first id of a row and not for the
// second.
const ReferencedBoneID sRightToLeftConversions[64][2] = {
    {IG_LClav, IG_RClav}, {IG_LArm, IG_RArm}, {IG_LArmTwst, IG_RArmTwst}, {IG_LElbow, IG_RElbow},
    {IG_L4armTwst, IG_R4armTwst}, {IG_LHand, IG_RHand}, {IG_LRing1, IG_RRing1}, {IG_LRing2, IG_RRing2},
    {IG_LRing3, IG_RRing3}, {IG_LIndex1, IG_RIndex1}, {IG_LIndex2, IG_RIndex2}, {IG_LIndex3, IG_RIndex3},
    {IG_LThumb1, IG_RThumb1}, {IG_LThumb2, IG_RThumb2}, {IG_LThumb3, IG_RThumb3},
    {IG_RClav, IG_LClav}, {IG_RArm, IG_LArm}, {IG_RArmTwst, IG_LArmTwst}, {IG_RElbow, IG_LElbow},
    {IG_R4armTwst, IG_L4armTwst}, {IG_RHand, IG_LHand}, {IG_RRing1, IG_LRing1}, {IG_RRing2, IG_LRing2},
    {IG_RRing3, IG_LRing3}, {IG_RIndex1, IG_LIndex1}, {IG_RIndex2, IG_LIndex2}, {IG_RIndex3, IG_LIndex3},
    {IG_RThumb1, IG_LThumb1}, {IG_RThumb2, IG_LThumb2}, {IG_RThumb3, IG_LThumb3},
    {IG_LLeg, IG_RLeg}, {IG_LLegTwist, IG_RLegTwist}, {IG_LKnee, IG_RKnee}, {IG_LFoot, IG_RFoot},
    {IG_LToe, IG_RToe},
    {IG_RLeg, IG_LLeg}, {IG_RLegTwist, IG_LLegTwist}, {IG_RKnee, IG_LKnee}, {IG_RFoot, IG_LFoot},
    {IG_RToe, IG_LToe},
    {IG_RMiddle1, IG_LMiddle1}, {IG_RMiddle2, IG_LMiddle2}, {IG_RMiddle3, IG_LMiddle3},
    {IG_LMiddle1, IG_RMiddle1}, {IG_LMiddle2, IG_RMiddle2}, {IG_LMiddle3, IG_RMiddle3},
    {IG_RPinky1, IG_LPinky1}, {IG_RPinky2, IG_LPinky2}, {IG_RPinky3, IG_LPinky3},
    {IG_LPinky1, IG_RPinky1}, {IG_LPinky2, IG_RPinky2}, {IG_LPinky3, IG_RPinky3},
    {IG_LArm_hfwy, IG_RArm_hfwy}, {IG_LElbow_hfwy, IG_RElbow_hfwy}, {IG_LHand_hfwy, IG_RHand_hfwy},
    {IG_LLeg_hfwy, IG_RLeg_hfwy}, {IG_LKnee_hfwy, IG_RKnee_hfwy}, {IG_LFoot_hfwy, IG_RFoot_hfwy},
    {IG_RArm_hfwy, IG_LArm_hfwy}, {IG_RElbow_hfwy, IG_LElbow_hfwy}, {IG_RHand_hfwy, IG_LHand_hfwy},
    {IG_RLeg_hfwy, IG_LLeg_hfwy}, {IG_RKnee_hfwy, IG_LKnee_hfwy}, {IG_RFoot_hfwy, IG_LFoot_hfwy},
};

// The columns are source a, source b, target and weight. A weight of 0.3 puts a middle finger
// joint 30% of the way from the ring joint to the index joint. The pinky rows name the ring joint
// twice, so the pinky simply takes the ring's rotation. No target is a source in another row, so
// the row order does not matter.
const FingerMapRow sFingerMap[12] = {
    {IG_LIndex1, IG_LRing1, IG_LMiddle1, 0.3f}, {IG_LIndex2, IG_LRing2, IG_LMiddle2, 0.3f},
    {IG_LIndex3, IG_LRing3, IG_LMiddle3, 0.3f}, {IG_RIndex1, IG_RRing1, IG_RMiddle1, 0.3f},
    {IG_RIndex2, IG_RRing2, IG_RMiddle2, 0.3f}, {IG_RIndex3, IG_RRing3, IG_RMiddle3, 0.3f},
    {IG_LRing1, IG_LRing1, IG_LPinky1, 0.5f},   {IG_LRing2, IG_LRing2, IG_LPinky2, 0.5f},
    {IG_LRing3, IG_LRing3, IG_LPinky3, 0.5f},   {IG_RRing1, IG_RRing1, IG_RPinky1, 0.5f},
    {IG_RRing2, IG_RRing2, IG_RPinky2, 0.5f},   {IG_RRing3, IG_RRing3, IG_RPinky3, 0.5f},
};

// An entry's position here is passed to DynChain_Create as the chain's index, so reordering the
// list changes which index a bone's chain gets.
const ReferencedBoneID gPantChainIDs[6] = {IG_RPntH1, IG_RPntF1, IG_RPntO1, IG_LPntH1, IG_LPntF1, IG_LPntO1};
const ReferencedBoneID gShirtChainIDs[6] = {IG_RSlvB, IG_RSlvF, IG_RSlvH, IG_LSlvB, IG_LSvF, IG_LSlvH};

namespace {

constexpr float kFltMax = 3.4028235e38f;

void SetIdentity(float* q) {
    q[0] = q[1] = q[2] = 0.0f;
    q[3] = 1.0f;
}

void Set4(float* d, float x, float y, float z, float w) {
    d[0] = x;
    d[1] = y;
    d[2] = z;
    d[3] = w;
}

// |v| over x, y, z with the squared length limited before the square root.
float Len3(const float* v) {
    float s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (s > kFltMax) s = kFltMax;
    return std::sqrt(s);
}

// Gives a pure rotation: row 3, where this code keeps translation, is cleared. The quaternion goes
// through a local copy, which keeps the caller's values untouched.
void RotMatrix(const float* q, float M[4][4]) {
    float c[4] = {q[0], q[1], q[2], q[3]};
    Quat_QuatToMatrix(c, M);
    M[3][0] = M[3][1] = M[3][2] = 0.0f;
    M[3][3] = 1.0f;
}

void Diag(float M[4][4], float x, float y, float z) {
    std::memset(M, 0, sizeof(float) * 16);
    M[0][0] = x;
    M[1][1] = y;
    M[2][2] = z;
    M[3][3] = 1.0f;
}

// out = B . A (apply B, then A), through the list product.
void MulList(const float A[4][4], const float B[4][4], float out[4][4]) {
    // The product goes to a temporary because callers pass the same matrix as input and output, as
    // in MulList(out, S, out).
    float t[4][4];
    UVecFltGC_mat44fltMultiplyList(A, B, t, 4);
    std::memcpy(out, t, sizeof t);
}

// Skinning needs all four parts. The count test also lets the transform skin bone 0 without
// checking the count again.
bool SkinLinkComplete(const TSkeleton* s) {
    return s->skinModelWord != 0 && s->invBindMatrices && s->skinMatrices && s->numSkinnedBones > 0;
}

bool NameIs(const HashString& name, const char* text) {
    HashString h;
    h.Set(text);
    return name.IsEquals(h);
}

}  // namespace

void* Anim_Alloc(uint32_t size) {
    // The alignment pair holds a pointer to this one, so cls has to stay alive until Alloc
    // returns.
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    return gGolfAllocator.Alloc(size, QV::TagValuePair(QV::kTagAlignment, 64, &cls));
}

void Anim_Free(void* block) {
    if (block) gGolfAllocator.Free(block, 0);
}

// Returns -1 for a null skeleton, an id out of range or a bone that is not present. The check
// against numBones matters because the map is global and may have been filled from a skeleton with
// more bones than this one.
int32_t SKEL_BoneIndex(const TSkeleton* skel, int32_t id) {
    if (!skel || id < 0 || id >= kNumReferencedBones) return -1;
    const int32_t b = gBoneIDMap2SkelIndex[id];
    return (b >= 0 && b < skel->numBones) ? b : -1;
}

// Gives the opposite side's bone on a left-handed skeleton. Bones without a left/right pair, such
// as the club, map to themselves.
int32_t SKEL_MirroredBoneIndex(const TSkeleton* skel, int32_t id) {
    const int32_t b = SKEL_BoneIndex(skel, id);
    if (b < 0 || !skel->leftHanded) return b;
    return skel->mirror[b];
}

// Returns null on failure, after releasing whatever was built. A non-negative extra adds that many
// bones; a negative one is a minimum total. With 50 bones in the image, extra 10 gives 60, -60
// also gives 60, and -40 adds none.
TSkeleton* SKEL_LoadFromMem(const char* image, uint32_t size, signed char extra, TIKInitS* ik,
                            unsigned char leftHanded, unsigned char lookup) {
    if (!image || size < kSkeletonHeadSize) {
        Diag_Printf("skeleton: the image is shorter than its 12-byte head (%u bytes)", size);
        return nullptr;
    }
    static const ByteSwapDesc kHead[] = {{4, 4}, {4, 4}, {4, 4}};
    struct {
        uint32_t n;
        float right, left;
    } head;
    char* cursor = const_cast<char*>(image);
    BYTESWAP_SwapRecord(&cursor, reinterpret_cast<char*>(&head), kHead, 3);
    // Computed in 64 bits so that a huge bone count cannot wrap round and pass the size test. Once
    // it has passed, the count is small enough for the cast to int32_t below.
    const uint64_t need = kSkeletonHeadSize + uint64_t(head.n) * kSkeletonBoneRecordSize;
    if (need > size) {
        Diag_Printf("skeleton: %u bones need %llu bytes; the image has %u", head.n,
                    static_cast<unsigned long long>(need), size);
        return nullptr;
    }
    const int32_t n = static_cast<int32_t>(head.n);
    int32_t add = extra >= 0 ? extra : (-extra > n ? -extra - n : 0);
    if (n + add > kMaxBones || n + add == 0) {
        Diag_Printf("skeleton: %d bones (%d in the image, %d extra) is outside 1 to %d", n + add, n, add,
                    kMaxBones);
        return nullptr;
    }
    const int32_t total = n + add;

    auto* s = static_cast<TSkeleton*>(Anim_Alloc(sizeof(TSkeleton)));
    if (!s) {
        Diag_Printf("skeleton: no memory for the skeleton record");
        return nullptr;
    }
    // Zeroing makes the pointers that are not yet set null, which lets SKEL_Free take a partly
    // built skeleton from the failure paths below.
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->bones = static_cast<TBone*>(Anim_Alloc(sizeof(TBone) * total));
    s->matrices = static_cast<float(*)[4][4]>(Anim_Alloc(64 * total));
    s->world = static_cast<TBoneWorld*>(Anim_Alloc(sizeof(TBoneWorld) * total));
    if (!s->bones || !s->matrices || !s->world) {
        Diag_Printf("skeleton: no memory for %d bones", total);
        SKEL_Free(s);
        return nullptr;
    }
    std::memset(static_cast<void*>(s->bones), 0, sizeof(TBone) * total);
    std::memset(s->matrices, 0, 64 * total);
    std::memset(s->world, 0, sizeof(TBoneWorld) * total);
    s->rightFootReach = head.right;
    s->leftFootReach = head.left;

    static const ByteSwapDesc kBone[] = {{16, 1}, {2, 2}, {16, 4}};
    for (int32_t i = 0; i < n; ++i) {
        struct {
            char name[16];
            uint16_t parent;
            float trans[4];
        } rec;
        // The record is packed: 16 bytes of name, 2 of parent, then 16 of translation starting at
        // byte 18. In the struct above, padding moves the floats to offset 20, so the fields are
        // copied out one by one.
        char raw[kSkeletonBoneRecordSize];
        BYTESWAP_SwapRecord(&cursor, raw, kBone, 3);
        std::memcpy(rec.name, raw, 16);
        std::memcpy(&rec.parent, raw + 16, 2);
        std::memcpy(rec.trans, raw + 18, 16);
        // The transform makes one pass in index order and reads the parent's finished world
        // placement, so a parent must have a lower index than its child. Bone 0 is exempt and
        // becomes its own parent.
        if (i > 0 && rec.parent >= i) {
            Diag_Printf("skeleton: bone %d names parent %u, which is not below it", i, rec.parent);
            SKEL_Free(s);
            return nullptr;
        }
        TBone& b = s->bones[i];
        b.name.Set(rec.name, 16);
        b.parent = static_cast<int16_t>(i == 0 ? 0 : rec.parent);
        std::memcpy(b.localTrans, rec.trans, 16);
    }
    // The added bones hang from bone 0 with no offset, under a placeholder name, until other code
    // gives them a use.
    for (int32_t i = n; i < total; ++i) {
        TBone& b = s->bones[i];
        b.name.Set("Unknown");
        b.parent = 0;
        Set4(b.localTrans, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    s->numBones = total;
    for (int32_t i = 0; i < total; ++i) SetIdentity(s->bones[i].localRot);
    std::memset(s->rotMask, 0xFF, sizeof s->rotMask);
    std::memset(s->transMask, 0xFF, sizeof s->transMask);
    s->leftHanded = leftHanded;

    // Clearing comes before the lookup because SKEL_GenerateBoneLookupTable writes just the ids it
    // finds. Without it, ids from the previously loaded skeleton would remain. When lookup is 0
    // the map stays at -1, so the mirror table maps bones to themselves and the lookups below find
    // nothing.
    for (int16_t& e : gBoneIDMap2SkelIndex) e = -1;
    if (lookup) {
        SKEL_GenerateBoneLookupTable(s);
        const int32_t ball = SKEL_BoneIndex(s, IG_Golfball);
        if (ball >= 0) {
            // The ball is detached from its parent in the image and placed at bone 0 with no
            // offset, so its position comes from the animation's translation alone.
            s->bones[ball].parent = 0;
            Set4(s->bones[ball].localTrans, 0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    // Needs the id map and numBones to be set already, since it finds its bones through
    // SKEL_BoneIndex.
    SKEL_GenerateLeftHandedTable(s);
    // Modifiers first: the IK skeleton's bind pose and the transform read them.
    for (int32_t i = 0; i < kModifierBones; ++i) {
        s->boneScale[i][0] = s->boneScale[i][1] = s->boneScale[i][2] = 1.0f;
        s->boneLengthScale[i] = 1.0f;
        s->boneOffset[i][0] = s->boneOffset[i][1] = s->boneOffset[i][2] = 0.0f;
        SetIdentity(s->boneRotMod[i]);
    }
    if (ik) {
        s->ik = SKEL_CreateIKSkeleton(s, ik);
        if (!s->ik) {
            Diag_Printf("skeleton: no memory for the IK skeleton");
            SKEL_Free(s);
            return nullptr;
        }
    }
    s->modifiersChanged = 0;
    s->hunchAmount = 0.0f;
    for (float& v : s->spare) v = 0.0f;
    s->elbowsOut = 0.0f;
    // All bits set means that no bone is skipped, so world placements and matrices are filled
    // before the chains are created.
    uint32_t dirty[kMaskWords];
    std::memset(dirty, 0xFF, sizeof dirty);
    SKEL_TransformBones(s, dirty, nullptr, 0);

    struct {
        int32_t id, type, index;
    } chains[16] = {{IG_tail1, kDynChain_PonyTail, 0}, {IG_RBreast, kDynChain_Chest, 0},
                    {IG_LBreast, kDynChain_Chest, 1},  {IG_Stomach, kDynChain_Belly, 1}};
    // Slots 4 to 9 take the pant chains and 10 to 15 the sleeve chains, after the four listed
    // above. For example, k = 2 fills slot 6 with IG_RPntO1 and slot 12 with IG_RSlvH.
    for (int32_t k = 0; k < 6; ++k) {
        chains[4 + k] = {gPantChainIDs[k], kDynChain_Pants, k};
        chains[10 + k] = {gShirtChainIDs[k], kDynChain_Sleeve, k};
    }
    for (int32_t c = 0; c < kNumDynChains; ++c) {
        const int32_t bone = SKEL_BoneIndex(s, chains[c].id);
        s->chains[c] = DynChain_Create(s, bone, chains[c].type, chains[c].index);
        // A missing bone is normal, and its slot may stay null. A null chain for a bone that does
        // exist is treated as running out of memory.
        if (bone >= 0 && !s->chains[c]) {
            Diag_Printf("skeleton: no memory for secondary-motion chain %d", c);
            SKEL_Free(s);
            return nullptr;
        }
    }
    s->skinModelWord = 0;
    s->skinMatrices = nullptr;
    return s;
}

// Adds to the map without clearing it, so the caller must reset it first. If two bones resolve to
// the same id, the later one wins, because its index overwrites the earlier.
void SKEL_GenerateBoneLookupTable(TSkeleton* skel) {
    if (!skel) return;
    for (int32_t i = 0; i < skel->numBones; ++i) {
        const HashString& name = skel->bones[i].name;
        bool found = false;
        for (const BoneIDName& e : sBoneIDNameMap) {
            if (NameIs(name, e.name)) {
                gBoneIDMap2SkelIndex[e.id] = static_cast<int16_t>(i);
                found = true;
                break;
            }
        }
        if (found) continue;
        // Reached when the bone is not in the main table. A bone named ig_putter, for instance, is
        // stored under IG_driver, and ig_putter_head or ig_putter_clubhe under IG_driver_head.
        for (int32_t k = 0; k < 5; ++k) {
            if (NameIs(name, gClubBoneName[k])) gBoneIDMap2SkelIndex[IG_driver] = static_cast<int16_t>(i);
            if (NameIs(name, gClubBreakBoneName[k]))
                gBoneIDMap2SkelIndex[IG_driver_Break] = static_cast<int16_t>(i);
            if (NameIs(name, gClubHeadBoneName[k]))
                gBoneIDMap2SkelIndex[IG_driver_head] = static_cast<int16_t>(i);
            if (NameIs(name, gClubHeadBoneName_Alternate[k]))
                gBoneIDMap2SkelIndex[IG_driver_head] = static_cast<int16_t>(i);
        }
    }
}

void SKEL_GenerateLeftHandedTable(TSkeleton* skel) {
    if (!skel) return;
    // Starting from the identity means that unpaired bones, and pairs with one side absent, mirror
    // to themselves. Callers can therefore index the table without a test.
    for (int32_t i = 0; i < kMaxBones; ++i) skel->mirror[i] = static_cast<uint16_t>(i);
    for (const auto& pair : sRightToLeftConversions) {
        const int32_t a = SKEL_BoneIndex(skel, pair[0]);
        const int32_t b = SKEL_BoneIndex(skel, pair[1]);
        if (a >= 0 && b >= 0) skel->mirror[a] = static_cast<uint16_t>(b);
    }
}

// The record goes last because the other pointers are read from it. The skin and inverse bind
// matrices are not released here; they do not belong to the skeleton.
void SKEL_Free(TSkeleton* skel) {
    if (!skel) return;
    Anim_Free(skel->bones);
    Anim_Free(skel->matrices);
    Anim_Free(skel->world);
    for (TDynamicChainS*& c : skel->chains) {
        DynChain_Free(c);
        c = nullptr;
    }
    SKEL_FreeIKSkeleton(skel->ik);
    Anim_Free(skel);
}

// Makes a copy in the character's memory. The duplicated record starts out with src's pointers, so
// bones, matrices, world data, IK and chains are each replaced by their own copies. The skin
// pointers are not replaced and stay shared with src. out is assigned at the very end, so it is
// null after any failure.
void SKEL_InitFromSkel(TSkeleton*& out, TSkeleton* src) {
    out = nullptr;
    if (!src) return;
    auto* s = static_cast<TSkeleton*>(Character_DuplicateMemory(src, 64));
    if (!s) return;
    s->bones = static_cast<TBone*>(Character_DuplicateMemory(src->bones, 64));
    s->matrices = static_cast<float(*)[4][4]>(Character_DuplicateMemory(src->matrices, 64));
    s->world = static_cast<TBoneWorld*>(Character_DuplicateMemory(src->world, 64));
    if (!s->bones || !s->matrices || !s->world) {
        Diag_Printf("skeleton: the copy does not fit the character's memory");
        return;
    }
    if (src->ik) {
        s->ik = SKEL_CopyIKSkeleton(src->ik, src->numBones);
        if (!s->ik) {
            Diag_Printf("skeleton: the IK skeleton's copy does not fit the character's memory");
            return;
        }
    }
    for (int32_t c = 0; c < kNumDynChains; ++c) {
        if (!src->chains[c]) continue;
        s->chains[c] = DynChain_Copy(src->chains[c]);
        if (!s->chains[c]) {
            Diag_Printf("skeleton: chain %d's copy does not fit the character's memory", c);
            return;
        }
    }
    out = s;
}

// Moves the bones' local pose towards state by weight: 1 gives the state itself and 0 keeps the
// starting pose. The starting pose is from when given, otherwise what the bones hold now. A
// negative firstBone or lastBone means the start or end of the skeleton.
void SKEL_UpdateState(TSkeleton* skel, TSkeletonState* state, unsigned char transform,
                      unsigned char applyLengthScale, int firstBone, int lastBone, float weight,
                      TSkeletonState* from) {
    if (!skel || !state) return;
    // The loop works from copies because the left-handed branch sets bits in state->rotWritten as
    // it goes. If bone 5 mirrors to 9, writing 5 sets bit 9, and reading the live set would then
    // treat 9 as animated too.
    uint32_t R[kStateSetWords], T[kStateSetWords];
    for (int32_t w = 0; w < kStateSetWords; ++w) {
        R[w] = state->rotWritten[w];
        T[w] = state->transWritten[w] | state->forcedTrans[w];
    }
    const int32_t top = (skel->numBones < kStateBones ? skel->numBones : kStateBones) - 1;
    const int32_t first = firstBone < 0 ? 0 : firstBone;
    int32_t last = lastBone < 0 ? top : lastBone;
    if (last > top) last = top;
    const float u = 1.0f - weight;
    for (int32_t i = first; i <= last; ++i) {
        if (Bit_Test(R, i)) {
            // On a left-handed skeleton the rotation animated for bone i lands on its opposite.
            // Translations further down stay on bone i; the transform handles their handedness by
            // negating z for a few bones.
            const int32_t j = skel->leftHanded ? skel->mirror[i] : i;
            float* local = skel->bones[j].localRot;
            if (from) std::memcpy(local, from->bones[i].rot, 16);
            Quat_Slerp(state->bones[i].rot, local, u);
            if (skel->leftHanded) Bit_Set(state->rotWritten, j);
        }
        if (Bit_Test(T, i)) {
            float* local = skel->bones[i].localTrans;
            if (from) std::memcpy(local, from->bones[i].trans, 16);
            const float* st = state->bones[i].trans;
            // With weight 0.25, u is 0.75: a state value of 2 and a current value of 6 give 2 + 4
            // * 0.75 = 5.
            for (int32_t k = 0; k < 4; ++k) local[k] = st[k] + (local[k] - st[k]) * u;
            if (applyLengthScale)
                for (int32_t k = 0; k < 3; ++k) local[k] *= skel->boneLengthScale[i];
        }
    }
    // Read again so that the finger rows also see the mirrored bones marked in the loop.
    std::memcpy(R, state->rotWritten, sizeof R);
    for (const FingerMapRow& row : sFingerMap) SKEL_CopyBoneQT(skel, state, row.a, row.b, row.target, R, row.weight);
    if (transform) {
        uint32_t dirty[kMaskWords];
        std::memset(dirty, 0xFF, sizeof dirty);
        SKEL_TransformBones(skel, dirty, nullptr, 0);
    }
    // Forced translations stay pending through calls without length scaling and are dropped after
    // the first call that applies it.
    if (applyLengthScale) std::memset(state->forcedTrans, 0, sizeof state->forcedTrans);
}

// Derives a finger joint from two others, given as bone ids and not indices. It does nothing
// unless all three bones exist and at least one source was written. The sources are read from the
// state, so the weight given to SKEL_UpdateState plays no part here.
void SKEL_CopyBoneQT(TSkeleton* skel, TSkeletonState* state, int32_t a, int32_t b, int32_t target,
                     uint32_t* writtenSet, float weight) {
    const int32_t ta = SKEL_BoneIndex(skel, a), tb = SKEL_BoneIndex(skel, b), tt = SKEL_BoneIndex(skel, target);
    if (ta < 0 || tb < 0 || tt < 0 || ta >= kStateBones || tb >= kStateBones) return;
    if (!Bit_Test(writtenSet, ta) && !Bit_Test(writtenSet, tb)) return;
    const int32_t dest = skel->leftHanded ? skel->mirror[tt] : tt;
    float* local = skel->bones[dest].localRot;
    std::memcpy(local, state->bones[ta].rot, 16);
    Quat_Slerp(state->bones[tb].rot, local, weight);
    // Marked in both sets: the caller's working copy, and the state, which then reports the
    // derived joint as written.
    Bit_Set(writtenSet, dest);
    Bit_Set(state->rotWritten, dest);
}

// Builds rotation and scale alone; the caller fills in the translation row afterwards. The parent
// contributes its rotation and not its scale, so a bone's scale does not reach its children's
// matrices. For an index out of range it returns false and leaves out as it was.
bool SKEL_GetScaledBoneToWorldMatrixForBone(TSkeleton* skel, const float* parentWorldRot, int32_t bone,
                                            float out[4][4], unsigned char useIK) {
    if (bone < 0 || bone >= kModifierBones || bone >= skel->numBones) return false;
    float P[4][4], L[4][4], S[4][4];
    RotMatrix(parentWorldRot, P);
    float q[4];
    float* local = skel->bones[bone].localRot;
    // The modifier is applied first, then IK, then the local rotation, then the parent's.
    // SKEL_TransformBones combines them in the same order for the world rotation, and the two must
    // be changed together.
    if (useIK && skel->ik && skel->ik->curRot) {
        float t[4];
        Quat_Multiply(skel->ik->curRot[bone], local, t);
        Quat_Multiply(skel->boneRotMod[bone], t, q);
    } else {
        Quat_Multiply(skel->boneRotMod[bone], local, q);
    }
    RotMatrix(q, L);
    MulList(P, L, out);
    Diag(S, skel->boneScale[bone][0], skel->boneScale[bone][1], skel->boneScale[bone][2]);
    MulList(out, S, out);
    // The flip acts in the bone's own space, before scale and rotation. For the club, a point (1,
    // 2, 3) becomes (1, 2, -3); for the break and head bones it becomes (-1, 2, 3).
    if (skel->leftHanded) {
        float F[4][4];
        if (bone == SKEL_BoneIndex(skel, IG_driver)) {
            Diag(F, 1.0f, 1.0f, -1.0f);
            MulList(out, F, out);
        } else if (bone == SKEL_BoneIndex(skel, IG_driver_Break) || bone == SKEL_BoneIndex(skel, IG_driver_head)) {
            Diag(F, -1.0f, 1.0f, 1.0f);
            MulList(out, F, out);
        }
    }
    return true;
}

// Recomputes the marked bones and everything below them. dirty is also an output: on return it
// includes the descendants that were reached. Excluded bones keep their world position and
// rotation, though their matrices are still rebuilt.
void SKEL_TransformBones(TSkeleton* skel, uint32_t* dirty, const uint32_t* exclusion, unsigned char) {
    if (!skel || !dirty || skel->numBones <= 0) return;
    uint32_t excl[kMaskWords] = {}, ikSet[kMaskWords] = {}, enable[kMaskWords];
    if (exclusion) std::memcpy(excl, exclusion, sizeof excl);
    const TIKSkeletonS* ik = skel->ik;
    // With an IK weight of zero the set stays empty, so all bones follow their plain local
    // rotations.
    if (ik && ik->ikWeight != 0.0f) std::memcpy(ikSet, ik->ikBones, sizeof ikSet);
    for (int32_t w = 0; w < kMaskWords; ++w) enable[w] = skel->rotMask[w] | skel->transMask[w];
    const bool skin = SkinLinkComplete(skel);

    // Bone 0 has no parent, so its local pose is its world pose. Its scale is applied, but its
    // rotation modifier and offset are not.
    if (Bit_Test(dirty, 0)) {
        TBone& b = skel->bones[0];
        TBoneWorld& wp = skel->world[0];
        std::memcpy(wp.rot, b.localRot, 16);
        std::memcpy(wp.pos, b.localTrans, 16);
        float R[4][4], S[4][4];
        RotMatrix(b.localRot, R);
        Diag(S, skel->boneScale[0][0], skel->boneScale[0][1], skel->boneScale[0][2]);
        MulList(R, S, skel->matrices[0]);
        Set4(skel->matrices[0][3], wp.pos[0], wp.pos[1], wp.pos[2], 1.0f);
        if (skin) MulList(skel->matrices[0], skel->invBindMatrices[0], skel->skinMatrices[0]);
    }
    const int32_t root = SKEL_BoneIndex(skel, IG_Root), ball = SKEL_BoneIndex(skel, IG_Golfball),
                  club = SKEL_BoneIndex(skel, IG_driver);
    for (int32_t i = 1; i < skel->numBones; ++i) {
        const int32_t p = skel->bones[i].parent;
        // Parents come first and set their own bit at the end of the loop body, so a single marked
        // bone carries down its whole branch in this one pass.
        if (!Bit_Test(dirty, i) && !Bit_Test(dirty, p)) continue;
        TBone& b = skel->bones[i];
        TBoneWorld& wi = skel->world[i];
        const TBoneWorld& wpar = skel->world[p];
        const bool inIK = Bit_Test(ikSet, i);
        if (!Bit_Test(excl, i) && Bit_Test(enable, i)) {
            if (Bit_Test(skel->transMask, i)) {
                float v[4];
                std::memcpy(v, b.localTrans, 16);
                // Mirrors the root, ball and club positions for a left-handed player by negating z
                // before the parent's rotation is applied.
                if (skel->leftHanded && (i == root || i == ball || i == club)) v[2] = -v[2];
                // The offset is added in the parent's space and then scaled with the translation.
                // A translation of 2, an offset of 0.5 and a parent scale of 2 give 5. This is how
                // a parent's scale moves its children.
                for (int32_t k = 0; k < 3; ++k) v[k] = (v[k] + skel->boneOffset[i][k]) * skel->boneScale[p][k];
                float r[4];
                float pr[4];
                std::memcpy(pr, wpar.rot, 16);
                Quat_RotateVector(pr, v, r);
                for (int32_t k = 0; k < 3; ++k)
                    if (std::fabs(r[k]) < 1.0e-7f) r[k] = 0.0f;
                if (r[0] != 0.0f || r[1] != 0.0f || r[2] != 0.0f) {
                    // Rotating by a quaternion that is not exactly unit length changes the
                    // vector's length, which would build up along a chain of bones. If v is 5 long
                    // and r comes out as 4.9, multiplying by 5 / 4.9 restores the bone length.
                    const float lr = Len3(r), lv = Len3(v);
                    if (lr > 0.0f)
                        for (int32_t k = 0; k < 3; ++k) r[k] = r[k] * (lv / lr);
                }
                for (int32_t k = 0; k < 3; ++k) wi.pos[k] = wpar.pos[k] + r[k];
                wi.pos[3] = 0.0f;
                // The hip correction is added in world space after the rotation, and the bones
                // below inherit it through this position.
                if (i == 1 && ik && ik->hipSwitch != 0.0f)
                    for (int32_t k = 0; k < 3; ++k) wi.pos[k] += ik->appliedHipOffset[k];
            }
            if (Bit_Test(skel->rotMask, i)) {
                float l[4], t[4];
                if (inIK && ik->curRot)
                    Quat_Multiply(ik->curRot[i], b.localRot, l);
                else
                    std::memcpy(l, b.localRot, 16);
                Quat_Multiply(l, wpar.rot, t);
                Quat_Multiply(skel->boneRotMod[i], t, wi.rot);
            }
        }
        SKEL_GetScaledBoneToWorldMatrixForBone(skel, wpar.rot, i, skel->matrices[i], inIK);
        Set4(skel->matrices[i][3], wi.pos[0], wi.pos[1], wi.pos[2], 1.0f);
        // The inverse bind matrix is applied first, taking a vertex into the bone's space, and the
        // bone matrix then places it in the world. Bones past the skinned count have no skin
        // matrix to fill.
        if (skin && i < skel->numSkinnedBones)
            MulList(skel->matrices[i], skel->invBindMatrices[i], skel->skinMatrices[i]);
        Bit_Set(dirty, i);
    }
    // Cleared mask bits last for one transform. Code that wants to hold a bone's rotation or
    // translation back must clear them again before the next call.
    std::memset(skel->rotMask, 0xFF, sizeof skel->rotMask);
    std::memset(skel->transMask, 0xFF, sizeof skel->transMask);
}

// Blends from a at weight 0 to b at weight 1. Only channels present in both inputs are written and
// flagged; for the rest, out keeps its old values with the written bit clear.
void SKEL_BlendStates(float weight, int32_t firstBone, int32_t count, const TSkeletonState* a,
                      const TSkeletonState* b, TSkeletonState* out) {
    if (!a || !b || !out) return;
    std::memset(out->rotWritten, 0, sizeof out->rotWritten);
    std::memset(out->transWritten, 0, sizeof out->transWritten);
    std::memset(out->forcedTrans, 0, sizeof out->forcedTrans);
    const int32_t first = firstBone < 0 ? 0 : firstBone;
    // The end is taken from the unclamped start, so a negative start shortens the range: firstBone
    // -2 with count 5 covers bones 0 to 2. The 64-bit sum cannot overflow for a large count.
    int64_t end = int64_t(firstBone) + count;
    if (end > kStateBones) end = kStateBones;
    for (int32_t i = first; i < end; ++i) {
        if (Bit_Test(a->rotPresent, i) && Bit_Test(b->rotPresent, i)) {
            float* o = out->bones[i].rot;
            float from[4];
            // Taking a copy first preserves a's rotation when out is the same state as a.
            std::memcpy(from, a->bones[i].rot, 16);
            std::memcpy(o, b->bones[i].rot, 16);
            Quat_Slerp(from, o, weight);
            // An all-zero quaternion has no direction to normalise, and dividing by its length
            // would produce NaNs.
            if (o[0] != 0.0f || o[1] != 0.0f || o[2] != 0.0f || o[3] != 0.0f) {
                const float len = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2] + o[3] * o[3]);
                for (int32_t k = 0; k < 4; ++k) o[k] /= len;
            }
            Bit_Set(out->rotWritten, i);
        }
        if (Bit_Test(a->transPresent, i) && Bit_Test(b->transPresent, i)) {
            float* o = out->bones[i].trans;
            for (int32_t k = 0; k < 3; ++k) o[k] = a->bones[i].trans[k] * (1.0f - weight) + b->bones[i].trans[k] * weight;
            o[3] = 0.0f;
            Bit_Set(out->transWritten, i);
        }
    }
}

// Sets the chosen Euler angles of the bone to an absolute value and stores the change as a
// rotation modifier. If the state's heading is 20 degrees and 45 is asked for with flag 0x08, the
// heading becomes 45, not 65. The angles whose flags are clear keep the state's values. The result
// shows at the next transform.
void SKEL_ApplyBoneRotate(TSkeleton* skel, TSkeletonState* state, int32_t bone, float degrees,
                          uint32_t axisFlags) {
    if (!skel || !state || bone < 0 || bone >= skel->numBones || bone >= kStateBones) return;
    const float rad = degrees * 0.017453292f;
    float M[4][4];
    RotMatrix(state->bones[bone].rot, M);
    float heading, pitch, bank;
    mat44flt_ExtractEulerAngles(M, &heading, &pitch, &bank);
    if (axisFlags & 0x08) heading = rad;
    if (axisFlags & 0x20) pitch = rad;
    if (axisFlags & 0x10) bank = rad;
    float E[4][4];
    mat44flt_EulerAngles(heading, pitch, bank, E);
    E[3][0] = E[3][1] = E[3][2] = 0.0f;
    E[3][3] = 1.0f;
    float t[4], inv[4], d[4], m[4];
    Quat_BuildFromMatrix(E, t);
    Quat_Invert(state->bones[bone].rot, inv);
    // d is the target followed by the inverse of the state's rotation. When the transform later
    // applies the bone's local rotation, equal to the state's, the two cancel and the target
    // remains. The product is combined with the existing modifier, so repeated calls accumulate.
    Quat_Multiply(t, inv, d);
    Quat_Multiply(skel->boneRotMod[bone], d, m);
    std::memcpy(skel->boneRotMod[bone], m, 16);
    // Makes sure the next transform recomputes this rotation even if its mask bit had been
    // cleared.
    Bit_Set(skel->rotMask, bone);
}

// Puts test point 4 at a club-specific offset from the club head. It reads world placements, so
// the bones must have been transformed first.
void SKEL_SetClubTestPoint(TCharacter* character) {
    if (!character || !character->skeleton) return;
    TSkeleton* s = character->skeleton;
    const int32_t head = SKEL_MirroredBoneIndex(s, IG_driver_head);
    if (head < 0) return;
    float* point = character->testPoints[4];
    std::memcpy(point, s->world[head].pos, 16);
    static const float kOffsets[6][3] = {{0.0f, 0.1041f, 0.021f},   {0.0f, 0.1041f, 0.0257f},
                                         {0.0f, 0.10343f, 0.0186f}, {0.0f, 0.1055f, 0.017f},
                                         {0.0f, 0.1265f, 0.0268f},  {0.0f, 0.149f, 0.005f}};
    // A club number outside 0 to 5 leaves the offset at zero, which puts the point exactly at the
    // head bone.
    float off[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (character->club >= 0 && character->club < 6)
        for (int32_t k = 0; k < 3; ++k) off[k] = kOffsets[character->club][k];
    // The scale comes from the club bone, not the head. For club 0, a y scale of 2 turns 0.1041
    // into 0.2082. It has to be applied before the rotation, while the offset is still in the
    // bone's own axes.
    const int32_t club = SKEL_BoneIndex(s, IG_driver);
    if (club >= 0)
        for (int32_t k = 0; k < 3; ++k) off[k] *= s->boneScale[club][k];
    float r[4];
    Quat_RotateVector(s->world[head].rot, off, r);
    for (int32_t k = 0; k < 3; ++k) point[k] += r[k];
}
