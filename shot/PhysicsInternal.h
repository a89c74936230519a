// Helpers shared by the physics files: small vector operations on float[4] records, the game events,
// the random draws of stream 0 and the lookups of the ball's owner and surroundings.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "shot/Physics.h"

namespace phys {

inline float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// A length whose squared value is clamped to the largest float before the square root.
inline float Len3(const float* a) {
    float s = Dot3(a, a);
    if (!(s <= FLT_MAX)) s = FLT_MAX;
    return std::sqrt(s);
}
inline void Set3(float* d, float x, float y, float z) {
    d[0] = x;
    d[1] = y;
    d[2] = z;
}
inline void Copy3(float* d, const float* s) { Set3(d, s[0], s[1], s[2]); }
inline void Copy4(float* d, const float* s) {
    for (int k = 0; k < 4; ++k) d[k] = s[k];
}
inline void Cross3(float* out, const float* a, const float* b) {
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    Set3(out, x, y, z);
}
// Normalises in place; a zero (or non-finite) vector becomes zero and false is returned.
inline bool Normalise3(float* v) {
    const float l = Len3(v);
    if (!(l > 0.0f) || !std::isfinite(l)) {
        Set3(v, 0.0f, 0.0f, 0.0f);
        return false;
    }
    Set3(v, v[0] / l, v[1] / l, v[2] / l);
    return true;
}
inline float Dist3(const float* a, const float* b) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return Len3(d);
}
inline bool Finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

inline bool IsPreview(const PhysicsBall_t* b) { return (b->flags & kBallPreview) != 0; }
// Preview balls and deterministic balls make no random draws of their own.
inline bool NoBallRandom(const PhysicsBall_t* b) { return (b->flags & (kBallPreview | kBallDeterministic)) != 0; }
// The owner as an index of the per-player records, or -1 outside 0..3.
inline int32_t OwnerIndex(const PhysicsBall_t* b) { return b->owner >= 0 && b->owner < 4 ? b->owner : -1; }

// One value of random stream 0.
uint32_t Draw();
// A uniform value in [0, 1) from the 23 low bits of one draw.
float DrawUniform();
// Fires a game event of a ball (its owner and position).
void Event(const PhysicsBall_t* ball, int32_t id, int32_t value);
// The owner's attribute 11 (luck) of kind 2; clamped into 0..110 when `clamp`.
int32_t LuckStat(const PhysicsBall_t* ball, bool clamp);
// Lie class of a record (0 for null).
uint32_t ClassOf(const TGD_MaterialInfo* m);
// The record to use for a surface met by the physics: a bad or missing record becomes material 14, with
// a diagnostic for a non-preview ball naming the caller.
TGD_MaterialInfo* CheckSurface(const PhysicsBall_t* ball, TGD_MaterialInfo* m, const char* caller);
// Course-class tests of a record.
inline bool IsGreen(uint32_t c) { return c == kMatClassGreen; }
inline bool IsFairway(uint32_t c) { return c == kMatClassFairway; }
inline bool IsFringe(uint32_t c) { return c == kMatClassFringe; }
inline bool IsRough(uint32_t c) { return c == kMatClassRough; }
inline bool IsHeavyRough(uint32_t c) { return c == kMatClassHeavyRough; }
inline bool IsSand(uint32_t c) { return c == kMatClassSand; }
inline bool IsWater(uint32_t c) { return c == kMatClassWater || c == kMatClassOcean; }
inline bool IsCupClass(uint32_t c) { return c == kMatClassCup || c == kMatClassCupBevel; }
// Sets both drop records of the ball's owner (0..3) to its position.
void SetDropRecords(const PhysicsBall_t* ball);
// The number of players of the game, at most four.
int32_t NumPlayers();
// The owner is a computer player.
bool OwnerIsAI(const PhysicsBall_t* ball);

}  // namespace phys
