// The swing analyser's power-brick frames and feedback-arrow labels.
#include <gtest/gtest.h>

#include <string>

#include "character/Character.h"
#include "core/GLOBALS.h"
#include "golferstate/GolferBody.h"
#include "hud/GUI.h"
#include "hud/GUISwingAnalyzer.h"
#include "tests/hud/HudFixture.h"

namespace {

// Checks the swing analyser at two levels. The plain tests hand a value and its range straight to
// the frame and label functions. The fixture tests fill player 0's shot and swing records, run
// GUI_UpdateSwingAnalyzer and read back what it wrote to the recording movie. That movie keys its
// values by exact path, so iHud.SwingAnalyzer and iHud.swingAnalyzer are different entries, and a
// path that was not written reads as an empty string.
TEST(GuiSwingAnalyzer, ForceFramesBySixths) {
    struct Case {
        float f;
        int32_t frame;
    };
    // Range 0-6: one unit a sixth; the top sixth below the maximum shows 5 as the maximum does.
    for (const Case c : {Case{-1.0f, 0}, Case{0.0f, 0}, Case{0.5f, 1}, Case{1.0f, 2}, Case{4.99f, 5}, Case{5.5f, 5},
                         Case{6.0f, 5}, Case{9.0f, 5}}) {
        // A value on a boundary belongs to the sixth above it: 1.0 gives 2, not 1. Zero itself is
        // frame 0, while 0.5 already gives 1.
        EXPECT_EQ(GUI_ForceFrameOf(c.f, 0.0f, 6.0f), c.frame) << c.f;
    }
}

TEST(GuiSwingAnalyzer, ArrowLabelsAtBothEndsAndForSwingStyleThree) {
    struct Case {
        int32_t shotType, style;
        float v;
        const char* label;
    };
    // For shot type 1 the low end is a hook and the high end a slice. Style 3 swaps those two but
    // leaves push at the low end of type 2. A value past the range, 5.0 against a maximum of 1.0,
    // takes the label of the nearer end.
    for (const Case c : {Case{1, 0, -1.0f, "hookRed"}, Case{1, 0, 1.0f, "sliceRed"}, Case{2, 0, -1.0f, "push"},
                         Case{2, 0, 1.0f, "pull"}, Case{1, 3, -1.0f, "sliceRed"}, Case{1, 3, 1.0f, "hookRed"},
                         Case{2, 3, -1.0f, "push"}, Case{0, 0, 0.0f, "straight"}, Case{1, 0, 5.0f, "sliceRed"}}) {
        EXPECT_EQ(std::string(GUI_FeedbackArrowLabel(c.shotType, c.style, c.v, -1.0f, 1.0f)), c.label)
            << c.shotType << " " << c.style << " " << c.v;
    }
}

TEST(GuiSwingAnalyzer, AnEmptyMishitRangeShowsStraight) {
    // Minimum and maximum are both 0.5, so there is no width in which to place 0.3. Although it
    // lies below the range, the answer is straight and not the low end's label.
    EXPECT_EQ(std::string(GUI_FeedbackArrowLabel(1, 0, 0.3f, 0.5f, 0.5f)), "straight");
    EXPECT_EQ(std::string(GUI_FeedbackArrowLabel(3, 0, 0.3f, 0.5f, 0.5f)), "straight");
}

class SwingMeter : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        GamePlayer* gp = GetGamePlayer(0);
        gp->shot.shotType = 1;
        gp->shot.controller = 0;
        gp->swing.subState = 2;
        GLOBALS_SetSwingStyleOfPlayer(static_cast<SWING_STYLE_e>(0), 0);
    }
    // The back-swing amount and player 0's swing record outlive the fixture object, so they are
    // cleared here before the next test reads them.
    void TearDown() override {
        GSI_SetBackswingAmount(0, 0.0f);
        GetGamePlayer(0)->swing = SW_sSwingData{};
        HudTest::TearDown();
    }
    std::string LastBricks() const {
        std::string last;
        // rfind with position 0 is a prefix test, and the text after the last space is the frame
        // label: a line ending in "powerBricks p4" gives p4. The result stays empty if no bricks
        // were set.
        for (const std::string& l : movie.lines)
            if (l.rfind("gotoAndPlay iHud.SwingAnalyzer.powerBricks ", 0) == 0) last = l.substr(l.rfind(' ') + 1);
        return last;
    }
};

TEST_F(SwingMeter, AStruckShotShowsItsPowerBricksPercentageAndAtMostAHalfTurn) {
    struct Case {
        float power;
        const char* bricks;
        const char* percent;
    };
    GSI_SetBackswingAmount(0, 2.0f);  // beyond full power
    for (const Case c : {Case{0.30f, "p0", "\"30%\""}, Case{1.0f, "p4", "\"100%\""}, Case{1.2f, "p5", "\"120%\""}}) {
        movie.lines.clear();
        GetGamePlayer(0)->swing.strengthBeforeAttributes = c.power;
        GUI_UpdateSwingAnalyzer(0);
        EXPECT_EQ(LastBricks(), c.bricks) << c.power;
        // The inner quotes come from the recording movie, which puts them round text but not round
        // numbers.
        EXPECT_EQ(movie.values["iHud.swingAnalyzer.Percentage"], c.percent) << c.power;
        // The back-swing stays at 2.0 for all three cases, so the fill stands at its half-turn
        // limit whatever the power.
        EXPECT_EQ(movie.values["iHud.swingAnalyzer.backswingMeter.fillRotate._rotation"], "180") << c.power;
        EXPECT_EQ(movie.values["iHud.swingAnalyzer.feedbackArrows._visible"], "1");
        EXPECT_EQ(movie.values["iHud.SwingAnalyzer.mainBall._visible"], "0");
    }
}

// A motion-controller putt under way, before the strike: the putt meter's back-swing slider follows how far
// the golfer has taken the putter back, on the putt power curve of the swing style.
TEST_F(SwingMeter, AnUnstruckMotionPuttShowsTheBackSwingOnThePuttMeter) {
    static TCharacter golfer{};
    GamePlayer* gp = GetGamePlayer(0);
    gp->character = &golfer;
    gp->shot.shotType = 0;
    // The curve is not a straight line: with style 0 a full back-swing gives 450, but half of it
    // gives 79 and not 225. Style 2 gives 159 for the same half.
    struct Case {
        int32_t style;
        float backswing;
        const char* slider;
    } cases[] = {{0, 0.5f, "79"}, {2, 0.5f, "159"}, {0, 1.0f, "450"}, {2, 0.0f, "0"}};
    for (const Case& c : cases) {
        GLOBALS_SetSwingStyleOfPlayer(static_cast<SWING_STYLE_e>(c.style), 0);
        GSI_SetBackswingAmount(0, c.backswing);
        // Without this, a slider value left from the previous case could pass for a fresh write.
        movie.values.clear();
        GUI_UpdateSwingAnalyzer(0);
        EXPECT_EQ(movie.values["iHud.swingAnalyzer.puttMeter.backSwingMeter.backswingSlider._yscale"], c.slider)
            << c.style << " " << c.backswing;
        EXPECT_EQ(movie.values["iHud.swingAnalyzer.puttMeter._visible"], "1");
        EXPECT_EQ(movie.values["iHud.swingAnalyzer.swingMeter._visible"], "0");
    }
    gp->character = nullptr;
}

TEST_F(SwingMeter, BeforeTheSwingOnlyTheBallShowsAndTheArrowsFollowTheLastSwing) {
    GetGamePlayer(0)->swing.subState = 0;
    GUI_UpdateSwingAnalyzer(0);
    EXPECT_EQ(movie.values["iHud.SwingAnalyzer.mainBall._visible"], "1");
    EXPECT_EQ(movie.values["iHud.swingAnalyzer.Percentage._visible"], "0");
    EXPECT_EQ(movie.values["iHud.swingAnalyzer.feedbackArrows._visible"], "0");
    // The label follows the swing record at the moment of the call, so no GUI_UpdateSwingAnalyzer
    // is needed in between.
    GetGamePlayer(0)->swing.controllerError = -1.0f;
    EXPECT_STREQ(GetFeedbackArrowFrame(0), "hookRed");
    GetGamePlayer(0)->swing.controllerError = 1.0f;
    EXPECT_STREQ(GetFeedbackArrowFrame(0), "sliceRed");
    GetGamePlayer(0)->shot.shotType = 2;
    EXPECT_STREQ(GetFeedbackArrowFrame(0), "pull");
}

}  // namespace
