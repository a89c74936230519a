// The record book of best results per course and of the skill-zone games.
#pragma once

#include <cstdint>

#include "game/IGameData.h"

using HSR_RecordTypes_t = int32_t;
using HSR_SkillzoneRecord_t = int32_t;

// INTERIM: only what the settings merge calls; the book itself is not built. The stand-in answers from
// the record bytes of gg and enters nothing (it counts the offers).
class HighScoreRecords {
public:
    bool RecordExist(HSR_RecordTypes_t kind, int value, char* name, GM_CourseType_t course);
    bool SkillZoneRecordExist(HSR_SkillzoneRecord_t game, int value, char* name, int hole);
    int32_t CheckRecord(HSR_RecordTypes_t kind, int value, unsigned char store, const char* name, int32_t player);
    // INTERIM: offers received, for the merge's tests.
    int32_t interimOffers = 0;
};

HighScoreRecords* HSRMgr();
