// The season record of a profile's tour career and its handle, `SeasonInfo`.
//
// While the driver manager reports the fantasy points-race mode, every accessor works on the season
// record of the first temporary profile instead of its own, so the fantasy season never disturbs the
// profile's real one; the fantasy area at the end of each record keeps a fantasy season between plays.
//
// Scalars are held in host order; the tour sub-records (event records, season counters, the current
// tournament, the statistics, the ranking data and the fantasy area) keep their big-endian file form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Endian.h"
#include "platform/base/Ptr32.h"

using GM_VKATourLevel_e = int32_t;
using GM_VKATourObjectiveFlags_e = uint32_t;

// The fantasy area: the season state of a points-race fantasy season, in file form.
struct VantuFantasyData_t {
    struct Golfer {
        bef32 value;  // the 32-bit value at byte 80 of the golfer's season counters
        uint8_t byte;  // the byte after it
        uint8_t pad[3];
    };
    bes32 season;               // 0
    bes32 eventId;              // 4
    bes32 round;                // 8
    uint8_t events[4][56];      // 12: the records of tour events 44, 46, 48 and 50
    Golfer golfers[178];        // 236
    uint8_t tournament[2852];   // 1,660
    uint8_t userStats[17];      // 4,512
    uint8_t pad4529[3];
    bes32 rankingLead;          // 4,532
    bef32 rankingValues[178];   // 4,536
    uint8_t rankingBytes[178];  // 5,248
    uint8_t pad5426[2];
    be32 objectiveFlags;        // 5,428
    uint8_t welcomePopup;       // 5,432
    uint8_t reserved[35];
};
static_assert(sizeof(VantuFantasyData_t) == 5468);
static_assert(offsetof(VantuFantasyData_t, golfers) == 236);
static_assert(offsetof(VantuFantasyData_t, tournament) == 1660);
static_assert(offsetof(VantuFantasyData_t, rankingLead) == 4532);
static_assert(offsetof(VantuFantasyData_t, objectiveFlags) == 5428);

struct SeasonRecord {
    static constexpr int kNumEvents = 61;
    static constexpr int kNumGolfers = 178;
    static constexpr int kNumGuests = 3;
    static constexpr int kNumObjectives = 30;
    static constexpr int kEventRecordSize = 56;
    static constexpr int kSimCountsSize = 96;
    static constexpr int kEntrantSize = 16;

    int32_t mSeason;                                        // 0
    int32_t mEventID;                                       // 4: -1 not chosen yet
    int32_t mRound;                                         // 8
    uint8_t mEventData[kNumEvents][kEventRecordSize];       // 12
    uint8_t mSimCounts[kNumGolfers][kSimCountsSize];        // 3,428
    uint8_t mCurrentTournament[2852];                       // 20,516: count, word, 178 entrants
    uint8_t mUserStats[18];                                 // 23,368
    uint8_t mPad23386[2];
    int32_t mNumGuests;                                     // 23,388
    char mGuestNames[kNumGuests][16];                       // 23,392
    uint64_t mGuestTimeStamps[kNumGuests];                  // 23,440
    int16_t mBracket;                                       // 23,464
    uint16_t mWon6TimeMajor;                                // 23,466
    uint8_t mPreviousUserStats[16];                         // 23,468
    uint8_t mTourRankingInfo[44328];                        // 23,484: lead word, 178 values, 178 bytes, ...
    uint16_t mMaximumUserEvents;                            // 67,812
    uint16_t mMaximumMajorEvents;                           // 67,814
    uint8_t mVantuCupEnabled;                               // 67,816
    uint8_t mUserSettingsChosen;                            // 67,817
    uint8_t mVisitedVantuWelcomePopup;                      // 67,818
    uint8_t mPad67819;
    int32_t mCurrentVKALevel;                               // 67,820
    uint32_t mVKAObjectiveFlags;                            // 67,824
    int32_t mVKAObjectiveData[kNumObjectives];              // 67,828
    VantuFantasyData_t mVantuFantasyData;                   // 67,948
};
static_assert(sizeof(SeasonRecord) == 73416);
static_assert(offsetof(SeasonRecord, mSimCounts) == 3428);
static_assert(offsetof(SeasonRecord, mCurrentTournament) == 20516);
static_assert(offsetof(SeasonRecord, mNumGuests) == 23388);
static_assert(offsetof(SeasonRecord, mGuestTimeStamps) == 23440);
static_assert(offsetof(SeasonRecord, mTourRankingInfo) == 23484);
static_assert(offsetof(SeasonRecord, mMaximumUserEvents) == 67812);
static_assert(offsetof(SeasonRecord, mCurrentVKALevel) == 67820);
static_assert(offsetof(SeasonRecord, mVantuFantasyData) == 67948);

// The handle a profile holds: a pointer to its season record.
class SeasonInfo {
public:
    SeasonRecord* Own() const { return mRecord; }
    void SetRecord(SeasonRecord* record) { mRecord = record; }

    int32_t GetSeason() const;
    void SetSeason(int season);
    void IncrementSeason();
    // The current event; 0 while none is chosen (-1).
    int32_t GetEventID() const;
    bool GetEventIDInitialized() const;
    void SetEventID(int event);
    int32_t GetRound() const;
    void SetRound(int round);
    void IncrementRound();
    // Record pointers; null for an index outside the count.
    uint8_t* GetEventData(long event) const;
    uint8_t* GetSimCounts(long golfer) const;
    void ClearSimCounts(long golfer);
    uint8_t* GetCurrentTournament() const;
    uint8_t* GetUserStats() const;
    uint8_t* GetPreviousUserStats() const;
    uint8_t* GetTourRankingInfo() const;
    int32_t GetNumGuests() const;
    void SetNumGuests(int count);
    char* GetGuestName(long guest) const;
    void SetGuestName(long guest, const char* name);
    void SetGuestTimeStamp(long guest, unsigned long long stamp);
    int16_t GetBracket() const;
    void SetBracket(short bracket);
    uint16_t GetWon6TimeMajor() const;
    void SetWon6TimeMajor(unsigned short value);
    uint16_t GetMaximumUserEvents() const;
    void SetMaximumUserEvents(unsigned short value);
    uint16_t GetMaximumMajorEvents() const;
    void SetMaximumMajorEvents(unsigned short value);
    void SetVantuCupEnabled(unsigned char on);
    bool GetVantuCupEnabled() const;
    uint8_t GetHaveUserSettingsBeenChosen() const;
    void SetHaveUserSettingsBeenChosen(unsigned char chosen);
    uint8_t GetVisitedVantuWelcomePopup() const;
    void SetVisitedVantuWelcomePopup(unsigned char visited);
    GM_VKATourLevel_e GetCurrentVKALevel() const;
    void SetCurrentVKALevel(GM_VKATourLevel_e level);
    void ClearVKAObjectives();
    void CompleteVKAObjective(GM_VKATourObjectiveFlags_e flag);
    bool IsVKAObjectiveComplete(GM_VKATourObjectiveFlags_e flag) const;
    int32_t GetDataForVKAObjective(GM_VKATourObjectiveFlags_e flag) const;
    void SetDataForVKAObjective(GM_VKATourObjectiveFlags_e flag, int value);
    void CopySeasonInfo(SeasonInfo& source);
    void CopyToVantuFantasyData(SeasonInfo& source);
    void CopyFromVantuFantasyData(SeasonInfo& stored);
    void Clear();

private:
    // The record an accessor works on: the first temporary profile's in the fantasy mode, else its own.
    SeasonRecord* Rec() const;

    ptr32<SeasonRecord> mRecord;
    [[maybe_unused]] uint32_t mReserved = 0;  // the handle keeps its 8 bytes
};
static_assert(sizeof(SeasonInfo) == 8);

// The index of an objective flag's progress value: one plus the position of its single set bit; -1 for
// any value that is not a single bit.
int32_t GM_VkaTourSim_GetObjectivesArrayIndexFromEnumeration(GM_VKATourObjectiveFlags_e flag);
