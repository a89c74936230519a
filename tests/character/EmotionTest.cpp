// Players' emotions: the rules by state, lie, shot, hit, bounce and arc; the post-shot result and the
// animation kinds; event 43 on a change; the suspense meter of a rolling ball.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/Expert.h"
#include "character/Emotion.h"
#include "game/CourseTable.h"
#include "hud/GUI.h"
#include "golferstate/GolferState.h"
#include "tests/flow/FlowFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

// Answers the two questions about a putt's weight from flags the test sets, whichever player is
// asked about.
class PuttDriver : public GameModeDriver {
public:
    bool IsPuttForWin(PlayerNumber_t) override { return win; }
    bool IsPuttForLead(PlayerNumber_t) override { return lead; }
    bool win = false, lead = false;
};

// Besides giving a fixed answer, notes the stroke count at the moment of the question, so a test
// can see a temporary change that is undone before the call returns.
class WinningMode : public RecordingMode {
public:
    bool IsPuttForWin(PlayerNumber_t p) override {
        askedStrokes = GetGamePlayer(p)->hole.strokes[0];
        return win;
    }
    bool win = false;
    // Stays -1 if the question is never asked.
    int32_t askedStrokes = -1;
};

}  // namespace

// Works on player 0's emotion record through the global gEmotions, with the emotions, the effect
// settings and the event log reset around each test.
class EmotionTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        Emotion_ResetAll();
        gGameEffectSettings = GameEffectSettings_t{};
        // Cleared last, so events raised during the set-up do not enter the count in Raised43.
        gFlowRecord.events.clear();
    }
    void TearDown() override {
        Emotion_ResetAll();
        gGameEffectSettings = GameEffectSettings_t{};
        // Set by the post-shot test and global, so it has to be cleared for the tests that follow.
        trophyQued = 0;
        if (Ter_gTerrainGameDataMgr.GetTGD()) terrain_fixture::Release();
        FlowTest::TearDown();
    }
    // Player 0 stands on a known green material with a putt that qualifies for a scripted moment (putting
    // for eagle on the first stroke of the hole) in a mode that allows moments; off: no terrain.
    void QualifyingPutt(bool on) {
        // Drops any earlier terrain first, so the helper can be called again and again in a loop.
        if (Ter_gTerrainGameDataMgr.GetTGD()) terrain_fixture::Release();
        if (!on) return;
        ASSERT_TRUE(terrain_fixture::Install(
            writers::WriteTgd(writers::MakeTgdGrid(2, 1, -50, -50, 100, std::vector<float>(6, 0.0f), {0, 1}))));
        GameMgr()->GetGameMode()->m_specialMeterMoments = 1;
        P(0).shot.ball.lie = kLieGreen;
        P(0).shot.ball.currentMaterial = 0;
        // Checks that the putt really is for eagle or better. With no strokes played, a par 3
        // gives 3 - (0 + 1) = 2, which just qualifies.
        ASSERT_GE(GM_GetCurrentHolePar() - (P(0).hole.strokes[GameMgr()->GetGameData()->GetCurrentHoleIndex()] + 1), 2);
    }
    int32_t Raised43() const {
        int32_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& e : gFlowRecord.events) n += e.event == 43;
        return n;
    }
    void Expect(int32_t type, int32_t strength, const std::string& what) {
        EXPECT_EQ(gEmotions[0].type, type) << what;
        EXPECT_EQ(gEmotions[0].strength, strength) << what;
    }
};

TEST_F(EmotionTest, BeforeTheShotTheTensionFollowsTheLieAndThePuttsWeight) {
    PuttDriver driver;
    // The test's driver lives on the stack, so the old one is kept here and put back before the
    // function ends.
    GameModeDriver* before = GMDriverMgr()->GetGameModeDriver();
    GMDriverMgr()->SetGameModeDriverForTest(&driver);
    // Lie 9 is where the putt's weight shows: strength 1 for a plain putt, 2 for the lead and 3
    // for the win, which outranks the lead when both are set. Lie 11 has both set and stays at 1.
    const struct {
        int32_t lie;
        bool win, lead;
        int32_t strength;
    } cases[] = {{0, false, false, 1},  {1, false, false, 1}, {2, false, false, 1}, {3, false, false, 2},
                 {8, false, false, 2},  {9, false, false, 1}, {9, false, true, 2},  {9, true, true, 3},
                 {10, false, false, 1}, {11, true, true, 1},  {12, false, false, 0}, {13, false, false, 0}};
    for (const auto& c : cases) {
        driver.win = c.win;
        driver.lead = c.lead;
        P(0).shot.ball.lie = c.lie;
        Emotion_PreShotEmotionUpdate(0);
        Expect(kEmotionTension, c.strength, "lie " + std::to_string(c.lie));
    }
    GMDriverMgr()->SetGameModeDriverForTest(before);
}

TEST_F(EmotionTest, TheSwingsTensionFollowsTheShotAndItsLength) {
    // The limits themselves belong to the lower grade: type 1 needs more than 250 for strength 2,
    // and type 0 more than 20. Type 2 stays at 0 even at 300. In the last row a distance of 1
    // would be too short, but the scripted moment gives 2.
    const struct {
        int32_t shotType;
        float distance;
        bool scripted;
        int32_t strength;
    } cases[] = {{1, 251.0f, false, 2}, {1, 250.0f, false, 1}, {1, 100.0f, false, 0}, {0, 21.0f, false, 2},
                 {0, 20.0f, false, 1},  {0, 10.0f, false, 0},  {2, 300.0f, false, 0}, {0, 1.0f, true, 2}};
    for (const auto& c : cases) {
        CoreShotInfo_t& s = P(0).shot;
        s.shotType = c.shotType;
        s.startPosition[0] = 10.0f;
        s.startPosition[2] = 5.0f;
        // The distance is measured on the ground plane: height does not count.
        s.target[0] = 10.0f + c.distance * 0.6f;
        // If height counted, these 40 units would push the rows of 10 and 20 past the limit of 20,
        // and they would come out as strength 2.
        s.target[1] = 40.0f;
        s.target[2] = 5.0f + c.distance * 0.8f;
        // With false this only releases the terrain. The lie, the material and the mode's flag set
        // by a scripted row stay, so a row added after it would inherit them.
        QualifyingPutt(c.scripted);
        Emotion_SwingEmotionUpdate(0);
        Expect(kEmotionTension, c.strength, "type " + std::to_string(c.shotType) + " " + std::to_string(c.distance));
    }
}

TEST_F(EmotionTest, TheHitIsJudgedByItsDistanceFromTheIdealPower) {
    const float ideal = EXPERT_ChooseStrength(0);
    // Without a finite ideal the offsets below would mean nothing, so the test stops here.
    ASSERT_TRUE(std::isfinite(ideal));
    // The offsets have both signs because the size of the miss counts, not its direction. A miss
    // of 0.1 is still type 0, while 0.35 and 0.5 are type 1 with growing strength.
    const struct {
        float off;
        int32_t type, strength;
    } cases[] = {{0.1f, 0, 1}, {-0.25f, 4, 0}, {0.35f, 1, 1}, {-0.5f, 1, 2}};
    for (const auto& c : cases) {
        P(0).swing.swingPower = ideal + c.off;
        Emotion_BallHitUpdate(0);
        Expect(c.type, c.strength, "off by " + std::to_string(c.off));
    }
}

TEST_F(EmotionTest, TheFirstBounceIsJudgedByTheGroundsLieClass) {
    std::vector<TGD_MaterialInfo> table;
    terrain_fixture::SetMaterials(table, {{2, 0, 0.5f}, {5, 0, 0.5f}, {6, 0, 0.5f}, {3, 0, 0.5f}, {11, 0, 0.5f},
                                          {4, 0, 0.5f}, {7, 0, 0.5f}});
    // The first number is an index into the table above, not a lie class: material 1 has class 5
    // and material 4 has class 11. -1 and 99 lie outside the seven entries and must give 4/0
    // without a table read.
    const struct {
        int32_t material, type, strength;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}, {4, 1, 1}, {5, 0, 0}, {6, 4, 0}, {-1, 4, 0}, {99, 4, 0}};
    for (const auto& c : cases) {
        P(0).shot.ball.currentMaterial = c.material;
        Emotion_BallBounceUpdate(0);
        Expect(c.type, c.strength, "material " + std::to_string(c.material));
    }
}

TEST_F(EmotionTest, AtTheTopOfTheArcTheLineChangesTheFeeling) {
    // From 0/1 the result falls in steps as the angle grows: 10 degrees raises the strength to 2,
    // 30 keeps it, 40 lowers it to 0 and 46 changes the type. A strength of 2 is not raised
    // further. Type 1 goes the other way, back to 0 at 60 degrees.
    const struct {
        int32_t type, strength;
        float degrees;  // the ball's angle off the line from the shot to the aim point
        int32_t toType, toStrength;
    } cases[] = {
        {0, 1, 10.0f, 0, 2}, {0, 2, 10.0f, 0, 2}, {0, 1, 30.0f, 0, 1}, {0, 1, 40.0f, 0, 0},
        {0, 1, 46.0f, 1, 1},  // more than 45 degrees off: positive 1 turns negative 1
        {1, 0, 10.0f, 1, 1}, {1, 1, 60.0f, 0, 1},
        {4, 0, 10.0f, 0, 0}, {4, 0, 30.0f, 4, 0}, {4, 0, 40.0f, 1, 0}, {2, 2, 60.0f, 1, 1},
    };
    for (const auto& c : cases) {
        CoreShotInfo_t& s = P(0).shot;
        for (int k = 0; k < 3; ++k) s.startPosition[k] = 0.0f;
        s.target[0] = 0.0f;
        s.target[2] = 100.0f;
        const float a = c.degrees * 3.14159265f / 180.0f;
        // The line runs along z, so sine and cosine put the ball 40 units out at the wanted angle.
        // For 46 degrees that is about x 28.8 and z 27.8.
        s.ball.position[0] = 40.0f * std::sin(a);
        // The height must not enter the angle. Measured in space against a level line, the 10
        // degree ball would be about 38 degrees off and land in another band.
        s.ball.position[1] = 30.0f;
        s.ball.position[2] = 40.0f * std::cos(a);
        // The update changes the feeling already in the record, so each row has to set its
        // starting point.
        gEmotions[0].type = c.type;
        gEmotions[0].strength = c.strength;
        Emotion_BallTopOfArcUpdate(0);
        Expect(c.toType, c.toStrength, std::to_string(c.type) + "/" + std::to_string(c.strength) + " at " +
                                           std::to_string(c.degrees));
    }
}

TEST_F(EmotionTest, AChangeRaisesEvent43OnceAndAPlayerOutsideTheFourIsIgnored) {
    // The neutral result below depends on this state, so the test stops if the fixture starts
    // elsewhere.
    ASSERT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_WAIT);
    // A start that is not neutral makes the first update a real change, which is what raises the
    // event.
    gEmotions[0].type = kEmotionPositive;
    gEmotions[0].strength = 2;
    Emotion_UpdatePlayerEmotion(0);  // Wait: every field neutral
    EXPECT_EQ(gEmotions[0].type, kEmotionNeutral);
    EXPECT_EQ(gEmotions[0].predictedAnimationType, 5);
    EXPECT_EQ(Raised43(), 1);
    Emotion_UpdatePlayerEmotion(0);
    EXPECT_EQ(Raised43(), 1) << "no change, no event";

    // One below the first player, one past the last and one far off. The setters must do nothing
    // and the getters return their fallback values.
    for (PlayerNumber_t p : {-1, 4, 1000}) {
        Emotion_UpdatePlayerEmotion(p);
        Emotion_PostBallEvent(p, 1);
        Emotion_SetAnimationType(p, 0);
        Emotion_ResetSuspenseMeter(p);
        Emotion_UpdateSuspenseMeter(p);
        EXPECT_EQ(Emotion_GetEmotionType(p), -1);
        EXPECT_EQ(Emotion_GetEmotionStrength(p), -1);
        EXPECT_EQ(Emotion_GetPredictedEmotionAnimationType(p), -1);
        EXPECT_EQ(Emotion_GetAnimationType(p), 5);
        // Starts at 7 so the check for -1 proves that the output is written even when the call
        // returns false.
        int32_t v = 7;
        EXPECT_FALSE(Emotion_GetSuspenseMeter(p, &v));
        EXPECT_EQ(v, -1);
    }
    // Still the one event from player 0: the calls for players outside the range raised none.
    EXPECT_EQ(Raised43(), 1);
}

TEST_F(EmotionTest, BallEventsAreStoredACollisionNeverHidesTheFirstBounce) {
    Emotion_PostBallEvent(0, kBallEmotionFirstBounce);
    // Dropped, because the first bounce is still the last event. After the top of the arc, the
    // same collision further down is stored.
    Emotion_PostBallEvent(0, kBallEmotionCollision);
    EXPECT_EQ(gEmotions[0].lastBallEvent, kBallEmotionFirstBounce);
    Emotion_PostBallEvent(0, kBallEmotionTopOfArc);
    EXPECT_EQ(gEmotions[0].lastBallEvent, kBallEmotionTopOfArc);
    Emotion_PostBallEvent(0, kBallEmotionCollision);
    EXPECT_EQ(gEmotions[0].lastBallEvent, kBallEmotionCollision);
    // The swing's start leaves the record waiting; the flight's first frame makes it a hit.
    Emotion_BeginSwing(0);
    EXPECT_EQ(gEmotions[0].lastBallEvent, kBallEmotionPending);
    Emotion_BeginFlight(0);
    EXPECT_EQ(gEmotions[0].lastBallEvent, kBallEmotionHit);
    // A second call changes nothing, so it does no harm if the flight's start is reported again.
    Emotion_BeginFlight(0);
    EXPECT_EQ(gEmotions[0].lastBallEvent, kBallEmotionHit);
}

TEST_F(EmotionTest, ThePostShotResultNamesLossesAndIsNeutralInTheTutorial) {
    P(0).shot.ball.lie = kLieFairway;
    // The prediction starts equal to the real ball, so a later difference comes from the one field
    // the test changes.
    P(0).predictedBall = P(0).shot.ball;
    Emotion_PostShotUpdate(0, 0);
    EXPECT_EQ(gEmotions[0].type, kEmotionNeutral);
    EXPECT_EQ(gEmotions[0].animationType, 5);

    // A predicted ball out of bounds writes only the predicted fields.
    P(0).predictedBall.lie = kLieOutOfBounds;
    // The second argument chooses the ball: 1 judges the predicted one, 0 the real one.
    Emotion_PostShotUpdate(0, 1);
    EXPECT_EQ(gEmotions[0].predictedType, kEmotionNegative);
    EXPECT_EQ(gEmotions[0].predictedStrength, 3);
    EXPECT_EQ(gEmotions[0].predictedAnimationType, 4);
    EXPECT_EQ(gEmotions[0].type, kEmotionNeutral);

    // The player's own over-limit mark.
    P(0).flagBytes[kFlagPickedUp] = 1;
    Emotion_PostShotUpdate(0, 0);
    EXPECT_EQ(gEmotions[0].type, kEmotionNegative);
    EXPECT_EQ(gEmotions[0].animationType, 4);
    // Cleared so that the mark cannot decide the next result.
    P(0).flagBytes[kFlagPickedUp] = 0;

    // A scripted game-changing moment that did it.
    // (a trophy queued by the shot makes it a success)
    gGameEffectSettings.momentActive = 1;
    QualifyingPutt(true);
    trophyQued = 1;
    Emotion_PostShotUpdate(0, 0);
    EXPECT_EQ(gEmotions[0].type, kEmotionPositive);
    EXPECT_EQ(gEmotions[0].strength, 3);
    EXPECT_EQ(gEmotions[0].animationType, 2);

    // The trophy is still queued and the moment flag was not cleared here, yet the result must be
    // neutral: the mode outweighs them.
    ASSERT_TRUE(GameMgr()->CreateGameMode(11));
    Emotion_PostShotUpdate(0, 0);
    EXPECT_EQ(gEmotions[0].type, kEmotionNeutral);
    EXPECT_EQ(gEmotions[0].predictedAnimationType, 5);
}

TEST_F(EmotionTest, TheAnimationKindSetsTypeStrengthAndThePrediction) {
    // Kinds 0 to 2 give type 0 with strengths 1 to 3. The row order matters: the type 1 expected
    // for kinds 5 to 8 is also what kind 4 left behind, while their strength must drop from 3 to
    // 0.
    const struct {
        int32_t kind, type, strength;
    } cases[] = {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 1, 3}, {4, 1, 3}, {5, 1, 0}, {6, 1, 0}, {7, 1, 0}, {8, 1, 0}};
    // Each kind starts from the previous result, so the fields a kind leaves alone show.
    for (const auto& c : cases) {
        Emotion_SetAnimationType(0, c.kind);
        Expect(c.type, c.strength, "kind " + std::to_string(c.kind));
        EXPECT_EQ(gEmotions[0].animationType, c.kind);
        EXPECT_EQ(gEmotions[0].predictedAnimationType, c.kind);
        // The prediction must follow the real result, so a reader of the predicted fields does not
        // see the previous kind.
        EXPECT_EQ(gEmotions[0].predictedStrength, c.strength);
    }
}

TEST_F(EmotionTest, AHoledPuttForTheWinIsTheBiggestReaction) {
    // Lives on the stack, so the fixture's mode_ has to be put back before the test returns.
    WinningMode mode;
    mode.SetGameData(GameMgr()->GetGameData());
    GameMgr()->SetGameModeForTest(&mode);
    P(0).hole.strokes[0] = 4;
    mode.win = true;
    // The win flag alone is not enough. With the ball in the cup, kind 0 is raised to 2; on the
    // green below, with the flag still set, it stays 0.
    P(0).shot.ball.lie = kLieInCup;
    Emotion_SetAnimationType(0, 0);
    EXPECT_EQ(gEmotions[0].animationType, 2);
    // The count goes from 4 to 3 for the question and is back at 4 after the call, as the next
    // check shows.
    EXPECT_EQ(mode.askedStrokes, 3) << "asked as before the holing stroke";
    EXPECT_EQ(P(0).hole.strokes[0], 4);
    P(0).shot.ball.lie = kLieGreen;
    Emotion_SetAnimationType(0, 0);
    EXPECT_EQ(gEmotions[0].animationType, 0);
    GameMgr()->SetGameModeForTest(&mode_);
}

TEST_F(EmotionTest, APuttRollingAtTheCupGradesThreeTwoOneZeroThenRollingPastFinishes) {
    ASSERT_TRUE(terrain_fixture::Install(
        writers::WriteTgd(writers::MakeTgdGrid(2, 1, -50, -50, 100, std::vector<float>(6, 0.0f), {0, 1}))));
    // With the cup at the origin and the ball on the x axis, the distance is simply |x|, and the
    // sign of the speed tells whether the ball approaches or leaves.
    game().cupLocation[0] = game().cupLocation[1] = game().cupLocation[2] = 0.0f;
    PhysicsBall_t& ball = P(0).shot.ball;
    Emotion_ResetSuspenseMeter(0);
    auto roll = [&](float x, float vx) {
        ball.motionState = kBallRolling;
        ball.position[0] = x;
        ball.position[2] = 0.0f;
        // Set to the present distance, as if the ball had never been nearer to the cup.
        ball.closestToCup = std::fabs(x);
        ball.velocity[0] = vx;
        ball.velocity[1] = ball.velocity[2] = 0.0f;
        ball.shownSpeed = 1.0f;
        Emotion_UpdateSuspenseMeter(0);
        // A value the meter does not report in these cases, so a call that left the output alone
        // would show up.
        int32_t v = -7;
        const bool finished = Emotion_GetSuspenseMeter(0, &v);
        return std::make_pair(finished, v);
    };
    // Distance 12 gives no level, 8 gives 0, 3 gives 1, 1 gives 2 and 0.3 gives 3. A level is
    // handed out when it is new, otherwise the value is -1.
    EXPECT_EQ(roll(12.0f, -1.0f), std::make_pair(false, -1)) << "too far to grade";
    EXPECT_EQ(roll(8.0f, -1.0f), std::make_pair(false, 0));
    EXPECT_EQ(roll(7.0f, -1.0f), std::make_pair(false, -1)) << "the same level is reported once";
    EXPECT_EQ(roll(3.0f, -1.0f), std::make_pair(false, 1));
    EXPECT_EQ(roll(1.0f, -1.0f), std::make_pair(false, 2));
    EXPECT_EQ(roll(0.3f, -1.0f), std::make_pair(false, 3));
    // Past the cup and away from it: the meter finishes and stays finished until it is reset.
    EXPECT_EQ(roll(-0.4f, -1.0f), std::make_pair(true, 3));
    // The ball now moves back towards the cup, but a finished meter does not open again.
    EXPECT_EQ(roll(-0.2f, 1.0f), std::make_pair(true, 3));
    Emotion_ResetSuspenseMeter(0);
    int32_t v = 0;
    EXPECT_FALSE(Emotion_GetSuspenseMeter(0, &v));
    EXPECT_EQ(v, -1);
    // A predicted good result keeps grading a ball that runs off line.
    gEmotions[0].predictedType = kEmotionPositive;
    gEmotions[0].predictedStrength = 1;
    // At |x| = 1 the level is 2, as on the approach. The ball is moving away, which finished the
    // meter at -0.4 above, but the good prediction keeps it running.
    EXPECT_EQ(roll(-1.0f, -1.0f), std::make_pair(false, 2));
}

TEST_F(EmotionTest, AFlightNearTheCupStartsTheBuildUpOnce) {
    ASSERT_TRUE(terrain_fixture::Install(
        writers::WriteTgd(writers::MakeTgdGrid(2, 1, -50, -50, 100, std::vector<float>(6, 0.0f), {0, 1}))));
    PhysicsBall_t& ball = P(0).shot.ball;
    ball.motionState = kBallFlying;
    // The limit is strict: 60 leaves the flag off, and 39 and 20 set it.
    for (float d : {60.0f, 39.0f, 20.0f}) {
        ball.closestToCup = d;
        Emotion_UpdateSuspenseMeter(0);
        EXPECT_EQ(gEmotions[0].arcBuildupOn, d < 40.0f) << d;
    }
    // Exactly 40 is not below the limit, so the flag that was on at 20 reads 0 again.
    ball.closestToCup = 40.0f;
    Emotion_UpdateSuspenseMeter(0);
    EXPECT_EQ(gEmotions[0].arcBuildupOn, 0);
}
