// Secondary-motion chains: creation and the set-up of their bones.
#include "anim/DynChain.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "anim/Skeleton.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Quat.h"
#include "core/UVecFltGC.h"
#include "game/GamePlayerManager.h"
#include "platform/base/FloatConv.h"
#include "shot/Wind.h"

// Builds and simulates secondary motion on top of a posed skeleton: a spring for chest and belly,
// a trailing tail, and wind-driven oscillation for sleeves and trouser legs. Creation measures a
// run of bones and takes their starting state from the current pose; DynChain_Simulate then picks
// a solver by chain type on each step. Tail, spring and sleeve solvers write world transforms or
// matrices directly, while trouser legs change local rotations that are transformed together
// afterwards and then put back. The wind solvers share one block of tuning words, which reads as
// its defaults until DynChain_InitModule has allocated it.
TDynamicChainS* DynChain_Create(TSkeleton* skel, int32_t firstBone, int32_t type, int32_t param) {
    if (!skel || firstBone == 255 || firstBone < 0 || firstBone >= skel->numBones) return nullptr;
    // The chain runs down the first child of each bone.
    int32_t n = 1;
    // The search for a child starts above cur, so a child is found only if it is stored after its
    // parent. The index therefore rises on every turn, which guarantees that the walk ends.
    for (int32_t cur = firstBone;;) {
        int32_t next = -1;
        for (int32_t i = cur + 1; i < skel->numBones; ++i)
            if (skel->bones[i].parent == cur) {
                next = i;
                break;
            }
        if (next < 0) break;
        cur = next;
        ++n;
    }
    if (firstBone + n > skel->numBones) n = skel->numBones - firstBone;
    auto* chain = static_cast<TDynamicChainS*>(Anim_Alloc(sizeof(TDynamicChainS)));
    if (!chain) return nullptr;
    std::memset(static_cast<void*>(chain), 0, sizeof *chain);
    chain->bones = static_cast<TDynamicBoneS*>(Anim_Alloc(sizeof(TDynamicBoneS) * n));
    if (!chain->bones) {
        Anim_Free(chain);
        return nullptr;
    }
    chain->firstBone = firstBone;
    chain->numBones = n;
    chain->type = type;
    chain->param = param;
    // Makes the first DynChain_Simulate take the bone state again from the pose of that moment, so
    // the chain does not start from the pose it was created in.
    chain->reinit = 1;
    // The walk above supplies only the length. Bone k of the chain is skeleton index firstBone +
    // k, so the bones of a chain have to lie next to each other in the skeleton.
    for (int32_t k = 0; k < n; ++k) DynBone_Init(&chain->bones[k], skel, firstBone + k, type);
    return chain;
}

// Resets one bone to rest at the skeleton's current pose, clearing velocity and all other history.
// Bad arguments leave the bone as it was.
void DynBone_Init(TDynamicBoneS* bone, TSkeleton* skel, int32_t index, int32_t type) {
    if (!bone || !skel || index < 0 || index >= skel->numBones) return;
    std::memset(static_cast<void*>(bone), 0, sizeof *bone);
    const int32_t parent = skel->bones[index].parent;
    bone->bone = index;
    bone->parent = parent;
    std::memcpy(bone->restTrans, skel->matrices[index][3], 16);
    const float* p = skel->world[parent].pos;
    const float* w = skel->world[index].pos;
    // A tail bone keeps its posed distance to its parent, which the tail solver restores after
    // each move. For the other types the length is a fixed 0.5, which Spring uses as the distance
    // of its target point along the bone's axis.
    if (type == kDynChain_PonyTail) {
        const float d[3] = {w[0] - p[0], w[1] - p[1], w[2] - p[2]};
        bone->restLength = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    } else {
        bone->restLength = 0.5f;
    }
    std::memcpy(bone->rot, skel->world[index].rot, 16);
    std::memcpy(bone->prevRot, skel->world[index].rot, 16);
    for (int32_t k = 0; k < 3; ++k) bone->pos[k] = bone->prevPos[k] = w[k] * skel->boneScale[index][k];
    bone->pos[3] = bone->prevPos[3] = w[3];
}

void DynChain_Free(TDynamicChainS* chain) {
    if (!chain) return;
    Anim_Free(chain->bones);
    Anim_Free(chain);
}

// The struct is duplicated first, then its bones pointer is redirected to a duplicate of the
// source's array, so that the two chains do not step the same bone state.
TDynamicChainS* DynChain_Copy(const TDynamicChainS* src) {
    auto* c = static_cast<TDynamicChainS*>(Character_DuplicateMemory(src, 64));
    if (!c) return nullptr;
    c->bones = static_cast<TDynamicBoneS*>(Character_DuplicateMemory(src->bones, 64));
    return c->bones ? c : nullptr;
}

// ---- the simulation ----------------------------------------------------------------------------------

namespace {

constexpr float kFltMax = 3.4028235e38f;
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;

// One tuning word, either float or integer. The type is not stored, so the reader must know it:
// words 0 to 38 are floats and 39 to 47 are integers.
union VarWord {
    float f;
    int32_t i;
};
constexpr VarWord F(float f) { return VarWord{.f = f}; }
constexpr VarWord I(int32_t i) {
    VarWord w{};
    w.i = i;
    return w;
}
const VarWord kDefaults[kDynChainVars] = {
    F(2.0f),  F(4.0f),  F(8.0f),   F(0.25f), F(0.25f), F(0.25f), F(0.0f), F(0.9f), F(0.7f), F(-2.0f),
    F(0.0f),  F(3.0f),  F(3.6f),   F(6.0f),  F(9.9f),  F(0.5f),  F(0.5f), F(0.5f), F(0.0f), F(0.9f),
    F(0.7f),  F(0.0f),  F(0.0f),   F(0.0f),  F(5.0f),  F(0.2f),  F(14.0f), F(0.5f), F(180.0f), F(1.0f),
    F(0.02f), F(1.0f),  F(0.6f),   F(1.0f),  F(0.6f),  F(1.0f),  F(0.9f), F(0.2f), F(1.5f), I(1),
    I(1),     I(1),     I(1),      I(1),     I(1),     I(0),     I(-1),   I(10),
};

}  // namespace

uint32_t* gDynChainVars = nullptr;

const float gDynChain_SleeveBoneAngles[6] = {0.0f, 260.0f, 130.0f, 0.0f, 260.0f, 130.0f};
const float gDynChain_PantBoneDirs[6][4] = {{0, 0, -1, 0}, {0, 0, 1, 0}, {-1, 0, 0, 0},
                                            {0, 0, -1, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}};

void DynChain_InitModule() {
    // A second call keeps the block and only resets its words to the defaults, dropping whatever
    // DynChain_SetVar or DynChain_SetIntVar had stored.
    if (!gDynChainVars) {
        const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
        gDynChainVars = static_cast<uint32_t*>(gGolfAllocator.Alloc(kDynChainVars * 4, QV::TagValuePair(QV::kTagAlignment, 4, &cls)));
    }
    if (gDynChainVars) std::memcpy(gDynChainVars, kDefaults, sizeof kDefaults);
}

void DynChain_CloseModule() {
    if (gDynChainVars) gGolfAllocator.Free(gDynChainVars, 0);
    // With the pointer cleared, the getters go back to kDefaults and the setters do nothing, and a
    // later DynChain_InitModule allocates again.
    gDynChainVars = nullptr;
}

void DynChain_AddVarsToTuner() {}

// The block's word, or its default while the module has not started.
float DynChain_Var(int32_t w) {
    // The block holds raw 32-bit words, so the float's bits are copied out rather than converted.
    // The index is not checked and must be below kDynChainVars.
    if (gDynChainVars) {
        float f;
        std::memcpy(&f, &gDynChainVars[w], 4);
        return f;
    }
    return kDefaults[w].f;
}
int32_t DynChain_IntVar(int32_t w) {
    if (gDynChainVars) return int32_t(gDynChainVars[w]);
    return kDefaults[w].i;
}
void DynChain_SetVar(int32_t w, float v) {
    // Without a block the value is dropped, not kept for a later start.
    if (gDynChainVars) std::memcpy(&gDynChainVars[w], &v, 4);
}
void DynChain_SetIntVar(int32_t w, int32_t v) {
    if (gDynChainVars) gDynChainVars[w] = uint32_t(v);
}

float DynChain_Strength(const TSkeleton* s, int32_t type) {
    switch (type) {
    case kDynChain_Chest: return s->chainSettings[0];
    case kDynChain_PonyTail: return s->chainSettings[1];
    case kDynChain_Belly: return s->chainSettings[2];
    case kDynChain_Pants: return s->chainSettings[3];
    case kDynChain_Sleeve: return s->chainSettings[4];
    default: return 0.0f;
    }
}

namespace {

bool InFrontEnd() { return gg.mode == 3; }

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross3(const float* a, const float* b, float* o) {
    // The three results are computed before any is stored, so o may be the same array as a or b.
    const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    o[0] = x;
    o[1] = y;
    o[2] = z;
}
float SqLen(const float* v) {
    const float s = Dot3(v, v);
    // An overflowed sum is cut to the largest float, so the length taken from it stays finite and
    // can be divided by.
    return s > kFltMax ? kFltMax : s;
}
float Len(const float* v) {
    const float l = std::sqrt(SqLen(v));
    // Lengths below 0.00001 count as zero, which makes Unit return a zero vector instead of
    // blowing up rounding noise into a direction.
    return l < 0.00001f ? 0.0f : l;
}
// v / |v|; a zero vector stays zero.
void Unit(const float* v, float* o) {
    const float l = Len(v);
    for (int k = 0; k < 3; ++k) o[k] = l > 0.0f ? v[k] / l : 0.0f;
}
// Rounding can push the dot product of two unit vectors just past 1 or -1, where acos would give
// NaN.
float ClampAcos(float d) { return std::acos(d > 1.0f ? 1.0f : d < -1.0f ? -1.0f : d); }

// Has to follow every change to a bone's matrix, or the skin keeps the old pose. Skeletons without
// skin data and bones at or above numSkinnedBones are passed over.
void RefreshSkin(TSkeleton* s, int32_t bone) {
    if (s->skinModelWord != 0 && s->invBindMatrices && s->skinMatrices && bone < s->numSkinnedBones) {
        float t[4][4];
        UVecFltGC_mat44fltMultiplyList(s->matrices[bone], s->invBindMatrices[bone], t, 4);
        std::memcpy(s->skinMatrices[bone], t, sizeof t);
    }
}

// The bone's world matrix from its world rotation, axes scaled by the bone scale, translation kept.
void RebuildMatrix(TSkeleton* s, int32_t bone) {
    float q[4], M[4][4];
    std::memcpy(q, s->world[bone].rot, 16);
    Quat_QuatToMatrix(q, M);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) s->matrices[bone][r][c] = M[r][c] * s->boneScale[bone][r];
    for (int r = 0; r < 3; ++r) s->matrices[bone][r][3] = 0.0f;
    RefreshSkin(s, bone);
}

// Multiplies the world rotation by the rotation of `angle` about `axis` (world rotation first).
void TurnWorld(TSkeleton* s, int32_t bone, const float* axis, float angle) {
    float v[4] = {axis[0] * angle, axis[1] * angle, axis[2] * angle, 0.0f}, r[4], out[4];
    Quat_BuildFromVector(v, r);
    Quat_Multiply(s->world[bone].rot, r, out);
    std::memcpy(s->world[bone].rot, out, 16);
}

bool BoneOk(const TSkeleton* s, int32_t b) { return b >= 0 && b < s->numBones && b < kModifierBones; }

// The chest and the belly: one point on a spring per chain.
void Spring(TSkeleton* s, TDynamicChainS* c, float dt, float stiffness, float reach) {
    const float strength = DynChain_Strength(s, c->type);
    if (strength == 0.0f || c->numBones < 1) return;
    TDynamicBoneS& d = c->bones[0];
    const int32_t b = d.bone;
    if (!BoneOk(s, b)) return;
    float axis[3];
    Unit(s->matrices[b][2], axis);
    float target[3];
    for (int k = 0; k < 3; ++k) target[k] = s->world[b].pos[k] + d.restLength * axis[k];
    for (int k = 0; k < 3; ++k) d.velocity[k] += (target[k] - d.pos[k]) * dt;
    d.velocity[1] -= 0.018f * dt;
    // The velocity is a distance per step, added below without dt, so the cap carries dt itself.
    // With stiffness 5.2, strength 1 and dt 1/60 the point moves at most about 0.087 before the
    // later adjustments.
    const float cap = dt * stiffness * strength;
    float speed = Len(d.velocity);
    if (speed > cap && speed > 0.0f) {
        for (int k = 0; k < 3; ++k) d.velocity[k] *= cap / speed;
        speed = cap;
    }
    float off[3] = {d.pos[0] - target[0], d.pos[1] - target[1], d.pos[2] - target[2]};
    const float dist = Len(off), limit = reach * strength;
    // A point beyond its reach is put back on a sphere around the target and sent straight towards
    // the centre at its present speed. With reach 0.4 and strength 1, a point 0.6 away is placed
    // at 0.4.
    if (dist > limit && dist > 0.0f) {
        float u[3];
        Unit(off, u);
        for (int k = 0; k < 3; ++k) {
            d.pos[k] = target[k] + u[k] * limit;
            d.velocity[k] = -u[k] * speed;
        }
    }
    const float damp = 0.069f * dt;
    speed = Len(d.velocity);
    // Friction takes a fixed amount off the speed, not a share of it. The test keeps it from
    // reversing a velocity smaller than that amount.
    if (speed > damp && speed > 0.0f)
        for (int k = 0; k < 3; ++k) d.velocity[k] -= d.velocity[k] / speed * damp;
    for (int k = 0; k < 3; ++k) d.pos[k] += d.velocity[k];
    float stored[3];
    for (int k = 0; k < 3; ++k) stored[k] = d.pos[k] * s->boneScale[b][k];
    float toPoint[3] = {stored[0] - s->world[b].pos[0], stored[1] - s->world[b].pos[1], stored[2] - s->world[b].pos[2]};
    float dir[3];
    Unit(toPoint, dir);
    const float angle = ClampAcos(Dot3(axis, dir));
    // Nearly parallel directions give no usable cross product, so the turn is skipped.
    if (angle > 0.00001f) {
        float n[3], nu[3];
        Cross3(axis, dir, n);
        Unit(n, nu);
        TurnWorld(s, b, nu, angle);
    }
    RebuildMatrix(s, b);
}

// The flutter of the sleeves and trouser legs: the value, then the frame counter and the phase advance.
float Flutter(TDynamicChainS* c, float w, float q, float dt) {
    // The frame counter runs through one full turn every 600 calls; the sines below use 1, 3, 5
    // and 7 times that angle, so their sum repeats only with the whole turn.
    const float p = 2.0f * kPi * float(c->frameCounter % 600) / 600.0f;
    float f = std::sin(2 + 3 * p + q) + std::sin(p + q) + std::sin(4 + 5 * p + q) + std::sin(6 + 7 * p + q) +
              (DynChain_Var(37) + w * (DynChain_Var(38) - DynChain_Var(37)) / 35.0f);
    f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    // The addition is done unsigned because signed overflow would be undefined.
    c->frameCounter = int32_t(uint32_t(c->frameCounter) + 1u);
    const int32_t m = F2I32(60.0f * dt * GLOBALS_GetFramesPerSec());
    // Weak flutter slows the phase. With word 36 at 0.9, f = 0.2 and m = 60, the factor is 1 - 0.9
    // * 0.8 = 0.28 and the phase gains trunc(16.8) = 16. Whole steps suit the integer modulo in
    // Wave.
    c->phase += std::trunc(float(m) * (1.0f - DynChain_Var(36) * (1.0f - f)));
    return f;
}

// The two wind weights a (period) and b (amplitude).
void WindWeights(float w, float* a, float* b) {
    const int32_t full = DynChain_IntVar(47);
    // Below the full wind speed in word 47 both weights rise linearly to 1. With the defaults and
    // w = 5, each is 0.6 + 0.4 * 5 / 10 = 0.8.
    if (w < float(full)) {
        *a = DynChain_Var(34) + (1.0f - DynChain_Var(34)) * w / float(full);
        *b = DynChain_Var(32) + (1.0f - DynChain_Var(32)) * w / float(full);
    } else {
        // g starts at 0 where the lower branch ends, so the weights join at 1 without a jump. A
        // full speed of 35 would divide by zero and takes g = 1 instead.
        const float g = full == 35 ? 1.0f : (w - float(full)) / (35.0f - float(full));
        *a = *b = 1.0f + (1.0f - DynChain_Var(35)) * g;
    }
}

// sin(2 pi (phase mod period) / period + offset), the modulo on whole numbers; 0 for a period of 0.
float Wave(float phase, float period, float offset) {
    const int64_t per = FloatToInt<int64_t>(period);
    if (per == 0) return 0.0f;
    int64_t ph = FloatToInt<int64_t>(phase);
    // The lowest 64-bit value modulo -1 overflows, so it is replaced by 0. In the normal case,
    // phase 130 with period 60 leaves 10, giving sin(60 degrees), about 0.87, for offset 0.
    if (ph == INT64_MIN) ph = 0;
    ph %= per;
    return std::sin(2.0f * kPi * float(ph) / float(per) + offset);
}

float GameWind() {
    // Word 46 overrides the game's wind speed unless it is -1. The minimum of 5 applies to a
    // forced value too.
    const int32_t forced = DynChain_IntVar(46);
    const float w = forced == -1 ? physicsWindSpeed : float(forced);
    return w < 5.0f ? 5.0f : w;
}

// Builds a quaternion about one local axis (0 to 2) from the half angle: 90 degrees about axis 1
// gives about (0, 0.707, 0, 0.707).
void LocalRotate(TSkeleton* s, int32_t bone, int32_t axis, float degrees) {
    float r[4] = {0, 0, 0, 1}, out[4];
    const float h = 0.5f * degrees * kDegToRad;
    r[axis] = std::sin(h);
    r[3] = std::cos(h);
    Quat_Multiply(s->bones[bone].localRot, r, out);
    std::memcpy(s->bones[bone].localRot, out, 16);
}

}  // namespace

void DynChain_DoBoobSimulation(TSkeleton* s, TDynamicChainS* c, float dt) { Spring(s, c, dt, 5.2f, 0.4f); }

void DynChain_DoBellySimulation(TSkeleton* s, TDynamicChainS* c, float dt) { Spring(s, c, dt, 6.5f, 0.5f); }

void DynChain_DoPonyTailSimulation(TSkeleton* s, TDynamicChainS* c, float dt) {
    const int32_t n = c->numBones;
    if (n < 1) return;
    // Every bone and parent is checked before anything is written, so a bad index leaves the whole
    // tail in its pose instead of half moved.
    for (int32_t k = 0; k < n; ++k)
        if (!BoneOk(s, c->bones[k].bone) || !BoneOk(s, c->bones[k].parent)) return;
    const float strength = DynChain_Strength(s, kDynChain_PonyTail);
    const int32_t b0 = c->bones[0].bone;
    float A[3];
    Unit(s->matrices[b0][2], A);
    float Q[3];
    // Q and A define a plane just beyond the first bone, along its third axis. The position pass
    // pushes bones on the positive side back onto it.
    for (int k = 0; k < 3; ++k) Q[k] = s->world[b0].pos[k] + 0.025f * A[k];
    // The posed segments, before the bones move.
    for (int32_t i = 0; i + 1 < n; ++i)
        for (int k = 0; k < 3; ++k)
            c->bones[i].spare[k] = s->world[c->bones[i + 1].bone].pos[k] - s->world[c->bones[i].bone].pos[k];
    // Position pass.
    for (int32_t k = 1; k < n; ++k) {
        TDynamicBoneS& d = c->bones[k];
        const int32_t b = d.bone;
        const float t = float(k) / float(n + 1);
        float P[3], D[3], nw[3];
        for (int j = 0; j < 3; ++j) {
            P[j] = s->world[b].pos[j];
            D[j] = P[j] - d.pos[j];
        }
        const float L = Len(D);
        if (L < 0.4f) {
            // Bones nearer the tip follow more slowly, and a higher strength follows faster. With
            // n = 4, k = 3, strength 1, dt 1/60 and L = 0.2, the step is 0.4 / 60 * 15 = 0.1, half
            // the gap. It is cut to L so the bone cannot overshoot.
            float step = (1.0f - t) * dt * (0.5f * (1.0f - strength) + 30.0f * strength * L / 0.4f);
            if (step > L) step = L;
            float u[3];
            Unit(D, u);
            for (int j = 0; j < 3; ++j) nw[j] = d.pos[j] + u[j] * step;
        } else {
            // A gap of 0.4 or more is not chased: the bone jumps to its posed position.
            std::memcpy(nw, P, 12);
        }
        float rel[3] = {nw[0] - Q[0], nw[1] - Q[1], nw[2] - Q[2]};
        const float side = Dot3(rel, A);
        if (side > 0.0f)
            for (int j = 0; j < 3; ++j) nw[j] -= side * A[j];
        const float* par = s->world[c->bones[k - 1].bone].pos;
        float E[3] = {nw[0] - par[0], nw[1] - par[1], nw[2] - par[2]};
        if (E[0] != 0.0f && E[1] != 0.0f && E[2] != 0.0f) {
            float u[3];
            Unit(E, u);
            for (int j = 0; j < 3; ++j) nw[j] = par[j] + u[j] * d.restLength;
        } else {
            std::memcpy(nw, P, 12);
        }
        // The simulated state, the world position and the matrix translation are set together,
        // because later bones and the rotation pass read the world position and the skin reads the
        // matrix.
        for (int j = 0; j < 3; ++j) d.pos[j] = s->world[b].pos[j] = s->matrices[b][3][j] = nw[j];
        d.pos[3] = 1.0f;
        s->matrices[b][3][3] = 1.0f;
        RefreshSkin(s, b);
    }
    // Rotation pass.
    for (int32_t j = 0; j < n; ++j) {
        TDynamicBoneS& d = c->bones[j];
        const int32_t b = d.bone;
        if (j + 1 < n) {
            float S[3], R[3], Su[3], Ru[3];
            for (int k = 0; k < 3; ++k) {
                S[k] = s->world[c->bones[j + 1].bone].pos[k] - s->world[b].pos[k];
                R[k] = d.spare[k];
            }
            Unit(R, Ru);
            Unit(S, Su);
            const float diff[3] = {Ru[0] - Su[0], Ru[1] - Su[1], Ru[2] - Su[2]};
            const float angle = ClampAcos(Dot3(Ru, Su));
            // Turns the bone by the angle between its posed and its moved segment. Tiny
            // differences are skipped, as their cross product gives no reliable axis.
            if (std::sqrt(SqLen(diff)) > 0.001f && angle > 0.01f) {
                float ax[3], au[3];
                Cross3(Ru, Su, ax);
                Unit(ax, au);
                TurnWorld(s, b, au, angle);
            }
        } else if (n >= 2) {
            // The last bone takes the rotation of the one before it; a one-bone tail keeps its own.
            std::memcpy(s->world[b].rot, s->world[c->bones[n - 2].bone].rot, 16);
        }
        RebuildMatrix(s, b);
        std::memcpy(d.prevRot, d.rot, 16);
        std::memcpy(d.prevPos, d.pos, 16);
    }
}

namespace {

// A vector fit to normalise: not zero and no component beyond 1000 in size.
bool Guard(const float* v) {
    if (SqLen(v) <= 0.0f) return false;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(v[k]) > 1000.0f) return false;
    return true;
}
// On failure o is left unwritten, so the result must be tested unless Guard has already accepted
// v.
bool GuardedUnit(const float* v, float* o) {
    if (!Guard(v)) return false;
    const float l = std::sqrt(SqLen(v));
    for (int k = 0; k < 3; ++k) o[k] = v[k] / l;
    return true;
}

}  // namespace

void DynChain_DoSleeveSimulation(TSkeleton* s, TDynamicChainS* c, float dt) {
    if (InFrontEnd() || c->numBones < 1) return;
    TDynamicBoneS& d = c->bones[0];
    const int32_t b = d.bone, par = d.parent;
    if (!BoneOk(s, b) || !BoneOk(s, par)) return;
    // The arm bone sets the turning axis; a skeleton without it leaves the sleeve still.
    const int32_t arm = SKEL_BoneIndex(s, c->param < 3 ? IG_RArmTwst : IG_LArmTwst);
    if (!BoneOk(s, arm)) return;
    const float w = GameWind();
    // Called for its side effect, advancing c->phase, which Wave reads below; the returned value
    // is not used.
    Flutter(c, w, float(c->param) * kPi / 8.0f, dt);
    float D[3];
    for (int k = 0; k < 3; ++k) D[k] = s->matrices[b][3][k] - s->matrices[par][3][k];
    if (!Guard(D)) return;
    // The droop: computed and written, then replaced by the oscillation below unless a guard ends the
    // step first.
    {
        float Du[3];
        GuardedUnit(D, Du);
        // The droop is strongest for a horizontal bone (1) and vanishes for a vertical one (0).
        float strength = 1.0f - std::fabs(Du[1]);
        const float* pr = s->world[par].rot;
        float sn = -2.0f * (pr[0] * pr[2] - pr[3] * pr[1]);
        sn = sn > 1.0f ? 1.0f : sn < -1.0f ? -1.0f : sn;
        const float pitch = std::asin(sn) / kDegToRad;
        const float diff = std::fabs(pitch - gDynChain_SleeveBoneAngles[c->param >= 0 && c->param < 6 ? c->param : 0]);
        const float window = DynChain_Var(28);
        // The weight falls linearly as the parent's pitch leaves the table angle. With window 180,
        // param 2 (130 degrees) and a pitch of 40, diff is 90 and the weight is halved.
        strength = (window == 0.0f || diff > window) ? 0.0f : strength * (1.0f - diff / window);
        strength *= DynChain_Strength(s, kDynChain_Sleeve);
        const float up[3] = {0, 1, 0};
        float ax[3], au[3];
        Cross3(up, D, ax);
        // A bone straight above or below its parent has no horizontal axis to droop about, so the
        // step ends with its matrix unchanged.
        if (!GuardedUnit(ax, au)) return;
        const float ang = DynChain_Var(26) * kDegToRad * strength;
        float v[4] = {au[0] * ang, au[1] * ang, au[2] * ang, 0}, q[4], in[4] = {D[0], D[1], D[2], 0}, out[4];
        Quat_BuildFromVector(v, q);
        Quat_RotateVector(q, in, out);
        for (int k = 0; k < 3; ++k) s->matrices[b][3][k] = s->matrices[par][3][k] + out[k];
    }
    float a, bw;
    WindWeights(w, &a, &bw);
    const float fps = GLOBALS_GetFramesPerSec();
    // The phase step in Flutter and this period both carry 60 * fps, so the frame rate cancels and
    // word 25 is a period in the units of dt. A zero weight gets a huge period in place of a
    // division by zero.
    const float period = a == 0.0f ? 100000000.0f : DynChain_Var(25) * 60.0f * fps / a;
    const float angle = DynChain_Var(24) * kDegToRad * bw * Wave(c->phase, period, 2.0f * float(c->param));
    std::memcpy(d.rot, s->bones[b].localRot, 16);
    const float* pp = s->world[par].pos;
    float off[3], toArm[3], U[3], W[3], C1[3], C2[3], t[3], axis[3];
    for (int k = 0; k < 3; ++k) {
        off[k] = s->world[b].pos[k] - pp[k];
        toArm[k] = s->world[arm].pos[k] - pp[k];
    }
    if (!GuardedUnit(off, U) || !GuardedUnit(toArm, W)) return;
    Cross3(W, U, t);
    if (!GuardedUnit(t, C1)) return;
    Cross3(C1, U, t);
    if (!GuardedUnit(t, C2)) return;
    // C1 is perpendicular to the plane of arm and bone, and C2 lies in that plane; both are
    // perpendicular to the bone. Their mix stays so too, which lets the offset swing through the
    // full angle. Word 27 sets the share of C1.
    for (int k = 0; k < 3; ++k) t[k] = C2[k] + DynChain_Var(27) * C1[k];
    if (!GuardedUnit(t, axis)) return;
    float v[4] = {axis[0] * angle, axis[1] * angle, axis[2] * angle, 0}, q[4], in[4] = {off[0], off[1], off[2], 0}, out[4];
    Quat_BuildFromVector(v, q);
    Quat_RotateVector(q, in, out);
    // The swing starts from the world positions, not from the drooped matrix, and those positions
    // are not updated here, so it does not build up from one step to the next.
    for (int k = 0; k < 3; ++k) s->matrices[b][3][k] = pp[k] + out[k];
    RefreshSkin(s, b);
    // Bone 0's local rotation goes back to what the pose gave it (the only rotation taken above).
    std::memcpy(s->bones[b].localRot, d.rot, 16);
}

void DynChain_DoPantsSimulation(TSkeleton* s, TDynamicChainS* c, float dt, uint32_t* mask) {
    const int32_t p = c->param;
    const float w = InFrontEnd() ? 0.0f : GameWind();
    const float q = p < 3 ? 2.0f * kPi / 500.0f * float(p) : kPi / 4.0f + 2.0f * kPi / 500.0f * float(p - 3);
    Flutter(c, w, q, dt);
    int32_t root = SKEL_BoneIndex(s, IG_Root);
    if (!BoneOk(s, root)) root = 0;
    float wind[4] = {0, 0, 0, 0}, leg[4] = {0, 0, 0, 0};
    const int32_t test = DynChain_IntVar(45);
    if (test == 0) {
        const int32_t dir = physicsWindDirection >= 0 && physicsWindDirection < 8 ? physicsWindDirection : 0;
        std::memcpy(wind, physicsWindTable[dir], 16);
    } else {
        // A non-zero word 45 replaces the game's wind by a direction fixed to the root bone: 4 is
        // -x, 2 is +x, 3 is +z and other values are -z.
        float local[4] = {0, 0, -1, 0};
        if (test == 4) local[0] = -1, local[2] = 0;
        else if (test == 2) local[0] = 1, local[2] = 0;
        else if (test == 3) local[2] = 1;
        UVecFltGC_mat44fltMultiply33(s->matrices[root], local, wind);
    }
    float legLocal[4];
    std::memcpy(legLocal, gDynChain_PantBoneDirs[p >= 0 && p < 6 ? p : 0], 16);
    UVecFltGC_mat44fltMultiply33(s->matrices[root], legLocal, leg);
    // Compares the way this leg part faces with the wind, using x and z only. At strength 1,
    // facing along the wind gives 1, across it 0.5 and against it 0.
    const float f = 0.5f * (1.0f + leg[0] * wind[0] + leg[2] * wind[2]) * DynChain_Strength(s, kDynChain_Pants);
    // Word 30 is a floor, so some motion stays even at f = 0. With 0.02 and f = 0.5, cw is 0.51.
    const float cw = DynChain_Var(30) + (1.0f - DynChain_Var(30)) * f;
    const float dw = DynChain_Var(31) + (1.0f - DynChain_Var(31)) * f;
    float a, bw;
    WindWeights(w, &a, &bw);
    const float fps = GLOBALS_GetFramesPerSec();
    const bool zAxis = p >= 0 && p < 6 && DynChain_IntVar(39 + p) != 0;
    // Three bones per leg part; a shorter chain moves only the bones it has.
    const int32_t n = c->numBones < 3 ? c->numBones : 3;
    for (int32_t k = 0; k < n; ++k) {
        TDynamicBoneS& d = c->bones[k];
        if (!BoneOk(s, d.bone)) continue;
        // The pose's local rotation is kept and written back after the transform.
        std::memcpy(d.rot, s->bones[d.bone].localRot, 16);
        for (int32_t pass = 0; pass < (zAxis ? 2 : 1); ++pass) {
            // Each pass reads twelve words in groups of three, one per bone: amplitude, period,
            // phase offset in turns, and constant angle. Words 0 to 11 serve axis 1 and words 12
            // to 23 axis 2.
            const int32_t base = pass == 0 ? 0 : 12;
            const float period = (dw == 0.0f || a == 0.0f) ? 100000000.0f : DynChain_Var(base + 3 + k) * 60.0f * fps / dw / a;
            // Angles are in degrees. With the defaults, k = 0 and both weights at 1, the result
            // swings by 2 around word 9's -2, so between -4 and 0.
            const float angle = DynChain_Var(base + k) * cw * bw * Wave(c->phase, period, 2.0f * kPi * DynChain_Var(base + 6 + k)) +
                                DynChain_Var(base + 9 + k);
            LocalRotate(s, d.bone, pass == 0 ? 1 : 2, angle);
        }
        // Only marks the bone; DynChain_Simulate transforms the marked bones once, after all
        // chains have run.
        Bit_Set(mask, d.bone);
    }
}

void DynChain_Simulate(TSkeleton* s, TDynamicChainS** chains, int32_t count, float dt) {
    if (!s || !chains || count <= 0 || dt == 0.0f) return;
    uint32_t mask[kMaskWords] = {};
    for (int32_t i = 0; i < count; ++i) {
        TDynamicChainS* c = chains[i];
        if (!c) continue;
        if (c->reinit) {
            // The bone index is passed by value, so it survives DynBone_Init clearing the entry it
            // came from.
            for (int32_t k = 0; k < c->numBones; ++k) DynBone_Init(&c->bones[k], s, c->bones[k].bone, c->type);
            c->reinit = 0;
        }
        // Such a first bone ends the list: the chains after it are not simulated either.
        if (c->firstBone == 255 || c->firstBone == -1) break;
        switch (c->type) {
        case kDynChain_PonyTail: DynChain_DoPonyTailSimulation(s, c, dt); break;
        case kDynChain_Chest: DynChain_DoBoobSimulation(s, c, dt); break;
        case kDynChain_Pants: DynChain_DoPantsSimulation(s, c, dt, mask); break;
        case kDynChain_Sleeve: DynChain_DoSleeveSimulation(s, c, dt); break;
        case kDynChain_Belly: DynChain_DoBellySimulation(s, c, dt); break;
        default: break;
        }
    }
    bool any = false;
    for (uint32_t m : mask) any = any || m != 0;
    if (any) SKEL_TransformBones(s, mask, nullptr, 0);
    // The wave was added to the local rotations only for the transform. Putting the saved ones
    // back, and only after it, keeps the next step from adding its wave on top of this one. The
    // limits match those used when saving, so no unsaved rotation is written for a bone that was
    // skipped.
    for (int32_t i = 0; i < count; ++i) {
        TDynamicChainS* c = chains[i];
        if (!c || c->type != kDynChain_Pants) continue;
        if (c->firstBone == 255 || c->firstBone == -1) break;
        const int32_t n = c->numBones < 3 ? c->numBones : 3;
        for (int32_t k = 0; k < n; ++k)
            if (BoneOk(s, c->bones[k].bone)) std::memcpy(s->bones[c->bones[k].bone].localRot, c->bones[k].rot, 16);
    }
}
