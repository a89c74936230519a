// Specials: who holds and who is paid each hole special and the game's three-putt special, the carry of
// the closest-to-pin special, and the settlements between players and teams with capped debits.
#include "tests/career/AwardsFixture.h"


namespace {

using SideBetsTest = AwardsTest;

constexpr int32_t kPar4 = 0, kPar3 = 2, kPar5 = 3;

TEST_F(SideBetsTest, AParThreeTeeShotOnTheGreenHoldsBothPinSpecialsUntilAnApproachBeatsIt) {
    SpecialsBase(0, 1, 0, 3, 4, 0);
    Hole(kPar3);
    Stroke(0, 10.0f, 120.0f, kLieGreen, kLieNone);  // 5 yards: 15 feet
    m().CheckSpecialSpecialsShot(0);
    EXPECT_EQ(m().closestToPinHolder, 0);
    EXPECT_EQ(m().closestApproachHolder, 0);
    EXPECT_FLOAT_EQ(m().closestDistance, 15.0f);
    // The new leader hears the carry; first on the green is paid at once.
    EXPECT_EQ(Messages(), (std::vector<QueuedMessage>{{14, 7, 1, 0}, {14, 3, 300, 0}}));
    EXPECT_EQ(Money(0), 1300u);
    EXPECT_EQ(Money(1), 700u);

    // Player 1's tee shot misses; an approach to 8 yards does not beat 15 feet, and with every player on
    // the green the approach is paid to the tee shot's player.
    Stroke(1, 10.0f, 90.0f, kLieFairway, kLieNone);
    m().CheckSpecialSpecialsShot(1);
    EXPECT_TRUE(Messages().empty());
    Stroke(1, 90.0f, 117.0f, kLieGreen, kLieFairway);
    m().CheckSpecialSpecialsShot(1);
    EXPECT_EQ(m().closestApproachHolder, 0);
    EXPECT_EQ(Messages(), (std::vector<QueuedMessage>{{14, 4, 400, 0}}));
    EXPECT_EQ(m().closestApproachPaid, 1);
}

TEST_F(SideBetsTest, AnApproachNearerThanTheTeeShotTakesTheApproachAndIsPaidWhenAllAreOn) {
    SpecialsBase(0, 1, 0, 0, 4, 0);
    Hole(kPar3);
    Stroke(0, 10.0f, 115.0f, kLieGreen, kLieNone);  // 10 yards: 30 feet
    m().CheckSpecialSpecialsShot(0);
    Stroke(1, 10.0f, 90.0f, kLieFairway, kLieNone);
    m().CheckSpecialSpecialsShot(1);
    Messages();
    Stroke(1, 90.0f, 123.0f, kLieGreen, kLieFairway);  // 2 yards: 6 feet
    m().CheckSpecialSpecialsShot(1);
    EXPECT_EQ(m().closestApproachHolder, 1);
    EXPECT_EQ(m().closestToPinHolder, 0);
    EXPECT_EQ(Messages(), (std::vector<QueuedMessage>{{14, 4, 400, 1}}));
    EXPECT_EQ(m().closestApproachPaid, 1);
}

TEST_F(SideBetsTest, TheClosestToPinCarryRisesAfterABogeyAndStaysAfterAPayout) {
    SpecialsBase(0, 1, 0, 0, 0, 0);
    Players(2);
    struct Step {
        int32_t strokes;     // the holder's score on the par 3
        uint8_t carryAfter;  // carry after hole-out
        int32_t paid;        // message 1's amount, 0 none
    };
    const Step steps[] = {{4, 2, 0}, {3, 2, 200}, {2, 2, 200}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.strokes);
        m().ClearSpecialSpecialsForHole();
        m().bongoHolder = 1;  // the bongo is not the point here
        std::memset(static_cast<void*>(&GetGamePlayer(0)->hole), 0, sizeof GetGamePlayer(0)->hole);
        Hole(kPar3);
        Stroke(0, 10.0f, 120.0f, kLieGreen, kLieNone);
        m().CheckSpecialSpecialsShot(0);
        Messages();
        GetGamePlayer(0)->hole.strokes[kPar3] = s.strokes;
        m().CheckSpecialSpecialsHoleOut(0);
        EXPECT_EQ(m().closestToPinCarry, s.carryAfter);
        EXPECT_EQ(m().closestToPinHolder, s.paid ? 0 : 4);
        const std::vector<QueuedMessage> expected =
            s.paid ? std::vector<QueuedMessage>{{14, 1, s.paid, 0}} : std::vector<QueuedMessage>{};
        EXPECT_EQ(Messages(), expected);
    }
}

TEST_F(SideBetsTest, AnAceOnAParFourTakesTheApproachButNotThePin) {
    Hole(kPar4);
    GetGamePlayer(0)->shot.club = 0;
    Stroke(0, 10.0f, 125.0f, kLieInCup, kLieNone);
    m().CheckSpecialSpecialsShot(0);
    EXPECT_EQ(m().closestApproachHolder, 0);
    EXPECT_EQ(m().closestToPinHolder, 4);
    EXPECT_FLOAT_EQ(m().closestDistance, 0.0f);
}

TEST_F(SideBetsTest, TheLongestDriveIsPaidAtTheLastTeeShotAndNotAgain) {
    SpecialsBase(0, 0, 2, 0, 0, 0);
    Players(3);
    Hole(kPar5);
    // The fairway-drive test reads the material class of the ball's square; the tee-box square counts.
    auto drive = [](PlayerNumber_t p, float x) {
        Stroke(p, 0.0f, x, kLieFairway, kLieNone);
        GetGamePlayer(p)->shot.ball.currentMaterial = kMatTee;
        m().CheckSpecialSpecialsShot(p);
    };
    drive(0, 30.0f);
    drive(1, 40.0f);
    EXPECT_EQ(m().longestDriveHolder, 1);
    EXPECT_TRUE(Messages().empty());
    drive(2, 20.0f);
    EXPECT_EQ(Messages(), (std::vector<QueuedMessage>{{14, 2, 200, 1}}));
    EXPECT_EQ(Money(1), 1400u);
    EXPECT_EQ(Money(0), 800u);
    EXPECT_EQ(Money(2), 800u);
    // A longer second shot of player 0 changes nothing.
    drive(0, 45.0f);
    EXPECT_EQ(m().longestDriveHolder, 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SideBetsTest, SettlementsCollectFromEachOtherPlayerAndCapDebitsAtTheBalance) {
    struct Case {
        const char* name;
        int players;
        bool team;
        int32_t amount;
        PlayerCtrl_t controllers[4];
        uint32_t before[4];
        uint32_t after[4];
    };
    const Case cases[] = {
        // 200 from each of two opponents; the human with 50 pays 50, the winner still gets 400.
        {"three players", 3, false, 200, {0, 1, 2, 3}, {1000, 1000, 50, 0}, {1400, 800, 0, 0}},
        // A computer opponent pays nothing but still lets the winner collect.
        {"computer opponent", 2, false, 200, {0, kCtrlComputer, 2, 3}, {1000, 1000, 0, 0}, {1200, 1000, 0, 0}},
        // A negative amount: the player pays each opponent, capped at the player's own balance.
        {"negative", 3, false, -300, {0, 1, 2, 3}, {500, 100, 100, 0}, {0, 400, 400, 0}},
        {"team wins", 4, true, 100, {0, 1, 2, 3}, {1000, 1000, 1000, 50}, {1100, 1100, 900, 0}},
        {"team pays", 4, true, -100, {0, 1, 2, 3}, {1000, 50, 1000, 1000}, {900, 0, 1100, 1100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Players(c.players);
        game().teamPlay = c.team;
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            GetGamePlayer(p)->shot.controller = c.controllers[p];
            SetMoney(p, c.before[p]);
        }
        if (c.team)
            m().AwardPlayerCashFromOtherTeam(0, c.amount);
        else
            m().AwardPlayerCashFromOtherPlayers(0, c.amount);
        for (PlayerNumber_t p = 0; p < 4; ++p) EXPECT_EQ(Money(p), c.after[p]) << "player " << p;
    }
}

TEST_F(SideBetsTest, TheLastThreePuttHolderIsPaidAtTheGameEnd) {
    struct Case {
        int32_t base;
        uint32_t after0, after1;
    };
    for (const Case& c : {Case{2, 800, 1200}, Case{-2, 1200, 800}}) {
        SCOPED_TRACE(c.base);
        SpecialsBase(c.base, 0, 0, 0, 0, 0);
        SetMoney(0, 1000);
        SetMoney(1, 1000);
        m().ClearSpecialSpecialsForGame();
        m().bongoHolder = 0;
        Hole(2);
        GM_Putts(GetGamePlayer(0), 2) = 3;
        m().CheckSpecialSpecialsHoleOut(0);
        Hole(6);
        GM_Putts(GetGamePlayer(1), 6) = 4;
        m().CheckSpecialSpecialsHoleOut(1);
        EXPECT_EQ(m().threePuttHolder, 1);
        Messages();
        m().AwardSpecialSpecialsGame();
        EXPECT_EQ(Messages(), (std::vector<QueuedMessage>{{14, 0, 100 * c.base, 1}}));
        EXPECT_EQ(Money(0), c.after0);
        EXPECT_EQ(Money(1), c.after1);
    }
}

TEST_F(SideBetsTest, NoTapInBeforeTheBongoAndNothingWhileSpecialsAreOff) {
    gg.options.optionFlags |= 1u << OPTION_TAPINS;
    mode_.m_tapIns = 1;
    Hole(kPar4);
    GamePlayer* gp = GetGamePlayer(0);
    gp->shot.club = 25;
    Stroke(0, 100.0f, 125.2f, kLieGreen, kLieGreen);
    EXPECT_FALSE(GM_CanPlayerTapIn(0));
    m().CheckSpecialSpecialsHoleOut(1);
    EXPECT_EQ(m().bongoHolder, 1);
    EXPECT_TRUE(GM_CanPlayerTapIn(0));

    game().specials = 0;
    m().ClearSpecialSpecialsForHole();
    Stroke(1, 10.0f, 120.0f, kLieGreen, kLieNone);
    m().CheckSpecialSpecialsShot(1);
    m().CheckSpecialSpecialsHoleOut(1);
    EXPECT_EQ(m().firstOnGreenHolder, 4);
    EXPECT_EQ(m().bongoHolder, 4);
    EXPECT_TRUE(GM_CanPlayerTapIn(0));
    gg.options.optionFlags = 0;
}

TEST_F(SideBetsTest, ProductsOfTheStakeSaturate) {
    SpecialsBase(0, 0, 0, 0x40000000, 0, 0);
    game().specialsValue = 4;
    SetMoney(0, 0);
    Stroke(0, 10.0f, 120.0f, kLieGreen, kLieNone);
    m().CheckSpecialSpecialsShot(0);
    const std::vector<QueuedMessage> got = Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].b, INT32_MAX);
}

// One par 3 for two human players through the round flow's stroke bookkeeping: the tee shot on the green
// leads closest to the pin and is first on; the other player's approach beats it and is paid once both
// are on; the first to hole out wins the pin and the bongo.
TEST_F(SideBetsTest, AScriptedHoleThroughTheStrokeBookkeeping) {
    SpecialsBase(1, 2, 3, 4, 5, 6);
    Ter_NumOOBNetworks = Ter_NumFreeDropNetworks = Ter_NumHazardNetworks = 0;
    const bool savedCup = Ter_bFoundCupGeometry;
    Ter_bFoundCupGeometry = false;
    Hole(kPar3);
    auto play = [](PlayerNumber_t p, float fromX, float x, int32_t lie, int32_t fromLie, Club_t club) {
        GM_ClearShotBonusStats(p);  // the pre-shot state
        m().shotAwardsDone = 0;     // the swing set-up
        GamePlayer* gp = GetGamePlayer(p);
        gp->shot.club = club;
        gp->shot.startPosition[0] = fromX;
        gp->shot.startPosition[2] = 0.0f;
        PhysicsBall_t& b = gp->shot.ball;
        b.position[0] = x;
        b.position[2] = 0.0f;
        b.lie = lie;
        b.shotLie = fromLie;
        b.motionState = kBallStopped;
        b.currentMaterial = x < 50 ? kMatTee : x < 100 ? kMatFairway : kMatGreen;
        gp->shot.puttDistance = x - fromX;
        GM_PlayerTookShot(p);
    };
    play(0, 10.0f, 120.0f, kLieGreen, kLieNone, 7);
    play(1, 10.0f, 90.0f, kLieFairway, kLieNone, 7);
    play(1, 90.0f, 123.0f, kLieGreen, kLieFairway, 20);
    play(0, 120.0f, 125.0f, kLieGreen, kLieGreen, 25);
    play(1, 123.0f, 125.0f, kLieGreen, kLieGreen, 25);
    Ter_bFoundCupGeometry = savedCup;

    EXPECT_EQ(Messages(), (std::vector<QueuedMessage>{
                              {14, 7, 1, 0},    // player 0 leads closest to the pin
                              {14, 3, 400, 0},  // and is first on the green
                              {14, 4, 500, 1},  // player 1's approach, paid once both are on
                              {14, 1, 200, 0},  // player 0 holes out in par: the pin
                              {14, 5, 600, 0},  // and the bongo
                          }));
    EXPECT_EQ(Money(0), 1000u + 400 - 500 + 200 + 600);
    EXPECT_EQ(Money(1), 1000u - 400 + 500 - 200 - 600);
    for (PlayerNumber_t p : {0, 1}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Bonus(p).money[kMoneySpecials], p == 0 ? 700 : -700);
        EXPECT_EQ(Bonus(p).greenArrivals, 2);
        EXPECT_EQ(GetGamePlayer(p)->holeRecorded[kPar3], 1);
        EXPECT_EQ(GetGamePlayer(p)->hole.strokes[kPar3], p == 0 ? 2 : 3);
    }
    EXPECT_EQ(Bonus(1).fairwayFlag, 1);
    EXPECT_EQ(Bonus(0).fairwayFlag, 0);
    EXPECT_EQ(Bonus(1).lieKindsSeen, (1 << 1) | (1 << 5) | (1 << 6));
    EXPECT_EQ(GetGamePlayer(0)->holeGreenInReg[kPar3], 1) << "on in one";
    EXPECT_EQ(GetGamePlayer(1)->holeGreenInReg[kPar3], 0);
    EXPECT_EQ(GetGamePlayer(0)->holedPuttLength[kPar3], 15);
}

}  // namespace
