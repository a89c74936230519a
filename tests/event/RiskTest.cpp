// Shot risk: the terrain around the target, the club, the lie and their weighted sum.
#include "ai/ShotRiskCalculator.h"
#include "tests/event/HubFixture.h"

class RiskTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        RISK_InitModule();
        Course();
    }
    ShotRiskCalculator& risk() { return *RISK_GetInstancePtr(); }
};

TEST_F(RiskTest, TheTerrainAroundTheTarget) {
    // A short putt on a green ringed by green: R = 5 and 25 samples of 0.046.
    Ball(0, 73.0f, 0.0f, kLieGreen);
    Shot()->shotType = 0;
    Shot()->club = 25;
    Target(0, 75.0f, 0.0f);
    EXPECT_NEAR(risk().ShotRisk(), 0.046f, 1e-6);
    // A target in the middle of the lake: 1.803, clamped.
    Ball(0, 25.0f, 0.0f, kLieFairway);
    Shot()->shotType = 1;
    Target(0, 175.0f, 0.0f);
    EXPECT_EQ(risk().ShotRisk(), 1.0f);
    // Samples beyond the terrain keep the group of the sample before: the first is group 9 (1.0), and a
    // ring that never finds ground is 1.
    Target(0, 500.0f, 500.0f);
    EXPECT_EQ(risk().ShotRisk(), 1.0f);
}

TEST_F(RiskTest, ClubAndLie) {
    const struct {
        Club_t club;
        int32_t lie;
        float risk;
    } cases[] = {
        {0, kLieFairway, 1.0f},                          // 0.5 x 1 x 5, clamped
        {25, kLieGreen, 0.5f * (1.0f - 25.0f / 26.0f)},  // 0.0192
        {24, kLieGreen, 0.5f * (1.0f - 24.0f / 26.0f) * 5.0f},
        {8, kLieSandClean,
         0.5f * (1.0f - 8.0f / 26.0f) * 4.0f > 1.0f ? 1.0f : 0.5f * (1.0f - 8.0f / 26.0f) * 4.0f},
        {10, kLieRoughGood, 0.5f * (1.0f - 10.0f / 26.0f)},
        {7, kLieRoughGood, 0.5f * (1.0f - 7.0f / 26.0f) * 2.0f},
        {0, 0, 0.5f},
    };
    for (const auto& c : cases) {
        Shot()->club = c.club;
        Shot()->ball.lie = c.lie;
        EXPECT_FLOAT_EQ(risk().ClubRisk(), c.risk) << c.club << "/" << c.lie;
    }

    Ball(0, 120.0f, 0.0f, kLieSandPoor);
    EXPECT_FLOAT_EQ(risk().LieRisk(), 0.691f);
    Ball(0, 60.0f, 0.0f, kLieFringe);
    EXPECT_FLOAT_EQ(risk().LieRisk(), 0.151f);
    Ball(0, 60.0f, 0.0f, kLieOther);
    EXPECT_FLOAT_EQ(risk().LieRisk(), 0.5f);
    // A material without the risk flag gives 1 whatever the lie, as does a ball beyond the terrain.
    terrain_fixture::SetMaterials(materials_, {{kMatClassFairway, 0, 0.5f, 0.9f}});
    Ball(0, 25.0f, 0.0f, kLieFairway);
    EXPECT_EQ(risk().LieRisk(), 1.0f);
    Ball(0, 500.0f, 0.0f, kLieFairway);
    EXPECT_EQ(risk().LieRisk(), 1.0f);
}

TEST_F(RiskTest, TheWeightsShiftToTheTerrainAboveOneHalf) {
    // s = 0.046 (at most one half): a third of each.
    Ball(0, 73.0f, 0.0f, kLieGreen);
    Shot()->shotType = 0;
    Shot()->club = 25;
    Target(0, 75.0f, 0.0f);
    const float s = risk().ShotRisk(), c = risk().ClubRisk(), l = risk().LieRisk();
    EXPECT_NEAR(risk().Value(), 0.33f * (s + c + l), 1e-6);
    // s = 1: the total is the shot risk.
    Ball(0, 25.0f, 0.0f, kLieFairway);
    Shot()->shotType = 1;
    Shot()->club = 0;
    Target(0, 175.0f, 0.0f);
    EXPECT_EQ(risk().Value(), 1.0f);
}
