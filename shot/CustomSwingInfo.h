// A profile's custom-swing record: how far the backswing goes and, at six key positions of the swing,
// the percentages the player set in the custom-swing editor and the corrections built from them.
//
// The record is held in host order with the profile image's natural-alignment offsets (the profile
// writes it big-endian field by field, career/UserInfoImage.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kCrASNumKeyPositions = 6;  // address, halfway back, top, downswing, impact, follow-through
constexpr int32_t kCrASNumAdjTypes = 5;

// The adjustment kinds the editor sets.
enum CrAS_AdjType_e : int32_t {
    CrAS_AdjKneeFlex = 0,  // all positions
    CrAS_AdjPosture = 1,   // address only
    CrAS_AdjArmSpine = 2,  // positions 1-5
    CrAS_AdjHand = 3,      // positions 1-5
    CrAS_AdjSwingTop = 4,  // top only
};

struct CrASKeyPos_tS {
    int32_t percentages[kCrASNumAdjTypes];  // 0: one per adjustment kind, 0..100
    float armCorrection[4];                 // 20: right arm (x, y, z, w)
    float spineCorrection[4];               // 36: base of the spine
    float handCorrection[4];                // 52: right hand
    float kneeFlex;                         // 68
    float keyTime;                          // 72: 0..1 address to top, 1..2 top to impact, 2..3 after impact
};
static_assert(sizeof(CrASKeyPos_tS) == 76);
static_assert(offsetof(CrASKeyPos_tS, armCorrection) == 20);
static_assert(offsetof(CrASKeyPos_tS, kneeFlex) == 68);

struct CrASInfo_tS {
    uint8_t mode;       // 0: 2 = in use; 0 after reset; leaving the editor turns 0 into 1
    uint8_t swingType;  // 1: the swing type chosen in the editor
    uint8_t pad[2];
    float topFraction;  // 4: the backswing's share of the clip's address-to-top span
    CrASKeyPos_tS keys[kCrASNumKeyPositions];  // 8
    uint8_t rest[32];   // 464: zero
};
static_assert(sizeof(CrASInfo_tS) == 496);
static_assert(offsetof(CrASInfo_tS, topFraction) == 4);
static_assert(offsetof(CrASInfo_tS, keys) == 8);
static_assert(offsetof(CrASInfo_tS, rest) == 464);
