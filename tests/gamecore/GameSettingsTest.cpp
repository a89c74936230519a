// The game-settings record: defaults, making a hole current and choosing the course of the game.
#include "tests/gamecore/GameCoreFixture.h"

namespace {

using GameSettingsTest = GameCoreTest;

// Every field is first given a value that differs from its default, so a field that was kept and
// one that was reset cannot be mistaken for each other.
TEST_F(GameSettingsTest, ResetAllKeepsTheCupCurrentGolferAndRequestedCourse) {
    IGameData& g = game();
    g.cupLocation[1] = 5.0f;
    g.currentGolfer = 3;
    g.requestedCourse = 7;
    g.holeSelected[4] = 1;
    g.scoreType = 9;
    g.SetKorvoProofingLevel(4);
    g.ResetAll();
    // The defaults are not all zero: the score type and both golfer limits go back to 1.
    EXPECT_EQ(g.scoreType, 1);
    EXPECT_EQ(g.GetMinGolfers(), 1);
    EXPECT_EQ(g.GetMaxGolfers(), 1);
    EXPECT_EQ(g.IsHoleSelected(4), 0);
    EXPECT_EQ(g.cupLocation[1], 5.0f);
    EXPECT_EQ(g.currentGolfer, 3);
    EXPECT_EQ(g.requestedCourse, 7);
    EXPECT_EQ(g.GetKorvoProofingLevel(), 0u);
}

// Slot 3 holds course 3 % 4 = 3 and hole 17 - 3 = 14. The hole is taken from the slot in both
// calls, the course only once a course-kind flag is set.
TEST_F(GameSettingsTest, SetCurrentHoleMovesTheCourseOnlyWithACourseKind) {
    IGameData& g = game();
    for (int i = 0; i < 18; ++i) {
        g.roundCourse[i] = i % 4;
        g.roundHole[i] = 17 - i;
    }
    // Course 9 does not occur in the round, whose courses run from 0 to 3, so an unwanted move
    // would show.
    g.currentCourse = 9;
    g.SetCurrentHole(3);
    EXPECT_EQ(g.currentHoleIndex, 3);
    EXPECT_EQ(g.currentHole, 14);
    EXPECT_EQ(g.currentCourse, 9);
    g.randomCourse = 1;
    g.SetCurrentHole(3);
    EXPECT_EQ(g.currentCourse, 3);
}

TEST_F(GameSettingsTest, SetCurrentCourseLaysOutTheRound) {
    LoadPlainCourses(8);
    IGameData& g = game();
    // A hole other than the first is made current, to show that choosing a course keeps the
    // player's place in the round.
    g.currentHoleIndex = 4;
    g.SetCurrentCourse(5);
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(g.roundCourse[i], 5);
        EXPECT_EQ(g.roundHole[i], i);
    }
    EXPECT_EQ(g.currentCourse, 5);
    EXPECT_EQ(g.currentHoleIndex, 4);
    EXPECT_EQ(g.requestedCourse, 5);

    // Three-hole stroke keeps its custom selection.
    ASSERT_TRUE(GameMgr()->CreateGameMode(27));
    g.currentHoleIndex = 4;  // its Init made round hole 0 current
    // With this flag set, the call below may change the current course but must not lay the round
    // out again, or the chosen holes would be lost.
    g.customCourse = 1;
    g.roundCourse[0] = 2;
    g.roundHole[0] = 11;
    g.SetCurrentCourse(6);
    EXPECT_EQ(g.customCourse, 1);
    EXPECT_EQ(g.roundCourse[0], 2);
    EXPECT_EQ(g.roundHole[0], 11);
    EXPECT_EQ(g.currentCourse, 6);

    // Gala 18 keeps a compilation flag set earlier and takes the current round hole's course.
    g.compilationCourse = 1;
    // The current index is still 4, so this slot decides the course that becomes current.
    g.roundCourse[4] = 3;
    g.requestedCourse = 1;
    g.SetCurrentCourse(31);
    EXPECT_EQ(g.gala18Course, 1);
    EXPECT_EQ(g.compilationCourse, 1);
    EXPECT_EQ(g.currentCourse, 3);
    // Number 31 stands for a kind of round and not for a course, so it is not stored as the
    // requested course, whereas 5 and 22 are.
    EXPECT_EQ(g.requestedCourse, 1);
}

TEST_F(GameSettingsTest, CompilationCoursesTakeTheirHolesFromTheRecord) {
    LoadPlainCourses(4);
    course::CompilationCourse c;
    for (int i = 0; i < 18; ++i) {
        c.course[i] = static_cast<uint8_t>(i % 4);
        // Records count holes from 1 and the round from 0. Slot 2 holds 18 - 2 = 16 and becomes
        // hole 15, and slot 17 holds 1 and becomes hole 0.
        c.hole[i] = static_cast<uint8_t>(18 - i);
    }
    // The record under test is the second one, which course number 22 selects; number 21 would
    // select the empty first one.
    std::vector<uint8_t> cmps = course::BuildCompilationCourses({{}, c});
    std::memcpy(gCompilationCourses, cmps.data(), cmps.size());
    IGameData& g = game();
    g.currentHoleIndex = 2;
    g.SetCurrentCourse(22);
    EXPECT_EQ(g.compilationCourse, 1);
    EXPECT_EQ(g.roundCourse[2], 2);
    EXPECT_EQ(g.roundHole[2], 15);
    EXPECT_EQ(g.roundHole[17], 0);
    EXPECT_EQ(g.currentCourse, 2);
    EXPECT_EQ(g.requestedCourse, 22);
    // The table is a global, so it is cleared to keep later tests from finding these records.
    std::memset(gCompilationCourses, 0, sizeof gCompilationCourses);
}

TEST_F(GameSettingsTest, RefusedCoursesChangeNothing) {
    LoadPlainCourses(4);
    course::CompilationCourse badHole, badCourse;
    // Both records start out valid in every slot, so each has exactly one bad entry, and it lies
    // in the middle: the whole record must be checked before any slot is copied.
    for (int i = 0; i < 18; ++i) badHole.hole[i] = badCourse.hole[i] = 1;
    badHole.hole[7] = 0;      // would be hole -1
    badCourse.course[9] = 4;  // not in the table
    std::vector<uint8_t> cmps = course::BuildCompilationCourses({badHole, badCourse});
    std::memcpy(gCompilationCourses, cmps.data(), cmps.size());
    IGameData& g = game();
    g.SetCurrentCourse(2);
    // The state after a course that was accepted is the yardstick for every refused number.
    const IGameData before = g;
    for (int course : {-1, 33, 4, 20, 21, 22}) {
        // Cleared for each number, so that the last check proves that this very refusal was
        // reported.
        diag_.clear();
        g.SetCurrentCourse(course);
        EXPECT_EQ(std::memcmp(g.roundCourse, before.roundCourse, sizeof g.roundCourse), 0) << course;
        EXPECT_EQ(std::memcmp(g.roundHole, before.roundHole, sizeof g.roundHole), 0) << course;
        EXPECT_EQ(g.currentCourse, before.currentCourse) << course;
        EXPECT_EQ(g.requestedCourse, before.requestedCourse) << course;
        // All four flags are added up, so a single one left set by a refused course makes the sum
        // differ from 0.
        EXPECT_EQ(g.compilationCourse + g.customCourse + g.randomCourse + g.gala18Course, 0) << course;
        EXPECT_FALSE(diag_.lines().empty()) << course;
    }
    std::memset(gCompilationCourses, 0, sizeof gCompilationCourses);
}

TEST_F(GameSettingsTest, Random18SetsTheFlagOnlyAfterTheRoundIsBuilt) {
    IGameData& g = game();
    g.requestedCourse = 3;
    // A flag set in spite of the failure would make later hole changes take their course from a
    // round that was never drawn.
    g.SetCurrentCourse(32);  // no course table: no candidate course
    EXPECT_EQ(g.randomCourse, 0);
    LoadPlainCourses(6);
    g.SetCurrentCourse(32);
    EXPECT_EQ(g.randomCourse, 1);
    // As with 31, the number 32 names a kind of round, so the earlier request for course 3 stays.
    EXPECT_EQ(g.requestedCourse, 3);
}

}  // namespace
