// Specials: side bets between the players of one game (longest drive, closest to the pin, closest
// approach, first on the green, bongo, three putts), each paid from the other players or the other team.
#include <cstdint>
#include <limits>

#include "ai/GameAnalysis.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "hud/GUI.h"
#include "savegame/AutoSaveInfo.h"
#include "career/EarningsInfo.h"
#include "career/EarningsManager.h"
#include "career/GameEarnings.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "hud/GUI.h"

namespace {

// Player numbers run from 0 to 3, so 4 fails ValidPlayer; a holder field with no winner can be
// passed to that check without a separate test.
constexpr int32_t kNobody = 4;
constexpr int32_t kSpecialsQueue = 14;
enum : int32_t {
    kBaseThreePutt = 0,
    kBaseClosestToPin = 1,
    kBaseLongestDrive = 2,
    kBaseFirstOnGreen = 3,
    kBaseClosestApproach = 4,
    kBaseBongo = 5,
};
enum : int32_t {
    kMsgThreePuttPaid = 0,
    kMsgClosestToPinPaid = 1,
    kMsgLongestDrivePaid = 2,
    kMsgFirstOnGreenPaid = 3,
    kMsgClosestApproachPaid = 4,
    kMsgBongoPaid = 5,
    // Ids 7 and 8 announce a change of state and move no money: 7 carries the closest-to-pin
    // multiplier in the amount argument, 8 carries 0.
    kMsgNewClosestToPinLeader = 7,
    kMsgThreePutts = 8,
};

int32_t Clamp32(int64_t v) {
    // The comparison happens in 64 bits, before the narrowing cast, so an oversized product or sum
    // sticks at the int32_t limit and keeps its sign.
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

IGameData* Data() {
    return GameMgr()->GetGameData();
}
bool SpecialsOn() {
    return Data()->GetSpecials() != 0;
}
bool ValidPlayer(PlayerNumber_t p) {
    return p >= 0 && p < 4;
}
int32_t Players() {
    const int32_t n = GetGamePlayerCount();
    // Bounds the loops over players to 0-4, matching the range ValidPlayer accepts.
    return n < 0 ? 0 : n > 4 ? 4 : n;
}
int32_t Payout(int32_t kind) {
    // The base amount is widened before the multiplication, so the product cannot wrap in 32 bits:
    // 100,000 times 50,000 is 5,000,000,000 and comes out as 2,147,483,647.
    return Clamp32(int64_t{EarningsInfo::GetSpecialsBaseAmount(kind)} * Data()->GetSpecialsValue());
}
int32_t StrokesOnHole(PlayerNumber_t p) {
    const int32_t i = Data()->GetCurrentHoleIndex();
    // An index outside the round counts as no strokes, which CheckSpecialSpecialsShot reads as a
    // player who has not teed off.
    return i >= 0 && i < kRoundHoles ? GetGamePlayer(p)->hole.strokes[i] : 0;
}
int32_t PuttsOnHole(PlayerNumber_t p) {
    const int32_t i = Data()->GetCurrentHoleIndex();
    return i >= 0 && i < kRoundHoles ? GM_Putts(GetGamePlayer(p), i) : 0;
}
int32_t RestingLie(PlayerNumber_t p) {
    return GetGamePlayer(p)->shot.ball.lie;
}
void Message(int32_t id, int32_t amount, PlayerNumber_t p) {
    GUI_QueUIMessageMessage(kSpecialsQueue, id, amount, p);
}
// A human player (a local or online controller) whose profile is loaded.
UserInfo* PayingProfile(PlayerNumber_t o) {
    if (!PLR_IsHumanController(GetGamePlayer(o)->shot.controller)) return nullptr;
    UserManager* users = USERMgr();
    UserInfo* profile = users ? users->GetUserInfo(o) : nullptr;
    return profile && profile->mValid ? profile : nullptr;
}
// Takes up to amount from o's balance (never below zero).
void Debit(PlayerNumber_t o, UserInfo* profile, int64_t amount) {
    // The amount must not be negative, because the cast to unsigned would turn it into a huge
    // value and take the whole balance. With a balance of 200 and an amount of 500, 200 is taken
    // and passed on as -200.
    const uint64_t balance = profile->GetUserMoney();
    const uint64_t taken = static_cast<uint64_t>(amount) < balance ? static_cast<uint64_t>(amount) : balance;
    if (taken != 0) GM_Earnings_AwardSpecialsWinnings(o, Clamp32(-static_cast<int64_t>(taken)));
}
void Credit(PlayerNumber_t o, int64_t amount) {
    GM_Earnings_AwardSpecialsWinnings(o, Clamp32(amount));
}
bool Team(PlayerNumber_t p) {
    return p >= 2;
}

}  // namespace

void EarningsManager::ClearSpecialSpecialsForGame() {
    // Both fields build up over several holes, so they are reset here and left alone by the
    // per-hole clear.
    threePuttHolder = kNobody;
    closestToPinCarry = 1;
}

void EarningsManager::ClearSpecialSpecialsForHole() {
    closestToPinHolder = kNobody;
    longestDriveHolder = kNobody;
    firstOnGreenHolder = kNobody;
    closestApproachHolder = kNobody;
    bongoHolder = kNobody;
    // Zero is no real record: a first candidate is accepted because the holder is kNobody, not by
    // comparison. Clearing the distances without the holders would leave closestDistance at a
    // value no later ball could beat.
    longestDrive = 0.0f;
    closestDistance = 0.0f;
    longestDrivePaid = 0;
    closestApproachPaid = 0;
}

bool EarningsManager::BongoSpecialsWon() const {
    return bongoHolder != kNobody;
}

// The amount applies per opponent, not in total. With four players and an amount of 500, p is
// credited three times, 1,500 in all, while an opponent holding 200 loses 200. A negative amount
// runs the other way, with p debited once per opponent.
void EarningsManager::AwardPlayerCashFromOtherPlayers(PlayerNumber_t p, int32_t amount) {
    if (!SpecialsOn() || !ValidPlayer(p)) return;
    for (PlayerNumber_t o = 0; o < Players(); ++o) {
        if (o == p) continue;
        if (amount > 0) {
            Credit(p, amount);
            // The credit above does not depend on this test: an opponent without a loaded human
            // profile pays nothing, yet p still receives that share.
            if (UserInfo* profile = PayingProfile(o)) {
                GUI_MoneyBalanceUpdated(profile->GetUserMoney());
                Debit(o, profile, amount);
            }
        } else if (amount < 0) {
            if (UserInfo* profile = PayingProfile(p)) {
                GUI_MoneyBalanceUpdated(profile->GetUserMoney());
                // Widening before the negation keeps the most negative int32_t from overflowing.
                Debit(p, profile, -int64_t{amount});
            }
            if (PayingProfile(o)) Credit(o, -int64_t{amount});
        }
    }
}

void EarningsManager::AwardPlayerCashFromOtherTeam(PlayerNumber_t p, int32_t amount) {
    if (!SpecialsOn() || !ValidPlayer(p)) return;
    for (PlayerNumber_t o = 0; o < Players(); ++o) {
        // Players without a paying profile are skipped on both sides, p included. Each remaining
        // teammate gets the full amount, with no split.
        UserInfo* profile = PayingProfile(o);
        if (!profile) continue;
        const bool mine = Team(o) == Team(p);
        // True for p's team when the amount is positive and for the other team when it is
        // negative, so a single test picks the receiving side. Zero moves nothing on either
        // branch.
        if (mine == (amount > 0)) {
            if (amount != 0) Credit(o, amount > 0 ? int64_t{amount} : -int64_t{amount});
        } else {
            Debit(o, profile, amount > 0 ? int64_t{amount} : -int64_t{amount});
        }
    }
}

// Candidates are recorded first and bets settled afterwards, so the stroke that completes a
// condition can still win it. Expects ClearSpecialSpecialsForHole to have run before the hole's
// first stroke.
void EarningsManager::CheckSpecialSpecialsShot(PlayerNumber_t p) {
    if (!SpecialsOn() || !ValidPlayer(p)) return;
    const int32_t n = Players();
    bool allTeedOff = true, allOnGreen = true;
    for (PlayerNumber_t o = 0; o < n; ++o) {
        if (StrokesOnHole(o) == 0) allTeedOff = false;
        const int32_t lie = RestingLie(o);
        const GolferBonus_t* b = GM_GetGolferBonus(o);
        // A recorded green arrival still counts after the ball has left the green; without a bonus
        // record, the resting lie alone decides.
        if (lie != kLieGreen && lie != kLieInCup && (!b || b->greenArrivals == 0)) allOnGreen = false;
    }
    const int32_t s = StrokesOnHole(p);
    const int32_t par = GM_GetHoleIndexPar(Data()->GetCurrentHoleIndex());
    const int32_t lie = RestingLie(p);
    const int32_t from = GetGamePlayer(p)->shot.ball.shotLie;

    if (!longestDrivePaid && s == 1 && (par == 4 || par == 5) && GameAnalysis_GetFairwayDrive(p)) {
        const float d = GameAnalysis_GetCurrentBallFlightDistance(p);
        if (longestDriveHolder == kNobody || d > longestDrive) {
            longestDrive = d;
            longestDriveHolder = p;
        }
    }
    if (s == 1 && par == 3 && lie == kLieGreen) {
        // Converts yards to the feet closestDistance is kept in.
        const float d = 3.0f * GameAnalysis_GetCurrentDistanceToPin(p);
        if (closestToPinHolder == kNobody || d < closestDistance) {
            closestDistance = d;
            closestToPinHolder = p;
            Message(kMsgNewClosestToPinLeader, closestToPinCarry, p);
        }
    }
    // The shot must start off both green and fringe, so putts and fringe strokes do not compete.
    if (!closestApproachPaid && lie == kLieGreen && from != kLieGreen && from != kLieFringe) {
        const float d = 3.0f * GameAnalysis_GetCurrentDistanceToPin(p);
        if (closestApproachHolder == kNobody || d < closestDistance) {
            closestDistance = d;
            closestApproachHolder = p;
        }
    }
    // A holed tee shot rests in the cup, so the green tests above miss it. Distance 0 cannot be
    // beaten by the strict comparisons, which keeps p as holder.
    if (s == 1 && lie == kLieInCup) {
        closestDistance = 0.0f;
        if (par == 3) closestToPinHolder = p;
        closestApproachHolder = p;
    }
    if (firstOnGreenHolder == kNobody && lie == kLieGreen) {
        firstOnGreenHolder = p;
        const int32_t amount = Payout(kBaseFirstOnGreen);
        Message(kMsgFirstOnGreenPaid, amount, p);
        AwardPlayerCashFromOtherPlayers(p, amount);
    }
    // Waits until each player has a stroke on the hole; the paid flag then stops a second payout
    // and further candidates.
    if (!longestDrivePaid && longestDriveHolder != kNobody && allTeedOff) {
        const int32_t amount = Payout(kBaseLongestDrive);
        Message(kMsgLongestDrivePaid, amount, longestDriveHolder);
        AwardPlayerCashFromOtherPlayers(longestDriveHolder, amount);
        longestDrivePaid = 1;
    }
    if (!closestApproachPaid && closestApproachHolder != kNobody && allOnGreen) {
        const int32_t amount = Payout(kBaseClosestApproach);
        Message(kMsgClosestApproachPaid, amount, closestApproachHolder);
        AwardPlayerCashFromOtherPlayers(closestApproachHolder, amount);
        closestApproachPaid = 1;
    }
}

void EarningsManager::CheckSpecialSpecialsHoleOut(PlayerNumber_t p) {
    if (!SpecialsOn() || !ValidPlayer(p)) return;
    if (PuttsOnHole(p) > 2) {
        threePuttHolder = p;
        Message(kMsgThreePutts, 0, p);
    }
    // The closest-to-pin bet needs par or better to pay. A holder taking 4 on a par 3 loses it and
    // raises the multiplier from 1 to 2, so a payout of 100 becomes 200 on a later hole. After a
    // holed tee shot, CheckSpecialSpecialsShot must run first, since it names the holder.
    if (closestToPinHolder == p) {
        if (StrokesOnHole(p) > GM_GetHoleIndexPar(Data()->GetCurrentHoleIndex())) {
            closestToPinHolder = kNobody;
            // Stops at 255, where the uint8_t would otherwise wrap to 0 and wipe out the payout.
            if (closestToPinCarry < 0xFF) ++closestToPinCarry;
        } else {
            const int32_t amount = Clamp32(int64_t{Payout(kBaseClosestToPin)} * closestToPinCarry);
            Message(kMsgClosestToPinPaid, amount, p);
            AwardPlayerCashFromOtherPlayers(p, amount);
        }
    }
    if (bongoHolder == kNobody) {
        // Set before paying and kept until the hole is cleared, so later players holing out find
        // the bet taken.
        bongoHolder = p;
        const int32_t amount = Payout(kBaseBongo);
        Message(kMsgBongoPaid, amount, p);
        AwardPlayerCashFromOtherPlayers(p, amount);
    }
}

void EarningsManager::AwardSpecialSpecialsGame() {
    // With no three-putt during the game the holder is still 4, and the method ends here.
    if (!SpecialsOn() || !ValidPlayer(threePuttHolder)) return;
    UserManager* users = USERMgr();
    UserInfo* profile = users ? users->GetUserInfo(threePuttHolder) : nullptr;
    if (!profile || !profile->mValid) return;
    const int32_t amount = Payout(kBaseThreePutt);
    Message(kMsgThreePuttPaid, amount, GetGamePlayer(threePuttHolder)->playerNumber);
    AwardPlayerCashFromOtherPlayers(threePuttHolder, amount);
}
