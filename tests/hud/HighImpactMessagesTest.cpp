// The full-screen message screen: the advance lock and the time-out of end-of-turn messages, award
// messages that only the movie's hide advances, the kind-to-type table and the place ordinals.
#include <gtest/gtest.h>

#include <string>

#include "core/Locale.h"
#include "hud/GUI.h"
#include "hud/UIHighImpactMessages.h"
#include "tests/hud/HudFixture.h"

namespace {

// Drives the full-screen message screen through its two modes. Messages are queued, the screen is
// started for end-of-turn or award messages, and frames are stepped by hand at the fixture's 50
// per second, so half a second is 25 frames. The tests then look at the screen's state, at
// g_GuiIsEndTurnUiShowing, which drops to 0 when the end-of-turn messages are over, and at the
// ShowMessage and HideMessage calls in the recording movie. The last tests call the conversion and
// text functions directly.
constexpr int32_t kCross = 256;
constexpr int32_t kStart = 4096;

class HighImpact : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The screen is one global object, so each test starts it from closed, whatever the test
        // before left.
        gUIHighImpactMessages.mState = ZifScreenSubscriber::kClosed;
        g_GuiIsEndTurnUiShowing = 0;
    }
    void TearDown() override {
        gUIHighImpactMessages.Hide();
        // Three frames let the close begun by Hide run through while the UI runtime is still up;
        // the base teardown comes after that.
        FramesOf(gUIHighImpactMessages, 3);
        g_GuiIsEndTurnUiShowing = 0;
        HudTest::TearDown();
    }
    static UIHighImpactMessages& S() { return gUIHighImpactMessages; }
    // The count runs from the start of the test, as nothing here clears the lines: 2 means that a
    // second message has followed the first.
    int Shown() const {
        int n = 0;
        for (const std::string& l : movie.lines) n += l == "ShowMessage ihhim";
        return n;
    }
};

TEST_F(HighImpact, AnEndOfTurnMessageAdvancesAfterHalfASecondOrGoesByItselfAfterFive) {
    GUI_QueUIMessageMessage(kGuiMsgHoleWon, 1, 0, 0);
    GUI_QueUIMessageMessage(kGuiMsgHoleHalved, 0, 0, 0);
    g_GuiIsEndTurnUiShowing = 1;
    UIHighImpactMessages::ShowEndTurnMessages();
    FramesOf(S(), 3);
    ASSERT_EQ(Shown(), 1);
    const int32_t first = S().mMt;
    // Within the first half second a button does nothing.
    S().HandleInput(kCross);
    EXPECT_NE(S().mMessageState, UIHighImpactMessages::kStateHiding);
    // 25 frames are the half second of the lock, on top of the three already run.
    FramesOf(S(), 25);
    EXPECT_TRUE(S().mAdvanceAllowed);
    EXPECT_EQ(S().HandleInput(8), 0) << "every input is consumed";
    EXPECT_NE(S().mMessageState, UIHighImpactMessages::kStateHiding) << "UP advances nothing";
    S().HandleInput(kStart);
    EXPECT_EQ(S().mMessageState, UIHighImpactMessages::kStateHiding);
    EXPECT_TRUE(Wrote("HideMessage ihhim"));
    FramesOf(S(), 2);
    EXPECT_EQ(Shown(), 2) << "the second message follows once the movie has hidden the first";
    EXPECT_NE(S().mMt, first);
    // The last one times out: five seconds after it was shown the screen hides and the flow hears of it.
    FramesOf(S(), 5 * 50 - 5);
    EXPECT_EQ(g_GuiIsEndTurnUiShowing, 1);
    FramesOf(S(), 15);
    EXPECT_EQ(g_GuiIsEndTurnUiShowing, 0);
    EXPECT_TRUE(S().mState & ZifScreenSubscriber::kClosed);
}

TEST_F(HighImpact, APressInTheFirstHalfSecondStillTimesOut) {
    GUI_QueUIMessageMessage(kGuiMsgHoleHalved, 0, 0, 0);
    g_GuiIsEndTurnUiShowing = 1;
    UIHighImpactMessages::ShowEndTurnMessages();
    FramesOf(S(), 3);
    // Three frames and these twenty make 23, so each press still falls within the 25 locked
    // frames. They must neither advance the message nor put off its time-out.
    for (int i = 0; i < 20; ++i) {
        S().HandleInput(kCross);
        FramesOf(S(), 1);
    }
    EXPECT_NE(S().mMessageState, UIHighImpactMessages::kStateHiding);
    FramesOf(S(), 5 * 50);
    EXPECT_EQ(g_GuiIsEndTurnUiShowing, 0);
}

TEST_F(HighImpact, InAwardModeInputNeverAdvancesOnlyTheMoviesHideDoes) {
    GUI_QueUIMessageMessage(kGuiMsgTrophy, 4, 0, 0);
    GUI_QueUIMessageMessage(kGuiMsgUnlockGolfer, 3, 0, 1);
    S().ShowAwardMessages();
    FramesOf(S(), 3);
    ASSERT_EQ(Shown(), 1);
    EXPECT_EQ(S().mMt, 0) << "the trophy first";
    EXPECT_EQ(std::string(S().mAs[1]), Locale_GetStringIndexed("UI_TrophyBall_000", 4));
    // 30 frames take the message past the half-second lock, so the press below is refused because
    // of the award mode and not because of the lock.
    FramesOf(S(), 30);
    S().HandleInput(kCross);
    EXPECT_NE(S().mMessageState, UIHighImpactMessages::kStateHiding);
    // 400 frames are eight seconds, well beyond the five after which an end-of-turn message goes.
    FramesOf(S(), 400);
    EXPECT_EQ(Shown(), 1) << "no time-out for awards";
    S().mVis = 1;  // the movie shows the message ...
    S().HideCurrentMessage();
    FramesOf(S(), 5);
    EXPECT_EQ(Shown(), 1) << "... and the next waits until it has hidden it";
    // No movie runs here, so the test itself plays its part and clears mVis; the next message is
    // held back while it is set.
    S().mVis = 0;
    FramesOf(S(), 2);
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(S().mMt, 3) << "then the golfer";
}

TEST_F(HighImpact, QueueKindsBecomeMessageTypes) {
    // Each pair is the queue kind and the message type expected for it. Kinds 0, 24 and 99 fall
    // back to type 10, which kind 9 also has.
    const int32_t table[][2] = {{3, 7},   {4, 0},   {5, 2},   {6, 3},   {8, 8},   {9, 10},  {10, 4},
                                {11, 5},  {12, 6},  {16, 12}, {17, 14}, {18, 20}, {19, 21}, {20, 15},
                                {21, 17}, {22, 16}, {23, 18}, {25, 22}, {26, 23}, {28, 24}, {30, 26},
                                {0, 10},  {24, 10}, {99, 10}};
    for (const auto& k : table)
        EXPECT_EQ(UIHighImpactMessages::ConvertQueueMessageTypeToHighImpactMessageType(k[0]), k[1]) << k[0];
}

TEST_F(HighImpact, PlacesTakeTheirOrdinalSuffix) {
    // The last two digits decide before the last one does: 11 to 13 and 111 take the general
    // suffix, while 21, 22 and 101 follow their final 1 or 2.
    const struct {
        int32_t place;
        const char* key;
    } cases[] = {{1, "UI_OrdinalSuffix_First"},         {2, "UI_OrdinalSuffix_Second"},
                 {3, "UI_OrdinalSuffix_Third"},         {4, "UI_OrdinalSuffix_FourthToTenth"},
                 {11, "UI_OrdinalSuffix_FourthToTenth"}, {12, "UI_OrdinalSuffix_FourthToTenth"},
                 {13, "UI_OrdinalSuffix_FourthToTenth"}, {21, "UI_OrdinalSuffix_First"},
                 {22, "UI_OrdinalSuffix_Second"},       {111, "UI_OrdinalSuffix_FourthToTenth"},
                 {101, "UI_OrdinalSuffix_First"}};
    for (const auto& c : cases) EXPECT_STREQ(UIHighImpactMessages::OrdinalSuffixKey(c.place), c.key) << c.place;
}

TEST_F(HighImpact, ChallengeAwardsAndMedals) {
    const struct {
        long award, value;
        std::string expected;
    } cases[] = {{3, 0, "UI_Bronze"}, {3, 2, "UI_Gold"}, {3, 7, "INVALID"}};
    for (const auto& c : cases) {
        S().SetupMessageData(26, c.award, c.value, 0);
        // The expected text is built as the screen should build it, with the medal's name put in
        // place of the six characters of "<type>". A text without that marker is expected
        // unchanged. INVALID is a literal and is not looked up.
        std::string want = Locale_GetString("UI_KC_Won_Medal");
        const std::string medal = c.expected == "INVALID" ? c.expected : Locale_GetString(c.expected.c_str());
        const size_t at = want.find("<type>");
        if (at != std::string::npos) want.replace(at, 6, medal);
        EXPECT_EQ(std::string(S().mAs[0]), want) << c.value;
        EXPECT_EQ(S().mAs[1], nullptr);
    }
}

}  // namespace
