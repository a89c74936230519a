// The ball record that the ball physics works on, one per ball: every player's shot record holds that
// player's ball, and preview balls are plain copies of it.
//
// Units: positions in yards (x, y, z, w; y up), velocities in inches per frame (1/60 s), spin in radians
// per frame. The record keeps its 204-byte layout (pointer fields are 32-bit addresses), because it is
// copied whole into shot records and replay images.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Ptr32.h"

struct TGD_TerrainInfo;
struct TGD_MaterialInfo;
struct TGD_ObjectInstanceInfo;
struct TBasicActorS;

// Motion states.
enum : int32_t {
    kBallPlaced = 0,   // placed at rest
    kBallStopped = 1,  // stopped after moving, also at rest in the cup
    kBallFlying = 2,
    kBallSlipping = 3,  // rolling and slipping
    kBallRolling = 4,
    kBallLost = 5,  // out of bounds or in water
};

// Flag bits.
enum : uint32_t {
    kBallHeld = 0x1,
    kBallFirstBounceDone = 0x2,
    kBallTopOfArcPassed = 0x4,
    kBallFirstBounceSpin = 0x8,
    kBallSandLanding = 0x10,
    kBallPreviewFoliage = 0x20,
    kBallPreviewFlagstick = 0x40,
    kBallPreview = 0x80,
    kBallPreviewFirstCollision = 0x100,
    kBallDeterministic = 0x400,
    kBallCupMagnet = 0x800,
    kBallNoWind = 0x1000,
    kBallBoundForCup = 0x2000,
};

// Lies (`Lie_t`).
enum : int32_t {
    kLieNone = 0,
    kLieFairway = 1,
    kLieRoughGood = 3,
    kLieRoughPoor = 4,
    kLieHeavyRough = 5,
    kLieSandClean = 6,
    kLieSandPoor = 7,
    kLieSandWorst = 8,
    kLieGreen = 9,
    kLieFringe = 10,
    kLiePath = 11,
    kLieInCup = 12,
    kLieWater = 13,
    kLieOutOfBounds = 16,
    kLieOther = 17,
};

using Club_t = int32_t;      // 0 Driver 8 ... 25 putter
using ShotType_t = int32_t;  // 0 putt, 1 full swing, 2 chip, 3 pitch, 4 punch, 5 flop
constexpr int32_t kNumClubs = 26;

struct PhysicsBall_t {
    float position[4];
    float prevPosition[4];
    float velocity[4];  // inches per frame
    float spin[4];      // radians per frame
    float launchPoint[4];
    float shownSpeed;  // yards per second
    float altitude;
    float groundHeight;
    float sideSpinInput;
    float topSpinInput;
    float closestToCup;
    int32_t motionState;
    int32_t shotLie;
    int32_t lie;
    int32_t lieDetail;
    float lieModifier;
    float lieRandom;
    int32_t currentMaterial;
    int32_t previousMaterial;
    ptr32<TGD_TerrainInfo> terrain;
    int32_t collisionCount;
    int32_t groundBounceCount;
    ptr32<TGD_MaterialInfo> lastMaterial;
    ptr32<TGD_ObjectInstanceInfo> lastObject;
    ptr32<TBasicActorS> lastActor;
    int32_t owner;  // PlayerNumber_t
    float sandLandingPoint[4];
    float sandLandingSpeed;
    float stallReference;
    float stallTimer;
    int32_t stepCount;
    uint8_t noGroundCount;
    uint8_t pad[3];
    uint32_t flags;
};
static_assert(sizeof(PhysicsBall_t) == 204);
static_assert(offsetof(PhysicsBall_t, terrain) == 136);
static_assert(offsetof(PhysicsBall_t, lastMaterial) == 148);
static_assert(offsetof(PhysicsBall_t, noGroundCount) == 196);
static_assert(offsetof(PhysicsBall_t, flags) == 200);
