// The end-of-round screen: the money order, an empty awards level, the experience credited to the
// profile (multiples of 5, at most six credits, none in a star challenge, never past the counter's top),
// the name lines of an elimination game and the end of the screen without a local human player.
#include <cstring>

#include "career/GameModeDriver.h"
#include "career/GolferBonus.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "game/GOentry.h"
#include "hud/UIEndGame.h"
#include "tests/hud/HudFixture.h"
#include "tests/support/DiagCapture.h"
#include "ui/UI_ComponentManager.h"

namespace {

// Walks the end-of-round screen through its levels: Show opens the money level (mRef 1), button
// 256 leads to the awards (2) and the experience (3), then to the next local player. What the
// levels show comes from each player's bonus record, cleared in SetUp and filled by the test.
// Experience is credited to the profile, so SetUp puts a profile of the test's own in the player's
// slot and TearDown returns the saved one.
class EndGame : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
        GameMgr()->CreateGameMode(0);
        GamePlayerMgr()->mNumPlayers = 2;
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            GamePlayer* g = GetGamePlayer(p);
            // Only player 0 is a local human; controller 9 does not count as one.
            g->shot.controller = p == 0 ? 0 : 9;
            std::memset(GM_GetGolferBonus(p), 0, sizeof(GolferBonus_t));
            // The memset also cleared the multiplier, which is 1 for a round without raised
            // stakes.
            GM_GetGolferBonus(p)->upTheAnteMultiplier = 1;
            gg.golfer[p] = 0;
        }
        UserManager* users = USERMgr();
        slot_ = users->LookUpPlayerSlot(0);
        ASSERT_LT(slot_, UserManager::kNumSlots);
        savedActive_ = users->mActiveUserInfo[slot_];
        users->mActiveUserInfo[slot_] = &profile_;
        std::memset(profile_.mDevPoints, 0, sizeof profile_.mDevPoints);
        profile_.mPresent = 0;
        gUIEndGame.Init();
        GO_LeaveLoopRequest() = 0;
    }
    void TearDown() override {
        gUIEndGame.mState = ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kAnyState;
        gUIEndGame.mDepth = 0;
        gUIEndGame.mRef = 0;
        USERMgr()->mActiveUserInfo[slot_] = savedActive_;
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
        GO_LeaveLoopRequest() = 0;
        HudTest::TearDown();
    }
    // The money words count from 1, so word 11 is money[10].
    static void Money(PlayerNumber_t p, int32_t word, int32_t amount) { GM_GetGolferBonus(p)->money[word - 1] = amount; }

    // Static, so it outlives each test; SetUp therefore clears the points it credits.
    static inline UserInfo profile_{0};
    int32_t slot_ = 0;
    UserInfo* savedActive_ = nullptr;
};

TEST_F(EndGame, MoneyShowsGainsThenLossesThenEmptyItemsEachInTableOrder) {
    Money(0, 11, 50);   // id 2
    Money(0, 2, 30);    // id 9
    Money(0, 4, -20);   // id 11
    // The named amounts add up to 50 + 30 - 20 - 10 = 50 while the record's other fields are zero,
    // so the rest is -50 and id 0 sorts among the losses.
    Money(0, 6, -10);   // id 13; id 0 (the rest of the round's money) is -50
    std::vector<int32_t> order;
    for (int32_t i = 0; i < 11; ++i) order.push_back(gUIEndGame_getSortedIndexToWrapupMoneyId(i, 0));
    EXPECT_EQ(order, (std::vector<int32_t>{2, 9, 0, 11, 13, 16, 4, 3, 10, 14, 19}));
}

TEST_F(EndGame, APlayerWithoutAwardsGetsAnEmptyLevelThatTakesNoButton) {
    gUIEndGame.Show();
    EXPECT_EQ(gUIEndGame.mRef, 1);
    EXPECT_EQ(gUIEndGame.mWrapupKind[0], UIEndGame::kKindNoAwards);
    // The level on top of the stack is at mDepth - 1.
    EXPECT_EQ(gUIEndGame.mLevels[gUIEndGame.mDepth - 1].count, 11);
    gUIEndGame.HandleInput(256);
    EXPECT_EQ(gUIEndGame.mRef, 2);
    EXPECT_EQ(gUIEndGame.mSkip, 1);
    EXPECT_EQ(gUIEndGame.mLevels[gUIEndGame.mDepth - 1].count, 0);
    // The level has no items, and no button, not even the 256 that led here, moves on from it.
    for (int32_t button : {256, 4096, 16, 4, 8}) {
        EXPECT_EQ(gUIEndGame.HandleInput(button), 0);
        EXPECT_EQ(gUIEndGame.mRef, 2) << button;
    }
}

TEST_F(EndGame, AwardsCountEveryCategoryAndTheCoinsOnce) {
    GolferBonus_t* b = GM_GetGolferBonus(0);
    b->awards0Count = 2;
    b->awards0[0] = 3;
    b->awards0[1] = 4;
    b->recordCount = 1;
    // The coins make one entry however many there are: 2 awards, 1 record and 1 coin entry give
    // the 4 expected below.
    b->awardCount = 250;  // coins
    gUIEndGame.Show();
    EXPECT_EQ(gUIEndGame.mWrapupKind[0], UIEndGame::kKindAwards);
    gUIEndGame.HandleInput(256);
    EXPECT_EQ(gUIEndGame.mSkip, 0);
    EXPECT_EQ(gUIEndGame.mAwardCount, 4);
    UIEndGame::EndGameMenuItem2 item{};
    // Entries follow the categories' order: index 1 is the second award, whose value 4 picks the
    // text, and index 3, the last, is the coins.
    gUIEndGame.UpdateMenu2ItemAndLabel(&item, 1, "a");
    EXPECT_STREQ(item.label, Locale_GetStringIndexed("UI_endg_TrophyStrings_000", 4));
    gUIEndGame.UpdateMenu2ItemAndLabel(&item, 3, "a");
    EXPECT_STREQ(item.label, Locale_GetString("UI_endg_LegendCoins"));
    EXPECT_STREQ(item.value, "250");
    EXPECT_EQ(item.valueShown, 1);
}

TEST_F(EndGame, ExperienceIsCreditedInFivesAtMostSixTimesAndNeverPastTheTop) {
    GolferBonus_t* b = GM_GetGolferBonus(0);
    b->devPoints[1] = 37;  // 35 after rounding down to fives
    gUIEndGame.Show();
    UIEndGame::EndGameMenuItem3 item{};
    // The movie may ask for an item again and again, and each request credits until the cap. Each
    // credit is 35 / 5 = 7, and after six the profile stands at 42 while the item still shows 35.
    for (int32_t pull = 0; pull < 8; ++pull) gUIEndGame.UpdateMenu3ItemAndLabel(&item, 1, "a");
    EXPECT_EQ(item.experience, 35);
    EXPECT_EQ(item.total, 35);
    EXPECT_EQ(profile_.mDevPoints[1], 6 * 7) << "six credits of 35 / 5";
    EXPECT_EQ(sEndGamePointsAwarded[0], 6);

    // The counter is 16 bits: a credit past 65,535 leaves it full.
    sEndGamePointsAwarded[0] = 0;
    // 65530 + 7 is 65537, which would wrap to 1 in 16 bits.
    profile_.mDevPoints[1] = 65530;
    DiagCapture diag;
    gUIEndGame.UpdateMenu3ItemAndLabel(&item, 1, "a");
    EXPECT_EQ(profile_.mDevPoints[1], 65535);
    EXPECT_TRUE(diag.contains("65535"));

    // A star-challenge round credits nothing.
    sEndGamePointsAwarded[0] = 0;
    profile_.mDevPoints[1] = 0;
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_CHALLENGE);
    gUIEndGame.UpdateMenu3ItemAndLabel(&item, 1, "a");
    EXPECT_EQ(profile_.mDevPoints[1], 0);
    EXPECT_EQ(item.total, 35) << "still shown";
}

TEST_F(EndGame, WithoutALocalHumanTheFirstShowLeavesTheGame) {
    // The game is left at once: the loading picture shows (the round's movie answers it with the exit fade).
    GetGamePlayer(0)->shot.controller = 9;
    gUIEndGame.Show();
    EXPECT_EQ(gUIEndGame.mRef, 0);
    EXPECT_TRUE(UI_ComponentManager::LoadingScreenIsVisible());
}

TEST_F(EndGame, AnEliminationGameNamesItsTeamsAndTheNextPlayerFollowsTheExperience) {
    GameMgr()->CreateGameMode(12);
    GetGamePlayer(1)->shot.controller = 1;
    // One record gives player 0 an awards level with an item; an empty one would not let the
    // second press through.
    GM_GetGolferBonus(0)->recordCount = 1;
    gUIEndGame.Show();
    EXPECT_STREQ(gUIEndGame.mPlayerName, Locale_GetString("UI_Team"));
    gUIEndGame.HandleInput(256);
    gUIEndGame.HandleInput(256);
    ASSERT_EQ(gUIEndGame.mRef, 3);
    // The experience is player 0's last level, so this press turns to player 1, who has a local
    // controller too.
    gUIEndGame.HandleInput(256);
    EXPECT_EQ(gUIEndGame.mCurrentPlayer, 1);
    EXPECT_EQ(gUIEndGame.mLevel3Hide, 1);
    EXPECT_EQ(gUIEndGame.mPlayersShown, 2);
    EXPECT_STREQ(gUIEndGame.mPlayerName, Locale_GetString("UI_Team"));
    // TearDown renews the mode driver but not the game mode, so the mode is put back here.
    GameMgr()->CreateGameMode(0);
}

}  // namespace
