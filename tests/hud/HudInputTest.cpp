// The HUD's buttons and pointer: START and the pause menu, the double CIRCLE that opens the shot details,
// the random hint, the tab panel's buttons, and the pointer's hover boxes.
#include "tests/hud/HudPauseFixture.h"

#include "tests/support/HintLog.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "ui/ZifSubscriberManager.h"

namespace {

constexpr int32_t kStart = 4096, kCircle = 1024, kSquare = 512, kCross = 256, kL1 = 64, kTriangle = 16;

using Input = HudPauseTest;

ZifScreenSubscriber* ShotDetailsScreen() {
    return dynamic_cast<ZifScreenSubscriber*>(ZifSubscriberManager::GetManager()->GetZifSubscriber("hdsi"));
}

TEST_F(Input, StartOpensThePauseMenuUnlessZoomingOrATipIsUp) {
    gUIHud.SetHudState(5);
    EXPECT_EQ(gUIHud.HandleInput(kStart), 0);
    EXPECT_EQ(mOnlinePauseMenuState, kPauseNothing);
    gUIHud.SetHudState(1);
    caddieTipUp = 1;
    gUIHud.HandleInput(kStart);
    EXPECT_EQ(mOnlinePauseMenuState, kPauseNothing);
    caddieTipUp = 0;
    // Another controller than the golfer's: nothing.
    ZifControllerListener::mActiveController = 2;
    gUIHud.HandleInput(kStart);
    EXPECT_EQ(mOnlinePauseMenuState, kPauseNothing);
    // A computer golfer's pause is anyone's.
    GamePlayerMgr()->GetPlayer(0)->shot.controller = kCtrlComputer;
    gUIHud.HandleInput(kStart);
    EXPECT_EQ(mOnlinePauseMenuState, kPauseMenu);
    EXPECT_EQ(gg.pauseWord, kGuiPauseMenu);
    EXPECT_TRUE(Wrote("iHud.fullScreenLayerClip._visible=0"));  // ghosted
}

TEST_F(Input, TwoCirclesWithin16FramesOpenTheDetailsAnd17DoNot) {
    gg.sixteenthFrames[1] = 1000;
    gUIHud.HandleInput(kCircle);
    gg.sixteenthFrames[1] = 1017;
    gUIHud.HandleInput(kCircle);
    EXPECT_EQ(gUIHud.mShotDetailsOpen, 0);  // 17 frames apart: the second press only restarts the wait
    EXPECT_EQ(lastExtraInfoPressTime, static_cast<uint32_t>(GM_FrameCounter()));
    gg.sixteenthFrames[1] = 1033;
    gUIHud.mBonusOn = 1;
    gUIHud.HandleInput(kCircle);
    EXPECT_EQ(gUIHud.mShotDetailsOpen, 1);
    EXPECT_EQ(gUIHud.mBonusOn, 0);
    EXPECT_EQ(gg.pauseWord, kGuiPauseMenu);
    ASSERT_NE(ShotDetailsScreen(), nullptr);  // added by the screen manager
    EXPECT_EQ(ShotDetailsScreen()->mState & ZifScreenSubscriber::kClosed, 0u);

    // CIRCLE with the details open is CROSS: they close and a hint shows.
    ShotDetailsScreen()->mState = ZifScreenSubscriber::kOpen;
    gUIHud.HandleInput(kCircle);
    EXPECT_NE(ShotDetailsScreen()->mState & ZifScreenSubscriber::kClosing, 0u);
}

TEST_F(Input, CircleIsIgnoredInFlyByStatesAndWhileSwinging) {
    GOLFERSTATE_Push(GSTATE_INITIAL_FLY_BY, 0);
    gg.sixteenthFrames[1] = 1000;
    gUIHud.HandleInput(kCircle);
    // The fly-by state of player 0 passes every button but START down.
    EXPECT_EQ(gUIHud.HandleInput(kCircle), 1);
    GOLFERSTATE_Pop(0);
    GamePlayerMgr()->GetPlayer(0)->swing.subState = 1;
    gUIHud.HandleInput(kCircle);
    gUIHud.HandleInput(kCircle);
    EXPECT_EQ(gUIHud.mShotDetailsOpen, 0);
}

TEST_F(Input, SquareWithTheDetailsOpenStartsTheMidHoleFlyBy) {
    gUIHud.mShotDetailsOpen = 1;
    gUIHud.HandleInput(kSquare);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_MID_HOLE_FLY_BY);
}

TEST_F(Input, TheHintSearchGivesUpAfter38MissesOnItsFirstNumber) {
    // No hint text exists: every key answers itself, so the search comes round to where it began.
    Misc_SetSeedFunc(static_cast<eRandomType>(0), 7);
    const uint32_t first = Misc_RandFunc(static_cast<eRandomType>(0)) % 38;
    Misc_SetSeedFunc(static_cast<eRandomType>(0), 7);
    HintLog hints;
    gUIHud.mShotDetailsOpen = 1;
    gUIHud.HandleInput(kCross);
    const std::vector<HintLog::Hint> tips = hints.Of(234);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].a, 1);
    EXPECT_EQ(static_cast<int32_t>(tips[0].b), static_cast<int32_t>(first));
}

TEST_F(Input, AnOpenTabSwallowsEveryButtonButCrossAndTriangle) {
    TabManager& t = gUIHud.mTabManager;
    t.mEnabled = 1;
    gUIHud.HandleInput(kL1);
    ASSERT_EQ(t.mCurrTab, 0);
    EXPECT_EQ(t.mExpandedTab, 0);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_TABS);
    t.mExpandedTab = TabManager::kNoTab;
    for (int32_t b : {kSquare, kCircle, 2048, 8}) {
        EXPECT_EQ(gUIHud.HandleInput(b), 0) << b;
        EXPECT_EQ(gUIHud.mShotDetailsOpen, 0);
        EXPECT_EQ(t.mCurrTab, 0);
    }
    // CROSS expands, CROSS again activates the course tab's item, which closes the panel.
    gUIHud.HandleInput(kCross);
    EXPECT_EQ(t.mExpandedTab, 0);
    EXPECT_TRUE(Wrote("gotoAndPlay iHud.fullScreenLayerClip.tabs.courseTab expanded"));
    gUIHud.mGolferInfoSet[0] = UIHud::kHoleAndPar;
    gUIHud.HandleInput(kCross);
    EXPECT_EQ(gUIHud.mGolferInfoSet[0], UIHud::kGolferNameAndScore) << "the course tab's first item chosen";
    EXPECT_EQ(t.mCurrTab, TabManager::kNoTab);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_SHOT_SETUP);

    // L1 opens the first visible tab; with a tab open it is swallowed like any other button. (Choosing
    // the course line hid the confidence tabs, as for any golfer but a created one: show the last again.)
    t.mTabs[0]->mVisible = 0;
    t.mTabs[1]->mVisible = 0;
    t.mTabs[2]->mVisible = 1;
    gUIHud.HandleInput(kL1);
    EXPECT_EQ(t.mCurrTab, 2);
    gUIHud.HandleInput(kL1);
    EXPECT_EQ(t.mCurrTab, 2);
    gUIHud.HandleInput(kTriangle);
    EXPECT_EQ(t.mCurrTab, TabManager::kNoTab);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_SHOT_SETUP);
}

TEST_F(Input, TriangleFirstClosesTheConfidenceDialog) {
    TabManager& t = gUIHud.mTabManager;
    t.SetCurrTab(1);
    t.mExpandedTab = 1;
    gUIHud.HandleInput(kCross);  // the confidence tab opens its dialog
    EXPECT_EQ(TabManager::m_popup_is_showing, 1);
    EXPECT_TRUE(Wrote("gotoAndPlay iHud.fullScreenLayerClip.confidenceBox holeState"));
    gUIHud.HandleInput(kTriangle);
    EXPECT_EQ(TabManager::m_popup_is_showing, 0);
    EXPECT_EQ(t.mCurrTab, 1);
    gUIHud.HandleInput(kTriangle);
    EXPECT_EQ(t.mCurrTab, TabManager::kNoTab);
}

TEST_F(Input, FlyByHoverAndCrossPushTheMidHoleFlyBy) {
    movie.floats["iHud.fullScreenLayerClip.flyByButton._visible"] = 1.0f;
    movie.floats["iHud.fullScreenLayerClip._visible"] = 1.0f;
    // Inclusive edges of the button's box (25-70 x 340-385).
    struct Point {
        float x, y;
        uint8_t hover;
    };
    for (const Point& p : {Point{25, 340, 1}, Point{70, 385, 1}, Point{24.9f, 340, 0}, Point{70, 385.1f, 0}}) {
        gUIHud.mFlyByHovered = 0;
        EXPECT_EQ(gUIHud.HandleMouseInput(p.x, p.y), 0);
        EXPECT_EQ(gUIHud.mFlyByHovered, p.hover) << p.x << "," << p.y;
    }
    // The highlight follows the previous call's hover; off screen clears it on the next call.
    gUIHud.HandleMouseInput(30, 350);
    movie.lines.clear();
    gUIHud.HandleMouseOffScreen();
    EXPECT_TRUE(Wrote("gotoAndPlay iHud.fullScreenLayerClip.flyByButton highlight"));
    EXPECT_EQ(gUIHud.mFlyByHovered, 0);
    movie.lines.clear();
    gUIHud.HandleMouseInput(-10000, -10000);
    EXPECT_TRUE(Wrote("gotoAndPlay iHud.fullScreenLayerClip.flyByButton normal"));

    gUIHud.HandleMouseInput(30, 350);
    EXPECT_EQ(gUIHud.HandleInput(kCross), 0);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_MID_HOLE_FLY_BY);
}

TEST_F(Input, WidescreenMovesThePointer74Units) {
    movie.floats["iHud.fullScreenLayerClip.flyByButton._visible"] = 1.0f;
    movie.floats["iHud.fullScreenLayerClip._visible"] = 1.0f;
    GLOBALS_SetWidescreen(1);
    gUIHud.HandleMouseInput(-49, 340);  // -49 + 74 = 25
    EXPECT_EQ(gUIHud.mFlyByHovered, 1);
    gUIHud.HandleMouseInput(-50, 340);
    EXPECT_EQ(gUIHud.mFlyByHovered, 0);
    GLOBALS_SetWidescreen(0);
}

TEST_F(Input, PointerAnswersByOwnerAndPanel) {
    gUIHud.mPointerInputEnabled = 0;
    gUIHud.mFlyByHovered = 1;
    EXPECT_EQ(gUIHud.HandleMouseInput(30, 350), 1);
    EXPECT_EQ(gUIHud.mFlyByHovered, 0);
    gUIHud.mPointerInputEnabled = 1;
    ZifControllerListener::mActiveController = 3;
    EXPECT_EQ(gUIHud.HandleMouseInput(30, 350), 2);
    ZifControllerListener::mActiveController = 0;
    EXPECT_EQ(gUIHud.HandleMouseInput(30, 350), 1);  // neither the panel nor the button
    gUIHud.mTabManager.mEnabled = 1;
    EXPECT_EQ(gUIHud.HandleMouseInput(30, 350), 0);
}

}  // namespace
