// The AI core (brains, targets, the phantom's putt) and the computer golfer's errors and mishits.
#include <cmath>

#include "ai/Expert.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "game/CourseTable.h"
#include "game/GolferStats.h"
#include "tests/ai/AIFixture.h"
#include "tests/support/ProfileSetup.h"

using namespace ai_test;

namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

TEST_F(AITest, ScrewItUpValuesInterpolateBetweenThresholdsAndFallBack) {
    struct Case {
        STAT_e attribute;
        uint32_t value;
        float angle, fraction;
        uint32_t samples;
        bool found;
    };
    const Case cases[] = {
        {3, 100, 3.6f, 0.07f, 3, true}, {3, 50, 4.0f, 0.085f, 2, true}, {3, 30, 4.5f, 0.0925f, 1, true},
        {3, 120, 3.0f, 0.05f, 3, true}, {3, 5, 5.0f, 0.1f, 1, true},    {6, 105, 2.5f, 0.175f, 3, true},
        {2, 100, 5.0f, 0.09f, 3, true},  // no rows of its own: the approach rows
    };
    for (const Case& c : cases) {
        float a = 0, f = 0;
        uint32_t n = 0;
        EXPECT_EQ(core.GetScrewItUpValues(c.attribute, c.value, a, f, n), c.found);
        EXPECT_NEAR(a, c.angle, 1e-5f) << c.attribute << "/" << c.value;
        EXPECT_NEAR(f, c.fraction, 1e-6f) << c.attribute << "/" << c.value;
        EXPECT_EQ(n, c.samples) << c.attribute << "/" << c.value;
    }
    // A table without approach rows: fixed values.
    core.m_screwItUpTable = sAIScrewItUpTable;
    core.m_screwItUpRows = 4;  // the ball-striking rows only
    float a = 0, f = 0;
    uint32_t n = 0;
    EXPECT_FALSE(core.GetScrewItUpValues(6, 100, a, f, n));
    EXPECT_FLOAT_EQ(a, 5.0f);
    EXPECT_FLOAT_EQ(f, 0.08f);
    EXPECT_EQ(n, 2u);
    core.m_screwItUpRows = 16;
}

class ErrorsTest : public AITest {
protected:
    CoreShotInfo_t* Putt(float distance, PlayerCtrl_t controller = kCtrlComputer) {
        EXPECT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
        CoreShotInfo_t* shot = Player(0, 110, kLieGreen, controller);
        brain = core.GetBrain(0, false);
        shot->club = kClubPutter;
        shot->shotType = kShotPutt;
        shot->strength = 0.5f;
        shot->aimAngle = 0.0f;
        shot->distanceToTarget = distance;
        for (STAT_e s = 0; s < 12; ++s) shot->displayAttr[s] = shot->playingAttr[s] = 100;
        return shot;
    }
    // The sum of `samples` draws of (max / samples)(1 - 2r) from random stream 0.
    static float Draws(uint32_t samples, float max) {
        float sum = 0.0f;
        for (uint32_t i = 0; i < samples; ++i)
            sum += max / float(samples) *
                   (1.0f - 2.0f * float(Misc_RandFunc(RANDOM_GAME) & 0x7FFFFF) / 8388608.0f);
        return sum;
    }
    AIBrain* brain = nullptr;
};

TEST_F(ErrorsTest, AThreeYardPuttErrsByAtMostOneAndAHalfDegrees) {
    CoreShotInfo_t* shot = Putt(3.0f);
    Misc_SetSeedFunc(RANDOM_GAME, 9);
    const float angle = Draws(3, 1.5f);
    const float e = Draws(3, 0.2f);
    Misc_SetSeedFunc(RANDOM_GAME, 9);
    brain->ScrewItUp();
    EXPECT_FLOAT_EQ(shot->aimAngle, angle * kDeg);
    EXPECT_LE(std::fabs(shot->aimAngle), 1.5f * kDeg);
    EXPECT_FLOAT_EQ(shot->strength, 0.5f * (1.0f + e));

    // Under a yard and a half, and for a perfect shot, nothing is spoiled and nothing drawn.
    for (int c = 0; c < 2; ++c) {
        shot = Putt(c == 0 ? 1.4f : 3.0f);
        shot->perfect = c == 1;
        Misc_SetSeedFunc(RANDOM_GAME, 9);
        brain->ScrewItUp();
        EXPECT_EQ(shot->aimAngle, 0.0f);
        EXPECT_EQ(shot->strength, 0.5f);
        Misc_SetSeedFunc(RANDOM_GAME, 9);
        const uint32_t first = Misc_RandFunc(RANDOM_GAME);
        Misc_SetSeedFunc(RANDOM_GAME, 9);
        EXPECT_EQ(Misc_RandFunc(RANDOM_GAME), first);
    }
}

TEST_F(ErrorsTest, AComputerGolfersMishitRateFollowsItsRosterRecord) {
    // The golfer's mishit kind and chance come with its roster record into the player's golfer record.
    struct Case {
        uint8_t kind, chance;
        PlayerCtrl_t controller;
        ShotType_t type;
        Club_t club;
        AIMishitType expected;
        float rate;
    };
    const Case cases[] = {
        {6, 30, kCtrlComputer, kShotFull, 12, 6, 0.30f},  // full or punch, any club
        {3, 70, kCtrlComputer, kShotPunch, 14, 3, 0.70f},  // irons and wedges
        {3, 70, kCtrlComputer, kShotFull, 4, 0, 0.0f},     // not for a wood
        {1, 40, 0, kShotChip, 20, 1, 0.10f},                // a person has a quarter of the chance
        {4, 90, kCtrlComputer, kShotFull, 6, 0, 0.0f},      // kind 4 acts on the perfect shot instead
    };
    GolferData_t* roster = GolferStats::GetGolferStats(5);
    ASSERT_NE(roster, nullptr);
    const GolferData_t saved = *roster;
    for (const Case& c : cases) {
        CoreShotInfo_t* shot = Putt(3.0f, c.controller);
        shot->perfect = 0;
        roster->mishitKind = c.kind;
        roster->mishitChance = c.chance;
        GetGamePlayer(0)->golfer = *roster;
        constexpr int kShots = 4000;
        int hits = 0;
        for (int32_t seed = 1; seed <= kShots; ++seed) {
            Misc_SetSeedFunc(RANDOM_GAME, seed * 7919);
            const AIMishitType m = brain->ChooseMishit(c.type, c.club);
            ASSERT_TRUE(m == 0 || m == c.expected) << int(c.kind) << ": " << m;
            hits += m != 0;
        }
        EXPECT_NEAR(float(hits) / kShots, c.rate, 0.03f) << "kind " << int(c.kind) << " chance " << int(c.chance);
        // A perfect shot is never mishit unless the chance is 100.
        shot->perfect = 1;
        EXPECT_EQ(brain->ChooseMishit(c.type, c.club), 0);
    }
    *roster = saved;
}

TEST_F(ErrorsTest, AHumansMishitChanceIsAQuarterOfTheGolfers) {
    CoreShotInfo_t* shot = Putt(3.0f, 0);
    shot->shotType = kShotFull;
    shot->club = 12;
    GetGamePlayer(0)->golfer.mishitKind = 6;
    GetGamePlayer(0)->golfer.mishitChance = 50;
    int hits = 0;
    for (int32_t seed = 1; seed <= 300; ++seed) {
        Misc_SetSeedFunc(RANDOM_GAME, seed);
        const float r = float(Misc_RandFunc(RANDOM_GAME) & 0x7FFFFF) / 8388608.0f;
        Misc_SetSeedFunc(RANDOM_GAME, seed);
        const AIMishitType m = brain->ChooseMishit(kShotFull, 12);
        EXPECT_EQ(m, 12.0f > 100.0f * r ? 6 : 0) << "seed " << seed;
        hits += m == 6;
    }
    EXPECT_GT(hits, 0);
    // A computer golfer with chance 100 always mishits; the mishit kind decides the physics' kind.
    shot->controller = kCtrlComputer;
    GetGamePlayer(0)->golfer.mishitChance = 100;
    GetGamePlayer(0)->golfer.mishitKind = 5;
    EXPECT_EQ(brain->ChooseMishit(kShotFull, 3), 5);
    EXPECT_EQ(brain->ChooseMishit(kShotFull, 6), 0) << "kind 5 is for drivers only";
    brain->ApplyMishit(5, 7);
    EXPECT_EQ(shot->driverMishitCount, 1);
    EXPECT_EQ(shot->mishitType, 5);
    EXPECT_EQ(shot->shotModelFlag, 7);
}

TEST_F(ErrorsTest, TweekStatsRaisesAStrugglingGolferAndKeepsTheAttributesInRange) {
    CoreShotInfo_t* shot = Putt(3.0f);
    const int32_t par = GM_GetCurrentHolePar();
    shot->displayAttr[0] = shot->playingAttr[0] = 50;
    shot->displayAttr[2] = shot->playingAttr[2] = 30;
    shot->displayAttr[3] = shot->playingAttr[3] = 90;
    struct Case {
        int32_t strokes;
        int8_t power, bias, striking, luck;
    };
    const Case cases[] = {
        {par + 3, 40, -20, 10, 40},  // +40 / -40, then 0 and 3 clamped (2 to 10 - 30, 3 to 100 - 90)
        {par + 1, 10, -10, 10, 10},
        {par + 12, 60, -20, 10, 127},  // a huge raise is held at the byte's range before the clamp
    };
    for (const Case& c : cases) {
        GetGamePlayer(0)->hole.strokes[GameMgr()->GetGameData()->GetCurrentHoleIndex()] = c.strokes;
        brain->TweekStats();
        EXPECT_EQ(shot->attrBonus[0], c.power) << c.strokes;
        EXPECT_EQ(shot->attrBonus[2], c.bias) << c.strokes;
        EXPECT_EQ(shot->attrBonus[3], c.striking) << c.strokes;
        EXPECT_EQ(shot->attrBonus[11], c.luck) << c.strokes;
    }
}

TEST_F(AITest, TargetsOnTheOriginAndNearTheFullDistance) {
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    CoreShotInfo_t* shot = Player(0, -150, 0, 0);
    const float above[4] = {0, 30, -150, 1};
    core.SetTarget(shot, kShotFull, 12, above);
    EXPECT_FLOAT_EQ(shot->distanceToTarget, 10.0f);
    EXPECT_FLOAT_EQ(shot->target[1], 0.001f) << "settled on the ground";
    const float full = EXPERT_PlrClubDistance(shot, kShotFull, 12, 0.0f, true);
    const float near[4] = {0, 0, -150 + 0.9995f * full, 1};
    core.SetTarget(shot, kShotFull, 12, near);
    EXPECT_FLOAT_EQ(shot->distanceToTarget, full);
    shot->controller = kCtrlComputer;
    core.SetTarget(shot, kShotFull, 12, near);
    EXPECT_NEAR(shot->distanceToTarget, 0.9995f * full, 1e-3f) << "only a human is given the full distance";
}

TEST_F(AITest, TheTargetDistanceIsThePuttDistanceTheSwingReads) {
    // The swing takes a chip's power, a short putt's straight face and a holed putt's length from the putt
    // distance; nothing else writes it, so a target of any kind must leave it equal to the target distance.
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    constexpr PlayerCtrl_t kPerson = 0;
    struct Case {
        ShotType_t type;
        Club_t club;
        float ahead;
        PlayerCtrl_t controller;
    } cases[] = {{kShotPutt, 25, 5.0f, kPerson},  {kShotPutt, 25, 1.5f, kPerson},
                 {kShotChip, 20, 18.0f, kPerson}, {kShotPutt, 25, 12.0f, kCtrlComputer}};
    for (const Case& c : cases) {
        CoreShotInfo_t* shot = Player(0, -150, 0, c.controller);
        shot->puttDistance = 0.0f;
        const float point[4] = {0, 0, -150 + c.ahead, 1};
        core.SetTarget(shot, c.type, c.club, point);
        EXPECT_FLOAT_EQ(shot->puttDistance, shot->distanceToTarget) << c.ahead;
        EXPECT_NEAR(shot->puttDistance, c.ahead, 1e-3f) << c.ahead;
    }
    CoreShotInfo_t* shot = Player(0, -150, 0, 0);
    const float above[4] = {0, 30, -150, 1};
    core.SetTarget(shot, kShotPutt, 25, above);
    EXPECT_FLOAT_EQ(shot->puttDistance, 10.0f) << "a target on the origin counts as ten yards, like its distance";
}

TEST_F(AITest, BrainsCarryTheComputerOptionsAndRunOutAtFour) {
    GLOBALS_SetAITuningVal(0, 40);
    GLOBALS_SetAITuningVal(1, 70);
    GLOBALS_SetAITuningVal(2, 90);
    GetGamePlayerCoreShotInfo(1)->controller = kCtrlComputer;
    AIBrain* b = core.GetBrain(1, false);
    ASSERT_NE(b, nullptr);
    const int8_t* shown = GetGamePlayerCoreShotInfo(1)->displayAttr;
    EXPECT_EQ(shown[0], 40);
    EXPECT_EQ(shown[3], 70);
    EXPECT_EQ(shown[6], 70);
    EXPECT_EQ(shown[9], 70);
    EXPECT_EQ(shown[7], 90);
    EXPECT_EQ(core.GetBrain(1, false), b);
    EXPECT_EQ(core.GetBrain(0, true), nullptr);
    for (PlayerNumber_t p : {0, 2, 3}) EXPECT_NE(core.GetBrain(p, false), nullptr);
    EXPECT_EQ(core.GetBrain(4, false), nullptr) << "four brains are in use";
    core.ReleaseBrain(2);
    EXPECT_NE(core.GetBrain(4, false), nullptr);
}

TEST_F(AITest, AShortPuttCloseToThePhantomsTakesItAndALongOneNever) {
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    GLOBALS_SetOptionFlag(OPTION_BLING, 1);
    EXPECT_EQ(AI_PuttBand(4.0f / 3.0f), 0);
    EXPECT_EQ(AI_PuttBand(110.0f / 3.0f), 8);
    struct Case {
        float feet, strengthOff, degreesOff;
        bool takes;
    };
    const Case cases[] = {{4, 0.03f, 2.5f, true},
                          {4, 0.05f, 0.0f, false},
                          {4, 0.0f, 3.5f, false},
                          {110, 0.001f, 0.0f, false},
                          {110, 0.0f, 0.01f, false}};
    for (const Case& c : cases) {
        CoreShotInfo_t* shot = PuttBesideThePhantom(c.feet, c.strengthOff, c.degreesOff);
        EXPECT_EQ(shot->bling, c.takes) << c.feet << " " << c.strengthOff << " " << c.degreesOff;
        EXPECT_EQ(shot->strength == 0.4f, c.takes || c.strengthOff == 0.0f);
        EXPECT_EQ(core.m_phantomActive, 0) << "the phantom is released";
    }
    GLOBALS_SetOptionFlag(OPTION_BLING, 0);
}

TEST_F(AITest, OnlyThePlayerSetUpWithGolfer32PuttsWithTheWiderAngle) {
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    GLOBALS_SetOptionFlag(OPTION_BLING, 1);
    const Golfer_t saved = gg.golfer[0];
    // Just outside the four-foot band's angle but inside it widened by 6 % (no special equipment).
    const float degrees = core.m_puttAngleTolerance[0] * 1.03f;
    for (Golfer_t golfer : {0, 31, 32}) {
        gg.golfer[0] = golfer;
        CoreShotInfo_t* shot = PuttBesideThePhantom(4.0f, 0.0f, degrees);
        EXPECT_EQ(shot->bling, golfer == 32 ? 1 : 0) << golfer;
    }
    gg.golfer[0] = saved;
    GLOBALS_SetOptionFlag(OPTION_BLING, 0);
}

// The profiles' blocks are opened once for the run, before the fixture counts the arena.
class BlingTest : public AITest {
protected:
    void SetUp() override {
        OpenProfilesOnce();
        AITest::SetUp();
    }
};

TEST_F(BlingTest, AGrantedBlingRaisesTheProfilesOneCounterAndAResetProfileFallsBackToOneInEight) {
    ResetProfile(0);
    UserInfo* profile = GetUserInfo(0);
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    GLOBALS_SetOptionFlag(OPTION_BLING, 1);
    const int32_t savedPlayers = gg.numberOfPlayers;
    gg.numberOfPlayers = 1;
    profile->mValid = 1;
    profile->mBlingCounter = 8;
    GetGamePlayer(0)->blingHappened = 0;
    // A full shot within the angle tolerance of the phantom's plan takes it.
    CoreShotInfo_t* shot = Player(0, -100, kLieFairway, 0);
    shot->shotType = kShotFull;
    shot->club = 12;
    shot->perfect = 1;
    shot->aimAngle = 0.2f;
    AIAttemptedShots& ph = core.m_phantomBrain->m_bestAttempt;
    ph = AIAttemptedShots{};
    ph.m_shotType = kShotFull;
    ph.m_club = 10;
    ph.m_aimYaw = 0.21f;
    core.m_phantomReady = core.m_phantomActive = 1;
    core.PhantomImpartKnowledge(0);
    EXPECT_EQ(shot->bling, 1);
    EXPECT_EQ(shot->club, 10);
    EXPECT_EQ(GetGamePlayer(0)->blingHappened, 1);
    EXPECT_EQ(profile->mBlingBoost, 1);
    EXPECT_EQ(profile->mBlingCounter, 25);
    // One step a hole down to the floor of a profile that has had a bling, 15.
    for (int hole = 0; hole < 20; ++hole) EXPERT_UpdateBlingBling();
    EXPECT_EQ(profile->mBlingCounter, 15);
    // A reset profile starts at 15 with no bling had and steps down to 1 in 8 again.
    ResetProfile(0);
    EXPECT_EQ(profile->mBlingCounter, 15);
    EXPECT_EQ(profile->mBlingBoost, 0);
    profile->mValid = 1;
    for (int hole = 0; hole < 20; ++hole) EXPERT_UpdateBlingBling();
    EXPECT_EQ(profile->mBlingCounter, 8);
    // A profile not in use is left alone.
    profile->mValid = 0;
    profile->mBlingCounter = 20;
    EXPERT_UpdateBlingBling();
    EXPECT_EQ(profile->mBlingCounter, 20);
    ResetProfile(0);
    gg.numberOfPlayers = savedPlayers;
    GLOBALS_SetOptionFlag(OPTION_BLING, 0);
}

}  // namespace
