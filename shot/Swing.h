// The swing module: the swing manager with its tuning values, trail buffers and second-stick state,
// the module pair, the end-of-hole reset and the per-shot swing set-up; and the impact, where a swing
// becomes a ball launch.
#pragma once

#include <cstdint>

#include "shot/Physics.h"

using PlayerNumber_t = int32_t;
struct TX_STextureGroup;
struct TX_STextureGroupTexture;

constexpr int32_t kSwingTrailVertices = 50;

// One view's trail buffers.
struct SW_SwingTrailBuffers {
    float* positions;  // 50 x 3
    uint8_t* colours;  // 50 x 4 (red, green, blue, alpha)
    float* uvs;        // 50 x 2
    void* shaderObject;
};

struct SW_SwingMgrSecondStick {
    uint8_t inPenaltyZone;
    float fade;
    float timer;               // seconds since the second stick was centred
    float ballPositionMarker;  // 0-256, 128 at swing set-up
};

struct SW_sSwingMgr {
    float downswingSpeed;
    float puttVibrationFactor;
    int32_t maxVibrationCount;
    float sliceScaleStraight, sliceScaleCurving;
    float sliceLevelBelowKnee, sliceKnee, sliceLevelAfterKnee, sliceSecondKnee;
    float driverDrawBonus;
    float maxAnalogMishitAngle;
    float puttMishitMultiplier;
    float flopMishitShare, flopFixedShare;
    float followThroughColour[3];
    float followThroughIntensity;
    float backswingIntensityScale;
    float puttTrailXScale;
    int8_t cachedAttributes[6];  // player 0's attributes 6, 3, 9, 7, 10 and 0 at module start
    SW_SwingTrailBuffers trail[2];
    TX_STextureGroup* textureGroup;
    TX_STextureGroupTexture* textures[3];  // "clubback", "clubdown", "tball"
    SW_SwingMgrSecondStick secondStick;
};
extern SW_sSwingMgr SW_gSwingMgr;
extern SW_sSwingMgr* SW_gpSwingMgr;

constexpr int32_t NumFramesToResetBackswing = 4;
constexpr float kWiiBackswingFudge = 0.01f;
constexpr float speedScalar = 4.0f;
constexpr float s_AnimSpeed = 1.0f;
constexpr float kSlowdown = 0.05f;
constexpr float kWiiLongPuttSpeedFactor = 0.26f;
constexpr float kPuttDistUseMinFactor = 0.0f;
constexpr float kPuttDistUseMaxFactor = 0.0f;
extern float puttVelocitySlowdown;
extern const float SW_gSwingSpeeds[6];
extern const float SW_gSwingSpeeds_Wii[6];
extern const float SW_gSwingSpeeds_Wii_lazy[6];

void SW_vInitModule();
void SW_vCloseModule();
void SW_vDeInitForHole();
void SW_vInitSwing(PlayerNumber_t player);
void SW_KillVibration(PlayerNumber_t player);
void SW_vImpact(PlayerNumber_t player);
// The launch SW_vImpact hands the swing to: the ball physics' own; tests put a recorder in front of it.
using SwingShotImpactFn = void (*)(PhysicsBall_t* ball, Club_t club, Putter_t putter, ShotType_t type,
                                   float ballInStance, float power, float aimAngle, float* face, float* stroke,
                                   PhysicsMishitType mishit, uint8_t leftHanded);
extern SwingShotImpactFn gSwingShotImpact;
