// Shot, hole and game awards: the evaluations' results turned into record-book messages, bonus money,
// development points for the created golfer, trophy balls, hole specials and the tour card; and the
// tracked star trophies against the star golfer's career marks.
#include <cstdint>
#include <limits>

#include "ai/GameAnalysis.h"
#include "career/EarningsInfo.h"
#include "career/EarningsManager.h"
#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverVKATour.h"
#include "career/HighScoreRecords.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourSim.h"
#include "core/GLOBALS.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "hud/GUI.h"
#include "hud/ShotClock.h"
#include "hud/UIHud.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"

namespace {

// Stops the shot, hole and game awards alike, while the next mode stops only CheckEndOfGameAwards.
constexpr int32_t kModeNoBonuses = 35;
constexpr int32_t kModeNoGameAwards = 36;
constexpr int32_t kFirstStarTrophy = 23;
constexpr int32_t kLastStarTrophy = 38;
constexpr int32_t kStarGolfer = 174;
constexpr int32_t kRecordListSize = 8;
enum : int32_t { kQueueRecord = 3, kQueueTrophy = 4, kQueueStarTrophy = 8, kQueueHoleSpecial = 13 };

int64_t Clamp(int64_t v, int64_t lo, int64_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(Clamp(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

IGameData* Data() {
    return GameMgr()->GetGameData();
}
int32_t ModeType() {
    return GameMgr()->DEPRECATED_GetGameModeID();
}
GameModeDriver* Driver() {
    GameModeDriverManager* m = GMDriverMgr();
    // Null without a driver manager, so callers test the result.
    return m ? m->GetGameModeDriver() : nullptr;
}
GM_DriverType_t DriverType() {
    GameModeDriverManager* m = GMDriverMgr();
    return m ? m->GetGameModeDriverType() : GM_DRIVER_NONE;
}
UserInfo* Profile(PlayerNumber_t p) {
    UserManager* users = USERMgr();
    return users && p >= 0 && p < 4 ? users->GetUserInfo(p) : nullptr;
}
UserInfo* LoadedProfile(PlayerNumber_t p) {
    UserInfo* profile = Profile(p);
    return profile && profile->mValid ? profile : nullptr;
}
bool Computer(PlayerNumber_t p) {
    return GetGamePlayer(p)->shot.controller == kCtrlComputer;
}
int32_t BoundNumber(PlayerNumber_t p) {
    return GetGamePlayer(p)->playerNumber;
}
// The guards the three award operations share.
bool AwardsBlocked(PlayerNumber_t p) {
    return p < 0 || p >= 4 || ShotClock_bExceededAllowableViolations(p) || GM_Earnings_IgnoreEarningsDueToMulligans() ||
           Data()->IsHandicapped() != 0;
}
// Development points go to the created golfer only under the career drivers that develop it.
bool DevGate() {
    switch (static_cast<int32_t>(DriverType())) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5: return true;
    default: return false;
    }
}
// Shot development points count three times when the driver offers the challenge interface. The
// pointer that the query fills is not used; only the success of the query matters.
int32_t StarChallengeFactor() {
    GameModeDriver* d = Driver();
    void* out = nullptr;
    return d && d->QueryInterface(GM_DRIVER_CHALLENGE, out) ? 3 : 1;
}

// Adds to a development sum of the active record, stopping at the s16 range.
void AddDev(PlayerNumber_t p, int32_t type, int64_t v) {
    GolferBonus_t* b = GM_GetGolferBonus(p);
    if (!b) return;
    // The sum is made in 64 bits and then clamped, so 32,760 plus 20 stores 32,767 instead of
    // wrapping to a negative number.
    b->devPoints[type] = static_cast<int16_t>(Clamp(int64_t{b->devPoints[type]} + v, -32768, 32767));
}
// Multiplying before dividing keeps the fraction until the end: level 1, 5 points and 150 percent
// give 750 / 100 = 7.
int64_t Scaled(int64_t level, int64_t v, int64_t percent) {
    return level * v * percent / 100;  // toward zero after the products
}
// A missing profile counts as not useful, which sends the points to the general sum, type 0, in
// the callers that test this.
bool Useful(PlayerNumber_t p, int32_t type) {
    const UserInfo* profile = Profile(p);
    return profile && profile->AreDevPointsTypeUseful(type);
}

// Queues message 3 for each new best the record book reported.
void QueueRecords(PlayerNumber_t p, int32_t count, const int32_t* kinds, const int32_t* codes) {
    for (int32_t i = 0; i < count && i < 80; ++i)
        if (codes[i] == 2 || codes[i] == 4) GUI_QueUIMessageMessage(kQueueRecord, kinds[i], codes[i], BoundNumber(p));
}

}  // namespace

// Pays the money and trophy lists of one kind from the awarded copy.
static void PayLists(EarningsManager& m, PlayerNumber_t p, int32_t kind) {
    EarningsLists_t& a = m.awarded;
    // The count may exceed the list size, so it is capped before it serves as an index limit.
    const int32_t money = a.moneyCount < kEarningsListSize ? a.moneyCount : kEarningsListSize;
    for (int32_t n = 0; n < money; ++n) {
        const int32_t paid = a.paidAmount[kind][n];
        // A column can hold no amount for this kind; it then gives neither message nor payment.
        if (paid == 0) continue;
        GUI_QueUIMessageMessage(kind, a.ruleIndex[kind][n], paid, BoundNumber(p));
        GM_Earnings_AwardWinnings(p, paid, &a.tracking[n], 0);
    }
    const int32_t trophies = a.trophyCount < kEarningsListSize ? a.trophyCount : kEarningsListSize;
    for (int32_t n = 0; n < trophies; ++n) {
        const int32_t t = a.trophyBall[kind][n];
        // When the trophy call reports false, the message, the money and the bonus entry are all
        // skipped.
        if (!GM_Earnings_AwardTrophyBall(p, t)) continue;
        // Despite its name, this value is the money paid for the trophy, and it is shown in the
        // ordinary trophy message.
        const int32_t amount = a.trophyPriority[kind][n];
        // Star trophies 23 to 38 have their own message, numbered from 0, so ball 25 is announced
        // as 2. Their message carries no amount, though the money is still paid below.
        if (t >= kFirstStarTrophy && t <= kLastStarTrophy)
            GUI_QueUIMessageMessage(kQueueStarTrophy, t - kFirstStarTrophy, 0, BoundNumber(p));
        else
            GUI_QueUIMessageMessage(kQueueTrophy, t, amount, BoundNumber(p));
        GM_Earnings_AwardWinnings(p, amount, nullptr, 0);
        if (GolferBonus_t* b = GM_GetGolferBonus(p))
            b->money[kMoneyTrophyBall] = Clamp32(int64_t{b->money[kMoneyTrophyBall]} + amount);
    }
}

// Runs once per shot, guarded by shotAwardsDone, which has to be cleared before the next shot can
// be awarded. The result is evaluated into live, copied to awarded and paid from the copy. The
// count of useful development types it leaves behind is read again by CheckEndOfHoleAwards.
void EarningsManager::CheckShotAwards(PlayerNumber_t p) {
    if (ModeType() == kModeNoBonuses || shotAwardsDone || AwardsBlocked(p)) return;
    // The game mode's own check comes before the profile tests, so it also runs for computer
    // players and for players without a stored profile.
    if (GameModeBase* mode = GameMgr()->GetGameMode()) mode->CheckShotAwards(p);
    shotAwardsDone = 1;
    // Cleared before the early return below, so that a player who leaves there does not hand an
    // old count to the end of the hole.
    usefulDevTypes = 0;
    for (uint8_t& seen : usefulDevSeen) seen = 0;
    const UserInfo* profile = Profile(p);
    if (Computer(p) || !profile || !profile->mPresent || profile->mIsTemp) return;
    GamePlayer* gp = GetGamePlayer(p);

    if (HighScoreRecords* book = HSRMgr()) {
        const int32_t n = book->GetEndOfShotRecord(p, &gp->shot.ball, 1, 0, 0);
        QueueRecords(p, n, book->mShotKinds, book->mShotCodes);
    }
    // Neutral values: level 1 at 100 percent leaves the points unscaled.
    live.devLevel = 1;
    live.devPercent = 100;
    if (GM_CheckForBallInHole(p)) {
        // With the ball in the hole, the hole's awards are evaluated early, only to learn which of
        // the types 1 to 5 they will bring. Those types are marked and counted but not paid here;
        // CheckEndOfHoleAwards evaluates the hole again and pays them.
        GetEndOfHoleBonus(p, 0);
        // The streak percentage is looked up from 0, so three birdies in a row ask for entry 2. No
        // streak would give -1 and is raised to 0.
        const int32_t streak = GameAnalysis_CurrentBirdieStreak(p, 1) - 1;
        live.devPercent = EarningsInfo::GetStreakPercent(streak < 0 ? 0 : streak);
        for (int32_t n = 0; n < live.devAwardCount && n < kEarningsListSize; ++n)
            for (int32_t j = 1; j <= 5; ++j)
                if (live.devPoints[j][n] != 0 && !usefulDevSeen[j] && Useful(p, j)) {
                    usefulDevSeen[j] = 1;
                    ++usefulDevTypes;
                }
    }
    GetEndOfShotBonus(p, &gp->shot.ball, 0);
    // Payment works from this copy, so a later evaluation that refills live does not disturb it.
    awarded = live;

    if (DevGate()) {
        const int64_t level = awarded.devLevel, percent = awarded.devPercent, factor = StarChallengeFactor();
        const int32_t columns = awarded.devAwardCount < kEarningsListSize ? awarded.devAwardCount : kEarningsListSize;
        for (int32_t n = 0; n < columns; ++n)
            for (int32_t j = 1; j <= 5; ++j) {
                // The first index is the point type, the second the award's column.
                const int32_t v = awarded.devPoints[j][n];
                if (v == 0) continue;
                // A useful type gets the scaled points: level 2, 5 points, 150 percent and factor
                // 3 add 45. For a type that is not useful, the plain 5 go to the general sum, with
                // no display.
                if (Useful(p, j)) {
                    AddDev(p, j, Scaled(level, v, percent) * factor);
                    UIHud::ShowDevAward(j, static_cast<long>(level));
                    // The seen flags make the counter count different types, not awards.
                    if (!usefulDevSeen[j]) {
                        usefulDevSeen[j] = 1;
                        ++usefulDevTypes;
                    }
                } else {
                    AddDev(p, 0, v);
                }
            }
        // General points are paid only while fewer than three different useful types have turned
        // up, counting those the hole will bring. This must follow the loop above, which completes
        // the count.
        if (usefulDevTypes < 3)
            for (int32_t n = 0; n < columns; ++n) {
                const int32_t v = awarded.devPoints[0][n];
                if (v == 0) continue;
                AddDev(p, 0, Scaled(level, v, percent) * factor);
                UIHud::ShowDevAward(0, static_cast<long>(level));
            }
    }
    // Money and trophies stand outside the driver test: they are paid under drivers that develop
    // no golfer too.
    PayLists(*this, p, kEarnKindShot);
}

// Pays in three stages: the hole's development points, then the hole specials with the hole's
// money and trophies, then the game awards already reached at this point. Between the stages live
// is evaluated anew and awarded overwritten, so each stage must finish paying before the next
// evaluation.
void EarningsManager::CheckEndOfHoleAwards(PlayerNumber_t p) {
    if (gg.awardSuppression || AwardsBlocked(p) || ModeType() == kModeNoBonuses || !LoadedProfile(p) || Computer(p))
        return;
    GamePlayer* gp = GetGamePlayer(p);
    if (HighScoreRecords* book = HSRMgr()) {
        const int32_t n = book->GetEndOfHoleRecord(p, &gp->shot.ball, 1, 0, 0);
        QueueRecords(p, n, book->mHoleKinds, book->mHoleCodes);
    }
    GetEndOfHoleBonus(p, 0);
    awarded = live;

    if (DevGate()) {
        const int64_t level = awarded.devLevel, percent = awarded.devPercent;
        const int32_t columns = awarded.devAwardCount < kEarningsListSize ? awarded.devAwardCount : kEarningsListSize;
        for (int32_t n = 0; n < columns; ++n)
            for (int32_t j = usefulDevTypes >= 3 ? 1 : 0; j <= 5; ++j) {
                const int32_t v = awarded.devPoints[j][n];
                if (v == 0) continue;
                if (Useful(p, j)) {
                    AddDev(p, j, Scaled(level, v, percent));
                    UIHud::ShowDevAward(j, static_cast<long>(level));
                } else {
                    AddDev(p, 0, v);
                }
            }
    }
    const int32_t specials =
        awarded.holeSpecialCount < kEarningsListSize ? awarded.holeSpecialCount : kEarningsListSize;
    for (int32_t n = 0; n < specials; ++n) {
        const int32_t amount = awarded.holeSpecialAmount[n];
        GUI_QueUIMessageMessage(kQueueHoleSpecial, awarded.holeSpecialRule[n], amount, BoundNumber(p));
        // Hole specials are settled through the calls that name the other side, not through
        // GM_Earnings_AwardWinnings; team play decides which one.
        if (Data()->GetTeamPlay())
            AwardPlayerCashFromOtherTeam(p, amount);
        else
            AwardPlayerCashFromOtherPlayers(p, amount);
    }
    PayLists(*this, p, kEarnKindHole);

    if (!Data()->IsPlayoffMode()) {
        GetEndOfGameBonus(p, 0, 0, 1);
    } else {
        // No game awards are evaluated in a playoff. live still holds the hole's results, so its
        // counts are zeroed; otherwise the code below would add the hole's development points a
        // second time.
        live.moneyCount = 0;
        live.trophyCount = 0;
        live.devAwardCount = 0;
        live.holeSpecialCount = 0;
    }
    awarded = live;
    const int32_t columns = awarded.devAwardCount < kEarningsListSize ? awarded.devAwardCount : kEarningsListSize;
    for (int32_t n = 0; n < columns; ++n)
        for (int32_t j = 0; j <= 5; ++j) {
            const int32_t v = awarded.devPoints[j][n];
            if (v == 0) continue;
            if (Useful(p, j)) {
                // Game points are added unscaled, at level 1.
                AddDev(p, j, v);
                UIHud::ShowDevAward(j, 1);
            } else {
                AddDev(p, 0, v);
            }
        }
    PayLists(*this, p, kEarnKindGame);
}

// Record-book results are collected only when final is 0, while the evaluation and the payment run
// for either value. The tour card is judged last, after the game's awards have been paid.
void EarningsManager::CheckEndOfGameAwards(PlayerNumber_t p, unsigned char final) {
    const int32_t mode = ModeType();
    if (AwardsBlocked(p) || mode == kModeNoBonuses || mode == kModeNoGameAwards || !LoadedProfile(p) || Computer(p))
        return;
    if (final == 0) {
        if (HighScoreRecords* book = HSRMgr()) {
            const int32_t n = book->GetEndOfGameRecord(p, 1, 0, 0);
            GolferBonus_t* b = GM_GetGolferBonus(p);
            // New bests are stored in the golfer's bonus record instead of being queued as
            // messages. Without such a record the loop ends at once.
            for (int32_t i = 0; b && i < n && i < 80; ++i) {
                if (book->mGameCodes[i] != 2 && book->mGameCodes[i] != 4) continue;
                if (b->recordCount >= kRecordListSize) {
                    Diag_Printf("earnings: a ninth record-book result (kind %d) of one game is dropped",
                                static_cast<int>(book->mGameKinds[i]));
                    // The loop goes on, so every further result that finds the list full is
                    // reported too.
                    continue;
                }
                b->recordIds[b->recordCount++] = static_cast<uint8_t>(book->mGameKinds[i]);
            }
        }
    }
    GetEndOfGameBonus(p, 0, final, 0);
    awarded = live;
    if (DevGate()) {
        const int32_t columns = awarded.devAwardCount < kEarningsListSize ? awarded.devAwardCount : kEarningsListSize;
        for (int32_t n = 0; n < columns; ++n)
            for (int32_t j = 0; j <= 5; ++j) {
                const int32_t v = awarded.devPoints[j][n];
                if (v == 0) continue;
                // Unlike at the end of a hole, each type keeps its own points, with no test of
                // usefulness.
                AddDev(p, j, v);
                UIHud::ShowDevAward(j, 1);
            }
    }
    PayLists(*this, p, kEarnKindGame);

    UserInfo* profile = LoadedProfile(p);
    // Players without a human controller or an extended profile leave here, and the mode's
    // levelled-up mark stays untouched.
    if (!PLR_IsHumanController(GetGamePlayer(p)->shot.controller) || !profile || !profile->GetExtended()) return;
    const float g = GM_GetGameProgress(profile);
    // The highest threshold reached decides: a progress of 45 gives level 4, and anything below 10
    // gives 0.
    const int32_t level = g >= 80.0f ? 5 : g >= 40.0f ? 4 : g >= 20.0f ? 3 : g >= 10.0f ? 2 : 0;
    GameModeBase* gameMode = GameMgr()->GetGameMode();
    // The card level only rises; a lower progress later leaves the stored level as it is.
    if (profile->GetExtended()->mTourCardLevel < level) {
        profile->GetExtended()->mTourCardLevel = level;
        GM_Earnings_AddEndGameAward_TourCard(p, level);
        if (gameMode) gameMode->SetUserLevelledUp(1);
    } else if (gameMode) {
        gameMode->SetUserLevelledUp(0);
    }
}

// ---- tracked star trophies ---------------------------------------------------------------------------

namespace {

// The merged counts of the last refresh under the tour-season driver.
GM_Vka_StatCounts sMergedCounts;

// Reads a big-endian 16-bit counter at a byte offset; a missing record reads as 0.
uint16_t U16(const uint8_t* record, int32_t offset) {
    return record ? LoadBig<uint16_t>(record + offset) : 0;
}

}  // namespace

// Tells whether the condition of one star trophy holds for the player; it awards nothing itself.
// Under the tour driver it first refreshes the merged counts and finds out whether the season is
// in its last round, since many of the conditions depend on both.
bool EarningsManager::CheckTrackingKorvoStats(PlayerNumber_t p, TrophyBall_t t) {
    if (AwardsBlocked(p)) return false;
    UserInfo* profile = LoadedProfile(p);
    if (!profile) return false;
    const bool tour = DriverType() == GM_DRIVER_TOUR;
    SeasonInfo* season = nullptr;
    bool lastRound = false, seasoned = false;
    if (tour) {
        // The manager exists here, because LoadedProfile has just found a profile through it.
        UserManager* users = USERMgr();
        GameModeDriverManager* m = GMDriverMgr();
        const bool fantasy = m && m->IsInFantasyVantuMode();
        UserInfo* owner = fantasy ? users->GetTempUserInfoSlot(0) : users->GetCurrentUserInfo();
        season = owner ? owner->GetSeasonInfo() : nullptr;
        const GM_Vka_StatCounts* seasonCounts = VkaTour_StatCounts(season, kStarGolfer);
        const GM_Vka_StatCounts* round = GM_VkaTour_GetUserRoundStatCounts();
        const GM_Vka_StatCounts empty{};
        // The running round is added to the season's counts, so a mark can be met before the round
        // is booked. A missing side counts as zeros.
        GM_VkaTourSim_AddStatCounts(round ? round : &empty, seasonCounts ? seasonCounts : &empty, &sMergedCounts);
        const int32_t event = season && season->GetEventIDInitialized() ? season->GetEventID() : 0;
        // The season's round counts from 0, so round 3 of a four-round event is the last. A next
        // event of -1 means that none follows.
        lastRound = season && GM_VkaTourMode_GetNextEvent() == -1 &&
                    season->GetRound() + 1 == GM_VkaTourMode_GetRounds(event);
        seasoned = sMergedCounts.events >= 15;
    }
    // Conditions over the whole season need its last round and at least 15 events in the merged
    // counts. It also implies a season, which the event tests below rely on.
    const bool ls = lastRound && seasoned;
    auto leader = [p](int32_t stat) { return GM_VkaTourSim_IsLeaderForStat(p, kStarGolfer, stat); };
    auto value = [p](int32_t stat) { return GM_VkaTourSim_GetStatValueFromGolferID(p, kStarGolfer, stat); };
    auto events = [season](auto test) {
        for (int32_t e = 0; e < SeasonRecord::kNumEvents; ++e) {
            const VKATourSeason_EventData* d = VkaTour_EventData(season, e);
            // An event without data is passed over and cannot fail the test.
            if (d && !test(e, *d)) return false;
        }
        return true;
    };
    const uint8_t* stats = tour && season && season->Own() ? season->GetUserStats() : nullptr;

    switch (t) {
    case 23: return profile->mShotTypeTotals[0] > 18;
    case 24:
        return ls && events([](int32_t, const VKATourSeason_EventData& d) {
                   return d.resultState == 0 || (d.resultState == 2 && d.userFinish <= 25);
               });
    case 25: {
        if (!ls) return false;
        // Each of the 29 statistics the golfer leads adds one; 15 are needed, just over half.
        int32_t led = 0;
        for (int32_t s = 0; s <= 28; ++s) led += leader(s);
        return led >= 15;
    }
    case 26: return ls && leader(10) && leader(11) && leader(12);
    case 27: return ls && value(9) > 4.25f;
    case 28: return ls && events([](int32_t, const VKATourSeason_EventData& d) { return d.resultState != 1; });
    case 29: return leader(25);
    case 30:
        return ls && events([](int32_t e, const VKATourSeason_EventData& d) {
                   // State 0 and events of game mode 1 pass without a score. The others need state
                   // 2 and a score below parTotal, which is widened as an unsigned 16-bit number
                   // before the signed comparison.
                   if (d.resultState == 0 || GM_VkaTourMode_GetEventGameMode(e) == 1) return true;
                   return d.resultState == 2 && d.userScoreToPar < static_cast<int32_t>(static_cast<uint16_t>(d.parTotal));
               });
    case 31: return stats && U16(stats, 4) > 11;
    case 32: return GM_GetPlayerRoundStrokes(p) < 59;
    case 33: return ls && value(14) < 68.17f;
    case 34: {
        const uint16_t entered = U16(stats, 0);
        // The null test and the minimum of 31 come before the division, so it cannot divide by
        // zero. With 31 entered, 9 wins give 0.29 and pass, while 8 give 0.26 and fail.
        return stats && entered > 30 && static_cast<float>(sMergedCounts.careerWins) / entered > 0.28f;
    }
    case 35: return stats && U16(stats, 6) > 66;
    case 36: return stats && U16(stats, 8) > 18;
    // The driver test matters because the merged counts are static and keep their last values
    // under other drivers.
    case 37: return tour && sMergedCounts.wins > 9;
    default: return false;
    }
}
