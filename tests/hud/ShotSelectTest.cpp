// Shot select: who chooses in each variant and with which controller, what accepting tells the rules
// and the HUD, the two balls' lines, and the pointer over the active item.
#include "core/Locale.h"
#include "golferstate/GolferState.h"
#include "hud/UIShotSelect.h"
#include "modes/GameModeAlternateShot.h"
#include "tests/hud/HudPauseFixture.h"
#include "ui/UIHelpers.h"

namespace {

// Each test runs on a freshly created mode 21 with players 0 to 3 on controllers 0 to 3 and the
// greensome variant on. It sets the current golfer, drives the global gUIShotSelect directly
// through Show, HandleInput or the string builder, then reads the result from the screen's fields,
// the cursor listener, the golfer state and the rules object. The screen and the BloodGreenSome
// flags are shared globals, so SetUp gives them known values and TearDown closes and clears them.
class ShotSelect : public HudPauseTest {
protected:
    void SetUp() override {
        HudPauseTest::SetUp();
        GameMgr()->CreateGameMode(21);
        GameMgr()->GetGameMode()->SetGameData(GameMgr()->GetGameData());
        BloodGreenSome::m_ModeActive = 1;
        BloodGreenSome::m_GreensomeMode = 1;
        for (PlayerNumber_t p = 0; p < 4; ++p) gg.controller[p] = p;
        gUIShotSelect.mState = ZifScreenSubscriber::kClosed;
        gUIShotSelect.mDepth = 0;
    }
    void TearDown() override {
        BloodGreenSome::m_ModeActive = 0;
        BloodGreenSome::m_GreensomeMode = 0;
        gUIShotSelect.mState = ZifScreenSubscriber::kClosed;
        gUIShotSelect.mDepth = 0;
        // Show can leave the active cursor forced to one controller, and that setting is static,
        // so it would otherwise carry over into later tests.
        ZifControllerListener::ForceActiveCursor(false, 0);
        HudPauseTest::TearDown();
    }
    // The cast is unchecked and relies on SetUp having created mode 21; a test that switches modes
    // must not call this.
    static GameModeAlternateShot* Rules() { return static_cast<GameModeAlternateShot*>(GameMgr()->GetGameMode()); }
};

TEST_F(ShotSelect, TheSideChoosesInOneVariantAndTheOtherSideInTheOther) {
    // Players 0 and 1 form one side, 2 and 3 the other. With greensome 1 the golfer's own side
    // chooses, so golfer 2 gives 0b1100; with 0 the opponents choose, so golfer 2 gives 0b0011.
    struct Case {
        int32_t greensome;
        PlayerNumber_t golfer;
        uint32_t controllers;  // bit c: controller c may choose
    } cases[] = {{1, 2, 0b1100}, {1, 0, 0b0011}, {0, 2, 0b0011}, {0, 1, 0b1100}};
    for (const Case& c : cases) {
        BloodGreenSome::m_GreensomeMode = static_cast<uint8_t>(c.greensome);
        GameMgr()->GetGameData()->currentGolfer = c.golfer;
        for (PlayerCtrl_t k = 0; k < 4; ++k)
            EXPECT_EQ(gUIShotSelect.IsBloodsomeShotSelectController(k), ((c.controllers >> k) & 1u) != 0)
                << c.greensome << " " << c.golfer << " " << k;
    }
}

TEST_F(ShotSelect, TheCursorGoesToTheSecondChooserWhenTheFirstHasNoController) {
    GameMgr()->GetGameData()->currentGolfer = 2;
    // Golfer 2's side chooses here, so the candidates are players 2 and 3. With 2 left without a
    // controller, the forced cursor has to land on 3.
    gg.controller[2] = 9;
    gUIShotSelect.Show();
    EXPECT_TRUE(ZifControllerListener::m_forcing_active_cursor);
    EXPECT_EQ(ZifControllerListener::m_active_cursor, 3);
    EXPECT_EQ(gUIShotSelect.mSkipInactivityExit, 1);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(2), UIShotSelect::kInactivityState);
}

TEST_F(ShotSelect, AcceptingTellsTheRulesWhichBallPlaysOnAndOnlyChoosersArePassedOn) {
    GameMgr()->GetGameData()->currentGolfer = 0;
    gUIShotSelect.Show();
    for (int32_t item : {1, 0}) {
        // The previous pass ended with mDone set, so the screen is rearmed by hand before the
        // other item is accepted.
        gUIShotSelect.mDone = 0;
        gUIShotSelect.mCursor.mNoActivation = 0;
        gUIShotSelect.mCursor.mActiveIndex = item;
        gUIShotSelect.mNbrElems = 2;
        gUIShotSelect.mCursor.mItems = gUIShotSelect.ComputedArray();
        // A controller of the other side is ignored in the variant where the side chooses.
        ZifControllerListener::mActiveController = 2;
        gUIShotSelect.HandleInput(256);
        EXPECT_EQ(gUIShotSelect.mDone, 0);
        // Controller 1 belongs to golfer 0's partner, so either member of the choosing side may
        // accept, not just the golfer.
        ZifControllerListener::mActiveController = 1;
        gUIShotSelect.HandleInput(256);
        EXPECT_EQ(gUIShotSelect.mDone, 1);
        EXPECT_EQ(Rules()->m_SecondShotSelected, item == 1 ? 0 : 1) << "item 1 plays the golfer's own ball";
    }
    // There is no way back.
    gUIShotSelect.mDone = 0;
    EXPECT_EQ(gUIShotSelect.HandleInput(16), 0);
    EXPECT_EQ(gUIShotSelect.mDone, 0);
}

TEST_F(ShotSelect, AHoledBallReadsNoDistanceAndAnOutOfPlayBallTheLastLie) {
    GameMgr()->GetGameData()->currentGolfer = 0;
    CoreShotInfo_t* own = GetGamePlayerCoreShotInfo(0);
    CoreShotInfo_t* partner = GetGamePlayerCoreShotInfo(1);
    // Lie 12 is the holed ball. The partner's lie of 3 is overridden by material 151, which is why
    // its text comes from UI_Lie99 and not UI_Lie3.
    own->ball.lie = 12;
    own->ball.currentMaterial = 0;
    partner->ball.lie = 3;
    partner->ball.currentMaterial = 151;
    gUIShotSelect.SetDistanceAndLieStrings();
    EXPECT_STREQ(gUIShotSelect.mFirstLie, Locale_GetString("UI_Lie12"));
    EXPECT_STREQ(gUIShotSelect.mSecondLie, Locale_GetString("UI_Lie99"));
    char zero[32], line[32];
    UIFormat_GenericDistanceString(0.0f, zero, sizeof zero, 0, 4);
    std::snprintf(line, sizeof line, "%s", Locale_GetString("UI_FormatToPin"));
    Locale_SubstToken(line, sizeof line, "<distance>", "%s", zero);
    EXPECT_STREQ(gUIShotSelect.mFirstDistance, line);
    // Shot info belongs to the global players, so the lies and the material are put back for later
    // tests.
    own->ball.lie = partner->ball.lie = 0;
    partner->ball.currentMaterial = 0;
}

}  // namespace
