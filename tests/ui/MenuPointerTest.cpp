// The menu cursor and the pointer: hit boxes read from a movie's item clips, exact and nearest hits, the
// rows just outside the window, activation with feedback, the active item's growth and the rows it
// pushes, the circle cursor's row and free-path layouts, the hex board cursor, clip geometry, the
// keyboard backdrop and item records with text buffers.
#include <gtest/gtest.h>

#include <cstdio>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "ui/UIExternArray.h"
#include "ui/UIExternIterator.h"
#include "ui/UIHelpers.h"
#include "ui/UIKeyboardBG.h"
#include "ui/UIMenuItems.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifSubscriberVariable.h"
#include "uiruntime/ZifAPI.h"

namespace {

// The test movie: a vertical list "vl.menu.m0" ... "m7" (clips 30 apart from (40, 100), the list clip at
// (5, 7) inside "vl" at (10, 20)); a grid "gw.grid.c0" ... "c5" (two columns 120 apart from (100, 50), rows
// 40 apart); a board "board" at (200, 150) with cells "n0" ... "n4".
std::string PointerMovieText() {
    std::string list, grid, board;
    for (int k = 0; k < 8; ++k)
        list += "    place " + std::to_string(k + 1) + " 2 name \"m" + std::to_string(k) + "\" at 40 " +
                std::to_string(100 + 30 * k) + "\n";
    for (int k = 0; k < 6; ++k)
        grid += "    place " + std::to_string(k + 1) + " 2 name \"c" + std::to_string(k) + "\" at " +
                std::to_string(100 + 120 * (k % 2)) + " " + std::to_string(50 + 40 * (k / 2)) + "\n";
    const int nodes[5][2] = {{0, 0}, {50, 0}, {100, 0}, {0, 50}, {300, 0}};
    for (int k = 0; k < 5; ++k)
        board += "    place " + std::to_string(k + 1) + " 2 name \"n" + std::to_string(k) + "\" at " +
                 std::to_string(nodes[k][0]) + " " + std::to_string(nodes[k][1]) + "\n";
    auto sprite = [](int id, const std::string& body) {
        return "sprite " + std::to_string(id) + "\n  frame\n" + body +
               "    actions\n      stop\n    end\nend\n";
    };
    return "movie \"pointer\"\nperiod 20\nshape 1 rect 0 0 10 10\n" + sprite(2, "    place 1 1\n") +
           sprite(3, list) + sprite(4, "    place 1 3 name \"menu\" at 5 7\n") + sprite(5, grid) +
           sprite(6, board) + sprite(7, "    place 1 5 name \"grid\" at 0 0\n") +
           "root\n  frame\n"
           "    place 1 4 name \"vl\" at 10 20\n"
           "    place 2 7 name \"gw\" at 0 0\n"
           "    place 3 6 name \"board\" at 200 150\n"
           "    actions\n      stop\n    end\nend\n";
}

class PointerMovieTest : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(zfxw::CompileMovie(PointerMovieText(), "pointer.zfx", bytes, error)) << error;
        ASSERT_GE(Load(Keep(bytes)), 0);
        ZifUpdate(20);
    }
    void TearDown() override {
        c.Close();
        items.vFlush();
        ZifMovieTest::TearDown();
    }
    static float Get(const std::string& path) {
        float v = -12345.0f;
        ZifGetInternalVariable(path.c_str(), &v);
        return v;
    }
    // A clip property as scripts last set it (0 "_x", 1 "_y", 2 "_xscale", 3 "_yscale", 7 "_alpha"): the
    // runtime reads some of them back as 0.
    static float Scripted(const std::string& clip, int property) {
        ZifValue* v =
            ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, clip.c_str(), true, true);
        ZifHold(v);
        float a = -1.0f;
        if (v->isCIH(0) && v->c_cih()->procedural.raw() != 0) a = v->c_cih()->procedural.get()[property];
        ZifRelease(v);
        return a;
    }
    void Fill(int n) {
        items.vSetNbrElems(n);
        for (int i = 0; i < n; ++i) items.data[i] = {"ia", i, "", "", 0};
        c.mItems = &items;
    }
    // A vertical list over "vl.menu.m" with V visible rows.
    void List(int n, int v) {
        Fill(n);
        c.mVisibleRows = v;
        c.mClipPrefix = "vl.menu.m";
        c.mPositionProperty = "_y";
        c.mTop = 100.0f;
        c.mSpacing = 30.0f;
        c.mGridMode = 0;
        c.ListReset();
    }
    // The two-column grid over "grid.c" with V visible rows.
    void Grid(int n, int v) {
        Fill(n);
        c.mVisibleRows = v;
        c.mColumns = 2;
        c.mClipPrefix = "gw.grid.c";
        c.mPositionProperty = "_y";
        c.mGridMode = 1;
        c.ListReset();
    }
    TExternArray<UiMenuItemDefaultDst> items;
    UIExternCircleMenuIterator c;
};

TEST_F(PointerMovieTest, ClipGeometryAddsEveryAncestorOnlyWhenAbsolute) {
    float x = 0, y = 0, w = -1, h = -1;
    UIGetXYWidthHeight("vl.menu.m1", &x, &y, &w, &h, 0);
    EXPECT_FLOAT_EQ(x, 40.0f);
    EXPECT_FLOAT_EQ(y, 130.0f);
    EXPECT_NEAR(w, 10.0f, 0.01f) << "the clip's own size";
    UIGetXYWidthHeight("vl.menu.m1", &x, &y, nullptr, nullptr, 1);
    EXPECT_FLOAT_EQ(x, 55.0f) << "clip, list and its holder";
    EXPECT_FLOAT_EQ(y, 157.0f);
    for (uint8_t absolute : {0, 1}) {
        UIGetXYWidthHeight("vl", &x, &y, nullptr, nullptr, absolute);
        EXPECT_FLOAT_EQ(x, 10.0f) << "a path without a \".\", absolute " << int{absolute};
        EXPECT_FLOAT_EQ(y, 20.0f);
    }
    DiagCapture diag;
    x = 7.0f;
    UIGetXYWidthHeight(std::string(600, 'a').c_str(), &x, &y, nullptr, nullptr, 1);
    EXPECT_EQ(x, 7.0f) << "a path longer than 520 characters is refused";
    EXPECT_EQ(diag.lines().size(), 1u);
}

TEST_F(PointerMovieTest, BoxesAreTheWindowsClipsWithTheirAncestorsOffset) {
    List(8, 4);
    c.InitHitBoxArray(c.mClipPrefix);
    ASSERT_NE(c.mHitBoxes, nullptr);
    EXPECT_EQ(c.mHitBoxCount, 5);
    EXPECT_FLOAT_EQ(c.mHitOriginX, 15.0f);
    EXPECT_FLOAT_EQ(c.mHitOriginY, 27.0f);
    EXPECT_FLOAT_EQ(c.mHitBoxes[2].y, 187.0f);
    EXPECT_FLOAT_EQ(c.mHitBoxes[2].scale, 1.0f);
    EXPECT_FLOAT_EQ(c.mHitBoxHeight, 30.0f);
    c.ListReset();
    EXPECT_EQ(c.mHitBoxes, nullptr) << "a list reset frees them";
    EXPECT_EQ(c.GetItemFromCursorPosition(200, 170, 0, 0, 0), 1) << "and the next use builds them again";
    EXPECT_NE(c.mHitBoxes, nullptr);
}

// Widths and heights by layout; one box, or none, measures nothing and falls back on 200.
TEST_F(PointerMovieTest, BoxSizesByLayout) {
    struct Case {
        int v;
        int columns;
        uint8_t columnMajor;
        int boxes;
        float width;
        float height;
    } cases[] = {
        {2, 2, 0, 6, 120.0f, 40.0f},  // row pairs
        {2, 2, 1, 6, 0.0f, 200.0f},   // column-major: slot V's x, slot 1's y (here the same row: none)
        {0, 1, 0, 1, 0.0f, 200.0f},   // one box
        {-1, 1, 0, 0, 0.0f, 200.0f},  // no window: no boxes
    };
    for (const Case& k : cases) {
        Grid(6, k.v);
        c.mColumns = k.columns;
        c.mColumnMajor = k.columnMajor;
        c.InitHitBoxArray(c.mClipPrefix);
        EXPECT_EQ(c.mHitBoxCount, k.boxes) << "V " << k.v;
        if (k.boxes == 0) {
            EXPECT_EQ(c.mHitBoxes, nullptr);
            EXPECT_EQ(c.GetItemFromCursorPosition(105, 55, 0, 0, 0), -1)
                << "no window: the pointer hits nothing";
            continue;
        }
        EXPECT_FLOAT_EQ(c.mHitBoxWidth, k.width) << "V " << k.v << " column-major " << int{k.columnMajor};
        EXPECT_FLOAT_EQ(c.mHitBoxHeight, k.height) << "V " << k.v << " column-major " << int{k.columnMajor};
    }
}

// A clip path that does not fit its buffer is refused, never cut into another clip's name.
TEST_F(PointerMovieTest, APrefixTooLongForItsPathsIsRefused) {
    List(8, 4);
    const std::string longPrefix = "vl.menu." + std::string(120, 'q') + ".m";
    c.mClipPrefix = longPrefix.c_str();
    DiagCapture diag;
    EXPECT_EQ(c.GetItemFromCursorPosition(200, 170, 0, 0, 0), -1);
    EXPECT_EQ(c.mHitBoxes, nullptr);
    EXPECT_FALSE(diag.lines().empty());

    // The scale writes have 40 characters: a 35-character prefix builds its boxes but writes no scale.
    const std::string mid = "vl.menu.m";
    List(8, 5);
    c.mClipPrefix = mid.c_str();
    c.InitHitBoxArray(c.mClipPrefix);
    ASSERT_NE(c.mHitBoxes, nullptr);
    const std::string padded = std::string(26, 'z') + mid;  // no such clip: only the path length matters
    c.mClipPrefix = padded.c_str();
    c.mScale = 1.5f;
    c.mDisplayedFirst = 0;
    c.ActivateItem(0, 0);
    const size_t before = diag.lines().size();
    EXPECT_TRUE(c.UpdateActiveItemScaling()) << "the boxes still scale";
    EXPECT_GT(diag.lines().size(), before) << "but the paths are refused";
    c.mClipPrefix = mid.c_str();
}

TEST_F(PointerMovieTest, ExactHitsAreStrictAndOneColumnSpansTheScreen) {
    List(8, 4);
    // Item 1's box runs from y 157 to 187, item 0's reaches up one box to 97.
    struct Case {
        float x, y;
        int item;
    } cases[] = {
        {200, 157, -1}, {200, 158, 1}, {200, 186, 1}, {0.5f, 170, 1}, {511.5f, 170, 1},
        {0, 170, -1},   {200, 100, 0}, {200, 97, -1}, {200, 96, -1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.GetItemFromCursorPosition(k.x, k.y, 0, 0, 0), k.item) << "(" << k.x << ", " << k.y << ")";
    List(4, 4);
    EXPECT_EQ(c.GetItemFromCursorPosition(200, 270, 0, 0, 0), 3) << "the last row reaches one box below";
    EXPECT_EQ(c.GetItemFromCursorPosition(200, 277, 0, 0, 0), -1);
}

TEST_F(PointerMovieTest, HoveringTheFadedRowBelowScrollsTheWindowWithFeedback) {
    List(8, 4);
    c.ActivateItem(0, 1);
    EXPECT_EQ(c.GetItemFromCursorPosition(200, 260, 0, 0, 0), 4) << "the row below the window";
    c.mPointerScrolling = 0;
    EXPECT_EQ(c.GetItemFromCursorPosition(200, 260, 0, 0, 0), -1);
    c.mPointerScrolling = 1;
    GaudLog gaud;
    EXPECT_EQ(c.ActivateItemFromCursorPosition(200, 130), 1) << "the active item";
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound"), 0);
    EXPECT_EQ(c.ActivateItemFromCursorPosition(200, 260), 2);
    EXPECT_EQ(c.mActiveIndex, 4);
    EXPECT_EQ(c.mFirstRow, 2) << "the window scrolled to keep a row below the active one";
    EXPECT_EQ(gaud.Calls(), (std::vector<std::string>{"Gaud_PlayUISound 0"}));
    EXPECT_EQ(c.GetItemFromCursorPosition(200, 170, 0, 0, 0), 1) << "the row above: item 2's box one row up";
    Fill(0);
    EXPECT_EQ(c.ActivateItemFromCursorPosition(200, 170), 0) << "no items";
}

TEST_F(PointerMovieTest, NearestModeFindsTheClosestClipWithinItsLimit) {
    Grid(6, 2);
    // Clip k sits at (100 + 120 (k mod 2), 50 + 40 (k / 2)); the offsets move the aim to the clip's middle.
    struct Case {
        float x, y;
        int item;
    } cases[] = {
        {130, 80, 0},   {250, 80, 1},    {250, 121, 3},  // visible rows 0 and 1
        {130, 150, 4},                                   // below the window: clip 2 moved down a box
        {130, 1000, 4}, {130, 1200, -1},                 // within 1024 units, and beyond
        {-1, 80, -1},   {513, 80, -1},                   // off the screen's sides
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.GetItemFromCursorPosition(k.x, k.y, 1, 27, 27), k.item)
            << "(" << k.x << ", " << k.y << ")";
}

TEST_F(PointerMovieTest, TheActiveItemGrowsAndTheOthersShrinkToKeepTheColumnsLength) {
    List(8, 5);
    c.mScale = 1.5f;
    c.mDisplayedFirst = 0;
    c.mDisplayedLast = 5;
    c.ActivateItem(0, 0);
    ASSERT_TRUE(c.UpdateActiveItemScaling());
    EXPECT_FLOAT_EQ(c.mHitBoxes[0].scale, 1.125f) << "a quarter of the way";
    EXPECT_EQ(Get("vl.menu.m0._xscale"), 112.0f);
    EXPECT_EQ(Scripted("vl.menu.m0", 3), 112.0f);
    for (int i = 0; i < 200; ++i) c.UpdateActiveItemScaling();
    EXPECT_NEAR(c.mHitBoxes[0].scale, 1.5f, 0.0041f);
    EXPECT_NEAR(c.mHitBoxes[3].scale, 0.875f, 0.0041f);
    EXPECT_FALSE(c.UpdateActiveItemScaling()) << "settled within 0.001";
    // Rows below a grown row are pushed down by its growth and pulled up by each shrunk row.
    EXPECT_NEAR(c.AdjustPositionForActiveItemScaling(2, 30.0f, 160.0f),
                160.0f + 30.0f * (c.mHitBoxes[0].scale - 1) + 30.0f * (c.mHitBoxes[1].scale - 1), 1e-4f);
    EXPECT_FLOAT_EQ(c.AdjustPositionForActiveItemScaling(0, 30.0f, 160.0f), 160.0f) << "the first row stays";

    List(3, 1);
    c.mScale = 1.5f;
    c.mDisplayedFirst = 0;
    c.ActivateItem(0, 0);
    for (int i = 0; i < 200; ++i) c.UpdateActiveItemScaling();
    EXPECT_NEAR(c.mHitBoxes[1].scale, 0.75f, 0.0041f) << "V = 1: shared among the other items";

    List(8, 5);
    c.mScale = 1.5f;
    c.mDisplayedFirst = 1;
    c.ActivateItem(0, 0);
    const float before = Get("vl.menu.m2._xscale") / 100.0f;  // rebuilt boxes start from the clips' scales
    c.UpdateActiveItemScaling();
    EXPECT_FLOAT_EQ(c.mHitBoxes[2].scale, before + (0.875f - before) * 0.08f)
        << "active item above the rows drawn";
}

TEST_F(PointerMovieTest, AWindowSlotWithoutAClipSettlesToo) {
    List(12, 8);  // nine slots over eight clips
    c.mScale = 1.5f;
    c.mDisplayedFirst = 0;
    c.ActivateItem(0, 0);
    int frames = 0;
    while (c.UpdateActiveItemScaling() && frames < 500) ++frames;
    EXPECT_LT(frames, 500) << "the scaling comes to rest";
    EXPECT_NEAR(c.mHitBoxes[0].scale, 1.5f, 0.0041f);
}

TEST_F(PointerMovieTest, RowLayoutIsMeasuredFromTheFirstTwoClips) {
    List(8, 4);
    ZifSetInternalVariable("vl.menu.m0._y", 100.37f);
    ZifSetInternalVariable("vl.menu.m1._y", 140.92f);
    c.mFocusedItem = 3;
    c.SetIsCircleMenu(1, kCircleMenuRows);
    EXPECT_NEAR(c.mTop, 100.3f, 1e-4f);
    EXPECT_NEAR(c.mSpacing, 40.5f, 1e-4f);
    EXPECT_EQ(c.mFocusedItem, -9999);
    EXPECT_EQ(c.mCurrentLevel, 1);
    ZifSetInternalVariable("vl.menu.m0._y", 10.0f);
    c.SetIsCircleMenu(1, kCircleMenuRows);
    EXPECT_NEAR(c.mTop, 100.3f, 1e-4f) << "the pair is cached";
    c.SetIsCircleMenu(1, kCircleMenuPlain);
    EXPECT_EQ(c.mMenuLevels[1].positions, nullptr);
    c.SetIsCircleMenu(1, kCircleMenuRows);
    EXPECT_FLOAT_EQ(c.mTop, 10.0f) << "read again once the kind changed";
}

TEST_F(PointerMovieTest, FreePathLayoutFollowsTheClipsAndZigZagsInGridMode) {
    List(8, 2);
    ZifSetInternalVariable("vl.menu.m0._x", 10.0f);
    ZifSetInternalVariable("vl.menu.m0._y", 50.0f);
    ZifSetInternalVariable("vl.menu.m1._x", 30.0f);
    ZifSetInternalVariable("vl.menu.m1._y", 90.0f);
    ZifSetInternalVariable("vl.menu.m2._x", 60.0f);
    ZifSetInternalVariable("vl.menu.m2._y", 100.0f);
    c.mTop = 50.0f;
    c.mSpacing = 40.0f;
    c.SetIsCircleMenu(0, kCircleMenuFreePath);
    const auto& level = c.mMenuLevels[0];
    ASSERT_NE(level.positions, nullptr);
    EXPECT_EQ(level.entries, 4) << "entry 0 and one per clip of the window";
    EXPECT_FLOAT_EQ(level.positions[0], -10.0f);
    EXPECT_FLOAT_EQ(level.positions[level.entries], 10.0f);

    struct Case {
        int index;
        float pos;
        float x, y;
    } cases[] = {
        {0, 30.0f, 0.0f, 30.0f},      // half a spacing above the top
        {1, 70.0f, 20.0f, 70.0f},     // half-way between clips 0 and 1
        {2, 130.0f, 60.0f, 100.0f},   // on clip 2
        {2, 250.0f, 150.0f, 130.0f},  // far past the last clip: the last segment extended
    };
    for (const Case& k : cases) {
        c.SetItemPos(k.index, k.pos);
        const std::string clip = "vl.menu.m" + std::to_string(k.index);
        EXPECT_NEAR(Get(clip + "._x"), k.x, 0.06f) << "pos " << k.pos;
        EXPECT_NEAR(Get(clip + "._y"), k.y, 0.06f) << "pos " << k.pos;
    }
    c.mGridMode = 1;
    for (int index = 0; index < 4; ++index) {
        c.SetItemPos(index, 70.0f);
        EXPECT_NEAR(Get("vl.menu.m" + std::to_string(index) + "._x"), index % 2 == 0 ? 10.0f : 30.0f, 0.06f);
    }
    List(8, 0);  // a window of no rows: one clip read, the path a single point
    c.mTop = 50.0f;
    c.mSpacing = 40.0f;
    const float x0 = Get("vl.menu.m0._x"), y0 = Get("vl.menu.m0._y");
    c.SetIsCircleMenu(2, kCircleMenuFreePath);
    EXPECT_EQ(c.mMenuLevels[2].entries, 2);
    c.SetItemPos(0, 130.0f);
    EXPECT_NEAR(Get("vl.menu.m0._x"), x0, 0.06f);
    EXPECT_NEAR(Get("vl.menu.m0._y"), y0, 0.06f);

    c.SetIsCircleMenu(0, kCircleMenuNoPlacement);
    ZifSetInternalVariable("vl.menu.m0._y", 5.0f);
    c.SetItemPos(0, 90.0f);
    EXPECT_FLOAT_EQ(Get("vl.menu.m0._y"), 5.0f) << "kind 1 leaves the clips to the movie";

    DiagCapture diag;
    c.SetIsCircleMenu(5, kCircleMenuRows);
    EXPECT_EQ(c.mCurrentLevel, 0) << "there are five levels";
    EXPECT_EQ(diag.lines().size(), 1u);
}

class HexBoard : public PointerMovieTest {
protected:
    void SetUp() override {
        PointerMovieTest::SetUp();
        hex.mClipPrefix = "board";
    }
    UIExternHexMenuIterator hex;
};

TEST_F(HexBoard, CellsFadeByTheirDistanceFromTheCentreAndThePanelStaysOnTheBoard) {
    EXPECT_EQ(hex.mColumns, 2);
    hex.mAlphaFactor = 0.5f;
    hex.SetHexMenuNodeParams("board.n", 5, 0.5f, 2.0f);
    ASSERT_EQ(hex.mSetUp, 1);
    EXPECT_FLOAT_EQ(hex.NodeX(1), 50.0f);
    EXPECT_FLOAT_EQ(hex.NodeY(3), 50.0f);
    EXPECT_FLOAT_EQ(hex.mFullAlphaDistance, 25.0f);
    EXPECT_FLOAT_EQ(hex.mZeroAlphaDistance, 100.0f);
    EXPECT_FLOAT_EQ(hex.mPanelBaseX, 200.0f);
    hex.SetPanelPosition(0.0f, 0.0f);
    auto alpha = [](int i) { return Scripted("board.n" + std::to_string(i), 7); };
    EXPECT_NEAR(alpha(0), 50.0f, 0.01f) << "the centred node is opaque (times the factor)";
    EXPECT_NEAR(alpha(1), 0.5f * (100.0f - 100.0f * 25.0f / 75.0f), 0.01f);
    EXPECT_NEAR(alpha(2), 5.0f, 0.01f) << "at the far distance: the minimum 10";
    EXPECT_NEAR(alpha(4), 5.0f, 0.01f);
    hex.SetPanelPosition(50.0f, -80.0f);
    EXPECT_FLOAT_EQ(hex.mPanelOffsetX, 0.0f) << "offsets limited to the board";
    EXPECT_FLOAT_EQ(hex.mPanelOffsetY, -50.0f);
    EXPECT_FLOAT_EQ(Get("board._y"), 100.0f);
    hex.SetPanelPosition(-400.0f, 0.0f);
    EXPECT_FLOAT_EQ(hex.mPanelOffsetX, -300.0f);

    hex.SetHexMenuNodeParams("board.n", 2, 9.0f, 9.0f);
    EXPECT_EQ(hex.mNodeCount, 5) << "the board is read once";
}

TEST_F(HexBoard, ThePanelEasesTowardTheCurrentNodeAndThePointerPrefersIt) {
    hex.SetHexMenuNodeParams("board.n", 5, 0.5f, 2.0f);
    hex.SetPanelPosition(-100.0f, 0.0f);
    hex.SetItemPos(0, 0, 0.0f);
    EXPECT_FLOAT_EQ(hex.mPanelOffsetX, -75.0f) << "a quarter of the way to node 0 (no profile: node 0)";
    hex.SetPanelPosition(0.0f, 0.0f);
    // Node 0 is under the panel's origin (200, 150); node 1 is 50 to its right.
    struct Case {
        float x;
        int node;
    } cases[] = {{229, 0}, {235, 1}, {275, -1}, {200, 0}};
    for (const Case& k : cases) EXPECT_EQ(hex.GetItemFromCursorPosition(k.x, 150, 0, 0, 0), k.node) << k.x;
    EXPECT_EQ(hex.ActivateItemFromCursorPosition(235, 150), 2);
    EXPECT_EQ(hex.ActivateItemFromCursorPosition(236, 150), 1) << "the same node again";
    EXPECT_EQ(hex.ActivateItemFromCursorPosition(275, 150), 0);
    EXPECT_EQ(hex.mActiveIndex, 0) << "the board activates nothing itself";
}

// The current node is the first word of the current profile's star-challenge data; a node off the board
// (never set, or from a damaged profile) is node 0.
TEST_F(HexBoard, TheCurrentNodeComesFromTheProfile) {
    hex.SetHexMenuNodeParams("board.n", 5, 0.5f, 2.0f);
    UserManager* saved = UserManager::ms_Singleton;
    UserManager users;
    auto profile = std::make_unique<UserInfo>();
    users.mActiveUserInfo[0] = profile.get();
    UserManager::ms_Singleton = &users;
    struct Case {
        int32_t stored;
        int32_t node;
    } cases[] = {{2, 2}, {4, 4}, {-1, 0}, {5, 0}, {123456, 0}};
    for (const Case& k : cases) {
        profile->GetKorvoChallengeData()[0] = k.stored;
        EXPECT_EQ(hex.CurrentNode(), k.node) << k.stored;
    }
    profile->GetKorvoChallengeData()[0] = 2;
    hex.SetPanelPosition(0.0f, 0.0f);
    hex.SetItemPos(0, 0, 0.0f);
    EXPECT_FLOAT_EQ(hex.mPanelOffsetX, -25.0f) << "a quarter of the way to the offset that centres node 2";
    EXPECT_EQ(hex.GetItemFromCursorPosition(200 - 25 + 100 + 29, 150, 0, 0, 0), 2) << "within half a radius";
    UserManager::ms_Singleton = saved;
}

TEST_F(HexBoard, OversizedAndTinyBoardsAreMended) {
    DiagCapture diag;
    hex.SetHexMenuNodeParams("board.n", 100, 0.5f, 2.0f);
    EXPECT_EQ(hex.mNodeCount, UIExternHexMenuIterator::kMaxNodes);
    EXPECT_EQ(diag.lines().size(), 1u);
    UIExternHexMenuIterator one;
    one.mClipPrefix = "board";
    one.SetHexMenuNodeParams("board.n", 1, 0.5f, 2.0f);
    EXPECT_EQ(one.mSetUp, 1);
    EXPECT_FLOAT_EQ(one.mFullAlphaDistance, 0.0f) << "no node 1 to measure: the defaults stay";
    EXPECT_FLOAT_EQ(one.mZeroAlphaDistance, 0.1f);
    EXPECT_EQ(one.CurrentNode(), 0);
}

// Screens are static objects, as the game's are.
UIKeyboardBG gKeyboardBG;

TEST_F(PointerMovieTest, TheKeyboardBackdropOpensOnlyInTheFrontEnd) {
    UIKeyboardBG& bg = gKeyboardBG;
    bg.mState = 0;
    bg.Init();
    gg.mode = 6;
    bg.Show();
    EXPECT_EQ(bg.mState, ZifScreenSubscriber::kClosed) << "not during a round";
    gg.mode = 3;
    bg.Show();
    EXPECT_NE(bg.mState, ZifScreenSubscriber::kClosed);
    bg.Close();
    ZifControllerListener::ClearStack();
}

// A course item holds text buffers of its own: loading it copies their characters, and the label goes
// to its own field.
TEST_F(PointerMovieTest, LoadingAnItemCopiesItsTextBuffers) {
    TExternArray<UICourseItem> a;
    a.vSetNbrElems(2);
    a.data[1].courseNumber = 7;
    a.data[1].status = 1;
    std::snprintf(a.data[1].price, sizeof a.data[1].price, "    ");
    std::snprintf(a.data[1].logoBuffer, sizeof a.data[1].logoBuffer, "LOGO1234");
    a.UpdateElementAndLabel(1, "a");
    std::snprintf(a.data[1].logoBuffer, sizeof a.data[1].logoBuffer, "changed");
    EXPECT_EQ(a.current.courseNumber, 7);
    EXPECT_EQ(a.current.status, 1);
    EXPECT_STREQ(a.current.stateLabel.get(), "a");
    EXPECT_EQ(a.current.name.get(), nullptr);
    EXPECT_STREQ(a.current.price, "    ");
    EXPECT_STREQ(a.current.logoBuffer, "LOGO1234") << "a copy, not the stored characters";
    a.vFlush();

    TExternArray<FMMenuItem> ring;
    ring.vSetNbrElems(1);
    ring.data[0].lineCount = 2;
    EXPECT_STREQ(ring.UpdateElementAndLabel(0, "ia")->stateLabel, "ia")
        << "the frame name is the first field";
    EXPECT_EQ(ring.current.lineCount, 2);
    ring.vFlush();

    TExternArray<UIMenuItemBaseDst> keys;  // a record of nothing but its label
    keys.vSetNbrElems(3);
    EXPECT_STREQ(keys.UpdateElementAndLabel(2, "a")->stateLabel, "a");
    keys.vFlush();
}

}  // namespace
