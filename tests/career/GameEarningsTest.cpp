// Game earnings: rounding to fives, the bonus, tour-card and expert modifiers, payments into the profile
// and the golfer bonus record, the wager settlement, the winnings look-ups and the trophy-ball grant.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "hud/GUI.h"
#include "savegame/AutoSaveInfo.h"
#include "career/EarningsInfo.h"
#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "golferstate/Replay.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"

namespace {

// Adds nothing to GameModeBase. It gives the fixture a mode object of its own, whose wager fields
// the tests can set directly.
class PlainMode : public GameModeBase {};

// Sets up a neutral game: four human players with 1000 each, modifiers that change nothing, and no
// mulligans, handicap or expert mode. A test then alters just the values it is about, and the
// expected sums follow from those alone.
class GameEarningsTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        EarningsInfo::ResetForTests();
        // A modifier adds its percentage less 100, so 100 adds nothing. A table of zeros would
        // instead take the full amount away with each modifier used.
        for (int i = 0; i < 38; ++i) EarningsInfo::mEarnings.modifiers[i] = 100;
        for (uint8_t slot = 0; slot < 4; ++slot) {
            ResetProfile(slot);
            UserInfo* u = USERMgr()->GetUserInfo(slot);
            u->mValid = 1;
            // Emptying the profile first makes the balance exactly 1000, whatever ResetProfile
            // leaves in it.
            u->DeductUserMoney(u->GetUserMoney());
            u->AddUserMoney(1000);
        }
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            GetGamePlayer(p)->shot.controller = 0;
            // Payments add to this record, so amounts from an earlier test would otherwise be
            // counted in.
            std::memset(GM_GetGolferBonus(p), 0, sizeof(GolferBonus_t));
            gg.teeColour[p] = 0;
        }
        IGameData* d = GameMgr()->GetGameData();
        // Mulligans or a handicap stop the modifiers from paying anything, and the bonus switch
        // pays amounts unmodified. All of them have to be off for the usual calculation to run.
        d->mulliganType = 0;
        d->handicapped = 0;
        gg.expertMode = 0;
        gg.bonusModifierSwitch = 0;
        mode_.SetGameData(d);
        mode_.m_wager = 0;
        std::memset(mode_.m_playerWagered, 0, sizeof mode_.m_playerWagered);
        // The game manager now refers to a member of this fixture. TearDown has to take it out
        // again before the fixture is destroyed, or the manager would be left with a dangling
        // pointer.
        GameMgr()->SetGameModeForTest(&mode_);
        // Under the quick play driver the expert mode modifiers change nothing. A test that wants
        // them has to create another driver.
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
    }
    void TearDown() override {
        GameMgr()->SetGameModeForTest(nullptr);
        for (uint8_t slot = 0; slot < 4; ++slot) USERMgr()->GetUserInfo(slot)->mValid = 0;
        EarningsInfo::ResetForTests();
        GameCoreTest::TearDown();
    }
    // Profile slot and player number are the same here, as SetUp fills slot p for player p.
    static uint32_t Money(PlayerNumber_t p) { return USERMgr()->GetUserInfo(p)->GetUserMoney(); }
    PlainMode mode_;
};

// The cases fit two integer formulas: (n + 2) / 5 * 5 below 25 and (n + 12) / 25 * 25 from 25 on.
// So 22 gives 20, 37 gives 49 / 25 * 25 = 25 and 38 gives 50. Division cuts toward zero, which
// makes -8 into -5 and -3 into 0. The largest int comes back unchanged, as adding 12 to it would
// overflow.
TEST(RoundToFives, BelowAndAbove25) {
    const struct {
        int32_t in, out;
    } kCases[] = {{23, 25}, {22, 20}, {37, 25}, {38, 50}, {0, 0}, {2, 0}, {3, 5}, {24, 25}, {62, 50},
                  {63, 75}, {-2, 0}, {-3, 0}, {-8, -5}, {-30, -25}, {2147483647, 2147483647}};
    for (const auto& c : kCases) EXPECT_EQ(GM_Earnings_RoundToFives(c.in), c.out) << c.in;
}

TEST_F(GameEarningsTest, BonusModifiersBuildTheTrackingRecord) {
    CourseMoneyTracking_t t{};
    // All flags clear, expert off: the amount rounded to fives.
    EXPECT_EQ(GM_Earnings_ComputeBonusModifiers(37, 0, false, false, false, &t), 25);
    EXPECT_EQ(t.c[kMoneyBase], 25);
    EXPECT_EQ(t.c[kMoneyTotalPaid], 25);

    // Tee 0 reads modifier 22 (the tee order is 2, 1, 0, 3); pin position 1 reads modifier 25.
    EarningsInfo::mEarnings.modifiers[22] = 120;
    // Index 20 belongs to tee 2. It is set high so that reading the tees in plain order would
    // record 200 for the tee in place of 20.
    EarningsInfo::mEarnings.modifiers[20] = 300;
    EarningsInfo::mEarnings.modifiers[25] = 150;
    GameMgr()->GetGameData()->currentHoleIndex = 3;
    // The pin position is stored per hole, so it has to be set for the current hole index, here 3.
    GameMgr()->GetGameData()->flagPosition[3] = 1;
    t = {};
    // 100 plus 20 for the tee and 50 for the pin is 170, which rounds to 175 in steps of 25. The
    // course flag is off, so its part stays 0.
    EXPECT_EQ(GM_Earnings_ComputeBonusModifiers(100, 0, false, true, true, &t), 175);
    EXPECT_EQ(t.c[kMoneyTee], 20);
    EXPECT_EQ(t.c[kMoneyPin], 50);
    EXPECT_EQ(t.c[kMoneyCourse], 0);

    // Expert mode adds its part; a negative total is raised to 0.
    gg.expertMode = 1;
    EarningsInfo::mEarnings.modifiers[37] = 150;
    // A modifier of 0 stands for minus 100 percent. The recorded part is (-100 + 2) / 5 * 5 = -95,
    // while expert mode at 150 percent adds 50.
    EarningsInfo::mEarnings.modifiers[22] = 0;
    t = {};
    EXPECT_EQ(GM_Earnings_ComputeBonusModifiers(100, 0, false, true, false, &t), 50);
    EXPECT_EQ(t.c[kMoneyExpertBonus], 50);
    EXPECT_EQ(t.c[kMoneyTee], -95);  // -100 rounds toward zero to -95
}

// Mulligans and a handicap are tried one at a time, so that each is shown to stop the payment
// alone. The null record shows that tracking is optional.
TEST_F(GameEarningsTest, ModifiersPayNothingWithMulligansOrHandicapAndAllWithTheSwitch) {
    GameMgr()->GetGameData()->mulliganType = 1;
    EXPECT_EQ(GM_Earnings_ComputeBonusModifiers(100, 0, true, true, true, nullptr), 0);
    EXPECT_EQ(GM_Earnings_ComputeTOURCardModifiers(100, 0, nullptr), 0);
    GameMgr()->GetGameData()->mulliganType = 0;
    GameMgr()->GetGameData()->handicapped = 1;
    EXPECT_EQ(GM_Earnings_ComputeBonusModifiers(100, 0, true, true, true, nullptr), 0);
    GameMgr()->GetGameData()->handicapped = 0;
    // With the switch on, the amount passes through untouched: 37 is not even rounded to 25, and
    // the tee modifier of 500 is not applied.
    gg.bonusModifierSwitch = 1;
    EarningsInfo::mEarnings.modifiers[22] = 500;
    EXPECT_EQ(GM_Earnings_ComputeBonusModifiers(37, 0, true, true, true, nullptr), 37);
}

TEST_F(GameEarningsTest, TourCardsZeroAndOneShareAModifier) {
    EarningsInfo::mEarnings.modifiers[28] = 150;
    EarningsInfo::mEarnings.modifiers[29] = 120;
    EarningsInfo::mEarnings.modifiers[33] = 200;
    UserInfoExtended* ext = USERMgr()->GetUserInfo(0)->GetExtended();
    ASSERT_NE(ext, nullptr);
    // Cards 0 and 1 both read modifier 28, card 2 reads 29 and card 6 reads 33. Levels outside 0
    // to 6 leave the amount alone. Card 2 gives 100 * 120 / 100 = 120, which rounds to 125.
    const struct {
        int32_t card, paid;
    } kCases[] = {{0, 150}, {1, 150}, {2, 125}, {6, 200}, {7, 100}, {-1, 100}};
    for (const auto& c : kCases) {
        ext->mTourCardLevel = c.card;
        CourseMoneyTracking_t t{};
        EXPECT_EQ(GM_Earnings_ComputeTOURCardModifiers(100, 0, &t), c.paid) << c.card;
        // The record holds the gain after rounding, so card 2 shows 25 and not 20.
        EXPECT_EQ(t.c[kMoneyTourCard], c.paid - 100) << c.card;
    }
    ext->mTourCardLevel = 0;
}

TEST_F(GameEarningsTest, ExpertModeModifiersFollowTheDriver) {
    EarningsInfo::mEarnings.modifiers[34] = 150;
    // Set to a different value from modifier 34, so that reading this row under the driver below
    // would pay 200 and not 150.
    EarningsInfo::mEarnings.modifiers[36] = 200;
    gg.expertMode = 1;
    EXPECT_EQ(GM_Earnings_ComputeExpertModeModifiers(100, 0, nullptr), 100);  // quick play
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_RTE);
    CourseMoneyTracking_t t{};
    EXPECT_EQ(GM_Earnings_ComputeExpertModeModifiers(100, 0, &t), 150);
    EXPECT_EQ(t.c[kMoneyExpertEvent], 50);
    // The driver stays as it is, so this shows that expert mode itself is needed as well.
    gg.expertMode = 0;
    EXPECT_EQ(GM_Earnings_ComputeExpertModeModifiers(100, 0, nullptr), 100);
}

TEST_F(GameEarningsTest, PaymentsReachTheProfileAndTheBonusRecord) {
    CourseMoneyTracking_t t{};
    t.c[kMoneyTotals] = 40;
    t.c[kMoneyCourse] = 5;
    t.c[kMoneyEventWinnings] = 99;  // not added by a payment
    GM_Earnings_AwardWinnings(0, 40, &t, 0);
    EXPECT_EQ(Money(0), 1040u);
    // The pointer refers to the live record and is used again after the next payment, so the later
    // check sees the sum of both.
    const GolferBonus_t* b = GM_GetGolferBonus(0);
    EXPECT_EQ(b->money[kMoneyTotals], 40);
    EXPECT_EQ(b->money[kMoneyCourse], 5);
    EXPECT_EQ(b->money[kMoneyEventWinnings], 0);

    // A debit beyond the balance stops at 0; the record keeps the full amount.
    GM_Earnings_AwardWinnings(0, -5000, nullptr, 0);
    EXPECT_EQ(Money(0), 0u);
    EXPECT_EQ(b->money[kMoneyTotals], 40 - 5000);

    // No loaded profile, a computer player, mulligans: nothing moves.
    USERMgr()->GetUserInfo(1)->mValid = 0;
    GM_Earnings_AwardWinnings(1, 10, nullptr, 0);
    EXPECT_EQ(GM_GetGolferBonus(1)->money[kMoneyTotals], 0);
    GetGamePlayer(2)->shot.controller = kPlayerCtrlComputer;
    GM_Earnings_AwardWinnings(2, 10, nullptr, 0);
    EXPECT_EQ(Money(2), 1000u);
    // Mulligans are switched on last because they stop payments to everyone and would hide the
    // reasons checked for players 1 and 2.
    GameMgr()->GetGameData()->mulliganType = 1;
    GM_Earnings_AwardWinnings(3, 10, nullptr, 0);
    EXPECT_EQ(Money(3), 1000u);
}

// The pot is the wager times the number of wagering players, and net is a player's share less the
// own stake. In the first case the pot is 300: the winner gets 240 and nets 140, and the two tied
// for second share 60 and net 30 - 100 = -70 each.
TEST_F(GameEarningsTest, WagerSettlementSplitsThePot) {
    mode_.m_wager = 100;
    const struct {
        bool winnerTakesAll;
        uint8_t wagered[4];
        uint8_t place[4];
        int32_t net[4];
    } kCases[] = {
        {false, {1, 1, 1, 0}, {1, 2, 2, 0}, {140, -70, -70, 0}},
        {true, {1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}},
        {false, {1, 1, 1, 1}, {4, 3, 2, 1}, {-100, -60, -20, 180}},
        {false, {1, 0, 0, 0}, {1, 2, 0, 0}, {0, 0, 0, 0}},  // one wagering player: nothing is paid
        {false, {1, 1, 0, 0}, {2, 1, 0, 0}, {-100, 100, 0, 0}},
    };
    for (const auto& c : kCases) {
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            mode_.m_playerWagered[p] = c.wagered[p];
            // The settlement adds to the record, so it is cleared for each case.
            std::memset(GM_GetGolferBonus(p), 0, sizeof(GolferBonus_t));
        }
        GM_Earnings_ProcessGameWager(c.winnerTakesAll, c.place[0], c.place[1], c.place[2], c.place[3]);
        for (PlayerNumber_t p = 0; p < 4; ++p) EXPECT_EQ(GM_GetGolferBonus(p)->money[kMoneyWager], c.net[p]) << p;
    }
}

TEST_F(GameEarningsTest, TeamWinningsAndSkinsReadCheckedRows) {
    EarningsInfo::mEarnings.strokeWinnings[3] = {100, 20};
    EarningsInfo::mEarnings.strokeWinnings[5] = {200, 30};
    GetGamePlayer(2)->shot.controller = kPlayerCtrlComputer;
    GetGamePlayer(3)->shot.controller = kPlayerCtrlComputer;
    GetGamePlayer(2)->golfer.rating = 3;
    GetGamePlayer(3)->golfer.rating = 5;
    int32_t average = 0;
    // Nine strokes count as five, the most that is paid. Rating 3 gives 100 + 5 * 20 = 200 and
    // rating 5 gives 200 + 5 * 30 = 350, so the team average is 275. The average handed back is of
    // the bases only: (100 + 200) / 2 = 150.
    EXPECT_EQ(GM_Earnings_GetStrokeWinningsTeam(0, 2, 9, &average), (100 + 5 * 20 + 200 + 5 * 30) / 2);
    EXPECT_EQ(average, 150);
    EXPECT_EQ(GM_Earnings_GetStrokeWinningsTeam(2, 0, 2, nullptr), 0);  // the humans lost
    DiagCapture diag;
    // The last row is 36. One rating outside the table makes the whole result 0, even though the
    // partner's rating is valid.
    GetGamePlayer(3)->golfer.rating = 37;
    EXPECT_EQ(GM_Earnings_GetStrokeWinningsTeam(0, 2, 2, nullptr), 0);
    EXPECT_EQ(GM_Earnings_GetSkinsHoleValue(37, 0), 0);
    EXPECT_EQ(GM_Earnings_GetSkinsHoleValue(-1, 0), 0);
    EarningsInfo::mEarnings.skins[36].value[2] = 77;
    EarningsInfo::mEarnings.skins[36].value[3] = 88;
    // Holes count from 0, so 16 and 17 are the last two of the round, and each has its own value
    // in the row.
    EXPECT_EQ(GM_Earnings_GetSkinsHoleValue(36, 16), 77);
    EXPECT_EQ(GM_Earnings_GetSkinsHoleValue(36, 17), 88);
}

TEST_F(GameEarningsTest, TrophyBallGrantMarksCompanionsAndCopiesTheReplay) {
    UserInfo* u = USERMgr()->GetUserInfo(0);
    // 39 is the number a rule carries when its source names no trophy, so it must never be granted
    // as a ball.
    EXPECT_FALSE(GM_Earnings_AwardThisTrophyBallToUser(0, 39));
    EXPECT_FALSE(GM_Earnings_AwardThisTrophyBallToUser(0, 40));
    EXPECT_FALSE(GM_Earnings_AwardThisTrophyBallToUser(0, -1));
    currentReplayMoment.valid = 1;
    // A recognisable value in the moment, so that the comparison below cannot succeed on a replay
    // slot that was left empty.
    currentReplayMoment.course = 0x5A5A;
    ASSERT_TRUE(GM_Earnings_AwardTrophyBall(0, 3));
    EXPECT_EQ(u->GetTrophyBallAwardInfo(3)->bytes[0], 1);
    // Granting ball 3 also marks ball 16 as held, although only 3 was asked for.
    EXPECT_EQ(u->GetTrophyBallAwardInfo(16)->bytes[0], 1);
    EXPECT_EQ(std::memcmp(u->GetTrophyBallReplay(3)->bytes, &currentReplayMoment, 8488), 0);
    EXPECT_FALSE(GM_Earnings_AwardThisTrophyBallToUser(0, 3));  // held already
    // A second grant is refused by this function as well as by the per-user one above, so a held
    // ball is not awarded twice.
    EXPECT_FALSE(GM_Earnings_AwardTrophyBall(0, 3));
    // The replay moment is global, so it is marked invalid again for the tests that follow.
    currentReplayMoment.valid = 0;
}

// The values lie on both sides of the range. 19 is one past 18, the last Skills 18 target row in
// the earnings table, and 1000 is far outside it.
TEST_F(GameEarningsTest, Skills18RecordsOnlyForMapPositions) {
    EXPECT_FALSE(GM_Earnings_Skillz18CourseRecordBeaten(-1));
    EXPECT_FALSE(GM_Earnings_Skillz18CourseRecordBeaten(19));
    EXPECT_FALSE(GM_Earnings_Skillz18CourseRecordBeaten(1000));
}

}  // namespace
