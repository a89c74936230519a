// The record book of best results per course and of the skill-zone games.
#pragma once

#include <cstdint>

#include "game/IGameData.h"

struct PhysicsBall_t;
using PlayerNumber_t = int32_t;

using HSR_RecordTypes_t = int32_t;
using HSR_SkillzoneRecord_t = int32_t;

// INTERIM: only what the settings merge calls; the book itself is not built. The stand-in answers from
// the record bytes of gg and enters nothing (it counts the offers).
class HighScoreRecords {
public:
    bool RecordExist(HSR_RecordTypes_t kind, int value, char* name, GM_CourseType_t course);
    bool SkillZoneRecordExist(HSR_SkillzoneRecord_t game, int value, char* name, int hole);
    int32_t CheckRecord(HSR_RecordTypes_t kind, int value, unsigned char store, const char* name, int32_t player);
    // The records a finished shot, hole or game set for a player: the count, with the kinds and result
    // codes (2 a new best of the course table, 4 of the all-course table) in the matching arrays.
    int32_t GetEndOfShotRecord(PlayerNumber_t player, PhysicsBall_t* ball, unsigned char store, unsigned char predict,
                               unsigned char onlyBest);
    int32_t GetEndOfHoleRecord(PlayerNumber_t player, PhysicsBall_t* ball, unsigned char store, unsigned char predict,
                               unsigned char onlyBest);
    int32_t GetEndOfGameRecord(PlayerNumber_t player, unsigned char store, unsigned char predict, unsigned char onlyBest);
    // INTERIM: offers received, for the merge's tests.
    int32_t interimOffers = 0;

    int32_t mNumResults = 0;
    int32_t mShotKinds[80] = {};
    int32_t mHoleKinds[80] = {};
    int32_t mGameKinds[80] = {};
    int32_t mShotCodes[80] = {};
    int32_t mHoleCodes[80] = {};
    int32_t mGameCodes[80] = {};
};

// INTERIM: the results the record book's stand-in checks answer (none in play), and their calls.
struct InterimRecordResults {
    int32_t count = 0;
    int32_t kind[80] = {};
    int32_t code[80] = {};
    int32_t calls = 0;
};
extern InterimRecordResults gInterimRecordResults;

HighScoreRecords* HSRMgr();
