// The skill-zone base: surfaces, money rounding, green modifiers, actor targets, bonus balls, the cup list
// and its sort, the pop-up texts and a hole without cups.
#include <cmath>

#include "platform/base/FloatConv.h"
#include "tests/modes/SkillZoneFixture.h"

namespace {

TEST(SkillZoneSurfaces, ColoursAndScoresOfEveryListedMaterial) {
    struct Case {
        int32_t material, colour, score;
    };
    const Case cases[] = {
        {133, 0, 500}, {136, 0, 500}, {140, 0, 500}, {158, 0, 500}, {161, 0, 500},
        {134, 1, 400}, {137, 1, 400}, {141, 1, 400}, {159, 1, 400}, {162, 1, 400},
        {135, 2, 300}, {138, 2, 300}, {142, 2, 300}, {160, 2, 300}, {163, 2, 300},
        {139, 3, 200}, {143, 3, 200}, {144, 4, 100}, {47, 5, -250}, {35, 5, -25},
        {16, 5, 25},   {200, 5, 0},   {0, 5, 0},     {145, 5, 0},   {157, 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameModeSkillZone::GetBullsEyeColor(c.material), c.colour) << c.material;
        EXPECT_EQ(GameModeSkillZone::GetSurfaceIDScore(c.material), c.score) << c.material;
    }
}

TEST(SkillZoneMoney, RoundsToFivesBelow25AndToTwentyFivesAbove) {
    const int32_t cases[][2] = {{22, 20}, {24, 25},   {0, 0},     {2, 0},     {3, 5},
                                {25, 25}, {112, 100}, {113, 125}, {520, 525}, {3000, 3000}};
    for (const auto& c : cases) EXPECT_EQ(GameModeSkillZone::RoundMoney(c[0]), c[1]) << c[0];
    // 400 x 1.3 is 520 in single precision (not 519 by truncating a double), then 525.
    EXPECT_EQ(F2I32(400.0f * 1.3f), 520);
}

TEST_F(SkillZoneTest, GreenModifiersByHoleAndCupWithOneOutsideTheTables) {
    auto& zone = Zone<GameModeSkillZoneTarget>(22, 1, 0);
    struct Case {
        int32_t hole, cup;
        float modifier;
        int32_t money400;
    };
    const Case cases[] = {
        {0, 2, 1.3f, 525}, {0, 9, 1.4f, 550},  {0, 13, 1.3f, 525}, {0, 14, 1.0f, 400},  // beyond hole 0's 14
        {1, 6, 1.4f, 550}, {1, 14, 1.3f, 525}, {1, 15, 1.0f, 400}, {2, 0, 1.1f, 450},  {2, 39, 1.0f, 400},
        {3, 0, 1.0f, 400}, {-1, 2, 1.0f, 400}, {0, -1, 1.0f, 400},  // no hole of the zone, no cup
    };
    for (const Case& c : cases) {
        game().currentHole = c.hole;
        EXPECT_EQ(zone.GreenModifier(c.cup), c.modifier) << c.hole << " " << c.cup;
        EXPECT_EQ(zone.ModifiedMoney(400, c.cup), c.money400) << c.hole << " " << c.cup;
    }
    EXPECT_EQ(zone.ModifiedMoney(-250, 2), -250) << "a penalty takes no modifier and no rounding";
}

TEST_F(SkillZoneTest, ActorTargetsPerHole) {
    auto& zone = Zone<GameModeSkillZoneTarget>(22, 1, 0);
    struct Case {
        int32_t hole, actor, target;
    };
    const Case cases[] = {{0, 120, 1}, {0, 123, 4}, {0, 48, 0}, {1, 48, 1}, {1, 49, 2}, {1, 47, 3},
                          {1, 50, 4},  {1, 120, 0}, {2, 74, 1}, {2, 77, 4}, {2, 78, 0}, {3, 74, 0}};
    for (const Case& c : cases) {
        game().currentHole = c.hole;
        EXPECT_EQ(zone.GetKorvoTargetFromActorID(c.actor), c.target) << c.hole << " " << c.actor;
    }
}

TEST_F(SkillZoneTest, BonusBallBandsOnSeededDraws) {
    auto& zone = Zone<GameModeSkillZoneTimed>(14, 1);
    int32_t seen[6] = {};
    for (int32_t seed = 1; seed <= 300; ++seed) {
        for (int32_t since : {0, 10}) {
            Misc_SetSeedFunc(RANDOM_GAME, seed);
            const uint32_t r = Misc_RandFunc(RANDOM_GAME) % (since >= 10 ? 20u : 100u);
            const int32_t expected = r <= 5 ? 5 : r <= 10 ? 3 : r <= 20 ? 2 : 1;
            Misc_SetSeedFunc(RANDOM_GAME, seed);
            Z(0).m_SZShotCount = 4;  // not the first shot
            Z(0).m_SZShotsSinceBonus = since;
            zone.ClearPerShotData();
            zone.SetupBonusBall(0);
            ASSERT_EQ(Z(0).m_SZBallMultiplier, expected) << seed << " " << since;
            EXPECT_EQ(Z(0).m_SZShotsSinceBonus, expected > 1 ? 0 : since + 1);
            if (since >= 10) {
                EXPECT_GE(Z(0).m_SZBallMultiplier, 2) << "certain after ten shots without";
            }
            seen[expected] += 1;
        }
    }
    EXPECT_GT(seen[5], 0);
    EXPECT_GT(seen[3], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_EQ(SoundCount("Gaud_BonusBall"), 600 - seen[1]);

    // No draw and no bonus ball on a first shot.
    Misc_SetSeedFunc(RANDOM_GAME, 7);
    const uint32_t next = Misc_RandFunc(RANDOM_GAME);
    Misc_SetSeedFunc(RANDOM_GAME, 7);
    Z(0).m_SZShotCount = 0;
    Z(0).m_SZShotsSinceBonus = 12;
    zone.ClearPerShotData();
    zone.SetupBonusBall(0);
    EXPECT_EQ(Z(0).m_SZBallMultiplier, 1);
    EXPECT_EQ(Misc_RandFunc(RANDOM_GAME), next) << "the stream is not drawn";
}

TEST_F(SkillZoneTest, CupsComeThroughTheInterfaceAndSortNearestFirstKeepingEquals) {
    auto& zone = Zone<GameModeSkillZoneTarget>(22, 1, 0);
    void* out = nullptr;
    ASSERT_TRUE(zone.QueryInterface(666, out));
    EXPECT_EQ(out, static_cast<GameModeSkillZone*>(&zone));
    ASSERT_TRUE(zone.QueryInterface(22, out));
    EXPECT_FALSE(zone.QueryInterface(14, out));

    Tee(0, 10.0f, 0.0f);
    Cup(10.0f, 300.0f);   // 300 from the tee
    Cup(10.0f, 100.0f);   // 100
    Cup(10.0f, -100.0f);  // 100, the same distance: stays behind the first 100
    Cup(210.0f, 0.0f);    // 200
    ASSERT_EQ(zone.GetCupCount(), 4);
    zone.LoadHole();
    const float order[4][2] = {{10, 100}, {10, -100}, {210, 0}, {10, 300}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(zone.m_Cups[i][0], order[i][0]) << i;
        EXPECT_EQ(zone.m_Cups[i][2], order[i][1]) << i;
        EXPECT_EQ(zone.m_Cups[i][3], 1.0f);
    }
    // The hole starts aimed at cup 0: the pin is there.
    EXPECT_EQ(Z(0).m_SZTargetIndex, 0);
    EXPECT_EQ(Ter_GetCupLocation(0)[2], 100.0f);
    // No flag stands in any cup: it is under the course, not lifted back onto the ground.
    const float hidden[4] = {0.0f, -1000.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(FlagAt()[i], hidden[i]) << i;
    EXPECT_EQ(Z(0).m_SZShotCount, GameModeSkillZoneTarget::kBalls);
    // Picking moves through the cups and back round.
    EXPECT_TRUE(zone.PickPrevTarget(0));
    EXPECT_EQ(Z(0).m_SZTargetIndex, 3);
    EXPECT_EQ(Ter_GetCupLocation(0)[2], 300.0f);
    EXPECT_TRUE(zone.PickTarget(0));
    EXPECT_EQ(Z(0).m_SZTargetIndex, 0);
}

TEST_F(SkillZoneTest, PopUpTexts) {
    auto& target = Zone<GameModeSkillZoneTarget>(22, 1, 0);
    struct Case {
        int32_t language, material, amount;
        const char* text;
    };
    const Case cases[] = {
        {0, 200, 0, "UI_TargetClosed"},
        {0, 200, -5, "UI_TargetClosed"},
        {0, 200, 500, " $500\nUI_TargetClosed"},
        {1, 200, 500, " 500_$\nUI_TargetClosed"},
        {0, 134, 400, " $400"},
        {1, 134, 400, " 400_$"},
        {0, 47, -250, " -$250"},
        {1, 35, -25, " -25_$"},
    };
    for (const Case& c : cases) {
        currentLanguage = c.language;
        target.SetSkillZoneUIText(c.material, c.amount);
        EXPECT_EQ(LastPopUp(), c.text) << c.language << " " << c.material << " " << c.amount;
    }
    // The text with a message leaves the message out and has no closed-target case.
    currentLanguage = 0;
    target.SetSkillZoneUITextAndMessage(200, 300, "ignored");
    EXPECT_EQ(LastPopUp(), " $300");
    // A mode that does not answer 22 shows only the money for a closed target with money.
    auto& capture = Zone<GameModeSkillZoneCapture>(15, 2, 0);
    capture.SetSkillZoneUIText(200, 300);
    EXPECT_EQ(LastPopUp(), " $300");
    // Texts are cut to 63 characters.
    GameModeSkillZone::ShowPopUp(std::string(100, 'x').c_str());
    EXPECT_EQ(LastPopUp().size(), 63u);
}

TEST_F(SkillZoneTest, AHoleWithoutCupsMovesNoPinAndScoresNoCup) {
    auto& zone = Zone<GameModeSkillZoneTarget>(22, 1, 0);
    const float before[4] = {Ter_GetCupLocation(0)[0], Ter_GetCupLocation(0)[1], Ter_GetCupLocation(0)[2], 1};
    Z(0).m_SZTargetIndex = 3;
    zone.LoadHole();
    EXPECT_EQ(zone.GetCupCount(), 0);
    EXPECT_EQ(Z(0).m_SZTargetIndex, 3);
    const size_t lines = diag_.lines().size();
    EXPECT_FALSE(zone.PickTarget(0));
    EXPECT_FALSE(zone.PickPrevTarget(0));
    EXPECT_EQ(diag_.lines().size(), lines + 2) << "each refusal says so";
    zone.SetupNextGolfer();
    EXPECT_EQ(Z(0).m_SZTargetIndex, 3);
    EXPECT_EQ(Ter_GetCupLocation(0)[0], before[0]);
    EXPECT_EQ(Ter_GetCupLocation(0)[2], before[2]);
    EXPECT_EQ(FlagAt()[1], 5.0f) << "the flag stays where it stood";
    // A ring shot earns its ring money at modifier 1.0 but hits, closes and completes nothing.
    Z(0).m_SZBallMultiplier = 1;
    Ball(0, 134, 0, 50);
    zone.CheckShotAwards(0);
    EXPECT_EQ(LastPaid(), 400);
    EXPECT_EQ(zone.CountGreensHit(0), 0);
    EXPECT_EQ(Z(0).m_SZAllTargetsShown, 0);
    EXPECT_EQ(Z(0).m_SZRingsHit, 1);
}

}  // namespace
