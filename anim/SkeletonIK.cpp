// Inverse kinematics: chain creation, the CCD solve, the hip adjustments, the per-frame fade and the
// left hand on the grip.
#include "anim/SkeletonIK.h"

#include <cmath>
#include <cstring>

#include "character/CharacterMotion.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "core/Quat.h"
#include "core/UVecFltGC.h"
#include "core/mat44flt.h"
#include "game/GamePlayerManager.h"
#include "platform/base/Diag.h"

// On in a round; the front end switches it off.
unsigned char gsIKEnabled = 1;
// Holds the character being set up. SKEL_InitIKSkeleton sets it before calling
// SKEL_AdjustHipPosition, which receives just a skeleton and chain but must also shift the
// character's test points and feet.
TCharacter* gpCharacter = nullptr;

// Links run from the anchor to the end effector, so the order is significant. The weight is the
// share of the computed turn a link takes in one pass: at 0.25, an error of 0.4 rad turns the hand
// by 0.1 rad. A link of weight 0 is carried along without turning, and lockedAxis -1 locks no
// extra axis.
const TIKLinkParamsS gsMainIKLinkParams[10] = {
    {IG_Root, 0.0f, -1, {0, 0}},     {IG_Hips, 1.0f, -1, {0, 0}},     {IG_BsSpine, 0.75f, -1, {0, 0}},
    {IG_LoSpine, 0.5f, -1, {0, 0}},  {IG_MidSpine, 0.5f, -1, {0, 0}}, {IG_UpSpine, 0.5f, -1, {0, 0}},
    {IG_RClav, 1.0f, -1, {0, 0}},    {IG_RHand, 0.25f, -1, {0, 0}},   {IG_driver, 0.0f, -1, {0, 0}},
    {IG_driver_head, 0.0f, -1, {0, 0}},
};
// Starts at the hips instead of the root and gives them weight 0, so here the hips are the fixed
// anchor and the lowest spine link takes the full turn. One link fewer and half the passes make
// the solve cheaper.
const TIKLinkParamsS gsMainIKLinkParams_SplitScreen[9] = {
    {IG_Hips, 0.0f, -1, {0, 0}},     {IG_BsSpine, 1.0f, -1, {0, 0}}, {IG_LoSpine, 0.5f, -1, {0, 0}},
    {IG_MidSpine, 0.5f, -1, {0, 0}}, {IG_UpSpine, 0.5f, -1, {0, 0}}, {IG_RClav, 1.0f, -1, {0, 0}},
    {IG_RHand, 0.25f, -1, {0, 0}},   {IG_driver, 0.0f, -1, {0, 0}},  {IG_driver_head, 0.0f, -1, {0, 0}},
};
// Just the clavicle and upper arm turn. The elbow and hand have weight 0, so they keep their bend
// and are carried to the new place.
const TIKLinkParamsS gsLeftArmIKLinkParams[5] = {
    {IG_UpSpine, 0.0f, -1, {0, 0}}, {IG_LClav, 0.25f, -1, {0, 0}}, {IG_LArm, 0.5f, -1, {0, 0}},
    {IG_LElbow, 0.0f, -1, {0, 0}},  {IG_LHand, 0.0f, -1, {0, 0}},
};
// Consecutive links need not be parent and child in the skeleton. SKEL_InitIKChain measures the
// relative transform itself when bones are skipped between two links.
const TIKLinkParamsS gsRightArmFullIKLinkParams[7] = {
    {IG_Hips, 0.0f, -1, {0, 0}}, {IG_BsSpine, 0.25f, -1, {0, 0}}, {IG_LoSpine, 0.25f, -1, {0, 0}},
    {IG_RClav, 0.0f, -1, {0, 0}}, {IG_RArm, 0.75f, -1, {0, 0}},   {IG_RElbow, 0.5f, -1, {0, 0}},
    {IG_RHand, 0.0f, -1, {0, 0}},
};
// Each row is links, link count, most passes and the distance at which the solve stops. Position
// matters: the code fetches index 0 as the club chain and index 1 as the left arm.
const TIKChainParamsS gsIKChainParams[3] = {
    {gsMainIKLinkParams, 10, 20, 0.01f},
    {gsLeftArmIKLinkParams, 5, 30, 0.005f},
    {gsRightArmFullIKLinkParams, 7, 20, 0.01f},
};
const TIKChainParamsS gsIKChainParams_SplitScreen[3] = {
    {gsMainIKLinkParams_SplitScreen, 9, 10, 0.01f},
    {gsLeftArmIKLinkParams, 5, 20, 0.01f},
    {gsRightArmFullIKLinkParams, 7, 20, 0.01f},
};
TIKInitS gsIKInit = {gsIKChainParams, 3};
TIKInitS gsIKInit_SplitScreen = {gsIKChainParams_SplitScreen, 3};

namespace {

constexpr float kFltMax = 3.4028235e38f;
const float kIdentity[4] = {0.0f, 0.0f, 0.0f, 1.0f};

void SetIdentity(float* q) { std::memcpy(q, kIdentity, 16); }

// The squared length is capped before the root, so an overflow to infinity becomes a large finite
// length and later divisions do not yield zero or NaN from it.
float Len3(const float* v) {
    float s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (s > kFltMax) s = kFltMax;
    return std::sqrt(s);
}

// A zero quaternion is left as it is, which avoids dividing by zero.
void Normalize4(float* q) {
    const float s = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    if (s <= 0.0f) return;
    const float l = std::sqrt(s);
    for (int32_t k = 0; k < 4; ++k) q[k] /= l;
}

// Both inputs are copied first, so out may be the same array as q or v. Four floats are read from
// v, so a three-float vector must not be passed.
void Rotate(const float* q, const float* v, float* out) {
    float qc[4], vc[4];
    std::memcpy(qc, q, 16);
    std::memcpy(vc, v, 16);
    Quat_RotateVector(qc, vc, out);
}

void Inverse(const float* q, float* out) { Quat_Invert(q, out); }

// Slerp from identity to q by w, normalised.
void FadeFromIdentity(const float* q, float w, float* out) {
    // Quat_Slerp leaves its result in the second operand, which is why q is copied into out first.
    // At w = 0 the result is no turn, at w = 1 it is q; a 40 degree turn at w = 0.25 becomes 10
    // degrees.
    float from[4];
    SetIdentity(from);
    std::memcpy(out, q, 16);
    Quat_Slerp(from, out, w);
    Normalize4(out);
}

bool Usable(const TSkeleton* s) { return s && s->ik && gsIKEnabled; }

// An empty chain is reported as null, just like an index past the end, so callers need one test
// before they use links[0].
TIKChainS* Chain(TSkeleton* s, int32_t c) {
    if (!s->ik || c >= s->ik->numChains || !s->ik->chains) return nullptr;
    TIKChainS* ch = &s->ik->chains[c];
    return ch->numLinks > 0 ? ch : nullptr;
}

// Fills one chain's links; false (chain left empty) when a bone is missing.
bool FillLinks(TSkeleton* skel, TIKChainS* chain, const TIKChainParamsS* params) {
    for (int32_t i = 0; i < params->numLinks; ++i) {
        const TIKLinkParamsS& p = params->links[i];
        // Going through the mirrored lookup lets one table of right-handed bone names serve both
        // hands.
        const int32_t bone = SKEL_MirroredBoneIndex(skel, p.boneID);
        if (bone < 0) return false;
        TIKLinkS& l = chain->links[i];
        std::memset(&l, 0, sizeof l);
        l.bone = static_cast<int16_t>(bone);
        // Each link hangs from the one before it. Link 0 gets -1, so code that follows parentLink
        // must treat link 0 separately or start at 1.
        l.parentLink = static_cast<int16_t>(i - 1);
        l.flags = 0;
        l.weight = p.weight;
        l.lockedAxis = p.lockedAxis;
        l.extra[0] = p.extra[0];
        l.extra[1] = p.extra[1];
        SetIdentity(l.rot);
        SetIdentity(l.savedRot);
    }
    return true;
}

// Shared by creation and the handedness swap, so it writes plain values and allocates nothing. The
// hip limits and gain set here are defaults that SKEL_InitIKSkeleton replaces. Arm bones are
// looked up again because the mirrored indices depend on handedness.
void SetUpRecord(TSkeleton* skel, TIKSkeletonS* ik, TIKInitS* init) {
    ik->numChains = static_cast<int8_t>(init->numChains);
    // A count that is negative after narrowing to int8_t becomes 0, so the loops and the
    // allocation size based on it stay valid.
    if (ik->numChains < 0) ik->numChains = 0;
    ik->chainParams = init->chains;
    ik->spare2 = 1.0f;
    ik->fadeTimer = 0.0f;
    ik->fadeLength = 0.0f;
    ik->hipUpLimit = 0.1f;
    ik->hipDownLimit = 0.2f;
    ik->hipSwitch = 1.0f;
    ik->hipGain = 1.0f;
    ik->spare3 = 1.0f;
    ik->minusOne[0] = ik->minusOne[1] = -1;
    ik->armBones[0] = static_cast<int16_t>(SKEL_MirroredBoneIndex(skel, IG_LArm));
    ik->armBones[1] = static_cast<int16_t>(SKEL_MirroredBoneIndex(skel, IG_LArmTwst));
    ik->armBones[2] = static_cast<int16_t>(SKEL_MirroredBoneIndex(skel, IG_RArm));
    ik->armBones[3] = static_cast<int16_t>(SKEL_MirroredBoneIndex(skel, IG_RArmTwst));
}

}  // namespace

// Returns the new record without storing it in skel->ik; the caller owns it. The bones and the
// handedness data used by the mirrored lookup must be ready, because chains are resolved to bone
// indices here.
TIKSkeletonS* SKEL_CreateIKSkeleton(TSkeleton* skel, TIKInitS* init) {
    if (!skel || !init) return nullptr;
    auto* ik = static_cast<TIKSkeletonS*>(Anim_Alloc(sizeof(TIKSkeletonS)));
    if (!ik) return nullptr;
    // Zeroing comes first so that a failure part-way leaves null pointers, not garbage, for
    // SKEL_FreeIKSkeleton.
    std::memset(static_cast<void*>(ik), 0, sizeof *ik);
    new (&ik->bindPose) TSkeletonState();
    new (&ik->refPose) TSkeletonState();
    ik->bindPose.Init();
    ik->refPose.Init();
    SetUpRecord(skel, ik, init);
    SetIdentity(ik->refGripRot);
    SetIdentity(ik->bindGripRot);
    SetIdentity(ik->clavCorrection);
    SetIdentity(ik->armCorrection);
    SetIdentity(ik->spineCorrection);
    SetIdentity(ik->handCorrection);
    bool ok = true;
    if (ik->numChains > 0) {
        ik->chains = static_cast<TIKChainS*>(Anim_Alloc(sizeof(TIKChainS) * ik->numChains));
        if (ik->chains) {
            std::memset(static_cast<void*>(ik->chains), 0, sizeof(TIKChainS) * ik->numChains);
            // The call stands before "&& ok" so that it still runs after an earlier chain has
            // failed. With the operands swapped, the remaining chains would be skipped.
            for (int32_t c = 0; c < ik->numChains; ++c)
                ok = SKEL_CreateIKChain(skel, &ik->chains[c], &init->chains[c]) && ok;
        } else {
            ok = false;
        }
    }
    // Both tables hold one 16-byte quaternion per skeleton bone and are indexed by bone, not by
    // link. ikRot keeps the solved turns, fadedRot the same turns scaled by the weight.
    ik->ikRot = static_cast<float(*)[4]>(Anim_Alloc(16 * skel->numBones));
    ik->fadedRot = static_cast<float(*)[4]>(Anim_Alloc(16 * skel->numBones));
    if (!ok || !ik->ikRot || !ik->fadedRot) {
        SKEL_FreeIKSkeleton(ik);
        return nullptr;
    }
    // curRot is an alias for one of the two tables and owns nothing, so it is not freed on its
    // own.
    ik->curRot = ik->ikRot;
    // Weight 0 keeps SKEL_PreTransformIKSkeleton and SKEL_IKClubHeadToBall from applying anything
    // until a solve or a fade raises it.
    if (gsIKEnabled) {
        ik->ikWeight = 0.0f;
        ik->hipSwitch = 0.0f;
    }
    // The second bound is needed because a TSkeletonState has room for kStateBones bones, whatever
    // the skeleton's own count.
    for (int32_t i = 0; i < skel->numBones && i < kStateBones; ++i) {
        std::memcpy(ik->bindPose.bones[i].rot, skel->bones[i].localRot, 16);
        std::memcpy(ik->bindPose.bones[i].trans, skel->bones[i].localTrans, 16);
    }
    // Identity means "no IK turn", so bones outside the chains multiply through unchanged.
    for (int32_t i = 0; i < skel->numBones; ++i) {
        SetIdentity(ik->ikRot[i]);
        SetIdentity(ik->fadedRot[i]);
    }
    return ik;
}

// Returns false just for lack of memory. A bone the skeleton does not have gives an empty chain
// and true, so the rest of the skeleton can still be created.
bool SKEL_CreateIKChain(TSkeleton* skel, TIKChainS* chain, const TIKChainParamsS* params) {
    chain->numLinks = 0;
    chain->links = nullptr;
    chain->maxPasses = params->maxPasses;
    chain->tolerance = params->tolerance;
    if (params->numLinks <= 0) return true;
    chain->links = static_cast<TIKLinkS*>(Anim_Alloc(sizeof(TIKLinkS) * params->numLinks));
    if (!chain->links) return false;
    if (FillLinks(skel, chain, params))
        chain->numLinks = static_cast<int16_t>(params->numLinks);
    else
        Diag_Printf("IK: a chain names a bone the skeleton does not have; the chain is left empty");
    return true;
}

// Refills the existing arrays in place. The skeleton's handedness must already be switched, since
// the bones are looked up through it, and init must have no more chains, and no more links in a
// chain, than the record was created with: the 9-link split-screen chain fits where the 10-link
// one was, but not the other way round.
void SKEL_CreateIKSkeletonSwapHandedness(TSkeleton* skel, TIKInitS* init) {
    if (!skel || !skel->ik || !init) return;
    TIKSkeletonS* ik = skel->ik;
    SetUpRecord(skel, ik, init);
    for (int32_t c = 0; c < ik->numChains && ik->chains; ++c)
        SKEL_CreateIKChainSwapHandedness(skel, &ik->chains[c], &init->chains[c]);
}

void SKEL_CreateIKChainSwapHandedness(TSkeleton* skel, TIKChainS* chain, const TIKChainParamsS* params) {
    chain->maxPasses = params->maxPasses;
    chain->tolerance = params->tolerance;
    if (!chain->links) return;
    // A failed refill leaves some links rewritten and others old, so the count drops to 0 to keep
    // them from being used.
    chain->numLinks = FillLinks(skel, chain, params) ? static_cast<int16_t>(params->numLinks) : 0;
}

void SKEL_FreeIKSkeleton(TIKSkeletonS* ik) {
    if (!ik) return;
    // The link arrays go first, because their pointers live inside the chains block.
    if (ik->chains)
        for (int32_t c = 0; c < ik->numChains; ++c) Anim_Free(ik->chains[c].links);
    Anim_Free(ik->chains);
    Anim_Free(ik->ikRot);
    Anim_Free(ik->fadedRot);
    Anim_Free(ik);
}

TIKSkeletonS* SKEL_CopyIKSkeleton(const TIKSkeletonS* src, int32_t) {
    // The block is copied whole, so until the lines below replace them its pointers still refer to
    // src's arrays. chainParams remains shared, as it points at the parameter table.
    auto* ik = static_cast<TIKSkeletonS*>(Character_DuplicateMemory(src, 64));
    if (!ik) return nullptr;
    if (src->chains) {
        ik->chains = static_cast<TIKChainS*>(Character_DuplicateMemory(src->chains, 64));
        if (!ik->chains) return nullptr;
        for (int32_t c = 0; c < src->numChains; ++c) {
            if (!src->chains[c].links) continue;
            ik->chains[c].links = static_cast<TIKLinkS*>(Character_DuplicateMemory(src->chains[c].links, 64));
            if (!ik->chains[c].links) return nullptr;
        }
    }
    ik->ikRot = static_cast<float(*)[4]>(Character_DuplicateMemory(src->ikRot, 64));
    ik->fadedRot = static_cast<float(*)[4]>(Character_DuplicateMemory(src->fadedRot, 64));
    if (!ik->ikRot || !ik->fadedRot) return nullptr;
    // The alias must be re-aimed at the copy's own table; left as copied, the new skeleton would
    // read and write src's rotations.
    ik->curRot = src->curRot == src->fadedRot ? ik->fadedRot : ik->ikRot;
    return ik;
}

// Captures the current world pose as the chain's starting point, so skel->world must be up to
// date. Link 0 stores its world placement as the anchor; each later link stores its placement
// relative to the link before it. Accumulated turns are cleared, which starts a fresh solve.
void SKEL_InitIKChain(TSkeleton* skel, TIKChainS* chain) {
    if (!skel || !chain || chain->numLinks <= 0) return;
    TIKSkeletonS* ik = skel->ik;
    for (int32_t i = 0; i < chain->numLinks; ++i) {
        TIKLinkS& l = chain->links[i];
        const int32_t b = l.bone;
        l.flags = 0;
        std::memset(l.accum, 0, sizeof l.accum);
        if (l.weight > 0.0f && ik) Bit_Set(ik->ikBones, b);
        const TBoneWorld& wb = skel->world[b];
        if (i == 0) {
            std::memcpy(l.rot, wb.rot, 16);
            std::memcpy(l.offset, wb.pos, 16);
            continue;
        }
        std::memcpy(l.rot, skel->bones[b].localRot, 16);
        const int32_t g = chain->links[l.parentLink].bone;
        // The previous link is not this bone's parent, so the stored local transform does not
        // apply. The relative rotation is world × inverse(link's world); multiplying it by the
        // link's world rotation again, as SKEL_TransformIKChain does, gives back the bone's world
        // rotation.
        if (g != skel->bones[b].parent) {
            const TBoneWorld& wg = skel->world[g];
            float inv[4];
            Inverse(wg.rot, inv);
            Quat_Multiply(wb.rot, inv, l.rot);
            float d[4] = {wb.pos[0] - wg.pos[0], wb.pos[1] - wg.pos[1], wb.pos[2] - wg.pos[2], 0.0f};
            Rotate(inv, d, l.offset);
            l.offset[3] = 0.0f;
            // Parents have lower indices than their children, so a parent below the chain's first
            // bone lies outside the chain. For a chain starting at bone 5, a bone whose parent is
            // 0 would not follow the chain through the hierarchy. Its relative placement is saved
            // so that SKEL_UpdateIKChain can put it back after the skeleton is transformed.
            if (skel->bones[b].parent < chain->links[0].bone) {
                std::memcpy(l.savedRot, l.rot, 16);
                std::memcpy(l.savedOffset, l.offset, 16);
                l.flags |= kIKLinkAttached;
            }
        } else {
            // The scale is applied here so that the chain's link lengths match those of the scaled
            // character.
            for (int32_t k = 0; k < 3; ++k) l.offset[k] = skel->bones[b].localTrans[k] * skel->boneScale[b][k];
            l.offset[3] = skel->bones[b].localTrans[3];
        }
    }
    const int32_t e = chain->links[chain->numLinks - 1].bone;
    std::memcpy(chain->endEffector, skel->world[e].pos, 16);
    chain->endEffector[3] = 1.0f;
}

// One pass of cyclic coordinate descent. From link first down to link last, each joint turns so
// that the end effector E swings towards the target, and E is moved at once so the next joint sees
// the improved position. The joints' own world positions stay as they were until
// SKEL_TransformIKChain runs. Returns the distance still left.
float SKEL_ItterateIKChain(TSkeleton* skel, TIKChainS* chain, const float* target, int32_t first,
                           int32_t last) {
    if (!skel || !skel->ik || !chain || chain->numLinks <= 0) return 0.0f;
    TIKSkeletonS* ik = skel->ik;
    float E[4];
    std::memcpy(E, skel->world[chain->links[chain->numLinks - 1].bone].pos, 16);
    if (first > chain->numLinks - 1) first = chain->numLinks - 1;
    if (last < 0) last = 0;
    for (int32_t j = first; j >= last; --j) {
        TIKLinkS& l = chain->links[j];
        if (!(l.weight > 0.0f)) continue;
        const TBoneWorld& w = skel->world[l.bone];
        const float* P = w.pos;
        float a[4] = {E[0] - P[0], E[1] - P[1], E[2] - P[2], 0.0f};
        float b[4] = {target[0] - P[0], target[1] - P[1], target[2] - P[2], 0.0f};
        float aa = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
        float bb = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
        if (aa > kFltMax) aa = kFltMax;
        if (bb > kFltMax) bb = kFltMax;
        // When the joint coincides with E or the target, this divides by zero and c is NaN; the c
        // != c test turns that into no rotation. Rounding slightly past 1 is treated as already
        // aligned.
        const float c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / std::sqrt(aa * bb);
        const float angle = (c < -1.0f || c > 1.0f || c != c) ? 0.0f : l.weight * std::acos(c);
        // Turns below about 0.036 degrees are skipped, which also avoids normalising a nearly zero
        // cross product.
        if (!(std::fabs(angle) > 0.00062831852f)) continue;
        float axis[4] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0.0f};
        float inv[4], local[4];
        Inverse(w.rot, inv);
        Rotate(inv, axis, local);
        // The turn is expressed in the joint's own axes and its local Y part is dropped, so the
        // solve does not twist a joint about that axis. A locked axis loses its part too. If
        // nothing remains, the joint is skipped.
        local[1] = 0.0f;
        if (l.lockedAxis >= 0 && l.lockedAxis < 3) local[l.lockedAxis] = 0.0f;
        local[3] = 0.0f;
        const float len = Len3(local);
        if (!(len > 0.0f)) continue;
        // The axis becomes a rotation vector whose length is the angle: (3, 0, 4) with angle 0.1
        // becomes (0.06, 0, 0.08). These vectors are summed over the passes, so accum describes
        // the whole turn since SKEL_InitIKChain.
        for (int32_t k = 0; k < 3; ++k) local[k] = local[k] / len * angle;
        for (int32_t k = 0; k < 3; ++k) l.accum[k] += local[k];
        float step[4], stepWorld[4], rotated[4];
        Quat_BuildFromVectorAndScale(local, step, angle);
        float wr[4];
        std::memcpy(wr, w.rot, 16);
        // The step was built in joint axes, while a is a world vector, so the step's axis is
        // turned into world space before it is applied.
        Quat_RotateVector(wr, step, stepWorld);
        Rotate(stepWorld, a, rotated);
        for (int32_t k = 0; k < 3; ++k) E[k] = P[k] + rotated[k];
    }
    // Rebuilt from the full sum rather than multiplied onto the old value, so repeated passes do
    // not apply earlier steps twice.
    for (int32_t j = 0; j < chain->numLinks; ++j) {
        TIKLinkS& l = chain->links[j];
        if (l.weight > 0.0f) Quat_BuildFromVector(l.accum, ik->ikRot[l.bone]);
    }
    std::memcpy(chain->endEffector, E, 12);
    float d[4] = {E[0] - target[0], E[1] - target[1], E[2] - target[2], 0.0f};
    return Len3(d);
}

void SKEL_ComputeIKChainDeltas(TSkeleton* skel, TIKChainS* chain, const float* target, int32_t passes,
                               float tolerance, float (*adjust)(TSkeleton*, TIKChainS*, float*), unsigned char) {
    if (!skel || !chain || chain->numLinks <= 0) return;
    float t[4];
    // The callback receives this copy, so it can change the target without touching the caller's
    // array.
    std::memcpy(t, target, 16);
    for (int32_t p = 0; p < passes; ++p) {
        // Starts at the second-last link because the last one is the end effector itself and has
        // no arm to swing.
        float d = SKEL_ItterateIKChain(skel, chain, t, chain->numLinks - 2, 0);
        // The callback may move the hips as well, so its distance replaces the one from the pass.
        if (adjust) d = adjust(skel, chain, t);
        // Runs before the tolerance test, so the world pose matches the final turns even when the
        // loop stops here.
        SKEL_TransformIKChain(skel, chain, 0);
        if (d < tolerance) break;
    }
}

void SKEL_TransformIKChain(TSkeleton* skel, TIKChainS* chain, unsigned char) {
    if (!skel || !skel->ik || !chain || chain->numLinks <= 0) return;
    TIKSkeletonS* ik = skel->ik;
    TIKLinkS& l0 = chain->links[0];
    // The anchor comes from the link record, not from the skeleton, so a hip shift takes effect by
    // changing links[0].offset.
    std::memcpy(skel->world[l0.bone].rot, l0.rot, 16);
    std::memcpy(skel->world[l0.bone].pos, l0.offset, 16);
    for (int32_t i = 1; i < chain->numLinks; ++i) {
        TIKLinkS& l = chain->links[i];
        TBoneWorld& wb = skel->world[l.bone];
        const TBoneWorld& wg = skel->world[chain->links[l.parentLink].bone];
        const float len = Len3(l.offset);
        if (len > 0.0f) {
            float r[4];
            Rotate(wg.rot, l.offset, r);
            const float rl = Len3(r);
            // Scaling by len / rl keeps the link's exact length even if a rotation has drifted
            // from unit length; otherwise limbs could slowly stretch over the passes.
            for (int32_t k = 0; k < 3; ++k) wb.pos[k] = wg.pos[k] + (rl > 0.0f ? r[k] * (len / rl) : 0.0f);
            wb.pos[3] = 0.0f;
        }
        float t[4];
        // The IK turn is applied in the bone's own frame, then the relative rotation, then the
        // parent link's world rotation. SKEL_ItterateIKChain removes the same world rotation from
        // its axes.
        Quat_Multiply(ik->ikRot[l.bone], l.rot, t);
        Quat_Multiply(t, wg.rot, wb.rot);
    }
}

// Puts links marked as attached back where they were relative to the previous link, then carries
// along the links hanging from them. If the club is attached to the hand, the club is re-posed
// first and the club head follows because its parent link is now in the set.
void SKEL_UpdateIKChain(TSkeleton* skel, TIKChainS* chain) {
    if (!skel || !chain || chain->numLinks <= 0) return;
    // One bit per bone index, covering 0 to 63. Links are visited from the anchor outwards, so a
    // parent's bit is set before its child is tested.
    uint64_t reposed = 0;
    for (int32_t i = 1; i < chain->numLinks; ++i) {
        TIKLinkS& l = chain->links[i];
        const int32_t g = chain->links[l.parentLink].bone;
        const bool parentReposed = g < 64 && ((reposed >> g) & 1u);
        if (!(l.flags & kIKLinkAttached) && !parentReposed) continue;
        const float* r = (l.flags & kIKLinkAttached) ? l.savedRot : skel->bones[l.bone].localRot;
        const float* o = (l.flags & kIKLinkAttached) ? l.savedOffset : skel->bones[l.bone].localTrans;
        TBoneWorld& wb = skel->world[l.bone];
        const TBoneWorld& wg = skel->world[g];
        float ro[4];
        Rotate(wg.rot, o, ro);
        for (int32_t k = 0; k < 3; ++k) wb.pos[k] = wg.pos[k] + ro[k];
        wb.pos[3] = 0.0f;
        Quat_Multiply(r, wg.rot, wb.rot);
        if (l.bone >= 0 && l.bone < 64) reposed |= uint64_t(1) << l.bone;
    }
}

// Moves the hips back when the club head sits too far below the ball, then lets the feet settle.
// It relies on SKEL_InitIKChain having just filled endEffector. Returns the signed shift, 0 when
// the head is no more than 0.1 below the ball.
float SKEL_AdjustHipPosition(TSkeleton* skel, TIKChainS* chain, float* ball, int32_t sampleFeet) {
    if (!skel || !chain || chain->numLinks <= 0) return 0.0f;
    float h = chain->endEffector[1] - ball[1];
    if (h >= -0.1f) return 0.0f;
    // Eases the shift in between 0.1 and 0.2 so there is no jump at the threshold: -0.15 becomes
    // -0.075, and -0.2 stays -0.2. After the 0.75 factor, -0.15 gives -0.05625; the -0.65 limit
    // caps the result at -0.4875.
    if (h > -0.2f) h = h * (h + 0.1f) / -0.1f;
    if (h < -0.65f) h = -0.65f;
    h *= 0.75f;
    TIKLinkS& l0 = chain->links[0];
    float dir[2] = {chain->endEffector[0] - l0.offset[0], chain->endEffector[2] - l0.offset[2]};
    const float dl = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]);
    if (!(dl > 0.0f)) {
        Diag_Printf("IK: no horizontal direction from the hips to the club head; the hips stay");
        return h;
    }
    // h is negative here, so the offset points from the club head towards the hips and beyond: the
    // body steps away from the ball.
    const float ox = dir[0] / dl * h, oz = dir[1] / dl * h;
    // The chain's anchor, the root bone and the test points must move by the same amount, or the
    // solve and the animated body would disagree.
    l0.offset[0] += ox;
    l0.offset[2] += oz;
    skel->bones[0].localTrans[0] += ox;
    skel->bones[0].localTrans[2] += oz;
    if (gpCharacter)
        for (int32_t p = 0; p < 5; ++p) {
            gpCharacter->testPoints[p][0] += ox;
            gpCharacter->testPoints[p][2] += oz;
        }
    if (sampleFeet) Character_UpdateFeetTerrainInfo(gpCharacter, 1);
    // Placing the feet can change the root's height. The difference is measured and passed on to
    // the chain, which keeps its own copy of the height.
    const float y0 = skel->bones[0].localTrans[1];
    Character_PlaceFeetOnGround(gpCharacter);
    const float dy = skel->bones[0].localTrans[1] - y0;
    l0.offset[1] += dy;
    chain->endEffector[0] += ox;
    chain->endEffector[1] += dy;
    chain->endEffector[2] += oz;
    SKEL_TransformIKChain(skel, chain, 0);
    return h;
}

// Callback run after each pass of the main chain. It moves the hips by hipGain times the height
// error and adds this up in targetHipOffset, within the limits.
float SKEL_AdjustHipAltitude(TSkeleton* skel, TIKChainS* chain, float* target) {
    if (!skel || !skel->ik || !chain || chain->numLinks <= 0) return 0.0f;
    TIKSkeletonS* ik = skel->ik;
    const float dy = target[1] - chain->endEffector[1];
    ik->targetHipOffset[1] += dy * ik->hipGain;
    const float off = ik->targetHipOffset[1];
    if (off > ik->hipUpLimit) {
        // With gain 0.025, an offset of 0.02 and dy = 0.4, the new offset is 0.03. Against a limit
        // of 0.025 the excess is 0.005, so the end effector rises by 0.395 and the offset is held
        // at 0.025.
        chain->endEffector[1] += dy - (off - ik->hipUpLimit);
        ik->targetHipOffset[1] = ik->hipUpLimit;
    } else if (off < -ik->hipDownLimit) {
        chain->endEffector[1] += dy - (off + ik->hipDownLimit);
        ik->targetHipOffset[1] = -ik->hipDownLimit;
    } else {
        chain->endEffector[1] += dy;
    }
    // Computed from the fixed rootHeight instead of added to the old offset, because
    // targetHipOffset already holds the sum over all passes.
    chain->links[0].offset[1] = ik->rootHeight + ik->targetHipOffset[1];
    float* e = skel->world[chain->links[chain->numLinks - 1].bone].pos;
    std::memcpy(e, chain->endEffector, 12);
    e[3] = 1.0f;
    float d[4] = {target[0] - chain->endEffector[0], target[1] - chain->endEffector[1],
                  target[2] - chain->endEffector[2], 0.0f};
    return Len3(d);
}

// Poses the skeleton with the given state and expresses the left hand in the club's space, as a
// rotation and a position. The skeleton's current pose is overwritten, and the outputs are left
// untouched on an early return.
void SKEL_CalculateGripIKParamsForRefPos(TSkeleton* skel, unsigned char leftHanded, TSkeletonState* pose,
                                         float rotation[4], float position[4]) {
    if (!Usable(skel) || !pose) return;
    const int32_t club = SKEL_BoneIndex(skel, IG_driver);
    const int32_t hand = leftHanded ? SKEL_MirroredBoneIndex(skel, IG_LHand) : SKEL_BoneIndex(skel, IG_LHand);
    if (club < 0 || hand < 0) return;
    SKEL_UpdateState(skel, pose, 1, 1, -1, -1, 1.0f, nullptr);
    float C[4][4], Ci[4][4], R[4][4];
    std::memcpy(C, skel->matrices[club], sizeof C);
    if (leftHanded) {
        // Reverses the club's local Z axis, so a left-handed grip is measured in a mirrored club
        // frame.
        float F[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
        float t[4][4];
        UVecFltGC_mat44fltMultiplyList(C, F, t, 4);
        std::memcpy(C, t, sizeof C);
    }
    mat44flt_InvertNormalized(C, Ci);
    UVecFltGC_mat44fltMultiplyList(Ci, skel->matrices[hand], R, 4);
    // Takes any bone scale out of the axes before a quaternion is built from them.
    for (int32_t r = 0; r < 3; ++r) Normalize4(R[r]);
    Quat_BuildFromMatrix(R, rotation);
    UVecFltGC_mat44fltMultiply(Ci, skel->matrices[hand][3], position);
    position[3] = 0.0f;
}

float SKEL_InitIKSkeleton(TCharacter* character, float* ball, int32_t sampleFeet) {
    if (!character || !Usable(character->skeleton)) return 0.0f;
    TSkeleton* skel = character->skeleton;
    TIKSkeletonS* ik = skel->ik;
    TIKChainS* main = Chain(skel, 0);
    if (!main) return 0.0f;
    // Must be set before SKEL_AdjustHipPosition, which reaches the character through it.
    gpCharacter = character;
    SKEL_CalculateGripIKParamsForRefPos(skel, skel->leftHanded, &ik->refPose, ik->refGripRot, ik->refGripPos);
    SKEL_CalculateGripIKParamsForRefPos(skel, skel->leftHanded, &ik->bindPose, ik->bindGripRot, ik->bindGripPos);
    // Has to follow the two grip calls, since both re-pose the skeleton and the chain captures
    // whatever pose is current.
    SKEL_InitIKChain(skel, main);
    const float h = SKEL_AdjustHipPosition(skel, main, ball, sampleFeet);
    ik->hipUpLimit = 0.025f;
    ik->hipDownLimit = 0.15f;
    std::memset(ik->targetHipOffset, 0, sizeof ik->targetHipOffset);
    std::memset(ik->appliedHipOffset, 0, sizeof ik->appliedHipOffset);
    ik->hipSwitch = 1.0f;
    // Read after the hip shift, because placing the feet may have changed this height.
    // SKEL_AdjustHipAltitude measures its offsets from it.
    ik->rootHeight = main->links[0].offset[1];
    ik->hipGain = 0.025f;
    ik->spare3 = 0.05f;
    SetIdentity(ik->clavCorrection);
    ik->clavCount = 0;
    ik->spineArmCount = ik->handCount = ik->spareCount = 0;
    SKEL_ComputeIKChainDeltas(skel, main, ball, main->maxPasses, main->tolerance, &SKEL_AdjustHipAltitude, 0);
    ik->ikWeight = 1.0f;
    ik->curRot = ik->ikRot;
    ik->hipSwitch = 1.0f;
    std::memcpy(ik->appliedHipOffset, ik->targetHipOffset, 16);
    ik->fadeTimer = 0.0f;
    return h;
}

// Goes from 0 to 1 between the first two tags, back to 0 at the third, then up to 1 at the end of
// the animation. With tags at 1, 2 and 4 and the end at 6, time 1.5 gives 0.5, 2 gives 1, 3 gives
// 0.5 and 5 gives 0.5. Each branch is reached just when its divisor is above zero.
float SKEL_CalculateStartOfSwingToTopOfSwingWeight(TCharacter* character) {
    if (!character) return 0.0f;
    const TCharacterTag* t = character->tags;
    if (!t[0].active || !t[1].active || !t[2].active) return 0.0f;
    const float t0 = t[0].time, t1 = t[1].time, t2 = t[2].time;
    const float now = character->bodyTime.current, end = character->bodyTime.end;
    float w;
    if (now <= t0)
        w = 0.0f;
    else if (now <= t1)
        w = (now - t0) / (t1 - t0);
    else if (now <= t2)
        w = 1.0f - (now - t1) / (t2 - t1);
    else if (now <= end)
        w = (now - t2) / (end - t2);
    else
        w = 1.0f;
    // Written as a negation so that a NaN becomes 0 as well.
    if (!(w >= 0.0f)) w = 0.0f;
    if (w > 1.0f) w = 1.0f;
    return w;
}

void SKEL_ApplyIKWeight(TIKSkeletonS* ik, float w) {
    if (!ik) return;
    ik->ikWeight = w;
    // At the two ends no blending is needed. The solved table is used directly, and a weight of 0
    // is handled by the ikWeight tests in the callers.
    if (w == 0.0f || w == 1.0f || !ik->fadedRot) {
        ik->curRot = ik->ikRot;
    } else {
        for (int32_t c = 0; ik->chains && c < ik->numChains; ++c) {
            const TIKChainS& chain = ik->chains[c];
            for (int32_t i = 0; i < chain.numLinks; ++i) {
                const int32_t b = chain.links[i].bone;
                FadeFromIdentity(ik->ikRot[b], w, ik->fadedRot[b]);
            }
        }
        ik->curRot = ik->fadedRot;
    }
    ik->hipSwitch = w;
    for (int32_t k = 0; k < 4; ++k) ik->appliedHipOffset[k] = ik->targetHipOffset[k] * w;
}

// Multiplies the temporary corrections into the current turns before the skeleton is transformed.
// SKEL_IKClubHeadToBall takes them out again afterwards and counts them down, so the two calls
// belong together in one frame; without the second, the corrections would pile up in curRot.
void SKEL_PreTransformIKSkeleton(TSkeleton* skel) {
    if (!Usable(skel) || !(skel->ik->ikWeight > 0.0f)) return;
    TIKSkeletonS* ik = skel->ik;
    auto apply = [&](int32_t id, const float* corr) {
        const int32_t b = SKEL_MirroredBoneIndex(skel, id);
        if (b < 0) return;
        float t[4];
        Quat_Multiply(corr, ik->curRot[b], t);
        std::memcpy(ik->curRot[b], t, 16);
    };
    if (ik->clavCount != 0) apply(IG_RClav, ik->clavCorrection);
    if (ik->spineArmCount != 0) {
        apply(IG_BsSpine, ik->spineCorrection);
        apply(IG_RArm, ik->armCorrection);
    }
    if (ik->handCount != 0) apply(IG_RHand, ik->handCorrection);
}

void SKEL_IKClubHeadToBall(TCharacter* character) {
    if (!character || !Usable(character->skeleton)) return;
    TSkeleton* skel = character->skeleton;
    TIKSkeletonS* ik = skel->ik;
    TIKChainS* main = Chain(skel, 0);
    // 1. The fade.
    if (ik->fadeTimer != 0.0f) {
        // The sign of the timer gives the direction. Positive counts down and fades IK out;
        // negative counts up and fades it in. With length 0.5 and a frame of 0.1, a timer of -0.2
        // becomes -0.1 and w is 0.8. Reaching exactly 0 ends the fade.
        float w;
        // A fade without a length jumps straight to its final weight, which also avoids the
        // division.
        if (!(ik->fadeLength > 0.0f)) {
            w = ik->fadeTimer > 0.0f ? 0.0f : 1.0f;
            ik->fadeTimer = 0.0f;
        } else if (ik->fadeTimer > 0.0f) {
            ik->fadeTimer -= gg.frameTime;
            if (ik->fadeTimer < 0.0f) ik->fadeTimer = 0.0f;
            w = ik->fadeTimer / ik->fadeLength;
        } else {
            ik->fadeTimer += gg.frameTime;
            if (ik->fadeTimer > 0.0f) ik->fadeTimer = 0.0f;
            w = 1.0f + ik->fadeTimer / ik->fadeLength;
        }
        ik->ikWeight = w;
        if (w == 0.0f || w == 1.0f || !main) {
            ik->curRot = ik->ikRot;
        } else {
            for (int32_t i = 0; i < main->numLinks; ++i) {
                const int32_t b = main->links[i].bone;
                FadeFromIdentity(ik->ikRot[b], w, ik->fadedRot[b]);
            }
            ik->curRot = ik->fadedRot;
        }
        ik->hipSwitch = w;
        for (int32_t k = 0; k < 4; ++k) ik->appliedHipOffset[k] = ik->targetHipOffset[k] * w;
    }
    // 2.
    if (!(ik->ikWeight > 0.0f)) return;
    const float w = ik->ikWeight;
    // 3. Undo the temporary corrections.
    auto undo = [&](int32_t id, const float* corr) {
        const int32_t b = SKEL_MirroredBoneIndex(skel, id);
        if (b < 0) return;
        float inv[4], t[4];
        // The inverse is multiplied on the same side as the correction was, so inverse ×
        // correction × turn leaves the turn.
        Inverse(corr, inv);
        Quat_Multiply(inv, ik->curRot[b], t);
        std::memcpy(ik->curRot[b], t, 16);
    };
    if (ik->clavCount != 0) {
        undo(IG_RClav, ik->clavCorrection);
        --ik->clavCount;
    }
    if (ik->spineArmCount != 0) {
        undo(IG_BsSpine, ik->spineCorrection);
        undo(IG_RArm, ik->armCorrection);
        --ik->spineArmCount;
    }
    if (ik->handCount != 0) {
        undo(IG_RHand, ik->handCorrection);
        --ik->handCount;
    }
    // 4. Club re-attachment.
    const int32_t club = SKEL_BoneIndex(skel, IG_driver);
    if (club < 0) return;
    // A copy, not a reference: SKEL_UpdateIKChain overwrites the club's world pose, and the blend
    // below needs the earlier one.
    TBoneWorld kept = skel->world[club];
    if (main) SKEL_UpdateIKChain(skel, main);
    TBoneWorld& cw = skel->world[club];
    if ((character->flags & kCharacterClubBlendBack) && w > 0.0f && w < 1.0f) {
        float r[4];
        std::memcpy(r, cw.rot, 16);
        // w = 0 keeps the earlier pose and w = 1 the one attached to the hand, so the club glides
        // between them during a fade.
        Quat_Slerp(kept.rot, r, w);
        std::memcpy(cw.rot, r, 16);
        for (int32_t k = 0; k < 3; ++k) cw.pos[k] = cw.pos[k] * w + kept.pos[k] * (1.0f - w);
        cw.pos[3] = 0.0f;
        float M[4][4];
        // The world pose was changed by hand, so the club's matrix is rebuilt to agree with it.
        Quat_QuatToMatrix(cw.rot, M);
        M[3][0] = cw.pos[0];
        M[3][1] = cw.pos[1];
        M[3][2] = cw.pos[2];
        M[3][3] = 1.0f;
        std::memcpy(skel->matrices[club], M, sizeof M);
    }
    // 5. The left hand on the grip.
    if (character->tags[20].active) return;
    TIKChainS* arm = Chain(skel, 1);
    const int32_t hand = SKEL_MirroredBoneIndex(skel, IG_LHand);
    const int32_t clav = SKEL_MirroredBoneIndex(skel, IG_LClav);
    if (!arm || hand < 0 || clav < 0) return;
    const float s = SKEL_CalculateStartOfSwingToTopOfSwingWeight(character);
    SKEL_InitIKChain(skel, arm);
    float grip[4], target[4];
    // Blends the grip position between the bind pose (s = 0) and the reference pose (s = 1), in
    // club space.
    for (int32_t k = 0; k < 4; ++k) grip[k] = ik->bindGripPos[k] + s * (ik->refGripPos[k] - ik->bindGripPos[k]);
    const float gl = std::sqrt(grip[0] * grip[0] + grip[1] * grip[1] + grip[2] * grip[2]);
    // The target is the club's position plus the grip offset turned into world space, with the
    // offset's length preserved.
    std::memcpy(target, cw.pos, 16);
    if (gl > 0.0f) {
        float r[4];
        grip[3] = 0.0f;
        Rotate(cw.rot, grip, r);
        const float rl = Len3(r);
        for (int32_t k = 0; k < 3; ++k) target[k] += rl > 0.0f ? r[k] * (gl / rl) : 0.0f;
    }
    // No callback is passed, so the arm must reach the grip without moving the hips.
    SKEL_ComputeIKChainDeltas(skel, arm, target, arm->maxPasses, arm->tolerance, nullptr, 0);
    // During a fade curRot may point at fadedRot, so the arm's new turns have to be scaled into
    // that table too before the bones are transformed.
    if (w < 1.0f) {
        for (int32_t i = 0; i < arm->numLinks; ++i) {
            const int32_t b = arm->links[i].bone;
            FadeFromIdentity(ik->ikRot[b], w, ik->fadedRot[b]);
        }
    }
    float from[4], to[4];
    std::memcpy(from, ik->bindGripRot, 16);
    std::memcpy(to, ik->refGripRot, 16);
    Quat_Slerp(from, to, s);
    // Set after the solve, because SKEL_TransformIKChain also writes this hand's rotation. The
    // solve brings the hand to the grip; this line aligns it with the club.
    Quat_Multiply(to, cw.rot, skel->world[hand].rot);
    Bit_Clear(skel->rotMask, hand);
    uint32_t dirty[kMaskWords] = {};
    Bit_Set(dirty, clav);
    SKEL_TransformBones(skel, dirty, nullptr, 0);
    SKEL_SetClubTestPoint(character);
    // The arm is solved afresh on each call, so its turns and bone bits are cleared once the bones
    // have been transformed. Left in place, they would be applied again to the next frame's pose.
    for (int32_t i = 0; i < arm->numLinks; ++i) {
        TIKLinkS& l = arm->links[i];
        if (!(l.weight > 0.0f)) continue;
        SetIdentity(ik->ikRot[l.bone]);
        Bit_Clear(ik->ikBones, l.bone);
    }
}
