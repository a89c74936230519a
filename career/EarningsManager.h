// The earnings manager: the evaluation state of the bonus rules for one player (which shot, hole and
// game rules the latest evaluations earned, what each pays, which trophy balls and development points
// they bring), and the copy of it the award code pays from.
//
// The three evaluations share one machinery: the mode mask, the trophy field, the trophy path and the
// money path with selection by group. A query evaluation (the trophy-ball hint, the predicted-ball
// checks) fills the live lists only; it never touches the awarded copy and pays nothing.
#pragma once

#include <cstdint>

#include "career/GolferBonus.h"
#include "game/Singleton.h"

using Lie_t = int32_t;
using TrophyBall_t = int32_t;
struct PhysicsBall_t;

constexpr int32_t kEarningsListSize = 20;

// The lists of one evaluation state: per rule kind (0 shot, 1 hole, 2 game) 20 entries each.
struct EarningsLists_t {
    int32_t moneyCount;
    int32_t ruleIndex[3][kEarningsListSize];
    int32_t paidAmount[3][kEarningsListSize];
    int32_t baseAmount[3][kEarningsListSize];
    int32_t trophyCount;
    int32_t trophyBall[3][kEarningsListSize];
    int32_t trophyPriority[3][kEarningsListSize];
    CourseMoneyTracking_t tracking[kEarningsListSize];
    int32_t devAwardCount;
    int32_t devLevel;    // multiplier of shot and hole development points (1 normally)
    int32_t devPercent;  // percent applied to shot and hole development points (100 normally)
    int16_t devPoints[6][kEarningsListSize];
    int32_t holeSpecialCount;
    int32_t holeSpecialRule[kEarningsListSize];
    int32_t holeSpecialAmount[kEarningsListSize];
};

// Rows of the lists.
enum : int32_t { kEarnKindShot = 0, kEarnKindHole = 1, kEarnKindGame = 2 };

class EarningsManager : public Singleton<EarningsManager> {
public:
    virtual ~EarningsManager();

    // The bonus lie kind 0-7 of a lie, used by every lie mask and by the golfer bonus record.
    static int32_t ConvertLieType(Lie_t lie);

    // The shot rules for p's last shot (or, querying, the shot being played): results in row 0. With a
    // ball, the rules see that ball in place of p's own, which is put back afterwards; a query without a
    // ball skips the tests of where the shot ended.
    void GetEndOfShotBonus(PlayerNumber_t p, PhysicsBall_t* ball, unsigned char query);
    // Runs the shot evaluation and answers the trophy entry count.
    int32_t GetEndOfShotTrophyBall(PlayerNumber_t p, PhysicsBall_t* ball, unsigned char query);
    // Runs the hole evaluation (the ball is not used) and answers the trophy entry count.
    int32_t GetEndOfHoleTrophyBall(PlayerNumber_t p, PhysicsBall_t* ball, unsigned char query);
    // The hole rules for p's current hole: results in row 1 and in the hole-special list. Querying
    // counts the stroke being played as holed.
    void GetEndOfHoleBonus(PlayerNumber_t p, unsigned char query);
    // The game rules: results in row 2. endOfGame picks the once-a-game rules, else the round rules;
    // atHoleEnd marks an evaluation after a hole (partial unless the last hole of a full round).
    void GetEndOfGameBonus(PlayerNumber_t p, unsigned char query, unsigned char endOfGame, unsigned char atHoleEnd);

    // Whether the tracked star trophy t (23-38) is earned now.
    static bool CheckTrackingKorvoStats(PlayerNumber_t p, TrophyBall_t t);

    EarningsLists_t live;     // the latest evaluations
    EarningsLists_t awarded;  // the copy the award code pays from
    uint8_t shotAwardsDone;   // set when a stroke's shot awards have run
    int16_t usefulDevTypes;   // development types the profile can still use
};

EarningsManager* EarningsMgr();
