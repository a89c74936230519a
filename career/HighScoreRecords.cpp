// The record book: see the header.
#include "career/HighScoreRecords.h"

#include <cmath>
#include <cstring>

#include "ai/GameAnalysis.h"
#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "career/GolferBonus.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "course/TerrainGameData.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "savegame/SaveImages.h"
#include "shot/MaterialTypes.h"

// Compares results with five-place tables kept in gg.records and, when store is set, enters them.
// The three GetEndOf methods work out a player's values after a shot, hole or game, ask
// CheckRecordGameSetting whether the kind may count, and pass each value through CheckRecord to
// the course or skill-zone tables. Codes come back through Report into a list for each of the
// three, but all share mNumResults, so results must be read before the next call. The labels here
// stand in the order of record kinds 0 to 7.
const char* const gMyTour_AllTimeRecords_RecordType[8] = {
    "UI_MTRecords_LowestScoreRec", "UI_MTRecords_LongestDrive", "UI_MTRecords_LongestPutt",
    "UI_MTRecords_GreensHit",      "UI_MTRecords_LeastPutts",   "UI_MTRecords_FairwaysHit",
    "UI_MTRecords_EaglesOrBetter", "UI_MTRecords_Birdies",
};

namespace {

constexpr int32_t kModePractice = 9;
constexpr int32_t kModeTutorial = 11;
constexpr int32_t kModeStarChallenge = 28;
constexpr int32_t kModeSkillZoneTimed = 14;
constexpr int32_t kModeSkillZoneTarget = 22;
constexpr int32_t kModeSkillZoneTargetToTarget = 26;
constexpr int32_t kModeMiniGolf = 36;
constexpr int32_t kLieClassTeeBox = 1;
constexpr int32_t kPutter = 25;

HighScoreRecords s_HighScoreRecords;

IGameData* Data() {
    return GameMgr()->GetGameData();
}
int32_t ModeType() {
    return GameMgr()->DEPRECATED_GetGameModeID();
}
// In these modes the shot and hole checks report nothing, and the game check looks at the
// skill-zone money alone.
bool SkillZoneMode(int32_t t) {
    return t == 14 || t == 15 || t == 16 || t == 22 || t == 26;
}
// Does not test whether the profile is loaded; each caller checks the profile's own flags.
UserInfo* Profile(PlayerNumber_t p) {
    UserManager* users = USERMgr();
    return users && p >= 0 && p < 4 ? users->GetUserInfo(p) : nullptr;
}
// Lower is better for the lowest round and the fewest putts; higher for every other kind.
bool Qualifies(HSR_RecordTypes_t kind, int32_t value, int32_t entry) {
    // Ties qualify, so a value equal to an existing entry goes in ahead of it.
    return kind == 0 || kind == 4 ? value <= entry : value >= entry;
}
// The place a value takes among five entries (0 best), or -1 when it does not beat the fifth.
int32_t PlaceIn(const HSR_Entry_t* table, HSR_RecordTypes_t kind, int32_t value) {
    // The tables run from best to worst, so a value that fails against the last entry has no place
    // at all.
    if (!Qualifies(kind, value, table[kHSREntries - 1].value)) return -1;
    // With drives of 310, 300, 290, 280 and 270, a new 290 takes place 2 and the older 290 moves
    // down.
    for (int32_t e = 0; e < kHSREntries; ++e)
        if (Qualifies(kind, value, table[e].value)) return e;
    // Not reached in practice: the fifth entry qualified above, so the loop returns there at the
    // latest.
    return -1;
}
void Enter(HSR_Entry_t* table, int32_t place, int32_t value, const char* name) {
    // Moves entries down starting from the bottom, so each is copied before it is overwritten; the
    // old fifth drops out.
    for (int32_t e = kHSREntries - 1; e > place; --e) table[e] = table[e - 1];
    table[place].value = value;
    // Clearing the field first and copying at most 15 characters leaves a zero after the name. A
    // null name leaves the field blank.
    std::memset(table[place].name, 0, sizeof table[place].name);
    if (name) std::strncpy(table[place].name, name, 15);
}
// Checks (and, with store, enters) a value against one table; the code for entering and for place 0.
int32_t CheckTable(HSR_Entry_t* table, HSR_RecordTypes_t kind, int32_t value, unsigned char store, const char* name,
                   int32_t entered, int32_t best) {
    const int32_t place = PlaceIn(table, kind, value);
    if (place < 0) return HSR_NONE;
    // Without store the table is untouched, yet the returned code is the same, so a caller can ask
    // in advance what a value would earn.
    if (store) Enter(table, place, value, name);
    return place == 0 ? best : entered;
}
bool SameEntry(const HSR_Entry_t& e, int32_t value, const char* name) {
    // Both value and name must match; a null name matches nothing.
    return e.value == value && name && std::strncmp(e.name, name, 16) == 0;
}

// One more stroke on the current hole for the duration of a check, taken back on every return path.
class PredictedStroke {
public:
    PredictedStroke(PlayerNumber_t p, bool on) {
        const int32_t i = Data()->GetCurrentHoleIndex();
        // When not asked for, or when the hole index is outside 0-17, the pointer stays null and
        // the destructor has nothing to take back.
        if (on && i >= 0 && i < 18) {
            m_stroke = &GetGamePlayer(p)->hole.strokes[i];
            ++*m_stroke;
        }
    }
    ~PredictedStroke() {
        if (m_stroke) --*m_stroke;
    }
    // A copy would hold the same pointer, and the two destructors would take the stroke back
    // twice.
    PredictedStroke(const PredictedStroke&) = delete;
    PredictedStroke& operator=(const PredictedStroke&) = delete;

private:
    int32_t* m_stroke = nullptr;
};

// Horizontal distance from where the shot was played to the ball, in yards.
float ShotDistance(PlayerNumber_t p, const PhysicsBall_t* ball) {
    const CoreShotInfo_t& shot = GetGamePlayer(p)->shot;
    const float dx = ball->position[0] - shot.startPosition[0];
    const float dz = ball->position[2] - shot.startPosition[2];
    return std::sqrt(dx * dx + dz * dz);
}
// The lie class of the ground the shot was played from (-1 without terrain there).
int32_t StartLieClass(PlayerNumber_t p) {
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd) return -1;
    TGD_MaterialInfo* start = nullptr;
    float normal[4] = {0, 1, 0, 0};
    if (Ter_GetSupportingGroundData(tgd, GetGamePlayer(p)->shot.startPosition, &start, normal) == Ter_kNoGround ||
        !start)
        return -1;
    return static_cast<int32_t>(start->uiLieID.get());
}

}  // namespace

GAME_RECORDS_t* HSR_Book() {
    // A view of the global data, not a copy: entering a record changes gg.records directly.
    return reinterpret_cast<GAME_RECORDS_t*>(gg.records);
}

HighScoreRecords* HSRMgr() {
    return HighScoreRecords::GetSingletonPtr();
}

// Rules every record must meet come first, then those of the single kind. CheckRecord does not
// repeat these tests, so callers ask here before storing.
bool HighScoreRecords::CheckRecordGameSetting(HSR_RecordTypes_t kind) {
    const int32_t mode = ModeType();
    if (mode == kModePractice || mode == kModeTutorial || mode == kModeStarChallenge) return false;
    if (GM_Earnings_IgnoreEarningsDueToMulligans() || Data()->IsHandicapped()) return false;
    // Kinds above the skill-zone kind have no rules beyond the general ones above.
    if (kind > kHSRSkillZoneKind) return true;
    if (GM_Currently_PlayNowMode()) return false;
    GameModeDriverManager* drivers = GMDriverMgr();
    GameModeDriver* driver = drivers ? drivers->GetGameModeDriver() : nullptr;
    switch (kind) {
    // The longest drive and putt come from single strokes, so they need neither a full round nor a
    // particular score type.
    case 1:
    case 2: return !(driver && driver->IsCurrentEventScoreFake());
    case 0:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: {
        GameModeBase* m = GameMgr()->GetGameMode();
        // These kinds are totals over a round, and a shorter game would win the lowest score or
        // fewest putts merely by having fewer holes.
        return !(driver && driver->IsCurrentEventScoreFake()) && m && m->FullRoundOfGolf() &&
               Data()->GetScoreType() == 0;
    }
    case kHSRSkillZoneKind: return SkillZoneMode(mode);
    default: return false;
    }
}

bool HighScoreRecords::RecordExist(HSR_RecordTypes_t kind, int value, char* name, GM_CourseType_t course) {
    if (Data()->IsCustomCourse()) return false;
    // The all-course table is not accepted as a course here; the search covers the tables of
    // single courses.
    if (kind < 0 || kind >= kHSRTypes || course < 0 || course >= kHSRAllCourseTable) return false;
    for (const HSR_Entry_t& e : HSR_Book()->courses[course][kind])
        if (SameEntry(e, value, name)) return true;
    return false;
}

bool HighScoreRecords::SkillZoneRecordExist(HSR_SkillzoneRecord_t game, int value, char* name, int hole) {
    if (game < 0 || game >= kHSRSkillZoneKinds || hole < 0 || hole >= kHSRSkillZoneHoles) return false;
    for (const HSR_Entry_t& e : HSR_Book()->skillZone[hole][game])
        if (SameEntry(e, value, name)) return true;
    return false;
}

// Tries the value in two tables, the course's own and the one for all courses, and with store it
// may enter both.
int32_t HighScoreRecords::EnterCourseRecord(GM_CourseType_t course, HSR_RecordTypes_t kind, int value,
                                            unsigned char store, const char* name) {
    if (kind < 0 || kind >= kHSRTypes) return HSR_NONE;
    GAME_RECORDS_t* book = HSR_Book();
    int32_t code = HSR_NONE;
    if (course >= 0 && course < kHSRAllCourseTable)
        code = CheckTable(book->courses[course][kind], kind, value, store, name, HSR_COURSE_ENTERED, HSR_COURSE_BEST);
    else
        Diag_Printf("record book: course %d has no course table; only the all-course table is checked", course);
    const int32_t all =
        CheckTable(book->courses[kHSRAllCourseTable][kind], kind, value, store, name, HSR_ALL_ENTERED, HSR_ALL_BEST);
    // The all-course result wins whenever there is one: first on the course but third overall
    // returns HSR_ALL_ENTERED.
    return all != HSR_NONE ? all : code;
}

// Skill-zone tables are kept per hole and game with no all-course table beside them, so a success
// is always one of the two course codes.
int32_t HighScoreRecords::EnterSkillZoneRecord(HSR_SkillzoneRecord_t game, int hole, int value, unsigned char store,
                                               const char* name) {
    if (game < 0 || game >= kHSRSkillZoneKinds || hole < 0 || hole >= kHSRSkillZoneHoles) {
        Diag_Printf("record book: no skill-zone table for game %d on hole %d; nothing entered", game, hole);
        return HSR_NONE;
    }
    // A higher score is better in all three games: their scores are money.
    return CheckTable(HSR_Book()->skillZone[hole][game], 1, value, store, name, HSR_COURSE_ENTERED, HSR_COURSE_BEST);
}

// Chooses the table from the kind and the current course, hole and mode. The player argument is
// unused; the name alone identifies the holder.
int32_t HighScoreRecords::CheckRecord(HSR_RecordTypes_t kind, int value, unsigned char store, const char* name,
                                      PlayerNumber_t) {
    IGameData* d = Data();
    if (d->IsCustomCourse()) return HSR_NONE;
    if (kind >= 0 && kind < kHSRTypes) return EnterCourseRecord(d->GetCurrentCourse(), kind, value, store, name);
    if (kind == kHSRSkillZoneKind) {
        const int32_t mode = ModeType();
        // Mode 26 uses game 1 and mode 14 game 2; mode 22 uses game 0, as do the remaining modes
        // by default.
        const int32_t game = mode == kModeSkillZoneTarget ? 0 : mode == kModeSkillZoneTargetToTarget ? 1
                             : mode == kModeSkillZoneTimed    ? 2
                                                              : 0;
        return EnterSkillZoneRecord(game, d->GetCurrentHole(), value, store, name);
    }
    return HSR_NONE;
}

namespace {
// Appends a result when it counts: any code, or with onlyBest only codes 2 and 4.
void Report(int32_t& n, int32_t* kinds, int32_t* codes, int32_t kind, int32_t code, unsigned char onlyBest) {
    if (code == HSR_NONE) return;
    if (onlyBest && code != HSR_COURSE_BEST && code != HSR_ALL_BEST) return;
    // The count never passes 80; further results are dropped rather than written beyond that
    // limit.
    if (n >= 80) return;
    kinds[n] = kind;
    codes[n] = code;
    ++n;
}
}  // namespace

int32_t HighScoreRecords::GetEndOfShotRecord(PlayerNumber_t player, PhysicsBall_t* ball, unsigned char store,
                                             unsigned char predict, unsigned char onlyBest) {
    // Reset before any test, so an early return also leaves an empty result list.
    mNumResults = 0;
    if (player < 0 || player >= 4 || !ball) return 0;
    GamePlayer* gp = GetGamePlayer(player);
    const int32_t mode = ModeType();
    if (gp->shot.controller == kCtrlComputer || SkillZoneMode(mode) || mode == kModeMiniGolf) return 0;
    if (Data()->IsRandomCourse() || Data()->IsHandicapped() || GM_Earnings_IgnoreEarningsDueToMulligans()) return 0;
    UserInfo* profile = Profile(player);
    // Stricter than the hole and game checks in its own way: the profile must be present and not
    // temporary.
    if (!profile || !profile->mPresent || profile->mIsTemp) return 0;
    const char* name = profile->GetUserName();
    // Must stay a named local, since the extra stroke lasts until this object goes out of scope at
    // the return.
    PredictedStroke extra(player, predict != 0);
    const float distance = ShotDistance(player, ball);
    if (!ball->terrain) return 0;
    const int32_t par = GM_GetCurrentHolePar();
    // A drive needs a par 4 or 5, a start on tee ground and a ball at rest on the fairway in
    // bounds. A longer one that ends in the rough is not checked.
    if (CheckRecordGameSetting(1) && (par == 4 || par == 5) && StartLieClass(player) == kLieClassTeeBox &&
        !GM_IsBallOOB(ball) && IsBallStoppedOnFairway(ball)) {
        const int32_t code = CheckRecord(1, F2I32(distance), store, name, player);
        Report(mNumResults, mShotKinds, mShotCodes, 1, code, onlyBest);
    }
    return mNumResults;
}

// Does not test that the ball was holed, so it should be called only for a stroke that ends the
// hole; otherwise a missed putt would be measured.
int32_t HighScoreRecords::GetEndOfHoleRecord(PlayerNumber_t player, PhysicsBall_t* ball, unsigned char store,
                                             unsigned char predict, unsigned char onlyBest) {
    mNumResults = 0;
    if (player < 0 || player >= 4 || !ball) return 0;
    GamePlayer* gp = GetGamePlayer(player);
    const int32_t mode = ModeType();
    if (gp->shot.controller == kCtrlComputer || SkillZoneMode(mode) || mode == kModeMiniGolf) return 0;
    if (Data()->IsHandicapped() || GM_Earnings_IgnoreEarningsDueToMulligans()) return 0;
    UserInfo* profile = Profile(player);
    if (!profile || !profile->mValid) return 0;
    const char* name = profile->GetUserName();
    PredictedStroke extra(player, predict != 0);
    const float distance = ShotDistance(player, ball);
    if (!ball->terrain) return 0;
    if (CheckRecordGameSetting(2) && gp->shot.club == kPutter) {
        // Measures from the start of the putt to the ball and turns yards into feet, so 4 yards is
        // checked as 12.
        const int32_t code = CheckRecord(2, F2I32(distance * 3.0f), store, name, player);
        Report(mNumResults, mHoleKinds, mHoleCodes, 2, code, onlyBest);
    }
    return mNumResults;
}

int32_t HighScoreRecords::GetEndOfGameRecord(PlayerNumber_t player, unsigned char store, unsigned char predict,
                                             unsigned char onlyBest) {
    mNumResults = 0;
    if (player < 0 || player >= 4) return 0;
    GamePlayer* gp = GetGamePlayer(player);
    const int32_t mode = ModeType();
    if (gp->shot.controller == kCtrlComputer || GM_Earnings_IgnoreEarningsDueToMulligans() || Data()->IsHandicapped())
        return 0;
    UserInfo* profile = Profile(player);
    if (!profile || !profile->mValid || mode == kModeMiniGolf || Data()->IsRandomCourse()) return 0;
    const char* name = profile->GetUserName();
    // Placed ahead of all totals so they see the extra stroke: a round standing at 71 is checked
    // as 72.
    PredictedStroke extra(player, predict != 0);
    auto check = [&](int32_t kind, int32_t value) {
        // The setting test must come first, because CheckRecord may already write to the tables
        // when store is set.
        if (!CheckRecordGameSetting(kind)) return;
        Report(mNumResults, mGameKinds, mGameCodes, kind, CheckRecord(kind, value, store, name, player), onlyBest);
    };
    if (SkillZoneMode(mode)) {
        check(kHSRSkillZoneKind, gp->skillZone.m_SZMoney);
        return mNumResults;
    }
    // Results are listed in the order of these calls, not by kind number: 0, 3, 5, 7, 6, 4.
    check(0, GM_GetPlayerRoundStrokes(player));
    check(3, GameAnalysis_CountTotalGIRs(player, 0));
    check(5, GameAnalysis_CountTotalFairways(player));
    // Holes not played (no strokes) count for neither.
    int32_t birdies = 0, eagles = 0, putts = 0;
    for (int32_t i = 0; i < 18; ++i) {
        const int32_t strokes = gp->hole.strokes[i];
        const int32_t par = GM_GetHoleIndexPar(i);
        // Birdies here mean one under or better, so a 3 on a par 5 adds to both birdies and
        // eagles.
        if (strokes > 0 && strokes <= par - 1) ++birdies;
        if (strokes > 0 && strokes <= par - 2) ++eagles;
        putts += GM_Putts(gp, i);
    }
    check(7, birdies);
    check(6, eagles);
    check(4, putts);
    return mNumResults;
}
