// The title screen's closing (saved game, first run and the handedness question) and the wager screen's
// ladder, choices and confirmations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "golferstate/GolferState.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "frontend/UICalendar.h"
#include "frontend/UIMainMenu.h"
#include "frontend/UITitleScreen.h"
#include "frontend/UIWager.h"
#include "game/GameManager.h"
#include "core/Locale.h"
#include "savegame/MemCardActions.h"
#include "savegame/MemCardDialogs.h"
#include "ui/UIResponseHandler.h"
#include "tests/support/ProfileSetup.h"
#include "tests/uiruntime/UiRuntimeFixture.h"

namespace {

// Calls the title screen's closing callback, the wager screen and the welcome popup on their
// global objects, then reads the outcome from public fields and globals. Button codes go in
// through HandleInput and popup answers through onClose, so no test waits for a movie. The base
// fixture puts back the saved-game flag and closes the wager screen, because both outlive a test.
// The derived wager fixture adds two players with unequal purses, from which the screen works out
// its choices.
class TitleAndWager : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        OpenProfilesOnce();
        g_QueryForHandedness = 1;
        savedExists_ = saveGameExists;
    }
    void TearDown() override {
        saveGameExists = savedExists_;
        gUIWager.mState = ZifScreenSubscriber::kClosed;
        ZifRuntimeTest::TearDown();
    }
    uint8_t savedExists_ = 0;
};

TEST_F(TitleAndWager, TitleWithASavedGameCreatesNoGameMode) {
    saveGameExists = 1;
    // Mode 0 is set first because the first-run path ends in mode 11: a mode still at 0 shows that
    // the saved game kept that path from running.
    GameMgr()->CreateGameMode(0);
    UITitleScreen::TitleScreenClosing_func(nullptr);
    EXPECT_EQ(GameMgr()->DEPRECATED_GetGameModeID(), 0);
}

TEST_F(TitleAndWager, FirstRunAsksTwoAnswersThenStartsTheTutorialAndAsksAgainNextTime) {
    saveGameExists = 0;
    UITitleScreen::TitleScreenClosing_func(nullptr);
    EXPECT_EQ(GameMgr()->DEPRECATED_GetGameModeID(), 11);
    // The storage question popup asks, with the right hand first.
    ASSERT_EQ(gUIMemCardMenuPopup.mNumChoices, 2);
    EXPECT_STREQ(gUIMemCardMenuPopup.mQuestion, Locale_GetString("UI_WhichHandednessForTutorial"));
    EXPECT_STREQ(gMemCardOptionsArray[0].labelKey.get(), "UI_StandUpSwing_RH");
    EXPECT_STREQ(gMemCardOptionsArray[1].labelKey.get(), "UI_StandUpSwing_LH");
    EXPECT_EQ(g_QueryForHandedness, 0);
    // An answer of -1 is the attempt to back out. The popup has to stay shown, so the same onClose
    // can then take a real answer.
    gUIMemCardMenuPopup.onClose(UIResponseValue(-1));
    EXPECT_EQ(gUIMemCardMenuPopup.mShown, 1) << "the first run's question cannot be backed out of";
    gUIMemCardMenuPopup.onClose(UIResponseValue(1));  // left-handed
    EXPECT_EQ(GLOBALS_GetSwingStyleOfPlayer(0), 2);
    EXPECT_EQ(g_QueryForHandedness, 1);
    EXPECT_EQ(GMDriverMgr()->GetGameModeDriverType(), 7);
    EXPECT_EQ(playWiiTutorial, 1) << "the started tutorial is the coached one";
    // The flag is global and TearDown here does not reset it, so the test clears it before
    // starting the tutorial by the other route.
    playWiiTutorial = 0;
    // The main menu's tutorial entry now asks again, with the cancel answer.
    UIMainMenu_StartTutorial();
    ASSERT_EQ(gUIMemCardMenuPopup.mNumChoices, 3);
    EXPECT_STREQ(gMemCardOptionsArray[2].labelKey.get(), "UI_Cancel");
    // Cancel: the main menu opens again.
    gUIMainMenu.mState = ZifScreenSubscriber::kClosed;
    // The answer is an index into the options array, so 2 is the cancel entry checked above. The
    // main menu was forced closed just before, so only this answer can have opened it.
    gUIMemCardMenuPopup.onClose(UIResponseValue(2));
    EXPECT_EQ(gUIMemCardMenuPopup.mShown, 0);
    EXPECT_EQ(g_QueryForHandedness, 1);
    EXPECT_EQ(gUIMainMenu.mState & ZifScreenSubscriber::kClosed, 0u) << "the main menu is not opening";
}

TEST_F(TitleAndWager, LadderValuesAndTheirCap) {
    struct Case {
        int32_t n, maximum, value;
    };
    // Each group of nine steps is ten times the one before: 9 gives 900, 10 gives 1000, 11 gives
    // 2000. Step 63 is the ninth of the seventh group, 9 * 10^8. The maximum replaces a larger
    // value, so step 3 with a maximum of 250 gives 250 and not 300. Step 64 gives the maximum
    // itself.
    const Case cases[] = {{0, 500, 0}, {1, 5000, 100}, {9, 5000, 900}, {10, 5000, 1000}, {11, 5000, 2000},
                          {3, 250, 250}, {63, 2147483647, 900000000}, {64, 2147483647, 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(UIWager_LadderValue(c.n, c.maximum), c.value) << c.n;
}

class Wager : public TitleAndWager {
protected:
    // Takes away whatever the profile holds before adding, so the purse ends at exactly the amount
    // given.
    static void SetMoney(unsigned char player, uint32_t amount) {
        UserInfo* u = GetUserInfo(player);
        u->DeductUserMoney(u->GetUserMoney());
        u->AddUserMoney(amount);
    }
    void SetUp() override {
        TitleAndWager::SetUp();
        for (uint8_t s = 0; s < 2; ++s) ResetProfile(s);
        GLOBALS_setNumberOfPlayers(2);
        gg.controller[0] = 0;
        gg.controller[1] = 1;
        // Golfers 61 and 62 both count as eligible for a wager. The test without an eligible
        // player swaps in golfer 3 for both.
        gg.golfer[0] = 61;
        gg.golfer[1] = 62;
        SetMoney(0, 1000);
        SetMoney(1, 250);
    }
};

TEST_F(Wager, TheSmallestPurseGivesTheChoicesAndTheyWrap) {
    gUIWager.Show();
    EXPECT_EQ(gUIWager.mMaxWager, 250);
    EXPECT_EQ(gUIWager.mChoiceCount, 4);  // none, 100, 200, 250
    gUIWager.HandleInput(1);             // LEFT from none: the last
    EXPECT_EQ(gUIWager.mChoiceIndex, 3);
    gUIWager.HandleInput(2);             // RIGHT from the last: none
    EXPECT_EQ(gUIWager.mChoiceIndex, 0);
}

TEST_F(Wager, AChangeClearsAConfirmation) {
    gUIWager.Show();
    gUIWager.mConfirmed[0] = 1;
    gUIWager.PrepareMaxWagerList();
    EXPECT_NE(std::string(gUIWager.mPlayerMoney[0].c_str()).find(' '), std::string::npos);
    gUIWager.HandleInput(2);
    EXPECT_EQ(gUIWager.mConfirmed[0], 0);
    EXPECT_EQ(std::string(gUIWager.mPlayerMoney[0].c_str()).find(' '), std::string::npos);
}

TEST_F(Wager, NoEligiblePlayerStopsTheCountAtTheLadderEnd) {
    gg.golfer[0] = gg.golfer[1] = 3;
    gUIWager.Show();
    // With no purse to lower it the maximum stays at the largest int32_t, so the ladder's length
    // is what ends the count.
    EXPECT_EQ(gUIWager.mMaxWager, 2147483647);
    EXPECT_EQ(gUIWager.mChoiceCount, UIWager::kLadderValues);
}

TEST_F(TitleAndWager, WelcomePopupGoesToTheCalendarOnCrossOnly) {
    gUIVantuWelcomePopup.Show();
    // Both buttons return 0, so only the calendar's state tells them apart.
    EXPECT_EQ(gUIVantuWelcomePopup.HandleInput(16), 0);
    EXPECT_NE(gUICalendar.mState & ZifScreenSubscriber::kClosed, 0u);
    EXPECT_EQ(gUIVantuWelcomePopup.HandleInput(256), 0);
    EXPECT_EQ(gUICalendar.mState & ZifScreenSubscriber::kClosed, 0u) << "the calendar opens";
    // Steps still queued for the calendar are dropped before it is marked closed, so they cannot
    // run on into a later test.
    gUICalendar.mSequence.ClearSequence();
    gUICalendar.mState = ZifScreenSubscriber::kClosed;
    gUIVantuWelcomePopup.mState = ZifScreenSubscriber::kClosed;
}

}  // namespace
