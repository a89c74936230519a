// The career records screens: "mtpr" the career résumé, "mtur" the profile's round records and "mtar" the
// all-time record tables of each course. All three only read the profile and the career data when they
// open; the résumé, left after a career round, hands over to the next career game.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"
#include "ui/ZifSubscriberVariable.h"

class UserInfo;

// The handicap text of a handicap value: none (37) is the localised "not available" text, a negative
// handicap is written "+N", any other as its number. Written into out (size bytes, bounded).
void MyTour_HandicapText(int16_t handicap, char* out, uint32_t size);
// A longest drive (yards) and a longest putt (feet) as shown in the current units.
int32_t MyTour_DriveDistance(int32_t yards);
int32_t MyTour_PuttDistance(int32_t feet);

class UIMyTour_Resume : public ZifScreenSubscriber {
public:
    static constexpr int32_t kTrophyTotal = 444;
    static constexpr int32_t kCourseTotal = 555;
    static constexpr int32_t kStartingGolfers = 42;

    UIMyTour_Resume();
    uint32_t GetSignature() override { return ZifSignature("mtpr"); }
    void Init();
    void Show() override;
    // TRIANGLE leaves (and, after a career round, starts the next career game); every button is consumed.
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 2; }

    const char* mTeamName = "";  // "mtpn"
    int32_t mCareerEarnings = 0;  // "mtcre"
    int32_t mTourWinnings = 0;    // "trern"
    int32_t mTourEventsWon = 0;   // "vktrwn"
    int32_t mTourAwardsWon = 0;   // "vkatrw"
    int32_t mRealTimeWon = 0;     // "rtew"
    int32_t mTrophyBalls = 0;     // "trpyb"
    int32_t mChallengeBalls = 0;  // "trkkv"
    int32_t mTrophyTotal = 0;     // "ttrpyb"
    int32_t mPar5Eagles = 0;      // "preag"
    int32_t mGolfersUnlocked = 0;  // "gfunlk"
    int32_t mCoursesAvailable = 0;  // "crmbr"
    int32_t mCourseTotal = 0;     // "cmpcrs"
    int32_t mProShopItems = 0;    // "proshp"
    int32_t mAllTimeRecords = 0;  // "altmr"
    const char* mHandicap = nullptr;  // "hdc"
    uint32_t mScoringAverage = 0;  // "scrav"
    uint32_t mBestRound = 0;       // "bstrnd"
    int32_t mHolesInOne = 0;       // "hlson"
    int32_t mLongestDrive = 0;     // "lngdrv"
    int32_t mLongestPutt = 0;      // "lgpt"
    int32_t mSponsorships = 0;     // "spnsr"
    const char* mRanking = nullptr;  // "rnk"
    int32_t mBossTrophies = 0;     // "kccurt"
    uint8_t mReturnToCareer = 0;   // set when the résumé opens after a career round
};
extern UIMyTour_Resume gUIMyTour_Resume;
extern ValueType gFlashAccessibleVariables_UIMyTour_Resume[24];

class UIMyTour_UserRecords : public ZifScreenSubscriber {
public:
    UIMyTour_UserRecords();
    uint32_t GetSignature() override { return ZifSignature("mtur"); }
    void Init();
    void Show() override;
    // Fills every field from the profile in user slot 0 and its team record, without opening.
    void Fill();
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 2; }

    uint32_t mRounds = 0;                 // "totr"
    ZifStaticCharBuffer<8> mAverageScore;  // "avgs"
    ZifStaticCharBuffer<8> mAveragePutts;  // "avgp"
    uint32_t mDriveAverage = 0;           // "drva"
    uint32_t mLongestDrive = 0;           // "lngd"
    uint32_t mDrivingAccuracy = 0;        // "dacc"
    uint32_t mGreensPercent = 0;          // "gpct"
    uint32_t mLongestPutt = 0;            // "lput"
    uint32_t mShotTypes[7] = {};          // "hio" .. "dbgy"
    const char* mHandicap = nullptr;      // "hndc"
};
extern UIMyTour_UserRecords gUIMyTour_UserRecords;
extern ValueType gFlashAccessibleVariables_UIMyTour_UserRecords[16];

extern char gMyTour_AllTimeRecords_PlayerName[5][16];
extern char gMyTour_AllTimeRecords_Stats[5][16];
extern char gMyTour_AllTimeRecords_CourseName[256];

class UIMyTour_AllTimeRecords : public ZifScreenSubscriber {
public:
    static constexpr int32_t kKinds = 8;
    static constexpr int32_t kPlaces = 5;
    // The category line's top, in movie units: the pointer at or below it points at the record-kind row.
    static constexpr float kCategoryLine = 145.0f;

    UIMyTour_AllTimeRecords();
    uint32_t GetSignature() override { return ZifSignature("mtar"); }
    void Init();
    void Show() override;
    void OnShow() override;
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    int32_t LocalCurrentMenuItemHandleMouseInput(float x, float y) override;
    // The value text of place 0-4 of the current record kind.
    void MakeStat(int32_t place);
    // Makes the course current and fills the five places, the course text and the kind text.
    void Refresh();
    // Focus 0 highlights the course row, 1 the record-kind row.
    void ShowFocus();

    int32_t mFocus = 0;
    int32_t mCourse = 0;
    int32_t mKind = 0;
    const char* mNames[kPlaces] = {};   // "n1" .. "n5"
    const char* mValues[kPlaces] = {};  // "s1" .. "s5"
    const char* mCourseText = nullptr;  // "cs"
    const char* mKindText = nullptr;    // "ct"
};
extern UIMyTour_AllTimeRecords gUIMyTour_AllTimeRecords;
extern ValueType gFlashAccessibleVariables_UIMyTour_AllTimeRecords[12];
