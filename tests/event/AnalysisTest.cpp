// Round analysis: counts and streaks over the selected holes, putts for a win, leads without a driver, the
// wind class, the sidehill lie and the record bits.
#include <cmath>

#include "ai/GameAnalysis.h"
#include "career/EarningsInfo.h"
#include "career/HighScoreRecords.h"
#include "savegame/SaveImages.h"
#include "modes/GameModes.h"
#include "shot/Wind.h"
#include "tests/event/HubFixture.h"

class AnalysisTest : public HubTest {
protected:
    void Strokes(PlayerNumber_t p, std::initializer_list<int32_t> perHole) {
        int32_t i = 0;
        for (int32_t s : perHole) GetGamePlayer(p)->hole.strokes[i++] = s;
    }
    // The holes won (or skins total) the modes keep for a player.
    static int32_t& Won(PlayerNumber_t p) { return GetGamePlayer(p)->hole.gameScore; }
};

TEST_F(AnalysisTest, UnselectedHolesNeitherCountNorBreakAStreak) {
    // Pars of the plain course: 4 4 3 5 4 4 3 4 5 ...
    for (int i : {0, 1, 3, 4}) GetGamePlayer(0)->holeFairwayHit[i] = 1;
    GetGamePlayer(0)->holeGreenInReg[0] = GetGamePlayer(0)->holeGreenInReg[1] = GetGamePlayer(0)->holeGreenInReg[3] = 1;
    game().holeSelected[2] = 0;
    EXPECT_EQ(GameAnalysis_CountStreakGIRs(0), 3);
    EXPECT_EQ(GameAnalysis_CountTotalGIRs(0, 0), 3);
    GetGamePlayer(0)->holeRecorded[3] = 1;  // counted when the hole was finished
    EXPECT_EQ(GameAnalysis_CountTotalGIRs(0, 1), 1);
    EXPECT_EQ(GameAnalysis_CountTotalFairways(0), 4);
    EXPECT_EQ(GameAnalysis_CountStreakFairways(0), 4);
    // A par 3 missed in the middle does not break a fairway streak, a par 4 does.
    game().holeSelected[2] = 1;
    EXPECT_EQ(GameAnalysis_CountStreakFairways(0), 4);
    GetGamePlayer(0)->holeFairwayHit[1] = 0;
    EXPECT_EQ(GameAnalysis_CountStreakFairways(0), 2);
    game().holeSelected[1] = 0;
    EXPECT_EQ(GameAnalysis_CountStreakFairways(0), 3);
}

TEST_F(AnalysisTest, HoleScoresBirdiesAndStreaks) {
    Strokes(0, {3, 3, 1, 6, 2, 5});  // pars 4 4 3 5 4 4: birdie, birdie, ace, bogey, eagle, bogey
    for (int i = 6; i < 18; ++i) game().holeSelected[i] = 0;
    Hole(5);
    EXPECT_EQ(GameAnalysis_CountTotalHoleScores(0, -1), 4);
    EXPECT_EQ(GameAnalysis_CountTotalHoleScores(0, -2), 2);
    EXPECT_EQ(GameAnalysis_CountTotalHoleScores(0, -4), 1) << "a hole-in-one counts below -3";
    EXPECT_EQ(GameAnalysis_CountTotalHoleScores(0, -10), 1);
    EXPECT_EQ(GameAnalysis_CountBogeysOrWorse(0), 2);
    EXPECT_EQ(GameAnalysis_CountStreakHoleScores(0, -1), 3);
    EXPECT_EQ(GameAnalysis_NumBirdiesSoFarThisRound(0, 0, 0), 4);
    EXPECT_EQ(GameAnalysis_NumEaglesSoFarThisRound(0, 0, 0), 2);
    EXPECT_EQ(GameAnalysis_CurrentBirdieStreak(0, 1), 0);
    EXPECT_EQ(GameAnalysis_CurrentBirdieStreak(0, 0), 1);
    Hole(3);
    EXPECT_EQ(GameAnalysis_CurrentBirdieStreak(0, 0), 3) << "the walk starts at the previous hole";
    EXPECT_EQ(GameAnalysis_CurrentEagleStreak(0, 0), 1);
    EXPECT_EQ(GameAnalysis_IsPuttFor(0), 6 + 1 - 5);
    // An unplayed hole meets a score test only when 0 - par does.
    game().holeSelected[6] = 1;  // par 3, no strokes: -3
    EXPECT_EQ(GameAnalysis_CountTotalHoleScores(0, -2), 3);
    EXPECT_EQ(GameAnalysis_CountTotalHoleScores(0, -4), 1);
}

TEST_F(AnalysisTest, APuttForTheWinInStrokePlay) {
    Players(2);
    Hole(17);
    game().currentRound = 0;  // the event's one round is still being played
    game().roundsInEvent = 1;
    // Both level after 17 holes; on the par-4 last hole player 1 is in for 4, player 0 lies 2.
    for (int i = 0; i < 17; ++i)
        GetGamePlayer(0)->hole.strokes[i] = GetGamePlayer(1)->hole.strokes[i] = GM_GetHoleIndexPar(i);
    GetGamePlayer(1)->hole.strokes[17] = 4;
    GetGamePlayerCoreShotInfo(1)->ball.lie = kLieInCup;
    GetGamePlayer(0)->hole.strokes[17] = 2;
    EXPECT_EQ(GameAnalysis_IsPuttForWin(0), 1) << "holing for 3 beats 4";
    GetGamePlayer(0)->hole.strokes[17] = 3;
    EXPECT_EQ(GameAnalysis_IsPuttForWin(0), 0) << "a putt that ties is not for the win";
    // Not on the last hole of a non-cumulative game.
    Hole(16);
    GetGamePlayer(0)->hole.strokes[16] = 1;
    EXPECT_EQ(GameAnalysis_IsPuttForWin(0), 0);
    Players(1);
    Hole(17);
    EXPECT_EQ(GameAnalysis_IsPuttForWin(0), 0);
    EXPECT_EQ(GameAnalysis_GetCurrentEventLead(0), 0);
    EXPECT_EQ(GameAnalysis_GetPotentialHoleResult(0), 3);
}

TEST_F(AnalysisTest, MatchPlayPuttsForTheWinWithTwoHolesLeft) {
    Players(2);
    game().scoreType = 1;
    for (int i = 0; i < 16; ++i) game().holeSelected[i] = 0;
    Hole(16);  // two selected holes left, the current one included
    GetGamePlayer(1)->hole.strokes[16] = 4;
    GetGamePlayerCoreShotInfo(1)->ball.lie = kLieInCup;
    GetGamePlayer(0)->hole.strokes[16] = 3;  // holing halves the hole
    const struct {
        int32_t up;
        int32_t strokes;
        int32_t forWin;
    } cases[] = {{2, 3, 1}, {1, 3, 0}, {1, 2, 1}, {0, 2, 0}};
    for (const auto& c : cases) {
        Won(0) = c.up;
        Won(1) = 0;
        GetGamePlayer(0)->hole.strokes[16] = c.strokes;
        EXPECT_EQ(GameAnalysis_IsPuttForWin(0), c.forWin) << c.up << " up, lying " << c.strokes;
    }
    Won(0) = 1;
    Won(1) = 1;
    GetGamePlayer(0)->hole.strokes[16] = 2;
    EXPECT_EQ(GameAnalysis_IsPuttForLead(0), 1);
    EXPECT_EQ(GameAnalysis_GetCurrentEventLead(0), 0);
}

// Without a career driver the match-style potential lead asks the game mode, as the base driver would.
TEST_F(AnalysisTest, PotentialLeadWithoutADriverAsksTheGameMode) {
    class Mode : public GameModeBase {
    public:
        int32_t GetCurrentLead(PlayerNumber_t) override { return 2; }
        int32_t GetPotentialHoleResult(PlayerNumber_t) override { return result; }
        int32_t result = 2;
    } mode;
    mode.SetGameData(GameMgr()->GetGameData());
    GameMgr()->SetGameModeForTest(&mode);
    Players(2);
    game().scoreType = 1;
    ASSERT_EQ(GMDriverMgr()->GetGameModeDriver(), nullptr);
    EXPECT_EQ(GameAnalysis_GetPotentialEventLead(0), 3);
    mode.result = 0;
    EXPECT_EQ(GameAnalysis_GetPotentialEventLead(0), 1);
    mode.result = 1;
    EXPECT_EQ(GameAnalysis_GetPotentialEventLead(0), 2);
    // Skins: the hole's value when the mode offers it, else nothing.
    game().scoreType = 3;
    mode.result = 2;
    EXPECT_EQ(GameAnalysis_GetPotentialEventLead(0), 2);
    class Skins : public GameModeSkins {
    public:
        int32_t GetCurrentLead(PlayerNumber_t) override { return 2; }
        int32_t GetPotentialHoleResult(PlayerNumber_t) override { return 2; }
    } skinsMode;
    skinsMode.SetGameData(GameMgr()->GetGameData());
    skinsMode.m_CarryValue = 5;  // in a playoff the hole is worth the carried money
    game().playoffMode = 1;
    GameMgr()->SetGameModeForTest(&skinsMode);
    EXPECT_EQ(GameAnalysis_GetPotentialEventLead(0), 7);
    game().playoffMode = 0;
    GameMgr()->SetGameModeForTest(&mode);
    // The star-challenge offset is 0 without a driver.
    game().scoreType = 1;
    Hole(17);
    Won(0) = 0;
    Won(1) = 0;
    GetGamePlayer(1)->hole.strokes[17] = 5;
    GetGamePlayer(0)->hole.strokes[17] = 2;
    EXPECT_EQ(GameAnalysis_IsPuttForWin(0), 1);
}

// A match and a skins game scored hole by hole by the modes themselves; the analysis reads their tallies.
class ScriptedRoundTest : public AnalysisTest {
protected:
    // Both players hole out on round hole i with these strokes, and the mode scores the hole.
    void PlayHole(GameModeBase& mode, int32_t i, int32_t strokes0, int32_t strokes1) {
        Hole(i);
        GetGamePlayer(0)->hole.strokes[i] = strokes0;
        GetGamePlayer(1)->hole.strokes[i] = strokes1;
        GetGamePlayerCoreShotInfo(0)->ball.lie = GetGamePlayerCoreShotInfo(1)->ball.lie = kLieInCup;
        mode.EndHole();
    }
    // On round hole i player 1 has holed in `strokes1` and player 0 lies `lying0`, ball not yet in.
    void Putting(int32_t i, int32_t lying0, int32_t strokes1) {
        Hole(i);
        GetGamePlayer(0)->hole.strokes[i] = lying0;
        GetGamePlayer(1)->hole.strokes[i] = strokes1;
        GetGamePlayerCoreShotInfo(0)->ball.lie = kLieGreen;
        GetGamePlayerCoreShotInfo(1)->ball.lie = kLieInCup;
    }
};

TEST_F(ScriptedRoundTest, MatchPlayStandingsAndPuttsForTheWin) {
    Players(2);
    matchmode.SetGameData(GameMgr()->GetGameData());
    GameMgr()->SetGameModeForTest(&matchmode);
    game().scoreType = 1;
    PlayHole(matchmode, 0, 4, 5);  // player 0 wins
    PlayHole(matchmode, 1, 4, 4);  // halved
    Hole(2);
    EXPECT_EQ(GameAnalysis_LastHoleWasTied(), 1);
    EXPECT_EQ(GameAnalysis_GetCurrentEventLead(0), 1);
    EXPECT_EQ(GameAnalysis_GetCurrentEventLead(1), -1);
    PlayHole(matchmode, 2, 3, 4);  // player 0 wins: two up
    Hole(3);
    EXPECT_EQ(GameAnalysis_LastHoleWasTied(), 0);
    EXPECT_EQ(GameAnalysis_GetCurrentEventLead(0), 2);
    // Two up with two holes left (the current one included): a putt that halves the hole wins the match.
    for (int i = 3; i < 16; ++i) game().holeSelected[i] = 0;
    Putting(16, 3, 4);
    EXPECT_EQ(GameAnalysis_IsPuttForWin(0), 1);
    EXPECT_EQ(GameAnalysis_IsPuttForWin(1), 0);
    // One up with two left: only a putt that wins the hole.
    GetGamePlayer(1)->hole.gameScore = 1;
    EXPECT_EQ(GameAnalysis_IsPuttForWin(0), 0);
    GetGamePlayer(0)->hole.strokes[16] = 2;
    EXPECT_EQ(GameAnalysis_IsPuttForWin(0), 1);
    GameMgr()->SetGameModeForTest(nullptr);
    GameMgr()->CreateGameMode(0);
}

TEST_F(ScriptedRoundTest, SkinsCountMoneyAgainstTheHolesValue) {
    Players(2);
    skins.SetGameData(GameMgr()->GetGameData());
    GameMgr()->SetGameModeForTest(&skins);
    skins.m_CarryValue = skins.m_CarryCount = 0;
    for (int32_t& m : skins.m_MoneyTotal) m = 0;
    game().scoreType = 3;
    for (int32_t b = 0; b < 4; ++b) EarningsInfo::mEarnings.skins[0].value[b] = 100;
    PlayHole(skins, 0, 5, 4);  // player 1 takes the first skin: 100
    Hole(1);
    EXPECT_EQ(GameAnalysis_GetCurrentEventLead(1), 100);
    EXPECT_EQ(GameAnalysis_GetCurrentEventLead(0), -100);
    // Holing to win hole 1 (worth 100) would only draw level: not for the win.
    Putting(1, 3, 5);
    EXPECT_EQ(GameAnalysis_IsPuttForWin(0), 0);
    EXPECT_EQ(GameAnalysis_IsPuttForLead(0), 0);
    // Hole 1 halved carries its 100: hole 2 is worth 200, and winning it takes the lead.
    PlayHole(skins, 1, 4, 4);
    Putting(2, 2, 4);
    EXPECT_EQ(GameAnalysis_IsPuttForWin(0), 1);
    EXPECT_EQ(GameAnalysis_IsPuttForLead(0), 1);
    GameMgr()->SetGameModeForTest(nullptr);
    GameMgr()->CreateGameMode(0);
}

TEST_F(AnalysisTest, WindClass) {
    Shot()->aimAngle = 0.0f;
    Wind_SetPhysicsWind(6.0f, 0);
    EXPECT_EQ(GameAnalysis_vGetPlayerWindDirection(0), 0) << "a wind of 6 or less has no class";
    Wind_SetPhysicsWind(6.5f, 3);
    EXPECT_NE(GameAnalysis_vGetPlayerWindDirection(0), 0);
    // A stronger wind is classed by its angle w from the aim.
    Wind_SetPhysicsWind(12.0f, 0);
    float v[4];
    Wind_GetPhysicsWindVelocity(v);
    const float wind = std::atan2(-v[0], v[2]);
    const float pi = 3.14159265f;
    const struct {
        float w;
        int32_t expected;
    } cases[] = {{0.0f, 2}, {0.7f, 2}, {-0.7f, 2}, {pi / 2, 4}, {pi, 1}, {-pi / 2, 3}, {1.0f, 4}, {5.0f, 3}};
    for (const auto& c : cases) {
        Shot()->aimAngle = wind - c.w;
        EXPECT_EQ(GameAnalysis_vGetPlayerWindDirection(0), c.expected) << c.w;
    }
    Wind_SetPhysicsWind(0.0f, 0);
}

TEST_F(AnalysisTest, FlatGroundHasNoSidehillLie) {
    EXPECT_EQ(GameAnalysis_GetSidehillLie(0), 0) << "no terrain";
    Course();
    Ball(0, 25.0f, 0.0f, kLieFairway);
    EXPECT_EQ(GameAnalysis_GetSidehillLie(0), 0);
}

TEST_F(AnalysisTest, RecordBits) {
    HighScoreRecords records;
    HSR_Entry_t* book = HSR_Book()->courses[game().currentCourse][0];
    book[kRecordLongestPutt * kHSREntries].value = 20;
    book[kRecordFairwaysHit * kHSREntries].value = 5;
    Shot()->ball.lie = 0;
    EXPECT_EQ(GameAnalysis_IsShotForRecord(0), (1u << kRecordLongestDrive) | (1u << kRecordGreensHit) |
                                                   (1u << kRecordEaglesOrBetter) | (1u << kRecordBirdies))
        << "every tee shot may set the longest drive";
    game().handicapped = 1;  // a handicapped game sets no records
    EXPECT_EQ(GameAnalysis_IsShotForRecord(0), 0u);
    game().handicapped = 0;
    Shot()->ball.lie = kLieGreen;
    Shot()->puttDistance = 7.0f;  // 21 feet beats 20
    EXPECT_NE(GameAnalysis_IsShotForRecord(0) & (1u << kRecordLongestPutt), 0u);
    Shot()->controller = kCtrlComputer;
    EXPECT_EQ(GameAnalysis_IsShotForRecord(0), 0u);
    book[kRecordLongestPutt * kHSREntries].value = 0;
    book[kRecordFairwaysHit * kHSREntries].value = 0;
}
