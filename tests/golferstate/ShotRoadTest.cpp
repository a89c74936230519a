// The states of the shot road run by the state engine: the pre-shot and set-up, the swing with its
// practice and idle handling, the replay swing, the simulate state's end and exit, the end of the turn,
// the tap-in bail-out and the zoom overlay.
#include "ai/AICore.h"
#include "ai/CaddieTip.h"
#include "ai/Event.h"
#include "career/UserInfo.h"
#include "camera/GolfCamera.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "course/SoftFocus.h"
#include "hud/GUI.h"
#include "hud/GameEffects.h"
#include "hud/ShotClock.h"
#include "modes/GameModeSkillZoneCapture.h"
#include "modes/GameModeSkillZoneHorse.h"
#include "tests/golferstate/ShotRoadFixture.h"
#include "platform/base/FourCC.h"
#include "shot/MaterialTypes.h"
#include "shot/Wind.h"
#include "tests/support/HintLog.h"
#include "tests/support/ProfileSetup.h"
#include "tools/writers/MaterialListWriter.h"
#include "tools/writers/PhysicsGroundWriter.h"
#include "ui/ZifControllerListener.h"

namespace {

TEST_F(ShotRoadTest, AHumanGoesFromPreShotThroughOneFrameOfShotSetupToTheSwing) {
    GOLFERSTATE_Set(GSTATE_PRE_SHOT, 0);
    EXPECT_EQ(trace_.front(), ">-< SET 0 1 @ 0\n");
    const int preShotFrames = RunUntil(GSTATE_SHOT_SETUP);
    ASSERT_GT(preShotFrames, 0);
    // The pre-shot animation plays its clip, then the view fades out; PreShot Exit fades back in.
    EXPECT_EQ(FadeState(), CAMFADE_IN);
    Frame();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_SWING);
    EXPECT_EQ(P(0).swing.subState, SW_STATE_IDLE);
    EXPECT_TRUE(GetGamePlayer(0)->swingInitialised);
    EXPECT_EQ(gViewControllers[0].sCameraController.m_Mode, CAMMODE_SWING);
}

// The pre-shot routine drops the ball first when the shot record asks for it (the ball here lies off the
// tee: the pre-shot places it on the test ground).
TEST_F(ShotRoadTest, ThePreShotRoutineDropsTheBallOnlyWhenTheShotAsksForIt) {
    struct Case {
        uint8_t handling;
        int32_t lie;
        int32_t anim;
    } cases[] = {{1, 1, gsi::kAnimBallDrop}, {0, 1, gsi::kAnimPreHit}};
    road_.m_preShotAnimationsMode = 1;  // the routine on every shot
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.handling) << " lie " << c.lie);
        GSI_ResetAnim(0);
        P(0).shot.ballHandling = c.handling;
        P(0).shot.ball.lie = c.lie;
        GOLFERSTATE_Set(GSTATE_PRE_SHOT, 0);
        ASSERT_NE(GSI_Golfer(0), nullptr);
        EXPECT_EQ(GSI_Golfer(0)->current, c.anim);
    }
    // The pre-shot also clears the player's soft focus.
    DF_vSetOnByPercent(0, 0.5f);
    GOLFERSTATE_Set(GSTATE_PRE_SHOT, 0);
    EXPECT_EQ(DF_playerMgr[0].bOn, 0);
    P(0).shot.ballHandling = 0;
    road_.m_preShotAnimationsMode = 2;
}

TEST_F(ShotRoadTest, ASkipDuringAFadeStartsNoSecondFade) {
    GOLFERSTATE_Set(GSTATE_PRE_SHOT, 0);
    Buttons({0});
    Frame();
    ASSERT_EQ(FadeState(), CAMFADE_OUT);
    const float t = gViewControllers[0].sCameraController.m_Settings.m_FadeTime;
    Buttons({0});
    Frame();
    EXPECT_EQ(FadeState(), CAMFADE_OUT);
    EXPECT_GT(gViewControllers[0].sCameraController.m_Settings.m_FadeTime, t);
}

TEST_F(ShotRoadTest, TheCutAwaySkipLeavesPreShotOnItsFirstUpdateWithTheSavedBall) {
    CutawayMgr cut;
    cut.SpeedPlay(1);
    if (!cut.SkipPreShot()) GTEST_SKIP() << "speed play does not skip the pre-shot here";
    P(0).shot.ball.position[0] = 3.0f;
    GOLFERSTATE_Set(GSTATE_PRE_SHOT, 0);
    P(0).shot.ball.position[0] = 9.0f;  // as if the hand still held it
    Frame();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_SHOT_SETUP);
    EXPECT_EQ(P(0).shot.ball.position[0], 3.0f);
    cut.SpeedPlay(0);
}

TEST_F(ShotRoadTest, AComputerWhosePlanNeverCompletesDecidesAfterFourSecondsAndSwingsWithItsStrength) {
    AICore& core = *AICore::ms_Singleton;
    core.Init();
    P(0).shot.controller = kCtrlComputer;
    P(0).shot.clubBag = (1u << kNumClubs) - 1;
    core.InitialSetup(0, false, 0);
    AIBrain* brain = core.GetBrain(0, true);
    ASSERT_NE(brain, nullptr);
    brain->m_state = 0;  // bound, but told not to search: never done on its own
    GOLFERSTATE_Set(GSTATE_SHOT_SETUP, 0);
    const int frames = RunUntil(GSTATE_SWING);
    // Past 4.0 s at 50 frames a second (the timer sums 0.02 s steps in single precision).
    EXPECT_GE(frames, 200);
    EXPECT_LE(frames, 202);
    EXPECT_EQ(brain->m_state, 8u);  // the decision was forced
    // The decided (and spoiled) strength survives the swing's set-up.
    EXPECT_GT(P(0).shot.strength, 0.0f);
    core.Close();
}

TEST_F(ShotRoadTest, TheIdleTimerStartsAgainAfterTenQuietSeconds) {
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    Frame(499);
    EXPECT_NEAR(gGolferStatePlayer[0].swingIdleTimer, 9.98f, 1e-3f);
    Frame();
    EXPECT_EQ(gGolferStatePlayer[0].swingIdleTimer, 0.0f);
    Frame();
    EXPECT_NEAR(gGolferStatePlayer[0].swingIdleTimer, 0.02f, 1e-6f);
}

TEST_F(ShotRoadTest, APracticeSwingNeverMovesTheBallNorCountsAStroke) {
    PhysicsBall_t& ball = P(0).shot.ball;
    for (int k = 0; k < 3; ++k) P(0).shot.startPosition[k] = ball.position[k] = float(k + 1);
    ball.shotLie = 4;
    ball.lie = 4;
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    GetGamePlayer(0)->practiceFlags = kPracticeOn;
    practiceDelayCounter = 90;
    int steps = gFlowRecord.simulateSteps;
    GOLFERSTATE_Switch(GSTATE_SIMULATE, 0);
    EXPECT_EQ(RunUntil(GSTATE_SWING, 1000) > 0, true);
    EXPECT_EQ(gFlowRecord.simulateSteps, steps);
    EXPECT_EQ(P(0).hole.strokes[0], 0);
    EXPECT_EQ(ball.motionState, 0);
    EXPECT_EQ(ball.shotLie, 4);
    EXPECT_FALSE(Traced("<-> SWITCH 0 15"));
}

TEST_F(ShotRoadTest, LeavingSimulateAlwaysStopsTheRumbleAndClearsTheBallFloor) {
    struct Case {
        const char* name;
        int32_t lie;
        uint8_t practice;
        GolferState next;
    } cases[] = {{"holed", 12, 0, GSTATE_IN_THE_HOLE},
                 {"at rest", 4, 0, GSTATE_SHOW_YARDAGE},
                 {"practice", 4, kPracticeOn, GSTATE_SWING}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GOLFERSTATE_Set(GSTATE_SWING, 0);
        GetGamePlayer(0)->practiceFlags = c.practice;
        P(0).shot.ball.lie = c.lie;
        GOLFERSTATE_Switch(GSTATE_SIMULATE, 0);
        sMinFloorOn = 1;
        sMinFloorHeight = -70.0f;
        gGolferStatePlayer[0].rumbleActive = 1;
        gGolferStatePlayer[0].rumbleCountdown = 1000;
        EXPECT_GT(RunUntil(c.next, 1000), 0);
        EXPECT_EQ(sMinFloorOn, 0);
        EXPECT_EQ(sMinFloorHeight, 0.0f);
        EXPECT_EQ(gGolferStatePlayer[0].rumbleActive, 0);
        EXPECT_EQ(gGolferStatePlayer[0].rumbleCountdown, 0);
    }
}

TEST_F(ShotRoadTest, TheShotEndsOnlyAfterTwoSecondsAndTheDelayIsLoweredOnlyWhenEverythingBeforeItHolds) {
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    practiceDelayCounter = 5;
    GOLFERSTATE_Switch(GSTATE_SIMULATE, 0);
    // The ball stops at once; the camera's second timer passes 2.0 s after about 100 frames (its 0.02 s
    // steps are summed in single precision), from which on the delay counts down: 5, 4, 3, 2, 1 -> the
    // fifth such frame ends the shot.
    const int frames = RunUntil(GSTATE_SHOW_YARDAGE, 1000);
    EXPECT_GE(frames, 105);
    EXPECT_LE(frames, 106);
    EXPECT_EQ(practiceDelayCounter, 0);
    EXPECT_EQ(P(0).hole.strokes[0], 1);
}

TEST_F(ShotRoadTest, AMulliganInFlightIsRefusedUnderReplayStateBit3) {
    game().SetMulliganType(1);
    for (int32_t forbidden : {0, 8}) {
        SCOPED_TRACE(forbidden);
        currentReplayMoment.valid = 1;
        P(0).flagBytes[kFlagMulliganUsed] = 0;
        GOLFERSTATE_Set(GSTATE_SWING, 0);
        P(0).replayWord = forbidden;
        GOLFERSTATE_Switch(GSTATE_SIMULATE, 0);
        practiceDelayCounter = 1000;
        Buttons({23});
        Frame();
        Buttons({});
        EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), forbidden ? GSTATE_SIMULATE : GSTATE_SWING);
    }
}

TEST_F(ShotRoadTest, TheTurnEndsAFrameAfterTheHandShakeAndOnlyOnceTheFadeOutIsDone) {
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    GOLFERSTATE_Switch(GSTATE_SHOW_YARDAGE, 0);
    // The golfer's reaction plays until the post-shot camera's final cut is near; then the hand-shake is sent.
    for (int i = 0; i < 200 && !sendTurnDone; ++i) Frame();
    EXPECT_EQ(sendTurnDone, 1);
    EXPECT_EQ(FadeState(), CAMFADE_NONE);
    Frame();  // the next frame starts the fade-out (no tap-in here)
    EXPECT_EQ(sendTurnDone, 0);
    EXPECT_EQ(FadeState(), CAMFADE_OUT);
    EXPECT_EQ(road_.turnsEnded, 0);
    const int frames = RunUntil(GSTATE_WAIT, 100);
    EXPECT_GT(frames, 1);
    EXPECT_EQ(road_.turnsEnded, 1);
}

TEST_F(ShotRoadTest, AReplayAskedInShowYardageIsPlayedAndTheBallIsNotBumpedOnLeaving) {
    REPLAY_InitModule();
    currentReplayMoment.valid = 1;
    GUI_PostShotUIStart();  // the replay button is read while the post-shot UI is up
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    GOLFERSTATE_Switch(GSTATE_SHOW_YARDAGE, 0);
    Frame();
    Buttons({22});
    Frame();
    Buttons({});
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_REPLAY_SWING);
    EXPECT_EQ(replayCalledFor, 0);  // cleared by ShowYardage Exit after it kept the ball where it was
    EXPECT_TRUE(Traced("<-> SWITCH 0 12"));
    REPLAY_CloseModule();
    GUI_PostShotUIFinished();
}

TEST_F(ShotRoadTest, TheTurnWaitsUntilTheHudsPostShotUIIsFinished) {
    for (const bool requestedOnly : {false, true}) {
        SCOPED_TRACE(requestedOnly ? "requested" : "showing");
        GOLFERSTATE_Set(GSTATE_SWING, 0);
        // Asked for (a low-impact line was queued) but not shown by the HUD yet, or shown.
        if (requestedOnly)
            g_GuiIsPostShotUiRequested = 1;
        else
            GUI_PostShotUIStart();
        const int ended = road_.turnsEnded;
        GOLFERSTATE_Switch(GSTATE_SHOW_YARDAGE, 0);
        // However long the reaction plays, the turn is not handed over while the layer is up.
        Frame(400);
        EXPECT_TRUE(GUI_IsPostShotUIAnimating(0));
        EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_SHOW_YARDAGE);
        EXPECT_EQ(sendTurnDone, 0);
        EXPECT_EQ(road_.turnsEnded, ended);
        GUI_PostShotUIFinished();
        EXPECT_GE(RunUntil(GSTATE_WAIT, 400), 0);
        EXPECT_EQ(road_.turnsEnded, ended + 1);
    }
}

TEST_F(ShotRoadTest, ATapInThatNeverStrikesIsBookedAsHoledAfter300Frames) {
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    GOLFERSTATE_Switch(GSTATE_TAP_IN, 0);
    GSI_SetClipRate(0, 0.0f);  // the tap-in clip stands still: its strike never comes
    EXPECT_EQ(P(0).replayWord & kReplayStateForbidden, kReplayStateForbidden);
    Frame(300);
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_TAP_IN);
    Frame();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_IN_THE_HOLE);
    EXPECT_EQ(P(0).shot.ball.lie, 12);
    EXPECT_EQ(P(0).hole.strokes[0], 1);
}

TEST_F(ShotRoadTest, ZoomReleasedOnItsFirstFramePopsAndSetsTheSwingCameraBack) {
    // The HUD always lets the view zoom; a full shot zooms to the aim point.
    {
        GOLFERSTATE_Set(GSTATE_SWING, 0);
        gViewControllers[0].sCameraController.m_Mode = CAMMODE_SWING;
        const size_t hints = Hints(235).size();
        GOLFERSTATE_Push(GSTATE_ZOOM, 0);
        EXPECT_EQ(gViewControllers[0].sCameraController.m_Mode, CAMMODE_TRUEAIM);
        EXPECT_EQ(Hints(235).size(), hints + 1);
        // A club the event hub changes while the zoom is up stays in force when the swing resumes.
        P(0).shot.club = 7;
        Buttons({}, {8});
        Frame(3);
        EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_ZOOM);
        Buttons({});
        Frame();
        EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_SWING);
        EXPECT_EQ(gViewControllers[0].sCameraController.m_Mode, CAMMODE_SWING);
        EXPECT_EQ(P(0).shot.club, 7);
        EXPECT_TRUE(Traced("<-- POP 0 5"));
    }
}

TEST_F(ShotRoadTest, ASpecialSwingReplaysAsOftenAsItsCameraAsksAndLaunchesAtTheLastImpact) {
    REPLAY_InitModule();
    CameraController_t& cc = gViewControllers[0].sCameraController;
    // Special kinds 6 and 1 ask for four and two more replays after the first; kind 3 for one.
    for (int32_t kind : {6, 1, 3}) {
        SCOPED_TRACE(kind);
        GOLFERSTATE_Set(GSTATE_SWING, 0);
        const float before[3] = {P(0).shot.ball.position[0], P(0).shot.ball.position[1], P(0).shot.ball.position[2]};
        cc.m_SpecialSwing = static_cast<CameraSpecialSwings_t>(kind);
        const int32_t wanted = GolfCamera_HowManyReplaySwings(&cc);
        GOLFERSTATE_Switch(GSTATE_REPLAY_SWING, 0);
        EXPECT_EQ(cc.m_Mode, CAMMODE_REPLAYSWING);
        int frames = 0;
        for (; frames < 2000 && GOLFERSTATE_GetCurrentState(0) == GSTATE_REPLAY_SWING; ++frames) {
            // The ball stays at address until the last replay reaches its impact.
            EXPECT_EQ(P(0).shot.ball.position[0], before[0]);
            EXPECT_EQ(P(0).shot.ball.position[2], before[2]);
            Frame();
        }
        EXPECT_EQ(GolfCamera_NumCompletedReplayCams(&cc), wanted);
        EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_SIMULATE);
        EXPECT_GT(frames, wanted * 10);  // each replay plays the swing from the top to the impact
    }
    REPLAY_CloseModule();
}

TEST_F(ShotRoadTest, ReplayAgainInFlightGoesBackToTheReplaySwingOnlyWhileAReplayRuns) {
    REPLAY_InitModule();
    for (uint8_t replaying : {0, 1}) {
        SCOPED_TRACE(replaying);
        currentReplayMoment.valid = 1;
        GOLFERSTATE_Set(GSTATE_SWING, 0);
        GOLFERSTATE_Switch(GSTATE_SIMULATE, 0);
        gg.replaying = replaying;
        GetGamePlayer(0)->savedPreShotBall.motionState = 3;
        practiceDelayCounter = 1000;
        Buttons({22});
        Frame();
        Buttons({});
        EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), replaying ? GSTATE_REPLAY_SWING : GSTATE_SIMULATE);
        if (replaying) {
            EXPECT_EQ(GetGamePlayer(0)->savedPreShotBall.motionState, 1);
        }
    }
    REPLAY_CloseModule();
}

TEST_F(ShotRoadTest, TheInitialFlyByStandInPopsAtOnceAndGivesTheBallBack) {
    GOLFERSTATE_Set(GSTATE_WAIT, 0);
    P(0).shot.ball.position[2] = 12.0f;
    GOLFERSTATE_Push(GSTATE_INITIAL_FLY_BY, 0);
    P(0).shot.ball.position[2] = 99.0f;
    Frame();
    EXPECT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_WAIT);
    EXPECT_EQ(P(0).shot.ball.position[2], 12.0f);
    EXPECT_EQ(road_.log.back(), "InitialFlyByDone 0");
}

}  // namespace

namespace {

TEST_F(ShotRoadTest, AModeThatHidesTheHudDuringTheSwingShowsItAgainOnlyAtRestOutsidePractice) {
    road_.m_hideUIOnSwing = 1;
    struct Case {
        uint8_t visible, practice;
        uint8_t after;
    };
    // At rest (sub-state idle): a hidden HUD comes back unless the player practises; a shown one stays.
    for (const Case& c : {Case{0, 0, 1}, Case{0, kPracticeOn, 0}, Case{1, 0, 1}}) {
        SCOPED_TRACE(int(c.visible) * 10 + c.practice);
        GOLFERSTATE_Set(GSTATE_SWING, 0);
        GetGamePlayer(0)->practiceFlags = c.practice;
        fullVisible = c.visible;
        Frame();
        ASSERT_EQ(P(0).swing.subState, SW_STATE_IDLE);
        EXPECT_EQ(fullVisible, c.after);
    }
    // Without the rule the HUD is left as it is.
    road_.m_hideUIOnSwing = 0;
    GetGamePlayer(0)->practiceFlags = 0;
    fullVisible = 0;
    Frame();
    EXPECT_EQ(fullVisible, 0);
}

// The pointer cursor's update keeps the in-round display by the golfer's swing-phase word, the Swing
// state by the swing sub-state: the two must agree, or the HUD the backswing hides is shown again by the
// cursor in the same frame and flips on and off for the whole swing.
TEST_F(ShotRoadTest, TheCursorUpdateLeavesTheHudHiddenWhileASwingIsUnderWay) {
    road_.m_hideUIOnSwing = 1;
    gg.mode = 6;
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    Frame();
    EXPECT_EQ(P(0).swingPhase, 0);
    fullVisible = 1;
    SW_vStateInitBackSwing(0);
    Buttons({}, {35});  // the swing trigger held
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Frame();
        ASSERT_EQ(P(0).swing.subState, SW_STATE_BACKSWING);
        EXPECT_EQ(P(0).swingPhase, SW_STATE_BACKSWING);
        EXPECT_EQ(fullVisible, 0);
        ZifControllerListener::ZifUpdateMouseCursor();
        EXPECT_EQ(fullVisible, 0);
    }
    // The trigger let go cancels the swing: back at rest, the HUD shows again and the cursor keeps it.
    Buttons({});
    Frame();
    ASSERT_EQ(P(0).swing.subState, SW_STATE_IDLE);
    EXPECT_EQ(P(0).swingPhase, 0);
    ZifControllerListener::ZifUpdateMouseCursor();
    EXPECT_EQ(fullVisible, 1);
}

TEST_F(ShotRoadTest, ATrainingEventsInstructionPanelIsServedBeforeTheSwingAndHoldsIt) {
    GameModeDriverManager* drivers = GMDriverMgr();
    ASSERT_NE(drivers, nullptr);
    GameModeDriver* before = drivers->GetGameModeDriver();
    GameModeDriverTrainingEvent& event = trainingEventModeDriver;
    event.InitTutorialData();
    drivers->SetGameModeDriverForTest(&event);
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    // Asked for: hint 383 (the HUD shows the panel and clears the request).
    event.m_textRequested = 1;
    Frame();
    EXPECT_EQ(Hints(383).size(), 1u);
    event.m_textRequested = 0;
    // No panel up: button 8 advances nothing.
    Buttons({8});
    Frame();
    Buttons({});
    EXPECT_EQ(event.m_subScreen, 0);
    EXPECT_EQ(Hints(383).size(), 1u);
    // Up on lesson 0 (five sub-screens) at sub-screen 3: button 8 shows the last one (383), then closes
    // the panel (384).
    event.m_textShowing = 1;
    event.m_subScreen = 3;
    for (const auto& [hint383, hint384] : {std::pair{2u, 0u}, std::pair{2u, 1u}}) {
        Buttons({8});
        Frame();
        Buttons({});
        EXPECT_EQ(Hints(383).size(), hint383);
        EXPECT_EQ(Hints(384).size(), hint384);
    }
    EXPECT_EQ(event.m_subScreen, 5);
    // While the panel is up the swing runs nothing else: the idle timer does not move.
    event.m_textShowing = 1;
    const float idle = gGolferStatePlayer[0].swingIdleTimer;
    Frame(5);
    EXPECT_EQ(gGolferStatePlayer[0].swingIdleTimer, idle);
    event.m_textShowing = 0;
    Frame();
    EXPECT_GT(gGolferStatePlayer[0].swingIdleTimer, idle);
    event.InitTutorialData();
    drivers->SetGameModeDriverForTest(before);
}

// The HUD's swing-stick bytes come from the shot record at the swing's start; after a mulligan the ones
// set meanwhile stay and go back into the golfer's shot record.
TEST_F(ShotRoadTest, TheHudsStickBytesFollowTheShotRecordAndSurviveAMulligan) {
    P(0).shot.leftSwingStick = 1;
    P(0).shot.rightSliceSwingStick = 0;
    P(0).flagBytes[kFlagShotMulligan] = 0;
    gUIHud.mLeftStickMirror = gUIHud.mRightStickMirror = 0;
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    EXPECT_EQ(gUIHud.mLeftStickMirror, 1);
    EXPECT_EQ(gUIHud.mRightStickMirror, 0);
    gUIHud.mRightStickMirror = 1;  // switched on the stick screen
    P(0).flagBytes[kFlagShotMulligan] = 1;
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    EXPECT_EQ(gUIHud.mRightStickMirror, 1);
    EXPECT_EQ(P(0).shot.rightSliceSwingStick, 1);
    EXPECT_EQ(P(0).shot.leftSwingStick, 1);
    P(0).flagBytes[kFlagShotMulligan] = 0;
    P(0).shot.rightSliceSwingStick = 0;
}

TEST_F(ShotRoadTest, ButtonEightySevenTogglesPracticeAtAddress) {
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    GetGamePlayer(0)->practiceFlags = 0;
    for (uint8_t expected : {uint8_t(kPracticeOn), uint8_t(0)}) {
        Buttons({87});
        Frame();
        Buttons({});
        Frame();
        EXPECT_EQ(GetGamePlayer(0)->practiceFlags & kPracticeOn, expected);
    }
}

TEST_F(ShotRoadTest, FastMotionInFlightStartsAndEndsWithItsEventsAndLeavingSimulateEndsIt) {
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    GetGamePlayer(0)->shotFlagWord = 0;
    GOLFERSTATE_Switch(GSTATE_SIMULATE, 0);
    EXPECT_EQ(GetGamePlayer(0)->shotFlagWord & kShotFlagUnderWay, kShotFlagUnderWay)
        << "the shot is under way";
    practiceDelayCounter = 1000;
    gGameEffectSettings.halfRateOn = 1;  // a camera script's slow motion
    gGameEffectSettings.slowMoOn = 1;    // super slow motion is not the speed buttons' to end
    Buttons({}, {21});
    Frame();
    EXPECT_EQ(gGameEffectSettings.fastballOn, 1);
    EXPECT_EQ(CountEvents(EVENTID_FastMotionStart), 1);
    EXPECT_EQ(CountEvents(EVENTID_SlowMotionEnd), 1);  // a slow motion gives way
    EXPECT_EQ(gGameEffectSettings.halfRateOn, 0);
    EXPECT_EQ(gGameEffectSettings.slowMoOn, 1);
    EXPECT_EQ(gGameEffectSettings.timeRateMode, 2);
    gGameEffectSettings.slowMoOn = 0;
    Frame();
    EXPECT_EQ(CountEvents(EVENTID_FastMotionStart), 1);
    Buttons({});
    Frame();
    EXPECT_EQ(gGameEffectSettings.fastballOn, 0);
    EXPECT_EQ(CountEvents(EVENTID_FastMotionEnd), 1);
    // A mode without speed buttons asks for nothing; a fast motion still running ends when Simulate is left.
    road_.m_speedSlowButtons = 0;
    Buttons({}, {21});
    Frame();
    EXPECT_EQ(gGameEffectSettings.fastballOn, 0);
    road_.m_speedSlowButtons = 1;
    Frame();
    ASSERT_EQ(gGameEffectSettings.fastballOn, 1);
    Buttons({});
    GOLFERSTATE_Switch(GSTATE_SWING, 0);
    EXPECT_EQ(gGameEffectSettings.fastballOn, 0);
    EXPECT_EQ(CountEvents(EVENTID_FastMotionEnd), 2);
    EXPECT_EQ(GetGamePlayer(0)->shotFlagWord & kShotFlagUnderWay, 0u) << "no longer under way";
}

}  // namespace

namespace {

TEST_F(ShotRoadTest, ABallStillMovingAtThePreShotIsBroughtToRestInTheFirstFrameWithoutEvents) {
    // The project's material list and a flat fairway (material 45).
    std::vector<MaterialListRecord> list;
    std::string error;
    ASSERT_TRUE(MaterialList_ReadFile(std::string(KORVO_SOURCE_DIR) + "/data/materials.txt", &list, &error)) << error;
    LoadCourseMaterialsfromStream(terrain_fixture::MakeChunk(FourCC("COMA"), MaterialList_Bytes(list)));
    TGD_MaterialInfo* const loaded = materials;
    ASSERT_NE(terrain_fixture::Install(writers::WriteTgd(writers::MakeFlatGround(400.0f, 20, 45))), nullptr);
    // A slow roll is run out silently; a ball that has already collided is dropped where it is.
    for (uint8_t collisions : {0, 1}) {
        SCOPED_TRACE(int(collisions));
        PhysicsBall_t& ball = P(0).shot.ball;
        const float at[4] = {50.0f, 0.0f, 0.0f, 1.0f};
        ASSERT_EQ(Physics_InitBall(&ball, at, 0, 0), 0);
        GOLFERSTATE_Set(GSTATE_PRE_SHOT, 0);
        ball.motionState = kBallRolling;
        ball.velocity[2] = 0.0f;
        ball.collisionCount = collisions;
        const size_t events = gFlowRecord.events.size();
        const uint32_t flags = ball.flags;
        Frame();
        EXPECT_TRUE(Physics_BallIsStopped(&ball));
        EXPECT_EQ(ball.flags & kBallPreview, flags & kBallPreview);  // the silent flag is taken off again
        for (size_t e = events; e < gFlowRecord.events.size(); ++e) {
            const int32_t id = gFlowRecord.events[e].event;
            EXPECT_FALSE(id >= 29 && id <= 40) << "ball event " << id;
        }
    }
    terrain_fixture::Release();
    gGolfAllocator.Free(loaded, 0);
    terrain_fixture::ClearMaterials();
}

// With two human golfers and the shot-clock option on, the swing's set-up starts the clock unless the
// golfer practises, and the strike stops it. Player 0 is a computer golfer (it swings on its own); players
// 1 and 2 are the humans.
TEST_F(ShotRoadTest, TheSwingStartsTheShotClockOutsidePracticeAndTheStrikeStopsIt) {
    GLOBALS_SetOptionFlag(OPTION_OFFLINE_SHOT_CLOCK, 1);
    const int32_t players = GamePlayerMgr()->mNumPlayers;
    GamePlayerMgr()->mNumPlayers = 3;
    P(0).shot.controller = kCtrlComputer;
    P(1).shot.controller = 1;
    P(2).shot.controller = 2;
    for (int practice : {int(kPracticeOn), 0}) {
        SCOPED_TRACE(practice);
        _shotClockActive = 1;
        _shotClockOn = 0;
        GetGamePlayer(0)->practiceFlags = uint8_t(practice);
        GOLFERSTATE_Set(GSTATE_SWING, 0);
        EXPECT_EQ(_shotClockOn, practice ? 0 : 1);
    }
    ASSERT_GE(RunUntil(GSTATE_SIMULATE, 1000), 0) << "the computer golfer strikes";
    EXPECT_EQ(_shotClockOn, 0);
    // With one human the clock never starts.
    P(2).shot.controller = kCtrlComputer;
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    EXPECT_EQ(_shotClockOn, 0);
    _shotClockActive = 0;
    GamePlayerMgr()->mNumPlayers = players;
    GLOBALS_SetOptionFlag(OPTION_OFFLINE_SHOT_CLOCK, 0);
}

// A letters or ring-capture turn whose shot clock ran out goes through Simulate and ShowYardage without
// the ball-flight camera and without the yardage's first-frame work; every other turn gets both.
TEST_F(ShotRoadTest, ASkillZoneClockRunOutSkipsTheFlightCameraAndTheYardagesFirstFrame) {
    GameModeSkillZoneHorse horse;
    GameModeSkillZoneCapture capture;
    struct Case {
        const char* what;
        GameModeBase* mode;
        uint8_t ranOut;
        bool flight;
    } cases[] = {
        {"stroke play", &road_, 0, true},
        {"letters, clock still running", &horse, 0, true},
        {"letters, clock ran out", &horse, 1, false},
        {"ring capture, clock ran out", &capture, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        horse.m_ShotClockRanOut = capture.m_ShotClockRanOut = c.ranOut;
        GameMgr()->SetGameModeForTest(c.mode);
        CameraController_t& cc = gViewControllers[0].sCameraController;
        cc.m_Mode = CAMMODE_SWING;
        STATEFUNC_SimulateInit(0);
        EXPECT_EQ(cc.m_Mode, c.flight ? CAMMODE_BALLFLIGHT : CAMMODE_SWING);
        ShowYardageInitJustCalled = 0;
        STATEFUNC_ShowYardageInit(0);
        EXPECT_EQ(ShowYardageInitJustCalled, c.flight ? 1 : 0);
    }
    GameMgr()->SetGameModeForTest(&road_);
}

// Entering the swing shows a person's pre-shot HUD: here the queued difficulty-proofing message, which the
// pre-shot HUD shows in place of a caddie tip. A computer golfer, a practice swing or a mode without
// caddie tips gets none.
TEST_F(ShotRoadTest, ThePreShotHudOpensBeforeAPersonsSwingOnly) {
    struct Case {
        const char* what;
        PlayerCtrl_t controller;
        uint8_t practice, tips;
        bool shown;
    } cases[] = {{"person", 0, 0, 1, true},
                 {"computer", kCtrlComputer, 0, 1, false},
                 {"practice", 0, kPracticeOn, 1, false},
                 {"no tips in the mode", 0, 0, 0, false}};
    for (const Case& c : cases) {
        P(0).shot.controller = c.controller;
        gg.controller[0] = c.controller;
        P(0).practiceFlags = c.practice;
        road_.m_caddieTips = c.tips;
        reactiveKorvoProofingQued = 1;
        reactiveKorvoProofingQue[0] = GUI_QueEntry_t{};
        gIsReactiveKorvoProofingMessageUp = 0;
        GOLFERSTATE_Set(GSTATE_SWING, 0);
        EXPECT_EQ(gIsReactiveKorvoProofingMessageUp != 0, c.shown) << c.what;
        EXPECT_EQ(reactiveKorvoProofingQued, c.shown ? 0 : 1) << c.what;
    }
    reactiveKorvoProofingQued = 0;
    gIsReactiveKorvoProofingMessageUp = 0;
    P(0).practiceFlags = 0;
}

// A person's own profile, with no difficulty-proofing message queued, gets the caddie tip of the coming
// shot when the swing starts (here the windy-day tip, text 0), and the tip is marked given.
class PreShotTipTest : public ShotRoadTest {
protected:
    void SetUp() override {
        OpenProfilesOnce();  // before the fixture counts the arena's blocks: the profiles stay for the run
        ShotRoadTest::SetUp();
        user_ = GetUserInfo(0);
        ASSERT_NE(user_, nullptr);
        ASSERT_NE(user_->GetExtended(), nullptr);
        saved_ = {user_->mPresent, user_->mIsTemp, user_->mUserFlags[0], user_->GetExtended()->mCaddieTipsGiven[0]};
        user_->mPresent = 1;
        user_->mIsTemp = 0;
        user_->mUserFlags[0] &= ~(1u << 9);
        user_->GetExtended()->mCaddieTipsGiven[0] = 0;
        gCaddiePadExists = [](int32_t) { return true; };
        gg.numberOfPlayers = 1;
    }
    void TearDown() override {
        user_->mPresent = saved_.present;
        user_->mIsTemp = saved_.temp;
        user_->mUserFlags[0] = saved_.flags;
        user_->GetExtended()->mCaddieTipsGiven[0] = saved_.given;
        gCaddiePadExists = Input_bDoesPadExist;
        caddieTipUp = 0;
        Wind_SetPhysicsWind(0.0f, 0);
        ShotRoadTest::TearDown();
    }
    UserInfo* user_ = nullptr;
    struct {
        uint8_t present, temp;
        uint32_t flags, given;
    } saved_ = {};
};

TEST_F(PreShotTipTest, APersonsSwingStartsWithTheCaddieTipOfTheShot) {
    P(0).shot.shotType = 1;
    Wind_SetPhysicsWind(10.0f, 0);
    HintLog hints;
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    const std::vector<HintLog::Hint> tips = hints.Of(234);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].a, 1) << "a caddie tip";
    EXPECT_EQ(static_cast<int32_t>(tips[0].b), 0) << "the windy-day tip";
    EXPECT_TRUE(user_->IsCaddieTipGiven(0));
}

}  // namespace
