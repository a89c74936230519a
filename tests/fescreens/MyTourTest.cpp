// The career records and sponsorship screens against a recording movie: handicap texts, units, the round
// records without a team record, the résumé's fixed totals and ranking, the all-time tables' wraps, value
// texts and pointer rows, and the sponsorship lists' rows, bottom stop and title text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "career/GameModeDriver.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "createplayer/CrAPDB.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/GameExits.h"
#include "frontend/UIMainMenu.h"
#include "frontend/UIMyTourRecords.h"
#include "frontend/UIMyTourSponsorships.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UIHelpers.h"

namespace {

// Stands in for the front-end movie so the screens run without a compiled one. The fixture
// installs it in gFrontEndMovie, the screens' calls land in lines in the order they were made, and
// the tests then count exact lines. The screens and menus under test are globals that outlive a
// test, so the fixture prepares them before each case and puts back what it changed afterwards.
class RecordingMovie : public FrontEndMovie {
public:
    void Call(const char* function, const char* target, const char* argument) override {
        // A null target is written as "-" and a null argument adds nothing, so FillData on imtar
        // without an argument becomes "FillData imtar", and ShowTopText with one becomes
        // "ShowTopText iTbox UI_Sponsor".
        lines.push_back(std::string(function) + " " + (target ? target : "-") + (argument ? std::string(" ") + argument : ""));
    }
    void SetFloat(const char*, float) override {}
    void PlayVideo(const char*, uint8_t) override {}
    // Matches whole lines, not prefixes: a call that carried an argument is not counted under its
    // function and target alone.
    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    std::vector<std::string> lines;
};

// Gives every test an empty course table, four reset profiles with player 0 valid, yards and feet
// as units, and the recording movie in place of the real one.
class MyTour : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        OpenProfilesOnce();
        CourseTable::Reset();
        for (uint8_t s = 0; s < 4; ++s) ResetProfile(s);
        USERMgr()->SetCurrentPlayer(0);
        GetUserInfo(0)->mValid = 1;
        GetUserInfo(0)->SetUserName("Rowan");
        gg.options.metric = 0;
        // Kept before the swap so TearDown can restore it; otherwise the global would point at the
        // fixture's movie member after the fixture is destroyed. It also comes before the ASSERT
        // below, because TearDown still runs when SetUp fails there.
        saved_ = gFrontEndMovie;
        gFrontEndMovie = &movie;
        ASSERT_TRUE(GameMgr()->CreateGameMode(0));
        // The texts are made up for these tests, so a match shows that the screen looked up the
        // right key in language 0.
        uitest::KeepStringTable(0, {{"UI_NA", "n/a"},
                                    {"UI_Nones", "No sponsor"},
                                    {"UI_none", "nothing"},
                                    {"UI_Sponsor3", "Lark Tees"},
                                    {"UI_DistAbrvYards", "yds"},
                                    {"UI_DistAbrvFeet", "ft"},
                                    {"UI_DistAbrvMtr", "m"},
                                    {"UI_MTRecords_LowestScoreRec", "Lowest score"},
                                    {"UI_MTRecords_Birdies", "Birdies"},
                                    {"UI_RankingDescr_02", "Club pro"}});
        uitest::UseLanguage(0);
        gUIMyTour_Resume.Init();
        gUIMyTour_UserRecords.Init();
        gUIMyTour_AllTimeRecords.Init();
        gUIMyTour_Sponsorships.Init();
        gUIMyTour_SponsorshipItems.Init();
    }
    void TearDown() override {
        // The screens close while the recorder is still installed; the old movie pointer goes back
        // only near the end.
        gUIMyTour_Resume.Close();
        gUIMyTour_UserRecords.Close();
        gUIMyTour_AllTimeRecords.Close();
        gUIMyTour_Sponsorships.Close();
        gUIMyTour_SponsorshipItems.Close();
        gUIMyTour_Sponsorships.mTopTextShown = 0;
        gUIMyTour_AllTimeRecords.mCourse = gUIMyTour_AllTimeRecords.mKind = gUIMyTour_AllTimeRecords.mFocus = 0;
        gg.options.metric = 0;
        CourseTable::Reset();
        gFrontEndMovie = saved_;
        ZifRuntimeTest::TearDown();
    }
    static void LoadCourses(int n) {
        std::vector<course::CourseRecord> courses;
        // Course i gets one letter four times and a numbered name: for n = 3 these are AAAA
        // "Course 0", BBBB "Course 1" and CCCC "Course 2".
        for (int i = 0; i < n; ++i) courses.push_back(Course(std::string(4, static_cast<char>('A' + i)), "Course " + std::to_string(i)));
        std::vector<uint8_t> cour, cous;
        course::BuildCourseTable(courses, &cour, &cous);
        CourseTable::LoadCOURFromStream(MakeChunk(FourCC("COUR"), cour));
        CourseTable::LoadCOUSFromStream(MakeChunk(FourCC("COUS"), cous));
    }
    // Emulates the open sequence's steps of a list: its items set, the window built, the margins.
    static void OpenListSteps(UIMenuVertBase& menu) {
        menu.ShowBasicMenuSequence();
        menu.OnShow();
    }

    RecordingMovie movie;
    FrontEndMovie* saved_ = nullptr;
};

// ---- résumé and round records ----

TEST_F(MyTour, HandicapTextsOnBothScreens) {
    struct Case {
        int16_t handicap;
        std::string text;
    };
    // Negative handicaps show with a plus sign and positive ones bare. -32768 has no positive
    // counterpart in int16_t, so its text comes out as "+32768" only if the value is widened
    // before it is negated.
    const Case cases[] = {{37, Locale_GetString("UI_NA")}, {-3, "+3"}, {0, "0"}, {12, "12"}, {-32768, "+32768"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handicap);
        GetUserInfo(0)->mHandicap = c.handicap;
        gUIMyTour_UserRecords.Fill();
        EXPECT_EQ(std::string(gUIMyTour_UserRecords.mHandicap), c.text);
        gUIMyTour_Resume.Show();
        EXPECT_EQ(std::string(gUIMyTour_Resume.mHandicap), c.text);
        // Fill can simply be repeated on the records screen, but the résumé is filled through
        // Show, so it is closed and initialised again before the next case.
        gUIMyTour_Resume.Close();
        gUIMyTour_Resume.Init();
    }
    // The first case takes its expected text from the same lookup the screens use; this pins that
    // text to the table's own entry, so a lookup that merely echoed the key would not pass.
    EXPECT_EQ(std::string(Locale_GetString("UI_NA")), "n/a");
}

// Fill is called directly, without opening the screen. The stats are chosen so that the quotients
// have remainders, which shows where the screen rounds and where it cuts off.
TEST_F(MyTour, RoundRecordsInEachUnitAndWithoutATeamRecord) {
    UserInfo* u = GetUserInfo(0);
    int32_t* s = u->mUserRecordStats;
    s[1] = 290;  // strokes over
    s[2] = 4;    // four rounds
    s[3] = 36;   // holes putted
    s[4] = 65;   // putts
    s[5] = 3;    // drives
    s[6] = 800;  // their yards
    s[7] = 8;    // fairway chances
    s[8] = 6;    // fairways hit
    // With the 5 on the next line this gives the greens percentage: 5 of 18 is 27.7, shown as 27.
    s[9] = 18;
    s[10] = 5;
    s[11] = 300;  // longest drive, yards
    s[12] = 30;   // longest putt, feet
    u->mShotTypeTotals[0] = 1;
    u->mShotTypeTotals[6] = 9;
    u->mHandicap = 5;
    struct Case {
        uint8_t metric;
        uint32_t drive, putt;
    };
    // In metric, 300 yards are 274.3 m and 30 feet are 9.1 m, both cut to whole metres.
    for (const Case& c : {Case{0, 300, 30}, Case{1, 274, 9}}) {
        SCOPED_TRACE(static_cast<int>(c.metric));
        gg.options.metric = c.metric;
        gUIMyTour_UserRecords.Fill();
        const UIMyTour_UserRecords& r = gUIMyTour_UserRecords;
        EXPECT_EQ(r.mRounds, 4u);
        // 290 / 4 = 72.5, and below it 65 / 36 = 1.81, shown with one decimal as 1.8. The cast is
        // there because r is a const reference.
        EXPECT_STREQ(const_cast<UIMyTour_UserRecords&>(r).mAverageScore.GetBuffer(), "72.5");
        EXPECT_STREQ(const_cast<UIMyTour_UserRecords&>(r).mAveragePutts.GetBuffer(), "1.8");
        EXPECT_EQ(r.mLongestDrive, c.drive);
        EXPECT_EQ(r.mLongestPutt, c.putt);
        // 800 / 3 = 266.7, cut to 266. The same value is expected in both passes.
        EXPECT_EQ(r.mDriveAverage, 266u) << "the driving average stays in yards";
        EXPECT_EQ(r.mDrivingAccuracy, 75u);
        EXPECT_EQ(r.mGreensPercent, 27u);
        EXPECT_EQ(r.mShotTypes[0], 1u);
        EXPECT_EQ(r.mShotTypes[6], 9u);
    }
    // Without a valid team record: zeros, both averages "0.0", the handicap still shown.
    gg.options.metric = 0;
    // The stats set above stay in the profile, so the zeros expected below must come from the
    // valid flag and not from empty data.
    u->mValid = 0;
    gUIMyTour_UserRecords.Fill();
    UIMyTour_UserRecords& r = gUIMyTour_UserRecords;
    EXPECT_EQ(r.mRounds, 0u);
    EXPECT_STREQ(r.mAverageScore.GetBuffer(), "0.0");
    EXPECT_STREQ(r.mAveragePutts.GetBuffer(), "0.0");
    EXPECT_EQ(r.mLongestDrive + r.mLongestPutt + r.mDriveAverage + r.mDrivingAccuracy + r.mGreensPercent, 0u);
    EXPECT_EQ(r.mShotTypes[0] + r.mShotTypes[6], 0u);
    EXPECT_STREQ(r.mHandicap, "5");
}

TEST_F(MyTour, ResumeFixedTotalsUnitsAndRanking) {
    UserInfo* u = GetUserInfo(0);
    u->mUserRecordStats[11] = 300;
    u->mUserRecordStats[12] = 30;
    u->mUserRecordStats[13] = 68;
    // Entries 0, 22 and 23 hold 1 and are counted as two trophy balls and one challenge ball;
    // entry 38 holds 2 and adds to neither count.
    u->GetTrophyBallAwardInfo(0)->bytes[0] = 1;
    u->GetTrophyBallAwardInfo(22)->bytes[0] = 1;
    u->GetTrophyBallAwardInfo(23)->bytes[0] = 1;
    u->GetTrophyBallAwardInfo(38)->bytes[0] = 2;  // not an award
    u->GetExtended()->mTourCardLevel = 0;
    gg.options.metric = 1;
    UIMyTour_Resume& r = gUIMyTour_Resume;
    // The screen is a global and may carry a ranking from an earlier test; clearing it lets the
    // check after Show tell "left alone" from "set again".
    r.mRanking = nullptr;  // as constructed
    r.Show();
    EXPECT_EQ(r.mTrophyTotal, 444);
    EXPECT_EQ(r.mCourseTotal, 555);
    EXPECT_EQ(r.mTrophyBalls, 2);
    EXPECT_EQ(r.mChallengeBalls, 1);
    EXPECT_EQ(r.mLongestDrive, 274);
    EXPECT_EQ(r.mLongestPutt, 9);
    EXPECT_EQ(r.mBestRound, 68u);
    EXPECT_EQ(r.mRanking, nullptr) << "level 0 leaves the ranking as it was";
    // Levels 1-5 name a ranking; any other leaves the last one.
    struct Case {
        int32_t level;
        const char* text;
    };
    // The order matters: level 2 sets the text, and levels 6 and -1 then have to find it still
    // there, even after the Close and Init in between.
    for (const Case& c : {Case{2, "Club pro"}, Case{6, "Club pro"}, Case{-1, "Club pro"}}) {
        SCOPED_TRACE(c.level);
        u->GetExtended()->mTourCardLevel = c.level;
        r.Close();
        r.Init();
        r.Show();
        ASSERT_NE(r.mRanking, nullptr);
        EXPECT_STREQ(r.mRanking, c.text);
    }
}

TEST_F(MyTour, ResumeTriangleHandsOverOnlyAfterACareerRound) {
    UIMyTour_Resume& r = gUIMyTour_Resume;
    r.Show();
    EXPECT_EQ(r.HandleInput(4), 0);
    // The byte marks a résumé opened after a career round. Button 16 then uses it up: it is
    // cleared and the game mode driver becomes type 5.
    r.mReturnToCareer = 1;
    EXPECT_EQ(r.HandleInput(16), 0);
    EXPECT_EQ(r.mReturnToCareer, 0);
    EXPECT_EQ(static_cast<int>(GMDriverMgr()->GetGameModeDriverType()), 5);
    // TearDown does not reset the driver manager, so the type set here would otherwise reach the
    // next test.
    GMDriverMgr()->Init();
}

// ---- all-time records ----

TEST_F(MyTour, AllTimeRecordsWrapOverCoursesAndKinds) {
    LoadCourses(3);
    UIMyTour_AllTimeRecords& a = gUIMyTour_AllTimeRecords;
    a.mFocus = 1;  // left on the kind row by an earlier visit
    a.Show();
    a.OnShow();
    EXPECT_EQ(a.mFocus, 0) << "the course row the movie highlights";
    EXPECT_STREQ(a.mCourseText, "Course 0");
    struct Step {
        int32_t button, focus, course, kind;
    };
    // Each step starts from the state the one before it left, so the rows cannot be reordered.
    // With three courses, LEFT from 0 wraps to 2; the eight kinds wrap between 0 and 7.
    const Step steps[] = {
        {1, 0, 2, 0},  // LEFT on the first course: the last real course
        {2, 0, 0, 0},  // RIGHT back round
        {4, 1, 0, 0},  // DOWN to the kind row
        {1, 1, 0, 7},  // LEFT on kind 0: kind 7
        {2, 1, 0, 0},  // RIGHT on kind 7: kind 0
        {8, 0, 0, 0},  // UP back to the course row
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        EXPECT_EQ(a.HandleInput(s.button), 0);
        EXPECT_EQ(a.mFocus, s.focus);
        EXPECT_EQ(a.mCourse, s.course);
        EXPECT_EQ(a.mKind, s.kind);
    }
    EXPECT_STREQ(a.mKindText, "Lowest score");
    EXPECT_EQ(GameMgr()->GetGameData()->GetCurrentCourse(), 0);
    // Five fills fit one for the opening and one for each of the four steps that change the course
    // or the kind; the two focus moves add none.
    EXPECT_EQ(movie.Count("FillData imtar"), 5);
    EXPECT_EQ(movie.Count("SelectCategory imtar"), 1);
}

TEST_F(MyTour, AllTimeValueTextsNameTheirUnit) {
    LoadCourses(1);
    UIMyTour_AllTimeRecords& a = gUIMyTour_AllTimeRecords;
    struct Case {
        int32_t kind;
        uint8_t metric;
        const char* suffix;
    };
    // Kinds 1 and 2 are distances, in yards and feet or both in metres; kind 0 has no unit even
    // with metric on.
    for (const Case& c : {Case{1, 0, " yds"}, Case{2, 0, " ft"}, Case{1, 1, " m"}, Case{2, 1, " m"}, Case{0, 1, ""}}) {
        SCOPED_TRACE(c.kind * 10 + c.metric);
        gg.options.metric = c.metric;
        a.mKind = c.kind;
        a.Refresh();
        for (int32_t place = 0; place < 5; ++place) {
            const std::string v = a.mValues[place];
            // The number is read from the record tables under the same unit setting, so this test
            // checks the suffix and the formatting, not the conversion.
            const std::string number = std::to_string(GM_vGetRecordScore(1, c.kind, place));
            EXPECT_EQ(v, number + c.suffix);
        }
    }
}

TEST_F(MyTour, PointerRowSplitsAtTheCategoryLine) {
    UIMyTour_AllTimeRecords& a = gUIMyTour_AllTimeRecords;
    struct Case {
        float y;
        int32_t focus;
    };
    GaudLog gaud;
    // 145 itself belongs to the kind row and 144.9 to the course row. The focus starts at 0 and
    // every case changes it, which is why four sounds are expected below.
    for (const Case& c : {Case{145.0f, 1}, Case{144.9f, 0}, Case{300.0f, 1}, Case{0.0f, 0}}) {
        EXPECT_EQ(a.HandleMouseInput(10.0f, c.y), 0);
        EXPECT_EQ(a.mFocus, c.focus) << c.y;
    }
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 0"), 4);
    // The same row again makes no sound.
    a.HandleMouseInput(10.0f, 0.0f);
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 0"), 4);
}

TEST_F(MyTour, CourseStepsWithoutARealCourseDoNothing) {
    // No course table: nothing to divide the step by.
    UIMyTour_AllTimeRecords& a = gUIMyTour_AllTimeRecords;
    // Guards the premise: the test means nothing if courses are still loaded from elsewhere.
    ASSERT_EQ(CourseTable::numRealCourses(), 0);
    DiagCapture diag;
    GaudLog gaud(&diag);
    for (int32_t button : {1, 2}) {
        EXPECT_EQ(a.HandleInput(button), 0);
        EXPECT_EQ(a.mCourse, 0);
    }
    // A refused step must neither redraw the movie nor play the step sound; it only leaves a
    // diagnostic.
    EXPECT_EQ(movie.Count("FillData imtar"), 0);
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 4"), 0);
    EXPECT_TRUE(diag.contains("no real course"));
    // The kind row still steps.
    a.HandleInput(4);
    a.HandleInput(2);
    EXPECT_EQ(a.mKind, 1);
}

// ---- sponsorships ----

TEST_F(MyTour, SponsorshipRowsHeldAndEmpty) {
    SponsorshipInfo_t* held = GetUserInfo(0)->GetSponsorshipInfo(2);
    held->held = 1;
    // Sponsor 3 resolves to the table's UI_Sponsor3 entry, "Lark Tees".
    held->sponsor = 3;
    struct Case {
        int32_t index;
        const char* sponsor;
        bool dash;
    };
    // Slot 2 is the held one; 0 and 24 are the first and last of the 25 slots. For the held slot
    // the amount only has to differ from a dash.
    for (const Case& c : {Case{2, "Lark Tees", false}, Case{0, "No sponsor", true}, Case{24, "No sponsor", true}}) {
        SCOPED_TRACE(c.index);
        UIMyTour_Sponsorships::DstMenuItem_mtss row{};
        gUIMyTour_Sponsorships.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&row), nullptr, c.index, "a");
        // The label is the "a" passed in with an "i" put before it.
        EXPECT_STREQ(row.label, "ia") << "never highlighted";
        EXPECT_STREQ(row.sponsor, c.sponsor);
        EXPECT_EQ(std::string(row.amount) == "-", c.dash);
    }
}

TEST_F(MyTour, SponsorshipItemRowsPastTheWornItemsAreEmpty) {
    const int32_t worn = FE_CrAP_GetNumSponsorshipItems();
    // The first index past the worn items and one far beyond them.
    for (int32_t index : {worn, 63}) {
        UIMyTour_SponsorshipItems::DstMenuItem_mtsi row{};
        gUIMyTour_SponsorshipItems.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&row), nullptr, index, "a");
        // Unlike the sponsorship list, this one passes the label through without an "i" in front.
        EXPECT_STREQ(row.label, "a");
        EXPECT_STREQ(row.sponsor, "nothing");
        EXPECT_STREQ(row.value, "-");
        EXPECT_STREQ(row.description, ":");
    }
}

TEST_F(MyTour, SponsorshipsStopAtTheLastWindowAndShowTheTitleOnce) {
    UIMyTour_Sponsorships& s = gUIMyTour_Sponsorships;
    s.Show();
    OpenListSteps(s);
    ASSERT_EQ(s.mCursor.Count(), 25);
    // The rows the movie pulls come from the profile.
    const auto* row = reinterpret_cast<const UIMyTour_Sponsorships::DstMenuItem_mtss*>(s.UpdateElementAndLabel(24, "a"));
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->sponsor, "No sponsor");
    EXPECT_EQ(s.mCursor.mTopMargin, 0);
    EXPECT_EQ(s.mCursor.mBottomMargin, 10);
    GaudLog gaud;
    for (int i = 0; i < 20; ++i) s.HandleInput(4);
    // The bottom margin of 10 makes a window of eleven rows, so the active row stops at 24 - 10 =
    // 14 with the last row in view. Of the twenty presses, fourteen move and the rest meet the
    // stop, hence the sound 2 check.
    EXPECT_EQ(s.mCursor.mActiveIndex, 14);
    EXPECT_GE(gaud.Count("Gaud_PlayUISound 2"), 1);
    // To the items and back: the title stays up and is not shown again.
    s.HandleInput(512);
    // Button 16 on the items returns to the list; only the later 16 on the list itself takes the
    // title down.
    gUIMyTour_SponsorshipItems.HandleInput(16);
    EXPECT_EQ(movie.Count("ShowTopText iTbox UI_Sponsor"), 1);
    EXPECT_EQ(s.mTopTextShown, 1);
    s.HandleInput(16);
    EXPECT_EQ(movie.Count("HideTopText iTbox"), 1);
    EXPECT_EQ(s.mTopTextShown, 0);
}

// ---- entries from the main menu ----

TEST_F(MyTour, MainMenuEntriesOpenTheScreens) {
    // The tour menu's sponsorship entry opens the list with its title.
    gUIMainMenu.mEntries[UIMainMenu::kPt] = 4;
    // The menu acts on the entry stored for kPt just above, which is why that is set by hand
    // first.
    gUIMainMenu.NotifyVKATour();
    EXPECT_EQ(movie.Count("ShowTopText iTbox UI_Sponsor"), 1);
    EXPECT_EQ(gUIMyTour_Sponsorships.mDepth, 1);
    // After a career round the résumé opens with its return byte set.
    gUIMyTour_Resume.mReturnToCareer = 0;
    UIMainMenu::GotoToResumeLaunchResume_func(nullptr, true, nullptr);
    EXPECT_EQ(gUIMyTour_Resume.mReturnToCareer, 1);
    EXPECT_NE(gUIMyTour_Resume.mHandicap, nullptr);
    // The fixture resets neither this byte nor the menu entry, so both are put back here for the
    // tests that follow.
    gUIMyTour_Resume.mReturnToCareer = 0;
    gUIMainMenu.mEntries[UIMainMenu::kPt] = -1;
}

}  // namespace
