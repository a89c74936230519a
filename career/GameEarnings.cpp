/*
 * Turns the results of a golf game into money, trophy balls and award checks for the player
 * profiles. A base amount runs through the compute functions, which apply percentage modifiers,
 * round, and fill an optional breakdown of how the sum arose. The payment function then adds that
 * breakdown to the player's golfer bonus record and credits or debits the profile by the amount.
 * Wagers are settled here too, as one net payment for each player who staked. Trophy balls and the
 * tournament checks work on the same profiles but require them to be marked valid. The game
 * manager and its game data are used without a null test, so a game must exist before most of
 * these calls.
 */
#include "career/GameEarnings.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "ai/GameAnalysis.h"
#include "career/EarningsInfo.h"
#include "career/GameModeDriver.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "game/CourseList.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "game/GameState.h"
#include "golferstate/Replay.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "platform/base/FourCC.h"

// Entry i is the share of effective place i + 1. Each table sums to 1, so before rounding the
// shares use up exactly the pot. The first one also serves winner-takes-all, whatever the number
// of players.
const float P2WagerBreakdown[4] = {1.0f, 0.0f, 0.0f, 0.0f};
const float P3WagerBreakdown[4] = {0.8f, 0.2f, 0.0f, 0.0f};
const float P4WagerBreakdown[4] = {0.7f, 0.2f, 0.1f, 0.0f};

namespace {

constexpr int32_t kModeSkillZoneFirst = 14;
// One past the last valid record index, so this value must be told apart before a record is looked
// up.
constexpr int32_t kNoTrophyBall = 39;
constexpr int32_t kNumTrophyBalls = 39;
constexpr int32_t kNumTourEvents = 61;
constexpr int32_t kNumPar5Eagles = 65;
constexpr int32_t kPuttingCourseSlot = 18;

// Callers widen the first operand to int64_t before adding, so the sum is still exact when it is
// cut to the range here.
int32_t Clamp32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

IGameData* Data() {
    return GameMgr()->GetGameData();
}
int32_t ModeType() {
    return GameMgr()->DEPRECATED_GetGameModeID();
}
bool Handicapped() {
    return Data()->IsHandicapped() != 0;
}
// The common gate of the bonus, tour-card, stroke-winnings and trophy functions. AwardWinnings
// does not use it, because a wager must still be settled in a handicapped round.
bool Blocked() {
    return GM_Earnings_IgnoreEarningsDueToMulligans() || Handicapped();
}
// Returns the profile even when its valid flag is clear, which the skill-zone payments rely on.
// Code that needs a profile in play goes through LoadedProfile instead.
UserInfo* Profile(PlayerNumber_t p) {
    UserManager* users = USERMgr();
    return users && p >= 0 && p < 4 ? users->GetUserInfo(p) : nullptr;
}
UserInfo* LoadedProfile(PlayerNumber_t p) {
    UserInfo* profile = Profile(p);
    return profile && profile->mValid ? profile : nullptr;
}
GM_DriverType_t DriverType() {
    GameModeDriverManager* m = GMDriverMgr();
    return m ? m->GetGameModeDriverType() : GM_DRIVER_NONE;
}
// The table holds whole percentages: 125 gives a factor of 1.25, and 100 leaves an amount
// unchanged.
float Percent(int32_t index) {
    return static_cast<float>(EarningsInfo::GetModifierPercent(index)) / 100.0f;
}
// amount x factor - amount, truncated and rounded to fives; 0 when the factor is not requested.
int32_t Part(int32_t r, float factor, bool requested) {
    if (!requested) return 0;
    return GM_Earnings_RoundToFives(F2I32(static_cast<float>(r) * factor - static_cast<float>(r)));
}

// Only a 0 is turned into 1. Marking a ball twice, or one whose byte already holds another value,
// changes nothing.
void MarkTrophyBall(UserInfo* profile, int32_t ball) {
    if (AwardInfo_t* a = profile->GetTrophyBallAwardInfo(static_cast<unsigned long>(ball)))
        if (a->bytes[0] == 0) a->bytes[0] = 1;
}

// Counts the events whose first award byte is non-zero; an event without a record counts as not
// won.
int32_t CountEventAwards(UserInfo* profile) {
    int32_t n = 0;
    for (int32_t e = 0; e < kNumTourEvents; ++e)
        if (const VKAEventAwardInfo_t* a = profile->GetVKAEventAwardInfo(static_cast<unsigned long>(e)))
            n += a->bytes[0] != 0;
    return n;
}

// Serves the query form of the tournament checks, which ask before the win has been recorded. It
// holds only under the tour driver.
bool TourDriverPuttForWin(PlayerNumber_t p) {
    return DriverType() == GM_DRIVER_TOUR && GameAnalysis_IsPuttForWin(p) != 0;
}

}  // namespace

// Half a step is added and the quotient truncated: 22 gives 24.5 / 5, cut to 4, so 20, while 23
// gives 25. From 25 on the step is 25, so 37 becomes 25 and 38 becomes 50.
int32_t GM_Earnings_RoundToFives(int32_t x) {
    const double v = x;
    const double r = x < 25 ? 5.0 * std::trunc((v + 2.5) / 5.0) : 25.0 * std::trunc((v + 12.5) / 25.0);
    return Clamp32(static_cast<int64_t>(r));
}

// The pointer leads into the player's own record, so writes through it take effect at once. Null
// comes back for an index outside 0-3 or a player that does not exist, and callers must test for
// it.
GolferBonus_t* GM_GetGolferBonus(PlayerNumber_t p) {
    if (p < 0 || p >= 4) return nullptr;
    GamePlayer* gp = GetGamePlayer(p);
    if (!gp) return nullptr;
    // The player record keeps the four records as 196-byte images; the record type lays them out.
    return reinterpret_cast<GolferBonus_t*>(const_cast<uint8_t*>(gp->GetGolferBonus()));
}

// Mulligans of any type cancel earnings, except in mode 14.
bool GM_Earnings_IgnoreEarningsDueToMulligans() {
    return Data()->GetMulliganType() != 0 && ModeType() != kModeSkillZoneFirst;
}

EarningsObserver* gEarningsObserver = nullptr;

namespace {

// Does the payment without telling the observer, so that the wager settlement can use it directly.
// The bonus record grows by the breakdown but the profile moves by the amount, so a caller must
// keep the two consistent.
void AwardWinnings(PlayerNumber_t p, int32_t amount, CourseMoneyTracking_t* t) {
    if (p < 0 || p >= 4 || PLR_IsAIPlayer(p)) return;
    if (GM_Earnings_IgnoreEarningsDueToMulligans()) return;
    // In a handicapped round a payment with a breakdown passes only if it has a wager part. One
    // without a breakdown is not stopped here.
    if (Handicapped() && t && t->c[kMoneyWager] == 0) return;
    UserInfo* profile = Profile(p);
    if (!profile) return;
    const int32_t mode = ModeType();
    const bool skillZone = mode == 14 || mode == 15 || mode == 16 || mode == 22 || mode == 26 || mode == 666;
    // These modes pay a profile without its valid flag but insist on a user-created player; the
    // other modes ask for the flag. USERMgr() cannot be null here, since Profile has already found
    // a profile through it.
    if (skillZone) {
        if (!USERMgr()->IsUserCreatedPlayer(p)) return;
    } else if (!profile->mValid) {
        return;
    }
    if (GolferBonus_t* b = GM_GetGolferBonus(p)) {
        if (t) {
            // kMoneyGameWinnings is left out on purpose: GolferBonus_AddGameWinnings keeps that
            // sum, and adding it here would mix two sources.
            static const int32_t kAdded[] = {kMoneyTotalPaid, kMoneyOther,     kMoneySpecials,    kMoneyBase,
                                             kMoneyTotals,    kMoneyCourse,    kMoneyPin,         kMoneyTee,
                                             kMoneyTourCard,  kMoneyComponent14, kMoneyWager,     kMoneyExpertEvent,
                                             kMoneyExpertBonus, kMoneyReserved};
            for (int32_t c : kAdded) b->money[c] = Clamp32(int64_t{b->money[c]} + t->c[c]);
        } else {
            // Without a breakdown nothing says where the money came from, so only the running
            // total grows.
            b->money[kMoneyTotals] = Clamp32(int64_t{b->money[kMoneyTotals]} + amount);
        }
    }
    // A debit beyond the balance stops at 0 (the profile's own rule); the record above keeps the full sum.
    if (amount >= 0)
        profile->AddUserMoney(static_cast<unsigned long>(amount));
    else
        profile->DeductUserMoney(static_cast<unsigned long>(-int64_t{amount}));
}

}  // namespace

void GM_Earnings_AwardWinnings(PlayerNumber_t p, int32_t amount, CourseMoneyTracking_t* t, int32_t) {
    if (gEarningsObserver) gEarningsObserver->OnAwardWinnings(p, amount);
    AwardWinnings(p, amount, t);
}

void GolferBonus_AddGameWinnings(PlayerNumber_t p, int32_t amount) {
    if (gEarningsObserver) gEarningsObserver->OnAddGameWinnings(p, amount);
    if (GolferBonus_t* b = GM_GetGolferBonus(p))
        b->money[kMoneyGameWinnings] = Clamp32(int64_t{b->money[kMoneyGameWinnings]} + amount);
}

// Fills the total as well as the specials component, because the payment adds the components one
// by one and does not derive a total from them.
void GM_Earnings_AwardSpecialsWinnings(PlayerNumber_t p, int32_t amount) {
    CourseMoneyTracking_t t{};
    t.c[kMoneySpecials] = amount;
    t.c[kMoneyTotals] = amount;
    GM_Earnings_AwardWinnings(p, amount, &t, 0);
}

// Forcing skips the tests for a computer player and a loaded profile. It does not lift the refusal
// for a fake event score, mulligans or handicaps.
bool GM_Earnings_AwardShotBonusToUser(PlayerNumber_t p, bool force) {
    GameModeDriverManager* m = GMDriverMgr();
    if (m && m->GetGameModeDriver() && m->GetGameModeDriver()->IsCurrentEventScoreFake()) return false;
    if (PLR_IsAIPlayer(p) && !force) return false;
    if (Blocked()) return false;
    return LoadedProfile(p) != nullptr || force;
}

// The slot doubles as the index into the modifier percentages. The putting course is matched by
// its code first and does not depend on a list entry.
int32_t GM_Earnings_CourseModifierSlot(uint32_t courseCode) {
    if (courseCode == FourCC("PUTT")) return kPuttingCourseSlot;
    for (int32_t i = 0; i < kCourseListSize; ++i)
        if (gCourseList[i].code == courseCode) return i;
    return -1;
}

float GM_Earnings_GetCourseModifier() {
    const int32_t slot = GM_Earnings_CourseModifierSlot(GM_GetCurrentCourseID());
    // A course without a slot gets the neutral factor, so its amounts are not changed.
    return slot < 0 ? 1.0f : Percent(slot);
}

// The modifiers add up instead of multiplying, each working on the base. With a base of 1000, a
// course at 125% and a tee at 150%, the parts are 250 and 500 and the total is 1750, not 1875.
// Parts below 100% are negative.
int32_t GM_Earnings_ComputeBonusModifiers(int32_t amount, PlayerNumber_t p, bool course, bool tee, bool pin,
                                          CourseMoneyTracking_t* t) {
    if (Blocked()) return 0;
    // This return and the blocked one above leave the breakdown untouched, so a caller that pays
    // with it must have initialised it. The amount comes back unrounded.
    if (gg.bonusModifierSwitch) return amount;
    const float courseFactor = course ? GM_Earnings_GetCourseModifier() : 1.0f;
    float teeFactor = 1.0f;
    if (tee && p >= 0 && p < 4) {
        // Maps tee colours 0-3 to their rows in the modifier table, which are not in colour order.
        // A colour outside that range keeps the factor at 1.
        static const int32_t kTeeModifier[4] = {22, 21, 20, 23};
        const int32_t colour = gg.teeColour[p];
        if (colour >= 0 && colour < 4) teeFactor = Percent(kTeeModifier[colour]);
    }
    float pinFactor = 1.0f;
    if (pin) {
        const int32_t hole = Data()->GetCurrentHoleIndex();
        // A hole outside the round, or a pin position outside 0-3, leaves the pin factor at 1.
        const int32_t position = hole >= 0 && hole < kRoundHoles ? Data()->flagPosition[hole] : -1;
        if (position >= 0 && position < 4) pinFactor = Percent(kModPinFirst + position);
    }
    const float expert = p >= 0 && p < 4 && GLOBALS_IsExpertMode(p) ? Percent(kModExpertBonus) : 1.0f;

    // The expert part is taken from the amount as passed in, whereas the course, tee and pin parts
    // start from the rounded base.
    const int32_t e = GM_Earnings_RoundToFives(F2I32(static_cast<float>(amount) * expert - static_cast<float>(amount)));
    const int32_t r = GM_Earnings_RoundToFives(amount);
    const int32_t c = Part(r, courseFactor, course);
    const int32_t te = Part(r, teeFactor, tee);
    const int32_t pi = Part(r, pinFactor, pin);
    int64_t sum = int64_t{r} + e + c + te + pi;
    // Several reductions together can exceed the base; the bonus then ends at 0 and does not
    // become a debit.
    if (sum < 0) sum = 0;
    // The sum is rounded once more, so the parts need not add up to the total: a base of 100 with
    // a part of 10 makes 110, which rounds to 100.
    const int32_t total = GM_Earnings_RoundToFives(Clamp32(sum));
    if (t) {
        t->c[kMoneyBase] = r;
        t->c[kMoneyTotals] = total;
        t->c[kMoneyTotalPaid] = total;
        t->c[kMoneyCourse] = c;
        t->c[kMoneyPin] = pi;
        t->c[kMoneyTee] = te;
        t->c[kMoneyExpertBonus] = e;
        t->c[kMoneyReserved] = 0;
    }
    return total;
}

// Without a loaded profile and its extended data the factor stays 1, but the amount is still
// rounded.
int32_t GM_Earnings_ComputeTOURCardModifiers(int32_t amount, PlayerNumber_t p, CourseMoneyTracking_t* t) {
    if (Blocked()) return 0;
    if (gg.bonusModifierSwitch) return amount;
    float factor = 1.0f;
    if (UserInfo* profile = LoadedProfile(p); profile && profile->GetExtended()) {
        const int32_t level = profile->GetExtended()->mTourCardLevel;
        // Levels 0 and 1 share the first modifier; levels 2-6 use the five after it, so level 2
        // reads kModTourCardFirst + 1.
        if (level == 0 || level == 1) factor = Percent(kModTourCardFirst);
        else if (level >= 2 && level <= 6) factor = Percent(kModTourCardFirst + level - 1);
    }
    const int32_t result = GM_Earnings_RoundToFives(F2I32(static_cast<float>(amount) * factor));
    if (t) {
        t->c[kMoneyTotals] = result;
        t->c[kMoneyTotalPaid] = result;
        // The component is the whole change, rounding included: 110 at factor 1 becomes 100 and
        // books -10. Totals are overwritten, so on a shared breakdown the last step's result
        // stands while the other components survive.
        t->c[kMoneyTourCard] = Clamp32(int64_t{result} - amount);
    }
    return result;
}

// Outside expert mode, without a loaded profile, or under a driver other than the two below, the
// amount comes back unrounded and the breakdown is not written.
int32_t GM_Earnings_ComputeExpertModeModifiers(int32_t amount, PlayerNumber_t p, CourseMoneyTracking_t* t) {
    if (!LoadedProfile(p) || !GLOBALS_IsExpertMode(p)) return amount;
    float factor;
    switch (DriverType()) {
    case GM_DRIVER_RTE: factor = Percent(kModExpertEvent); break;
    case GM_DRIVER_TOUR: factor = Percent(kModExpertSeason); break;
    default: return amount;
    }
    const int32_t result = GM_Earnings_RoundToFives(F2I32(static_cast<float>(amount) * factor));
    if (t) {
        t->c[kMoneyTotals] = result;
        t->c[kMoneyTotalPaid] = result;
        t->c[kMoneyExpertEvent] = Clamp32(int64_t{result} - amount);
    }
    return result;
}

// Ranks the players who staked, gives each a share of the pot and books the difference to the
// stake. With three stakes of 100 and two players tied for first, the ranks are 1, 1 and 3. The
// tied players split 0.8 + 0.2 of 300, 150 each, and gain 50; the third loses 100.
void GM_Earnings_ProcessGameWager(bool winnerTakesAll, uint8_t place0, uint8_t place1, uint8_t place2,
                                  uint8_t place3) {
    const uint8_t place[4] = {place0, place1, place2, place3};
    if (gEarningsObserver) gEarningsObserver->OnProcessGameWager(winnerTakesAll, place);
    GameModeBase* mode = GameMgr()->GetGameMode();
    if (!mode) return;
    const int32_t w = static_cast<int32_t>(mode->m_wager);
    if (w == 0) return;
    int32_t effective[4] = {0, 0, 0, 0};
    int32_t sharing[5] = {};  // by effective position 1-4
    int32_t n = 0;
    for (int32_t position = 1; position <= 4; ++position) {
        // A player's rank is one more than the number of staking players in better places. Tied
        // players get the same rank because the count is taken before the place is walked. Players
        // without a stake leave no gap.
        const int32_t before = n;
        for (int32_t p = 0; p < 4; ++p) {
            if (!mode->m_playerWagered[p] || place[p] != position) continue;
            effective[p] = 1 + before;
            ++sharing[effective[p]];
            ++n;
        }
    }
    const float* table;
    // A lone staking player matches no table unless the winner takes all, and then nothing is
    // paid.
    if (n == 2 || winnerTakesAll)
        table = P2WagerBreakdown;
    else if (n == 3)
        table = P3WagerBreakdown;
    else if (n == 4)
        table = P4WagerBreakdown;
    else
        return;
    const int64_t pot = int64_t{w} * n;
    for (int32_t p = 0; p < 4; ++p) {
        if (effective[p] == 0) continue;
        const int32_t e = effective[p];
        const int32_t count = sharing[e];
        float share = 0.0f;
        if (winnerTakesAll) {
            share = place[p] >= 1 && place[p] <= 4 ? table[place[p] - 1] : 0.0f;
        } else {
            // Tied players pool the places they occupy: two at rank 2 add entries 2 and 3, then
            // halve the sum.
            for (int32_t i = e; i < e + count && i <= 4; ++i) share += table[i - 1];
        }
        share /= static_cast<float>(count);
        const int32_t amount = Clamp32(std::llround(static_cast<double>(share) * static_cast<double>(pot)));
        CourseMoneyTracking_t t{};
        // The pot contains the player's own stake, so only the difference is booked. Four stakes
        // of 100 give shares of 280, 80, 40 and 0, booked as +180, -20, -60 and -100.
        const int32_t net = Clamp32(int64_t{amount} - w);
        t.c[kMoneyTotals] = net;
        t.c[kMoneyWager] = net;
        // The wager component set above is what lets this payment through in a handicapped round.
        AwardWinnings(p, net, &t);
    }
}

// Pays only when a human team beats a computer team, averaging the rows of the two computer
// ratings. Bases of 100 and 200 with 10 and 20 per stroke at margin 3 give (130 + 260) / 2 = 195,
// with 150 as the average base. The average is written only when the function gets past its
// checks.
int32_t GM_Earnings_GetStrokeWinningsTeam(PlayerNumber_t winner, PlayerNumber_t loser, int margin,
                                          int32_t* average) {
    if (Blocked()) return 0;
    GamePlayerManager* players = GamePlayerMgr();
    if (!players || players->IsAITeam(winner) || !players->IsAITeam(loser)) return 0;
    // Team 0 is players 0 and 1; the other team is players 2 and 3.
    const PlayerNumber_t first = loser == 0 ? 0 : 2;
    int32_t rating[2];
    for (int i = 0; i < 2; ++i) {
        const PlayerNumber_t m = first + i;
        const GamePlayer* gp = GetGamePlayer(m);
        // A member who is not a computer player, or has no player record, counts as rating 0.
        rating[i] = PLR_IsAIPlayer(m) && gp ? gp->golfer.rating : 0;
        if (rating[i] < 0 || rating[i] > 36) {
            Diag_Printf("earnings: computer rating %d has no stroke-winnings row (0-36); nothing is paid", rating[i]);
            return 0;
        }
    }
    if (margin > 5) margin = 5;
    const EarnStrokeWinnings_t& a = EarningsInfo::mEarnings.strokeWinnings[rating[0]];
    const EarnStrokeWinnings_t& b = EarningsInfo::mEarnings.strokeWinnings[rating[1]];
    if (average) *average = Clamp32((int64_t{a.base} + b.base) / 2);
    return Clamp32((int64_t{a.base} + int64_t{margin} * a.perStroke + b.base + int64_t{margin} * b.perStroke) / 2);
}

int32_t GM_Earnings_GetSkinsHoleValue(int rating, int holeIndex) {
    if (rating < 0 || rating > 36) {
        Diag_Printf("earnings: computer rating %d has no skins row (0-36); the hole is worth nothing", rating);
        return 0;
    }
    // The index starts at 0: holes 0-5, 6-11 and 12-16 share a value each, and the last hole of a
    // full round has its own.
    const int column = holeIndex < 6 ? 0 : holeIndex < 12 ? 1 : holeIndex < 17 ? 2 : 3;
    return EarningsInfo::mEarnings.skins[rating].value[column];
}

// Looks at computer players only; the result is 0 when there are none.
int8_t GM_GetHighestRatedGolfer() {
    int8_t best = 0;
    const int32_t n = GameMgr()->GetNumPlayers();
    for (PlayerNumber_t p = 0; p < n && p < 4; ++p) {
        if (!PLR_IsAIPlayer(p)) continue;
        if (const GamePlayer* gp = GetGamePlayer(p); gp && gp->golfer.rating > best) best = gp->golfer.rating;
    }
    return best;
}

void GM_Earnings_GetUpTheAntePurseExperience(PlayerNumber_t p, STAT_e* attribute, int32_t* experience) {
    const GolferBonus_t* b = GM_GetGolferBonus(p);
    if (attribute) *attribute = b ? b->upTheAnteAttribute.get() : 0;
    if (experience) *experience = b ? b->upTheAnteExperience.get() : 0;
}

int32_t GM_Earnings_GetUpTheAnteExperienceMultiplier(PlayerNumber_t p) {
    const GolferBonus_t* b = GM_GetGolferBonus(p);
    return b ? b->upTheAnteMultiplier.get() : 0;
}

// The record holds one card, so a second call replaces the first. The profile's own card level is
// not changed here.
void GM_Earnings_AddEndGameAward_TourCard(PlayerNumber_t p, TourCard card) {
    if (GolferBonus_t* b = GM_GetGolferBonus(p)) {
        b->tourCard = static_cast<uint8_t>(card);
        b->tourCardAwarded = 1;
    }
}

// Only asks whether the ball could be granted; it writes nothing, so it can be called before the
// grant. A first byte of 1 means the profile already has the ball.
bool GM_Earnings_AwardThisTrophyBallToUser(PlayerNumber_t p, TrophyBall_t t) {
    if (Blocked() || t == kNoTrophyBall || PLR_IsAIPlayer(p)) return false;
    // A trophy ball outside the profile's 39 award records (a rule byte from the disc) is never won.
    if (t < 0 || t >= kNumTrophyBalls) return false;
    UserInfo* profile = LoadedProfile(p);
    if (!profile || !profile->GetExtended()) return false;
    const AwardInfo_t* a = profile->GetTrophyBallAwardInfo(static_cast<unsigned long>(t));
    return a && a->bytes[0] != 1;
}

// All refusals come before the first write, so a false result leaves the profile as it was. Some
// balls bring others with them: 3 and 5 also mark 16, and 5 and 16 also mark 3 on a par 3. These
// extra balls are marked directly, without their own eligibility test.
bool GM_Earnings_AwardTrophyBall(PlayerNumber_t p, TrophyBall_t t) {
    if (Blocked()) return false;
    GameModeDriverManager* m = GMDriverMgr();
    if (m && m->IsInFantasyVantuMode()) return false;
    if (!GM_Earnings_AwardThisTrophyBallToUser(p, t)) return false;
    UserInfo* profile = LoadedProfile(p);
    if (!profile) return false;
    MarkTrophyBall(profile, t);
    if (t == 5 || t == 3) MarkTrophyBall(profile, 16);
    if (t == 5 || t == 16) {
        // Finds the first selected slot of the round, whose par decides the extra ball. If no slot
        // is selected, -1 remains and the test is skipped.
        int32_t first = -1;
        for (int32_t h = 0; h < kRoundHoles && first < 0; ++h)
            if (Data()->IsHoleSelected(h)) first = h;
        if (first >= 0 && GM_GetHolePar(Data()->roundCourse[first], Data()->roundHole[first]) == 3)
            MarkTrophyBall(profile, 3);
    }
    int32_t slot = -1;
    // Five balls have a replay slot in the profile. The slot follows the ball asked for, so an
    // extra ball marked above stores no replay.
    switch (t) {
    case 0: slot = 0; break;
    case 6: slot = 1; break;
    case 9: slot = 2; break;
    case 3: slot = 3; break;
    case 13: slot = 4; break;
    default: break;
    }
    if (slot >= 0 && currentReplayMoment.valid)
        if (TrophyBallReplay_t* replay = profile->GetTrophyBallReplay(static_cast<unsigned long>(slot)))
            std::memcpy(replay->bytes, &currentReplayMoment, sizeof replay->bytes);
    return true;
}

// As a query it looks ahead, asking whether the coming putt wins. Otherwise it reads the stored
// awards, so the event's award must be recorded before the call.
bool GM_Earnings_CheckFirstTournamentWin(PlayerNumber_t p, bool query) {
    UserInfo* profile = LoadedProfile(p);
    if (!profile) return false;
    if (query) return TourDriverPuttForWin(p);
    return CountEventAwards(profile) > 0;
}

bool GM_Earnings_CheckWinAllTournaments(PlayerNumber_t p, bool query) {
    UserInfo* profile = LoadedProfile(p);
    if (!profile) return false;
    const int32_t n = CountEventAwards(profile);
    // Looking ahead, all events but one must already be won, 60 of 61, and the putt must win the
    // last.
    if (query) return n == kNumTourEvents - 1 && TourDriverPuttForWin(p);
    return n == kNumTourEvents;
}

// After the fact all 65 par-5 records must be set. As a query exactly one may be missing, and it
// must belong to the current hole, with at most 3 strokes recorded there.
bool GM_Earnings_CheckEagleEveryPar5(PlayerNumber_t p, bool query) {
    UserInfo* profile = LoadedProfile(p);
    if (!profile) return false;
    int32_t set = 0;
    for (int32_t i = 0; i < kNumPar5Eagles; ++i) set += profile->GetPar5EagleStat(0, i) != 0;
    if (!query) return set == kNumPar5Eagles;
    const int32_t par = GM_GetCurrentHolePar();
    if (par != 5 || set != kNumPar5Eagles - 1) return false;
    const GamePlayer* gp = GetGamePlayer(p);
    const int32_t hole = Data()->GetCurrentHoleIndex();
    if (!gp || hole < 0 || hole >= kRoundHoles || gp->hole.strokes[hole] > par - 2) return false;
    const int32_t index = GM_ConvertCourseAndHoleToPar5EagleIndex(GM_GetCurrentCourseID(), Data()->GetCurrentHole());
    return index >= 0 && index < kNumPar5Eagles && profile->GetPar5EagleStat(0, index) == 0;
}

bool GM_Earnings_Skillz18CourseRecordBeaten(int32_t courseIndex) {
    // Create-a-player lock values reach here: only positions of the map are looked up.
    if (courseIndex < 0 || courseIndex >= 19) return false;
    // A position on the map can still hold a course that the course table does not know; that
    // counts as not beaten.
    if (CourseTable::getCourseIndex(courseIDmap[courseIndex]) < 0) return false;
    const GolferBonus_t* b = GM_GetGolferBonus(0);
    return b && b->skills18Records[courseIndex] != 0;
}

// The queue is a stack: the newest entry decides whether anything plays; the game state's player then
// plays and empties the whole queue.
bool EV_vManageEndOfHoleVideos() {
    if (movieQued <= 0) return false;
    // The count may exceed the array, so it is capped before it is used to index the newest entry.
    const int32_t top = movieQued > kMaxQueuedMovies ? kMaxQueuedMovies : movieQued;
    const int32_t id = movieQue[top - 1].movie;
    // An entry without a playable movie returns before the player runs, so the queue is not
    // emptied here.
    if (id < 0 || id >= kNoEndOfHoleMovie) return false;
    GS_PlayQueuedEndOfHoleMovies();
    return true;
}
