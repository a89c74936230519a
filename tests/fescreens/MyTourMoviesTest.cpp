// The career records and sponsorship screens on the sample disc's movies: the root movie and the five
// screens' movies compiled from data/, each screen filled from a profile and opened through the root, and
// what its movie then shows read back - every label in each of the four languages, the values the screen
// wrote, the all-time rows lit as the focus moves and split at the pointer's line, and the sponsorship
// lists' rows pulled into their clips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/GameModeDriver.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIMyTourRecords.h"
#include "frontend/UIMyTourSponsorships.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "tests/fescreens/ScreenMovieFixture.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "ui/UIHelpers.h"
#include "uiruntime/ZIF.h"

namespace {

constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kSquare = 512;

class MyTourMovies : public ScreenMovieTest {
protected:
    void SetUp() override {
        ScreenMovieTest::SetUp();
        OpenProfilesOnce();
        CourseTable::Reset();
        for (uint8_t s = 0; s < 4; ++s) ResetProfile(s);
        USERMgr()->SetCurrentPlayer(0);
        GetUserInfo(0)->mValid = 1;
        GetUserInfo(0)->SetUserName("Rowan");
        gg.options.metric = 0;
        ASSERT_TRUE(GameMgr()->CreateGameMode(0));
        uitest::KeepSampleStrings();
        uitest::UseLanguage(0);
        gUIMyTour_Resume.Init();
        gUIMyTour_UserRecords.Init();
        gUIMyTour_AllTimeRecords.Init();
        gUIMyTour_Sponsorships.Init();
        gUIMyTour_SponsorshipItems.Init();
        LoadMovies({"ui/fe_root.zfx", "movies/imtpr.zfx", "movies/imtur.zfx", "movies/imtar.zfx",
                    "movies/imtss.zfx", "movies/imtsi.zfx"});
    }
    void TearDown() override {
        for (ZifScreenSubscriber* s : std::vector<ZifScreenSubscriber*>{
                 &gUIMyTour_Resume, &gUIMyTour_UserRecords, &gUIMyTour_AllTimeRecords,
                 &gUIMyTour_Sponsorships, &gUIMyTour_SponsorshipItems}) {
            s->Close();
            s->mState = ZifScreenSubscriber::kClosed;
        }
        gUIMyTour_Sponsorships.mTopTextShown = 0;
        gUIMyTour_AllTimeRecords.mCourse = gUIMyTour_AllTimeRecords.mKind = gUIMyTour_AllTimeRecords.mFocus =
            0;
        gg.options.metric = 0;
        GMDriverMgr()->Init();
        CourseTable::Reset();
        ScreenMovieTest::TearDown();
    }
    static void LoadCourses(int n) {
        std::vector<course::CourseRecord> courses;
        for (int i = 0; i < n; ++i)
            courses.push_back(
                Course(std::string(4, static_cast<char>('A' + i)), "Course " + std::to_string(i)));
        std::vector<uint8_t> cour, cous;
        course::BuildCourseTable(courses, &cour, &cous);
        CourseTable::LoadCOURFromStream(MakeChunk(FourCC("COUR"), cour));
        CourseTable::LoadCOUSFromStream(MakeChunk(FourCC("COUS"), cous));
    }
    // The top and bottom of a clip, in the root movie's units.
    static std::pair<float, float> Rows(const char* clip) {
        float x = 0, y = 0, w = 0, h = 0;
        UIGetXYWidthHeight(clip, &x, &y, &w, &h, 1);
        return {y, y + h};
    }
};

// Each row of the résumé and the records is named after the screen's variable it shows; its label is the
// text of the movie's key in the current language (the key itself when the language lacks it).
TEST_F(MyTourMovies, TheResumeAndTheRecordsShowEveryValueUnderItsLabelInEachLanguage) {
    UserInfo* u = GetUserInfo(0);
    u->mHandicap = -3;
    u->mUserRecordStats[1] = 290;  // strokes
    u->mUserRecordStats[2] = 4;    // rounds
    u->mUserRecordStats[7] = 8;    // fairway chances
    u->mUserRecordStats[8] = 6;    // fairways hit
    u->mUserRecordStats[11] = 300;
    u->mUserRecordStats[13] = 68;
    u->mShotTypeTotals[3] = 12;
    u->GetExtended()->mTotalEarned = 125000;
    u->GetExtended()->mTourCardLevel = 2;
    const char* const resumeRows[] = {"rnk",   "mtcre",  "trern",  "vktrwn", "vkatrw", "rtew",
                                      "hdc",   "scrav",  "bstrnd", "hlson",  "lngdrv", "lgpt",
                                      "trpyb", "trkkv",  "ttrpyb", "kccurt", "preag",  "gfunlk",
                                      "crmbr", "cmpcrs", "proshp", "altmr",  "spnsr"};
    const char* const recordRows[] = {"totr", "avgs", "avgp", "drva", "lngd", "dacc", "gpct", "lput",
                                      "hio",  "dble", "eag",  "bird", "pars", "bogy", "dbgy", "hndc"};
    for (int language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        uitest::UseLanguage(language);
        gUIMyTour_Resume.Show();
        Open("mtpr");
        EXPECT_EQ(Text("imtpr.title"), Locale_GetString("UI_MTResume_Title"));
        EXPECT_EQ(Text("imtpr.team"), u->GetTeamName());
        for (const char* row : resumeRows) {
            const std::string label = Text(("imtpr." + std::string(row) + ".l").c_str());
            EXPECT_NE(label, "UI_MTResume_" + std::string(row)) << row << ": no text in this language";
            EXPECT_FALSE(label.empty()) << row;
        }
        EXPECT_EQ(Text("imtpr.mtcre.v"), "125000");
        EXPECT_EQ(Text("imtpr.hdc.v"), "+3");
        EXPECT_EQ(Text("imtpr.rnk.v"), Locale_GetString("UI_RankingDescr_02"));
        EXPECT_EQ(Text("imtpr.bstrnd.v"), "68");
        EXPECT_EQ(Text("imtpr.lngdrv.v"), "300");
        EXPECT_EQ(Text("imtpr.ttrpyb.v"), "444");
        EXPECT_EQ(Text("imtpr.cmpcrs.v"), "555");
        EXPECT_EQ(Text("imtpr.gfunlk.v"), std::to_string(gUIMyTour_Resume.mGolfersUnlocked));
        gUIMyTour_Resume.Close();
        gUIMyTour_Resume.mState = ZifScreenSubscriber::kClosed;
        gUIMyTour_Resume.Init();

        gUIMyTour_UserRecords.Show();
        Open("mtur");
        EXPECT_EQ(Text("imtur.title"), Locale_GetString("UI_MTUser_Title"));
        for (const char* row : recordRows) {
            const std::string label = Text(("imtur." + std::string(row) + ".l").c_str());
            EXPECT_NE(label, "UI_MTUser_" + std::string(row)) << row << ": no text in this language";
            EXPECT_FALSE(label.empty()) << row;
        }
        EXPECT_EQ(Text("imtur.totr.v"), "4");
        EXPECT_EQ(Text("imtur.avgs.v"), gUIMyTour_UserRecords.mAverageScore.GetBuffer())
            << "the language's decimal mark";
        EXPECT_EQ(Text("imtur.dacc.v"), "75%");
        EXPECT_EQ(Text("imtur.bird.v"), "12");
        EXPECT_EQ(Text("imtur.hndc.v"), "+3");
        gUIMyTour_UserRecords.Close();
        gUIMyTour_UserRecords.mState = ZifScreenSubscriber::kClosed;
        gUIMyTour_UserRecords.Init();
    }
    // Closing hides the screen's clip and the movie in it.
    ZifCallFunction("CloseScreen", nullptr, nullptr, 1, "mtur");
    EXPECT_EQ(Number("mtur._visible"), 0);
}

// The all-time records: the course row lies above the pointer's line and the record-kind row below it, the
// lit row follows the focus, and every text the screen writes shows after each step.
TEST_F(MyTourMovies, TheAllTimeRecordsLightTheFocusedRowAndShowEachStep) {
    LoadCourses(3);
    UIMyTour_AllTimeRecords& a = gUIMyTour_AllTimeRecords;
    a.Show();
    Open("mtar");
    a.OnShow();
    ZIF_vUpdate(20);
    const auto course = Rows("imtar.course");
    const auto category = Rows("imtar.category");
    EXPECT_GT(course.second, course.first);
    EXPECT_LE(course.second, UIMyTour_AllTimeRecords::kCategoryLine) << "the course row lies above the line";
    EXPECT_GE(category.first, UIMyTour_AllTimeRecords::kCategoryLine) << "the record-kind row lies below it";

    auto expectShown = [&](int32_t litCourse) {
        EXPECT_EQ(Number("imtar.course.lit"), litCourse);
        EXPECT_EQ(Number("imtar.category.lit"), 1 - litCourse);
        EXPECT_EQ(Text("imtar.course.t"), a.mCourseText);
        EXPECT_EQ(Text("imtar.category.t"), a.mKindText);
        for (int p = 0; p < 5; ++p) {
            const std::string place = "imtar.p" + std::to_string(p + 1);
            EXPECT_EQ(Text((place + ".pos").c_str()), std::to_string(p + 1));
            EXPECT_EQ(Text((place + ".n").c_str()), a.mNames[p]) << p;
            EXPECT_EQ(Text((place + ".s").c_str()), a.mValues[p]) << p;
        }
    };
    expectShown(1);
    EXPECT_EQ(Text("imtar.course.t"), "Course 0");
    a.HandleInput(kLeft);
    ZIF_vUpdate(20);
    EXPECT_EQ(Text("imtar.course.t"), "Course 2");
    expectShown(1);
    a.HandleInput(kDown);
    a.HandleInput(kRight);
    ZIF_vUpdate(20);
    EXPECT_EQ(Text("imtar.category.t"), Locale_GetString("UI_MTRecords_LongestDrive"));
    EXPECT_NE(Text("imtar.p1.s").find(Locale_GetString("UI_DistAbrvYards")), std::string::npos);
    expectShown(0);
    // The pointer on the course row's middle takes the focus back.
    a.HandleMouseInput(200.0f, (course.first + course.second) / 2.0f);
    ZIF_vUpdate(20);
    EXPECT_EQ(a.mFocus, 0);
    expectShown(1);
    // The headings and row labels have their texts.
    for (const char* path :
         {"imtar.title", "imtar.hPos", "imtar.hName", "imtar.hRecord", "imtar.course.l", "imtar.category.l"})
        EXPECT_EQ(Text(path).rfind("UI_MTAllTime_", 0), std::string::npos) << path;
}

// The sponsorship lists pull their rows into twelve clips 24 units apart and show their column heading and
// help line as the opening's last step; closing hides them with the rows. SQUARE's items list shows the
// worn-item rows with the active one lit.
TEST_F(MyTourMovies, TheSponsorshipListsPullTheirRowsIntoTheirClips) {
    SponsorshipInfo_t* held = GetUserInfo(0)->GetSponsorshipInfo(1);
    held->held = 1;
    held->sponsor = 3;
    UIMyTour_Sponsorships& s = gUIMyTour_Sponsorships;
    s.Show();
    Open("mtss");
    ASSERT_EQ(s.mState, ZifScreenSubscriber::kOpen);
    EXPECT_EQ(Number("imtss.menu._visible"), 1);
    EXPECT_EQ(Text("imtss.menu.m0.sp"), Locale_GetString("UI_Nones"));
    EXPECT_EQ(Text("imtss.menu.m0.am"), "-");
    EXPECT_EQ(Text("imtss.menu.m1.sp"), Locale_GetStringIndexed("UI_Sponsor00", 3));
    EXPECT_NE(Text("imtss.menu.m1.am"), "-");
    EXPECT_EQ(Number("imtss.menu.m1.lit"), 0) << "the list never lights a row";
    EXPECT_EQ(s.mCursor.mSpacing, 24.0f);
    EXPECT_EQ(Number("imtss.menu.m11._alpha"), 0) << "the twelfth clip waits below the window";
    EXPECT_EQ(Number("imtss.heading._visible"), 1);
    EXPECT_EQ(Number("imtss.help._visible"), 1);
    EXPECT_EQ(Text("imtss.heading.hBonus"), Locale_GetString("UI_MTSponsor_Bonus"));
    EXPECT_EQ(Text("imtss.hint"), Locale_GetString("UI_MTSponsor_Help"));

    // The items: past the worn items every row is empty; the active row is lit.
    s.HandleInput(kSquare);
    UIMyTour_SponsorshipItems& items = gUIMyTour_SponsorshipItems;
    Open("mtsi");
    ASSERT_EQ(items.mState, ZifScreenSubscriber::kOpen);
    EXPECT_EQ(Number("imtss.menu._visible"), 0);
    EXPECT_EQ(Number("imtss.heading._visible"), 0);
    EXPECT_EQ(Text("imtsi.menu.m0.in"), Locale_GetString("UI_none"));
    EXPECT_EQ(Text("imtsi.menu.m0.iv"), "-");
    EXPECT_EQ(Text("imtsi.menu.m0.iq"), ":");
    EXPECT_EQ(Number("imtsi.menu.m0.lit"), 1);
    EXPECT_EQ(Number("imtsi.menu.m1.lit"), 0);
    EXPECT_EQ(Text("imtsi.heading.hItem"), Locale_GetString("UI_MTSponsorItem_Item"));
    EXPECT_EQ(Number("imtsi.help._visible"), 1);
}

}  // namespace
