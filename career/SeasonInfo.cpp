/*
 * Reads and writes a tour season through a handle, whose accessors reach the record through Rec().
 * The three copy methods bypass Rec() and use the handles' own records, because they move data
 * between two records or into and out of a fantasy area. Outside the fantasy mode a record must be
 * set before an accessor is used, since Rec() returns the pointer unchecked. Pointers handed out
 * lead into the record chosen at the time of the call and do not follow a later change of mode.
 */
#include "career/SeasonInfo.h"

#include <cstring>

#include "career/GameModeDriver.h"
#include "career/UserManager.h"
#include "platform/base/Diag.h"

namespace {

// The tour events whose records the fantasy area keeps (the points-race playoff events).
constexpr int kFantasyEvents[4] = {44, 46, 48, 50};
// Bytes of an event record that are not used by any field.
constexpr int kEventPadFirst = 38;
// Bytes 38 and 39 of the 56.
constexpr int kEventPadSize = 2;
// Where the fantasy value and byte sit in a golfer's season counters.
constexpr int kSimCountsFantasyValue = 80;
constexpr int kSimCountsFantasyByte = 84;
// The field-by-field clear of a golfer's counters reaches this far.
constexpr int kSimCountsClearedBytes = 79;
// The ranking data: a leading word, a value per golfer, a byte per golfer.
constexpr int kRankingValues = 4;
// 4 + 4 * 178 = 716: the bytes start behind the leading word and the 178 four-byte values.
constexpr int kRankingBytes = kRankingValues + 4 * SeasonRecord::kNumGolfers;

// Gives null when the mode is off or any link on the way to the temporary profile's season is
// missing; Rec() then falls back to the handle's own record.
SeasonRecord* FantasyRecord() {
    const GameModeDriverManager* drivers = GMDriverMgr();
    if (!drivers || !drivers->IsInFantasyVantuMode()) return nullptr;
    const UserManager* mgr = USERMgr();
    const UserInfo* temp = mgr ? mgr->GetTempUserInfoSlot(0) : nullptr;
    const SeasonInfo* handle = temp ? temp->GetSeasonInfo() : nullptr;
    // This has to be Own(): the other accessors go through Rec(), which calls this function, and
    // would recurse without end while the mode is on.
    return handle ? handle->Own() : nullptr;
}

// The upper bound is exclusive: with a count of 61, index 60 passes and 61 is logged and refused.
bool InRange(long index, long count, const char* what) {
    if (index >= 0 && index < count) return true;
    Diag_Printf("season: %s %ld is outside 0-%ld; refused", what, index, count - 1);
    return false;
}

// Copies bytes 0-37 and then the 56 - 38 - 2 = 16 bytes from 40 on, so the destination keeps its
// own bytes 38 and 39. The two records must not overlap.
void CopyEventWithoutPad(uint8_t* dst, const uint8_t* src) {
    std::memcpy(dst, src, kEventPadFirst);
    std::memcpy(dst + kEventPadFirst + kEventPadSize, src + kEventPadFirst + kEventPadSize,
                SeasonRecord::kEventRecordSize - kEventPadFirst - kEventPadSize);
}

}  // namespace

// The mode is asked afresh on each call, so the same handle can work on different records before
// and after a mode change.
SeasonRecord* SeasonInfo::Rec() const {
    if (SeasonRecord* fantasy = FantasyRecord()) return fantasy;
    return mRecord;
}

int32_t SeasonInfo::GetSeason() const {
    return Rec()->mSeason;
}
void SeasonInfo::SetSeason(int season) {
    Rec()->mSeason = season;
}
void SeasonInfo::IncrementSeason() {
    ++Rec()->mSeason;
}

// An unchosen event looks like event 0 here; GetEventIDInitialized tells the two apart.
int32_t SeasonInfo::GetEventID() const {
    const int32_t id = Rec()->mEventID;
    return id == -1 ? 0 : id;
}
bool SeasonInfo::GetEventIDInitialized() const {
    return Rec()->mEventID != -1;
}
// Stores the number unchecked, and -1 returns the season to "not chosen". A bad number is refused
// only when it is used as an index, as in GetEventData.
void SeasonInfo::SetEventID(int event) {
    Rec()->mEventID = event;
}

int32_t SeasonInfo::GetRound() const {
    return Rec()->mRound;
}
void SeasonInfo::SetRound(int round) {
    Rec()->mRound = round;
}
void SeasonInfo::IncrementRound() {
    ++Rec()->mRound;
}

uint8_t* SeasonInfo::GetEventData(long event) const {
    return InRange(event, SeasonRecord::kNumEvents, "event") ? Rec()->mEventData[event] : nullptr;
}

uint8_t* SeasonInfo::GetSimCounts(long golfer) const {
    return InRange(golfer, SeasonRecord::kNumGolfers, "golfer") ? Rec()->mSimCounts[golfer] : nullptr;
}

// The fantasy value at byte 80 and the byte at 84 lie beyond the cleared part and survive. Clear()
// wipes all 96 bytes instead.
void SeasonInfo::ClearSimCounts(long golfer) {
    // Four i16, one i32, twenty-eight i16, two i32, one i16 and one u8: the first 79 bytes.
    if (uint8_t* counts = GetSimCounts(golfer)) std::memset(counts, 0, kSimCountsClearedBytes);
}

uint8_t* SeasonInfo::GetCurrentTournament() const {
    return Rec()->mCurrentTournament;
}
uint8_t* SeasonInfo::GetUserStats() const {
    return Rec()->mUserStats;
}
uint8_t* SeasonInfo::GetPreviousUserStats() const {
    return Rec()->mPreviousUserStats;
}
uint8_t* SeasonInfo::GetTourRankingInfo() const {
    return Rec()->mTourRankingInfo;
}

int32_t SeasonInfo::GetNumGuests() const {
    return Rec()->mNumGuests;
}
void SeasonInfo::SetNumGuests(int count) {
    // This is a count, so 3 is allowed, while guest indices stop at 2.
    if (count < 0 || count > SeasonRecord::kNumGuests) {
        Diag_Printf("season: %d guests is outside 0-%d; refused", count, SeasonRecord::kNumGuests);
        return;
    }
    Rec()->mNumGuests = count;
}

char* SeasonInfo::GetGuestName(long guest) const {
    return InRange(guest, SeasonRecord::kNumGuests, "guest") ? Rec()->mGuestNames[guest] : nullptr;
}

void SeasonInfo::SetGuestName(long guest, const char* name) {
    // GetGuestName supplies both the range check and the choice of record.
    char* field = GetGuestName(guest);
    if (!field) return;
    // Clearing all 16 bytes and copying at most 15 guarantees a terminator and leaves nothing of a
    // longer old name. A null name gives an empty one.
    std::memset(field, 0, 16);
    if (name) std::strncpy(field, name, 15);
}

void SeasonInfo::SetGuestTimeStamp(long guest, unsigned long long stamp) {
    if (InRange(guest, SeasonRecord::kNumGuests, "guest")) Rec()->mGuestTimeStamps[guest] = stamp;
}

int16_t SeasonInfo::GetBracket() const {
    return Rec()->mBracket;
}
void SeasonInfo::SetBracket(short bracket) {
    Rec()->mBracket = bracket;
}
uint16_t SeasonInfo::GetWon6TimeMajor() const {
    return Rec()->mWon6TimeMajor;
}
void SeasonInfo::SetWon6TimeMajor(unsigned short value) {
    Rec()->mWon6TimeMajor = value;
}
uint16_t SeasonInfo::GetMaximumUserEvents() const {
    return Rec()->mMaximumUserEvents;
}
void SeasonInfo::SetMaximumUserEvents(unsigned short value) {
    Rec()->mMaximumUserEvents = value;
}
uint16_t SeasonInfo::GetMaximumMajorEvents() const {
    return Rec()->mMaximumMajorEvents;
}
void SeasonInfo::SetMaximumMajorEvents(unsigned short value) {
    Rec()->mMaximumMajorEvents = value;
}
void SeasonInfo::SetVantuCupEnabled(unsigned char on) {
    Rec()->mVantuCupEnabled = on;
}

bool SeasonInfo::GetVantuCupEnabled() const {
    // The points race counts only while the current user's season is at tour level 2.
    const UserManager* mgr = USERMgr();
    const UserInfo* current = mgr ? mgr->GetCurrentUserInfo() : nullptr;
    const SeasonInfo* handle = current ? current->GetSeasonInfo() : nullptr;
    // The level is read through an accessor, so in the fantasy mode both it and the switch below
    // come from the temporary profile's record. Without a current user or season the answer is
    // false.
    if (!handle || handle->GetCurrentVKALevel() != 2) return false;
    return Rec()->mVantuCupEnabled != 0;
}

uint8_t SeasonInfo::GetHaveUserSettingsBeenChosen() const {
    return Rec()->mUserSettingsChosen;
}
void SeasonInfo::SetHaveUserSettingsBeenChosen(unsigned char chosen) {
    Rec()->mUserSettingsChosen = chosen;
}
uint8_t SeasonInfo::GetVisitedVantuWelcomePopup() const {
    return Rec()->mVisitedVantuWelcomePopup;
}
void SeasonInfo::SetVisitedVantuWelcomePopup(unsigned char visited) {
    Rec()->mVisitedVantuWelcomePopup = visited;
}
GM_VKATourLevel_e SeasonInfo::GetCurrentVKALevel() const {
    return Rec()->mCurrentVKALevel;
}
void SeasonInfo::SetCurrentVKALevel(GM_VKATourLevel_e level) {
    Rec()->mCurrentVKALevel = level;
}
// Drops the completion flags only; the progress values in mVKAObjectiveData stay.
void SeasonInfo::ClearVKAObjectives() {
    Rec()->mVKAObjectiveFlags = 0;
}
void SeasonInfo::CompleteVKAObjective(GM_VKATourObjectiveFlags_e flag) {
    Rec()->mVKAObjectiveFlags |= flag;
}
// One shared bit is enough, so a mask of several objectives answers true as soon as one of them is
// complete.
bool SeasonInfo::IsVKAObjectiveComplete(GM_VKATourObjectiveFlags_e flag) const {
    return (Rec()->mVKAObjectiveFlags & flag) != 0;
}

int32_t SeasonInfo::GetDataForVKAObjective(GM_VKATourObjectiveFlags_e flag) const {
    // Flag 0x10 is bit 4 and gives index 5. Bit 0 gives index 1, so entry 0 is not reached this
    // way. Bit 28 gives 29, the last entry; higher bits, and the -1 for a value that is not a
    // single bit, are refused and read as 0.
    const int32_t index = GM_VkaTourSim_GetObjectivesArrayIndexFromEnumeration(flag);
    if (!InRange(index, SeasonRecord::kNumObjectives, "objective")) return 0;
    return Rec()->mVKAObjectiveData[index];
}

void SeasonInfo::SetDataForVKAObjective(GM_VKATourObjectiveFlags_e flag, int value) {
    const int32_t index = GM_VkaTourSim_GetObjectivesArrayIndexFromEnumeration(flag);
    if (InRange(index, SeasonRecord::kNumObjectives, "objective")) Rec()->mVKAObjectiveData[index] = value;
}

// Copies the whole record, fantasy area included, whatever mode is active.
void SeasonInfo::CopySeasonInfo(SeasonInfo& source) {
    SeasonRecord* dst = mRecord;
    const SeasonRecord* src = source.mRecord;
    // memcpy is undefined for overlapping memory, so two handles on one record must not get that
    // far.
    if (dst && src && dst != src) std::memcpy(static_cast<void*>(dst), src, sizeof *dst);
}

// Stores the source's running season in the fantasy area of this handle's record. Rec() would not
// do here: in the fantasy mode it gives both handles the same record. Source and destination may
// share a record, because the fields read lie outside the fantasy area.
void SeasonInfo::CopyToVantuFantasyData(SeasonInfo& source) {
    SeasonRecord* dst = mRecord;
    const SeasonRecord* src = source.mRecord;
    if (!dst || !src) return;
    VantuFantasyData_t& f = dst->mVantuFantasyData;
    // Assigning the scalars converts them from host order to big-endian. The byte blocks below are
    // in file form on both sides, so they are copied raw; converting them would swap their bytes.
    f.season = src->mSeason;
    f.eventId = src->mEventID;
    f.round = src->mRound;
    // Event 44 goes to slot 0, 46 to 1, 48 to 2 and 50 to 3. CopyFromVantuFantasyData relies on
    // the same order.
    for (int i = 0; i < 4; ++i) CopyEventWithoutPad(f.events[i], src->mEventData[kFantasyEvents[i]]);
    for (int g = 0; g < SeasonRecord::kNumGolfers; ++g) {
        std::memcpy(&f.golfers[g].value, src->mSimCounts[g] + kSimCountsFantasyValue, 4);
        f.golfers[g].byte = src->mSimCounts[g][kSimCountsFantasyByte];
    }
    std::memcpy(f.tournament, src->mCurrentTournament, sizeof f.tournament);
    std::memcpy(f.userStats, src->mUserStats, sizeof f.userStats);
    std::memcpy(&f.rankingLead, src->mTourRankingInfo, 4);
    std::memcpy(f.rankingValues, src->mTourRankingInfo + kRankingValues, sizeof f.rankingValues);
    // With these the copy has covered the first 716 + 178 = 894 bytes of the ranking data; the
    // rest is not kept in the fantasy area.
    std::memcpy(f.rankingBytes, src->mTourRankingInfo + kRankingBytes, sizeof f.rankingBytes);
    f.objectiveFlags = src->mVKAObjectiveFlags;
    f.welcomePopup = src->mVisitedVantuWelcomePopup;
}

// The reverse of CopyToVantuFantasyData, and the two must be changed together. Whatever the
// fantasy area does not hold, such as the other 57 events, the guests and the tour level, keeps
// the destination's values.
void SeasonInfo::CopyFromVantuFantasyData(SeasonInfo& stored) {
    SeasonRecord* dst = mRecord;
    const SeasonRecord* src = stored.mRecord;
    if (!dst || !src) return;
    const VantuFantasyData_t& f = src->mVantuFantasyData;
    dst->mSeason = f.season;
    dst->mEventID = f.eventId;
    dst->mRound = f.round;
    for (int i = 0; i < 4; ++i) CopyEventWithoutPad(dst->mEventData[kFantasyEvents[i]], f.events[i]);
    for (int g = 0; g < SeasonRecord::kNumGolfers; ++g) {
        std::memcpy(dst->mSimCounts[g] + kSimCountsFantasyValue, &f.golfers[g].value, 4);
        dst->mSimCounts[g][kSimCountsFantasyByte] = f.golfers[g].byte;
    }
    std::memcpy(dst->mCurrentTournament, f.tournament, sizeof f.tournament);
    std::memcpy(dst->mUserStats, f.userStats, sizeof f.userStats);
    std::memcpy(dst->mTourRankingInfo, &f.rankingLead, 4);
    std::memcpy(dst->mTourRankingInfo + kRankingValues, f.rankingValues, sizeof f.rankingValues);
    std::memcpy(dst->mTourRankingInfo + kRankingBytes, f.rankingBytes, sizeof f.rankingBytes);
    dst->mVKAObjectiveFlags = f.objectiveFlags;
    dst->mVisitedVantuWelcomePopup = f.welcomePopup;
}

// Works through Rec(), so in the fantasy mode it resets the temporary profile's season and leaves
// the handle's own alone. The ranking data, event maximums, tour level, objectives and fantasy
// area are not touched.
void SeasonInfo::Clear() {
    SeasonRecord* r = Rec();
    r->mSeason = 0;
    // Not 0, which is a valid event index; -1 makes GetEventIDInitialized answer false.
    r->mEventID = -1;
    r->mRound = 0;
    r->mNumGuests = 0;
    for (int g = 0; g < SeasonRecord::kNumGuests; ++g) {
        std::memset(r->mGuestNames[g], 0, sizeof r->mGuestNames[g]);
        r->mGuestTimeStamps[g] = 0;
    }
    r->mBracket = 0;
    r->mWon6TimeMajor = 0;
    std::memset(r->mEventData, 0, sizeof r->mEventData);
    std::memset(r->mSimCounts, 0, sizeof r->mSimCounts);
    std::memset(r->mCurrentTournament, 0, sizeof r->mCurrentTournament);
    std::memset(r->mUserStats, 0, sizeof r->mUserStats);
    std::memset(r->mPreviousUserStats, 0, sizeof r->mPreviousUserStats);
}
