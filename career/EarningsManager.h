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

    // Whether the tracked star trophy t (23-38) is earned now, against the star golfer's career marks.
    // Trophies read from the tour season (24-28, 30, 31, 33-37) hold only under the tour-season driver.
    static bool CheckTrackingKorvoStats(PlayerNumber_t p, TrophyBall_t t);

    // Awards: the record book, bonus money, development points, trophy balls, hole specials and the tour
    // card, paid from the awarded copy of each evaluation.
    void CheckShotAwards(PlayerNumber_t p);              // after each stroke, once per stroke
    void CheckEndOfHoleAwards(PlayerNumber_t p);         // when p holes out
    void CheckEndOfGameAwards(PlayerNumber_t p, unsigned char final);  // final 0: a round that does not end the game

    // Specials: side bets between the players of one game. All but the clears do nothing while the
    // game's specials are off.
    void ClearSpecialSpecialsForGame();
    void ClearSpecialSpecialsForHole();
    void CheckSpecialSpecialsShot(PlayerNumber_t p);
    void CheckSpecialSpecialsHoleOut(PlayerNumber_t p);
    void AwardSpecialSpecialsGame();
    bool BongoSpecialsWon() const;
    // p collects amount from each other player (or pays, for a negative amount); debits stop at the
    // payer's balance while the winner receives the full amount.
    void AwardPlayerCashFromOtherPlayers(PlayerNumber_t p, int32_t amount);
    // Players 0 and 1 against 2 and 3: p's team is credited, the other debited (or the reverse).
    void AwardPlayerCashFromOtherTeam(PlayerNumber_t p, int32_t amount);

    EarningsLists_t live;     // the latest evaluations
    EarningsLists_t awarded;  // the copy the award code pays from
    uint8_t shotAwardsDone;   // set when a stroke's shot awards have run
    int16_t usefulDevTypes;   // distinct useful development types given by the stroke's shot and hole
    uint8_t usefulDevSeen[6] = {};  // which types counted

    // Specials state (player fields hold a player number, 4 = none).
    int32_t threePuttHolder = 4;        // game: the last player who took more than two putts on a hole
    int32_t closestToPinHolder = 4;     // hole: the par-3 tee shot nearest the pin
    uint8_t closestToPinCarry = 1;      // game: the closest-to-pin payout multiplier, 1 at the start
    int32_t longestDriveHolder = 4;     // hole
    int32_t firstOnGreenHolder = 4;     // hole
    int32_t closestApproachHolder = 4;  // hole
    int32_t bongoHolder = 4;            // hole: the first player to hole out
    float longestDrive = 0.0f;             // hole, yards
    float closestDistance = 0.0f;          // hole, feet: shared by closest to the pin and closest approach
    uint8_t longestDrivePaid = 0;       // hole
    uint8_t closestApproachPaid = 0;    // hole
};

EarningsManager* EarningsMgr();
