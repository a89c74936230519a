// The golfer bonus record: what happened this shot, this hole and this game for one player, read by the
// bonus rules and the wrap-up screens. 196 big-endian bytes, so that the player image and the mid-round
// save copy it whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Endian.h"

using PlayerNumber_t = int32_t;

// The 19 money components of a payment (CourseMoneyTracking_t) and of the record's money sums.
constexpr int32_t kMoneyComponents = 19;

struct GolferBonus_t {
    // Per shot (1 when the event happened), cleared for each new shot.
    uint8_t hitObject;          // 0
    uint8_t hitPin;             // 1
    uint8_t prevLandedInWater;  // 2
    uint8_t landedInWater;      // 3
    uint8_t landedInSand;       // 4
    uint8_t prevHitTree;        // 5
    uint8_t hitTree;            // 6
    uint8_t prevOutOfBounds;    // 7
    uint8_t outOfBounds;        // 8
    uint8_t endedOnTeeOrFairway;  // 9
    uint8_t hitPath;            // 10
    uint8_t lieKindBit;         // 11: 1 << bonus lie kind of the ball's lie
    // Per hole, cleared at the start of each hole (but the lie kinds seen).
    uint8_t waterLandings;      // 12
    uint8_t sandLandings;       // 13
    uint8_t treeHits;           // 14
    uint8_t outOfBoundsShots;   // 15
    uint8_t greenArrivals;      // 16
    uint8_t fairwayFlag;        // 17
    uint8_t lieKindsSeen;       // 18
    uint8_t objectHits;         // 19
    uint8_t pathFlag;           // 20
    uint8_t unused21[3];        // 21
    // Per game: sums of the payments' components (see CourseMoneyTracking_t).
    bes32 money[kMoneyComponents];  // 24
    bes16 devPoints[6];         // 100: general pool, then types 1-5
    uint8_t skills18Records[19];  // 112: the skills course's target was beaten
    // The wrap-up screens' award lists, each followed by its count.
    uint8_t awards0[20];        // 131
    uint8_t awards0Count;       // 151
    uint8_t recordIds[8];       // 152: the record-book entries of the game
    uint8_t recordCount;        // 160
    uint8_t awards2[5];         // 161
    uint8_t awards2Count;       // 166
    uint8_t awards3[5];         // 167
    uint8_t awards3Count;       // 172
    uint8_t awards4[3];         // 173
    uint8_t awards4Count;       // 176
    uint8_t tourCard;           // 177
    uint8_t tourCardAwarded;    // 178
    uint8_t unused179;          // 179
    be16 awardCount;            // 180
    uint8_t unused182[2];       // 182
    bes32 upTheAnteExperience;  // 184
    bes32 upTheAnteAttribute;   // 188: STAT_e
    bes32 upTheAnteMultiplier;  // 192: 1 after the game clear
};
static_assert(sizeof(GolferBonus_t) == 196);
static_assert(offsetof(GolferBonus_t, waterLandings) == 12);
static_assert(offsetof(GolferBonus_t, money) == 24);
static_assert(offsetof(GolferBonus_t, devPoints) == 100);
static_assert(offsetof(GolferBonus_t, skills18Records) == 112);
static_assert(offsetof(GolferBonus_t, awards0) == 131);
static_assert(offsetof(GolferBonus_t, tourCard) == 177);
static_assert(offsetof(GolferBonus_t, awardCount) == 180);
static_assert(offsetof(GolferBonus_t, upTheAnteMultiplier) == 192);

// The money component indexes (shared by CourseMoneyTracking_t and the record's sums).
enum MoneyComponent_e : int32_t {
    kMoneyTotalPaid = 0,
    kMoneyEventWinnings = 1,
    kMoneyTrophyBall = 2,
    kMoneyOther = 3,
    kMoneyGameWinnings = 5,
    kMoneySkins = 6,
    kMoneySpecials = 7,
    kMoneyBase = 8,
    kMoneyTotals = 9,
    kMoneyCourse = 10,
    kMoneyPin = 11,
    kMoneyTee = 12,
    kMoneyTourCard = 13,
    kMoneyComponent14 = 14,
    kMoneyWager = 15,
    kMoneyExpertEvent = 16,
    kMoneyExpertBonus = 17,
    kMoneyReserved = 18,
};

// How one payment was built: 19 components, zeroed by the builder.
struct CourseMoneyTracking_t {
    int32_t c[kMoneyComponents];
};
static_assert(sizeof(CourseMoneyTracking_t) == 76);

// The active golfer bonus record of a player (the team record of the bound profile's team member index
// 1-3, else the default record); null for a player number outside 0-3.
GolferBonus_t* GM_GetGolferBonus(PlayerNumber_t p);

struct PhysicsBall_t;

// Recording. Statistics are off while mulligans are allowed (except in the first skill-zone mode) or the
// game is handicapped.
// After each stroke: the round's and the profile's drive, fairway, green and putt statistics.
void GM_RecordIndividualShotStats(PlayerNumber_t p);
// When the hole ends for p (holed or picked up): the hole's result and the profile's hole statistics.
void GM_RecordIndividualHoleStats(PlayerNumber_t p);
// At the end of a round: the profile's round statistics.
void GM_RecordIndividualRoundStats(PlayerNumber_t p);
// The last step of each stroke: the stroke's lie kind and the hole's counts in the golfer bonus record.
void GM_RecordBonusShotStats(PlayerNumber_t p);

// Clears. The shot clear keeps the water, tree and out-of-bounds flags as the previous shot's.
void GM_ClearShotBonusStats(PlayerNumber_t p);
void GM_ClearTeamShotBonusStats(PlayerNumber_t p);
// Clears the hole fields of the three team records (the lie kinds seen included: each hole asks about
// its own shots).
void GM_ClearTeamHoleBonusStats(PlayerNumber_t p);
// The same hole clear on the active record.
void GM_ClearHoleBonusFlags(PlayerNumber_t p);
void GM_ClearGameBonusStats(PlayerNumber_t p);
void GM_ClearTeamGameBonusStats(PlayerNumber_t p);

// Whether a ball rests (placed) on a material of the fairway lie class.
bool IsBallStoppedOnFairway(PhysicsBall_t* ball);

// -1 after the game clear.
extern int32_t gDesignSecretUnlocked;
