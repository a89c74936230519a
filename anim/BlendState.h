// The poses that clips and blend trees produce: the abstract blend state and its three kinds (body
// skeleton pose, lip-sync pose, face morph weights). States live in fixed pools; deleting one gives it
// back to its pool.
#pragma once

#include <cstddef>
#include <cstdint>

struct UMemPoolS;

// Animation type of a blend state.
enum ANIMTYPE : int32_t {
    kAnimType_Skeleton = 0,
    kAnimType_Morph = 1,
    kAnimType_Talky = 2,
};

constexpr int32_t kStateBones = 170;     // bone records of a pose (and the most bones of a skeleton)
constexpr int32_t kStateSetWords = 6;    // 192-bit sets of a pose
constexpr int32_t kMorphGroups = 3;
constexpr int32_t kMorphWeights = 28;

// Bit k of a set of 32-bit words.
inline bool Bit_Test(const uint32_t* set, int32_t k) { return (set[k >> 5] >> (k & 31)) & 1u; }
inline void Bit_Set(uint32_t* set, int32_t k) { set[k >> 5] |= 1u << (k & 31); }
inline void Bit_Clear(uint32_t* set, int32_t k) { set[k >> 5] &= ~(1u << (k & 31)); }

class TSKABlendState {
public:
    virtual ~TSKABlendState() = default;
    virtual int32_t GetAnimType() const = 0;
    virtual void CopyBlendState(const TSKABlendState* other) = 0;
    virtual void Init() = 0;
};

// The type of a possibly null state: -1 for none.
inline int32_t BlendState_Type(const TSKABlendState* s) { return s ? s->GetAnimType() : -1; }

// One body pose. Sets: bit i stands for bone i.
class TSkeletonState : public TSKABlendState {
public:
    uint32_t rotWritten[kStateSetWords];
    uint32_t transWritten[kStateSetWords];
    uint32_t transPresent[kStateSetWords];
    uint32_t rotPresent[kStateSetWords];
    uint32_t forcedTrans[kStateSetWords];
    struct Bone {
        float rot[4];
        float trans[4];
    } bones[kStateBones];

    // A state from gAnimMemPool_SkeletonState, not yet initialised; null when the pool is empty or
    // not made.
    static TSkeletonState* Create();
    static void operator delete(void* p);

    int32_t GetAnimType() const override { return kAnimType_Skeleton; }
    void CopyBlendState(const TSKABlendState* other) override;
    void Init() override;

protected:
    static void* TakeFromPool();
};

// The lip-sync pose: a skeleton pose of its own type.
class TTalkyState : public TSkeletonState {
public:
    static TTalkyState* Create();
    int32_t GetAnimType() const override { return kAnimType_Talky; }
};

// Face morph-target weights: three groups, each a changed set (one bit per target) and 28 weights.
class TMorphState : public TSKABlendState {
public:
    struct Group {
        uint32_t changed;
        float weights[kMorphWeights];
    } groups[kMorphGroups];

    static TMorphState* Create();
    static void operator delete(void* p);

    int32_t GetAnimType() const override { return kAnimType_Morph; }
    void CopyBlendState(const TSKABlendState* other) override;
    void Init() override;
};

// A fresh, initialised state of a type (0, 1 or 2); null for another type or an empty pool.
TSKABlendState* BlendState_New(int32_t type);

// The four animation pools of the character module (12 blocks each).
extern UMemPoolS* gAnimMemPool_SKAChannel;
extern UMemPoolS* gAnimMemPool_SKABlender;
extern UMemPoolS* gAnimMemPool_SkeletonState;
extern UMemPoolS* gAnimMemPool_MorphState;
