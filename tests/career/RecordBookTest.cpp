// The record book: its layout inside gg, the checks and entries, the refusals, and the end-of-shot,
// end-of-hole and end-of-game checks on the awards fixture's course.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "career/HighScoreRecords.h"
#include "game/GameFlow.h"
#include "platform/base/Diag.h"
#include "savegame/SaveImages.h"
#include "tests/career/AwardsFixture.h"

namespace {

class RecordBookTest : public AwardsTest {
protected:
    void SetUp() override {
        AwardsTest::SetUp();
        std::memset(gg.records, 0, sizeof gg.records);
        Profile(0)->SetUserName("Ann");
    }
    void TearDown() override {
        std::memset(gg.records, 0, sizeof gg.records);
        AwardsTest::TearDown();
    }
    static HighScoreRecords& book() { return *HSRMgr(); }
    static HSR_Entry_t* Table(int32_t course, int32_t kind) { return HSR_Book()->courses[course][kind]; }
    static void Fill(HSR_Entry_t* table, std::vector<int32_t> values) {
        for (size_t e = 0; e < values.size(); ++e) {
            table[e].value = values[e];
            std::snprintf(table[e].name, sizeof table[e].name, "old%d", static_cast<int>(e % 5));
        }
    }
    static std::vector<int32_t> Values(const HSR_Entry_t* table) {
        std::vector<int32_t> v;
        for (int e = 0; e < kHSREntries; ++e) v.push_back(table[e].value);
        return v;
    }
    static std::vector<std::string> Capture(const std::function<void()>& f) {
        std::vector<std::string> lines;
        Diag_SetCapture([](const char* l, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(l); },
                        &lines);
        f();
        Diag_SetCapture(nullptr, nullptr);
        return lines;
    }
};

// Entry e of kind k in table t lies at ((t × 8 + k) × 5 + e) × 20, the skill-zone entry of hole h and game
// g at 16,000 + ((h × 3 + g) × 5 + e) × 20: a big-endian value, then 16 name bytes.
TEST_F(RecordBookTest, EntriesLieAtTheirGoldenOffsets) {
    struct Case {
        bool zone;
        int32_t a, b, e;  // table and kind, or hole and game
        uint32_t offset;
    };
    const Case cases[] = {{false, 0, 0, 0, 0},        {false, 0, 1, 2, 140},       {false, 3, 7, 4, 3180},
                          {false, 19, 0, 0, 15200},   {false, 19, 7, 4, 15980},    {true, 0, 0, 0, 16000},
                          {true, 1, 2, 3, 16560}, {true, 2, 2, 4, 16880}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        std::memset(gg.records, 0, sizeof gg.records);
        uint8_t* at = gg.records + c.offset;
        at[0] = 0x00, at[1] = 0x01, at[2] = 0x02, at[3] = 0x03;  // 66,051
        std::memcpy(at + 4, "Bob", 4);
        char bob[] = "Bob";
        if (c.zone) {
            EXPECT_EQ(HSR_Book()->skillZone[c.a][c.b][c.e].value, 66051);
            EXPECT_TRUE(book().SkillZoneRecordExist(c.b, 66051, bob, c.a));
            EXPECT_FALSE(book().SkillZoneRecordExist(c.b, 66050, bob, c.a));
        } else {
            EXPECT_EQ(HSR_Book()->courses[c.a][c.b][c.e].value, 66051);
            EXPECT_EQ(book().RecordExist(c.b, 66051, bob, c.a), c.a < kHSRAllCourseTable);
        }
    }
}

TEST_F(RecordBookTest, ResultsTakeTheirPlaceAndCodesFollowTheTables) {
    // A round of 68 among 65, 67, 68, 70, 72 goes to place 2, ahead of the existing 68; 72 falls out.
    Fill(Table(0, 0), {65, 67, 68, 70, 72});
    Fill(Table(kHSRAllCourseTable, 0), {60, 60, 60, 60, 60});
    EXPECT_EQ(book().CheckRecord(0, 68, 1, "Ann", 0), HSR_COURSE_ENTERED);
    EXPECT_EQ(Values(Table(0, 0)), (std::vector<int32_t>{65, 67, 68, 68, 70}));
    EXPECT_STREQ(Table(0, 0)[2].name, "Ann");
    EXPECT_STREQ(Table(0, 0)[3].name, "old2");

    // A 300-yard drive: best of the course only (2), then also best of all courses (4).
    struct Case {
        int32_t allCourse;
        int32_t code;
    };
    for (const Case& c : {Case{400, HSR_COURSE_BEST}, Case{250, HSR_ALL_BEST}, Case{300, HSR_ALL_BEST}}) {
        SCOPED_TRACE(c.allCourse);
        Fill(Table(0, 1), {280, 270, 260, 250, 240});
        Fill(Table(kHSRAllCourseTable, 1), {c.allCourse, c.allCourse, c.allCourse, c.allCourse, c.allCourse});
        EXPECT_EQ(book().CheckRecord(1, 300, 0, "Ann", 0), c.code);
        EXPECT_EQ(Table(0, 1)[0].value, 280) << "nothing is entered without store";
    }
    // A long name is kept as 15 characters and a terminator.
    EXPECT_EQ(book().CheckRecord(1, 500, 1, "ABCDEFGHIJKLMNOPQ", 0), HSR_ALL_BEST);
    EXPECT_EQ(std::string(Table(0, 1)[0].name, 16), std::string("ABCDEFGHIJKLMNO\0", 16));
    // A custom course sets nothing.
    game().SetCustomCourse(1);
    EXPECT_EQ(book().CheckRecord(1, 900, 1, "Ann", 0), HSR_NONE);
    EXPECT_FALSE(book().RecordExist(1, 500, const_cast<char*>("ABCDEFGHIJKLMNO"), 0));
    game().SetCustomCourse(0);
    EXPECT_TRUE(book().RecordExist(1, 500, const_cast<char*>("ABCDEFGHIJKLMNO"), 0));
}

// A course outside 0-18 enters only the all-course table; a skill-zone game or hole outside 0-2 enters
// nothing; the look-ups answer false for them. Each refusal writes a diagnostic.
TEST_F(RecordBookTest, OutOfRangeCoursesAndSkillZoneTablesAreRefused) {
    struct Case {
        int32_t course;
        int32_t code;
    };
    for (const Case& c : {Case{19, HSR_ALL_BEST}, Case{20, HSR_ALL_BEST}, Case{-1, HSR_ALL_BEST}}) {
        SCOPED_TRACE(c.course);
        std::memset(gg.records, 0, sizeof gg.records);
        int32_t code = 0;
        const auto lines = Capture([&] { code = book().EnterCourseRecord(c.course, 5, 9, 1, "Ann"); });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_EQ(Values(Table(kHSRAllCourseTable, 5)), (std::vector<int32_t>{9, 0, 0, 0, 0}))
            << "entered once, in the all-course table";
        const uint8_t* zone = gg.records + 16000;
        for (uint32_t i = 0; i < 900; ++i) ASSERT_EQ(zone[i], 0) << "skill-zone byte " << i;
        EXPECT_FALSE(book().RecordExist(5, 9, const_cast<char*>("Ann"), c.course));
    }
    struct Zone {
        int32_t game, hole;
    };
    for (const Zone& z : {Zone{0, 3}, Zone{0, -1}, Zone{3, 0}, Zone{-1, 1}}) {
        SCOPED_TRACE(testing::Message() << z.game << " " << z.hole);
        std::memset(gg.records, 0, sizeof gg.records);
        int32_t code = 1;
        const auto lines = Capture([&] { code = book().EnterSkillZoneRecord(z.game, z.hole, 50, 1, "Ann"); });
        EXPECT_EQ(code, HSR_NONE);
        EXPECT_EQ(lines.size(), 1u);
        for (uint32_t i = 0; i < kRecordsSize; ++i) ASSERT_EQ(gg.records[i], 0) << "byte " << i;
        EXPECT_FALSE(book().SkillZoneRecordExist(z.game, 0, const_cast<char*>(""), z.hole));
    }
}

// Kind 8 follows the game mode to its table (22 target, 26 target to target, 14 timed) on the current
// hole; a higher score is better in all three.
TEST_F(RecordBookTest, SkillZoneResultsGoToTheModesTableOnTheCurrentHole) {
    struct Case {
        int32_t mode, game;
    };
    for (const Case& c : {Case{22, 0}, Case{26, 1}, Case{14, 2}}) {
        SCOPED_TRACE(c.mode);
        std::memset(gg.records, 0, sizeof gg.records);
        ASSERT_TRUE(GameMgr()->CreateGameMode(c.mode));
        GameMgr()->SetGameModeForTest(&mode_);
        Hole(2);
        HSR_Book()->skillZone[2][c.game][0].value = 100;
        GetGamePlayer(0)->skillZone.m_SZMoney = 150;
        EXPECT_EQ(book().GetEndOfGameRecord(0, 1, 0, 0), 1);
        EXPECT_EQ(book().mGameKinds[0], kHSRSkillZoneKind);
        EXPECT_EQ(book().mGameCodes[0], HSR_COURSE_BEST);
        EXPECT_EQ(HSR_Book()->skillZone[2][c.game][0].value, 150);
        EXPECT_EQ(HSR_Book()->skillZone[2][c.game][1].value, 100);
    }
}

// A holed putt: reported when it enters, with onlyBest only as a best, but stored either way; a custom
// course sets nothing; a putt with another club is no putt.
TEST_F(RecordBookTest, HoledPuttsAreCheckedWithThePutter) {
    struct Case {
        const char* what;
        int32_t club;
        uint8_t custom, onlyBest;
        int32_t reported;
        int32_t place;  // where the 60-foot putt lands in the course table, -1 nowhere
    };
    const Case cases[] = {{"enters at place 3", 25, 0, 0, 1, 3},
                          {"only best, still stored", 25, 0, 1, 0, 3},
                          {"custom course", 25, 1, 0, 0, -1},
                          {"not the putter", 24, 0, 0, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(gg.records, 0, sizeof gg.records);
        Fill(Table(0, 2), {90, 80, 70, 50, 40});
        Fill(Table(kHSRAllCourseTable, 2), {99, 99, 99, 99, 99});
        game().SetCustomCourse(c.custom);
        GamePlayer* gp = GetGamePlayer(0);
        gp->shot.club = c.club;
        gp->shot.ball.terrain = Ter_gTerrainGameDataMgr.GetTGD();
        Stroke(0, 10.0f, 30.0f, kLieInCup, kLieGreen);
        EXPECT_EQ(book().GetEndOfHoleRecord(0, &gp->shot.ball, 1, 0, c.onlyBest), c.reported);
        if (c.reported) {
            EXPECT_EQ(book().mHoleKinds[0], 2);
            EXPECT_EQ(book().mHoleCodes[0], HSR_COURSE_ENTERED);
        }
        const std::vector<int32_t> want =
            c.place < 0 ? std::vector<int32_t>{90, 80, 70, 50, 40} : std::vector<int32_t>{90, 80, 70, 60, 50};
        EXPECT_EQ(Values(Table(0, 2)), want);
        game().SetCustomCourse(0);
    }
}

// The predicted stroke is added for the check and taken back on every path, refusals included.
TEST_F(RecordBookTest, APredictedStrokeIsTakenBackOnEveryPath) {
    GamePlayer* gp = GetGamePlayer(0);
    Hole(3);
    gp->hole.strokes[3] = 4;
    gp->shot.club = 25;
    struct Case {
        const char* what;
        bool terrain;
        int32_t which;  // 0 shot, 1 hole, 2 game
    };
    for (const Case& c : {Case{"shot without terrain", false, 0}, Case{"hole without terrain", false, 1},
                          Case{"shot", true, 0}, Case{"hole", true, 1}, Case{"game", true, 2}}) {
        SCOPED_TRACE(c.what);
        gp->shot.ball.terrain = c.terrain ? Ter_gTerrainGameDataMgr.GetTGD() : nullptr;
        if (c.which == 0) book().GetEndOfShotRecord(0, &gp->shot.ball, 0, 1, 0);
        if (c.which == 1) book().GetEndOfHoleRecord(0, &gp->shot.ball, 0, 1, 0);
        if (c.which == 2) book().GetEndOfGameRecord(0, 0, 1, 0);
        EXPECT_EQ(gp->hole.strokes[3], 4);
    }
    // The game check sees the extra stroke: a round of 4 checks as 5 and goes behind the 4.
    for (int i = 0; i < 18; ++i) game().holeSelected[i] = 1;
    Fill(Table(0, 0), {4, 9, 9, 9, 9});
    Fill(Table(kHSRAllCourseTable, 0), {1, 1, 1, 1, 1});
    book().GetEndOfGameRecord(0, 1, 1, 0);
    EXPECT_EQ(Values(Table(0, 0)), (std::vector<int32_t>{4, 5, 9, 9, 9}));
    EXPECT_STREQ(Table(0, 0)[1].name, "Ann");
    EXPECT_EQ(gp->hole.strokes[3], 4);
}

// Who and what may set records.
TEST_F(RecordBookTest, ComputerPlayersTemporaryProfilesAndBarredModesSetNothing) {
    GamePlayer* gp = GetGamePlayer(0);
    gp->shot.club = 25;
    gp->shot.ball.terrain = Ter_gTerrainGameDataMgr.GetTGD();
    Stroke(0, 10.0f, 30.0f, kLieInCup, kLieGreen);
    EXPECT_EQ(book().GetEndOfHoleRecord(0, &gp->shot.ball, 1, 0, 0), 1) << "the empty book takes a putt";
    struct Case {
        const char* what;
        std::function<void()> set, undo;
    };
    const Case cases[] = {
        {"computer", [&] { gp->shot.controller = kCtrlComputer; }, [&] { gp->shot.controller = 0; }},
        {"handicapped", [&] { game().SetHandicapped(1); }, [&] { game().SetHandicapped(0); }},
        {"no valid profile", [&] { Profile(0)->mValid = 0; }, [&] { Profile(0)->mValid = 1; }},
        {"practice mode", [&] { GameMgr()->CreateGameMode(9), GameMgr()->SetGameModeForTest(&mode_); },
         [&] { GameMgr()->CreateGameMode(0), GameMgr()->SetGameModeForTest(&mode_); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(gg.records, 0, sizeof gg.records);
        c.set();
        EXPECT_EQ(book().GetEndOfHoleRecord(0, &gp->shot.ball, 1, 0, 0), 0);
        EXPECT_EQ(Table(0, 2)[0].value, 0);
        c.undo();
    }
    // The shot check refuses a temporary profile.
    Profile(0)->mIsTemp = 1;
    EXPECT_EQ(book().GetEndOfShotRecord(0, &gp->shot.ball, 1, 0, 0), 0);
    Profile(0)->mIsTemp = 0;
}

// A tee shot on a par 4 or 5 that stops on the fairway is a drive; a computer golfer's is not.
TEST_F(RecordBookTest, ADriveFromTheTeeToTheFairwayIsALongestDrive) {
    GamePlayer* gp = GetGamePlayer(0);
    gp->shot.club = 0;
    gp->shot.ball.terrain = Ter_gTerrainGameDataMgr.GetTGD();
    Stroke(0, 10.0f, 60.0f, kLieFairway, kLieNone);
    const int32_t par = GM_GetCurrentHolePar();
    const int32_t want = par == 4 || par == 5 ? 1 : 0;
    EXPECT_EQ(book().GetEndOfShotRecord(0, &gp->shot.ball, 1, 0, 0), want) << "par " << par;
    if (want) {
        EXPECT_EQ(book().mShotKinds[0], 1);
        EXPECT_EQ(book().mShotCodes[0], HSR_ALL_BEST);
        EXPECT_EQ(Table(0, 1)[0].value, 50);
        EXPECT_EQ(Table(kHSRAllCourseTable, 1)[0].value, 50);
    }
    Stroke(0, 60.0f, 90.0f, kLieFairway, kLieFairway);  // from the fairway: no drive
    EXPECT_EQ(book().GetEndOfShotRecord(0, &gp->shot.ball, 1, 0, 0), 0);
}

// The all-time records a profile heads: the all-course table's eight kinds and the three skill-zone holes.
TEST_F(RecordBookTest, AllTimeRecordsHeldReadTheAllCourseTableAndTheSkillZoneHoles) {
    Fill(Table(0, 0), {60, 61, 62, 63, 64});
    std::strcpy(Table(0, 0)[0].name, "Ann");  // a course table's record is not an all-time one
    EXPECT_EQ(GM_vGetAllTimeRecordsHeld(Profile(0)), 0);
    book().EnterCourseRecord(kHSRAllCourseTable, 1, 300, 1, "Ann");
    book().EnterSkillZoneRecord(2, 1, 500, 1, "Ann");
    book().EnterSkillZoneRecord(0, 1, 900, 1, "Bob");
    EXPECT_EQ(GM_vGetAllTimeRecordsHeld(Profile(0)), 2) << "the longest drive and hole 1 (500 heads game 2)";
}

}  // namespace
