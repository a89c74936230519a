// Skins: carried skins and their value, the bands of the earnings table's skins rows, the playoff with
// drop-outs, and the money places of the wager.
#include "game/GameFlowNeighbours.h"
#include "tests/modes/ModesFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// Follows the money of a skins game from hole to hole through the global skins object. A test
// fills the earnings rows, sets strokes and lies, and calls EndHole, which either adds the hole's
// value to m_CarryCount and m_CarryValue or pays the whole pot into m_MoneyTotal. The computer
// golfer's level selects the row, so Computer and SkinsRow must name the same level. The two GUI
// flags are globals that change which hole is valued, so they are cleared before and after each
// test.
class SkinsTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        tiedQue = 0;
        g_GuiIsEndGameUiShowing = g_GuiIsHoleLoadingUiShowing = 0;
    }
    void TearDown() override {
        g_GuiIsEndGameUiShowing = g_GuiIsHoleLoadingUiShowing = 0;
        ModesTest::TearDown();
    }
    // The skins row of a level: the values of holes 1-6, 7-12, 13-17 and 18.
    static void SkinsRow(int32_t level, int32_t a, int32_t b, int32_t c, int32_t d) {
        // Rows are 20 bytes apart, but only the first 16 bytes are written, as four big-endian
        // words. Level 3, for example, starts at 0x023C + 60 = 0x0278.
        uint8_t* row = reinterpret_cast<uint8_t*>(&EarningsInfo::mEarnings) + 0x023C + 20 * level;
        for (int32_t k = 0; k < 4; ++k) StoreBig<int32_t>(row + 4 * k, (int32_t[]){a, b, c, d}[k]);
    }
    static int32_t Money(PlayerNumber_t p) { return skins.m_MoneyTotal[p]; }
};

TEST_F(SkinsTest, AHalvedHoleCarriesAndTheNextWinnerTakesEverySkin) {
    Use(2, 3);
    SelectFirst(18);
    Computer(2, 3);
    // Row 0 holds ones, so reading it in place of the row for level 3 would show up in the sums at
    // once.
    SkinsRow(0, 1, 1, 1, 1);
    SkinsRow(3, 100, 200, 300, 400);
    game().currentHoleIndex = 0;
    Strokes(0, {4, 4, 5});
    Lies({12, 12, 12});
    EXPECT_EQ(skins.GetHoleWinner(), 4);
    // A tie for the lowest score pays nobody. The hole's skin and its 100 move into the carry, and
    // after the second tie there are two carried skins plus the current one, making 3.
    skins.EndHole();
    EXPECT_EQ(skins.m_CarryCount, 1);
    EXPECT_EQ(skins.m_CarryValue, 100);
    game().currentHoleIndex = 1;
    Strokes(1, {4, 4, 4});
    skins.EndHole();
    EXPECT_EQ(skins.m_CarryCount, 2);
    EXPECT_EQ(skins.CurrentHoleNumberSkins(), 3);
    game().currentHoleIndex = 2;
    // The value includes the carry: 200 from two halved holes plus 100 for this one. Player 1's
    // lone 3 then takes three skins and 300, and both carry fields return to zero.
    EXPECT_EQ(skins.CurrentHoleValue(), 300);
    Strokes(2, {5, 3, 4});
    skins.EndHole();
    EXPECT_EQ(P(1).hole.points[2], 3);
    EXPECT_EQ(P(1).hole.gameScore, 3);
    EXPECT_EQ(Money(1), 300);
    EXPECT_EQ(skins.m_CarryCount, 0);
    EXPECT_EQ(skins.m_CarryValue, 0);
}

TEST_F(SkinsTest, BandsOfTheStrongestComputerLevelAndTheComingHoleBetweenHoles) {
    Use(2, 2);
    SelectFirst(18);
    Computer(1, 5);
    SkinsRow(5, 10, 20, 30, 40);
    struct Case {
        int32_t hole;
        int32_t value;
    } cases[] = {{0, 10}, {5, 10}, {6, 20}, {11, 20}, {12, 30}, {16, 30}, {17, 40}};
    for (const Case& c : cases) {
        game().currentHoleIndex = c.hole;
        EXPECT_EQ(skins.CurrentHoleValue(), c.value) << c.hole;
    }
    // After hole 6 (index 5) under the hole-loading screen the coming hole 7 is shown.
    game().currentHoleIndex = 5;
    game().holeSelected[5] = 0;
    SelectFirst(18);
    // Has to follow SelectFirst, which would otherwise select this hole again.
    game().holeSelected[5] = 0;
    // Under this flag the value is that of the next selected hole. Index 5 itself lies in the
    // first band and would give 10, so the 20 shows that index 6 was used.
    g_GuiIsHoleLoadingUiShowing = 1;
    EXPECT_EQ(skins.CurrentHoleValue(), 20);
    // A level outside the rows has no band value.
    Computer(1, 50);
    // Must exist before the call whose message it is to catch.
    DiagCapture diag;
    EXPECT_EQ(skins.CurrentHoleValue(), 0);
    EXPECT_TRUE(diag.contains("skins row"));
}

TEST_F(SkinsTest, AHalvedLastHoleGoesToAPlayoffWhereNonMatchingPlayersDropOut) {
    Use(2, 3);
    SelectFirst(4);
    game().currentHoleIndex = 3;
    skins.m_CarryCount = 1;
    skins.m_CarryValue = 500;
    // The last hole is over with a skin still carried, so GameFinished itself opens the playoff
    // and moves currentHoleIndex. The test therefore reads the index back before it sets any
    // strokes.
    EXPECT_FALSE(skins.GameFinished(0));
    EXPECT_EQ(game().playoffMode, 1);
    EXPECT_EQ(tiedQue, 37);
    const int32_t h = game().currentHoleIndex;
    ASSERT_TRUE(h == 0 || h == 3) << "a hole of the round's range";
    // A playoff hole adds no skin or value of its own; only the carried pot is at stake.
    EXPECT_EQ(skins.CurrentHoleValue(), 500);
    EXPECT_EQ(skins.CurrentHoleNumberSkins(), 1);
    // Player 0 holes in 3, 1 in 4, and 2 (on 3, still out) can tie: not finished until it fails.
    Strokes(h, {3, 4, 2});
    Lies({12, 12, 9});
    EXPECT_FALSE(skins.HoleFinished(0, 0));
    Strokes(h, {3, 3, 3});
    Lies({12, 12, 9});
    // On 3 strokes and not holed, player 2 can do no better than 4. HoleFinished does more than
    // answer: it also marks him out in m_PlayoffOut and in his tournament flag, while the two
    // players on 3 stay in.
    EXPECT_TRUE(skins.HoleFinished(0, 0));
    EXPECT_EQ(skins.m_PlayoffOut[2], 1);
    EXPECT_EQ(P(2).flagBytes[kFlagTournament], 1);
    EXPECT_EQ(skins.m_PlayoffOut[0] + skins.m_PlayoffOut[1], 0);
    skins.EndHole();  // halved: nothing changes in a playoff
    EXPECT_EQ(skins.m_CarryValue, 500);
    EXPECT_FALSE(skins.GameFinished(0));
    EXPECT_EQ(game().playoffHoleCount, 2);
    const int32_t next = game().currentHoleIndex;
    Strokes(next, {4, 3, 0});
    Lies({12, 12, 0});
    ASSERT_EQ(skins.GetHoleWinner(), 1);
    skins.EndHole();
    EXPECT_EQ(Money(1), 500);
    EXPECT_TRUE(skins.GameFinished(0));
}

TEST_F(SkinsTest, HonoursGoToTheLastMoneyWinnerWhileHeCanStillWin) {
    Use(2, 3);
    SelectFirst(18);
    game().currentHoleIndex = 3;
    P(2).hole.counters[3][1] = 100;  // player 2 won money on hole 2
    Lies({0, 0, 0});
    EXPECT_EQ(skins.GetHonors(4, 0), 2);
    EXPECT_EQ(skins.GetHonors(2, 0), 0) << "left out: the first player still to tee off";
    // Player 1 holed in 3: a player on 3 strokes can no longer win and is passed over.
    Strokes(3, {2, 3, 3});
    Lies({1, 12, 1});
    BallAt(0, 10, 0);
    BallAt(2, 40, 0);
    EXPECT_EQ(skins.GetHonors(4, 0), 0);
    skins.m_PlayoffOut[0] = 1;
    EXPECT_EQ(skins.GetHonors(4, 0), 4) << "nobody considered can still win";
    // With no golfer to choose, the checked players are left waiting instead of one being sent to
    // his shot.
    skins.SetupNextGolfer();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_WAIT);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(2), GSTATE_WAIT);
}

// Equal money shares a place and the next sum takes the very next one: 300, 500, 300, 0 gives 2,
// 1, 2, 3. The wager is settled from six holes up, or after a playoff; the winnings are paid in
// all three cases. The totals are set once, since EndGame leaves them in place.
TEST_F(SkinsTest, WagerPlacesByMoneyAndEveryValidHumanIsPaidHisTotal) {
    Use(2, 4);
    for (uint8_t p = 0; p < 4; ++p) GetUserInfo(p)->mValid = 1;
    Computer(3, 0);
    const int32_t money[4] = {300, 500, 300, 0};
    for (PlayerNumber_t p = 0; p < 4; ++p) skins.m_MoneyTotal[p] = money[p];
    struct Case {
        int32_t selected;
        uint8_t playoff;
        bool settled;
    } cases[] = {{5, 0, false}, {6, 0, true}, {5, 1, true}};
    for (const Case& c : cases) {
        EarningsLog_Reset();
        SelectFirst(c.selected);
        game().playoffMode = c.playoff;
        skins.EndGame();
        if (c.settled) {
            ASSERT_EQ(gEarningsLog.wagers.size(), 1u);
            const int32_t want[4] = {2, 1, 2, 3};
            for (int k = 0; k < 4; ++k) EXPECT_EQ(gEarningsLog.wagers[0].places[k], want[k]) << k;
        } else {
            EXPECT_TRUE(gEarningsLog.wagers.empty());
        }
        ASSERT_EQ(gEarningsLog.winnings.size(), 3u) << "the computer golfer is not paid";
        EXPECT_EQ(gEarningsLog.winnings[1].amount, 500);
        EXPECT_EQ(gEarningsLog.bonusWinnings.size(), 3u);
    }
}

}  // namespace
