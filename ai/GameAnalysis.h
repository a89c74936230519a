// Round analysis: stateless queries over the round's records that answer questions about a player's
// round, current shot and standing (streaks and totals, what holing the next stroke would mean, distances
// to the pin, the predicted ball, the sidehill lie, the wind class and the putt break). Hole slots 0-17
// count only when selected; booleans are 0 or 1.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;

// Record-book kinds of GameAnalysis_IsShotForRecord: the result holds bit (1 << kind).
enum : int32_t {
    kRecordLowestScore = 0,
    kRecordLongestDrive = 1,
    kRecordLongestPutt = 2,
    kRecordGreensHit = 3,
    kRecordLeastPutts = 4,
    kRecordFairwaysHit = 5,
    kRecordEaglesOrBetter = 6,
    kRecordBirdies = 7,
};
// The text keys of the record kinds' names, by kind.
extern const char* const kRecordKindTextKeys[8];

// ---- counts over the round ----
int32_t GameAnalysis_CountTotalPutts(PlayerNumber_t player);
int32_t GameAnalysis_CountTotalFairways(PlayerNumber_t player);
int32_t GameAnalysis_CountTotalGIRs(PlayerNumber_t player, int32_t onlyCounted);
int32_t GameAnalysis_CountStreakFairways(PlayerNumber_t player);
int32_t GameAnalysis_CountStreakGIRs(PlayerNumber_t player);
int32_t GameAnalysis_CountTotalHoleScores(PlayerNumber_t player, int32_t toPar);
int32_t GameAnalysis_CountStreakHoleScores(PlayerNumber_t player, int32_t toPar);
int32_t GameAnalysis_CountBogeysOrWorse(PlayerNumber_t player);
int32_t GameAnalysis_NumBirdiesSoFarThisRound(PlayerNumber_t player, int32_t includeCurrent,
                                              int32_t onlyCounted);
int32_t GameAnalysis_NumEaglesSoFarThisRound(PlayerNumber_t player, int32_t includeCurrent,
                                             int32_t onlyCounted);
int32_t GameAnalysis_CurrentBirdieStreak(PlayerNumber_t player, int32_t includeCurrent);
int32_t GameAnalysis_CurrentEagleStreak(PlayerNumber_t player, int32_t includeCurrent);
int32_t GameAnalysis_LastHoleWasTied();

// ---- the current shot and ball ----
int32_t GameAnalysis_IsPuttFor(PlayerNumber_t player);
int32_t GameAnalysis_GetFairwayDrive(PlayerNumber_t player);
int32_t GameAnalysis_CurrentShotGIR(PlayerNumber_t player, int32_t early, int32_t strict);
float GameAnalysis_GetCurrentBallFlightDistance(PlayerNumber_t player);
float GameAnalysis_GetCurrentDistanceToPin(PlayerNumber_t player);
float GameAnalysis_GetInitialDistanceToPin(PlayerNumber_t player);
float GameAnalysis_GetEstimatedDistanceToPin(PlayerNumber_t player);
int32_t GameAnalysis_GetEstimatedLie(PlayerNumber_t player);
int32_t GameAnalysis_GetSidehillLie(PlayerNumber_t player);
int32_t GameAnalysis_vGetPlayerWindDirection(PlayerNumber_t player);
float GameAnalysis_GetPuttBreakAngle(PlayerNumber_t player);

// ---- standing and awards ----
int32_t GameAnalysis_GetPotentialHoleResult(PlayerNumber_t player);  // 2 win, 1 tie, 0 lose, 3 no result
int32_t GameAnalysis_GetPotentailRoundParScore(PlayerNumber_t player);
int32_t GameAnalysis_GetCurrentEventLead(PlayerNumber_t player);
int32_t GameAnalysis_GetPotentialEventLead(PlayerNumber_t player);
int32_t GameAnalysis_IsPuttForWin(PlayerNumber_t player);
int32_t GameAnalysis_IsPuttForLead(PlayerNumber_t player);
uint32_t GameAnalysis_IsShotForRecord(PlayerNumber_t player);
uint32_t GameAnalysis_IsShotForTrophyBall(PlayerNumber_t player);
int32_t GameAnalysis_IsPredictedBallTrophy(PlayerNumber_t player);
int32_t GameAnalysis_IsPredictedBallRecord(PlayerNumber_t player);
