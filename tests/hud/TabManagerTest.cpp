// The shot-setup tab panel: opening and closing with golfer state 24, the header and item hover boxes,
// the course tab's options, hiding the confidence tabs, and the history tab without strokes.
#include "tests/hud/HudPauseFixture.h"

#include "ai/Confidence.h"
#include "career/UserManager.h"

namespace {

using Tabs = HudPauseTest;

TEST_F(Tabs, ClosingWithNoTabOpenOnlyLeavesTheTabsState) {
    TabManager& t = gUIHud.mTabManager;
    GOLFERSTATE_Push(GSTATE_TABS, 0);
    movie.lines.clear();
    t.SetCurrTab(TabManager::kNoTab);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_SHOT_SETUP);
    for (const std::string& l : movie.lines) EXPECT_EQ(l.find("courseTab"), std::string::npos) << l;

    t.SetCurrTab(1);
    t.SetCurrTab(0);
    EXPECT_EQ(GolferStateMachine[0].top, 1);  // state 24 pushed once
    EXPECT_TRUE(Wrote("gotoAndPlay iHud.fullScreenLayerClip.tabs.confidenceTab normal"));
    EXPECT_TRUE(Wrote("gotoAndPlay iHud.fullScreenLayerClip.tabs.courseTab highlight"));
}

TEST_F(Tabs, HeaderBoxesAreInclusiveAndLeavingThemClosesAnUnexpandedTab) {
    TabManager& t = gUIHud.mTabManager;
    EXPECT_EQ(t.HandleMouseItem(27, 24), 1);  // disabled
    t.mEnabled = 1;
    struct Case {
        float x, y;
        int32_t tab;
    };
    for (const Case& c : {Case{27, 24, 0}, Case{67, 64, 0}, Case{63, 65, 1}, Case{103, 87, 1}, Case{27, 109, 2},
                          Case{26.9f, 40, 4}, Case{104, 50, 4}}) {
        EXPECT_EQ(t.HandleMouseItem(c.x, c.y), 0);
        EXPECT_EQ(t.mHoverTab, c.tab) << c.x << "," << c.y;
        EXPECT_EQ(t.mCurrTab, c.tab) << c.x << "," << c.y;
    }
    // An invisible tab's header is not there.
    t.mTabs[0]->mVisible = 0;
    t.HandleMouseItem(40, 40);
    EXPECT_EQ(t.mHoverTab, TabManager::kNoTab);
}

TEST_F(Tabs, ItemsMatchByRowWithTheFirstAndLastOpenEnded) {
    TabManager& t = gUIHud.mTabManager;
    TabManager::Tab& course = *t.mTabs[0];
    course.mItemCount = 3;
    const char* base = "iHud.fullScreenLayerClip.tabs.courseTab.m";
    for (int i = 0; i < 3; ++i) {
        movie.floats[base + std::to_string(i) + "._y"] = 20.0f * i;
        movie.floats[base + std::to_string(i) + "._height"] = 10.0f;
    }
    struct Case {
        float y;
        int32_t item;
    };
    // Rows with offset 51: 51-61, 71-81, 91-101.
    for (const Case& c : {Case{-500, 0}, Case{61, 0}, Case{65, -1}, Case{71, 1}, Case{81, 1}, Case{91, 2}, Case{900, 2}})
        EXPECT_EQ(course.MouseOverItem(0, c.y, 18, 51), c.item) << c.y;

    // Hovering an item of the expanded tab makes it current.
    t.mEnabled = 1;
    t.SetCurrTab(0);
    t.mExpandedTab = 0;
    t.HandleMouseItem(5000, 75);
    EXPECT_EQ(course.mCurrItem, 1);
    EXPECT_TRUE(Wrote("gotoAndPlay iHud.fullScreenLayerClip.tabs.courseTab.m1 a"));
}

TEST_F(Tabs, CourseTabOptionsSetTheItemCountAndResetTheCurrentItem) {
    TabManager& t = gUIHud.mTabManager;
    TabManager::Tab& course = *t.mTabs[0];
    struct Case {
        int32_t option, count;
    };
    for (const Case& c : {Case{1, 4}, Case{3, 2}, Case{2, 1}, Case{0, 3}, Case{7, 3}, Case{-1, 3}}) {
        course.mCurrItem = 1;
        t.SetShotSetupOptions(static_cast<TabManager::ShotSetupOptions>(c.option));
        EXPECT_EQ(course.mItemCount, c.count) << c.option;
        EXPECT_EQ(course.mCurrItem, c.option >= 0 && c.option <= 3 ? 0 : 1) << c.option;
    }
    // An item index past the end wraps to 0, below 0 to the last.
    course.SetCurrItem(3);
    EXPECT_EQ(course.mCurrItem, 0);
    course.SetCurrItem(-1);
    EXPECT_EQ(course.mCurrItem, 2);
}

TEST_F(Tabs, HidingTheConfidenceTabsFallsBackToTheCourseTab) {
    TabManager& t = gUIHud.mTabManager;
    t.SetCurrTab(1);
    t.ShowConfidenceRelatedTabs(0, 0);
    EXPECT_EQ(t.mCurrTab, 0);
    EXPECT_EQ(t.mConfidenceTabsShown, 0);
    EXPECT_EQ(t.mTabs[0]->mVisible, 1);
    EXPECT_EQ(t.mTabs[2]->mVisible, 0);
    t.ShowConfidenceRelatedTabs(1, 1);  // hide all: the stored flag stays
    EXPECT_EQ(t.mConfidenceTabsShown, 0);
    EXPECT_EQ(t.mTabs[0]->mVisible, 0);
    t.ShowConfidenceRelatedTabs(1, 0);
    EXPECT_EQ(t.mConfidenceTabsShown, 1);
    EXPECT_EQ(t.mTabs[1]->mVisible, 1);
}

TEST_F(Tabs, HistoryWithoutStrokesOnlyLeavesTheTabsState) {
    TabManager& t = gUIHud.mTabManager;
    Confidence* c = GetUserConfidence(0);
    ASSERT_NE(c, nullptr);
    if (c->GetHoleStatNumStrokes(0) > 0) GTEST_SKIP() << "the spare confidence record has strokes";
    t.SetCurrTab(2);
    t.ExpandTab(2);
    EXPECT_TRUE(movie.values.count("iHud.fullScreenLayerClip.tabs.historyTab.m0.txt1"));
    t.mTabs[2]->ActivateCurrItem();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_SHOT_SETUP);
}

TEST_F(Tabs, HidingTheHudClosesOnlyTheDialogWhenItIsUp) {
    TabManager& t = gUIHud.mTabManager;
    // A created golfer in a game with confidence keeps the confidence tabs when the HUD redraws.
    SetMode(0);
    testMode.confidence = true;
    const Golfer_t golfer = gg.golfer[0];
    gg.golfer[0] = 61;
    t.SetCurrTab(1);
    t.mExpandedTab = 1;
    t.mTabs[1]->ActivateCurrItem();
    gUIHud.ShowFullScreenHUD(0);
    EXPECT_EQ(TabManager::m_popup_is_showing, 0);
    EXPECT_EQ(t.mCurrTab, 1);
    gUIHud.ShowFullScreenHUD(0);
    EXPECT_EQ(t.mCurrTab, TabManager::kNoTab);
    EXPECT_EQ(t.mExpandedTab, TabManager::kNoTab);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_SHOT_SETUP);
    gg.golfer[0] = golfer;
}

TEST_F(Tabs, TheConfidenceTabsShowForTheCreatedGolferTheRoundWasSetUpWith) {
    TabManager& t = gUIHud.mTabManager;
    SetMode(0);
    const Golfer_t saved = gg.golfer[0];
    struct Case {
        Golfer_t golfer;
        bool confidence;
        uint8_t shown;
    };
    for (const Case& c : {Case{61, true, 1}, Case{64, true, 1}, Case{60, true, 0}, Case{65, true, 0},
                          Case{61, false, 0}}) {
        gg.golfer[0] = c.golfer;
        testMode.confidence = c.confidence;
        gUIHud.UpdateGolferInfo();
        EXPECT_EQ(t.mConfidenceTabsShown, c.shown) << c.golfer << " " << c.confidence;
        EXPECT_EQ(t.mTabs[1]->mVisible, c.shown) << c.golfer << " " << c.confidence;
    }
    gg.golfer[0] = saved;
}

}  // namespace
