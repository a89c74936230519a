// One player profile (`UserInfo`): a base object of fixed fields and separately allocated blocks (custom
// swing, created golfer, logo, extended record with its tour, real-time award and sponsorship blocks).
//
// The records keep the byte layout of the profile image: every field sits at the offset the save file
// gives it, so the copies and resets work on byte ranges and the save image is written field by field
// (UserInfoImage.h). Scalars are held in host order; sub-records that other code uses in their file
// form (golfer record, created golfer, tour entrants, season counters, event records) keep their bytes.
// Pointer fields are 32-bit (`ptr32`) so that every record keeps its size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "career/SeasonInfo.h"
#include "core/HashString.h"
#include "createplayer/CrAPInfo.h"
#include "game/GolferStats.h"
#include "platform/base/Ptr32.h"
#include "shot/CustomSwingInfo.h"

using Golfer_t = int32_t;
using GM_CourseType_t = int32_t;
using STAT_e = int32_t;
using PlayerNumber_t = int32_t;

// Bits of `UserInfo::mUserFlags` (0-63; 32-63 in the second word).
enum UserFlag : int32_t {
    USERFLAG_CRAP_ITEM_INITIALISED = 2,
    USERFLAG_OLD_USER = 3,
    USERFLAG_MOVIE_FADE = 6,
    USERFLAG_TRIED_ON_ITEM = 8,
    USERFLAG_NO_CADDIE_TIPS = 9,
};
// Bit index into `mCaddieTipsGiven` (0-63).
using CaddieTip = int32_t;


// One of the player's created courses.
struct CreatedCourseInfo_t {
    uint8_t complete;     // 0
    char name[20];        // 1
    uint8_t logo;         // 21
    int8_t holes[18];     // 22: source hole per hole, -1 none
    int32_t words[18];    // 40: one word per hole
    uint8_t rest[64];     // 112: kept as they are
};
static_assert(sizeof(CreatedCourseInfo_t) == 176);
static_assert(offsetof(CreatedCourseInfo_t, words) == 40);

// Award records, kept in their file form until their owners give them fields.
struct VKAEventAwardInfo_t {
    uint8_t bytes[12];
};
struct AwardInfo_t {
    uint8_t bytes[4];
};
struct TrophyBallReplay_t {
    uint8_t bytes[8488];
};

struct SponsorshipInfo_t {
    uint8_t held;  // non-zero: the sponsorship is held
    uint8_t pad;
    int16_t sponsor;
};
static_assert(sizeof(SponsorshipInfo_t) == 4);

struct UserInfoSponsorships {
    static constexpr int kNumSponsorships = 25;
    SponsorshipInfo_t mSponsors[kNumSponsorships];
    int32_t mSponsorshipLevel;
};
static_assert(sizeof(UserInfoSponsorships) == 104);

// The tour awards and the season record.
struct UserInfoTourBlock {
    VKAEventAwardInfo_t mVKAEventAwards[61];
    AwardInfo_t mVKAGolferOfTheMonthAwards[12];
    AwardInfo_t mVKAMajorAwards[8];
    AwardInfo_t mVKACareerAwards[7];
    SeasonRecord mSeason;
};
static_assert(sizeof(UserInfoTourBlock) == 74256);
static_assert(offsetof(UserInfoTourBlock, mSeason) == 840);

// The real-time event awards: one 4-byte record per real-time event.
struct UserInfoRealTimeAwards {
    static constexpr int kNumRecords = 456;
    AwardInfo_t mAwards[kNumRecords];
    uint8_t mSpare[2];
};
static_assert(sizeof(UserInfoRealTimeAwards) == 1826);

struct UserInfoExtended {
    uint32_t mTotalEarned;                        // 0
    uint32_t mMoney;                              // 4
    int32_t mReserved8;                           // 8
    AwardInfo_t mTrophyBallAwards[39];            // 12
    TrophyBallReplay_t mTrophyBallReplays[5];     // 168
    uint32_t mCaddieTipsGiven[2];                 // 42,608
    char mUserName[32];                           // 42,616
    char mTeamName[32];                           // 42,648
    uint32_t mUnlocks[4];                         // 42,680: bit g golfer g, bit 61 + c course c
    int32_t mTourCardLevel;                       // 42,696
    ptr32<UserInfoTourBlock> mTourBlock;          // 42,700
    ptr32<UserInfoRealTimeAwards> mRealTimeEventAwards;  // 42,704
    int32_t mDifficultyData[47];                  // 42,708
    ptr32<UserInfoSponsorships> mSponsorships;    // 42,896
    uint8_t mConfidence[39996];                   // 42,900: the confidence history (Confidence)
};
static_assert(sizeof(UserInfoExtended) == 82896);
static_assert(offsetof(UserInfoExtended, mTrophyBallReplays) == 168);
static_assert(offsetof(UserInfoExtended, mCaddieTipsGiven) == 42608);
static_assert(offsetof(UserInfoExtended, mUserName) == 42616);
static_assert(offsetof(UserInfoExtended, mUnlocks) == 42680);
static_assert(offsetof(UserInfoExtended, mTourBlock) == 42700);
static_assert(offsetof(UserInfoExtended, mRealTimeEventAwards) == 42704);
static_assert(offsetof(UserInfoExtended, mSponsorships) == 42896);
static_assert(offsetof(UserInfoExtended, mConfidence) == 42900);

// A pending reward sponsorship, written into the next fully reset profile.
struct RewardSponsorship_t {
    uint8_t pending;
    uint8_t pad;
    int16_t sponsor;
};

class UserInfo {
public:
    static constexpr int kMaxTokens = 512;
    static constexpr int kNumTokenKinds = 16;
    static constexpr int kUnlockBits = 128;
    static constexpr int kNumKorvoTrophies = 86;
    static constexpr int kNumBossTrophies = 14;
    static constexpr int kNumCreatedCourses = 3;
    static constexpr int kNumDevPoints = 6;
    static constexpr int kNumStats = 12;

    // Clears the names of the golfer record and the equipment names; user number and own slot = index,
    // team member index 0, golfer type 65, style 0, not temporary.
    explicit UserInfo(int32_t index = 0);

    // ---- the record (Algorithms of the profile reset and copy) ----
    void ResetUserInfo(long userNumber, unsigned char full);
    void ResetGolferData();
    void CopyUserInfo(UserInfo& source, unsigned char baseOnly);
    void CopyUserInfo(UserInfo* source, unsigned char baseOnly);
    void InitCrAPInfo();
    void InitCrAPItemBitArrays();

    // ---- money ----
    void AddUserMoney(unsigned long amount);
    void DeductUserMoney(unsigned long amount);
    uint32_t GetUserMoney();

    // ---- clubs (bit `club` of the golfer record's club mask) ----
    bool AddClub(long club);
    bool RemoveClub(long club);
    bool HasClub(long club) const;

    // ---- names ----
    char* GetUserName();
    void SetUserName(const char* name);
    char* GetTeamName();
    void SetTeamName(const char* name);
    void SetPersonaName(const char* name);
    char* GetPersonaNamePtr(unsigned char forceCreated);

    // ---- golfer identity ----
    int32_t GetGolferType() const;
    bool IsCharacterLicensedOrFantasy() const;
    uint8_t GetWhichGolferStyle() const { return mGolferStyle; }

    // ---- attributes and tokens ----
    int32_t GetTotalStatDisplayValue(STAT_e stat) const;
    void ClampStats();
    bool AreDevPointsTypeUseful(int type) const;
    static int GetAssociatedDevPtType(int stat);
    int AddNewToken(int kind, int asset);
    void RemoveAndDestroyTokensOnAsset(int asset);
    void GetAssetTokenReport(int asset, int* counts) const;
    void UpdateAssetBasedModLevels();

    // ---- unlocks ----
    bool UnlockCourse(GM_CourseType_t course);
    bool IsGolferAvailable(Golfer_t golfer) const;

    // ---- awards and records: pointers into the profile, null for an index outside the count ----
    VKAEventAwardInfo_t* GetVKAEventAwardInfo(unsigned long event);
    AwardInfo_t* GetVKAGolferOfTheMonthAwardInfo(unsigned long month);
    AwardInfo_t* GetVKAMajorAwardInfo(unsigned long major);
    AwardInfo_t* GetVKACareerAwardInfo(unsigned int award);
    AwardInfo_t* GetRealTimeEventAwardInfo(unsigned long event);
    AwardInfo_t* GetTrophyBallAwardInfo(unsigned long ball);
    TrophyBallReplay_t* GetTrophyBallReplay(unsigned long replay);
    CreatedCourseInfo_t* GetCreatedCourseInfo(unsigned long course);
    SponsorshipInfo_t* GetSponsorshipInfo(unsigned long sponsor);
    int32_t* GetKorvoChallengeData() { return &mKorvoChallengeData; }
    int32_t GetKorvoTrophy(int event) const;
    int32_t GetNumberKorvoChallengeBossTrophiesWon() const;
    int32_t GetSponsorshipLevel() const;
    void IncSponsorshipLevel(long amount);
    static void SetupRewardSponsorship(short sponsor);
    static int16_t GetRewardSponsorshipSponsor() { return mRewardSponsorship.sponsor; }
    static void SetOldUserLoaded(unsigned char loaded) { mOldUserLoaded = loaded; }

    // ---- statistics and history ----
    void IncShotTypeTotal(unsigned long type, long amount);
    int32_t GetShotTypeTotal(unsigned long type) const;
    void SetPar5EagleStat(long table, long index, long value);
    int32_t GetPar5EagleStat(long table, long index) const;
    void SetLast10HandicapDifferentials(unsigned long index, short value);
    int16_t GetLast10HandicapDifferentials(unsigned long index) const;
    void SetCaddieTipGiven(CaddieTip tip, unsigned char given);
    bool IsCaddieTipGiven(CaddieTip tip) const;
    void SetUserFlag(UserFlag flag, unsigned char on);
    bool GetUserFlag(UserFlag flag) const;

    // ---- other ----
    CrAPInfo_t* GetCrAPInfo() const { return mCrAPInfo; }
    CrASInfo_tS* GetCrASInfo() const { return mCrASInfo; }
    UserInfoExtended* GetExtended() const { return mExtended; }
    SeasonInfo* GetSeasonInfo() const { return mSeasonInfo; }
    bool OwnsMidRoundSave() const;
    void MoveVantuFantasyDataToTempUserInfoOne();
    void StoreVantuFantasyDataFromTempUserInfoOne();

    // Unlock bits of the profile (0-127); a bit outside is refused (false, unchanged).
    bool SetUnlockBit(int bit, bool on);
    bool TestUnlockBit(int bit) const;

    static RewardSponsorship_t mRewardSponsorship;
    static uint8_t mOldUserLoaded;

    // ---- the base object, in the image's order (offsets in the comments) ----
    int32_t mUserNumber;        // 0
    int32_t mTeamMemberIndex;   // 4
    uint8_t mValid;             // 8
    uint8_t mPresent;           // 9
    uint8_t mIsTemp;            // 10
    uint8_t mIsGuest;           // 11
    int32_t mReserved12;        // 12
    int32_t mReserved16[2];     // 16: cleared and copied with the fields up to the voice pitch
    ptr32<CrASInfo_tS> mCrASInfo;  // 24
    ptr32<CrAPInfo_t> mCrAPInfo;  // 28
    uint32_t mUserFlags[2];     // 32
    uint64_t mCreationDate;     // 40: seconds, from CalDate_SetMDYHMS
    int16_t mVoice;             // 48
    uint8_t mPad50[2];
    float mVoicePitch;          // 52
    uint32_t mBaseEarnings;     // 56
    int32_t mReserved60;        // 60
    int32_t mUserRecordStats[14];  // 64
    int16_t mHandicap;             // 120
    int16_t mLast10HandicapDifferentials[10];  // 122
    uint8_t mPad142[2];
    int32_t mShotTypeTotals[7];    // 144
    uint8_t mPar5EagleFlags[65];   // 172
    uint8_t mPad237[3];
    int32_t mPar5EagleCounts[65];  // 240
    uint8_t mBlingBoost;           // 500
    int8_t mBlingCounter;          // 501
    uint8_t mPad502[2];
    CreatedCourseInfo_t mCreatedCourses[kNumCreatedCourses];  // 504
    GolferData_t mGolferData;      // 1,032: the created golfer in the roster's record form
    uint8_t mGolferDataExtra[3];   // 1,528: the third byte is the created-golfer byte of the style
    uint8_t mPad1531[5];
    HashString mEquipmentNames[6];  // 1,536
    int8_t mBallIndex;              // 1,632: -1 none
    uint8_t mBallStyle;             // 1,633
    uint8_t mBallStripeColours[4][3];  // 1,634
    uint8_t mReserved1646[4];
    uint8_t characterChanged;       // 1,650: the player's character is to be built again
    uint8_t mReserved1651[29];
    uint16_t mDevPoints[kNumDevPoints];  // 1,680
    int8_t mStatDisplay[kNumStats];      // 1,692
    int16_t mNumTokens;                  // 1,704
    int16_t mTokenAssets[kMaxTokens];    // 1,706
    int8_t mTokenKinds[kMaxTokens];      // 2,730
    uint8_t mSwitchSticksChoice1;        // 3,242
    uint8_t mSwitchSticksChoice2;        // 3,243
    int32_t mSwingMechanic;              // 3,244
    int32_t mPuttMechanic;               // 3,248
    int32_t mReserved3252;               // 3,252
    int32_t mGolferType;                 // 3,256
    uint8_t mGolferStyle;                // 3,260
    uint8_t mPad3261[3];
    ptr32<UserInfoExtended> mExtended;   // 3,264
    int32_t mKorvoChallengeData;         // 3,268
    int32_t mKorvoTrophies[kNumKorvoTrophies];  // 3,272
    uint8_t mBossTrophies[kNumBossTrophies][4];  // 3,616: the flag in the first byte of each cell
    ptr32<SeasonInfo> mSeasonInfo;       // 3,672
    int32_t mOwnSlotIndex;               // 3,676
    uint8_t mReserved3680[784];          // 3,680
};

// The base object keeps the image's size and offsets.
static_assert(sizeof(UserInfo) == 4464);
static_assert(offsetof(UserInfo, mReserved16) == 16);
static_assert(offsetof(UserInfo, mCrASInfo) == 24);
static_assert(offsetof(UserInfo, mCrAPInfo) == 28);
static_assert(offsetof(UserInfo, mCreationDate) == 40);
static_assert(offsetof(UserInfo, mVoicePitch) == 52);
static_assert(offsetof(UserInfo, mBaseEarnings) == 56);
static_assert(offsetof(UserInfo, mHandicap) == 120);
static_assert(offsetof(UserInfo, mShotTypeTotals) == 144);
static_assert(offsetof(UserInfo, mPar5EagleCounts) == 240);
static_assert(offsetof(UserInfo, mCreatedCourses) == 504);
static_assert(offsetof(UserInfo, mGolferData) == 1032);
static_assert(offsetof(UserInfo, mEquipmentNames) == 1536);
static_assert(offsetof(UserInfo, mBallIndex) == 1632);
static_assert(offsetof(UserInfo, mDevPoints) == 1680);
static_assert(offsetof(UserInfo, mNumTokens) == 1704);
static_assert(offsetof(UserInfo, mTokenKinds) == 2730);
static_assert(offsetof(UserInfo, mSwingMechanic) == 3244);
static_assert(offsetof(UserInfo, mGolferType) == 3256);
static_assert(offsetof(UserInfo, mExtended) == 3264);
static_assert(offsetof(UserInfo, mKorvoChallengeData) == 3268);
static_assert(offsetof(UserInfo, mKorvoTrophies) == 3272);
static_assert(offsetof(UserInfo, mBossTrophies) == 3616);
static_assert(offsetof(UserInfo, mSeasonInfo) == 3672);
static_assert(offsetof(UserInfo, mOwnSlotIndex) == 3676);

// The default user name: the "UI_User" text with "<#>" replaced by the number, bounded to 32 bytes.
void UserInfo_MakeDefaultUserName(char (&name)[32], long number);

// The active profile of the slot bound to the player number; null when no slot carries it.
UserInfo* GetUserInfo(unsigned char playerNumber);
UserInfo* GetCurrentUserInfo();
UserInfo* GetTeamUserInfo(unsigned char playerNumber, int teamIndex);
bool IsAnyUserProfileLoaded();
int SwapPlayerToActiveUserInfoSlot(int32_t slot, int teamIndex);
