// The star-challenge map: the event table, the event record, and the grid laid out from a board movie of
// 86 event clips on a hexagonal layout (neighbours on both column parities, locks and bosses from the
// profile's medals, cursor steps), and the layouts that leave events off the grid.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "career/MetaGameKorvoChallenge.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/UAllocator.h"
#include "tests/career/ChallengeBoard.h"
#include "tests/support/ProfileSetup.h"
#include "tests/uiruntime/ZifScriptFixture.h"

namespace {

using Map = MetaGame_KorvoChallenge_Data_base;

// The board tests run the UI runtime, whose fixture starts the display together with the memory system.
// Starting them for the whole program, before any test, keeps that start from coming after the profiles'
// memory was set up (which would start the memory system a second time under them).
class DisplayFirst : public ::testing::Environment {
public:
    void SetUp() override { DisplaySetUpOnce(); }
};
::testing::Environment* const kDisplayFirst = ::testing::AddGlobalTestEnvironment(new DisplayFirst);

// ---- the event table and record -----------------------------------------------------------------------

TEST(ChallengeTable, SpotValuesOfTheEventTable) {
    const Dimple::Data& putting = dimpleDataHolder[1];
    EXPECT_EQ(putting.m_id, 1);
    EXPECT_EQ(putting.m_gameMode, 40);
    EXPECT_EQ(putting.m_numOpponents, 1);
    const int32_t puttingWords[4] = {31, 22, 8, -194};  // the opponent, then the ball's spot
    for (int i = 0; i < 4; ++i) EXPECT_EQ(putting.m_opponents[i], puttingWords[i]) << i;
    EXPECT_EQ(putting.m_holeSelect, 1 << 5) << "hole 2 is bit 5";
    EXPECT_EQ(putting.m_course, static_cast<int32_t>(UIDConvertFromString("BRAC"))) << "course B";
    EXPECT_STREQ(putting.m_medalText[0], "UI_Putting_Gold");
    EXPECT_STREQ(putting.m_medalText[2], "UI_Putting_Bronze");

    const Dimple::Data& par = dimpleDataHolder[2];
    EXPECT_EQ(par.m_holeSelect, 7);
    EXPECT_STREQ(par.m_medalText[2], "UI_Stroke_Bronze_Par") << "a stroke event whose bronze is 0";
    const Dimple::Data& strokeBoss = dimpleDataHolder[20];
    EXPECT_EQ(strokeBoss.m_isBoss, 1);
    EXPECT_EQ(strokeBoss.m_medalThreshold[0], -20);
    EXPECT_STREQ(strokeBoss.m_medalText[2], "UI_Stroke_Bronze");
    const int32_t bossDev[6] = {2000, 400, 400, 400, 400, 400};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(strokeBoss.m_devPoints[i], bossDev[i]) << i;

    const Dimple::Data& three = dimpleDataHolder[59];
    EXPECT_EQ(three.m_numOpponents, 3);
    const int32_t lineup[4] = {31, 23, 21, 65};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(three.m_opponents[i], lineup[i]) << i;
    EXPECT_STREQ(three.m_medalText[1], "UI_SkinsMatchOne_Silver");

    const Dimple::Data& last = dimpleDataHolder[85];
    EXPECT_EQ(last.m_isBoss, 1);
    EXPECT_EQ(last.m_money, 20000);
    EXPECT_EQ(last.m_opponents[0], 0);
    EXPECT_EQ(last.m_course, static_cast<int32_t>(UIDConvertFromString(kKorvoChallengeCourseCodes['P' - 'A'])));
    EXPECT_EQ(dimpleDataHolder[57].m_medalThreshold[2], 7);
    EXPECT_STREQ(dimpleDataHolder[57].m_medalText[0], "UI_Stableford_Gold");
    EXPECT_STREQ(dimpleDataHolder[4].m_medalText[1], "UI_Driving_Silver");
    EXPECT_STREQ(dimpleDataHolder[11].m_medalText[1], "UI_Closest_Silver");

    // Whole-table rules: ids in order, tee bands, thirteen bosses, only event 0 open, pin and spare 0.
    int bosses = 0;
    for (int32_t i = 0; i < kNumDimples; ++i) {
        const Dimple::Data& d = dimpleDataHolder[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(d.m_id, i);
        EXPECT_EQ(d.m_tee, i <= 27 ? 2 : i <= 55 ? 1 : 0);
        EXPECT_EQ(d.m_valid, 1);
        EXPECT_EQ(d.m_locked, i == 0 ? 0 : 1);
        EXPECT_EQ(d.m_pin, 0);
        EXPECT_EQ(d.m_spare, 0);
        EXPECT_EQ(d.m_gridX, -1);
        EXPECT_STREQ(d.m_title, "title");
        EXPECT_STREQ(d.m_description, "desc");
        bosses += d.m_isBoss;
    }
    EXPECT_EQ(bosses, 13);
}

TEST(ChallengeTable, EmptyRecordAndBoundedTextCopy) {
    const Dimple::Data empty;
    EXPECT_EQ(empty.m_id, -1);
    EXPECT_EQ(empty.m_numOpponents, -1);
    EXPECT_EQ(empty.m_gridX, -1);
    EXPECT_EQ(empty.m_gridY, -1);
    EXPECT_EQ(empty.m_opponents[3], 65);
    EXPECT_EQ(empty.m_valid, 0);
    EXPECT_STREQ(empty.m_medalText[1], ".");
    EXPECT_EQ(Map::emptyDimple.m_valid, 0);
    EXPECT_EQ(Map::emptyDimple.m_medalThreshold[2], 0);

    // A text that fills all 24 bytes without an end is cut to 23 characters.
    Dimple::Data source = dimpleDataHolder[85];
    std::memset(source.m_title, 'x', sizeof source.m_title);
    Dimple::Data copy;
    copy = source;
    EXPECT_EQ(std::string(copy.m_title), std::string(23, 'x'));
    EXPECT_EQ(copy.m_money, 20000);
    EXPECT_EQ(copy.m_isBoss, 1);
    EXPECT_STREQ(copy.m_medalText[0], "UI_SkinsMatchOne_Gold");
}

TEST(ChallengeTable, WithoutABoardMovieEveryEventStaysOffTheGrid) {
    Map* map = MG_KorvoChallengeDB();
    ASSERT_FALSE(gZifRuntimeInitialised);
    map->BuildDimpleGrid();
    EXPECT_EQ(map->FindNearestDimple(0, 1), -1);
    for (int32_t id : {0, 1, 85}) EXPECT_EQ(map->GetDimple(id)->m_gridX, -1) << id;
    for (const auto& column : map->m_grid)
        for (int32_t cell : column) EXPECT_EQ(cell, -1);
}

// ---- the grid from a board movie ------------------------------------------------------------------------

using challenge_board::ClipPosition;
using challenge_board::HexBoard;

class ChallengeGrid : public ZifScriptTest {
protected:
    void SetUp() override {
        ZifScriptTest::SetUp();
        ResetProfile(0);
        profile_ = USERMgr()->GetCurrentUserInfo();
        ASSERT_NE(profile_, nullptr);
        map_ = MG_KorvoChallengeDB();
        map_->InitOnce();
        map_->Reset();
    }
    void TearDown() override {
        // Later tests start from the table again (the grid build writes its cells into the pristine copy).
        map_->InitOnce();
        map_->Reset();
        for (auto& column : map_->m_grid)
            for (int32_t& cell : column) cell = -1;
        ZifScriptTest::TearDown();
    }

    // Plays a board movie with the clips /mgkv/mgkv/menu/m<ID> at the given positions.
    bool PlayBoard(const ClipPosition (&at)[kNumDimples]) {
        const challenge_board::Source board = challenge_board::BoardSource(at);
        return Script("", board.definitions, board.rootItems) != nullptr;
    }
    void BuildHex() {
        ClipPosition at[kNumDimples];
        HexBoard(at);
        ASSERT_TRUE(PlayBoard(at));
        map_->BuildDimpleGrid();
    }
    void Medal(int32_t id, int32_t medal = 0) { profile_->mKorvoTrophies[id] = medal; }
    bool Locked(int32_t id) { return map_->GetDimple(id)->m_locked != 0; }

    UserInfo* profile_ = nullptr;
    Map* map_ = nullptr;
};

TEST_F(ChallengeGrid, CellsFromTheHexLayout) {
    BuildHex();
    struct Case {
        int32_t id, column, row;
    } cases[] = {{0, 0, 9}, {1, 0, 8}, {8, 0, 1}, {9, 1, 8}, {10, 1, 7}, {20, 2, 7}, {80, 8, 1}, {85, 9, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(map_->GetDimple(c.id)->m_gridX, c.column);
        EXPECT_EQ(map_->GetDimple(c.id)->m_gridY, c.row);
        EXPECT_EQ(map_->m_grid[c.column][c.row], c.id);
    }
    int32_t placed = 0;
    for (const auto& column : map_->m_grid)
        for (int32_t cell : column) placed += cell >= 0;
    EXPECT_EQ(placed, kNumDimples);
    // A reset keeps the cells.
    map_->GetDimple(10)->m_gridX = -1;
    map_->Reset();
    EXPECT_EQ(map_->GetDimple(10)->m_gridX, 1);
}

TEST_F(ChallengeGrid, NearestClipLooksBeyondTenUnitsUnlessAnyDistanceIsAllowed) {
    ClipPosition at[kNumDimples];
    HexBoard(at);
    ASSERT_TRUE(PlayBoard(at));
    // Event 1 lies straight below event 0 (40 units, dx 0); event 9 diagonally (dx 40, dy 20).
    EXPECT_EQ(map_->FindNearestDimple(0, 0), 9);
    EXPECT_EQ(map_->FindNearestDimple(0, 1), 1);
    EXPECT_EQ(map_->FindNearestDimple(86, 1), -1);
}

TEST_F(ChallengeGrid, NeighboursOnBothColumnParities) {
    BuildHex();
    struct Case {
        int32_t column, row;
        int32_t ids[6];  // up, upper right, lower right, down, lower left, upper left
    } cases[] = {
        {1, 7, {11, 20, 19, 9, 1, 2}},     // odd column
        {2, 7, {21, 29, 28, 19, 10, 11}},  // even column
        {0, 9, {1, 9, -1, -1, -1, -1}},    // the corner: empty cells and column -1
        {0, 0, {-1, -1, 17, 8, -1, -1}},   // an empty cell still has neighbours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        Dimple::Data n[6];
        map_->GetDimplesNeighbors(c.column, c.row, n);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(n[i].m_id, c.ids[i]) << i;
            EXPECT_EQ(n[i].m_valid, c.ids[i] >= 0 ? 1 : 0) << i;
        }
    }
    // Steps from the Part's examples on each parity.
    struct Step {
        int32_t column, row;
        OctDirection d;
        int32_t toColumn, toRow;
    } steps[] = {{4, 7, kOctUpRight, 5, 6}, {4, 7, kOctDownRight, 5, 7}, {5, 7, kOctUpRight, 6, 7},
                 {5, 7, kOctDownRight, 6, 8}, {4, 7, kOctUpLeft, 3, 6}, {5, 7, kOctDownLeft, 4, 8}};
    for (const Step& s : steps) {
        int32_t c = 0, r = 0;
        ASSERT_TRUE(OctStep(s.column, s.row, s.d, &c, &r));
        EXPECT_EQ(c, s.toColumn) << s.d;
        EXPECT_EQ(r, s.toRow) << s.d;
    }
    int32_t c = 0, r = 0;
    EXPECT_FALSE(OctStep(4, 7, kOctStay, &c, &r));
}

TEST_F(ChallengeGrid, LocksFollowTheMedalsAndBossesWaitForEveryNeighbour) {
    BuildHex();
    map_->UpdateLockStatus();
    for (int32_t id = 0; id < kNumDimples; ++id) EXPECT_EQ(Locked(id), id != 0) << id;

    // A medal in event 19 opens its neighbours but not boss 20 beside it.
    map_->Reset();
    Medal(19);
    map_->UpdateLockStatus();
    for (int32_t id : {28, 18, 9, 10}) EXPECT_FALSE(Locked(id)) << id;
    EXPECT_TRUE(Locked(20));
    EXPECT_TRUE(Locked(27)) << "27 is a boss too";
    EXPECT_TRUE(Locked(11)) << "not a neighbour";

    // Boss 20 opens once 21, 29, 28, 19, 10 and 11 all hold medals.
    for (int32_t id : {21, 29, 28, 10}) Medal(id, 2);
    map_->Reset();
    map_->UpdateLockStatus();
    EXPECT_TRUE(Locked(20));
    Medal(11, 1);
    map_->Reset();
    map_->UpdateLockStatus();
    EXPECT_FALSE(Locked(20));
    // UnlockNeighbors with the flag opens a boss directly.
    map_->Reset();
    map_->UnlockNeighbors(19, 1);
    EXPECT_FALSE(Locked(20));
    EXPECT_FALSE(Locked(27));
}

TEST_F(ChallengeGrid, CursorQueriesAndMoves) {
    BuildHex();
    map_->UpdateLockStatus();
    *profile_->GetKorvoChallengeData() = 0;
    ASSERT_TRUE(map_->SetGrid(0));
    EXPECT_EQ(map_->m_cursorX, 0);
    EXPECT_EQ(map_->m_cursorY, 9);
    // Off the grid to the left: the empty event, and the cursor stays.
    EXPECT_EQ(map_->Query(kOctLeft).m_id, -1);
    EXPECT_EQ(map_->GridInfo(kOctUpLeft).m_id, -1);
    EXPECT_FALSE(map_->MoveGrid(kOctLeft));
    EXPECT_FALSE(map_->MoveGrid(kOctDown)) << "an empty cell";
    EXPECT_EQ(map_->m_cursorX, 0);
    EXPECT_EQ(map_->m_cursorY, 9);
    EXPECT_EQ(*profile_->GetKorvoChallengeData(), 0);
    // A locked event may be entered and becomes the current event.
    EXPECT_EQ(map_->Query(kOctUpRight).m_id, 9);
    ASSERT_TRUE(Locked(9));
    EXPECT_TRUE(map_->MoveGrid(kOctUpRight));
    EXPECT_EQ(map_->m_cursorX, 1);
    EXPECT_EQ(map_->m_cursorY, 8);
    EXPECT_EQ(*profile_->GetKorvoChallengeData(), 9);
    // Move checks nothing.
    map_->Move(kOctDownLeft);
    map_->Move(kOctDownLeft);
    EXPECT_EQ(map_->m_cursorX, -1);
    // SetGrid: an id on the grid, one that no cell holds, and -1 (the empty cells' mark).
    EXPECT_TRUE(map_->SetGrid(85));
    EXPECT_EQ(map_->m_cursorX, 9);
    EXPECT_EQ(map_->m_cursorY, 4);
    EXPECT_EQ(*profile_->GetKorvoChallengeData(), 85);
    EXPECT_FALSE(map_->SetGrid(86));
    EXPECT_FALSE(map_->SetGrid(-1));
    EXPECT_EQ(map_->m_cursorX, 9);
    EXPECT_EQ(*profile_->GetKorvoChallengeData(), 85);
    EXPECT_EQ(map_->GetDimple(-1), &Map::emptyDimple);
    EXPECT_EQ(map_->GetDimple(200), &Map::emptyDimple);
}

// Layouts that cannot place every event.
TEST_F(ChallengeGrid, BadLayoutsLeaveEventsOffTheGrid) {
    auto offGrid = [&](int32_t id) {
        return map_->GetDimple(id)->m_gridX == -1 && map_->GetDimple(id)->m_gridY == -1;
    };
    ClipPosition at[kNumDimples];
    {
        SCOPED_TRACE("a clip far to the right, another on a taken cell");
        HexBoard(at);
        at[50].x = 100.0f + 40.0f * 25.0f;
        at[60] = at[59];
        ASSERT_TRUE(PlayBoard(at));
        DiagCapture diag;
        map_->BuildDimpleGrid();
        EXPECT_TRUE(offGrid(50));
        EXPECT_TRUE(offGrid(60));
        EXPECT_FALSE(offGrid(59)) << "the first event keeps its cell";
        EXPECT_EQ(map_->m_grid[6][4], 59);
        EXPECT_FALSE(offGrid(51));
        EXPECT_TRUE(diag.contains("event 60 falls on event 59's cell"));
        EXPECT_TRUE(diag.contains("event 50 falls on cell (25"));
    }
    ZifScriptTest::TearDown();
    ZifScriptTest::SetUp();
    {
        SCOPED_TRACE("row height 0: the nearest clip at event 0's height");
        for (int32_t id = 0; id < kNumDimples; ++id) at[id] = {100.0f + 40.0f * id, 100.0f};
        ASSERT_TRUE(PlayBoard(at));
        DiagCapture diag;
        map_->BuildDimpleGrid();
        for (int32_t id : {0, 1, 85}) EXPECT_TRUE(offGrid(id)) << id;
        EXPECT_EQ(map_->m_grid[0][0], -1);
        EXPECT_TRUE(diag.contains("row height 0"));
    }
    ZifScriptTest::TearDown();
    ZifScriptTest::SetUp();
    {
        SCOPED_TRACE("every clip within 10 units across: no nearest clip");
        for (int32_t id = 0; id < kNumDimples; ++id) at[id] = {100.0f + (id % 3), 100.0f + 30.0f * id};
        ASSERT_TRUE(PlayBoard(at));
        map_->BuildDimpleGrid();
        for (int32_t id : {0, 1, 85}) EXPECT_TRUE(offGrid(id)) << id;
    }
    ZifScriptTest::TearDown();
    ZifScriptTest::SetUp();
    {
        SCOPED_TRACE("a board wider than 20 columns");
        for (int32_t id = 0; id < kNumDimples; ++id)
            at[id] = {100.0f + 40.0f * (id / 4), 100.0f + 40.0f * (id % 4) + ((id / 4) % 2 ? 20.0f : 0.0f)};
        ASSERT_TRUE(PlayBoard(at));
        map_->BuildDimpleGrid();
        EXPECT_FALSE(offGrid(79)) << "column 19";
        EXPECT_TRUE(offGrid(80)) << "column 20";
        Dimple::Data n[6];
        map_->GetDimplesNeighbors(-1, -1, n);  // a step from (-1, -1) would reach (0, 0)
        for (const Dimple::Data& d : n) EXPECT_EQ(d.m_id, -1);
    }
}

}  // namespace
