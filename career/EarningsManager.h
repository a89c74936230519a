// The earnings manager: the evaluation state of the bonus rules for one player (which shot, hole and
// game rules the latest evaluations earned, what each pays, which trophy balls and development points
// they bring), and the copy of it the award code pays from.
#pragma once

#include <cstdint>

#include "career/GolferBonus.h"
#include "game/Singleton.h"

using Lie_t = int32_t;

// The lists of one evaluation state: per rule kind (0 shot, 1 hole, 2 game) 20 entries each.
struct EarningsLists_t {
    int32_t moneyCount;
    int32_t ruleIndex[3][20];
    int32_t paidAmount[3][20];
    int32_t baseAmount[3][20];
    int32_t trophyCount;
    int32_t trophyBall[3][20];
    int32_t trophyPriority[3][20];
    CourseMoneyTracking_t tracking[20];
    int32_t devAwardCount;
    int32_t devLevel;
    int32_t devPercent;
    int16_t devPoints[6][20];
    int32_t holeSpecialCount;
    int32_t holeSpecialRule[20];
    int32_t holeSpecialAmount[20];
};

class EarningsManager : public Singleton<EarningsManager> {
public:
    virtual ~EarningsManager();

    // The bonus lie kind 0-7 of a lie, used by every lie mask and by the golfer bonus record.
    static int32_t ConvertLieType(Lie_t lie);

    EarningsLists_t live;     // the latest evaluations
    EarningsLists_t awarded;  // the copy the award code pays from
    uint8_t shotAwardsDone;   // set when a stroke's shot awards have run
    int16_t usefulDevTypes;   // development types the profile can still use
};

EarningsManager* EarningsMgr();
