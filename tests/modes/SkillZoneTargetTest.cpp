// The target game and the target-to-target game.
#include "tests/modes/SkillZoneFixture.h"
#include "tests/support/HintLog.h"

namespace {

// Scores single shots in the two one-player target games and checks money, pop-ups, counters and
// cup state after each. A fixture method builds a hole from a tee and a row of cups, loads it, and
// hands back the mode; Shot() then places a resting ball on a material and runs the scoring at
// once, without flight or golfer states. Results are read from the earnings log, the captured
// pop-ups and player 0's skill-zone fields. Turn bookkeeping such as the ball count changes only
// where a test calls SetupNextGolfer() or EndGolferTurn() itself.
class TargetTest : public SkillZoneTest {
protected:
    // Hole `hole` with tee 0 at the origin and cups 100, 200 and 300 yards down the z axis (indices 0-2
    // after the sort; on hole 0 their modifiers are 1.0, 1.0 and 1.3).
    GameModeSkillZoneTarget& Hole(int32_t hole = 0, int32_t cups = 3) {
        auto& zone = Zone<GameModeSkillZoneTarget>(22, 1, hole);
        Tee(0, 0.0f, 0.0f);
        // Added farthest first, so the indices the tests use hold only if the mode sorts the cups
        // by distance. The actors must exist before LoadHole().
        for (int32_t i = cups; i >= 1; --i) Cup(0.0f, 100.0f * static_cast<float>(i));
        zone.LoadHole();
        // Set after LoadHole() so that ring money is paid unscaled; a test that wants a multiplier
        // raises it after this call.
        Z(0).m_SZBallMultiplier = 1;
        zone.m_DriveMultiplier = 1;
        return zone;
    }
    void Shot(GameModeSkillZone& zone, int32_t material, float z, float launchZ = 0.0f) {
        Ball(0, material, 0.0f, z, 0.0f, launchZ);
        zone.CheckShotAwards(0);
    }
};

TEST_F(TargetTest, TheThirdHitScoresAndClosesAndAFourthBallEarnsNothing) {
    auto& zone = Hole();
    // Red pays 400 here, so two hits make 800 and leave the cup one hit short of closing.
    for (int i = 0; i < 2; ++i) Shot(zone, 134, 100.0f);
    EXPECT_EQ(Paid(), 800);
    EXPECT_EQ(zone.GreenType(0, 0), 0);
    Shot(zone, 134, 100.0f);
    EXPECT_EQ(LastPaid(), 400) << "the closing shot still earns its ring";
    EXPECT_EQ(LastPopUp(), " $400\nUI_TargetClosed");
    EXPECT_EQ(SoundCount("Gaud_TargetClosedOut"), 1);
    EXPECT_EQ(zone.GreenType(0, 0), 1);
    const size_t payments = gEarningsLog.winnings.size();
    // A bull's-eye on the closed cup adds to neither the ring nor the bull's-eye count, yet it
    // still extends the streak from 3 to 4.
    Shot(zone, 133, 100.0f);
    EXPECT_EQ(gEarningsLog.winnings.size(), payments) << "a closed cup pays nothing";
    EXPECT_EQ(LastPopUp(), "UI_TargetClosed");
    EXPECT_EQ(Z(0).m_SZRingsHit, 3);
    EXPECT_EQ(Z(0).m_SZBullsEyes, 0);
    EXPECT_EQ(Z(0).m_SZStreak, 4);
    EXPECT_EQ(Z(0).m_SZMoney, 1200);
}

TEST_F(TargetTest, EveryCupHitPaysTheAllTargetsBonusAndCountsIt) {
    auto& zone = Hole(0, 2);
    EarningsInfo::mEarnings.modifiers[22] = 200;  // the tee's modifier doubles a modified amount
    Shot(zone, 134, 100.0f);
    EXPECT_EQ(Z(0).m_SZAllTargetsShown, 0);
    Shot(zone, 134, 200.0f);
    EXPECT_EQ(LastPaid(), 6000) << "the bonus, through the modifiers, instead of the ring money";
    // 400 for the first ring, which the doubled modifier leaves alone, plus the bonus of 3000 x 2.
    EXPECT_EQ(Paid(), 6400);
    EXPECT_EQ(Z(0).m_SZMoney, 6400);
    EXPECT_EQ(Z(0).m_SZAwardsCount[0], 1);
    EXPECT_EQ(Z(0).m_SZAllTargetsShown, 1);
    ASSERT_EQ(popUps().size(), 2u);
    EXPECT_EQ(popUps()[1], " $6000");
    // Every later ring shot pays it again while every cup has a hit.
    Shot(zone, 144, 200.0f);
    EXPECT_EQ(Z(0).m_SZAwardsCount[0], 2);
    EXPECT_EQ(Paid(), 12400);
}

TEST_F(TargetTest, LongDrivesByTeeThreshold) {
    struct Case {
        int32_t tee;
        float distance;
        bool longDrive;
    };
    // Both sides of the limit are tried for tees 0 (313) and 1 (300). Tee 4 gets no long drive
    // even at 400 yards.
    const Case cases[] = {{0, 313.0f, true},  {0, 312.9f, false}, {3, 313.0f, true}, {1, 300.0f, true},
                          {1, 299.0f, false}, {2, 293.0f, true},  {4, 400.0f, false}};
    for (const Case& c : cases) {
        gg.teeColour[0] = c.tee;
        // Rebuilt for each case, after the tee is chosen: the false cases expect a best drive of 0
        // although an earlier case set one.
        auto& zone = Hole();
        gEarningsLog.winnings.clear();
        Shot(zone, 140, c.distance);
        EXPECT_EQ(Z(0).m_SZBestDrive, c.longDrive ? static_cast<int32_t>(c.distance) : 0) << c.tee;
        // On this hole material 140 is also a ring, so a ball that misses the long drive counts as
        // a green hit instead.
        EXPECT_EQ(zone.CountGreensHit(0), c.longDrive ? 0 : 1) << "a long drive is not a ring shot " << c.tee;
        if (c.longDrive) {
            EXPECT_EQ(LastPaid(), 1000) << c.tee;
            EXPECT_EQ(LastPopUp(), "UI_LongDriveBonus\n" + std::to_string(static_cast<int32_t>(c.distance)) +
                                       "_UI_YardsFor_$1000");
        }
    }
}

TEST_F(TargetTest, AShorterLongDriveIsNotFarEnough) {
    auto& zone = Hole();
    Shot(zone, 141, 320.0f);
    EXPECT_EQ(LastPaid(), 1000);
    const size_t payments = gEarningsLog.winnings.size();
    // 315 yards clears the 313 threshold of tee 0 but not the player's own best of 320, so nothing
    // is paid and the best stands.
    Shot(zone, 141, 315.0f);
    EXPECT_EQ(gEarningsLog.winnings.size(), payments);
    EXPECT_EQ(LastPopUp(), "UI_NotFarEnough\nUI_LongestDrive = 320_UI_Yards");
    gg.options.metric = 1;
    Shot(zone, 141, 316.0f);
    // The best drive is converted, not this shot: 320 x 0.9144 = 292.6, cut to 292.
    EXPECT_EQ(LastPopUp(), "UI_NotFarEnough\nUI_LongestDrive = 292_UI_Meterss");
    gg.options.metric = 0;
}

TEST_F(TargetTest, HoleTwoHasItsOwnRingSet) {
    auto& zone = Hole(2);
    Shot(zone, 139, 100.0f);
    EXPECT_EQ(zone.CountGreensHit(0), 1) << "139 is a ring on hole 2";
    // The count stays at 1 from the shot before, and at 100 yards the drive ring earns no long
    // drive either; the streak is broken.
    Shot(zone, 140, 100.0f);
    EXPECT_EQ(zone.CountGreensHit(0), 1) << "140 is a drive ring on hole 2";
    EXPECT_EQ(Z(0).m_SZStreak, 0);
    Shot(zone, 14, 320.0f);
    EXPECT_EQ(Z(0).m_SZBestDrive, 320);
    EXPECT_EQ(LastPaid(), 1000);
}

TEST_F(TargetTest, APenaltyCostsOnlyWhatIsLeft) {
    auto& zone = Hole();
    Z(0).m_SZMoney = 100;
    Shot(zone, 47, 50.0f);
    // The water penalty is 250 but only the 100 won is taken, so the money never drops below zero.
    // The pop-up still names the full 250.
    EXPECT_EQ(LastPaid(), -100);
    EXPECT_EQ(Z(0).m_SZMoney, 0);
    EXPECT_EQ(LastPopUp(), " -$250");
    const size_t shown = popUps().size();
    Shot(zone, 35, 50.0f);
    // The log's last entry was -100, so reading 0 means that a payment of zero was logged.
    EXPECT_EQ(LastPaid(), 0);
    EXPECT_EQ(Z(0).m_SZMoney, 0);
    EXPECT_EQ(popUps().size(), shown) << "nothing left to lose shows nothing";
}

TEST_F(TargetTest, ActorTargetAndBonusBallMultiplyTheRing) {
    auto& zone = Hole();
    Z(0).m_SZBallMultiplier = 3;
    zone.CollisionActor(0, 121);  // target 2 of hole 0: 1 + 2 + 2
    EXPECT_EQ(zone.GetDriveMultiplier(0), 5);
    Shot(zone, 133, 100.0f);
    // 500 for the bull's-eye x 3 for the ball x 5 for the drive.
    EXPECT_EQ(LastPaid(), 7500);
    EXPECT_EQ(Z(0).m_SZBullsEyes, 1);
    EXPECT_EQ(SoundCount("Gaud_BullsEye"), 2);
}

TEST_F(TargetTest, TurnsTakeBallsFromTheTeeUntilNoneAreLeft) {
    auto& zone = Hole();
    EXPECT_EQ(zone.GetHonors(4, 0), 0);
    HintLog hints;
    zone.SetupNextGolfer();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), 1);
    ASSERT_NE(hints.Last(), nullptr);
    EXPECT_EQ(hints.Last()->hint, 229) << "the first ball turns the golfer to the target";
    EXPECT_EQ(zone.m_DriveMultiplier, 1);
    Z(0).m_SZShotCount = 1;
    EXPECT_FALSE(zone.HoleFinished(0, 0));
    // Placed 5 yards off the line so that the return to the tee shows in x.
    Ball(0, 134, 5.0f, 100.0f);
    zone.EndGolferTurn(0);
    EXPECT_EQ(Z(0).m_SZShotCount, 0);
    EXPECT_TRUE(zone.HoleFinished(0, 0));
    EXPECT_EQ(P(0).shot.ball.position[0], 0.0f) << "the ball is back on the tee";
    EXPECT_TRUE(zone.GameFinished(0));
    EXPECT_EQ(zone.GetScoreDisplayMode(0), 11);
}

// ---- target to target ----------------------------------------------------------------------------------

class TargetToTargetTest : public TargetTest {
protected:
    // Unlike Hole(), this keeps the multipliers as LoadHole() leaves them.
    GameModeSkillZoneTargetToTarget& Sequence(int32_t cups = 3) {
        auto& zone = Zone<GameModeSkillZoneTargetToTarget>(26, 1, 0);
        Tee(0, 0.0f, 0.0f);
        for (int32_t i = 1; i <= cups; ++i) Cup(0.0f, 100.0f * static_cast<float>(i));
        zone.LoadHole();
        return zone;
    }
};

TEST_F(TargetToTargetTest, ABullsEyeWithOneBallLeftLeavesFive) {
    auto& zone = Sequence();
    EXPECT_EQ(Z(0).m_SZShotCount, 5);
    zone.SetupNextGolfer();
    EXPECT_EQ(Z(0).m_SZTargetIndex, 0) << "the first turn turns the golfer to cup 0";
    // With one ball left, the bull's-eye's 5 bonus balls and the one the turn takes give 1 + 5 - 1
    // = 5.
    Z(0).m_SZShotCount = 1;
    Shot(zone, 133, 100.0f);
    zone.EndGolferTurn(0);
    EXPECT_EQ(Z(0).m_SZShotCount, 5);
    EXPECT_EQ(Z(0).m_SZCounterC, 5);
    EXPECT_EQ(Z(0).m_SZSequenceIndex, 1);
    EXPECT_EQ(LastPopUp(), "UI_Bullseye: $500\n5_UI_BonusBalls");
    // Language 1 spaces the colon and puts the amount before the currency sign.
    currentLanguage = 1;
    zone.SetSkillZoneT2TUIText(134, 400, 4);
    EXPECT_EQ(LastPopUp(), "UI_RedRing : 400_$\n4_UI_BonusBalls");
}

TEST_F(TargetToTargetTest, AnotherCupEarnsNothingAndBreaksTheStreak) {
    auto& zone = Sequence();
    Shot(zone, 134, 100.0f);
    EXPECT_EQ(Z(0).m_SZStreak, 1);
    const size_t payments = gEarningsLog.winnings.size();
    // Read after the first hit, so any balls that hit earned are already in the count.
    const int32_t balls = Z(0).m_SZShotCount;
    // The first hit moved the sequence on to cup 1 at 200 yards; this ball lands at cup 2, so the
    // sequence stays where it is.
    Shot(zone, 133, 300.0f);
    EXPECT_EQ(gEarningsLog.winnings.size(), payments);
    EXPECT_EQ(Z(0).m_SZShotCount, balls);
    EXPECT_EQ(Z(0).m_SZStreak, 0);
    EXPECT_EQ(Z(0).m_SZSequenceIndex, 1);
    EXPECT_EQ(zone.GreenType(0, 1), 0);
    EXPECT_EQ(zone.GreenType(0, 2), 1);
}

TEST_F(TargetToTargetTest, TheLastCupWrapsAndPaysTheBonusWithoutModifiers) {
    auto& zone = Sequence(2);
    EarningsInfo::mEarnings.modifiers[22] = 200;  // the tee's modifier doubles a modified amount
    Shot(zone, 134, 100.0f);
    // 400 x 2. This is the reverse of the target game, where the ring money is unmodified and the
    // bonus is doubled.
    EXPECT_EQ(LastPaid(), 800) << "ring money passes through the modifiers";
    EXPECT_FALSE(zone.HoleFinished(0, 0));
    Shot(zone, 134, 200.0f);
    EXPECT_EQ(Z(0).m_SZSequenceIndex, 0) << "wrapped";
    EXPECT_EQ(LastPaid(), 3000) << "the bonus does not";
    EXPECT_EQ(LastPopUp(), "UI_AllTargetsHitBonus");
    EXPECT_TRUE(zone.HoleFinished(0, 0));
    EXPECT_EQ(Z(0).m_SZAllTargetsShown, 1);
}

TEST_F(TargetToTargetTest, WaterShowsItsPenalty) {
    auto& zone = Sequence();
    // More than the penalty, so the whole 250 is charged.
    Z(0).m_SZMoney = 1000;
    Shot(zone, 47, 50.0f);
    EXPECT_EQ(LastPaid(), -250);
    zone.SetSkillZoneT2TUIText(47, -250, 0);
    EXPECT_EQ(LastPopUp(), "UI_Water: -$250");
}

}  // namespace
