// Stand-ins for the profile record, the user manager and the record book that the save code calls.
#include "savegame/SavegameInterim.h"

#include <cstring>

#include "career/HighScoreRecords.h"
#include "career/UserInfoImage.h"
#include "game/GameInterim.h"
#include "core/GLOBALS.h"
#include "savegame/SaveImages.h"

// INTERIM: the shot replay is not built.
REPLAY_MOMENT_t currentReplayMoment;

// INTERIM: the block images come with the profile record; only the user name travels.
void UserInfoImage_Write(const UserInfo& user, UserInfoBlock block, uint8_t* out) {
    if (block == UserInfoBlock::Extended) std::memcpy(out + kUserInfoExtendedUserName, user.mUserName, 32);
}

// INTERIM: see above.
bool UserInfoImage_Read(UserInfo& user, UserInfoBlock block, const uint8_t* in) {
    if (block == UserInfoBlock::Extended) {
        std::memcpy(user.mUserName, in + kUserInfoExtendedUserName, 32);
        user.mUserName[31] = 0;
    }
    return true;
}

// INTERIM: the user manager is not built: slot n's own and active profile is GetUserInfo(n).
UserInfo* UserManager::GetUserInfoSlot(int32_t slot, unsigned char) {
    return slot >= 0 && slot < 4 ? GetUserInfo(static_cast<uint8_t>(slot)) : nullptr;
}
// INTERIM: see above.
UserInfo* UserManager::GetTeamUserInfoSlot(int32_t slot, int32_t, unsigned char own) { return GetUserInfoSlot(slot, own); }
// INTERIM: see above.
bool UserManager::IsSlotRedirected(int32_t) { return false; }

// INTERIM: a scratch profile with blocks of its own comes with the user manager.
UserInfo* MC_ScratchUserInfo() {
    static UserInfo scratch;
    return &scratch;
}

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
