// The flat earnings interface through which all game money reaches a profile: payments with a record of
// how each amount was built, the bonus, tour-card and expert-mode modifiers, the wager settlement, the
// winnings look-ups of the game modes, the trophy-ball grant and the tournament checks.
//
// Amounts are whole units; products and sums of table amounts, stakes and factors saturate at the
// 32-bit range instead of wrapping.
#pragma once

#include <cstdint>

#include "career/GolferBonus.h"

using TrophyBall_t = int32_t;
using STAT_e = int32_t;
using TourCard = int32_t;

// Rounds to fives: below 25 to the nearest 5, from 25 on to the nearest 25 (halves up; cut toward 0).
int32_t GM_Earnings_RoundToFives(int32_t x);

void GM_Earnings_AwardWinnings(PlayerNumber_t p, int32_t amount, CourseMoneyTracking_t* t, int32_t unused);
void GM_Earnings_AwardSpecialsWinnings(PlayerNumber_t p, int32_t amount);
bool GM_Earnings_IgnoreEarningsDueToMulligans();
bool GM_Earnings_AwardShotBonusToUser(PlayerNumber_t p, bool force);
int32_t GM_Earnings_ComputeBonusModifiers(int32_t amount, PlayerNumber_t p, bool course, bool tee, bool pin,
                                          CourseMoneyTracking_t* t);
int32_t GM_Earnings_ComputeTOURCardModifiers(int32_t amount, PlayerNumber_t p, CourseMoneyTracking_t* t);
int32_t GM_Earnings_ComputeExpertModeModifiers(int32_t amount, PlayerNumber_t p, CourseMoneyTracking_t* t);
float GM_Earnings_GetCourseModifier();
void GM_Earnings_ProcessGameWager(bool winnerTakesAll, uint8_t place0, uint8_t place1, uint8_t place2,
                                  uint8_t place3);
int32_t GM_Earnings_GetStrokeWinningsTeam(PlayerNumber_t winner, PlayerNumber_t loser, int margin,
                                          int32_t* average);
int32_t GM_Earnings_GetSkinsHoleValue(int rating, int holeIndex);
int8_t GM_GetHighestRatedGolfer();
void GM_Earnings_GetUpTheAntePurseExperience(PlayerNumber_t p, STAT_e* attribute, int32_t* experience);
int32_t GM_Earnings_GetUpTheAnteExperienceMultiplier(PlayerNumber_t p);
void GM_Earnings_AddEndGameAward_TourCard(PlayerNumber_t p, TourCard card);
bool GM_Earnings_AwardThisTrophyBallToUser(PlayerNumber_t p, TrophyBall_t t);
bool GM_Earnings_AwardTrophyBall(PlayerNumber_t p, TrophyBall_t t);
bool GM_Earnings_CheckFirstTournamentWin(PlayerNumber_t p, bool query);
bool GM_Earnings_CheckWinAllTournaments(PlayerNumber_t p, bool query);
bool GM_Earnings_CheckEagleEveryPar5(PlayerNumber_t p, bool query);
bool GM_Earnings_Skillz18CourseRecordBeaten(int32_t courseIndex);

// Adds a game mode's own winnings to the player's golfer bonus record (its game-winnings sum).
void GolferBonus_AddGameWinnings(PlayerNumber_t p, int32_t amount);

// What the game modes ask of this interface, told to one observer before each payment, settlement and
// game-winnings addition runs (not the payments a settlement makes itself); the modes' tests watch
// the modes through it; none is set in play.
class EarningsObserver {
public:
    virtual ~EarningsObserver() = default;
    virtual void OnAwardWinnings(PlayerNumber_t p, int32_t amount) = 0;
    virtual void OnProcessGameWager(bool winnerTakesAll, const uint8_t places[4]) = 0;
    virtual void OnAddGameWinnings(PlayerNumber_t p, int32_t amount) = 0;
};
extern EarningsObserver* gEarningsObserver;

// The course-modifier slot (0-19) of a course code, or -1; the putting course is slot 18.
int32_t GM_Earnings_CourseModifierSlot(uint32_t courseCode);

// Wager breakdowns: fractions of the pot by effective finishing position.
extern const float P2WagerBreakdown[4];
extern const float P3WagerBreakdown[4];
extern const float P4WagerBreakdown[4];

// Plays the queued end-of-hole movies (the game state's queue and name table); true when one played.
bool EV_vManageEndOfHoleVideos();
