// The HUD's layers: the trajectory view's stack, ghosting per state and under the replay logo, the
// confidence popup, the putt preview's slider and the screen's Show and Hide around its siblings.
#include "hud/UISpudHud.h"
#include "tests/hud/HudFixture.h"

namespace {

using Layers = HudTest;

// Two shows in a row count as one: the level stays at 1 and the state at 6. The first hide pops
// back to state 1, which was set before the show, and the second finds level 0 and changes
// nothing.
TEST_F(Layers, TheTrajectoryViewPushesOneLevelAndPopsNeverGoBelowZero) {
    gUIHud.SetHudState(1);
    gUIHud.ShowSkills18TrajectoryHud();
    gUIHud.ShowSkills18TrajectoryHud();
    EXPECT_EQ(gUIHud.GetViewLevel(), 1);
    EXPECT_EQ(gUIHud.GetHudState(), 6);
    EXPECT_FALSE(gUIHud.IsSecondAnalogStickVisible());
    EXPECT_TRUE(Wrote("icfmt._visible=0"));
    // Emptied so that the two writes checked below can only come from the hide.
    movie.lines.clear();
    gUIHud.HideSkills18TrajectoryHud();
    EXPECT_EQ(gUIHud.GetViewLevel(), 0);
    EXPECT_EQ(gUIHud.GetHudState(), 1);
    EXPECT_TRUE(Wrote("iHud.fullScreenLayerClip._visible=1"));
    EXPECT_TRUE(Wrote("icfmt._visible=1"));
    gUIHud.HideSkills18TrajectoryHud();
    EXPECT_EQ(gUIHud.GetViewLevel(), 0);
    EXPECT_EQ(gUIHud.GetHudState(), 1);
}

TEST_F(Layers, GhostFollowsTheStateAndTheReplayLogoBlocksIt) {
    gUIHud.SetHudState(4);
    AddThreadForTest();
    // The low-impact strip's check pauses with the ghosting while the post-shot UI runs.
    gUILowImpactMessages.mMode = 1;
    ZifSubscriberVariable::AddThread(gUILowImpactMessages.Handle(), &UILowImpactMessages::CheckForNewMessagesThread_func,
                                     true);
    // In state 4 ghosting does two things, checked separately: it hides the post-shot layer and
    // takes both threads off. Un-ghosting has to put both threads back, or the post-shot phase
    // would stand still after a pause.
    gUIHud.GhostFullScreenHud();
    EXPECT_TRUE(Wrote("iHud.postShotLayerClip._visible=0"));
    EXPECT_FALSE(PostShotThreadOn());
    EXPECT_FALSE(LowImpactCheckOn());
    gUIHud.UnGhostFullScreenHud();
    EXPECT_TRUE(Wrote("iHud.rpm._visible=1"));
    EXPECT_TRUE(PostShotThreadOn());
    EXPECT_TRUE(LowImpactCheckOn());
    gUILowImpactMessages.Hide();
    EXPECT_FALSE(LowImpactCheckOn());

    movie.lines.clear();
    // With the logo up, ghosting writes a single line, the preview's alpha. The whole list is
    // compared, so an extra layer write fails too, and un-ghosting must then write nothing.
    gUIHud.mReplayLogoShown = 1;
    gUIHud.GhostFullScreenHud();
    EXPECT_EQ(movie.lines, std::vector<std::string>{"iHud.puttPreviewClip._alpha=0"});
    movie.lines.clear();
    gUIHud.UnGhostFullScreenHud();
    EXPECT_TRUE(movie.lines.empty());
    // gUIHud is a global object, so the flag is put back by hand.
    gUIHud.mReplayLogoShown = 0;
}

TEST_F(Layers, HidingWithTheConfidencePopupOpenClosesOnlyThePopup) {
    // (The course tab: the golfer here is no created golfer, so the confidence tabs are hidden again
    // when the HUD redraws its golfer texts.)
    TabManager::m_popup_is_showing = 1;
    gUIHud.mTabManager.mCurrTab = 0;
    gUIHud.ShowFullScreenHUD(0);
    EXPECT_TRUE(Wrote("gotoAndPlay iHud.fullScreenLayerClip.confidenceBox hide"));
    EXPECT_EQ(TabManager::m_popup_is_showing, 0);
    EXPECT_EQ(gUIHud.mTabManager.mCurrTab, 0);
    // The same call again, now with the popup flag at 0: this time the HUD itself is hidden, which
    // moves the tab to 4 and turns pointer input off.
    gUIHud.ShowFullScreenHUD(0);
    EXPECT_EQ(gUIHud.mTabManager.mCurrTab, 4);
    EXPECT_EQ(gUIHud.mPointerInputEnabled, 0);
}

TEST_F(Layers, ThePuttPreviewSliderSurvivesAZeroFullTime) {
    GetGamePlayer(0)->practiceFlags = 3;
    GamePlayer* g = GamePlayerMgr()->GetPlayer(0);
    // The scale found in the movie is the slider's full length. With 1 of 4 left the HUD writes 80
    // * 1 / 4 = 20 over it, so the base has to be kept in mSliderBaseScale: read again, it would
    // be 20.
    movie.floats["iHud.puttPreviewClip.slider._xscale"] = 80.0f;
    g->shot.puttPreviewTime = 1.0f;
    g->shot.puttPreviewTotal = 4.0f;
    gUIHud.RenderRiskFeedbackUI();
    EXPECT_FLOAT_EQ(movie.floats["iHud.puttPreviewClip.slider._xscale"], 20.0f);
    EXPECT_FLOAT_EQ(gUIHud.mSliderBaseScale, 80.0f);  // read once
    // Both times at zero would make the ratio 0 / 0; the slider must get a plain 0, not a NaN.
    g->shot.puttPreviewTime = 0.0f;
    g->shot.puttPreviewTotal = 0.0f;
    gUIHud.RenderRiskFeedbackUI();
    EXPECT_FLOAT_EQ(movie.floats["iHud.puttPreviewClip.slider._xscale"], 0.0f);
    // Outside practice mode nothing is written.
    GetGamePlayer(0)->practiceFlags = 1;
    movie.lines.clear();
    gUIHud.RenderRiskFeedbackUI();
    EXPECT_TRUE(movie.lines.empty());
}

// Three conditions must hold together: HUD state 3, an open screen and practice flags other than
// 3. Each negative check breaks one of them while the other two hold.
TEST_F(Layers, TheSpinBallShowsOnlyInFlightOnAnOpenScreen) {
    gUIHud.SetHudState(3);
    EXPECT_FALSE(gUIHud.IsTappaSpinnaBallVisible());  // closed
    gUIHud.mState = ZifScreenSubscriber::kOpen;
    EXPECT_TRUE(gUIHud.IsTappaSpinnaBallVisible());
    GetGamePlayer(0)->practiceFlags = 3;
    EXPECT_FALSE(gUIHud.IsTappaSpinnaBallVisible());
    GetGamePlayer(0)->practiceFlags = 0;
    gUIHud.SetHudState(1);
    EXPECT_FALSE(gUIHud.IsTappaSpinnaBallVisible());
}

TEST_F(Layers, ShowResetsTheLevelAndTheSiblingsEvenWhenOpen) {
    gUIHud.SetHudState(1);
    gUIHud.ShowSkills18TrajectoryHud();
    gUIHud.mState = ZifScreenSubscriber::kOpen;
    // Stale values for Show to clear. The -1 expected afterwards means no club has been shown yet,
    // which forces the next club redraw.
    gUIHud.mLastClub = 5;
    gUIHud.mGolferInfoSet[2] = 3;
    // The HUD is already open, so its own state stays kOpen, yet the resets still run and the
    // three sibling screens start opening.
    gUIHud.Show();
    EXPECT_EQ(gUIHud.mState, ZifScreenSubscriber::kOpen);
    EXPECT_EQ(gUIHud.GetViewLevel(), 0);
    EXPECT_EQ(gUIHud.mLastClub, -1);
    EXPECT_EQ(gUIHud.mGolferInfoSet[2], 0);
    EXPECT_EQ(gUISpudHud.mState, ZifScreenSubscriber::kOpening);
    EXPECT_EQ(gUISpudHud.mWaitingForFirst, 1);
    EXPECT_EQ(gUILowImpactMessages.mState, ZifScreenSubscriber::kOpening);
    EXPECT_EQ(gUILowImpactMessages.mMode, 2);
    EXPECT_EQ(gUISecondAnalogStick.mState, ZifScreenSubscriber::kOpening);
    // The siblings only reach kOpening inside Show; they need frames of their own to become open,
    // and again after Hide to become closed.
    FramesOf(gUILowImpactMessages, 3);
    FramesOf(gUISpudHud, 3);
    EXPECT_EQ(gUILowImpactMessages.mState, ZifScreenSubscriber::kOpen);
    gUIHud.Hide();
    FramesOf(gUILowImpactMessages, 3);
    EXPECT_EQ(gUILowImpactMessages.mState, ZifScreenSubscriber::kClosed);
    FramesOf(gUISpudHud, 3);
    EXPECT_EQ(gUISpudHud.mState, ZifScreenSubscriber::kClosed);
}

}  // namespace
