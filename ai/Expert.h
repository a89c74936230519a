// Shot expertise: the golf knowledge shared by the player aids, the swing and the computer golfer. Which
// clubs a shot type allows, how far this player hits a club from the present lie, which club, putter,
// shot type and strength suit a distance, where the aim points, which attribute governs a shot's
// accuracy, how a golfer's natural shape bends the stroke, and whether a human's shot is granted as
// perfect. Most functions take a shot record; the per-player forms look the record up and pass the
// record's own type, club, trajectory, putter class or distance. Distances are yards (feet = 3 x yards).
#pragma once

#include <cstdint>

#include "game/GamePlayer.h"

class AIBrain;
using Putter_t = int32_t;
using ShotShape_t = int32_t;

constexpr Club_t kExpertPutter = 25;
constexpr int32_t kShotTypeCount = 6;

// Expert-mode tuning read here and by the swing and the physics; filled by EXPERT_Init.
struct ExpertMgr_t {
    int32_t m_first;
    float m_expertMishitScale;
    float m_expertMishitStep;
    int32_t m_expertLieLuckFloor;
    float m_expertPerfectScale;
    float m_expertRoughImpactScale;
    int32_t m_spare[8];
    float m_faceAngleScale;
    float m_smallCurveBase;
    float m_shapeControlScale;
    float m_smallCurvePerClass;
    float m_bigCurveBase;
    float m_spareCurve;
    float m_bigCurvePerClass;
};
extern ExpertMgr_t gExpertMgr;

// The fixed tables (per club 0-25 unless said).
extern const uint8_t ClubAvailable[kShotTypeCount][kNumClubs];
extern const float gBISTargetBackClubDistances[kNumClubs];  // yards per unit of trajectory >= 0
extern const float gBISTargetFwdClubDistances[kNumClubs];   // yards per unit of negative trajectory
extern const float MinClubDistances[kNumClubs];
extern const float overdriveDistance[kNumClubs];
extern const float gTargetPunchClubDistances[kNumClubs];
extern const float DriverRampingPercentages[12];  // ramp points for power 0..100 by 10; then the midpoint
// Expert-mode lie power range {base, spread} by lie group 0-7 and club group 0-11.
extern const float expertmode_lieread_ranges[8][12][2];
int32_t EXPERT_GetExpertLieRangeLieID(int32_t lie);    // 8: no entry
int32_t EXPERT_GetExpertLieRangeClubID(int32_t club);  // 12: no entry

bool EXPERT_ClubAvailable(CoreShotInfo_t* shot, Club_t club, ShotType_t type, AIBrain* brain);
bool EXPERT_ClubAvailable(PlayerNumber_t player, Club_t club, ShotType_t type, AIBrain* brain);
void EXPERT_ClubUp(CoreShotInfo_t* shot, ShotType_t type, Club_t* club, int32_t steps, AIBrain* brain);
void EXPERT_ClubDown(CoreShotInfo_t* shot, ShotType_t type, Club_t* club, int32_t steps, AIBrain* brain);
Club_t EXPERT_ChooseClub(CoreShotInfo_t* shot, ShotType_t type, float distance, bool fitBelow,
                         AIBrain* brain);
Club_t EXPERT_ChooseClub(PlayerNumber_t player, ShotType_t type, float distance, bool fitBelow,
                         AIBrain* brain);
float EXPERT_PlrClubDistance(CoreShotInfo_t* shot, ShotType_t type, Club_t club, float trajectory,
                             bool inYards);
float EXPERT_PlrClubDistance(PlayerNumber_t player, ShotType_t type, Club_t club, bool inYards);
float EXPERT_PlrClubMaxDistance(CoreShotInfo_t* shot, ShotType_t type, Club_t club, float trajectory,
                                bool inYards);
float EXPERT_PlrClubMaxDistance(PlayerNumber_t player, ShotType_t type, Club_t club, bool inYards);
float EXPERT_StrengthMultiplier(CoreShotInfo_t* shot, ShotType_t type, Club_t club, float trajectory);
float EXPERT_StrengthMultiplier(PlayerNumber_t player);
float EXPERT_ChooseStrength(CoreShotInfo_t* shot, ShotType_t type, Club_t club, Putter_t putter,
                            float trajectory, float distance);
float EXPERT_ChooseStrength(PlayerNumber_t player);
Putter_t EXPERT_ChoosePutter(PlayerNumber_t player, float yards, uint8_t flag);
float EXPERT_GetPlrPuttDistanceInYards(PlayerNumber_t player);
bool EXPERT_PlrPutterUp(PlayerNumber_t player);
bool EXPERT_PlrPutterDown(PlayerNumber_t player);
float EXPERT_GetDistanceToPin(CoreShotInfo_t* shot);
ShotType_t EXPERT_ChooseShotType(CoreShotInfo_t* shot, float distance);
bool EXPERT_IsPointOnGreen(CoreShotInfo_t* shot, float step);
bool EXPERT_IsPointOnGreen(PlayerNumber_t player, float step);
bool EXPERT_IsChipShotAvailable(PlayerNumber_t player);
float EXPERT_Aim(PlayerNumber_t player);
void EXPERT_AdjustTargetForClub(PlayerNumber_t player, CoreShotInfo_t* shot, ShotType_t type, Club_t club);
void EXPERT_AdjustTargetForClub(PlayerNumber_t player);
void EXPERT_ResetTargetToPin(PlayerNumber_t player);
ShotShape_t EXPERT_SetAIStrokeDirection(CoreShotInfo_t* shot, Club_t club, ShotShape_t shape, float* out);
STAT_e EXPERT_AccuracyType(Club_t club, int32_t lie, ShotType_t type, CoreShotInfo_t* shot);
float EXPERT_GetLiePowerPercentage(PlayerNumber_t player);
bool EXPERT_Perfect(PlayerNumber_t player, ShotType_t type, int32_t n);
void EXPERT_UpdateBlingBling();
void EXPERT_Init();

// The ball-to-cup distance on the ground plane of the current hole's cup; 0 without terrain.
float EXPERT_HorizontalDistanceToCup(const float* position);
// The cup of the current hole's flag position (x, y, z), or null without terrain.
const float* EXPERT_CurrentCup();
