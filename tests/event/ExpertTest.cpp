// Shot expertise: which clubs are allowed, club steps at the ends, the power ramp of a club's distance,
// putter classes, the shot type for a lie, the green test at the cup, the stroke shape and the perfect-shot
// chance.
#include <cmath>

#include "shot/Physics.h"
#include "tests/event/HubFixture.h"

class ExpertTest : public HubTest {
protected:
    // A computer golfer whose effective power is `power`.
    void Computer(int8_t power) {
        Shot()->controller = kCtrlComputer;
        Shot()->playingAttr[0] = Shot()->displayAttr[0] = power;
    }
};

TEST_F(ExpertTest, ClubsAllowedByModeLieAndBag) {
    struct Case {
        int32_t mode;
        int32_t lie;
        PlayerCtrl_t ctrl;
        uint32_t bag;
        Club_t club;
        ShotType_t type;
        bool allowed;
    } cases[] = {
        {0, 0, 0, 0, 0, 1, true},   // a driver from the tee
        {0, 1, 0, 0, 0, 1, false},  // ... not from the fairway
        {38, 1, 0, 0, 0, 1, true},  // ... except in mode 38
        {0, 1, 0, 0, 21, 2, true},  // a chip with 18, 21 or 23 only
        {0, 1, 0, 0, 19, 2, false},
        {0, 9, 0, 0, 18, 0, true},  // a putt allows the wedges ...
        {0, 9, 0, 0, 17, 0, false},
        {0, 9, 0, 0, 25, 1, false},  // ... a full swing never the putter
        {36, 0, 0, 0, 25, 1, true},  // mini golf: only the putter, whatever the type
        {36, 0, 0, 0, 0, 1, false},
        {14, 7, kCtrlComputer, 1, 6, 1, true},  // modes 14, 15, 22, 26: the table alone
        {0, 7, kCtrlComputer, 0, 8, 1, false},  // a computer player takes no iron below 9 from sand
        {0, 7, 0, 0, 8, 1, true},
        {0, 1, 0, 1u << 9, 10, 1, false},  // a bag restricts
        {0, 1, 0, 1u << 9, 9, 1, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(GameMgr()->CreateGameMode(c.mode));
        Shot()->ball.lie = c.lie;
        Shot()->controller = c.ctrl;
        Shot()->clubBag = c.bag;
        EXPECT_EQ(EXPERT_ClubAvailable(Shot(), c.club, c.type, nullptr), c.allowed)
            << "mode " << c.mode << " lie " << c.lie << " club " << c.club << " type " << c.type;
    }
}

TEST_F(ExpertTest, ClubStepsStopAtTheEnds) {
    Shot()->ball.lie = 0;
    Club_t c = 24;
    EXPERT_ClubDown(Shot(), 1, &c, 1, nullptr);
    EXPECT_EQ(c, 24);
    c = 0;
    EXPERT_ClubUp(Shot(), 1, &c, 1, nullptr);
    EXPECT_EQ(c, 0);
    c = 10;
    EXPERT_ClubDown(Shot(), 1, &c, 3, nullptr);
    EXPECT_EQ(c, 13);
    EXPERT_ClubUp(Shot(), 1, &c, 0, nullptr);
    EXPECT_EQ(c, 13);
    // From the fairway the drivers are refused: stepping up from 7 by 2 runs down to 0, which is refused too.
    Shot()->ball.lie = 1;
    c = 7;
    EXPERT_ClubUp(Shot(), 1, &c, 2, nullptr);
    EXPECT_EQ(c, 7);
    c = 9;
    EXPERT_ClubUp(Shot(), 1, &c, 3, nullptr);
    EXPECT_EQ(c, 6);
}

TEST_F(ExpertTest, ThePowerRampShapesAFullShot) {
    const float D = gDrivePowerTable[0][9];
    const float lo = MinClubDistances[0] * D / D, hi = D + 10.0f * overdriveDistance[0];
    const float mid = lo + 0.78f * (hi - lo);
    const float* R = DriverRampingPercentages;
    const struct {
        int8_t power;
        float yards;
    } cases[] = {
        {100, mid},
        {0, lo - 0.1f * (mid - lo)},
        {110, hi},
        {105, mid + 5.0f * (hi - mid) / 10.0f},
        {55, lo + (mid - lo) * (R[5] + (R[6] - R[5]) * 0.5f)},
        // Below 0 the first segment goes on instead of reading before the table.
        {-20, lo + (mid - lo) * (R[0] + (R[1] - R[0]) * -2.0f)},
        {-128, lo + (mid - lo) * (R[0] + (R[1] - R[0]) * -12.8f)},
    };
    for (const auto& c : cases) {
        Computer(c.power);
        EXPECT_NEAR(EXPERT_PlrClubDistance(Shot(), 1, 0, 0.0f, true), c.yards, 1e-3) << int(c.power);
        EXPECT_NEAR(EXPERT_PlrClubDistance(Shot(), 1, 0, 0.0f, false), 3.0f * c.yards, 3e-3) << int(c.power);
    }
    // A set-up byte skips the reshaping: the table distance with the trajectory correction.
    Computer(100);
    Shot()->setupByte = 1;
    EXPECT_NEAR(EXPERT_PlrClubDistance(Shot(), 1, 0, 0.5f, true), D + 0.5f * -2.0f, 1e-4);
    EXPECT_NEAR(EXPERT_PlrClubDistance(Shot(), 1, 10, -1.0f, true), gDrivePowerTable[10][9] - 7.0f, 1e-4);
    // A putt is the putter class's reach.
    Shot()->putterClass = 3;
    EXPECT_FLOAT_EQ(EXPERT_PlrClubDistance(Shot(), 0, 25, 0.0f, true), 10.0f);
    EXPECT_FLOAT_EQ(EXPERT_PlrClubDistance(Shot(), 0, 25, 0.0f, false), 30.0f);
}

TEST_F(ExpertTest, PutterClassesFollowTheStick) {
    const float yards31 = 31.0f / 3.0f;
    EXPECT_EQ(EXPERT_ChoosePutter(0, yards31, 0), 8) << "without the stick every putt takes class 8";
    gg.options.playerSwingStyle[0] = 3;
    EXPECT_EQ(EXPERT_ChoosePutter(0, yards31, 1), 4);
    EXPECT_EQ(EXPERT_ChoosePutter(0, 1.0f, 0), 0);
    EXPECT_EQ(EXPERT_ChoosePutter(0, 100.0f / 3.0f, 0), 8);
    EXPECT_EQ(EXPERT_ChoosePutter(0, 500.0f, 0), 8);
    Shot()->putterClass = 8;
    EXPECT_FALSE(EXPERT_PlrPutterUp(0));
    EXPECT_TRUE(EXPERT_PlrPutterDown(0));
    EXPECT_EQ(Shot()->putterClass, 7);
    // A putt beyond the putter's reach gets 1.1.
    EXPECT_FLOAT_EQ(EXPERT_ChooseStrength(Shot(), 0, 25, 4, 0.0f, 20.0f), 1.1f);
    EXPECT_FLOAT_EQ(EXPERT_ChooseStrength(Shot(), 0, 25, 4, 0.0f, 40.0f / 3.0f / 2.0f), 0.5f);
}

TEST_F(ExpertTest, ShotTypeForTheLie) {
    Course();
    Ball(0, 60.0f, 0.0f, kLieGreen);
    EXPECT_EQ(EXPERT_ChooseShotType(Shot(), 15.0f), 0);
    Ball(0, 49.5f, 0.0f, kLieFairway);  // 1.5 yards on is green
    EXPECT_EQ(EXPERT_ChooseShotType(Shot(), 25.5f), 0);
    Ball(0, 45.0f, 0.0f, kLieFairway);  // off the green, 30 yards out: not a putt; no bag, no pitch
    EXPECT_EQ(EXPERT_ChooseShotType(Shot(), 30.0f), 1);
    Ball(0, 10.0f, 0.0f, kLieFairway);
    Shot()->clubBag = 1u << 23;
    EXPECT_EQ(EXPERT_ChooseShotType(Shot(), 5.0f), 3);
    Shot()->clubBag = 1u << 22;  // only clubs 23, 21, 19 and 18 pitch
    EXPECT_EQ(EXPERT_ChooseShotType(Shot(), 5.0f), 1);
    ASSERT_TRUE(GameMgr()->CreateGameMode(36));
    EXPECT_EQ(EXPERT_ChooseShotType(Shot(), 200.0f), 0);
}

TEST_F(ExpertTest, ChipNearTheCupAndWithoutTerrain) {
    EXPECT_EQ(EXPERT_ChooseShotType(Shot(), 100.0f), 2) << "no terrain: a chip";
    EXPECT_TRUE(EXPERT_IsChipShotAvailable(0));
    Shot()->ball.lie = kLieSandPoor;
    EXPECT_FALSE(EXPERT_IsChipShotAvailable(0));
    Course(49.0f);  // the cup at the fairway's edge
    Ball(0, 30.0f, 0.0f, kLieFairway);
    EXPECT_EQ(EXPERT_ChooseShotType(Shot(), 19.0f), 2);
    EXPECT_TRUE(EXPERT_IsChipShotAvailable(0));
    Ball(0, 10.0f, 0.0f, kLieFairway);
    EXPECT_FALSE(EXPERT_IsChipShotAvailable(0));
}

TEST_F(ExpertTest, APointAtTheCupIsOnTheGreenWithoutAsking) {
    Course(175.0f);  // the cup in the water: only the at-the-cup test can call it green
    Ball(0, 175.0f, 0.0f, kLieWater);
    EXPECT_TRUE(EXPERT_IsPointOnGreen(Shot(), 1.5f));
    Ball(0, 170.0f, 0.0f, kLieWater);
    EXPECT_FALSE(EXPERT_IsPointOnGreen(Shot(), 1.5f));
    Ball(0, 40.0f, 0.0f, kLieFairway);  // 1.5 yards towards the cup is still fairway
    EXPECT_FALSE(EXPERT_IsPointOnGreen(Shot(), 1.5f));
    EXPECT_TRUE(EXPERT_IsPointOnGreen(Shot(), 12.0f));
}

TEST_F(ExpertTest, NaturalShapesBendTheStroke) {
    Shot()->controller = kCtrlComputer;
    GetGamePlayer(0)->golfer.shapeControl = 100;
    float out[4];
    const struct {
        uint8_t natural;
        int32_t shape;
        float x;  // sideways term before normalising, club class 1
    } cases[] = {{1, 0, 0.0f},  {0, 0, 0.04f},  {2, 0, -0.04f}, {3, 0, 0.07f},  {4, 0, -0.07f},
                 {1, 1, 0.02f}, {1, 2, -0.02f}, {1, 5, 0.04f},  {1, 6, -0.04f}, {9, 0, 0.0f}};
    for (const auto& c : cases) {
        GetGamePlayer(0)->golfer.naturalShape[1] = c.natural;
        EXPECT_EQ(EXPERT_SetAIStrokeDirection(Shot(), 10, c.shape, out), c.shape);
        const float len = std::sqrt(c.x * c.x + (1 - c.x) * (1 - c.x));
        EXPECT_NEAR(out[0], c.x / len, 1e-6) << int(c.natural) << "/" << c.shape;
        EXPECT_NEAR(out[2], (1 - c.x) / len, 1e-6);
    }
    // The putter strokes straight.
    EXPECT_EQ(EXPERT_SetAIStrokeDirection(Shot(), 25, 5, out), 5);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], 1.0f);
}

TEST_F(ExpertTest, AccuracyAttributeByClubLieAndApproach) {
    Course();
    Ball(0, 25.0f, 0.0f, kLieFairway);
    Shot()->club = 20;
    Shot()->shotType = 1;
    EXPECT_EQ(EXPERT_AccuracyType(25, 1, 0, Shot()), 6);
    EXPECT_EQ(EXPERT_AccuracyType(20, 7, 1, Shot()), 7);
    EXPECT_EQ(EXPERT_AccuracyType(20, 13, 1, Shot()), 7);
    EXPECT_EQ(EXPERT_AccuracyType(20, 1, 1, Shot()), 3);
    Shot()->aimingAtPin = 1;  // 50 yards to the cup, within the club's reach
    EXPECT_EQ(EXPERT_AccuracyType(20, 1, 1, Shot()), 9);
}

// The perfect-shot chance is 1 in n after the luck and expert adjustments, with n at least 4: compare
// with the draw the same seed gives.
TEST_F(ExpertTest, PerfectShotDenominators) {
    Course();
    Ball(0, 120.0f, 0.0f, kLieSandClean);  // sand within 150 of the cup: eligible
    struct Case {
        int32_t n;
        int8_t luck;
        uint8_t expert;
        uint32_t denominator;
    } cases[] = {{8, 0, 0, 8}, {8, 110, 0, 4}, {8, 127, 0, 4}, {2, 0, 0, 4}, {8, 0, 1, 16}, {8, 110, 1, 8}};
    for (const Case& c : cases) {
        Shot()->playingAttr[11] = Shot()->displayAttr[11] = c.luck;
        gg.expertMode = c.expert;
        for (int32_t seed = 1; seed <= 64; ++seed) {
            Misc_SetSeedFunc(RANDOM_GAME, seed);
            const bool expected = Misc_RandFunc(RANDOM_GAME) % c.denominator == 0;
            Misc_SetSeedFunc(RANDOM_GAME, seed);
            ASSERT_EQ(EXPERT_Perfect(0, 1, c.n), expected)
                << c.n << " luck " << int(c.luck) << " seed " << seed;
        }
    }
}

TEST_F(ExpertTest, PerfectShotEligibility) {
    Course();
    const auto everGranted = [](ShotType_t type) {
        for (int32_t seed = 1; seed <= 64; ++seed) {
            Misc_SetSeedFunc(RANDOM_GAME, seed);
            if (EXPERT_Perfect(0, type, 4)) return true;
        }
        return false;
    };
    Ball(0, 25.0f, 0.0f, 0);  // a tee shot on a par 4
    EXPECT_FALSE(everGranted(1));
    Hole(2);  // a par 3
    EXPECT_TRUE(everGranted(1));
    Hole(0);
    EXPECT_TRUE(everGranted(2));
    Ball(0, 60.0f, 0.0f, kLieGreen);  // a putt away from the pin: always
    Misc_SetSeedFunc(RANDOM_GAME, 3);
    EXPECT_TRUE(EXPERT_Perfect(0, 0, 1000));
    Shot()->controller = kCtrlComputer;
    EXPECT_FALSE(EXPERT_Perfect(0, 0, 4));
}

TEST_F(ExpertTest, BlingCountersFallToTheirFloor) {
    UserInfo* profile = GetUserInfo(0);
    if (!profile) GTEST_SKIP() << "no profile bound to player 0";
    const struct {
        uint8_t boost;
        int8_t before, after;
    } cases[] = {{0, 25, 24}, {0, 9, 8}, {0, 8, 8}, {1, 16, 15}, {1, 15, 15}};
    profile->mValid = 1;
    for (const auto& c : cases) {
        profile->mBlingBoost = c.boost;
        profile->mBlingCounter = c.before;
        EXPERT_UpdateBlingBling();
        EXPECT_EQ(profile->mBlingCounter, c.after);
    }
}
