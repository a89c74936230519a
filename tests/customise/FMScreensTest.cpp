// The editor's loading screen against the screen movie: shown twice and hidden once it is gone, buttons
// stop at it, and the 3-D scene stays off until 60 passes after it closed; the golfer screen's priority.
#include <gtest/gtest.h>

#include <string>

#include "customise/UIFMLoading.h"
#include "tests/ui/ScreenMovie.h"
#include "ui/ZifSubscriberManager.h"

namespace {

// Drives the global loading and golfer screens on the screen movie fixture. The test plays the
// movie's part by writing each screen's "_ac" variable, and the scene's state is read from the
// manager's mRenderFE flag.
class FMScreens : public ScreenMovieTest {
protected:
    void SetUp() override {
        ScreenMovieTest::SetUp();
        // The screens are globals that outlive a test, so leftover state and shown flags are
        // cleared before Init.
        gUIFMLoading.mState = 0;
        gUIFMLoading.mShown = 0;
        gUIFMLoading.Init();
        gUIFMGolfer.mState = 0;
        gUIFMGolfer.Init();
    }
    void TearDown() override {
        gUIFMLoading.Close();
        gUIFMGolfer.Close();
        ZifControllerListener::ClearStack();
        ScreenMovieTest::TearDown();
    }
    static void Frame() { ZIF_vUpdate(20); }
    static bool Draw3D() { return ZifSubscriberManager::GetManager()->mGame.mRenderFE; }
    // The loop compares the whole state word, so kOpen beside a flag other than kAnyState keeps it
    // running. It gives up silently after 10 frames, so callers check kOpen themselves.
    static void Open(ZifScreenSubscriber& s, const char* ac) {
        Frame();
        zifSetExternVariable(ac, "1");
        for (int i = 0; i < 10 && s.mState != (ZifScreenSubscriber::kOpen | ZifScreenSubscriber::kAnyState) &&
                        s.mState != ZifScreenSubscriber::kOpen;
             ++i)
            Frame();
    }
};

TEST_F(FMScreens, LoadingShownTwiceIsHiddenByOneHideAndKeepsTheSceneOffFor60Passes) {
    gUIFMLoading.Hide();  // not shown: nothing
    EXPECT_EQ(gUIFMLoading.mState & ZifScreenSubscriber::kClosing, 0u);

    // Without this, the scene being off after Show would prove nothing.
    ASSERT_TRUE(Draw3D());
    gUIFMLoading.Show();
    gUIFMLoading.Show();
    // mShown is a flag, not a count: two shows leave 1, so one Hide is enough.
    EXPECT_EQ(gUIFMLoading.mShown, 1);
    EXPECT_EQ(gUIFMLoading.mPriority, 3);
    EXPECT_FALSE(Draw3D());
    Open(gUIFMLoading, "fmld_ac");
    EXPECT_NE(gUIFMLoading.mState & ZifScreenSubscriber::kOpen, 0u);
    EXPECT_EQ(ZifControllerListener::Top(), &gUIFMLoading);
    // Every button stops here.
    EXPECT_EQ(gUIFMLoading.HandleInput(256), 0);
    EXPECT_EQ(gUIFMLoading.HandleMouseInput(10.0f, 10.0f), 2);

    gUIFMLoading.Hide();
    EXPECT_EQ(gUIFMLoading.mShown, 0);
    EXPECT_NE(gUIFMLoading.mState & ZifScreenSubscriber::kClosing, 0u);
    // The cap of 100 ends the loop if the scene never returns, and the upper bound of 61 then
    // fails.
    int passes = 0;
    while (!Draw3D() && passes < 100) {
        Frame();
        ++passes;
    }
    EXPECT_GE(passes, 59);
    EXPECT_LE(passes, 61);
    // Hide only started the closing; the movie's variable is written again and frames run before
    // kClosed is checked.
    zifSetExternVariable("fmld_ac", "1");
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_NE(gUIFMLoading.mState & ZifScreenSubscriber::kClosed, 0u);

    gUIFMLoading.Hide();  // hidden already: nothing queued
    EXPECT_EQ(gUIFMLoading.mState & ZifScreenSubscriber::kClosing, 0u);
}

TEST_F(FMScreens, GolferScreenOpensAtPriorityZero) {
    gUIFMGolfer.Show();
    EXPECT_EQ(gUIFMGolfer.mPriority, 0);
    Open(gUIFMGolfer, "glfr_ac");
    EXPECT_NE(gUIFMGolfer.mState & ZifScreenSubscriber::kOpen, 0u);
}

}  // namespace
