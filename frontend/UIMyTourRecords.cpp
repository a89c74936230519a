/*
 * Gathers career figures from the profile, the season data and the record tables into plain fields
 * that the front-end movie knows by short names. The constructor of a global screen object binds
 * those names to the addresses of its fields in a table, Init hands the table and its row count to
 * the base class, and Show fills the fields before the base Show opens the screen. The all-time
 * screen also refills its fields on a left or right step and then calls the movie's FillData. The
 * résumé and the round records format their handicap into one shared text buffer, so that text
 * belongs to whichever screen filled it last.
 */
#include "frontend/UIMyTourRecords.h"

#include <cstdio>

#include "audio/Gaud.h"
#include "career/GameModeDriver.h"
#include "career/HighScoreRecords.h"
#include "career/SeasonInfo.h"
#include "career/UnlockInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourSim.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/GameExits.h"
#include "frontend/UIMainMenu.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GolferStats.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "ui/UIHelpers.h"
#include "ui/UI_ComponentManager.h"

// The sizes of these three tables must agree with the rows written by the constructors and with
// the mStaticCount values set in the Init methods: 24, 16 and 12.
ValueType gFlashAccessibleVariables_UIMyTour_Resume[24];
ValueType gFlashAccessibleVariables_UIMyTour_UserRecords[16];
ValueType gFlashAccessibleVariables_UIMyTour_AllTimeRecords[12];

// Storage behind the mNames, mValues and mCourseText pointers of the all-time screen. A name or
// value has room for 15 characters and its terminator.
char gMyTour_AllTimeRecords_PlayerName[5][16];
char gMyTour_AllTimeRecords_Stats[5][16];
char gMyTour_AllTimeRecords_CourseName[256];

namespace {
// The input handlers compare a button value for equality, so two of these bits arriving together
// match no case.
constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8, kTriangle = 16, kPointerSelect = 2048;
constexpr int16_t kNoHandicap = 37;
constexpr int32_t kTourSimUser = 174;
constexpr int32_t kScoringAverageStat = 14;

// The profile's round statistics, by index.
enum RecordStat : int32_t {
    kStrokeRounds = 0,
    kStrokes = 1,
    kRoundsPlayed = 2,
    kPuttedHoles = 3,
    kPutts = 4,
    kDrives = 5,
    kDriveYards = 6,
    kFairwayChances = 7,
    kFairwaysHit = 8,
    kGreenChances = 9,
    kGreensHit = 10,
    kLongestDrive = 11,
    kLongestPutt = 12,
    // Fill copies indexes 0 to 13 into a local array of 14, so a statistic added after this one
    // needs both that array and its loop enlarged.
    kBestRound = 13,
};

bool Metric() { return gg.options.metric != 0; }

// An integer ratio with a zero divisor answering 0.
uint32_t Ratio(int64_t numerator, int64_t denominator) {
    // The division is done in float before the conversion to an unsigned number, so the numerator
    // and denominator should not be negative.
    return denominator == 0 ? 0u : F2U32(static_cast<float>(numerator) / static_cast<float>(denominator));
}

// "%.1f" of a ratio (0.0 for a zero divisor) with the language's decimal separator.
void Average(IZifStaticCharBuffer& out, int64_t numerator, int64_t denominator) {
    // For example, 217 strokes over 3 rounds is 72.33 and becomes "72.3", after which the
    // separator is adapted to the language.
    const float v = denominator == 0 ? 0.0f : static_cast<float>(numerator) / static_cast<float>(denominator);
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
    // The precision cuts the text to the destination's size less the terminator, which is 7
    // characters for the 8-byte buffers used here.
    std::snprintf(out.GetBuffer(), static_cast<size_t>(out.GetBufSize()), "%.*s", out.GetBufSize() - 1, text);
    Locale_FormatNumberSeparators(out.GetBuffer(), 1);
}

void PlayUISound(int32_t id) { Gaud_PlayUISound(id); }
}  // namespace

void MyTour_HandicapText(int16_t handicap, char* out, uint32_t size) {
    // Size 0 has to be refused because size - 1 below would wrap round and the precision would no
    // longer limit the text.
    if (out == nullptr || size == 0) return;
    if (handicap == kNoHandicap)
        std::snprintf(out, size, "%.*s", static_cast<int>(size - 1), Locale_GetString("UI_NA"));
    else if (handicap < 0)
        std::snprintf(out, size, "+%d", -static_cast<int>(handicap));
    else
        std::snprintf(out, size, "%d", static_cast<int>(handicap));
}

int32_t MyTour_DriveDistance(int32_t yards) {
    // In metric units 250 yards becomes 0.9144 * 250 = 228.6 metres before the conversion to a
    // whole number.
    return Metric() ? static_cast<int32_t>(F2U32(0.9144f * static_cast<float>(yards))) : yards;
}

int32_t MyTour_PuttDistance(int32_t feet) {
    // Feet are first turned into yards, so a 30-foot putt is 10 yards and then 9.144 metres before
    // the conversion to a whole number.
    return Metric() ? static_cast<int32_t>(F2U32(0.9144f * (static_cast<float>(feet) / 3.0f))) : feet;
}

// ---- the résumé ------------------------------------------------------------------------------------------

UIMyTour_Resume::UIMyTour_Resume() {
    // The table holds addresses of one object's fields. A second instance must not fill it, or the
    // movie's names would point at the wrong object.
    if (this != &gUIMyTour_Resume) return;
    ValueType* t = gFlashAccessibleVariables_UIMyTour_Resume;
    int n = 0;
    // These three helpers append at row n without a bounds check, and each one's type tag must
    // match the field it is given. The 24 calls below fill the table exactly, so a new variable
    // needs a larger table and a larger mStaticCount.
    auto i32 = [&](const char* name, int32_t* v) { t[n++] = ValueType{name, v, kZifVarInt32, {}, {}, 1}; };
    auto u32 = [&](const char* name, uint32_t* v) { t[n++] = ValueType{name, v, kZifVarUInt32, {}, {}, 1}; };
    auto txt = [&](const char* name, const char** v) { t[n++] = ValueType{name, v, kZifVarTextPointer, {}, {}, 1}; };
    txt("mtpn", &mTeamName);
    i32("mtcre", &mCareerEarnings);
    i32("trern", &mTourWinnings);
    i32("vktrwn", &mTourEventsWon);
    i32("vkatrw", &mTourAwardsWon);
    i32("rtew", &mRealTimeWon);
    i32("trpyb", &mTrophyBalls);
    i32("trkkv", &mChallengeBalls);
    i32("ttrpyb", &mTrophyTotal);
    i32("preag", &mPar5Eagles);
    i32("gfunlk", &mGolfersUnlocked);
    i32("crmbr", &mCoursesAvailable);
    i32("cmpcrs", &mCourseTotal);
    i32("proshp", &mProShopItems);
    i32("altmr", &mAllTimeRecords);
    txt("hdc", &mHandicap);
    u32("scrav", &mScoringAverage);
    u32("bstrnd", &mBestRound);
    i32("hlson", &mHolesInOne);
    i32("lngdrv", &mLongestDrive);
    i32("lgpt", &mLongestPutt);
    i32("spnsr", &mSponsorships);
    txt("rnk", &mRanking);
    i32("kccurt", &mBossTrophies);
}

void UIMyTour_Resume::Init() {
    if (this == &gUIMyTour_Resume) {
        mStaticTable = gFlashAccessibleVariables_UIMyTour_Resume;
        mStaticCount = 24;
    }
    ZifScreenSubscriber::Init();
}

void UIMyTour_Resume::Show() {
    UserInfo* u = USERMgr()->GetCurrentUserInfo();
    // Returning before the base Show keeps the screen closed, and the fields keep their earlier
    // values.
    if (u == nullptr) {
        Diag_Printf("résumé: no current profile; the screen does not open");
        return;
    }
    // The four outputs are all int32_t pointers, so the compiler would not notice two of them
    // being swapped.
    GM_vGetResumeInfo(*u, &mTourEventsWon, &mProShopItems, &mRealTimeWon, &mSponsorships);
    GM_GetNumVKAAwardsForResume(&mTourAwardsWon, nullptr);

    UserInfoExtended* ext = u->GetExtended();
    mTeamName = u->GetTeamName();
    mCareerEarnings = ext != nullptr ? static_cast<int32_t>(ext->mTotalEarned) : 0;
    // The winnings come from user slot 0's season, not from the current profile. Starting at 0
    // covers a missing user, season, own record or set of counts. The cast relies on the sim
    // counts having the GM_Vka_StatCounts layout.
    mTourWinnings = 0;
    if (UserInfo* first = USERMgr()->GetUserInfo(0))
        if (SeasonInfo* season = first->GetSeasonInfo(); season != nullptr && season->Own() != nullptr)
            if (auto* counts = reinterpret_cast<GM_Vka_StatCounts*>(season->GetSimCounts(kTourSimUser)))
                mTourWinnings = static_cast<int32_t>(counts->seasonWinnings.get());

    mTrophyBalls = mChallengeBalls = 0;
    // Balls 0 to 22 count as trophy balls and 23 to 38 as challenge balls. An award counts when
    // its first byte is exactly 1.
    for (unsigned long ball = 0; ball < 39; ++ball) {
        const AwardInfo_t* a = u->GetTrophyBallAwardInfo(ball);
        if (a == nullptr || a->bytes[0] != 1) continue;
        if (ball < 23) ++mTrophyBalls;
        else ++mChallengeBalls;
    }
    mTrophyTotal = kTrophyTotal;
    mPar5Eagles = GM_vGetTotalPar5CourseAwards(*u);

    // Golfers 34 to 39 are never counted.
    int32_t golfers = 0;
    // A golfer adds to the count when GetGolferAvailable denies him but the profile holds his
    // unlock bit. The fixed 42 is added afterwards, so three such golfers show as 45.
    for (int32_t g = 0; g <= 60; ++g) {
        if (g >= 34 && g <= 39) continue;
        if (!GolferStats::GetGolferAvailable(g) && u->TestUnlockBit(g)) ++golfers;
    }
    mGolfersUnlocked = kStartingGolfers + golfers;

    int32_t courses = 0;
    // Counts the courses on the locked list that this profile has opened. A negative entry is
    // skipped because it would test a bit below the first course bit.
    for (int32_t i = 0; i < CourseTable::numLockedCourses(); ++i) {
        const int32_t c = CourseTable::FE_LockedCourses(i);
        if (c >= 0 && u->TestUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + c)) ++courses;
    }
    // Courses that are not on the locked list are available to everyone. With 20 real courses, 6
    // of them on the list and 2 of those opened, the result is 2 + 20 - 6 = 16.
    mCoursesAvailable = courses + CourseTable::numRealCourses() - CourseTable::numLockedCourses();
    mCourseTotal = kCourseTotal;
    mAllTimeRecords = GM_vGetAllTimeRecordsHeld(u);

    // The field keeps a pointer into the shared buffer, not a copy, so the text must be formatted
    // again whenever this screen opens.
    MyTour_HandicapText(u->mHandicap, gHandicapTemporaryStringBuffer_UIHelpers, kUIHandicapStringBufferSize);
    mHandicap = gHandicapTemporaryStringBuffer_UIHelpers;
    mBestRound = static_cast<uint32_t>(u->mUserRecordStats[kBestRound]);
    mHolesInOne = u->GetShotTypeTotal(0);
    mLongestDrive = MyTour_DriveDistance(u->mUserRecordStats[kLongestDrive]);
    mLongestPutt = MyTour_PuttDistance(u->mUserRecordStats[kLongestPutt]);
    mBossTrophies = u->GetNumberKorvoChallengeBossTrophiesWon();

    // If the tour driver cannot be created, the scoring average stays as it was, which is 0 before
    // the first successful read.
    if (GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR)) {
        mScoringAverage = F2U32(GM_VkaTourSim_GetStatValueFromGolferID(0, kTourSimUser, kScoringAverageStat));
        GMDriverMgr()->Init();
    }

    static const char* const kRankings[5] = {"UI_RankingDescr_01", "UI_RankingDescr_02", "UI_RankingDescr_03",
                                             "UI_RankingDescr_04", "UI_RankingDescr_05"};
    // Levels 1 to 5 pick entries 0 to 4, so level 3 gives "UI_RankingDescr_03". Any other level,
    // including the 0 used without extended data, leaves mRanking unchanged.
    const int32_t level = ext != nullptr ? ext->mTourCardLevel : 0;
    if (level >= 1 && level <= 5) mRanking = Locale_GetString(kRankings[level - 1]);

    ZifScreenSubscriber::Show();
}

int32_t UIMyTour_Resume::HandleInput(int32_t button) {
    if (button != kTriangle) return 0;
    Hide();
    // The flag works once: it is cleared before the next career game is launched, so a later
    // ordinary visit to the résumé just closes.
    if (mReturnToCareer != 0) {
        mReturnToCareer = 0;
        GM_SetModeType(static_cast<GM_ModeType_t>(28));
        GameMgr()->SetSplitScreen(0);
        GMDriverMgr()->CreateGameModeDriver(static_cast<GM_DriverType_t>(5));
        FE_TakeActiveController();
        UI_ComponentManager::ShowLoadingScreen(-1);
    }
    return 0;
}

// ---- the round records -----------------------------------------------------------------------------------

UIMyTour_UserRecords::UIMyTour_UserRecords() {
    if (this != &gUIMyTour_UserRecords) return;
    ValueType* t = gFlashAccessibleVariables_UIMyTour_UserRecords;
    t[0] = ValueType{"totr", &mRounds, kZifVarUInt32, {}, {}, 1};
    t[1] = ValueType{"avgs", &mAverageScore, kZifVarCharBuffer, {}, {}, 1};
    t[2] = ValueType{"avgp", &mAveragePutts, kZifVarCharBuffer, {}, {}, 1};
    t[3] = ValueType{"drva", &mDriveAverage, kZifVarUInt32, {}, {}, 1};
    t[4] = ValueType{"lngd", &mLongestDrive, kZifVarUInt32, {}, {}, 1};
    t[5] = ValueType{"dacc", &mDrivingAccuracy, kZifVarUInt32, {}, {}, 1};
    t[6] = ValueType{"gpct", &mGreensPercent, kZifVarUInt32, {}, {}, 1};
    t[7] = ValueType{"lput", &mLongestPutt, kZifVarUInt32, {}, {}, 1};
    static const char* const kShotTypes[7] = {"hio", "dble", "eag", "bird", "pars", "bogy", "dbgy"};
    // Rows 8 to 14 hold the shot counters. The position of a name here is also the index Fill
    // passes to GetShotTypeTotal, so the two orders must stay the same.
    for (int i = 0; i < 7; ++i) t[8 + i] = ValueType{kShotTypes[i], &mShotTypes[i], kZifVarUInt32, {}, {}, 1};
    t[15] = ValueType{"hndc", &mHandicap, kZifVarTextPointer, {}, {}, 1};
}

void UIMyTour_UserRecords::Init() {
    if (this == &gUIMyTour_UserRecords) {
        mStaticTable = gFlashAccessibleVariables_UIMyTour_UserRecords;
        mStaticCount = 16;
    }
    ZifScreenSubscriber::Init();
}

void UIMyTour_UserRecords::Fill() {
    // Clearing first keeps an earlier profile's figures from staying on screen when no valid team
    // record is found.
    mRounds = mDriveAverage = mLongestDrive = mDrivingAccuracy = mGreensPercent = mLongestPutt = 0;
    for (uint32_t& v : mShotTypes) v = 0;
    UserInfo* u0 = USERMgr()->GetUserInfo(0);
    // The statistics come from the team record that carries slot 0's user name, while the handicap
    // further down is read from slot 0 itself.
    const UserInfo* r = u0 != nullptr ? USERMgr()->GetTeamUserInfoByProfileName(u0->GetUserName(), 0) : nullptr;
    const bool valid = r != nullptr && r->mValid != 0;
    // Without a team record every total and divisor is 0.
    int32_t s[14] = {};
    if (valid) {
        for (int i = 0; i < 14; ++i) s[i] = r->mUserRecordStats[i];
        mRounds = static_cast<uint32_t>(s[kRoundsPlayed]);
        mLongestDrive = static_cast<uint32_t>(MyTour_DriveDistance(s[kLongestDrive]));
        mLongestPutt = static_cast<uint32_t>(MyTour_PuttDistance(s[kLongestPutt]));
        for (unsigned long i = 0; i < 7; ++i) mShotTypes[i] = static_cast<uint32_t>(r->GetShotTypeTotal(i));
    }
    // Without a profile in slot 0 the value 37 is passed, which produces the "not available" text.
    MyTour_HandicapText(u0 != nullptr ? u0->mHandicap : kNoHandicap, gHandicapTemporaryStringBuffer_UIHelpers,
                        kUIHandicapStringBufferSize);
    mHandicap = gHandicapTemporaryStringBuffer_UIHelpers;
    Average(mAverageScore, s[kStrokes], mRounds);
    Average(mAveragePutts, s[kPutts], s[kPuttedHoles]);
    mDriveAverage = Ratio(s[kDriveYards], s[kDrives]);
    // The multiplication is done in 64 bits because 100 times a large count could overflow 32
    // bits. For example, 7 fairways hit out of 14 gives 700 / 14 = 50 percent.
    mDrivingAccuracy = Ratio(int64_t{100} * s[kFairwaysHit], s[kFairwayChances]);
    mGreensPercent = Ratio(int64_t{100} * s[kGreensHit], s[kGreenChances]);
}

void UIMyTour_UserRecords::Show() {
    // The help text put up here is taken down again by the TRIANGLE branch of HandleInput, so a
    // new way of closing the screen must clear it too.
    gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", "tBck");
    Fill();
    ZifScreenSubscriber::Show();
}

int32_t UIMyTour_UserRecords::HandleInput(int32_t button) {
    if (button == kTriangle) {
        PlayUISound(1);
        gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", "tBck");
        Hide();
    }
    return 0;
}

// ---- the all-time records --------------------------------------------------------------------------------

UIMyTour_AllTimeRecords::UIMyTour_AllTimeRecords() {
    // Until Init looks up the translation, this is the untranslated string key. It is set ahead of
    // the instance check, so any instance starts with it.
    mKindText = gMyTour_AllTimeRecords_RecordType[0];
    if (this != &gUIMyTour_AllTimeRecords) return;
    ValueType* t = gFlashAccessibleVariables_UIMyTour_AllTimeRecords;
    static const char* const kNames[kPlaces] = {"n1", "n2", "n3", "n4", "n5"};
    static const char* const kValues[kPlaces] = {"s1", "s2", "s3", "s4", "s5"};
    // Rows 0 to 4 are the names and rows 5 to 9 the values, which leaves rows 10 and 11 for the
    // course and kind texts.
    for (int i = 0; i < kPlaces; ++i) {
        t[i] = ValueType{kNames[i], &mNames[i], kZifVarTextPointer, {}, {}, 1};
        t[kPlaces + i] = ValueType{kValues[i], &mValues[i], kZifVarTextPointer, {}, {}, 1};
    }
    t[10] = ValueType{"cs", &mCourseText, kZifVarTextPointer, {}, {}, 1};
    t[11] = ValueType{"ct", &mKindText, kZifVarTextPointer, {}, {}, 1};
}

void UIMyTour_AllTimeRecords::Init() {
    if (this == &gUIMyTour_AllTimeRecords) {
        mStaticTable = gFlashAccessibleVariables_UIMyTour_AllTimeRecords;
        mStaticCount = 12;
    }
    ZifScreenSubscriber::Init();
    // The localised text is looked up once the strings are loaded.
    mKindText = Locale_GetString(gMyTour_AllTimeRecords_RecordType[0]);
}

void UIMyTour_AllTimeRecords::MakeStat(int32_t place) {
    // The place indexes both the text storage and mValues, so it is checked before either is
    // touched.
    if (place < 0 || place >= kPlaces) return;
    char* out = gMyTour_AllTimeRecords_Stats[place];
    const int v = GM_vGetRecordScore(1, mKind, place);
    // Kinds 1 and 2 are distances and carry a unit: yards for kind 1 and feet for kind 2, or
    // metres for both with the metric option. The unit is cut to 8 bytes, which leaves room for a
    // 6-digit number in the 16-byte text.
    if (mKind == 1 || mKind == 2) {
        const char* unit = Metric() ? "UI_DistAbrvMtr" : mKind == 1 ? "UI_DistAbrvYards" : "UI_DistAbrvFeet";
        std::snprintf(out, 16, "%d %.*s", v, 8, Locale_GetString(unit));
    } else {
        std::snprintf(out, 16, "%d", v);
    }
    mValues[place] = out;
}

void UIMyTour_AllTimeRecords::Refresh() {
    // The kind is used as an array index at the end of this method, so a value out of range falls
    // back to 0 first.
    if (mKind < 0 || mKind >= kKinds) mKind = 0;
    // The score and name lookups below are given no course, so the course must be made current
    // before them. The game data keeps this course after the screen closes.
    GameMgr()->GetGameData()->SetCurrentCourse(static_cast<GM_CourseType_t>(mCourse));
    for (int32_t place = 0; place < kPlaces; ++place) {
        MakeStat(place);
        // A place the table does not hold leaves the name alone: start from an empty one, so a name of the
        // course shown before never stays.
        gMyTour_AllTimeRecords_PlayerName[place][0] = 0;
        GM_vGetRecordName(1, mKind, place, gMyTour_AllTimeRecords_PlayerName[place], 16);
        mNames[place] = gMyTour_AllTimeRecords_PlayerName[place];
    }
    const char* name = CourseTable::getCourseLongName(mCourse);
    // A course without a name shows as empty text, because a null pointer must not reach the "%s"
    // format.
    std::snprintf(gMyTour_AllTimeRecords_CourseName, sizeof gMyTour_AllTimeRecords_CourseName, "%.*s", 255,
                  name != nullptr ? name : "");
    mCourseText = gMyTour_AllTimeRecords_CourseName;
    mKindText = Locale_GetString(gMyTour_AllTimeRecords_RecordType[mKind]);
}

void UIMyTour_AllTimeRecords::Show() {
    Refresh();
    ZifScreenSubscriber::Show();
}

void UIMyTour_AllTimeRecords::OnShow() {
    // The movie opens with the course row highlighted, so the focus starts there on every visit.
    mFocus = 0;
    // The fields are refreshed before FillData, the same order HandleInput uses after a step.
    Refresh();
    gFrontEndMovie->Call("FillData", "imtar");
    gFrontEndMovie->Call("SelectCourse", "imtar");
    gFrontEndMovie->Call("DeSelectCategory", "imtar");
}

void UIMyTour_AllTimeRecords::ShowFocus() {
    if (mFocus == 0) {
        gFrontEndMovie->Call("SelectCourse", "imtar");
        gFrontEndMovie->Call("DeSelectCategory", "imtar");
    } else {
        gFrontEndMovie->Call("DeSelectCourse", "imtar");
        gFrontEndMovie->Call("SelectCategory", "imtar");
    }
}

int32_t UIMyTour_AllTimeRecords::HandleInput(int32_t button) {
    switch (button) {
        case kUp:
        case kDown:
            PlayUISound(0);
            // With two rows, up and down do the same thing: 0 becomes 1 and 1 becomes 0.
            mFocus = (mFocus + 1) % 2;
            ShowFocus();
            break;
        case kLeft:
        case kRight: {
            // The focused row decides what is stepped, the course or one of the 8 record kinds. A
            // count of 0 must not reach the modulo below, which would divide by zero.
            const int32_t n = mFocus == 0 ? CourseTable::numRealCourses() : kKinds;
            // With no real course there is nothing to step to.
            if (n <= 0) {
                Diag_Printf("all-time records: no real course to step to; the course stays %d", mCourse);
                break;
            }
            PlayUISound(4);
            // The reference lets one piece of code step either field in place.
            int32_t& value = mFocus == 0 ? mCourse : mKind;
            // A value out of range restarts at 0 so the step stays within 0 to n - 1. Among the 8
            // kinds, left from 0 gives (0 + 8 - 1) % 8 = 7 and right from 7 gives 0.
            const int32_t at = value >= 0 && value < n ? value : 0;
            value = button == kLeft ? (at + n - 1) % n : (at + 1) % n;
            Refresh();
            gFrontEndMovie->Call("FillData", "imtar");
            break;
        }
        case kTriangle:
            PlayUISound(1);
            Hide();
            break;
        case kPointerSelect: SetCurrentMenuItemGetsAllFocus(true); break;
        default: break;
    }
    return 0;
}

int32_t UIMyTour_AllTimeRecords::LocalCurrentMenuItemHandleMouseInput(float x, float y) {
    return StandardSliderAdjustment(x, y, 25);
}

int32_t UIMyTour_AllTimeRecords::HandleMouseInput(float, float y) {
    // The line itself belongs to the kind row: y = 145 selects row 1, and anything above it on
    // screen selects the course row.
    const int32_t row = y >= kCategoryLine ? 1 : 0;
    // The sound, rumble and highlight happen only when the row changes, so moving the pointer
    // within one row does not repeat them.
    if (row != mFocus) {
        PlayUISound(0);
        DoRollOverRumble();
        mFocus = row;
        ShowFocus();
    }
    return 0;
}
