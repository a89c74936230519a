// Ball physics: creating and placing balls, flight, roll, stopping, holing and losing, collisions and
// bounces, the launch from a club impact with its tables, lies and course conditions.
//
// Units: positions in yards (y up), velocities in inches per frame (1/60 s), spin in radians per frame,
// simulation time in ticks of 1/1200 s (20 to a frame). Every random draw of the physics takes exactly
// one value of random stream 0; preview balls draw nothing of their own.
#pragma once

#include <cstdint>

#include "game/IGameData.h"
#include "game/PhysicsBall.h"
#include "shot/MaterialTypes.h"

struct TGD_ObjectInstanceInfo;

using Putter_t = int32_t;           // putt-length class 0..9
using Lie_t = int32_t;              // see the kLie* values
using PhysicsMishitType = int32_t;  // 0 none; 1..5 the mishit kinds (5 launches along the ground)

constexpr int32_t kNumShotTypes = 6;
constexpr int32_t kNumPutters = 10;
constexpr int32_t kNumLaunchClubs = 25;  // clubs 0..24 have launch and distance rows
constexpr int32_t kDistanceEntries = 15;  // powers 0.1 .. 1.5
enum : int32_t { kShotPutt = 0, kShotFull = 1, kShotChip = 2, kShotPitch = 3, kShotPunch = 4, kShotFlop = 5 };
constexpr Club_t kClubPutter = 25;

// Names of the clubs, by `Club_t`.
extern const char* const clubTypes[kNumClubs];

// Physical constants.
constexpr float kPhysGravity = 0.10717f;                 // inches per frame squared
constexpr float kPhysContactRadius = 0.025666667f;       // yards
constexpr float kPhysRestLift = 0.0013888889f;           // yards above contact at rest
constexpr float kPhysBallRadius = 0.84f;                 // inches
constexpr float kPhysLowGround = -60000.0f;              // heights below this mean no ground

// Per-player drop records (x, y, z written).
extern float gLastAcceptableDropLocation[4][4];
extern float gLastPreferredDropLocation[4][4];

// ---- ball record -----------------------------------------------------------------------------------------
// A fresh ball at a point for a player; 0 on success, 1 when there is no terrain (the ball is left as set
// so far).
int32_t Physics_InitBall(PhysicsBall_t* ball, const float* position, int32_t player, uint8_t isPreview);
// Puts a ball at a point to settle under the physics (state 2, zero velocity); 0 when there is no
// ground under the point (the ball is unchanged).
uint8_t Physics_SetBallPosition(PhysicsBall_t* ball, const float* position);
// 1 for motion states 0, 1 and 5.
uint8_t Physics_BallIsStopped(const PhysicsBall_t* ball);
// 1 for motion states 2, 3 and 4.
uint8_t Physics_BallIsSimulating(const PhysicsBall_t* ball);

// Drops a ball at a point to rest (state 0) with the lie of the material there; 0 (ball unchanged) when
// there is no ground or material under the point.
uint8_t Physics_DropBall(PhysicsBall_t* ball, const float* point);
// Lifts a ball onto the highest playable ground at its point (x and z unchanged).
void Physics_UpdateNonTeeShotBallHeight(PhysicsBall_t* ball, const float* point);

// ---- flight, roll and stopping --------------------------------------------------------------------------
extern uint8_t gGotEnclosingGroundInfoThisFrame;
extern float gSupportingGroundHeight;
extern float gCoveringGroundHeight;
extern uint8_t sMinFloorOn;
extern float sMinFloorHeight;
struct PhysicsCdEntry {
    float reynolds;
    float cd;
};
constexpr int32_t s_CdTableSize = 5;
extern const PhysicsCdEntry s_CdTable[s_CdTableSize];

// Advances the ball by `ticks` (at least 20); 1 when the ball is at rest and was not moved.
uint8_t Physics_Simulate(PhysicsBall_t* ball, int32_t ticks);
// One step of `frames` frames.
void Physics_QuickSimulate(PhysicsBall_t* ball, float frames);
// Steps of `step` frames for up to `seconds` or until the ball stops, as a preview. A step of 0 or less
// runs nothing.
void Physics_TimedSimulation(PhysicsBall_t* ball, float seconds, float step);
void Physics_TimedSimulation_local(PhysicsBall_t* ball, float seconds, float step);
void Physics_BallFlying(PhysicsBall_t* ball, float frames);
void Physics_BallRollingandSlipping(PhysicsBall_t* ball, float frames);
void Physics_BallRolling(PhysicsBall_t* ball, float frames);
void Physics_ApplySuperSucka(PhysicsBall_t* ball, float frames, float* slopeDelta);
uint8_t Physics_GetSurfaceInfo(PhysicsBall_t* ball, TGD_MaterialInfo** material, float* normal);
float Physics_GetBallAltitude(PhysicsBall_t* ball);
void Physics_FixBallHeight(PhysicsBall_t* ball, float frames, uint8_t noCollisions);
void Physics_StopBall(PhysicsBall_t* ball);
void Physics_ForceBallInHole(PhysicsBall_t* ball);
// Loses the ball (or holes it when it is bound for the cup or lies on a cup material); the out-of-bounds
// event only when `report` is non-zero.
void Physics_OutOfBounds(PhysicsBall_t* ball, uint8_t report);
// The cup of the current hole's flag position (four floats).
void Physics_GetCupPosition(float* out);

// ---- collisions and bounce ------------------------------------------------------------------------------
constexpr float s_TransitionGripCoefficient = 1.0f;
uint8_t Physics_CheckTerrainCollisions(PhysicsBall_t* ball, float frames);
uint8_t Physics_CheckObjectCollisions(PhysicsBall_t* ball, float frames);
uint8_t Physics_CheckActorCollisions(PhysicsBall_t* ball, float frames);
uint8_t Physics_ProcessCollision(PhysicsBall_t* ball, float frames, float* hitPoint, float* hitNormal,
                                 TGD_MaterialInfo* material, TGD_ObjectInstanceInfo* object, float* fraction);
float Physics_HandleCollision(PhysicsBall_t* ball, float* normal, TGD_MaterialInfo* material);

// ---- launch and club impact -----------------------------------------------------------------------------
extern const float gClubImpacts[kNumClubs];
extern const float gClubAngles[kNumClubs];
extern const int32_t gClubAdjust[kNumClubs];
extern const float gChipClubAngles[kNumClubs];
extern const float gChipClubImpact[kNumClubs];
extern const float gClubAngularFriction[kNumClubs];
extern const float gBallInStanceForwardPowerMod[kNumClubs];
extern const float gBallInStanceBackPowerMod[kNumClubs];
extern const float gShotImpacts[kNumShotTypes];
extern const float gShotAngles[kNumShotTypes];
extern const float gShotSpinAdjust[kNumShotTypes];
extern const float gPutterImpacts[kNumPutters][4];
extern const float gPutterDistance[kNumPutters];  // feet
extern float s_PhysicsMishitVars[23];
extern const float s_FlopPower;
extern const float s_FlopStrokeDirection;  // radians
extern const float s_PitchStrokeDirMult;
extern const float s_PitchFaceAngleMult;
extern const float s_PitchPower;
extern const float s_PitchSpinScale;
extern const float s_PitchSpinMult;
extern const float gPitchImpacts[7];  // clubs 18..24

using PhysicsDistanceTable = float[kNumLaunchClubs][kDistanceEntries];
extern PhysicsDistanceTable gDrivePowerTable, gDriveBounceTable, gChipPowerTable, gChipBounceTable,
    gPitchPowerTable, gPitchBounceTable, gPunchPowerTable, gPunchBounceTable, gFlopPowerTable, gFlopBounceTable;
constexpr float kChipTableScale = 3.8f;
constexpr float kChipTableScaleSWedge = 1.6f;
constexpr float kChipTableScaleLWedge = 0.75f;
constexpr float kPitchTableScale = 0.9f;

void Physics_ShotImpact(PhysicsBall_t* ball, Club_t club, Putter_t putter, ShotType_t type, float ballInStance,
                        float power, float aimAngle, float* face, float* stroke, PhysicsMishitType mishit,
                        uint8_t leftHanded);
uint8_t Physics_GetShotData(const PhysicsBall_t* ball, Club_t club, Putter_t putter, ShotType_t type,
                            float ballInStance, float power, float aimAngle, float* face, float* stroke,
                            PhysicsMishitType mishit, uint8_t leftHanded, float* velocityOut, float* spinOut);
float Physics_CalcClubImpact(Club_t club, Putter_t putter, ShotType_t type, float ballInStance, float power,
                             PhysicsMishitType mishit, uint8_t leftHanded);
float Physics_CalcClubStroke(const PhysicsBall_t* ball, Club_t club, ShotType_t type, float* stroke,
                             float aimAngle, float ballInStance, float* groundNormal, float* strokeOut,
                             uint8_t leftHanded, PhysicsMishitType mishit, uint8_t flag);
void Physics_CalcClubFace(Club_t club, ShotType_t type, float* face, float ballInStance, float slopeAngle,
                          float* faceOut, TGD_MaterialInfo* material, uint8_t leftHanded, PhysicsMishitType mishit,
                          uint8_t flag);
float Physics_CalcFaceAngle(Club_t club, ShotType_t type, float ballInStance);
void Physics_CalcAdjImpactScale(const PhysicsBall_t* ball, TGD_MaterialInfo* material, Club_t club, ShotType_t type,
                                float ballInStance, float& speedScale, float& spinScale);
uint8_t Physics_GetShotTableAndSurfaceID(ShotType_t type, Club_t club, uint8_t bounce, const float** row,
                                         int32_t* surfaceId);
float Physics_EstimateShotPower(const PhysicsBall_t* ball, float distance, ShotType_t type, Club_t club);
void Physics_ThrowBall(PhysicsBall_t* ball, float speed, float* direction, float* point);
void Physics_SetSpin(PhysicsBall_t* ball, float side, float top);

// ---- materials, lie and course conditions ---------------------------------------------------------------
extern float gCurGreenSpeed, gCurGreenHardness, gCurGreenBounceOffset, gCurFairwaySpeed, gCurFairwayBounceOffset,
    gCurRoughLength, gCurSandSpeed, gCurTreeDensity, gCurWetScale;
extern const float gGreenSpeeds[4], gGreenHardness[4], gGreenBounceOffsets[4], gFairwaySpeeds[4],
    gFairwayBounceOffsets[4], gRoughLengths[3], gSandSpeeds[3], gTreeDensities[3], gWetScales[5];

void Physics_SetLie(PhysicsBall_t* ball, TGD_MaterialInfo* material);
Lie_t Physics_GetAnticipatedLieFromSurface(const TGD_MaterialInfo* material);
void Physics_ComputeBallLieModifier(PhysicsBall_t* ball);
float Physics_GetLiePowerPercentage(PhysicsBall_t* ball);

void Physics_SetGreenSpeedPercent(float p);
void Physics_SetGreenSpeed(float speed);
void Physics_SetGreenSpeedByType(int32_t type);
void Physics_SetGreenHardnessPercent(float p);
void Physics_SetGreenHardness(float hardness, float bounceOffset);
void Physics_SetGreenHardnessByType(int32_t type);
void Physics_SetFairwaySpeedPercent(float p);
void Physics_SetFairwaySpeed(float speed, float bounceOffset);
void Physics_SetFairwaySpeedByType(int32_t type);
void Physics_SetRoughLengthPercent(float p);
void Physics_SetRoughLength(float length);
void Physics_SetRoughLengthByType(int32_t type);
void Physics_GetRoughLengthPercent(float* out);
void Physics_SetSandSpeedPercent(float p);
void Physics_SetSandSpeedByType(int32_t type);
void Physics_SetTreeDensityPercent(float p);
void Physics_SetTreeDensity(float density);

void Physics_InitOnce();
void Physics_InitModule();
void Physics_CloseModule();
