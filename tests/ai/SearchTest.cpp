// The shot search and the target choice of a brain on the test hole.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "career/GameModeDriver.h"
#include "modes/GameModes.h"
#include "shot/Physics.h"
#include "tests/ai/AIFixture.h"

using namespace ai_test;

namespace {

// Player 0's record is copied before the first Think and compared byte for byte after the last, so
// a brain that fell back on some other player's record would be caught. The return value is
// checked for forced and unforced calls, the end state 8 only for the unforced ones.
TEST_F(AITest, ABrainWithoutAShotRecordEndsAndWritesNothing) {
    AIBrain* brain = core.GetBrain(4, false);  // bound to no player: no shot record
    ASSERT_NE(brain, nullptr);
    ASSERT_EQ(brain->m_shotInfo, nullptr);
    const CoreShotInfo_t before = *GetGamePlayerCoreShotInfo(0);
    for (uint32_t state : {0u, 1u, 3u}) {
        // Set anew on each pass, because the Think before it has left the state at 8.
        brain->m_state = state;
        EXPECT_TRUE(brain->Think(false, false)) << "state " << state;
        EXPECT_EQ(brain->m_state, 8u);
    }
    brain->m_state = 5;
    EXPECT_TRUE(brain->Think(true, false));
    EXPECT_EQ(std::memcmp(&before, GetGamePlayerCoreShotInfo(0), sizeof before), 0);
}

// One Think from state 1 leaves the brain in state 4 with an attempt filled in but not yet
// evaluated. Forcing the decision at that point must still give a complete shot: club, type, aim
// and strength all come from that attempt.
TEST_F(AITest, AForcedDecisionBeforeAnyEvaluationCopiesTheFirstAttempt) {
    Hole();
    CoreShotInfo_t* shot = Player(0, -150, 0);
    AIBrain* brain = core.GetBrain(0, false);
    brain->m_state = 1;
    brain->Think(false, false);
    ASSERT_EQ(brain->m_state, 4u);
    // Taken by value, since the forced Think below may change the slot or move on to another one.
    const AIAttemptedShots first = brain->m_attempts[brain->m_attemptSlot];
    ASSERT_NE(first.m_club, 0);
    // An impossible club, so that the check on it passes only if the forced Think really wrote the
    // record.
    shot->club = -1;
    EXPECT_TRUE(brain->Think(true, false));
    EXPECT_EQ(shot->club, first.m_club);
    EXPECT_EQ(shot->shotType, first.m_shotType);
    EXPECT_FLOAT_EQ(shot->aimAngle, first.m_aimYaw);
    EXPECT_FLOAT_EQ(shot->strength, first.m_strength);
}

// Each call of AdjustTarget sees one miss long and one short and halves the gain: -0.225, then
// -0.1125. The next half would be -0.05625, which is weaker than the limit, so the gain stays at
// -0.1 from there on.
TEST_F(AITest, TheGainHalvesOnOppositeMissesButNeverAboveMinusATenth) {
    Hole();
    Player(0, -150, 0);
    AIBrain* brain = core.GetBrain(0, false);
    brain->m_state = 1;
    brain->Think(false, false);
    const float* target = brain->CurrentPossibleShot().m_target;
    // The best attempt missed long; every attempt before the one just evaluated missed short.
    for (int k = 0; k < 4; ++k) brain->m_bestAttempt.m_finalPos[k] = target[k];
    // The ball plays from z -150 towards larger z, so 5 yards more in z is long and 5 yards less
    // is short.
    brain->m_bestAttempt.m_finalPos[2] += 5.0f;
    brain->m_attemptCount = 3;
    float gains[4];
    for (float& g : gains) {
        // Every slot gets the short miss, so the test does not depend on which slot AdjustTarget
        // reads. It is written again for each round in case the call before changed an attempt.
        for (AIAttemptedShots& a : brain->m_attempts) {
            for (int k = 0; k < 4; ++k) a.m_finalPos[k] = target[k];
            a.m_finalPos[2] -= 5.0f;
        }
        brain->AdjustTarget();
        g = brain->m_gain;
    }
    EXPECT_FLOAT_EQ(gains[0], -0.225f);
    EXPECT_FLOAT_EQ(gains[1], -0.1125f);
    EXPECT_FLOAT_EQ(gains[2], -0.1f);
    EXPECT_FLOAT_EQ(gains[3], -0.1f);
}

// Clubs 0 to 5 count as drivers here. The target is beyond every other club, so when the driver is
// ruled out no club is left, and ChooseClub must answer kNoClub rather than the longest club that
// falls short.
TEST_F(AITest, DriversOnlyFromTheTeeAndUnderTheDriverMishitLimit) {
    ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
    // A target between the longest reach of the other clubs and the driver's.
    CoreShotInfo_t* shot = Player(0, -150, 0);
    shot->ball.lieModifier = 0.0f;
    float driver = 0.0f, others = 0.0f;
    for (Club_t c = 0; c < kClubPutter; ++c) {
        const float r = EXPERT_PlrClubMaxDistance(shot, kShotFull, c, 0.0f, true);
        (c <= 5 ? driver : others) = std::max(c <= 5 ? driver : others, r);
    }
    // The target is halfway between the two reaches. A gap of more than 2 yards keeps it over a
    // yard beyond the other clubs and over a yard inside the driver's reach, clear of rounding.
    ASSERT_GT(driver, others + 2.0f);
    const float far[4] = {0, 0, -150 + 0.5f * (driver + others), 1};
    struct Case {
        int32_t lie;
        uint8_t mishits;
        bool driver;
    };
    // The limit lies between the second and third mishit: 2 still allows the driver, 3 does not.
    // The last case has no mishits, so only the fairway lie can rule the driver out.
    const Case cases[] = {{0, 0, true}, {0, 2, true}, {0, 3, false}, {kLieFairway, 0, false}};
    for (const Case& c : cases) {
        shot = Player(0, -150, c.lie);
        // The reaches above were measured with a modifier of 0; the target fits between them only
        // if the same value holds here.
        shot->ball.lieModifier = 0.0f;
        shot->driverMishitCount = c.mishits;
        AIBrain* brain = core.GetBrain(0, false);
        const Club_t club = brain->ChooseClub(far, kShotFull);
        EXPECT_EQ(club <= 5, c.driver)
            << "lie " << c.lie << " mishits " << int(c.mishits) << " club " << club;
        if (!c.driver) {
            // The check above only shows that the answer is not a driver; this one shows that no
            // shorter club was taken in its place.
            EXPECT_EQ(club, kNoClub);
        }
    }
}

TEST_F(AITest, CollisionsWithTheCupAndOrdinaryGroundDoNotCount) {
    Hole();
    Player(0, -150, 0);
    AIBrain* brain = core.GetBrain(0, false);
    // State 5 is the one in which the brain simulates an attempt; the end of the test shows that
    // the same hit in state 4 is ignored.
    brain->m_state = 5;
    // The normal decides what counts as steep: flat points straight up, wall lies level. The cup,
    // its bevel and the flagstick are hit with the wall normal, so only their material can excuse
    // them.
    const float point[4] = {1, 0, 2, 1}, flat[4] = {0, 1, 0, 0}, wall[4] = {1, 0, 0, 0}, v[4] = {0, -1, 1, 0};
    brain->HandleCollision(point, flat, v, MaterialTypes::getMaterial(1), nullptr);
    brain->HandleCollision(point, wall, v, MaterialTypes::getMaterial(kMatCup0), nullptr);
    brain->HandleCollision(point, wall, v, MaterialTypes::getMaterial(11), nullptr);  // cup bevel
    brain->HandleCollision(point, wall, v, MaterialTypes::getMaterial(kMatFlagstick), nullptr);
    AIAttemptedShots& at = brain->m_attempts[brain->m_attemptSlot];
    EXPECT_EQ(at.m_collided, 0);
    brain->HandleCollision(point, flat, v, MaterialTypes::getMaterial(2), nullptr);  // green, flat
    EXPECT_EQ(at.m_touchedGreen, 1);
    EXPECT_EQ(at.m_collided, 0);
    brain->HandleCollision(point, wall, v, MaterialTypes::getMaterial(8), nullptr);  // a steep bank
    EXPECT_EQ(at.m_collided, 1);
    EXPECT_FLOAT_EQ(at.m_hitPoint[2], 2.0f);
    brain->m_state = 4;
    // Cleared by hand, or the mark from the bank above would hide whether this hit was recorded.
    at.m_collided = 0;
    brain->HandleCollision(point, wall, v, MaterialTypes::getMaterial(8), nullptr);
    EXPECT_EQ(at.m_collided, 0) << "only while simulating";
}

class RankingTest : public AITest {
protected:
    AIBrain* Brain(PlayerCtrl_t controller) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
        CoreShotInfo_t* shot = Player(0, -150, 0, controller);
        AIBrain* b = core.GetBrain(0, false);
        b->m_shotInfo = shot;
        for (STAT_e s : {2, 3}) shot->displayAttr[s] = shot->playingAttr[s] = 100;
        return b;
    }
    static AIPossibleShot Shot(float dist, float risk) {
        AIPossibleShot s{};
        s.m_distToPin = dist;
        s.m_risk = risk;
        s.m_club = 10;
        return s;
    }
};

// A positive result means that the first shot ranks higher. By the weighted sum alone the pin
// would lose to the near shot, 1 yard gained against 500 x 0.2 = 100 of risk, so reaching the pin
// has to be decided before any weighing.
TEST_F(RankingTest, ThePinFirstThenDistanceAndRiskWeightedBySkill) {
    AIBrain* b = Brain(kCtrlComputer);
    AIPossibleShot pin = Shot(0.0f, 500.0f), near = Shot(1.0f, 0.0f);
    EXPECT_GT(b->ComparePossibleShots(pin, near), 0.0f) << "the pin wins whatever its risk";
    EXPECT_LT(b->ComparePossibleShots(near, pin), 0.0f);
    // Skill of a computer player with power-bias attribute 2 and accuracy at 100: clamped to 0.8.
    AIPossibleShot a = Shot(10.0f, 50.0f), c = Shot(15.0f, 0.0f);
    // Skill 0.8 leaves a risk weight of 0.2: 5 yards nearer less 50 x 0.2 = 10 gives -5, so the
    // safer shot wins although it is farther from the pin.
    EXPECT_FLOAT_EQ(b->ComparePossibleShots(a, c), (15.0f - 10.0f) + (0.0f - 50.0f * 0.2f));
    // In the one-ball game with the one-ball AI, farther from the pin ranks higher.
    GameMgr()->CreateGameMode(17);
    oneball.SetUseOneBallAI(1);
    // Only the sign of the distance part turns round; the risk part stays, so the sum is -5 - 10 =
    // -15.
    EXPECT_FLOAT_EQ(b->ComparePossibleShots(a, c), (-15.0f + 10.0f) + (0.0f - 50.0f * 0.2f));
}

TEST_F(RankingTest, APreferredNodeLowersTheRiskAndASixthCandidatePushesTheFifthAside) {
    AIBrain* b = Brain(kCtrlComputer);
    const float t[4] = {0, 0, -100, 1};
    ASSERT_TRUE(b->AddPossibleShot(t, kShotFull, 15, 0));
    ASSERT_TRUE(b->AddPossibleShot(t, kShotFull, 15, 2));
    // The second shot added stands first: the list is kept in rank order, and the preferred node's
    // risk is 20 lower at the same distance.
    EXPECT_NEAR(b->m_possibleShots[0].m_risk, b->m_possibleShots[1].m_risk - 20.0f, 1e-4f);
    // Empties the list, so that the two shots above do not take up places among the five.
    b->InitialSetup();
    // Five candidates, nearest the pin first; their distances from the ball are 40 to 80 yards.
    for (float z : {-110.0f, -100.0f, -90.0f, -80.0f, -70.0f}) {
        const float p[4] = {0, 0, z, 1};
        ASSERT_TRUE(b->AddPossibleShot(p, kShotFull, 15, 0));
    }
    EXPECT_EQ(b->m_numPossibleShots, 5u);
    EXPECT_FLOAT_EQ(b->m_possibleShots[0].m_target[2], -70.0f);
    EXPECT_FALSE(b->m_haveClosestShot);
    // The list now runs -70, -80, -90, -100, -110 in z. A target at -111 is farther from the cup
    // than the last of them, so the call returns false and the shot is kept only as the reserve.
    const float worse[4] = {0, 0, -111, 1};
    EXPECT_FALSE(b->AddPossibleShot(worse, kShotFull, 15, 0))
        << "worse than all five: straight to the reserve";
    EXPECT_TRUE(b->m_haveClosestShot);
    EXPECT_FLOAT_EQ(b->m_closestShot.m_target[2], -111.0f);
    // This one goes in at the front and moves the others down, so -100 becomes the last and -110
    // drops out. The reserve held -111, and -110 replaces it as the better of the two.
    const float better[4] = {0, 0, -60, 1};
    EXPECT_TRUE(b->AddPossibleShot(better, kShotFull, 15, 0));
    EXPECT_EQ(b->m_numPossibleShots, 5u);
    EXPECT_FLOAT_EQ(b->m_possibleShots[0].m_target[2], -60.0f);
    EXPECT_FLOAT_EQ(b->m_possibleShots[4].m_target[2], -100.0f);
    EXPECT_FLOAT_EQ(b->m_closestShot.m_target[2], -110.0f)
        << "the fifth went to the reserve and ranks better";
}

TEST_F(AITest, TargetsAreTheCupsTheNodesOrTheCharacterNode) {
    Hole();
    Player(0, -150, kLieFairway);
    AIBrain* b = core.GetBrain(0, false);
    b->InitialSetup();
    b->PickPossibleTargets();
    ASSERT_GT(b->m_numPossibleShots, 0u);
    for (uint32_t i = 0; i < b->m_numPossibleShots; ++i) EXPECT_NE(b->m_possibleShots[i].m_club, kNoClub);

    // A computer golfer 0 on the tee: the character node with chance 100 and flag bit 0 is the only pick.
    const Golfer_t saved = gg.golfer[0];
    gg.golfer[0] = 0;
    Player(0, -150, 0);
    b->InitialSetup();
    b->PickPossibleTargets();
    ASSERT_EQ(b->m_numPossibleShots, 1u);
    EXPECT_FLOAT_EQ(b->m_possibleShots[0].m_target[0], 10.0f);
    EXPECT_FLOAT_EQ(b->m_possibleShots[0].m_target[2], -20.0f);

    // The node belongs to golfer 0 only: a player set up with another golfer (5) or a created golfer (61)
    // gets the ordinary targets.
    for (Golfer_t other : {5, 61}) {
        gg.golfer[0] = other;
        b->InitialSetup();
        b->PickPossibleTargets();
        // More than one candidate shows that the ordinary targets were used, since the character
        // node would have stood alone; the loop then makes sure that the node at (10, -20) is not
        // among them.
        EXPECT_GT(b->m_numPossibleShots, 1u) << other;
        for (uint32_t i = 0; i < b->m_numPossibleShots; ++i)
            EXPECT_FALSE(b->m_possibleShots[i].m_target[0] == 10.0f && b->m_possibleShots[i].m_target[2] == -20.0f)
                << other;
    }
    gg.golfer[0] = saved;
}

// A career driver whose character-node rule gives a set answer and keeps the flags it was asked with.
class CharNodeDriver : public GameModeDriver {
public:
    bool CheckCharNodeFlag(uint16_t flags) override {
        asked.push_back(flags);
        return take;
    }
    bool take = false;
    std::vector<uint16_t> asked;
};

// Flags 6 have bits 1 and 2 set and bit 0 clear, so this node needs the driver's consent. With no
// driver, or one that refuses, only the hole's own node is left; with consent there are two.
TEST_F(AITest, ACharacterNodeWithoutItsAlwaysBitGoesByTheCareerDriversRule) {
    Hole();
    // A second character node for golfer 0 without bit 0 (flags 6), beside the hole's always-usable one.
    Load(21, NetworkRing({-10, -30}), writers::CharacterNetworkAttributes({{1, 6, 100.0f}}));
    Player(0, -150, 0);
    AIBrain* b = core.GetBrain(0, false);
    GameModeDriverManager* m = GMDriverMgr();
    ASSERT_NE(m, nullptr);
    GameModeDriver* const before = m->GetGameModeDriver();

    const struct {
        bool haveDriver, take;
        uint32_t shots;
    } cases[] = {{false, false, 1}, {true, false, 1}, {true, true, 2}};
    for (const auto& c : cases) {
        // Made afresh for each case, so that the list of flags asked starts empty.
        CharNodeDriver driver;
        driver.take = c.take;
        m->SetGameModeDriverForTest(c.haveDriver ? &driver : nullptr);
        b->InitialSetup();
        b->PickPossibleTargets();
        EXPECT_EQ(b->m_numPossibleShots, c.shots) << c.haveDriver << c.take;
        if (c.haveDriver) {
            // Exactly one entry: the driver is asked once in a pick, and the node with bit 0 is
            // taken without asking.
            EXPECT_EQ(driver.asked, std::vector<uint16_t>{6}) << "only the node without bit 0";
        }
        bool second = false;
        for (uint32_t i = 0; i < b->m_numPossibleShots; ++i)
            second |= b->m_possibleShots[i].m_target[0] == -10.0f && b->m_possibleShots[i].m_target[2] == -30.0f;
        EXPECT_EQ(second, c.take) << c.haveDriver;
    }
    // The manager still holds the address of the last case's driver, which has gone out of scope,
    // so the former one must be put back before anything calls it.
    m->SetGameModeDriverForTest(before);
}

TEST_F(AITest, TheSameSeedDecidesTheSameShot) {
    Hole();
    CoreShotInfo_t records[2];
    int calls[2];
    for (int run = 0; run < 2; ++run) {
        // Both the random numbers and the brain start over in each run: the seed is set here and
        // the brain is released at the end of the loop. Otherwise the second decision would carry
        // on from the first.
        Misc_InitModule(77);
        CoreShotInfo_t* shot = Player(5, -60, kLieFairway);
        core.InitialSetup(0, false, 0);
        calls[run] = Decide(core.GetBrain(0, true));
        records[run] = *shot;
        core.ReleaseBrain(0);
    }
    EXPECT_EQ(calls[0], calls[1]);
    EXPECT_EQ(std::memcmp(&records[0], &records[1], sizeof records[0]), 0);
}

// Follows a whole computer turn: the brain decides, ScrewItUp spoils the decided shot, and the
// result is launched and simulated on the real ball until it rests.
TEST_F(AITest, AComputerTeeShotComesToRestInPlay) {
    Hole();
    Misc_InitModule(5);
    CoreShotInfo_t* shot = Player(0, -150, 0);
    core.InitialSetup(0, false, 0);
    AIBrain* brain = core.GetBrain(0, true);
    ASSERT_NE(brain, nullptr);
    Decide(brain);
    brain->ScrewItUp();
    // The swing launches the decided shot on the real ball.
    const float power = std::clamp(
        shot->strength * EXPERT_StrengthMultiplier(shot, shot->shotType, shot->club, shot->ballInStance),
        0.01f, 1.5f);
    Physics_ShotImpact(&shot->ball, shot->club, shot->putterClass, shot->shotType, shot->ballInStance, power,
                       shot->aimAngle, shot->faceDirection, shot->strokeDirection, 0, 0);
    // The step limit makes a ball that never settles fail the next check instead of hanging the
    // test.
    for (int i = 0; i < 3000 && !Physics_BallIsStopped(&shot->ball); ++i) Physics_Simulate(&shot->ball, 20);
    EXPECT_TRUE(Physics_BallIsStopped(&shot->ball));
    EXPECT_NE(shot->ball.motionState, kBallLost);
    // True is the good answer here: the ball lies inside a boundary outline, which is the side in
    // play.
    EXPECT_TRUE(Ter_PointInOOBNetwork(shot->ball.position));
    EXPECT_GT(shot->ball.position[2], -100.0f) << "the tee shot went forward";
}

}  // namespace

// The one-ball game's circle of trust fixes the radius of the computer golfer's candidates: with a circle
// in force they stand four fifths of its radius from the cup, whatever the ball's distance; a wider circle
// moves them out.
TEST_F(AITest, TheOneBallCircleOfTrustPlacesTheComputersTargets) {
    Hole();
    Player(0, 20, kLieFairway);  // 100 yards short of the cup
    ASSERT_TRUE(GameMgr()->CreateGameMode(17));
    AIBrain* b = core.GetBrain(0, false);
    float cup[4];
    Physics_GetCupPosition(cup);
    for (float radius : {40.0f, 70.0f}) {
        oneball.m_bCircleDrawn = 1;
        oneball.m_fCircleRadius = radius;
        b->InitialSetup();
        b->m_numPossibleShots = 0;
        // Called directly, so only the placing of the targets is tested. The expected distances
        // from the cup are 0.8 x 40 = 32 and 0.8 x 70 = 56 yards, while the ball stays 100 yards
        // away in both rounds.
        b->OneBall_PickPossibleTargets();
        ASSERT_GT(b->m_numPossibleShots, 0u) << radius;
        for (uint32_t i = 0; i < b->m_numPossibleShots; ++i) {
            const float* t = b->m_possibleShots[i].m_target;
            EXPECT_NEAR(std::hypot(t[0] - cup[0], t[2] - cup[2]), 0.8f * radius, 0.01f) << radius;
        }
    }
    // The one-ball state is global, so the circle is taken away again for the tests that follow.
    oneball.m_bCircleDrawn = 0;
    oneball.m_fCircleRadius = 0.0f;
}
