// Menu item arrays and the scroll cursor: growth and refusals of the stored array, the item pull with
// and without a window, looping, margins, grid mode, columns, and the scroll animation with its fades.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/ui/MenuMovie.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UIExternArray.h"
#include "ui/UIExternIterator.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifCIH.h"

namespace {

using MenuArray = ZifRuntimeTest;

// Growth takes the larger of capacity + 5 and the need: 12 to 14 gives 17, while 17 to 40 gives 40
// because 22 would be too few. Growing may move the elements, so a pointer into the array must be
// fetched again afterwards.
TEST_F(MenuArray, GrowsToTheNeedThenByFiveAndKeepsItsBlockWhenShrinking) {
    TExternArray<UiMenuItemDefaultDst> a;
    a.vSetNbrElems(12);
    EXPECT_EQ(a.capacity, 12) << "an empty array takes exactly what is asked";
    a.data[11].value = 77;
    a.vSetNbrElems(14);
    EXPECT_EQ(a.capacity, 17);
    EXPECT_EQ(a.data[11].value, 77) << "elements are copied into the new block";
    // The address is kept to show that shrinking changes the count alone and does not reallocate.
    UiMenuItemDefaultDst* block = a.data;
    a.vSetNbrElems(3);
    EXPECT_EQ(a.capacity, 17);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.data, block);
    a.vSetNbrElems(40);
    EXPECT_EQ(a.capacity, 40) << "the larger of capacity + 5 and the need";
    a.vFlush();
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.capacity, 0);
}

TEST_F(MenuArray, RefusesCountsItCannotHoldAndItemsOutsideTheList) {
    DiagCapture diag;
    TExternArray<UiMenuItemDefaultDst> a;
    a.vSetNbrElems(2);
    a.data[0] = {"ia", 5, "x", "", 0};
    a.vSetNbrElems(-1);
    EXPECT_EQ(a.count, 2);
    a.vSetNbrElems(0x7FFFFFFF);  // its size does not fit
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(a.capacity, 2);
    EXPECT_EQ(a.GetItem(2), nullptr);
    EXPECT_EQ(a.GetItem(-1), nullptr);
    // One line for each refusal: the negative count, the oversized count and the two indices
    // outside the list. A refused count leaves both count and capacity as they were.
    EXPECT_EQ(diag.lines().size(), 4u);

    // A marker value: if it is still 9 after the call, no element was copied over the current
    // item.
    a.current.value = 9;
    UIMenuItemBaseDst* e = a.UpdateElementAndLabel(7, "a");
    EXPECT_EQ(reinterpret_cast<UiMenuItemDefaultDst*>(e)->value, 9) << "outside: only the label is stored";
    EXPECT_STREQ(a.current.stateLabel, "a");
    // Index 0 exists, so its element replaces the marker: the value becomes 5 and the first line
    // "x".
    a.UpdateElementAndLabel(0, "ia");
    EXPECT_EQ(a.current.value, 5);
    EXPECT_STREQ(a.current.line1, "x");
    EXPECT_STREQ(a.current.stateLabel, "ia");
}

class Cursor : public ZifRuntimeTest {
protected:
    // The array gives up its block before the base fixture takes the runtime down.
    void TearDown() override {
        items.vFlush();
        ZifRuntimeTest::TearDown();
    }
    // Each item's value is its own index, so the values a pass collects read directly as item
    // numbers. The cursor points at the array rather than holding a copy, so a later refill
    // changes the count it works with.
    void Fill(int n) {
        items.vSetNbrElems(n);
        for (int i = 0; i < n; ++i) items.data[i] = {"ia", i, "", "", 0};
        c.mItems = &items;
    }
    // One pull pass as a movie makes it: the items loaded, in order.
    std::vector<int> Pass(int* reads = nullptr) {
        // The end shows only after a read that finds nothing, so the flag is tested before the
        // current item is used. Four items therefore take five reads. The limit of 100 stops a
        // pass that would not end.
        c.StartUpdate();
        std::vector<int> out;
        int n = 0;
        for (; n < 100; ++n) {
            c.UpdateNextElement();
            if (c.mMoreItems == 0) break;
            out.push_back(items.current.value);
        }
        if (reads != nullptr) *reads = n + 1;
        return out;
    }
    // Top and spacing must be set before WindowToFirstRow, which derives the target position from
    // them. Copying the target to the current position leaves no scroll pending.
    void Window(int v, float top = 100.0f, float spacing = 20.0f) {
        c.mVisibleRows = v;
        c.mTop = top;
        c.mSpacing = spacing;
        c.mGridMode = 0;
        c.WindowToFirstRow(0);
        c.mCurrentPosition = c.mTargetPosition;
    }
    TExternArray<UiMenuItemDefaultDst> items;
    UIExternScrollMenuIterator c;
};

TEST_F(Cursor, APassWithoutAWindowVisitsEveryItemThenEnds) {
    Fill(4);
    int reads = 0;
    EXPECT_EQ(Pass(&reads), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(reads, 5) << "\"mn\" reads 0 on the fifth read";
}

TEST_F(Cursor, APassWithAWindowVisitsTheRowsOfItsSlots) {
    struct Case {
        int count, v, mode, first, columns;
        std::vector<int> items;
    };
    // In mode 1 a row keeps the slot given by its number modulo V + 1. With V 3 and first row 6,
    // rows 6 to 9 fall into slots 2, 3, 0 and 1, so slot order reads 8, 9, 6, 7. With two columns
    // and first row 2, rows 2 and 3 hold items 4, 5 and 6, and item 7 does not exist.
    const Case cases[] = {
        {10, 3, 0, 2, 1, {2, 3, 4, 5}},        // V + 1 rows from the first row
        {10, 3, 1, 6, 1, {8, 9, 6, 7}},        // slot rows 0 and 1 show rows 8 and 9
        {10, 3, 1, 0, 1, {0, 1, 2, 3}},
        {5, 3, 0, 3, 1, {3, 4}},               // the list ends first
        {7, 1, 0, 0, 2, {0, 1, 2, 3}},         // row by row, left to right
        {7, 1, 1, 2, 2, {4, 5, 6}},            // the pass ends at the last item
    };
    for (const Case& k : cases) {
        Fill(k.count);
        // Window() puts the first row back to 0, so the case's own row is written after it,
        // directly and without any adjustment by WindowToFirstRow.
        Window(k.v);
        c.mColumns = k.columns;
        c.mFirstRow = k.first;
        c.mUpdateMode = k.mode;
        EXPECT_EQ(Pass(), k.items) << k.count << " items, V " << k.v << ", mode " << k.mode << ", first " << k.first;
    }
}

TEST_F(Cursor, LoopingKind2WrapsOnlyOnceTheWindowHasScrolled) {
    Fill(10);
    Window(4);
    c.mLoopingKind = 2;
    ASSERT_EQ(c.ActivateItem(0, 1), 0);
    GaudLog gaud;
    // The window still starts at row 0, so stepping back from the first item is refused with sound
    // 2 instead of wrapping.
    c.ActivatePrevItem(1);
    EXPECT_EQ(c.mActiveIndex, 0);
    EXPECT_EQ(gaud.Calls(), (std::vector<std::string>{"Gaud_PlayUISound 2"}));
    ASSERT_EQ(c.ActivateItem(9, 1), 0);
    EXPECT_GT(c.mFirstRow, 0);
    gaud.clear();
    // Item 9 has scrolled the window, so this step is accepted. The index becomes 10, and 10
    // modulo 10 makes item 0 the one with the active label.
    c.ActivateNextItem(1);
    EXPECT_EQ(c.mActiveIndex, 10) << "kept past the end, taken modulo the count";
    EXPECT_STREQ(c.GetLabelByIndex(0), "a");
    EXPECT_STREQ(c.GetLabelByIndex(9), "ia");
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 0"), 1);
}

TEST_F(Cursor, MarginsMoveTheWindowAndGridModeKeepsItsFirstRowEven) {
    struct Case {
        int first, index, expected;
    };
    // One row is kept visible beyond the active one where the list allows it. Row 4 is the last of
    // window 0 to 4, so the window moves to 1 to 5. Row 1 lies above window 3 to 7, so the window
    // goes up to 0. At row 0 there is nothing further above to show.
    const Case cases[] = {{0, 4, 1}, {1, 5, 2}, {0, 0, 0}, {3, 1, 0}};
    for (const Case& k : cases) {
        Fill(10);
        Window(5);
        c.WindowToFirstRow(k.first);
        c.ActivateItem(k.index, 1);
        EXPECT_EQ(c.mFirstRow, k.expected) << "first " << k.first << ", row " << k.index;
    }
    c.mGridMode = 1;
    // Grid mode rounds an odd first row down, 5 to 4, and a negative one is held at 0, which puts
    // the target back at the top.
    c.WindowToFirstRow(5);
    EXPECT_EQ(c.mFirstRow, 4);
    c.WindowToFirstRow(-1);
    EXPECT_EQ(c.mFirstRow, 0);
    EXPECT_FLOAT_EQ(c.mTargetPosition, 100.0f);
}

TEST_F(Cursor, ColumnsWrapWithinTheirRowWithoutScrolling) {
    Fill(9);
    Window(2);
    c.mColumns = 3;
    // Row 1 holds items 3, 4 and 5. Next from 5 goes to 3 and not on to 6, and previous from 3
    // returns to 5 and not to 2. The first row is noted after this call because activating an item
    // may itself scroll.
    c.ActivateItem(5, 1);
    const int first = c.mFirstRow;
    c.ActivateNextColumn(1);
    EXPECT_EQ(c.mActiveIndex, 3);
    c.ActivatePrevColumn(1);
    EXPECT_EQ(c.mActiveIndex, 5);
    EXPECT_EQ(c.mFirstRow, first);
}

TEST_F(Cursor, RefusedIndicesPlayTheRefusalSound) {
    Fill(3);
    c.ActivateItem(0, 1);
    // Recording starts after the first activation, so only the two refusals are logged: 0 + 5 lies
    // beyond three items and 0 - 1 before the first.
    GaudLog gaud;
    c.ActivateNextItem(5);
    c.ActivatePrevItem(1);
    EXPECT_EQ(c.mActiveIndex, 0);
    EXPECT_EQ(gaud.Calls(), (std::vector<std::string>{"Gaud_PlayUISound 2", "Gaud_PlayUISound 2"}));
    Fill(0);
    EXPECT_EQ(c.ActivateItem(0, 1), 1) << "an empty list has nothing to highlight";
}

TEST_F(Cursor, EachScrollFrameCoversAQuarterOfTheWayAtMostTenRowsAndSnaps) {
    Fill(40);
    Window(3);
    c.mUpdateMode = 1;
    c.mClipPrefix = "nowhere.m";
    c.mPositionProperty = "_y";
    c.WindowToFirstRow(4);  // target 20, 80 units (4 rows) away
    float remaining = c.mTargetPosition - c.mCurrentPosition;
    ASSERT_FLOAT_EQ(remaining, -80.0f);
    int frames = 0;
    // The exact comparison can end the loop because the last step snaps onto the target. The limit
    // keeps a missing snap from hanging the test.
    while (c.mCurrentPosition != c.mTargetPosition && frames < 100) {
        c.ScrollMenu();
        ++frames;
        const float now = c.mTargetPosition - c.mCurrentPosition;
        // The distance goes -80, -60, -45 and so on. The snapping frame lands on zero and does not
        // follow the three-quarter rule, so it is left out.
        if (now != 0.0f) {
            EXPECT_NEAR(now, remaining * 0.75f, 1e-3f) << "frame " << frames;
        }
        EXPECT_LE(now, 0.0f) << "never past the target";
        remaining = now;
    }
    EXPECT_EQ(c.mCurrentPosition, c.mTargetPosition) << "snapped exactly";
    // After 30 frames about 80 * 0.75^30 = 0.014 units remain, so these bounds require the snap to
    // wait until the distance is at most about that small.
    EXPECT_GT(frames, 30);
    EXPECT_LT(frames, 45);

    c.WindowToFirstRow(0);
    // The position starts at 100 - 1200 = -1100. A quarter of the way would be 300 units, but ten
    // rows allow 200, which leaves it at -900.
    c.mCurrentPosition = c.mTop - 60.0f * c.mSpacing;  // 60 rows away: a quarter would be 15
    c.ScrollMenu();
    EXPECT_FLOAT_EQ(c.mCurrentPosition, c.mTop - 50.0f * c.mSpacing) << "ten rows at most";
}

// The fades and positions the draw pass writes into the movie's item clips.
class CursorClips : public MenuMovieTest {
protected:
    void TearDown() override {
        items.vFlush();
        MenuMovieTest::TearDown();
    }
    // The -1 start value differs from the positions expected here, so a read that stores nothing
    // cannot pass for a correct one.
    static float Get(const std::string& path) {
        float v = -1.0f;
        ZifGetInternalVariable(path.c_str(), &v);
        return v;
    }
    // A clip's alpha as scripts last set it (the runtime reads "_alpha" back as 0).
    static float Alpha(const std::string& clip) {
        // The value is held while its record is read, and the alpha, entry 7, is copied out before
        // the release. A result of -1 means no clip or no record, which stays distinct from a
        // fully faded clip at 0.
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, clip.c_str(), true, true);
        ZifHold(v);
        float a = -1.0f;
        if (v->isCIH(0) && v->c_cih()->procedural.raw() != 0) a = v->c_cih()->procedural.get()[7];
        ZifRelease(v);
        return a;
    }
    TExternArray<UiMenuItemDefaultDst> items;
    UIExternScrollMenuIterator c;
};

TEST_F(CursorClips, RowsFadeOverOneSpacingBeyondTheWindow) {
    items.vSetNbrElems(10);
    c.mItems = &items;
    c.mVisibleRows = 3;
    c.mTop = 100.0f;
    c.mSpacing = 20.0f;
    c.mGridMode = 0;
    c.mUpdateMode = 1;
    c.mClipPrefix = "iVMenu.menu.m";
    c.mPositionProperty = "_y";
    c.WindowToFirstRow(0);
    // Rows lie at 90, 110, 130 and 150. Row 0 is 10 of 20 units above the top, hence 50. The lower
    // fade runs from 140 to 160, so row 3 is also halfway. The clips get the position the pass
    // starts with, not the 92.5 that a quarter step towards 100 would give.
    c.mCurrentPosition = 90.0f;  // row 0 half a spacing above the top
    c.ScrollMenu();
    EXPECT_NEAR(Alpha("iVMenu.menu.m0"), 50.0f, 0.5f);
    EXPECT_NEAR(Alpha("iVMenu.menu.m1"), 100.0f, 0.5f);
    EXPECT_NEAR(Alpha("iVMenu.menu.m3"), 50.0f, 0.5f) << "half a spacing into the lower fade";
    EXPECT_NEAR(Get("iVMenu.menu.m0._y"), 90.0f, 0.1f);
    EXPECT_NEAR(Get("iVMenu.menu.m2._y"), 130.0f, 0.1f);

    // Set afresh because the previous pass has moved it. Row 0 is now a full spacing above the
    // top, so its alpha reaches 0.
    c.mCurrentPosition = 80.0f;  // row 0 on the upper fade edge
    // Neither field names a real row now, so this pass does not build on the rows the previous one
    // displayed.
    c.mDisplayedFirst = c.mDisplayedLast = -1;
    c.ScrollMenu();
    EXPECT_NEAR(Alpha("iVMenu.menu.m0"), 0.0f, 0.5f);
}

}  // namespace
