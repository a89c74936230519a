// The swing model: reduces a swing to the numbers the ball launch takes (shot strength and power, the
// club-face and stroke directions, the mishit angle, spin), for the two control schemes, each a table
// of four impact operations. Also the values read during the swing: club variability, boosts, spin,
// the second stick and hook or slice.
#pragma once

#include <cstdint>

#include "game/PhysicsBall.h"

using PlayerNumber_t = int32_t;
struct CoreShotInfo_t;
struct Controller_StickInfo;
struct SW_sSwingData;
using AIshot_t = CoreShotInfo_t;
using SW_eClubVariability = int32_t;
using SW_eEllipseAxis = int32_t;

using SW_ImpactFunction = int32_t (*)(PlayerNumber_t);
extern SW_ImpactFunction SW_gfSwingImpactFunctions_Wii[4];
extern SW_ImpactFunction SW_gfSwingImpactFunctions_Analog[4];
extern SW_ImpactFunction* SW_gfSwingImpactFunctions;  // the active scheme

// Tables.
extern const float SW_gClubVariabilityTable[26][2];
extern const float SW_gClubVariability_ShotModifierTable[6];
extern const float SW_gClubVariabilityEllipseAxes[2];
extern const float SW_gAttributeTable[3][27];
extern const float gMagnetDistancesInFeet[6];
extern const float WII_gMagnetPower[4][6];
extern const float SW_gLinearSlicePercentage[26];
extern const float SW_gMishitScales[6];
constexpr float WII_gPuttBackswingPcnt = 0.7f;
constexpr float WII_gFullBackswingPcnt = 0.5f;
constexpr float WII_gChipBackswingPcnt = 0.65f;
constexpr float kPuttPowerPoint = 0.7f;
constexpr float power = 2.5f;
constexpr float kPuttPowerPointTorvMethod = 0.5f;
constexpr float torvMethodPower = 1.5f;
constexpr float kPuttPowerStart = 0.0f;
constexpr float scaledMin = 0.0f;
constexpr float scaledMax = 2.4f;
constexpr float kPastHolePower = 0.01f;
constexpr float kMaxAllowableOverVelocity = 1.5f;
constexpr float kDriverClubFaceReduction = 0.15f;
constexpr float kLongIronClubFaceReduction = 0.075f;
constexpr float kShortIronClubFaceReduction = 0.05f;
constexpr float kWedgeIronClubFaceReduction = 0.025f;

// The player's swing record.
SW_sSwingData* SW_GetSwingData(PlayerNumber_t player);
// True when the motion-controller table is the active scheme.
bool SW_IsMotionScheme();
// True when the current game mode is the replay mode (mode type 10).
bool SW_IsReplayGameMode();
// A tuning entry (0-26) of the attribute table for an attribute value v (0-110).
float SW_AttributeScale(int32_t entry, float v);

float SW_GetClubVariability(PlayerNumber_t player, long club, SW_eClubVariability kind);
float SW_GetClubVariabilityEllipseAxis(SW_eEllipseAxis axis);
void SW_vSetSwingStrength(PlayerNumber_t player);
float SW_vSetSwingStrengthCore(PlayerNumber_t player, float force);
float SW_vScalePuttPowerWii(float p, PlayerNumber_t player);
float ComputeMagnetPower(PlayerNumber_t player, float power, float target, float distanceFeet);

int32_t SW_vCalculateShotStrength_Wii(PlayerNumber_t player);
int32_t SW_vCalculateShotStrength_Analog(PlayerNumber_t player);
int32_t SW_vGetClubAndStrokeDirection_Wii(PlayerNumber_t player);
int32_t SW_vGetClubAndStrokeDirection_Analog(PlayerNumber_t player);
int32_t SW_vCalculateMishitAngle_Wii(PlayerNumber_t player);
int32_t SW_vCalculateMishitAngle_Analog(PlayerNumber_t player);
int32_t SW_vCalculateShotPower_Wii(PlayerNumber_t player);
int32_t SW_vCalculateShotPower_Analog(PlayerNumber_t player);
float SW_vGetShotPower(PlayerNumber_t player);
float SW_vGetNonPowerAttributeAffectedShotPower(PlayerNumber_t player);

void SW_vAdjustMishitFromAttribute(PlayerNumber_t player);
void SW_vAdjustVibrationFromAttribute(PlayerNumber_t player);
void SW_vGetClubDirection(PlayerNumber_t player, float* dir);
void SW_vGetStrokeDirection(PlayerNumber_t player, float* dir);
float SW_fCalculateSliceAmount(AIshot_t* shot, float angle);
float SW_vGetShotAngle(PlayerNumber_t player);
float SW_vGetHookSlice(PlayerNumber_t player);

void SW_vCheckForSwingBoost(PlayerNumber_t player);
void SW_vClearBoosts(PlayerNumber_t player);
float SW_fGetBoostMagnitude(PlayerNumber_t player);

void SW_vUpdateSpinControl(PlayerNumber_t player);
void SW_vCalculateSpinFactor(PlayerNumber_t player);
void SW_vCloseSpinWindow(PlayerNumber_t player);
void SW_vGetCurrentSpin(PlayerNumber_t player, float* side, float* top);
void SW_vGetOverallSpin(PlayerNumber_t player, float* side, float* top);

void SW_vCheckForSecondAnalogStick(PlayerNumber_t player, Controller_StickInfo* stick);
