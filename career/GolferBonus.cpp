// The golfer bonus record's clears and the statistics recording of each stroke, hole and round: the
// per-shot, per-hole and per-game fields of the record, the round's per-hole flags and bests in the player
// record, and the profile's long-term statistics.
#include "career/GolferBonus.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "career/EarningsManager.h"
#include "career/GameModeDriver.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "course/TerrainGameData.h"
#include "frontend/FE_Date.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "platform/base/FloatConv.h"
#include "platform/os/OS.h"
#include "shot/MaterialTypes.h"

// Turns what happened on each stroke into counts, bests and long-term totals.
// GM_RecordBonusShotStats folds the shot flags of the active bonus record into that record's hole
// counts. GM_RecordIndividualShotStats leaves per-hole marks in the player record, which
// GM_RecordIndividualHoleStats later adds to the profile, so a hole's strokes must be recorded
// before the hole itself. The round recorder sums the strokes and adds them to the profile once a
// full round is done. The recorders add no statistics while StatisticsOff holds.
int32_t gDesignSecretUnlocked = 0;

namespace {

constexpr int32_t kModeFirstSkillZone = 14;
constexpr int32_t kModeSkillsChallenge = 8;
constexpr int32_t kLieClassTeeBox = 1;
constexpr int32_t kLieClassFairway = 2;
constexpr int32_t kLieClassGreen = 3;
constexpr int32_t kPutter = 25;
constexpr float kLongDriveYards = 300.0f;

IGameData* Data() {
    return GameMgr()->GetGameData();
}
GameModeBase* Mode() {
    return GameMgr()->GetGameMode();
}
// Adds in 64 bits and stops at the int32 limits, so a full counter stays at 2147483647 instead of
// wrapping negative.
int32_t Clamp32Add(int32_t a, int64_t b) {
    const int64_t v = int64_t{a} + b;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}
bool ValidPlayer(PlayerNumber_t p) {
    return p >= 0 && p < 4;
}
// Gives -1 when the hole index lies outside the round, so callers must test for it before indexing
// a per-hole array.
int32_t RoundHole() {
    const int32_t i = Data()->GetCurrentHoleIndex();
    return i >= 0 && i < kRoundHoles ? i : -1;
}
UserInfo* LoadedProfile(PlayerNumber_t p) {
    UserManager* users = USERMgr();
    UserInfo* profile = users ? users->GetUserInfo(p) : nullptr;
    return profile && profile->mValid ? profile : nullptr;
}
bool StatisticsOff() {
    IGameData* d = Data();
    // Mode 14 is excused from the mulligan test only; a handicapped game turns statistics off
    // there too.
    return (d->GetMulliganType() != 0 && GameMgr()->DEPRECATED_GetGameModeID() != kModeFirstSkillZone) ||
           d->IsHandicapped() != 0;
}
bool EventScoreFake() {
    GameModeDriverManager* m = GMDriverMgr();
    return m && m->GetGameModeDriver() && m->GetGameModeDriver()->IsCurrentEventScoreFake();
}
void RaiseRecord(UserInfo* profile, int32_t index, int32_t value) {
    if (value > profile->mUserRecordStats[index]) profile->mUserRecordStats[index] = value;
}
void AddRecord(UserInfo* profile, int32_t index, int32_t amount) {
    profile->mUserRecordStats[index] = Clamp32Add(profile->mUserRecordStats[index], amount);
}

// The shot fields of one record.
void ClearShot(GolferBonus_t& b) {
    b.hitObject = 0;
    b.hitPin = 0;
    b.landedInSand = 0;
    // Each flag moves to its prev field before it is zeroed; in the other order the prev field
    // would always receive 0.
    b.prevLandedInWater = b.landedInWater;
    b.landedInWater = 0;
    b.prevHitTree = b.hitTree;
    b.hitTree = 0;
    b.prevOutOfBounds = b.outOfBounds;
    b.outOfBounds = 0;
    b.endedOnTeeOrFairway = 0;
    b.hitPath = 0;
}
// The hole fields of one record, with the shot flags a new hole must not inherit.
void ClearHole(GolferBonus_t& b) {
    b.waterLandings = 0;
    b.sandLandings = 0;
    b.treeHits = 0;
    b.outOfBoundsShots = 0;
    b.greenArrivals = 0;
    b.fairwayFlag = 0;
    b.lieKindsSeen = 0;
    b.objectHits = 0;
    b.pathFlag = 0;
    // With these three at zero, the next ClearShot copies zeros to the prev fields, so the last
    // shot of one hole does not count as the previous shot of the next.
    b.landedInWater = 0;
    b.hitTree = 0;
    b.outOfBounds = 0;
}
// The game fields of one record: all zero but the up-the-ante multiplier.
void ClearGame(GolferBonus_t& b) {
    // Wipes from money to the end of the record, 196 - 24 = 172 bytes. A field placed before money
    // escapes this clear, and one placed after it is included.
    uint8_t* first = reinterpret_cast<uint8_t*>(&b) + offsetof(GolferBonus_t, money);
    std::memset(first, 0, sizeof(GolferBonus_t) - offsetof(GolferBonus_t, money));
    // Must follow the memset, which covers this field as well.
    b.upTheAnteMultiplier = 1;
}
GolferBonus_t* Team(PlayerNumber_t p, int32_t i) {
    return reinterpret_cast<GolferBonus_t*>(GetGamePlayer(p)->bonuses[i]);
}
// Stops at 255, since wrapping to 0 would make a counted event look as if it never happened.
uint8_t Inc(uint8_t v) {
    return v == 0xFF ? v : static_cast<uint8_t>(v + 1);
}

}  // namespace

void GM_ClearTeamShotBonusStats(PlayerNumber_t p) {
    if (!ValidPlayer(p)) return;
    for (int32_t i = 0; i < 3; ++i) ClearShot(*Team(p, i));
}

void GM_ClearShotBonusStats(PlayerNumber_t p) {
    if (!ValidPlayer(p)) return;
    GM_ClearTeamShotBonusStats(p);
    ClearShot(*GM_GetGolferBonus(p));
}

void GM_ClearTeamHoleBonusStats(PlayerNumber_t p) {
    if (!ValidPlayer(p)) return;
    for (int32_t i = 0; i < 3; ++i) ClearHole(*Team(p, i));
}

void GM_ClearHoleBonusFlags(PlayerNumber_t p) {
    // Needs no player check of its own, because the lookup gives null for a number outside 0-3.
    if (GolferBonus_t* b = GM_GetGolferBonus(p)) ClearHole(*b);
}

void GM_ClearTeamGameBonusStats(PlayerNumber_t p) {
    if (!ValidPlayer(p)) return;
    for (int32_t i = 0; i < 3; ++i) ClearGame(*Team(p, i));
}

void GM_ClearGameBonusStats(PlayerNumber_t p) {
    if (!ValidPlayer(p)) return;
    GM_ClearTeamGameBonusStats(p);
    ClearGame(*GM_GetGolferBonus(p));
    // One value shared by all players, so clearing any player's game fields resets it.
    gDesignSecretUnlocked = -1;
}

bool IsBallStoppedOnFairway(PhysicsBall_t* ball) {
    // Asks for a placed ball, so one still rolling across the fairway does not count.
    return ball && ball->motionState == kBallPlaced &&
           MaterialTypes::getLieID(ball->currentMaterial) == static_cast<uint32_t>(kLieClassFairway);
}

// Expects this stroke's flags to be set already and the shot clear to run before the next stroke;
// flags left standing would be counted again.
void GM_RecordBonusShotStats(PlayerNumber_t p) {
    if (!ValidPlayer(p) || StatisticsOff()) return;
    GamePlayer* gp = GetGamePlayer(p);
    GolferBonus_t& b = *GM_GetGolferBonus(p);
    const int32_t lie = gp->shot.ball.lie;
    // Assigned rather than or-ed, so it holds this stroke's kind alone while lieKindsSeen gathers
    // the hole's. Kind 3, for example, gives the value 8.
    b.lieKindBit = static_cast<uint8_t>(1u << EarningsManager::ConvertLieType(lie));
    b.lieKindsSeen |= b.lieKindBit;
    if (lie == 1 || lie == 2) b.endedOnTeeOrFairway = 1;
    if (b.landedInSand) b.sandLandings = Inc(b.sandLandings);
    if (b.landedInWater) {
        b.waterLandings = Inc(b.waterLandings);
        // This word belongs to the player record, not the bonus record, so the clears above leave
        // it set.
        gp->bonusFlagWord |= 2;
    }
    if (b.hitTree) b.treeHits = Inc(b.treeHits);
    if (b.outOfBounds) b.outOfBoundsShots = Inc(b.outOfBoundsShots);
    if (b.endedOnTeeOrFairway) b.fairwayFlag = 1;
    if (b.hitObject) b.objectHits = Inc(b.objectHits);
    if (b.hitPath) b.pathFlag = 1;
    // Counts each stroke that ends on the green or in the cup, putts included: on the green in 2
    // and down in 2 putts gives 3.
    if (lie == kLieGreen || lie == kLieInCup) b.greenArrivals = Inc(b.greenArrivals);
    const int32_t hole = RoundHole();
    // Reads greenArrivals after the update above, so a par 4 or longer reached with the first
    // stroke sets the bit at once.
    if (hole >= 0 && gp->hole.strokes[hole] == 1 && GM_GetCurrentHolePar() >= 4 && b.greenArrivals != 0)
        gp->bonusFlagWord |= 1;
}

void GM_RecordIndividualShotStats(PlayerNumber_t p) {
    if (!ValidPlayer(p)) return;
    GameModeBase* mode = Mode();
    if (!mode || !mode->m_holeShotStats || StatisticsOff()) return;
    GamePlayer* gp = GetGamePlayer(p);
    PhysicsBall_t& ball = gp->shot.ball;
    // May be null; the round's values in the player record are still kept then, and only the
    // profile's totals are skipped.
    UserInfo* profile = LoadedProfile(p);
    const int32_t par = GM_GetCurrentHolePar();
    const int32_t hole = RoundHole();
    const int32_t strokes = hole >= 0 ? gp->hole.strokes[hole] : 0;
    const bool first = strokes == 1;

    TGD_MaterialInfo* start = nullptr;
    if (TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD()) {
        float normal[4] = {0, 1, 0, 0};
        if (Ter_GetSupportingGroundData(tgd, gp->shot.startPosition, &start, normal) == Ter_kNoGround)
            start = nullptr;
    }
    // Without known ground the class is -1, which fails the tee test below; the green tests check
    // start itself.
    const int32_t startClass = start ? static_cast<int32_t>(start->uiLieID.get()) : -1;
    // Height is left out: 120 across and 160 along gives 200 yards, uphill or down.
    const float dx = ball.position[0] - gp->shot.startPosition[0];
    const float dz = ball.position[2] - gp->shot.startPosition[2];
    const float distance = std::sqrt(dx * dx + dz * dz);
    // Taken before the holed-ball check, which can change ball.lie; the last two fields of this
    // method therefore read ball.lie again.
    const int32_t lie = ball.lie;

    if ((par == 4 || par == 5) && first && startClass == kLieClassTeeBox) {
        const int32_t yards = F2I32(distance);
        if (yards > gp->roundLongestDrive) gp->roundLongestDrive = yards;
        if (profile) {
            RaiseRecord(profile, 11, yards);
            // Slots 5 and 6 grow together as count and sum: drives of 250 and 270 yards add 2 and
            // 520.
            AddRecord(profile, 5, 1);
            AddRecord(profile, 6, yards);
        }
    }
    if (first) gp->firstStrokeDistance = distance;
    const bool greenLie = lie == kLieGreen || lie == kLieInCup;
    // Reaching the green or the cup with the first stroke counts as a fairway hit too.
    if ((par == 4 || par == 5) && first && (lie == kLieFairway || greenLie) && hole >= 0)
        gp->holeFairwayHit[hole] = 1;
    const bool fromOffGreen = start && startClass != kLieClassGreen && greenLie;
    // On a par 4 the green must be reached by stroke 2, on a par 5 by stroke 3. Strokes played
    // from the green are ruled out, so a later putt cannot earn the mark.
    if (fromOffGreen && strokes <= par - 2 && hole >= 0) gp->holeGreenInReg[hole] = 1;

    // Holing decides by the physics' lie with cup geometry, else by distance (which sets lie 12).
    if (GM_CheckForBallInHole(p) && gp->shot.club == kPutter) {
        // Yards to feet: a 5 yard putt is kept as 15.
        const int32_t feet = F2I32(gp->shot.puttDistance * 3.0f);
        if (feet > gp->roundLongestPutt) gp->roundLongestPutt = feet;
        if (hole >= 0) gp->holedPuttLength[hole] = feet;
        if (profile) RaiseRecord(profile, 12, feet);
    }
    gp->lastStrokeLongDrive = first && distance >= kLongDriveYards && ball.lie == kLieFairway;
    const bool onGreenNow = ball.lie == kLieGreen || ball.lie == kLieInCup;
    // Stricter than the regulation mark: on a par 5, reaching the green in 2 counts but in 3 does
    // not. It is rewritten by each recorded stroke.
    gp->lastStrokeAheadOfReg = start && startClass != kLieClassGreen && onGreenNow && strokes < par - 2;
}

void GM_RecordIndividualHoleStats(PlayerNumber_t p) {
    if (!ValidPlayer(p)) return;
    GamePlayer* gp = GetGamePlayer(p);
    const int32_t hole = RoundHole();
    // Set ahead of the tests below, so the hole is marked even when no statistics are kept.
    if (hole >= 0) gp->holeRecorded[hole] = 1;
    GameModeBase* mode = Mode();
    void* skills = nullptr;
    if (!mode || !mode->m_holeShotStats || EventScoreFake() || StatisticsOff() ||
        mode->QueryInterface(kModeSkillsChallenge, skills))
        return;
    UserInfo* profile = LoadedProfile(p);
    if (!profile || hole < 0) return;
    const int32_t par = GM_GetCurrentHolePar();
    if (par == 4 || par == 5) {
        // Slots 7 and 8 are chances and hits for fairways, 9 and 10 the same for greens. Par 3
        // holes count for greens only.
        AddRecord(profile, 7, 1);
        if (gp->holeFairwayHit[hole]) AddRecord(profile, 8, 1);
    }
    AddRecord(profile, 9, 1);
    if (gp->holeGreenInReg[hole]) AddRecord(profile, 10, 1);
    const int32_t putts = GM_Putts(gp, hole);
    // A hole with ten or more putts is left out of both slots, so count and sum stay in step.
    if (putts < 10) {
        AddRecord(profile, 3, 1);
        AddRecord(profile, 4, putts);
    }
    const int32_t strokes = gp->hole.strokes[hole];
    const int32_t toPar = strokes - par;
    int32_t kind = -1;
    // An ace takes kind 0 whatever the par. Otherwise three under is 1, a birdie 3, par 4, a bogey
    // 5, and anything worse 6.
    if (strokes == 1)
        kind = 0;
    else if (toPar >= -3 && toPar <= 1)
        kind = toPar + 4;
    else if (toPar > 1)
        kind = 6;
    if (kind >= 0) profile->IncShotTypeTotal(static_cast<unsigned long>(kind), 1);
    if (par == 5 && strokes <= 3) {
        const int32_t index = GM_ConvertCourseAndHoleToPar5EagleIndex(GM_GetCurrentCourseID(), Data()->GetCurrentHole());
        if (index != -1) {
            OSCalendarTime now;
            // The calendar's month starts at 0, so March arrives as 2 and is passed on as 3.
            OSTicksToCalendarTime(OSGetTime(), &now);
            profile->SetPar5EagleStat(0, index, 1);
            profile->SetPar5EagleStat(1, index, FE_DateToInt(now.mon + 1, now.mday, now.year));
        }
    }
}

void GM_RecordIndividualRoundStats(PlayerNumber_t p) {
    if (!ValidPlayer(p)) return;
    GameModeBase* mode = Mode();
    if (!mode || !mode->m_roundStats || EventScoreFake() || StatisticsOff()) return;
    UserInfo* profile = LoadedProfile(p);
    if (!profile) return;
    IGameData* d = Data();
    if (d->IsPlayoffMode()) {
        if (!d->fullRoundBeforePlayoff) return;
    } else {
        // One unselected hole is enough to make the round incomplete, and nothing is recorded.
        for (int32_t i = 0; i < kRoundHoles; ++i)
            if (!d->IsHoleSelected(i)) return;
    }
    // Counted before the score type test, so slot 2 takes in full rounds of every score type,
    // while slots 0, 1 and 13 cover type 0 only.
    AddRecord(profile, 2, 1);
    if (d->GetScoreType() != 0) return;
    const GamePlayer* gp = GetGamePlayer(p);
    int64_t total = 0;
    for (int32_t i = 0; i < kRoundHoles; ++i) total += gp->hole.strokes[i];
    const int32_t t = Clamp32Add(0, total);
    AddRecord(profile, 0, 1);
    AddRecord(profile, 1, t);
    // Zero means no round yet, so a first 75 is taken as it is; later a 72 replaces it and an 80
    // does not.
    if (profile->mUserRecordStats[13] == 0 || t < profile->mUserRecordStats[13]) profile->mUserRecordStats[13] = t;
}
