// The second-stick overlay: showing once, hiding only what was shown, the geometry from the movie's box,
// the club picture's tilt and the movie's "ci" write.
#include <cmath>

#include "hud/UISecondAnalogStick.h"
#include "tests/hud/HudFixture.h"

namespace {

class SecondStick : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        s.mState = ZifScreenSubscriber::kOpen;
        s.mShowCount = 0;
        s.mCxp = 10;
        s.mCyp = 20;
        s.mCw = 100;
        s.mCh = 80;
        s.mTdd = 9;
    }
    void TearDown() override {
        s.mState = ZifScreenSubscriber::kClosed;
        s.mShowCount = 0;
        HudTest::TearDown();
    }
    UISecondAnalogStick& s = gUISecondAnalogStick;
};

TEST_F(SecondStick, ShowsOnceAndHidesOnlyWhatItShowed) {
    s.HideSecondAnalogStick();
    EXPECT_TRUE(movie.lines.empty());
    s.ShowSecondAnalogStick(0.25f, 0.5f, 0.3f, 0.1f);
    s.ShowSecondAnalogStick(0.9f, 0.9f, 0.2f, 0.2f);
    EXPECT_EQ(std::count(movie.lines.begin(), movie.lines.end(), "ShowDot isnlg"), 1);
    EXPECT_FLOAT_EQ(s.mX, 0.25f);
    EXPECT_EQ(s.mDtx, 21);  // 25 - 9 / 2
    EXPECT_EQ(s.mDty, 36);  // 40 - 4
    // The rings: outer 70 % and inner 60 % of the box width, centred on both axes by the width.
    EXPECT_EQ(s.mR2d, 70);
    EXPECT_EQ(s.mR2x, 25);
    EXPECT_EQ(s.mR2y, 35);
    EXPECT_EQ(s.mR1d, 60);
    EXPECT_EQ(s.mR1x, 30);
    EXPECT_EQ(s.mR1y, 40);
    s.HideSecondAnalogStick();
    s.HideSecondAnalogStick();
    EXPECT_EQ(std::count(movie.lines.begin(), movie.lines.end(), "HideDot isnlg"), 1);
    EXPECT_EQ(s.mShowCount, 0);
}

TEST_F(SecondStick, TheClubPictureTiltsWithTheDotsHeight) {
    const struct {
        float y;
        const char* rotation;
    } cases[] = {{0.5f, "0"}, {1.0f, "-12"}, {0.0f, "12"}, {0.75f, "-6"}};
    for (const auto& c : cases) {
        s.SetTargetPosition(0.5f, c.y);
        EXPECT_EQ(movie.values["iHud.swingAnalyzer.clubPic._rotation"], c.rotation) << c.y;
    }
    s.SetTargetPosition(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(s.mDistance, 0.0f);
    s.SetTargetPosition(0.8f, 0.9f);
    EXPECT_NEAR(s.mDistance, 0.5f, 1e-6f);
    EXPECT_TRUE(Wrote("PositionDot isnlg"));
    // A closed overlay moves its dot without telling the movie.
    movie.lines.clear();
    s.mState = ZifScreenSubscriber::kClosed;
    s.SetTargetPosition(0.1f, 0.5f);
    EXPECT_FALSE(Wrote("PositionDot isnlg"));
    s.ShowSecondAnalogStick(0.5f, 0.5f, 0.3f, 0.1f);
    EXPECT_EQ(s.mShowCount, 0);
}

TEST_F(SecondStick, TheMoviesBoxWriteLaysItOut) {
    ASSERT_NE(s.FindVariable("ci"), nullptr);
    s.mX = 0.5f;
    s.mY = 0.5f;
    s.mA = 0.3f;
    s.mB = 0.1f;
    s.SetExternVariable("cw", "60");
    s.SetExternVariable("ci", "1");
    EXPECT_EQ(s.mR2d, 42);
    EXPECT_EQ(s.mDtx, 26);
    EXPECT_EQ(s.FindVariable("if")->notifyOnEveryWrite, 1);
}

}  // namespace
