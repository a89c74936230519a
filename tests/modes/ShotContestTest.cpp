// The shot contests: closest to the pin, the putting challenge and the longest drive.
#include <cfloat>
#include <cstring>

#include "hud/GUI.h"
#include "tests/support/GuiQueue.h"
#include "tests/modes/SkillZoneFixture.h"

namespace {

class ContestTest : public SkillZoneTest {
protected:
    // The cast is unchecked, so the type must be one whose mode derives from GameModeBase_MINI.
    // The names are set because the mini scorecard prints them.
    GameModeBase_MINI& Contest(int32_t type, int32_t players) {
        Use(type, players);
        game().currentGolfer = 0;
        Cup(0.0f, 100.0f);  // the pin of flag position 0 (no skill-zone mode takes it)
        std::strcpy(P(0).golfer.firstName, "Ann");
        std::strcpy(P(1).golfer.firstName, "Bob");
        return *static_cast<GameModeBase_MINI*>(GameMgr()->GetGameMode());
    }
    // Player p's shot: the ball at rest with a lie at (x, z), launched from the origin.
    void Play(GameModeBase_MINI& mode, PlayerNumber_t p, int32_t lie, float x, float z) {
        // Position, lie and current golfer must all be in place before UpdateAfterShotTaken, which
        // turns the resting ball into a result. The lie is set after Ball so that the caller's
        // value stands.
        Ball(p, 0, x, z);
        P(p).shot.ball.lie = lie;
        game().currentGolfer = p;
        mode.UpdateAfterShotTaken(p);
    }
};

TEST_F(ContestTest, EachContestAnswersItsOwnTypeAndShots) {
    struct Case {
        int32_t type;
        GameModeBase_MINI* mode;
        int32_t shots;
    };
    const Case cases[] = {{39, &closestToPin, 3}, {40, &puttingChallenge, 5}, {38, &longestDrive, 3}};
    for (const Case& c : cases) {
        auto& mode = Contest(c.type, 2);
        EXPECT_EQ(&mode, c.mode);
        EXPECT_EQ(mode.m_NumberOfShots, c.shots);
        void* out = nullptr;
        // Each contest must refuse the types of the other two, and also 666, the id that
        // skill-zone modes answer.
        for (int32_t t : {38, 39, 40, 666}) EXPECT_EQ(mode.QueryInterface(t, out), t == c.type) << c.type;
        EXPECT_EQ(mode.m_ChallengeData, nullptr);
        // FLT_MAX marks a shot not yet played. Results are indexed by player, then shot, and shot
        // index 9 lies beyond the 3 or 5 shots a contest uses, so the fill is not limited to the
        // shots in play.
        EXPECT_EQ(mode.m_Results[3][9], FLT_MAX);
        EXPECT_TRUE(mode.IsMiniGameMode());
        EXPECT_FALSE(mode.AllowsMidRoundSave());
        EXPECT_TRUE(mode.ShowEndGameUIWithoutScorecard());
        EXPECT_EQ(game().scoreType, 1);
    }
}

// Player 4 stands for no winner, whether the round is incomplete or tied. With the pin at (0,
// 100), a putt resting at (0.5, 100) scores a distance of 0.5 and loses to the holed putt's 0.
TEST_F(ContestTest, AHoledPuttBeatsANearMissAndTwoHoledPuttsTie) {
    auto& mode = Contest(40, 2);
    EXPECT_EQ(mode.GetShotWinner(-1), 4) << "no shot completed yet";
    EXPECT_EQ(mode.GetHonors(4, 0), 0);
    Play(mode, 0, kLieInCup, 0.0f, 100.0f);
    EXPECT_EQ(mode.GetShotWinner(0), 4) << "the round is not complete";
    EXPECT_EQ(mode.GetHonors(4, 0), 1);
    Play(mode, 1, kLieGreen, 0.5f, 100.0f);
    // The shot index moves on only once both players have putted; after player 0 alone the round
    // still had no winner.
    EXPECT_EQ(mode.m_ShotIndex, 1);
    EXPECT_EQ(TakeLastQueuedUIMessage().message, 22);
    EXPECT_EQ(mode.m_Results[0][0], 0.0f);
    EXPECT_EQ(mode.m_Results[1][0], 0.5f);
    EXPECT_EQ(mode.GetShotWinner(0), 0);
    // With two players a won shot adds one to the winner and takes one from the loser, which the
    // scorecard shows as up and down.
    EXPECT_EQ(mode.CalculateScore(0), 1);
    EXPECT_EQ(mode.CalculateScore(1), -1);
    EXPECT_EQ(mode.GetHonors(4, 0), 0) << "the next round starts with player 0";
    EXPECT_STREQ(mode.GetMiniScorecardString(), "UI_MINI_GameScore\nAnn   UI_UP_HUD\nBob   UI_DN_HUD");
    char score[32];
    game().currentGolfer = 1;
    mode.GetCurrentScoreString(score, sizeof score);
    EXPECT_STREQ(score, "UI_DN_HUD");
    Play(mode, 0, kLieInCup, 0.0f, 100.0f);
    Play(mode, 1, kLieInCup, 0.0f, 100.0f);
    EXPECT_EQ(mode.GetShotWinner(1), 4);
    EXPECT_EQ(mode.CalculateScore(0), 1) << "a tie changes no score";
    EXPECT_STREQ(mode.GetMiniScorecardString(), "UI_MINI_Tie\nAnn   UI_UP_HUD\nBob   UI_DN_HUD");
    // Two of the five putts are done, so the contest goes on.
    EXPECT_FALSE(mode.HoleFinished(0, 0));
}

TEST_F(ContestTest, ADriveOffTheFairwayCountsNothing) {
    auto& mode = Contest(38, 2);
    // The drive from the rough is longer, 320 against 250, but is recorded as 0. Here the larger
    // result wins, the reverse of the putting challenge.
    Play(mode, 0, kLieRoughGood, 0.0f, 320.0f);
    Play(mode, 1, kLieFairway, 0.0f, 250.0f);
    EXPECT_EQ(mode.m_Results[0][0], 0.0f);
    EXPECT_EQ(mode.m_Results[1][0], 250.0f);
    EXPECT_EQ(mode.GetShotWinner(0), 1);
    // Two level rounds complete the three shots without changing the score, so player 1 stays one
    // up from the first. The scorecard heading then reports the last shot's tie while the names
    // below it show the overall standing.
    for (int i = 0; i < 2; ++i) {
        Play(mode, 0, kLieFairway, 0.0f, 200.0f);
        Play(mode, 1, kLieFairway, 0.0f, 200.0f);
    }
    EXPECT_EQ(mode.m_ShotIndex, 3);
    EXPECT_TRUE(mode.HoleFinished(0, 0));
    EXPECT_TRUE(mode.GameFinished(0));
    EXPECT_EQ(mode.CalculateScore(1), 1);
    EXPECT_STREQ(mode.GetMiniScorecardString(), "UI_MINI_Tie\nAnn   UI_DN_HUD\nBob   UI_UP_HUD");
    // Below bronze the longest drive keeps its end screen.
    Dimple::Data& event = *MG_KorvoChallengeDB()->GetDimple(12);
    // Player 1's score of 1 is under the lowest threshold of 2, which gives -1, no trophy. The
    // edit is made in the shared event table, which the fixture resets before the next test.
    event.m_medalThreshold[0] = 2;
    event.m_medalThreshold[1] = 3;
    event.m_medalThreshold[2] = 4;
    mode.SetKorvoChallengeData(12);
    EXPECT_EQ(mode.GetKorvoChallengeTrophy(1, event), -1);
    EXPECT_TRUE(mode.ShowEndGameUIWithoutScorecard());
}

// With no opponent, each completed shot counts as won, so three shots give a score of 3.
TEST_F(ContestTest, OnePlayerWinsEveryCompletedShot) {
    auto& mode = Contest(39, 1);
    for (int i = 0; i < 3; ++i) Play(mode, 0, kLieGreen, 3.0f, 100.0f);
    EXPECT_EQ(mode.CalculateScore(0), 3);
    EXPECT_EQ(mode.GetShotWinner(2), 0);
    EXPECT_TRUE(mode.GameFinished(0));
}

TEST_F(ContestTest, TrophiesByThresholdWithTheEmptyEventWhenNoneIsSet) {
    auto& mode = Contest(39, 1);
    Play(mode, 0, kLieGreen, 3.0f, 100.0f);
    Play(mode, 0, kLieGreen, 3.0f, 100.0f);  // score 2
    // No event set: the empty record's thresholds (all 0).
    EXPECT_EQ(mode.GetKorvoChallengeTrophy(0, Dimple::Data{}), 2);
    // Event 11 (closest to the pin) has the table's thresholds 1, 2, 3.
    const Dimple::Data& event = *MG_KorvoChallengeDB()->GetDimple(11);
    mode.SetKorvoChallengeData(11);
    EXPECT_EQ(mode.GetKorvoChallengeTrophy(0, event), 1) << "exactly the silver threshold";
    Dimple::Data& harder = *MG_KorvoChallengeDB()->GetDimple(8);
    harder.m_medalThreshold[0] = 3;
    harder.m_medalThreshold[1] = 4;
    harder.m_medalThreshold[2] = 5;
    mode.SetKorvoChallengeData(8);
    // The event passed in is still number 11, whose thresholds would give silver. The answer
    // follows event 8, set on the mode, where a score of 2 misses the lowest threshold of 3.
    EXPECT_EQ(mode.GetKorvoChallengeTrophy(0, event), -1);
    EXPECT_FALSE(mode.ShowEndGameUIWithoutScorecard());
    mode.SetKorvoChallengeData(99);  // not on the map: the empty record
    EXPECT_EQ(mode.GetKorvoChallengeTrophy(0, event), 2);
}

TEST_F(ContestTest, TheBallIsPlacedAtTheEventSpotOrOnTheTee) {
    auto& mode = Contest(39, 1);
    // A shot contest's spot is in opponent words 2 to 4.
    Dimple::Data& event = *MG_KorvoChallengeDB()->GetDimple(3);
    // Indexes 1 to 3 hold x, height and z in that order. The event must be set on the mode before
    // PreShotInit, which reads the spot; the height is compared loosely, x and z exactly.
    event.m_opponents[1] = 10;
    event.m_opponents[2] = 0;
    event.m_opponents[3] = 20;
    mode.SetKorvoChallengeData(3);
    mode.PreShotInit(0);
    EXPECT_EQ(P(0).shot.ball.position[0], 10.0f);
    EXPECT_EQ(P(0).shot.ball.position[2], 20.0f);
    EXPECT_NEAR(P(0).shot.ball.position[1], 0.0f, 0.1f);
    // A newly created contest has no event data, so PreShotInit falls back to the tee.
    auto& drive = Contest(38, 1);
    Tee(0, -30.0f, 5.0f);
    drive.PreShotInit(0);
    EXPECT_EQ(P(0).shot.ball.position[0], -30.0f);
    EXPECT_EQ(P(0).shot.ball.position[2], 5.0f);
}

}  // namespace
