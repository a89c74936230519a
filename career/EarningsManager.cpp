#include "career/EarningsManager.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "ai/GameAnalysis.h"
#include "career/EarningsInfo.h"
#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "career/HighScoreRecords.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "hud/ShotClock.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "savegame/SaveImages.h"
#include "shot/SwingData.h"
#include "shot/SwingModel.h"

namespace {

EarningsManager sEarningsManager;

constexpr int32_t kModeNoBonuses = 35;
constexpr int32_t kModeGreensome = 30;
constexpr int32_t kModeBloodsome = 31;
constexpr uint32_t kMaskQuickPlay = 1u << 5;
constexpr uint32_t kMaskBloodsome = 1u << 15;
constexpr uint32_t kMaskGreensome = 1u << 16;
constexpr uint32_t kMaskTourSeason = 1u << 23;
constexpr int32_t kFirstStarTrophy = 23;
constexpr int32_t kLastStarTrophy = 38;
constexpr int32_t kFirstCreatedGolfer = 61;
constexpr int32_t kLieKindInCup = 6;
constexpr int32_t kUnplayed = 999;

// Condition flags of the shot rules.
enum : uint16_t {
    kShotAheadOfRegulation = 0x001,
    kShotInRegulation = 0x002,
    kShotFairwayDrive = 0x004,
    kShotNoGreenYet = 0x008,
    kShotHitObject = 0x010,
    kShotHitPin = 0x020,
    kShotFirstStroke = 0x040,
    kShotAllGreens = 0x080,
    kShotAllFairways = 0x100,
    kShotOneGreenArrival = 0x200,
    kShotSpin = 0x400,
};
// Condition flags of the hole rules.
enum : uint16_t {
    kHoleAheadOfRegulation = 0x001,
    kHoleInRegulation = 0x002,
    kHoleFairwayDrive = 0x004,
    kHoleHitObject = 0x008,
    kHoleSandOrWater = 0x010,
    kHoleHitPin = 0x020,
    kHoleSecondAce = 0x040,
    kHoleTiedBest = 0x080,
    kHoleNoFairway = 0x100,
    kHoleSawSandOrHeavy = 0x200,
    kHoleStayedClean = 0x400,
};

int32_t Clamp32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
int16_t Clamp16(int32_t v) {
    if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(v);
}

IGameData* Data() {
    return GameMgr()->GetGameData();
}
int32_t ModeType() {
    return GameMgr()->DEPRECATED_GetGameModeID();
}
GM_DriverType_t DriverType() {
    GameModeDriverManager* m = GMDriverMgr();
    return m ? m->GetGameModeDriverType() : GM_DRIVER_NONE;
}
int32_t CurrentHoleIndex() {
    return Data()->GetCurrentHoleIndex();
}
bool ValidHole(int32_t i) {
    return i >= 0 && i < kRoundHoles;
}
int32_t StrokesOnCurrentHole(const GamePlayer* gp) {
    const int32_t cur = CurrentHoleIndex();
    return ValidHole(cur) ? gp->hole.strokes[cur] : 0;
}
bool CreatedGolfer(const GamePlayer* gp) {
    return gp->golfer.golferIndex >= kFirstCreatedGolfer;
}
bool ParAllowed(uint8_t mask) {
    const int32_t par = GM_GetCurrentHolePar();
    if (par >= 3 && par <= 5) return (mask >> (par - 3)) & 1;
    return true;
}
bool LieAllowed(uint8_t mask, Lie_t lie) {
    return (mask >> EarningsManager::ConvertLieType(lie)) & 1;
}
bool BitAllowed(uint32_t mask, int32_t bit) {
    return bit >= 0 && bit < 32 && ((mask >> bit) & 1);
}

// The guards every evaluation shares: no bonuses while the player may not earn them.
bool EarningsBlocked(PlayerNumber_t p) {
    return !GM_Earnings_AwardShotBonusToUser(p, false) || ModeType() == kModeNoBonuses ||
           ShotClock_bExceededAllowableViolations(p) || GM_Earnings_IgnoreEarningsDueToMulligans() ||
           Data()->IsHandicapped() != 0;
}

// Whether a rule's game-mode mask allows the current game. A mode type of 32 or more has no bit.
bool ModeAllowed(uint32_t mask) {
    const int32_t m = ModeType();
    bool allowed = BitAllowed(mask, m);
    if (!allowed && (mask & kMaskTourSeason) && DriverType() == GM_DRIVER_TOUR) allowed = true;
    if (!allowed && (mask & kMaskBloodsome) && m == kModeBloodsome) allowed = true;
    if (!allowed && (mask & kMaskGreensome) && m == kModeGreensome) allowed = true;
    if (allowed && GM_Currently_PlayNowMode() && !(mask & kMaskQuickPlay)) allowed = false;
    return allowed;
}

// The season record the star trophies are checked against: the fantasy slot's while the tour driver
// plays the fantasy points race, else the current profile's.
bool SeasonAtTourLevel2() {
    UserManager* users = USERMgr();
    if (!users) return false;
    GameModeDriverManager* m = GMDriverMgr();
    const bool fantasy = DriverType() == GM_DRIVER_TOUR && m && m->IsInFantasyVantuMode();
    const UserInfo* profile = fantasy ? users->GetTempUserInfoSlot(0) : users->GetCurrentUserInfo();
    const SeasonInfo* season = profile ? profile->GetSeasonInfo() : nullptr;
    const SeasonRecord* record = season ? season->Own() : nullptr;
    return record && record->mCurrentVKALevel == 2;
}

enum class TrophyRoute { kSkip, kMoney, kTrophy };

TrophyRoute TrophyField(PlayerNumber_t p, int32_t t, bool query) {
    if (t >= kFirstStarTrophy && t <= kLastStarTrophy) {
        if (query || !EarningsManager::CheckTrackingKorvoStats(p, t) || !SeasonAtTourLevel2())
            return TrophyRoute::kSkip;
    }
    if (t == kTrophyBallDisabled) return TrophyRoute::kSkip;
    if (t == kTrophyBallNone) return TrophyRoute::kMoney;
    return TrophyRoute::kTrophy;
}

// One evaluation: the kind's row of the live lists, and the groups of the entries it made (group memory
// is local to one evaluation).
struct Evaluation {
    EarningsLists_t& lists;
    int32_t kind;
    PlayerNumber_t player;
    int32_t trophyGroup[kEarningsListSize] = {};
    int32_t moneyGroup[kEarningsListSize] = {};
    int32_t specialGroup[kEarningsListSize] = {};

    Evaluation(EarningsLists_t& l, int32_t k, PlayerNumber_t p) : lists(l), kind(k), player(p) {
        lists.moneyCount = 0;
        lists.trophyCount = 0;
        lists.devAwardCount = 0;
        lists.holeSpecialCount = 0;
    }

    // A rule's trophy ball, by group selection with the amount as priority.
    void AddTrophy(int32_t group, int32_t ball, int32_t amount) {
        if (!GM_Earnings_AwardThisTrophyBallToUser(player, ball)) return;
        if (group != 0) {
            for (int32_t n = 0; n < lists.trophyCount; ++n) {
                if (trophyGroup[n] != group) continue;
                if (amount > lists.trophyPriority[kind][n]) {
                    lists.trophyBall[kind][n] = ball;
                    lists.trophyPriority[kind][n] = amount;
                }
                return;
            }
        }
        if (lists.trophyCount >= kEarningsListSize) {
            Diag_Printf("earnings: a 21st trophy ball (%d) of one evaluation is dropped", ball);
            return;
        }
        const int32_t n = lists.trophyCount++;
        trophyGroup[n] = group;
        lists.trophyBall[kind][n] = ball;
        lists.trophyPriority[kind][n] = amount;
    }

    // A column of development points: each value times its factor, truncated.
    template <class Factor>
    void AddDevPoints(const bes16* points, Factor factor) {
        const int32_t n = lists.devAwardCount;
        int16_t column[6];
        bool any = false;
        for (int32_t type = 0; type < 6; ++type) {
            const int32_t v = points[type];
            column[type] = v == 0 ? 0 : Clamp16(F2I32(factor(type) * static_cast<float>(v)));
            any = any || column[type] != 0;
        }
        if (!any) return;
        if (n >= kEarningsListSize) {
            Diag_Printf("earnings: a 21st development-point award of one evaluation is dropped");
            return;
        }
        for (int32_t type = 0; type < 6; ++type) lists.devPoints[type][n] = column[type];
        ++lists.devAwardCount;
    }

    // A rule's money, by group selection against this evaluation's base amounts, after the modifiers.
    void AddMoney(int32_t rule, int32_t group, int32_t amount, uint8_t modifierFlags) {
        if (amount == 0) return;
        int32_t n = -1;
        if (group != 0) {
            for (int32_t i = 0; i < lists.moneyCount; ++i) {
                if (moneyGroup[i] != group) continue;
                if (amount <= lists.baseAmount[kind][i]) return;
                n = i;
                break;
            }
        }
        if (n < 0) {
            if (lists.moneyCount >= kEarningsListSize) {
                Diag_Printf("earnings: a 21st payment (rule %d) of one evaluation is dropped", rule);
                return;
            }
            n = lists.moneyCount++;
        }
        moneyGroup[n] = group;
        CourseMoneyTracking_t& t = lists.tracking[n];
        t = CourseMoneyTracking_t{};
        lists.baseAmount[kind][n] = amount;
        int32_t paid = GM_Earnings_ComputeBonusModifiers(amount, player, (modifierFlags & kBonusModCourse) != 0,
                                                         (modifierFlags & kBonusModTee) != 0,
                                                         (modifierFlags & kBonusModPin) != 0, &t);
        if (modifierFlags & kBonusModTourCard) paid = GM_Earnings_ComputeTOURCardModifiers(paid, player, &t);
        lists.paidAmount[kind][n] = paid;
        lists.ruleIndex[kind][n] = rule;
    }

    // A hole special: the rule's multiplier times the game's specials value, by group selection.
    void AddHoleSpecial(int32_t rule, int32_t group, int32_t amount) {
        if (group != 0) {
            for (int32_t i = 0; i < lists.holeSpecialCount; ++i) {
                if (specialGroup[i] != group) continue;
                if (amount > lists.holeSpecialAmount[i]) {
                    lists.holeSpecialRule[i] = rule;
                    lists.holeSpecialAmount[i] = amount;
                }
                return;
            }
        }
        if (lists.holeSpecialCount >= kEarningsListSize) {
            Diag_Printf("earnings: a 21st hole special (rule %d) of one evaluation is dropped", rule);
            return;
        }
        const int32_t n = lists.holeSpecialCount++;
        specialGroup[n] = group;
        lists.holeSpecialRule[n] = rule;
        lists.holeSpecialAmount[n] = amount;
    }
};

// Counts unplayed holes as failures while the hole and game rules look at the round: every round hole
// after the current one gets 999 strokes and putts, and a query counts the stroke being played as
// holed. The destructor puts back exactly what was there.
class RoundPreparation {
public:
    RoundPreparation(GamePlayer* gp, bool query) : gp_(gp), query_(query), cur_(CurrentHoleIndex()) {
        for (int32_t i = First(); i < kRoundHoles; ++i) {
            strokes_[i] = gp_->hole.strokes[i];
            putts_[i] = GM_Putts(gp_, i);
            gp_->hole.strokes[i] = kUnplayed;
            GM_Putts(gp_, i) = kUnplayed;
        }
        if (query_ && ValidHole(cur_)) {
            ++gp_->hole.strokes[cur_];
            ++GM_Putts(gp_, cur_);
        }
    }
    ~RoundPreparation() {
        for (int32_t i = First(); i < kRoundHoles; ++i) {
            gp_->hole.strokes[i] = strokes_[i];
            GM_Putts(gp_, i) = putts_[i];
        }
        if (query_ && ValidHole(cur_)) {
            --gp_->hole.strokes[cur_];
            --GM_Putts(gp_, cur_);
        }
    }
    RoundPreparation(const RoundPreparation&) = delete;
    RoundPreparation& operator=(const RoundPreparation&) = delete;

private:
    int32_t First() const { return cur_ < 0 ? 0 : cur_ + 1; }
    GamePlayer* gp_;
    bool query_;
    int32_t cur_;
    int32_t strokes_[kRoundHoles] = {};
    int32_t putts_[kRoundHoles] = {};
};

// Hole score kinds of the hole rules (s strokes, p par).
bool ScoreKindMet(uint8_t kind, int32_t s, int32_t p) {
    switch (kind) {
    case 2: return s <= p + 3;
    case 3: return s == p + 2;
    case 4: return s == p + 1;
    case 5: return s <= p;
    case 6: return s == p - 1;
    case 7: return s != 1 && s == p - 2;
    case 8: return s != 1 && s == p - 3;
    case 9: return s <= 1;
    case 10: return s > p + 1;
    case 11: return s < p - 1;
    default: return true;
    }
}

// The largest deficit the player erased over the round: after each hole the running deficit is the
// largest lead any other player held since the last reset; once the player is level with or ahead of
// everyone again, it counts and resets. 0 in a one-player game.
int32_t Comeback(PlayerNumber_t p) {
    const int32_t players = GetGamePlayerCount();
    if (players <= 1) return 0;
    int64_t total[4] = {};
    int64_t deficit = 0, comeback = 0;
    for (int32_t h = 0; h < kRoundHoles; ++h) {
        for (PlayerNumber_t o = 0; o < players && o < 4; ++o) total[o] += GetGamePlayer(o)->hole.strokes[h];
        bool behind = false;
        for (PlayerNumber_t o = 0; o < players && o < 4; ++o) {
            if (o == p) continue;
            const int64_t d = total[p] - total[o];
            if (d > deficit) deficit = d;
            if (d > 0) behind = true;
        }
        if (deficit > 0 && !behind) {
            if (deficit > comeback) comeback = deficit;
            deficit = 0;
        }
    }
    return Clamp32(comeback);
}

// The player's longest drive of the round reaches the best longest drive (record kind 1) in the current
// course's table of the record book. A course without a table (custom courses included) has no record to
// reach.
bool LongestDriveBeatsCourseRecord(PlayerNumber_t p) {
    const GamePlayer* gp = GetGamePlayer(p);
    const IGameData* d = GameMgr()->GetGameData();
    if (gp == nullptr || d == nullptr || d->IsCustomCourse()) return false;
    const GM_CourseType_t course = d->GetCurrentCourse();
    if (course < 0 || course >= kHSRAllCourseTable) return false;
    return gp->roundLongestDrive >= HSR_Book()->courses[course][1][0].value;
}

bool GameSpecialMet(int8_t kind, PlayerNumber_t p, bool query) {
    switch (kind) {
    case 0: return true;
    case 1: return GM_Earnings_CheckEagleEveryPar5(p, query);
    case 2: return GM_Earnings_CheckWinAllTournaments(p, query);
    case 3: return false;
    case 4: return GM_Earnings_CheckFirstTournamentWin(p, query);
    case 5: return GameAnalysis_CountBogeysOrWorse(p) == 0;
    case 6: return GM_GetPlayerRoundStrokes(p) < GM_GetCurrentCourseTotalPar(0);
    case 7: return LongestDriveBeatsCourseRecord(p);
    case 8: return Comeback(p) > 0;
    default: return true;
    }
}

// The shot's curve: the sideways part of its stroke direction, which a shaped shot (a computer's, or a
// person's perfect shot) bends by its shape; a straight stroke runs along (0, 0, 1) and has none.
float ShotCurveSetting(const CoreShotInfo_t& shot) {
    return shot.strokeDirection[0];
}

}  // namespace

EarningsManager::~EarningsManager() {
    ms_Singleton = nullptr;
}

EarningsManager* EarningsMgr() {
    return EarningsManager::ms_Singleton;
}

int32_t EarningsManager::ConvertLieType(Lie_t lie) {
    switch (lie) {
    case 0: return 0;
    case 1:
    case 2:
    case 10: return 1;
    case 3: return 2;
    case 4:
    case 5:
    case 14:
    case 15:
    case 17: return 3;
    case 6:
    case 7:
    case 8: return 4;
    case 9: return 5;
    case 12: return 6;
    default: return 7;
    }
}

void EarningsManager::GetEndOfShotBonus(PlayerNumber_t p, PhysicsBall_t* ball, unsigned char query) {
    Evaluation ev(live, kEarnKindShot, p);
    if (p < 0 || p >= 4 || PLR_IsAIPlayer(p) || GM_Currently_TutorialMode() || EarningsBlocked(p)) return;
    GamePlayer* gp = GetGamePlayer(p);
    CoreShotInfo_t& shot = gp->shot;
    const GolferBonus_t* bonus = GM_GetGolferBonus(p);

    // The rules see the given ball in place of the player's own; the player's ball is put back below.
    const PhysicsBall_t saved = shot.ball;
    if (ball) shot.ball = *ball;
    const bool outcome = !(query && !ball);

    const float power = 100.0f * SW_vGetShotPower(p);
    const int32_t curve = std::abs(F2I32(100.0f * ShotCurveSetting(shot)));
    const float h = SW_vGetHookSlice(p);
    const int32_t hook = h > 0.0f ? F2I32(200.0f * h) : 0;
    const int32_t slice = h < 0.0f ? F2I32(-200.0f * h) : 0;
    const int32_t spin = SW_GetSwingData(p)->spinCount;
    const int32_t strokes = StrokesOnCurrentHole(gp);
    const bool mayGainPoints = strokes <= GM_GetCurrentHolePar() && CreatedGolfer(gp);
    const int32_t endKind = ConvertLieType(shot.ball.lie);

    for (int32_t i = 0; i < kNumBonusShotRules; ++i) {
        const BonusShotRule& r = EarningsInfo::mEarnings.shot[i];
        if (r.powerAbove != 0 && !(power > static_cast<float>(r.powerAbove))) continue;
        if (r.powerBelow != 0 && !(power < static_cast<float>(r.powerBelow))) continue;
        if (!ModeAllowed(r.modeMask)) continue;
        if (!ParAllowed(r.parMask)) continue;
        if (!LieAllowed(r.startLieMask, shot.ball.shotLie)) continue;
        const float before = GameAnalysis_GetInitialDistanceToPin(p);
        if (before < r.minPinDistance) continue;
        if (r.maxPinDistance != 0.0f && before > r.maxPinDistance) continue;
        if (outcome && !((r.endLieMask >> endKind) & 1)) continue;
        const int32_t a = r.minHook, b = r.minSlice;
        if (a != 0 && b != 0) {
            if (!(curve >= a || hook >= a || slice >= b)) continue;
        } else if (a != 0) {
            if (hook < a) continue;
        } else if (b != 0) {
            if (slice < b) continue;
        }
        if (outcome && GameAnalysis_GetCurrentBallFlightDistance(p) < r.minFlightDistance) continue;
        if (outcome && r.maxEndPinDistance != 0.0f && GameAnalysis_GetCurrentDistanceToPin(p) > r.maxEndPinDistance)
            continue;
        if (!BitAllowed(r.shotTypeMask, shot.shotType) || !BitAllowed(r.clubMask, shot.club)) continue;

        const uint16_t flags = r.conditionFlags;
        if ((flags & kShotAheadOfRegulation) && !GameAnalysis_CurrentShotGIR(p, 1, query)) continue;
        if ((flags & kShotInRegulation) && !GameAnalysis_CurrentShotGIR(p, 0, query)) continue;
        if ((flags & kShotFairwayDrive) && outcome && !GameAnalysis_GetFairwayDrive(p)) continue;
        if ((flags & kShotNoGreenYet) && (!bonus || bonus->greenArrivals != 0)) continue;
        if ((flags & kShotHitObject) && outcome && (!bonus || !bonus->hitObject)) continue;
        if ((flags & kShotHitPin) && outcome && (!bonus || !bonus->hitPin)) continue;
        if ((flags & kShotFirstStroke) && strokes != (query ? 0 : 1)) continue;
        if ((flags & kShotAllGreens) && GameAnalysis_CountTotalGIRs(p, 0) < (query ? 17 : 18)) continue;
        if (flags & kShotAllFairways) {
            const int32_t n = GM_CurrentCourseTotalPar4andPar5Holes();
            if (n < 10 || GameAnalysis_CountTotalFairways(p) < (query ? n - 1 : n)) continue;
        }
        if ((flags & kShotOneGreenArrival) && (!bonus || bonus->greenArrivals != 1)) continue;
        if ((flags & kShotSpin) && spin == 0) continue;

        const TrophyRoute route = TrophyField(p, r.trophyBall, query);
        if (route == TrophyRoute::kSkip || r.specialsMultiplier != 0) continue;
        if (route == TrophyRoute::kTrophy) {
            ev.AddTrophy(r.group, r.trophyBall, r.amount);
            continue;
        }
        if (mayGainPoints) {
            const bool spinRule = (flags & kShotSpin) != 0;
            ev.AddDevPoints(r.devPoints, [&](int32_t type) { return spinRule && type == 5 && spin < 16 ? 0.0f : 1.0f; });
            if (spinRule && spin >= 16 && endKind == kLieKindInCup && live.devLevel < 2) live.devLevel = 2;
        }
        ev.AddMoney(i, r.group, r.amount, r.modifierFlags);
    }
    shot.ball = saved;
}

int32_t EarningsManager::GetEndOfShotTrophyBall(PlayerNumber_t p, PhysicsBall_t* ball, unsigned char query) {
    GetEndOfShotBonus(p, ball, query);
    return live.trophyCount;
}

int32_t EarningsManager::GetEndOfHoleTrophyBall(PlayerNumber_t p, PhysicsBall_t*, unsigned char query) {
    GetEndOfHoleBonus(p, query);
    return live.trophyCount;
}

void EarningsManager::GetEndOfHoleBonus(PlayerNumber_t p, unsigned char query) {
    Evaluation ev(live, kEarnKindHole, p);
    if (p < 0 || p >= 4 || PLR_IsAIPlayer(p) || GM_Currently_PlayNowMode() || EarningsBlocked(p)) return;
    GamePlayer* gp = GetGamePlayer(p);
    const CoreShotInfo_t& shot = gp->shot;
    const GolferBonus_t* bonus = GM_GetGolferBonus(p);
    const RoundPreparation prep(gp, query != 0);

    const int32_t cur = CurrentHoleIndex();
    const int32_t s = StrokesOnCurrentHole(gp);
    const int32_t par = GM_GetCurrentHolePar();
    const int32_t putts = ValidHole(cur) ? GM_Putts(gp, cur) : 0;
    const bool mayGainPoints = s <= par && CreatedGolfer(gp);

    for (int32_t i = 0; i < kNumBonusHoleRules; ++i) {
        const BonusHoleRule& r = EarningsInfo::mEarnings.hole[i];
        if (!ModeAllowed(r.modeMask) || !ParAllowed(r.parMask)) continue;
        if (!LieAllowed(r.startLieMask, shot.ball.shotLie)) continue;
        if (GameAnalysis_GetInitialDistanceToPin(p) < r.minPinDistance) continue;
        if (!BitAllowed(r.shotTypeMask, shot.shotType) || !BitAllowed(r.clubMask, shot.club)) continue;

        const uint16_t flags = r.conditionFlags;
        if ((flags & kHoleAheadOfRegulation) && !GameAnalysis_CurrentShotGIR(p, 1, 0)) continue;
        if ((flags & kHoleInRegulation) && !GameAnalysis_CurrentShotGIR(p, 0, 0)) continue;
        if ((flags & kHoleFairwayDrive) && !query && !GameAnalysis_GetFairwayDrive(p)) continue;
        if ((flags & kHoleHitObject) && !query && (!bonus || !bonus->hitObject)) continue;
        if ((flags & kHoleSandOrWater) && (!bonus || (bonus->sandLandings == 0 && bonus->waterLandings == 0)))
            continue;
        if ((flags & kHoleHitPin) && !query && (!bonus || !bonus->hitPin)) continue;
        if ((flags & kHoleSecondAce) && !(s <= 1 && GameAnalysis_CountTotalHoleScores(p, -5) >= 2)) continue;
        if (flags & kHoleTiedBest) {
            const int32_t players = GetGamePlayerCount();
            bool fewer = false, same = false;
            for (PlayerNumber_t o = 0; o < players && o < 4 && ValidHole(cur); ++o) {
                if (o == p || !GetGamePlayer(o)->holeRecorded[cur]) continue;
                const int32_t so = GetGamePlayer(o)->hole.strokes[cur];
                fewer = fewer || so < s;
                same = same || so == s;
            }
            if (players <= 1 || s > par - 1 || fewer || !same) continue;
        }
        if ((flags & kHoleNoFairway) && (!bonus || bonus->fairwayFlag != 0)) continue;
        const uint8_t seen = bonus ? bonus->lieKindsSeen : 0;
        if ((flags & kHoleSawSandOrHeavy) && !(seen & ((1u << 5) | (1u << 3)))) continue;
        if ((flags & kHoleStayedClean) && (seen & ((1u << 2) | (1u << 3) | (1u << 4) | (1u << 7)))) continue;

        if (r.minSand != 0 && (!bonus || bonus->sandLandings < r.minSand)) continue;
        if (r.minWater != 0 && (!bonus || bonus->waterLandings < r.minWater)) continue;
        if (r.minTree != 0 && (!bonus || bonus->treeHits < r.minTree)) continue;
        if (r.minObject != 0 && (!bonus || bonus->objectHits < r.minObject)) continue;
        if (r.minOutOfBounds != 0 && (!bonus || bonus->outOfBoundsShots < r.minOutOfBounds)) continue;
        if (r.scramble != 0 && !(ValidHole(cur) && !gp->holeGreenInReg[cur] && s <= par)) continue;
        if (r.maxPutts != 0 && putts > r.maxPutts) continue;
        if (!ScoreKindMet(r.scoreKind, s, par)) continue;

        const TrophyRoute route = TrophyField(p, r.trophyBall, query);
        if (route == TrophyRoute::kSkip) continue;
        if (r.specialsMultiplier != 0 && !Data()->GetSpecials()) continue;
        if (route == TrophyRoute::kTrophy) {
            ev.AddTrophy(r.group, r.trophyBall, r.amount);
            continue;
        }
        if (mayGainPoints) {
            if (r.devLevel > live.devLevel) live.devLevel = r.devLevel;
            ev.AddDevPoints(r.devPoints, [](int32_t) { return 1.0f; });
        }
        ev.AddMoney(i, r.group, r.amount, r.modifierFlags);
        if (r.specialsMultiplier != 0)
            ev.AddHoleSpecial(i, r.group, Clamp32(int64_t{r.specialsMultiplier} * Data()->GetSpecialsValue()));
    }
}

void EarningsManager::GetEndOfGameBonus(PlayerNumber_t p, unsigned char query, unsigned char endOfGame,
                                        unsigned char atHoleEnd) {
    Evaluation ev(live, kEarnKindGame, p);
    if (p < 0 || p >= 4 || EarningsBlocked(p)) return;
    GamePlayer* gp = GetGamePlayer(p);
    const RoundPreparation prep(gp, query != 0);

    GameModeBase* mode = GameMgr()->GetGameMode();
    const bool lastHoleOfFullRound =
        atHoleEnd == 0 && mode && mode->FullRoundOfGolf() && CurrentHoleIndex() == kRoundHoles - 1;
    const bool partial = endOfGame == 0 && !lastHoleOfFullRound;
    static const int32_t kLevels[5] = {0, -1, -2, -3, -5};

    for (int32_t i = 0; i < kNumBonusGameRules; ++i) {
        const BonusGameRule& r = EarningsInfo::mEarnings.game[i];
        if ((endOfGame != 0) != (r.roundRule == 0)) continue;
        if (!ModeAllowed(r.modeMask)) continue;
        if (partial && r.partialAllowed == 0) continue;

        bool met = true;
        for (int32_t k = 0; k < 5 && met; ++k) {
            if (r.minHoles[k] != 0 && GameAnalysis_CountTotalHoleScores(p, kLevels[k]) < r.minHoles[k]) met = false;
            if (r.minRuns[k] != 0 && GameAnalysis_CountStreakHoleScores(p, kLevels[k]) < r.minRuns[k]) met = false;
        }
        if (met && r.fairways != 0) {
            const int32_t n = GM_CurrentCourseTotalPar4andPar5Holes();
            const int32_t hit = GameAnalysis_CountTotalFairways(p);
            if (n < 10)
                met = false;
            else if (r.fairways > 18)
                met = 100 * hit / n >= r.fairways;
            else
                met = hit >= std::min<int32_t>(r.fairways, n);
        }
        if (met && r.greens != 0) {
            const int32_t greens = GameAnalysis_CountTotalGIRs(p, 0);
            met = r.greens > 18 ? 100 * greens / 18 >= r.greens : greens >= r.greens;
        }
        if (met && r.fairwayRun != 0) met = GameAnalysis_CountStreakFairways(p) >= r.fairwayRun;
        if (met && r.greenRun != 0) met = GameAnalysis_CountStreakGIRs(p) >= r.greenRun;
        if (met && r.minPutts != 0) met = GameAnalysis_CountTotalPutts(p) >= r.minPutts;
        if (met && r.strokesBelow != 0) met = GM_GetPlayerRoundStrokes(p) < r.strokesBelow;
        if (!met || !GameSpecialMet(r.specialKind, p, query != 0)) continue;

        const TrophyRoute route = TrophyField(p, r.trophyBall, query);
        if (route == TrophyRoute::kSkip) continue;
        if (r.specials != 0 && !Data()->GetSpecials()) continue;
        if (route == TrophyRoute::kTrophy) {
            ev.AddTrophy(r.group, r.trophyBall, r.amount);
            continue;
        }
        if (CreatedGolfer(gp)) {
            float factor = 1.0f;
            if (r.specialKind == 8 && r.comebackDivisor != 0)
                factor = std::min(1.0f, static_cast<float>(Comeback(p)) / static_cast<float>(r.comebackDivisor));
            ev.AddDevPoints(r.devPoints, [factor](int32_t) { return factor; });
        }
        ev.AddMoney(i, r.group, r.amount, r.modifierFlags);
    }
}
