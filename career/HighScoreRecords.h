// The record book: the best results ever played on this console, per course and for all courses together
// (eight kinds, five entries each, best first), and per skill-zone hole and mini-game. The book is the
// record block of gg (GAME_RECORDS_t, big-endian as saved); HighScoreRecords checks a finished shot, hole
// or game against it, enters qualifying results under the profile's user name and keeps the kinds and
// result codes of the last checks for the awards.
#pragma once

#include <cstdint>

#include "game/IGameData.h"
#include "game/Singleton.h"

struct PhysicsBall_t;
struct GAME_RECORDS_t;
using PlayerNumber_t = int32_t;

// 0 lowest round, 1 longest drive (yards), 2 longest putt holed (feet), 3 greens in regulation, 4 fewest
// putts, 5 fairways hit, 6 eagles or better, 7 birdies or better, 8 skill-zone score.
using HSR_RecordTypes_t = int32_t;
// 0 target, 1 target to target, 2 timed.
using HSR_SkillzoneRecord_t = int32_t;

constexpr int32_t kHSRAllCourseTable = 19;
constexpr int32_t kHSRSkillZoneKind = 8;

// Result codes of a check.
enum : int32_t {
    HSR_NONE = 0,
    HSR_COURSE_ENTERED = 1,
    HSR_COURSE_BEST = 2,
    HSR_ALL_ENTERED = 3,
    HSR_ALL_BEST = 4,
};

// The text keys of the eight course record kinds, as the record screens show them.
extern const char* const gMyTour_AllTimeRecords_RecordType[8];

// The book inside gg.
GAME_RECORDS_t* HSR_Book();

class HighScoreRecords : public Singleton<HighScoreRecords> {
public:
    HighScoreRecords() = default;
    ~HighScoreRecords() override = default;

    // Whether the current game may set records of `kind`.
    bool CheckRecordGameSetting(HSR_RecordTypes_t kind);
    // Whether the table of `course` holds an entry of `kind` with this value and name (compared within
    // the 16 name bytes). False on a custom course and for a course outside 0-18.
    bool RecordExist(HSR_RecordTypes_t kind, int value, char* name, GM_CourseType_t course);
    // Whether the skill-zone table of `hole` and `game` holds this value and name; false outside 0-2.
    bool SkillZoneRecordExist(HSR_SkillzoneRecord_t game, int value, char* name, int hole);
    // Compares a result with the book for the current course (kinds 0-7) or the current skill-zone game
    // and hole (kind 8) and, when `store`, enters it. Returns the result code.
    int32_t CheckRecord(HSR_RecordTypes_t kind, int value, unsigned char store, const char* name, PlayerNumber_t player);
    // The entry steps CheckRecord runs after its custom-course test, with the course or the game and
    // hole named: a course outside 0-18 enters only the all-course table (code 0, 3 or 4); a skill-zone
    // game or hole outside 0-2 enters nothing (0). Each refusal writes a diagnostic.
    int32_t EnterCourseRecord(GM_CourseType_t course, HSR_RecordTypes_t kind, int value, unsigned char store,
                              const char* name);
    int32_t EnterSkillZoneRecord(HSR_SkillzoneRecord_t game, int hole, int value, unsigned char store, const char* name);

    // The records a finished shot, hole or game set for a player: the count, with the kinds and result
    // codes in the matching arrays. `predict` checks as if the current hole had one more stroke;
    // `onlyBest` reports only codes 2 and 4 (entries are still stored).
    int32_t GetEndOfShotRecord(PlayerNumber_t player, PhysicsBall_t* ball, unsigned char store, unsigned char predict,
                               unsigned char onlyBest);
    int32_t GetEndOfHoleRecord(PlayerNumber_t player, PhysicsBall_t* ball, unsigned char store, unsigned char predict,
                               unsigned char onlyBest);
    int32_t GetEndOfGameRecord(PlayerNumber_t player, unsigned char store, unsigned char predict, unsigned char onlyBest);

    int32_t mNumResults = 0;
    int32_t mShotKinds[80] = {};
    int32_t mHoleKinds[80] = {};
    int32_t mGameKinds[80] = {};
    int32_t mShotCodes[80] = {};
    int32_t mHoleCodes[80] = {};
    int32_t mGameCodes[80] = {};
};

HighScoreRecords* HSRMgr();
