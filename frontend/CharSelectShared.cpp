/*
 * Turns roster ids, roster records and profiles into what a golfer list entry shows, and resets or
 * fills the record of a player's choice. Roster and profile ratings both go through
 * kCharSelRatingStats, so rating word k means the same attribute for either kind of golfer.
 */
#include "frontend/CharSelectShared.h"

#include <cstring>

#include "career/PasswordManager.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "game/GolferStats.h"

const int32_t kCharSelRatingStats[10] = {0, 1, 4, 3, 9, 10, 7, 6, 11, 5};

void SelectedPlayer_Free(SelectedPlayer_t* record) {
    if (record == nullptr) return;
    // With the index at -1 and the name empty, SelectedPlayer_HasProfile is false for a freed
    // record.
    record->listEntry = -1;
    std::memset(record->profileName, 0, sizeof record->profileName);
    record->teamMemberIndex = -1;
    record->shirt = -1;
}

bool SelectedPlayer_HasProfile(const SelectedPlayer_t& record) {
    return record.teamMemberIndex >= 0 && record.profileName[0] != 0;
}

void SelectedPlayer_SetName(SelectedPlayer_t* record, const char* name) {
    const char* from = name != nullptr ? name : "";
    // Stopping at 31 leaves the last byte to the memset below, which ends the text. The name must
    // not point into this record, as the field is cleared before the copy.
    const size_t n = strnlen(from, sizeof record->profileName - 1);
    std::memset(record->profileName, 0, sizeof record->profileName);
    std::memcpy(record->profileName, from, n);
}

bool CharSel_IsListedRosterId(int32_t id) {
    return id >= 0 && id <= 60 && (id < 34 || id > 39);
}

int32_t CharSel_RosterIdAt(int32_t position) {
    if (position < 0 || position >= kCharSelRosterCount) return -1;
    // Position 33 is id 33, position 34 skips to id 40 and position 54 is id 60.
    return position < 34 ? position : position + 6;
}

int32_t CharSel_RosterRating(const GolferData_t& golfer, int32_t stat) {
    if (stat < 0 || stat >= kNumStats) return 0;
    const int32_t base = golfer.displayAttr[stat];
    // A base of 87 gives 92 / 10 = 9, and 10 at level 4.
    return (base + 5) / 10 + (golfer.attrLevel[stat] == 4 ? 1 : 0);
}

void CharSel_SetRosterRatings(UICharItem* item, const GolferData_t* golfer) {
    for (int32_t k = 0; k < 10; ++k)
        item->ratings[k] = golfer != nullptr ? CharSel_RosterRating(*golfer, kCharSelRatingStats[k]) : 0;
}

void CharSel_SetProfileRatings(UICharItem* item, const UserInfo* profile) {
    for (int32_t k = 0; k < 10; ++k)
        item->ratings[k] = profile != nullptr ? profile->GetTotalStatDisplayValue(kCharSelRatingStats[k]) : 0;
}

void CharSel_ClearRatings(UICharItem* item) {
    for (int32_t& r : item->ratings) r = 0;
}

bool CharSel_IsRosterGolferFree(int32_t id) {
    // Either of these frees the golfer for everyone, before a profile is looked at.
    if (PasswordManager::IsPasswordEntered(PASSWORD_TYPE_0) || GolferStats::GetGolferAvailable(id))
        return true;
    UserManager* users = USERMgr();
    for (int32_t slot = 0; slot < UserManager::kNumSlots; ++slot) {
        UserInfo* profile = users != nullptr ? users->GetUserInfo(slot) : nullptr;
        if (profile != nullptr && profile->mPresent && profile->IsGolferAvailable(id)) return true;
    }
    return false;
}

void CharSel_RosterNames(int32_t id, char (&first)[33], char (&second)[33]) {
    const GolferData_t* golfer = GolferStats::GetGolferStats(id);
    if (golfer == nullptr) {
        first[0] = 0;
        second[0] = 0;
        return;
    }
    GolferStats::CopyName(golfer->firstName, first);
    GolferStats::CopyName(golfer->lastName, second);
}

const char* CharSel_SwingStyleKey(int32_t style) {
    static const char* const kKeys[4] = {"UI_SitDownSwing", "UI_StandUpSwing_RH", "UI_StandUpSwing_LH",
                                         "UI_NunChuckSwing"};
    return style >= 0 && style < 4 ? kKeys[style] : "";
}

const char* CharSel_PuttStyleKey(int32_t style) {
    static const char* const kKeys[4] = {"UI_Easy", "UI_Standard", "UI_Adv", "UI_NunChuckSwing"};
    return style >= 0 && style < 4 ? kKeys[style] : "";
}
