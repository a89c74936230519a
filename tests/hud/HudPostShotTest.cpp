// The post-shot phase: its start lines, the 4-second timer, waiting for the spoken comment, the award
// queue, the alternate-shot chooser's timer and the texts that go through the format check.
#include <vector>

#include "career/GameModeDriver.h"
#include "core/Locale.h"
#include "hud/UIHighImpactMessages.h"
#include "tests/hud/HudFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TextWriter.h"

namespace {

// The tests of the phase begin it through Start, which sends the post-shot hint, and then move the
// clock with Frame or call AdvancePostShotUI directly. The outcome is read from
// g_GuiIsPostShotUiShowing, the thread's presence and the lines and values the movie recorded. The
// tests of the texts alone call SetHoleOutText, with or without a string table from Strings.
class PostShot : public HudTest {
protected:
    // The strings go before the base fixture is taken down, so a later test without a table finds
    // bare keys again.
    void TearDown() override {
        Locale_Reset();
        HudTest::TearDown();
    }
    // Builds a string table from the entries and installs it as language 0. The current language
    // must match the chunk's id, and the table must be handed over before it is put to use. Keys
    // outside the entries have no text.
    void Strings(const std::vector<text::StringEntry>& entries) {
        std::vector<uint8_t> table;
        std::string error;
        ASSERT_TRUE(text::BuildStringTable(entries, &table, &error)) << error;
        currentLanguage = 0;
        Locale_vStringTableCallback(terrain_fixture::MakeChunk(text::StringTableChunkId(0), table));
        Locale_vSetLanguageStrings();
    }
    // The hint takes addresses, so the kind, the value and the third argument must be variables
    // that live until the call returns.
    void Start(int32_t kind, float value) {
        int32_t extra = 1;
        Hint(242, &kind, &value, &extra);
    }
};

TEST_F(PostShot, WithNothingQueuedTheFirstExpiryFinishesThePhase) {
    Start(1, 150.0f);
    EXPECT_EQ(gUIHud.GetHudState(), 4);
    EXPECT_TRUE(Wrote("ShowYardage iHud"));
    EXPECT_EQ(g_GuiIsPostShotUiShowing, 1);
    EXPECT_TRUE(PostShotThreadOn());
    EXPECT_EQ(gUIHud.mPostShotTimerEnd, 1200u);  // now 1000 + 4 s at 50 frames
    while (gg.sixteenthFrames[1] < 1199) Frame();
    // The clock stands at 1199, one frame short of the end at 1200, so the phase must still be up;
    // the next frame ends it.
    EXPECT_EQ(g_GuiIsPostShotUiShowing, 1);
    Frame();
    EXPECT_EQ(g_GuiIsPostShotUiShowing, 0);
    EXPECT_TRUE(Wrote("HideYardage iHud"));
    EXPECT_EQ(gUIHud.mYardageShown, 0);
    // The phase ends one frame before its thread is gone, so the thread needs this further frame.
    Frame();
    EXPECT_FALSE(PostShotThreadOn());
}

TEST_F(PostShot, ATimerOfZeroNeverAdvancesOnItsOwn) {
    Start(0, 0.0f);
    // An end of 0 means no timer, although as a time it would be long past. The 400 frames are
    // twice the 200 of the normal timer, and only the hint then ends the phase.
    gUIHud.mPostShotTimerEnd = 0;
    for (int i = 0; i < 400; ++i) Frame();
    EXPECT_EQ(g_GuiIsPostShotUiShowing, 1);
    Hint(380);
    EXPECT_EQ(g_GuiIsPostShotUiShowing, 0);
}

TEST_F(PostShot, TheCommentWaitAdvancesSixteenFramesAfterTheStampOnASilentChannel) {
    Start(0, 0.0f);
    gUIHud.mPostShotTimerEnd = UIHud::kPostShotWaitForComment;
    // The stamp is the current frame, so the count starts with the first Frame below: after 15
    // frames the phase still waits, and the 16th ends it.
    gUIHud.mPostShotAudioStamp = static_cast<uint32_t>(gg.sixteenthFrames[1]);
    for (int i = 0; i < 15; ++i) Frame();
    EXPECT_EQ(g_GuiIsPostShotUiShowing, 1);
    Frame();
    EXPECT_EQ(g_GuiIsPostShotUiShowing, 0);
}

TEST_F(PostShot, QueuedAwardsKeepThePhaseGoing) {
    Start(0, 0.0f);
    GUI_QueUIMessageMessage(kGuiMsgTrophy, 5, 0, 0);
    GUI_QueUIMessageMessage(kGuiMsgTrophy, 6, 0, 0);
    // True means that the phase goes on. This first advance opens the message screen; the screen
    // takes its first award in the frames that follow, leaving one of the two queued.
    EXPECT_TRUE(gUIHud.AdvancePostShotUI());
    EXPECT_EQ(g_GuiIsAwardsShowing, 1);
    EXPECT_FALSE(gUIHighImpactMessages.mState & ZifScreenSubscriber::kClosed) << "the message screen opens";
    FramesOf(gUIHighImpactMessages, 3);
    EXPECT_EQ(trophyQued, 1) << "the newest trophy is shown";
    GUI_QueUIMessageMessage(kGuiMsgTrophy, 7, 0, 0);  // another award while the screen shows
    EXPECT_TRUE(gUIHud.AdvancePostShotUI());
    EXPECT_NE(gUIHighImpactMessages.mMessageState, 2) << "within the first half second nothing advances";
    // Half a second is 25 frames at 50 a second, so 30 frames are enough to pass the time in which
    // a message cannot be advanced.
    FramesOf(gUIHighImpactMessages, 30);
    // The high-impact screen is up and may advance: its message is taken down.
    EXPECT_TRUE(gUIHighImpactMessages.mAdvanceAllowed);
    EXPECT_TRUE(gUIHud.AdvancePostShotUI());
    EXPECT_EQ(gUIHighImpactMessages.mMessageState, 2);
    EXPECT_TRUE(Wrote("HideMessage ihhim"));
    // Queue empty: the screen goes and the phase ends.
    trophyQued = 0;
    EXPECT_FALSE(gUIHud.AdvancePostShotUI());
    // The screen may still be closing at this point, so either state will do; three frames later
    // it must be closed.
    EXPECT_TRUE(gUIHighImpactMessages.mState & (ZifScreenSubscriber::kClosing | ZifScreenSubscriber::kClosed));
    FramesOf(gUIHighImpactMessages, 3);
    EXPECT_TRUE(gUIHighImpactMessages.mState & ZifScreenSubscriber::kClosed);
    EXPECT_EQ(g_GuiIsPostShotUiShowing, 0);
}

TEST_F(PostShot, ResultKindsInTheDemoShowNoYardageOrSummary) {
    gg.demo = 1;
    // The same start as in the first test, which did show the yardage, so the demo flag alone
    // makes the difference.
    Start(1, 150.0f);
    EXPECT_FALSE(Wrote("ShowYardage iHud"));
    EXPECT_FALSE(Wrote("ShowHoleOutSummary iHud"));
    gg.demo = 0;
    Start(7, 0.0f);
    EXPECT_TRUE(Wrote("ShowHoleOutSummary iHud"));
    EXPECT_EQ(movie.values["iHud.postShotLayerClip.fader.slider.text.txtHoleOut"], "\"UI_HdBrd\"");
    EXPECT_TRUE(Wrote("gotoAndPlay iHud.postShotLayerClip.fader.slider.text lNormal"));
    // These kinds have no hole-out line, and the function says so by returning false, for a
    // negative kind too.
    for (int32_t kind : {0, 1, 16, 19, 40, -3}) EXPECT_FALSE(gUIHud.SetHoleOutText(kind, 0.0f)) << kind;
}

TEST_F(PostShot, FormattedLinesTakeTheirValueAndRefuseForeignFormats) {
    // Three of the texts hold conversions. UI_HdBrd2 asks for two strings and a %n, which a line
    // with one number cannot supply.
    Strings({{"UI_HdOvrPr", "%.1f over par"}, {"UI_HdNet", "Net"}, {"UI_HdBrd2", "%s%s%n"},
             {"UI_HdEagl2", "%d eagles"}});
    ASSERT_TRUE(gUIHud.SetHoleOutText(12, 2.0f));
    EXPECT_EQ(movie.values["iHud.postShotLayerClip.fader.slider.text.txtHoleOut"], "\"2.0 over par\"");
    ASSERT_TRUE(gUIHud.SetHoleOutText(28, 3.0f));
    EXPECT_EQ(movie.values["iHud.postShotLayerClip.fader.slider.text.txtHoleOut"], "\"Net 3.0 over par\"");
    // The text's conversion decides how the value is written: %.1f gave "2.0" above, while %d
    // takes the same 2.0 as the whole number 2.
    ASSERT_TRUE(gUIHud.SetHoleOutText(22, 2.0f));
    EXPECT_EQ(movie.values["iHud.postShotLayerClip.fader.slider.text.txtHoleOut"], "\"2 eagles\"");
    DiagCapture diag;
    ASSERT_TRUE(gUIHud.SetHoleOutText(23, 2.0f));
    // The refused text is shown as it stands, with a diagnostic. Formatting it with a number would
    // make %s and %n use that number as a pointer.
    EXPECT_EQ(movie.values["iHud.postShotLayerClip.fader.slider.text.txtHoleOut"], "\"%s%s%n\"");
    EXPECT_TRUE(diag.contains("not a format"));
}

// In the hoops course the summary splits the hole's total into its ring points and the hole-out's bonus.
TEST_F(PostShot, TheHoopsCourseSummaryShowsRingPointsBonusAndHoleTotal) {
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
    GameMgr()->CreateGameMode(13);
    // The summary's layout depends on this score display mode, so the test stops here if mode 13
    // does not give it.
    ASSERT_EQ(GMDriverMgr()->GetGameModeDriver()->GetScoreDisplayMode(0), 8);
    IGameData* d = GameMgr()->GetGameData();
    d->scoreType = 0;
    d->currentHoleIndex = 2;
    GamePlayer* g = GetGamePlayer(0);
    g->hole.points[2] = 30;
    g->hole.scoreAfterHole[2] = 20;  // a bogey's bonus of -10
    g->hole.strokes[2] = 5;
    Start(7, 0.0f);
    const std::string text = "iHud.postShotLayerClip.fader.slider.text.";
    EXPECT_EQ(movie.values[text + "txtValRingTotal"], "\"+30\"");
    // The bonus is not stored but derived: the hole total 20 less the ring points 30 gives -10.
    // Gains are written with a plus sign.
    EXPECT_EQ(movie.values[text + "txtValHoleOut"], "\"-10\"");
    EXPECT_EQ(movie.values[text + "txtValHoleTotal"], "\"+20\"");
    EXPECT_TRUE(Wrote("gotoAndPlay iHud.postShotLayerClip.fader.slider.text lSkills18"));
    // The player's values and the game mode are put back so that the hoops course does not reach
    // later tests.
    g->hole.points[2] = g->hole.scoreAfterHole[2] = g->hole.strokes[2] = 0;
    GameMgr()->CreateGameMode(0);
}

TEST_F(PostShot, TrainingKindsWithoutATrainingModeSayTheStringIsNotValid) {
    // The line counts as set, so the result is true; the text is a fixed English one and not a
    // key.
    ASSERT_TRUE(gUIHud.SetHoleOutText(38, 0.0f));
    EXPECT_EQ(movie.values["iHud.postShotLayerClip.fader.slider.text.txtHoleOut"], "\"Good Shot String Not Valid\"");
}

TEST_F(PostShot, HintsOfThePhase) {
    Start(0, 0.0f);
    gg.letterGained = 1;
    Hint(243, V(1));
    EXPECT_EQ(gg.letterGained, 0) << "advancing clears the letters game's letter";
    EXPECT_EQ(gUIHud.GetHudState(), 0);
    EXPECT_FALSE(PostShotThreadOn());
    // Hint 379 starts the thread again without changing the HUD state, and hint 244 then stops it.
    // Hint 243 above had cleared both the state and the thread.
    Hint(379);
    EXPECT_EQ(gUIHud.GetHudState(), 0);
    EXPECT_TRUE(PostShotThreadOn());
    Hint(244, V(1));
    EXPECT_FALSE(PostShotThreadOn());
}

}  // namespace
