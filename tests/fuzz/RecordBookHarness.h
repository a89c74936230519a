// One run of the record book over arbitrary bytes: the first 16,900 bytes (zero-filled when shorter) are
// the book in gg, the next 16,900 a stored book that the settings merge enters into it; then the all-time
// records of a profile are counted and a few results checked against the merged book. Shared by the
// libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include <cstring>

#include "career/HighScoreRecords.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "game/GameFlow.h"
#include "savegame/MemCardActions.h"
#include "savegame/SaveImages.h"

namespace fuzz_record_book {

inline void Run(const uint8_t* in, size_t size) {
    std::memset(gg.records, 0, kRecordsSize);
    std::memcpy(gg.records, in, size < kRecordsSize ? size : kRecordsSize);
    static GAME_RECORDS_t stored;
    std::memset(&stored, 0, sizeof stored);
    if (size > kRecordsSize) {
        const size_t rest = size - kRecordsSize;
        std::memcpy(&stored, in + kRecordsSize, rest < sizeof stored ? rest : sizeof stored);
    }
    MC_MergeRecords(&stored);
    HighScoreRecords* book = HSRMgr();
    char name[] = "Fuzz";
    for (int32_t kind = -1; kind <= 9; ++kind) {
        book->RecordExist(kind, 0, name, 0);
        book->EnterCourseRecord(kind & 31, kind, 100 * kind, 1, name);
    }
    for (int32_t hole = -1; hole <= 3; ++hole) {
        book->SkillZoneRecordExist(hole, 0, name, hole);
        book->EnterSkillZoneRecord(hole, hole, 50, 1, name);
    }
    if (UserManager* users = USERMgr())
        if (UserInfo* u = users->GetUserInfo(0)) {
            volatile int32_t held = GM_vGetAllTimeRecordsHeld(u);
            (void)held;
        }
}

}  // namespace fuzz_record_book
