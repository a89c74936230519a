// Small helpers shared by the brain's source files.
#pragma once

#include <cmath>
#include <initializer_list>

#include "ai/AIBrain.h"
#include "ai/Expert.h"
#include "game/GamePlayer.h"
#include "shot/Physics.h"
#include "core/Misc.h"

namespace ai_detail {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;

// The search's tuning values (the core's, or its defaults when no core exists).
struct AITuning {
    float perfectDistSq = 0.0025f;
    float initialGain = -0.45f;
    uint32_t simSlices = 5;
    uint32_t maxAttempts = 10;
    float heightFactor = 0.5f;
    float puttHeightFactor = 6.0f;
};
const AITuning& Tuning();

// A yaw brought once, or as often as needed, into [-pi, pi].
float WrapOnce(float yaw);
float Wrap(float yaw);
// The yaw from one point to another: atan2(-(dx), dz), brought once into [-pi, pi].
float YawTo(const float* from, const float* to);
void CurrentCup(float* out);
void OverrideTarget(float* aim);
// The player's golfer record (mishit kind and chance, shot-model flag); a cleared record for a brain
// bound to no player.
const GolferData_t& Golfer(PlayerNumber_t player);
// Uniform in [0, 1) from 23 bits of random stream 0.
float RandUnit();

inline void Copy4(float* d, const float* s) {
    for (int k = 0; k < 4; ++k) d[k] = s[k];
}
inline void SetVec(float* d, float x, float y, float z, float w) {
    d[0] = x;
    d[1] = y;
    d[2] = z;
    d[3] = w;
}
inline float HDistSq(const float* a, const float* b) {
    const float x = a[0] - b[0], z = a[2] - b[2];
    return x * x + z * z;
}
inline float HDist(const float* a, const float* b) {
    return std::sqrt(HDistSq(a, b));
}
inline float DistSq3(const float* a, const float* b) {
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}
inline float Dist3(const float* a, const float* b) {
    return std::sqrt(DistSq3(a, b));
}
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
inline float TrajectoryCorrection(Club_t club, float t) {
    if (club < 0 || club >= kNumClubs) return 0.0f;
    return t >= 0.0f ? std::fabs(t) * gBISTargetBackClubDistances[club]
                     : std::fabs(t) * gBISTargetFwdClubDistances[club];
}
// The possible shot an index names: the list entry, or at the end of the list the reserve (the closest
// shot when there is one, else entry 0).
inline AIPossibleShot& PossibleShotAt(AIBrain& b, uint32_t index) {
    if (index < b.m_numPossibleShots && index < 5) return b.m_possibleShots[index];
    if (index == b.m_numPossibleShots && b.m_haveClosestShot) return b.m_closestShot;
    return b.m_possibleShots[0];
}

}  // namespace ai_detail
