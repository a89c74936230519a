// Bounces and collisions: water skipping, the first-bounce after-touch spin, soft and firm landings,
// random bounces and their draws, and a whole shot replayed bit for bit from one seed.
#include "tests/physics/PhysicsFixture.h"

using namespace physics_test;

namespace {

class CollisionTest : public PhysicsTest {
protected:
    // A flying ball just above flat ground, arriving with the given velocity.
    PhysicsBall_t Arriving(float vx, float vy, uint32_t flags = kBallNoWind | kBallDeterministic) {
        PhysicsBall_t b = Ball(0, 0);
        b.position[1] = 0.04f;
        b.altitude = 20.0f;  // full wind would apply; the balls here have none
        b.motionState = kBallFlying;
        b.flags |= flags | kBallTopOfArcPassed;
        Set3(b.velocity, vx, vy, 0.0f);
        return b;
    }
};

TEST_F(CollisionTest, AFlatFastBallSkipsOnlyOnTheSkippingWaters) {
    std::vector<MaterialListRecord> list = DataList();
    for (int i : {40, 41, 47, 104}) {
        list[i] = MaterialList_Record(7, 0, 0.9f);
        list[i].values[9] = 1000.0f;  // firm: no tilt
        list[i].values[10] = 0.0f;
        list[i].values[4] = 0.0f;  // no friction
    }
    UseList(list);
    const struct {
        uint8_t material;
        bool skips;
    } cases[] = {{41, true}, {47, true}, {104, true}, {40, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Ground(c.material));
        PhysicsBall_t b = Arriving(8.0f, -4.0f);
        Physics_QuickSimulate(&b, 1.0f);
        if (c.skips) {
            EXPECT_EQ(b.motionState, kBallFlying) << int(c.material);
            EXPECT_GT(b.velocity[1], 0.5f);
            EXPECT_LT(b.velocity[1], 1.0f) << "rising speed quartered";
        } else {
            EXPECT_EQ(b.motionState, kBallLost);
            EXPECT_EQ(b.lie, kLieOutOfBounds);
        }
        terrain_fixture::Release();
        Ter_Init();
    }
}

TEST_F(CollisionTest, AFirmVerticalLandingReboundsStraightUpAtMostNineTenths) {
    std::vector<MaterialListRecord> list = DataList();
    list[2].values[3] = 0.9f;  // a very lively green
    UseList(list);
    ASSERT_TRUE(Ground(2));
    PhysicsBall_t b = Arriving(0.0f, -6.0f);
    Physics_QuickSimulate(&b, 1.0f);
    EXPECT_GT(b.velocity[1], 0.0f);
    EXPECT_LE(b.velocity[1], 0.9f * 6.0f + 1e-4f);
    EXPECT_NEAR(b.velocity[0], 0.0f, 1e-5f);
    EXPECT_NEAR(b.velocity[2], 0.0f, 1e-5f);
}

TEST_F(CollisionTest, SoftGroundSendsAShallowBallBackAlongItsPath) {
    std::vector<MaterialListRecord> list = DataList();
    list[60] = MaterialList_Record(10, 1, 0.5f);  // other poor terrain: no course-condition factors
    list[60].values[9] = 0.5f;                    // very soft
    UseList(list);
    float n[4] = {0, 1, 0, 0};
    PhysicsBall_t b{};
    b.flags = kBallDeterministic;
    Set3(b.velocity, 6.0f, -1.0f, 0.0f);
    Physics_HandleCollision(&b, n, MaterialTypes::getMaterial(60));
    EXPECT_LT(b.velocity[0], 0.0f) << "the effective normal points back along the path";
}

TEST_F(CollisionTest, AZeroFirmnessDividesNothing) {
    std::vector<MaterialListRecord> list = DataList();
    list[60] = MaterialList_Record(3, 1, 0.3f);  // green
    list[60].values[9] = 0.0f;
    UseList(list);
    gCurGreenBounceOffset = 0.0f;
    float n[4] = {0, 1, 0, 0};
    PhysicsBall_t b{};
    Set3(b.velocity, 5.0f, -9.0f, 1.0f);
    Set3(b.spin, 0.2f, 0.0f, -0.1f);
    Physics_HandleCollision(&b, n, MaterialTypes::getMaterial(60));
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(std::isfinite(b.velocity[k]));
        EXPECT_TRUE(std::isfinite(b.spin[k]));
    }
}

TEST_F(CollisionTest, AfterTouchSpinIsAppliedOnceBetweenFirstBounceAndItsFollowUp) {
    ASSERT_TRUE(Ground(45));
    PhysicsBall_t plain = Arriving(6.0f, -3.0f);
    PhysicsBall_t spun = plain;
    Physics_SetSpin(&spun, 0.5f, 0.0f);
    Physics_QuickSimulate(&plain, 1.0f);
    const std::vector<int32_t> first = Events();
    EXPECT_EQ(first, (std::vector<int32_t>{30, 32, 36}));
    gFlowRecord.events.clear();
    Physics_QuickSimulate(&spun, 1.0f);
    EXPECT_EQ(Events(), first);
    EXPECT_NE(spun.spin[2], plain.spin[2]) << "side spin kicked in at the first bounce";
    EXPECT_EQ(spun.flags & kBallFirstBounceSpin, uint32_t(kBallFirstBounceSpin));
}

TEST_F(CollisionTest, RandomBouncesDrawTwoValuesExceptForPreviews) {
    ASSERT_TRUE(Ground(45));
    // A landing that is not a preview also sets off the ball effects' splash, which draws its random
    // scale from the same stream (once, or twice on a first landing) whether or not an effect is shown.
    struct Case {
        uint32_t flags;
        int draws;
        bool splash;
    } cases[] = {{kBallNoWind, 2, true}, {kBallNoWind | kBallPreview, 0, false},
                 {kBallNoWind | kBallDeterministic, 0, true}};
    for (const Case& c : cases) {
        Misc_InitModule(99);
        PhysicsBall_t b = Arriving(6.0f, -3.0f, c.flags);
        Physics_QuickSimulate(&b, 1.0f);
        const uint32_t next = Misc_RandFunc(RANDOM_GAME);
        bool matched = false;
        for (int extra = 0; extra <= (c.splash ? 8 : 0) && !matched; ++extra) {
            Misc_InitModule(99);
            for (int i = 0; i < c.draws + extra; ++i) Misc_RandFunc(RANDOM_GAME);
            matched = next == Misc_RandFunc(RANDOM_GAME);
        }
        EXPECT_TRUE(matched) << c.flags;
    }
}

TEST_F(CollisionTest, AShotWithBouncesAndRollReplaysBitForBitFromOneSeed) {
    ASSERT_TRUE(Ground(4));  // rough: random bounces and a random lie
    float face[4] = {0, 0, 1, 0}, stroke[4] = {0.05f, 0, 1, 0};
    std::vector<std::vector<uint8_t>> runs[2];
    uint32_t after[2] = {};
    for (auto& run : runs) {
        Misc_InitModule(4321);
        PhysicsBall_t b = Ball(0, -150);
        Physics_ShotImpact(&b, 15, 0, kShotFull, 0.0f, 0.8f, 0.1f, face, stroke, 1, 0);
        for (int i = 0; i < 3600 && !Physics_Simulate(&b, 20); ++i) {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&b);
            run.emplace_back(bytes, bytes + sizeof b);
        }
        EXPECT_EQ(b.motionState, kBallStopped);
        EXPECT_GT(b.groundBounceCount, 1);
        after[&run - runs] = Misc_RandFunc(RANDOM_GAME);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i) ASSERT_EQ(runs[0][i], runs[1][i]) << "step " << i;
    EXPECT_EQ(after[0], after[1]);
}

TEST_F(CollisionTest, APreviewRunDrawsNothing) {
    ASSERT_TRUE(Ground(4));
    float face[4] = {0, 0, 1, 0}, stroke[4] = {0, 0, 1, 0};
    Misc_InitModule(7);
    PhysicsBall_t b = Ball(0, -150, 1);
    Physics_ShotImpact(&b, 15, 0, kShotFull, 0.0f, 0.8f, 0.0f, face, stroke, 0, 0);
    Physics_TimedSimulation(&b, 60.0f, 1.0f);
    EXPECT_EQ(b.motionState, kBallStopped);
    EXPECT_EQ(b.lie, kLieRoughGood) << "a preview's rough lie is always the good one";
    EXPECT_EQ(b.currentMaterial, 27);
    const uint32_t next = Misc_RandFunc(RANDOM_GAME);
    Misc_InitModule(7);
    EXPECT_EQ(next, Misc_RandFunc(RANDOM_GAME));
}

}  // namespace
