// Stand-ins for the record book that the save code calls.
#include "savegame/SavegameInterim.h"

#include <cstring>

#include "career/HighScoreRecords.h"
#include "core/GLOBALS.h"
#include "savegame/SaveImages.h"

// INTERIM: the record book is not built: records are looked up in gg's record bytes and offers counted.
bool HighScoreRecords::RecordExist(HSR_RecordTypes_t kind, int value, char* name, GM_CourseType_t course) {
    if (kind < 0 || kind >= kHSRTypes || course < 0 || course >= kHSRCourses || !name) return false;
    GAME_RECORDS_t book;
    std::memcpy(&book, gg.records, sizeof book);
    for (const HSR_Entry_t& e : book.courses[course][kind])
        if (e.value == value && strncmp(e.name, name, 16) == 0) return true;
    return false;
}
// INTERIM: see above.
bool HighScoreRecords::SkillZoneRecordExist(HSR_SkillzoneRecord_t game, int value, char* name, int hole) {
    if (game < 0 || game >= kHSRSkillZoneKinds || hole < 0 || hole >= kHSRSkillZoneHoles || !name) return false;
    GAME_RECORDS_t book;
    std::memcpy(&book, gg.records, sizeof book);
    for (const HSR_Entry_t& e : book.skillZone[hole][game])
        if (e.value == value && strncmp(e.name, name, 16) == 0) return true;
    return false;
}
// INTERIM: see above.
int32_t HighScoreRecords::CheckRecord(HSR_RecordTypes_t, int, unsigned char, const char*, int32_t) {
    ++interimOffers;
    return 0;
}
// INTERIM: see above.
HighScoreRecords* HSRMgr() {
    static HighScoreRecords book;
    return &book;
}

void GM_VkaTourSim_CaptureDataForMidRoundSave(MIDROUND_SAVE_t*) {}
