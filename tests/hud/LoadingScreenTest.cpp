// The loading screens' handles: which screen a scorecard kind opens, and one request for the
// between-holes scorecard per load section however often the score screen opens.
#include "hud/UILoadingScreen.h"
#include "tests/hud/HudFixture.h"
#include "tests/support/HintLog.h"

namespace {

class LoadingScreen : public HudTest {
protected:
    // The handle is closed before its section, and both before the base teardown, so a test that
    // stops with a screen still open leaves neither to the next one.
    void TearDown() override {
        UILoadingScreen::CloseHandle();
        UILoadingScreen::CloseLoadingScreenSection();
        HudTest::TearDown();
    }
};

TEST_F(LoadingScreen, TheScorecardKindChoosesTheScreen) {
    struct Case {
        int32_t type;
        UILoadingScreen* screen;
        // Compared only in rows that expect s_LScoreScreen; the zeros in the s_LBallsScreen rows
        // are filler. Kind 1 expects 0 and kind 2 expects 1 on the same screen.
        uint8_t leaderboard;
    } cases[] = {{1, &s_LScoreScreen, 0}, {2, &s_LScoreScreen, 1}, {0, &s_LBallsScreen, 0}, {3, &s_LBallsScreen, 0},
                 {-1, &s_LBallsScreen, 0}};
    for (const Case& c : cases) {
        UILoadingScreen::InitLoadingScreenSection();
        EXPECT_EQ(UILoadingScreen::OpenHandle(c.type, false), c.screen) << c.type;
        EXPECT_EQ(UILoadingScreen::GetHandle(), c.screen);
        if (c.screen == &s_LScoreScreen) {
            EXPECT_EQ(s_LScoreScreen.mLeaderboard, c.leaderboard);
        }
        // The same two static screens serve all five rows, so this also shows that a reopened
        // screen starts at state 0.
        EXPECT_EQ(c.screen->mState, 0);
        UILoadingScreen::CloseHandle();
        EXPECT_EQ(UILoadingScreen::GetHandle(), nullptr);
    }
    // Closing with nothing open does nothing.
    UILoadingScreen::CloseHandle();
    EXPECT_EQ(UILoadingScreen::GetHandle(), nullptr);
}

TEST_F(LoadingScreen, OneLoadSectionAsksForTheBetweenHolesScorecardOnce) {
    HintLog hints;
    UILoadingScreen::InitLoadingScreenSection();
    for (int i = 0; i < 3; ++i) {
        UILoadingScreen::OpenHandle(1, false);
        UILoadingScreen::CloseHandle();
    }
    // Three open and close rounds in one section leave a single entry; closing the handle does not
    // rearm the request, only a new section does.
    EXPECT_EQ(hints.Of(248).size(), 1u);
    UILoadingScreen::CloseLoadingScreenSection();
    UILoadingScreen::InitLoadingScreenSection();
    UILoadingScreen::OpenHandle(1, false);
    EXPECT_EQ(hints.Of(248).size(), 2u) << "a new section asks again";
}

TEST_F(LoadingScreen, SetStateAndFramesGoToTheCurrentScreenOnly) {
    UILoadingScreen_SetState(2);  // nothing open: nothing happens
    UILoadingScreen_ProcessFrame();
    UILoadingScreen::InitLoadingScreenSection();
    UILoadingScreen_OpenHandle(1, 0);
    UILoadingScreen_SetLoading();
    // Opening leaves state 0, SetLoading makes it 1, and the later SetState(2) replaces that
    // value.
    EXPECT_EQ(s_LScoreScreen.mState, 1);
    UILoadingScreen_SetState(2);
    EXPECT_EQ(s_LScoreScreen.mState, 2);
}

}  // namespace
