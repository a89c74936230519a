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

// ---- the swing sub-states ----
struct Controller_StickInfo;
// One function per sub-state (Idle, BackSwing, BackSwingFigit, DownSwing, ThroughSwing, PostSwing,
// CancelSwing); true in the frame the ball is struck.
using SW_SubStateFunction = bool (*)(PlayerNumber_t);
extern SW_SubStateFunction SW_gfSwingFxns[7];
bool SW_vStateIdleSwing(PlayerNumber_t player);
bool SW_vStateBackSwing(PlayerNumber_t player);
bool SW_vStateBackSwingFigit(PlayerNumber_t player);
bool SW_vStateDownSwing(PlayerNumber_t player);
bool SW_vStateThroughSwing(PlayerNumber_t player);
bool SW_vStatePostSwing(PlayerNumber_t player);
bool SW_vStateCancelSwing(PlayerNumber_t player);
void SW_vStateInitBackSwing(PlayerNumber_t player);
void SW_vStateInitBackSwingFigit(PlayerNumber_t player);
// Reads the swing clip's tag times into the swing record: start, top, impact; end = impact + 0.5.
void SW_vUpdateSwingTagTimes(PlayerNumber_t player);
// Lets the custom-swing editor pick the swing stick: false (neutral values reset) while neither stick is
// pulled back past 160.
bool SW_vGetStickChoiceForCrAS(PlayerNumber_t player, Controller_StickInfo* stick);
// One stick axis through the analog dead zone: below 96 towards 1, 96-160 the centre, above towards 255.
int32_t SW_DeadZoneAxis(int32_t v);
// The backswing's base clip speed for the player's style and shot type, between the clip's start and top
// times. A table entry of 0 or a shot type outside 0-5 gives 1.0 (with a diagnostic).
float SW_BackswingBaseSpeed(PlayerNumber_t player, float top, float start);
extern uint8_t gsIKEnabled;
extern int32_t iBlendTimeOverlap_Address_To_Backswing;
