// The round and hole flow driven hole by hole with the recording mode, the recording golfer states and a
// stepping ball: hole set-up, turns, concessions, the end of a hole and of the game, the next and the
// playoff hole, and the per-frame update with its controller watch.
#include "ui/ZifControllerListener.h"
#include "career/HighScoreRecords.h"
#include "career/UserManager.h"
#include "career/UserInfo.h"
#include "tests/flow/FlowFixture.h"
#include "core/Input.h"
#include "hud/UIEliminationScoreCard.h"
#include "hud/UIScoreCard.h"

namespace {

// A ball that rolls 10 yards along x each step and stops after three steps on material 0 (fairway).
int32_t RollThreeSteps(PhysicsBall_t* ball, int32_t) {
    ball->position[0] += 10.0f;
    if (++ball->stepCount < 3) return 0;
    ball->motionState = kBallStopped;
    ball->currentMaterial = 0;
    return 1;
}

// One shot of a player: the golfer state machine's part, in the flow's terms.
void PlayShot(FlowTest*, PlayerNumber_t p, float restX) {
    GamePlayer* gp = GetGamePlayer(p);
    // The shot road's own states are left for the empty state (PreShot's exit puts back the ball it saved).
    GOLFERSTATE_Switch(GSTATE_NONE, p);
    gp->shot.ball.motionState = kBallFlying;
    gp->shot.ball.stepCount = 0;
    gp->predictedBall = gp->shot.ball;
    while (gp->shot.ball.motionState != kBallStopped) GM_SimulateBallMovement(p);
    gp->shot.ball.position[0] = restX;
    GM_PlayerTookShot(p);
    GM_EndOfGolferTurn(p, 0);
}

TEST_F(FlowTest, TwoPlayersPlayAHoleAndTheFlowMovesToTheNextSelectedHole) {
    Players(2);
    gFlowRecord.simulate = &RollThreeSteps;
    for (int i = 0; i < 18; ++i) game().holeSelected[i] = i < 2;
    mode_.honours = 1;
    GM_InitForHole();
    EXPECT_EQ(mode_.log.front(), "LoadHole");
    EXPECT_EQ(game().currentGolfer, 1);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), 20);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(1), 20);
    EXPECT_EQ(P(0).shot.ball.lie, 0);

    GM_Update();  // every golfer waits: the mode sets up the next one
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(1), 1);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), 20);
    EXPECT_EQ(game().lastUpdateFrame, GM_FrameCounter());

    PlayShot(this, 1, 0.2f);  // holed: 0.2 yards from the cup, no cup geometry
    EXPECT_EQ(P(1).shot.ball.lie, kGMLieInCup);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(1), 20);
    EXPECT_EQ(CountEvents(4), 1);   // end of turn
    EXPECT_EQ(CountEvents(62), 1);  // the look-ahead saw the ball stop once

    mode_.honours = 0;
    GM_Update();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), 1);
    mode_.holeFinished = true;
    PlayShot(this, 0, 0.3f);
    EXPECT_EQ(CountEvents(1), 1);   // end of hole
    EXPECT_EQ(CountEvents(86), 1);  // ... not of the game
    EXPECT_EQ(mode_.log.back(), "EndTurnEndHoleNotGame 0");
    // The HUD's post-shot UI (asked for at the ball's rest) runs and finishes; the message drain, run each
    // frame by the states that wait for it, then starts the next hole: hole 2 is queued.
    GUI_PostShotUIStart();
    GUI_PostShotUIFinished();
    GUI_CheckMessageQue();
    EXPECT_EQ(game().currentHoleIndex, 1);
    EXPECT_TRUE(HoleLoader_IsNextHoleQueued());
    EXPECT_EQ(P(0).hole.strokes[0], 1);
    EXPECT_EQ(P(1).hole.strokes[0], 1);
}

TEST_F(FlowTest, LastHoleEndsTheGameWithAwardsStatisticsAndTheScorecard) {
    for (int i = 0; i < 18; ++i) game().holeSelected[i] = i == 17;
    game().currentHoleIndex = 17;
    mode_.holeFinished = mode_.gameFinished = true;
    mode_.m_scorecardAtEnd = 1;
    USERMgr()->GetUserInfo(0)->mValid = 1;
    HSRMgr()->mNumResults = -1;
    mode_.m_userLevelledUp = 7;
    GM_EndOfGolferTurn(0, 0);
    EXPECT_EQ(CountEvents(85), 1);
    EXPECT_EQ(CountEvents(5), 1);
    // The round's awards asked the record book once; the game's awards ran the tour-card step.
    EXPECT_NE(HSRMgr()->mNumResults, -1);
    EXPECT_EQ(mode_.m_userLevelledUp, 0);
    USERMgr()->GetUserInfo(0)->mValid = 0;
    EXPECT_TRUE(g_GuiIsEndGameUiShowing || g_GuiQueueEndGameScorecard || g_GuiQueueEndGameLeaderboard)
        << "the end-of-game scorecard shows or waits for the messages";
    EXPECT_EQ(gViewControllers[0].sCameraController.m_Mode, CAMMODE_FADEIN);
}

TEST_F(FlowTest, SkillZoneTeeRoundRecordsNoRoundStatisticsAtItsLastHole) {
    for (int i = 0; i < 18; ++i) game().holeSelected[i] = i == 0;
    mode_.holeFinished = true;
    GM_SkillZoneTeeFlag() = 1;
    USERMgr()->GetUserInfo(0)->mValid = 1;
    HSRMgr()->mNumResults = -1;
    GM_EndOfGolferTurn(0, 0);
    EXPECT_EQ(HSRMgr()->mNumResults, -1);
    USERMgr()->GetUserInfo(0)->mValid = 0;
}

// The HUD's end-of-round screen closes the round (tests/hud's hint table).
TEST_F(FlowTest, DemoGameEndShowsOnlyTheEndGameScreen) {
    gg.demo = 1;
    mode_.holeFinished = mode_.gameFinished = true;
    mode_.m_scorecardAtEnd = 1;
    HoleLoader_QueueNextHole();
    GOLFERSTATE_Set(11, 0);
    GM_EndOfGolferTurn(0, 0);
    EXPECT_EQ(g_GuiQueueEndGameScorecard, 0) << "no scorecard waits for the end-game screen";
    ASSERT_EQ(Hints(385).size(), 1u);
    EXPECT_EQ(Hints(385)[0].a, 0) << "no values";
    EXPECT_EQ(g_GuiIsEndGameUiShowing, 1);
    // Leaving the round is the end-of-round screen's (it ends at once without a local human player).
    g_GuiIsEndGameUiShowing = 0;
    // A HUD with messages still to show gets the screen queued instead.
    hints_.hints.clear();
    g_GuiIsPostShotUiShowing = 1;
    GM_EndOfGolferTurn_GameFinished(0);
    EXPECT_TRUE(Hints(385).empty());
    EXPECT_EQ(g_GuiQueueEndGameUI, 1);
    g_GuiIsPostShotUiShowing = g_GuiQueueEndGameUI = 0;
}

TEST_F(FlowTest, ConcessionHolesOutTheLastOtherPlayerExceptInStableford) {
    for (int32_t type : {0, 18}) {
        FlowRecord_Reset();
        GameMgr()->CreateGameMode(type);
        GameMgr()->SetGameModeForTest(&mode_);
        Players(2);
        P(0).shot.ball.lie = P(1).shot.ball.lie = 0;
        GOLFERSTATE_Set(11, 1);
        GM_GolferConcede_Hole(0);
        EXPECT_EQ(P(0).hole.strokes[0], 999);
        EXPECT_EQ(GM_Putts(&P(0), 0), 999);
        EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), 26);
        EXPECT_TRUE(GM_IsGolferConceding());
        EXPECT_EQ(P(1).shot.ball.lie, type == 18 ? 0 : kGMLieInCup) << type;
        EXPECT_EQ(GOLFERSTATE_GetCurrentState(1), type == 18 ? 11 : 20) << type;
        GameMgr()->SetGolferConceding(0);
    }
}

TEST_F(FlowTest, ComputerConcedesAfterThreePenaltiesOrFourStrokesBehindAPlayerOnTheGreen) {
    Players(2);
    P(0).shot.controller = kCtrlComputer;
    struct Case {
        int8_t penalties;
        int32_t mine, theirs, theirLie;
        bool concedes;
    } cases[] = {{3, 2, 2, 0, true},           {2, 2, 2, 0, false},
                 {0, 6, 2, kGMLieGreen, true}, {0, 5, 2, kGMLieGreen, false},
                 {0, 6, 2, 0, false},          {0, 6, 2, kGMLieInCup, true}};
    for (const Case& c : cases) {
        GM_PenaltyCount(0) = c.penalties;
        P(0).hole.strokes[0] = c.mine;
        P(1).hole.strokes[0] = c.theirs;
        P(1).shot.ball.lie = c.theirLie;
        EXPECT_EQ(GM_CheckForAIConcede(0), c.concedes) << int(c.penalties) << " " << c.mine;
    }
    P(0).shot.controller = 0;  // a human never concedes by itself
    GM_PenaltyCount(0) = 3;
    EXPECT_FALSE(GM_CheckForAIConcede(0));
}

TEST_F(FlowTest, EndOfTurnOfAComputerWithThreePenaltiesConcedesWhenTheModeAllows) {
    P(0).shot.controller = kCtrlComputer;
    GM_PenaltyCount(0) = 3;
    mode_.m_aiConcede = 1;
    GM_EndOfGolferTurn(0, 0);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), 26);
    EXPECT_EQ(Hints(243).size(), 1u);
}

TEST_F(FlowTest, PlayoffPoolOfTheCurrentHoleOnlyReplaysIt) {
    for (int i = 0; i < 18; ++i) game().holeSelected[i] = i == 4;
    game().currentHoleIndex = 4;
    game().refreshPlayoffPool = 1;
    GM_Pick_PlayOffHole();
    EXPECT_EQ(game().currentHoleIndex, 4);
    EXPECT_EQ(game().holeSelected[4], 1);
    // With other holes in the pool, another one is chosen and becomes the only selected hole.
    for (int i = 0; i < 18; ++i) game().playoffPool[i] = i == 4 || i == 7;
    GM_Pick_PlayOffHole();
    EXPECT_EQ(game().currentHoleIndex, 7);
    int selected = 0;
    for (int i = 0; i < 18; ++i) selected += game().holeSelected[i];
    EXPECT_EQ(selected, 1);
}

TEST_F(FlowTest, NextSelectedHoleOnTheLastHoleChangesNothing) {
    for (int i = 0; i < 18; ++i) game().holeSelected[i] = i == 3;
    game().currentHoleIndex = 3;
    EXPECT_TRUE(GM_CurrentlyOnLastHole());
    EXPECT_FALSE(GM_GotoNextSelectedHole());
    EXPECT_EQ(game().currentHoleIndex, 3);
    EXPECT_FALSE(HoleLoader_IsNextHoleQueued());
    // The data is always on the disc in the drive: the next hole is queued, no disc change.
    game().currentHoleIndex = 0;
    EXPECT_TRUE(GM_GotoNextSelectedHole());
    EXPECT_TRUE(HoleLoader_IsNextHoleQueued());
}

TEST_F(FlowTest, QueuedMessagesGoBeforeTheNextGolfer) {
    mode_.m_waitForAllGolfers = 1;
    queLeaderboard = 1;
    GM_Update();
    EXPECT_EQ(queLeaderboard, 0) << "the drain showed the waiting leaderboard";
    EXPECT_EQ(g_GuiIsHoleLoadingUiShowing, 1);
    EXPECT_EQ(std::count(mode_.log.begin(), mode_.log.end(), "SetupNextGolfer"), 0);
    g_GuiIsHoleLoadingUiShowing = 0;
    GM_Update();
    EXPECT_EQ(std::count(mode_.log.begin(), mode_.log.end(), "SetupNextGolfer"), 1);
    // The end-game screen of a paused game still runs the queue every frame.
    g_GuiIsEndGameUiShowing = 1;
    GUI_GamePaused = 1;
    g_GuiIsHoleLoadNeededAfterEndTurnUi = 1;
    GM_Update();
    EXPECT_EQ(g_GuiIsHoleLoadNeededAfterEndTurnUi, 0) << "the drain ran";
    g_GuiIsEndGameUiShowing = 0;
    GUI_GamePaused = 0;
    // In the club house only the mode's update runs; the last update frame is not written.
    gg.mode = 15;
    game().lastUpdateFrame = -7;
    mode_.log.clear();
    GM_Update();
    EXPECT_EQ(mode_.log, (std::vector<std::string>{"Update"}));
    EXPECT_EQ(game().lastUpdateFrame, -7);
}

TEST_F(FlowTest, ControllerWatchRaisesTheMessageOnThe31stFrameWithoutAController) {
    gg.mode = 3;
    ZifControllerListener::mActiveController = 9;  // the computer value names controller 0
    FE_SetMainMenuState(0);             // not the title's (49), where nobody is asked for a controller
    ctrlPullDelay = 0;
    for (int f = 0; f < 30; ++f) GM_CheckControllerPulled();
    EXPECT_FALSE(GUI_IsControllerRemoved(0));
    GM_CheckControllerPulled();
    EXPECT_TRUE(GUI_IsControllerRemoved(0));
    GUI_ResetRemovedControllers();
    EXPECT_EQ(ctrlPullDelay, 0);
    ZifControllerListener::mActiveController = 0;
}

// While a hole loads, a human golfer's missing remote is reported only while the between-holes or the
// elimination scorecard is open (their screens' open bit), on the 31st frame.
TEST_F(FlowTest, HoleLoadingReportsAMissingRemoteOnlyUnderAnOpenScorecard) {
    if (Input_bDoesPadExist(1)) GTEST_SKIP() << "a remote is connected";
    gg.mode = 5;  // a hole loading
    gg.numberOfPlayers = 1;
    gg.controller[0] = 1;
    const uint32_t savedCard = gUIScoreCard.mState, savedElimination = gUIEliminationScoreCard.mState;
    struct Case {
        const char* what;
        ZifScreenSubscriber* screen;
        uint32_t state;
        bool reported;
    } cases[] = {
        {"no scorecard", &gUIScoreCard, ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kAnyState, false},
        {"the scorecard opening", &gUIScoreCard, ZifScreenSubscriber::kOpening, false},
        {"the scorecard open", &gUIScoreCard, ZifScreenSubscriber::kOpen, true},
        {"the elimination scorecard open", &gUIEliminationScoreCard, ZifScreenSubscriber::kOpen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gUIScoreCard.mState = gUIEliminationScoreCard.mState = ZifScreenSubscriber::kClosed;
        c.screen->mState = c.state;
        ctrlPullDelay2 = 0;
        for (int f = 0; f < 30; ++f) GM_CheckControllerPulled();
        EXPECT_FALSE(GUI_IsControllerRemoved(1));
        GM_CheckControllerPulled();
        EXPECT_EQ(GUI_IsControllerRemoved(1), c.reported);
        GUI_ResetRemovedControllers();
        gg.pauseWord = 0;
        GUI_GamePaused = 0;
    }
    gUIScoreCard.mState = savedCard;
    gUIEliminationScoreCard.mState = savedElimination;
}

TEST_F(FlowTest, CharacterTexturesStillLoadingHoldTheNextGolferButAMissingBufferDoesNot) {
    // No character texture buffer (a failed opening): the next golfer is set up.
    gCharDynTex = nullptr;
    GM_SetupGolfer_IfAllWaiting();
    EXPECT_EQ(std::count(mode_.log.begin(), mode_.log.end(), "SetupNextGolfer"), 1);
    GOLFERSTATE_Set(11, 0);  // a busy golfer holds it
    GM_SetupGolfer_IfAllWaiting();
    EXPECT_EQ(std::count(mode_.log.begin(), mode_.log.end(), "SetupNextGolfer"), 1);
}

TEST_F(FlowTest, OpeningARoundClearsItsDataAndStartsAtTheFirstSelectedHole) {
    for (int i = 0; i < 18; ++i) game().holeSelected[i] = i >= 9;
    P(0).hole.strokes[3] = 5;
    game().roundsInEvent = 4;
    GM_InitModule_PreDataStream();
    EXPECT_EQ(game().currentHoleIndex, 9);
    EXPECT_EQ(game().roundsInEvent, 1);
    EXPECT_EQ(P(0).hole.strokes[3], 0);
    EXPECT_EQ(game().refreshPlayoffPool, 1);
    // A wager is paid to the wagering players when the round closes.
    const uint32_t before = GetUserInfo(0)->GetUserMoney();
    const uint32_t otherBefore = GetUserInfo(1)->GetUserMoney();
    mode_.m_wagerPlayer = 0;
    mode_.m_wager = 250;
    mode_.m_playerWagered[0] = 1;
    GM_DeInitModule();
    EXPECT_EQ(GetUserInfo(0)->GetUserMoney(), before + 250u);
    EXPECT_EQ(GetUserInfo(1)->GetUserMoney(), otherBefore);
}

TEST_F(FlowTest, ModeTypes23And24CreateNothing) {
    GameMgr()->SetGameModeForTest(nullptr);
    GameMgr()->CreateGameMode(0);
    GameModeBase* before = GameMgr()->GetGameMode();
    GM_SetModeType(23);
    GM_SetModeType(24);
    EXPECT_EQ(GameMgr()->GetGameMode(), before);
    GameMgr()->SetGameModeForTest(&mode_);
}

}  // namespace
