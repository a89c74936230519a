// Blend states and their pools.
#include "anim/BlendState.h"

#include <cstring>
#include <new>

#include "core/UMemPool.h"

// Hands out, initialises, copies and takes back poses and morph weights. BlendState_New picks the
// class by type, the class's Create places the object in a pool block, and Init then fills in the
// neutral pose. Deleting a state runs its class's operator delete, which returns the block to the
// same pool, so a pool has to outlive the states taken from it.
UMemPoolS* gAnimMemPool_SKAChannel = nullptr;
UMemPoolS* gAnimMemPool_SKABlender = nullptr;
UMemPoolS* gAnimMemPool_SkeletonState = nullptr;
UMemPoolS* gAnimMemPool_MorphState = nullptr;

void* TSkeletonState::TakeFromPool() {
    return gAnimMemPool_SkeletonState ? AllocPoolMem(gAnimMemPool_SkeletonState) : nullptr;
}

TSkeletonState* TSkeletonState::Create() {
    void* p = TakeFromPool();
    return p ? new (p) TSkeletonState() : nullptr;
}

TTalkyState* TTalkyState::Create() {
    // The lip-sync class adds no fields, so it fits the skeleton pool's blocks and is given back
    // by the inherited operator delete.
    void* p = TakeFromPool();
    return p ? new (p) TTalkyState() : nullptr;
}

void TSkeletonState::operator delete(void* p) {
    if (p && gAnimMemPool_SkeletonState) ReturnPoolMem(gAnimMemPool_SkeletonState, p);
}

void TSkeletonState::CopyBlendState(const TSKABlendState* other) {
    if (!other) return;
    const int32_t t = other->GetAnimType();
    // Talky states derive from TSkeletonState, so body and lip-sync poses can be copied into each
    // other. Null or a morph state leaves this pose as it was.
    if (t != kAnimType_Skeleton && t != kAnimType_Talky) return;
    const auto* o = static_cast<const TSkeletonState*>(other);
    std::memcpy(rotWritten, o->rotWritten, sizeof rotWritten);
    std::memcpy(transWritten, o->transWritten, sizeof transWritten);
    std::memcpy(transPresent, o->transPresent, sizeof transPresent);
    std::memcpy(rotPresent, o->rotPresent, sizeof rotPresent);
    std::memcpy(forcedTrans, o->forcedTrans, sizeof forcedTrans);
    std::memcpy(bones, o->bones, sizeof bones);
}

void TSkeletonState::Init() {
    std::memset(rotWritten, 0, sizeof rotWritten);
    std::memset(transWritten, 0, sizeof transWritten);
    // Bones start out present but not yet written, with the identity rotation and no translation.
    std::memset(transPresent, 0xFF, sizeof transPresent);
    std::memset(rotPresent, 0xFF, sizeof rotPresent);
    std::memset(forcedTrans, 0, sizeof forcedTrans);
    for (Bone& b : bones) {
        b.rot[0] = b.rot[1] = b.rot[2] = 0.0f;
        b.rot[3] = 1.0f;
        b.trans[0] = b.trans[1] = b.trans[2] = 0.0f;
        b.trans[3] = 1.0f;
    }
}

TMorphState* TMorphState::Create() {
    void* p = gAnimMemPool_MorphState ? AllocPoolMem(gAnimMemPool_MorphState) : nullptr;
    return p ? new (p) TMorphState() : nullptr;
}

void TMorphState::operator delete(void* p) {
    if (p && gAnimMemPool_MorphState) ReturnPoolMem(gAnimMemPool_MorphState, p);
}

void TMorphState::CopyBlendState(const TSKABlendState* other) {
    if (!other || other->GetAnimType() != kAnimType_Morph) return;
    std::memcpy(groups, static_cast<const TMorphState*>(other)->groups, sizeof groups);
}

void TMorphState::Init() {
    for (Group& g : groups) {
        // Setting the whole word marks the 28 zeroed weights as changed.
        g.changed = 0xFFFFFFFFu;
        for (float& w : g.weights) w = 0.0f;
    }
}

TSKABlendState* BlendState_New(int32_t type) {
    TSKABlendState* s = nullptr;
    switch (type) {
        case kAnimType_Skeleton: s = TSkeletonState::Create(); break;
        case kAnimType_Morph: s = TMorphState::Create(); break;
        case kAnimType_Talky: s = TTalkyState::Create(); break;
        default: return nullptr;
    }
    // Construction alone does not give the identity rotations and set bits; an empty pool passes
    // through as null.
    if (s) s->Init();
    return s;
}
