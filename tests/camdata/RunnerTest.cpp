// The camera-script runner, the blend families, the fly-by runner and the speed matching.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/Event.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/GolfCamera.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "hud/GameEffects.h"
#include "graphics/Camera.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "tests/camdata/CamDataFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"
#include "tests/support/BallUpdates.h"

namespace {

// Drives the camera script runner with hand-made scripts and chain links, and checks the camera,
// clock and link it leaves behind. A test usually cuts to a link with
// CameraScript_InterpToNewScript, overwrites the clock in the controller's settings and steps the
// runner. Others call a single blend function directly and so fill in beforehand the settings it
// reads. The settings inside cc carry the state from step to step, while pos and look receive the
// camera. Pause word, frame time, ball and event watcher are globals, so tests that change them
// mostly put them back.
class RunnerTest : public CamDataTest {
protected:
    void SetUp() override {
        CamDataTest::SetUp();
        CameraController_Init();
        CameraController_InitOneCamera(&cc);
        gg.pauseWord = 0;
        gg.frameTime = 0.02f;
        gg.framesPerSec = 50.0f;
        SetBallUpdatesThisFrame(true);
        GetGamePlayer(0)->viewIndex = 0;
        camera.fFieldOfView = 1.0f;
        ctx.spCamera = &camera;
        gViewControllers[0].spRenderCtx = &ctx;
        for (int i = 0; i < 4; ++i) {
            // Value initialisation matters here: the arrays are plain members without
            // initialisers, so a field not set below would otherwise hold an indeterminate value.
            scripts[i] = CameraScript_t{};
            scripts[i].m_LookTracking = 24;  // looks at its own point: no ball hold
            // Equal start and end values keep the field of view constant, so it plays no part in
            // the movement tests.
            scripts[i].m_FovStart = scripts[i].m_FovEnd = 0.8f;
            links[i] = CameraChainLink{};
            links[i].m_pScript = &scripts[i];
            links[i].m_Duration = 1.0f;
            // SpeedMatchingRampsTheClock sets 0 instead, the state in which it expects a ramped
            // clock. The tests that keep 4 can count on plain time steps, such as 1.0 to 1.02.
            links[i].m_ShotState = 4;
        }
    }
    void TearDown() override {
        // ctx and camera are members of the fixture and die with it, so the global view controller
        // must let go of them here or it would keep a dangling pointer into the next test.
        gViewControllers[0].spRenderCtx = nullptr;
        CameraController_DeInit();
        CamDataTest::TearDown();
    }
    // Steps the runner once for player 0 and leaves the result in pos and look. dt is handed over
    // separately from gg.frameTime, so a test that wants a standing game has to set both. A
    // non-zero force makes the step happen even while the game is paused.
    void Run(float dt, unsigned char force = 0) {
        CamScript_RunScript(0, pos, look, &cc.m_Settings, dt, &cc.m_ScratchLink, force);
    }
    // Returns a reference, so what a test writes here is what the runner reads on its next step.
    CameraScriptSettings_t& S() { return cc.m_Settings; }

    CameraController_t cc;
    CameraScript_t scripts[4];
    CameraChainLink links[4];
    CA_SCamera camera = {};
    RC_SRenderCtx ctx = {};
    float pos[4] = {}, look[4] = {};
};

// The weight is time over duration, eased, and held at 1 once the time is past the duration: 1 of
// 2 seconds gives 0.5, 5 of 2 gives 1. A duration of zero or less counts as a finished blend, even
// at time 0, so there is no division by it.
TEST_F(RunnerTest, SmoothWeightsAndZeroDurations) {
    struct Case {
        float time, duration, w;
    } cases[] = {{0.0f, 2.0f, 0.0f}, {1.0f, 2.0f, 0.5f}, {2.0f, 2.0f, 1.0f}, {5.0f, 2.0f, 1.0f},
                 {0.0f, 0.0f, 1.0f}, {0.3f, 0.0f, 1.0f}, {0.0f, -1.0f, 1.0f}};
    for (const Case& c : cases) {
        S().m_Time = c.time;
        S().m_InterpTime = c.duration;
        EXPECT_NEAR(CamScript_EasedWeight(&S()), c.w, 1e-6f) << c.time << " / " << c.duration;
    }
}

// The distance between the two scripts is 60, so a blend of 0.5 s would run at 120 a second. A
// limit of 100 stretches it to 60 / 100 = 0.6 s, while a limit of 200 is not reached and leaves
// 0.5 s.
TEST_F(RunnerTest, ABlendIsSlowedToItsHighestSpeed) {
    scripts[1].m_Position[0] = 60.0f;
    CameraScript_InterpToNewScript(&S(), &links[0], 0, pos, look, CAMINTERP_CUT, 0.0f, 0.0f, CAMEVENT_NONE, 0.0f);
    struct Case {
        float maxSpeed, want;
    } cases[] = {{100.0f, 0.6f}, {200.0f, 0.5f}, {0.0f, 0.5f}, {-5.0f, 0.5f}};
    for (const Case& c : cases) {
        // The previous case left links[1] as the blend's target. Going back to links[0] with no
        // next link gives every case the same start and the same 60 to cover.
        S().m_pNextLink = nullptr;
        S().m_pCurLink = &links[0];
        CameraScript_InterpToNewScript(&S(), &links[1], 0, pos, look, CAMINTERP_SMOOTH, 0.5f, c.maxSpeed,
                                       CAMEVENT_NONE, 0.0f);
        EXPECT_FLOAT_EQ(S().m_InterpTime, c.want) << "limit " << c.maxSpeed << " (0 or less: no limit)";
        EXPECT_EQ(S().m_pNextLink, &links[1]);
        EXPECT_EQ(S().m_bInterpolating, 1);
    }
}

// The way out of a link is described by the link it leads to: after a cut to links[0], the blend
// type and time in the settings are those of links[1]. The blend then starts by itself, with no
// second call.
TEST_F(RunnerTest, ACutTakesTheSuccessorsTimingAndABlendRuns) {
    links[0].m_pNext = &links[1];
    links[1].m_pPrev = &links[0];
    links[1].m_InterpType = CAMINTERP_SMOOTH;
    links[1].m_Duration = 2.0f;
    scripts[1].m_Position[0] = 10.0f;
    scripts[1].m_Roll = 1.0f;
    CameraScript_InterpToNewScript(&S(), &links[0], 0, pos, look, CAMINTERP_CUT, 0.0f, 100.0f, CAMEVENT_NONE, 0.0f);
    EXPECT_EQ(S().m_InterpType, CAMINTERP_SMOOTH);
    EXPECT_EQ(S().m_InterpTime, 2.0f);
    EXPECT_TRUE(CamScript_JustCut(&S()));
    Run(0.02f);
    EXPECT_EQ(pos[0], 0.0f);
    EXPECT_EQ(S().m_FrameMove[0], 0.0f) << "no movement on the frame of the cut";
    // Setting the clock skips the first second of the blend. The runner places the camera from the
    // clock as it stands and only then adds dt: the position is 0.5 * 10 = 5, although the clock
    // reads 1.02 afterwards. Were the step added first, the position would already be past 5.
    S().m_Time = 1.0f;  // half way: weight 0.5
    Run(0.02f);
    EXPECT_NEAR(pos[0], 5.0f, 1e-4f);
    EXPECT_NEAR(S().m_Roll, 0.5f, 1e-6f);
    EXPECT_NEAR(S().m_Time, 1.02f, 1e-6f);
    const float speedBefore = S().m_Speed;
    // 2.5 is past the duration of 2, so this step finishes the blend and makes links[1] current.
    // That link has no successor, which is why no next link remains.
    S().m_Time = 2.5f;
    Run(0.02f);
    EXPECT_EQ(S().m_pCurLink, &links[1]) << "due: the next link is current";
    EXPECT_EQ(S().m_pNextLink, nullptr);
    EXPECT_NE(S().m_Speed, speedBefore) << "the speed is measured on a switch";
}

TEST_F(RunnerTest, HoldsWhilePausedOrStillAndForAFollowedBall) {
    scripts[0].m_Position[0] = 3.0f;
    CameraScript_InterpToNewScript(&S(), &links[0], 0, pos, look, CAMINTERP_CUT, 0.0f, 100.0f, CAMEVENT_NONE, 0.0f);
    S().m_Time = 0.5f;
    S().m_FadeState = CAMFADE_OUT;
    S().m_FadeDuration = 1.0f;
    gg.pauseWord = 1;
    Run(0.02f);
    EXPECT_EQ(S().m_Time, 0.5f);
    EXPECT_EQ(pos[0], 0.0f);
    // The forced step ignores the pause for the clock as well as for the position. Time goes from
    // 0.5 to 0.52, the value the next check still expects after a step of 0.
    Run(0.02f, 1);
    EXPECT_EQ(pos[0], 3.0f) << "forced";
    gg.pauseWord = 0;
    gg.frameTime = 0.0f;
    Run(0.0f);
    EXPECT_EQ(S().m_Time, 0.52f);
    gg.frameTime = 0.02f;
    // A ball-following script stands still on frames without a ball update.
    S().m_CurScriptCopy.m_LookTracking = 13;
    // The tracking mode was changed in the working copy because that is what the runner reads once
    // a link is running. Without a ball update the clock holds at 0.52 although dt is 0.02; with
    // one it moves on to 0.54.
    SetBallUpdatesThisFrame(false);
    Run(0.02f);
    EXPECT_EQ(S().m_Time, 0.52f);
    SetBallUpdatesThisFrame(true);
    Run(0.02f);
    EXPECT_NEAR(S().m_Time, 0.54f, 1e-6f);
}

TEST_F(RunnerTest, FrozenWorldTimeRunsTheCameraAtTheDisplayRate) {
    // The watcher lambda captures nothing, so it can reach this variable only because it is
    // static. A static also outlives the test, hence the separate reset on each run.
    static EVENTID_e lastEvent;
    lastEvent = -1;
    gEventWatcher = [](PlayerNumber_t, EVENTID_e id, const float*, EVENTVALUE_e) { lastEvent = id; };
    // Rate 3 sets the freeze flag, under which the runner ignores the dt it is given and steps by
    // 1 / framesPerSec. With dt 0 and 50 frames a second the clock still goes from 1.0 to 1.02.
    links[0].m_TimeRate = 3;
    CameraScript_InterpToNewScript(&S(), &links[0], 0, pos, look, CAMINTERP_CUT, 0.0f, 100.0f, CAMEVENT_NONE, 0.0f);
    EXPECT_EQ(gGolfCamManager->m_bFreezeTimeLink, 1);
    S().m_Time = 1.0f;
    Run(0.0f);
    EXPECT_NEAR(S().m_Time, 1.02f, 1e-6f);
    // Rate 0 is slow motion, not a stopped clock. Starting such a link clears the freeze flag and
    // raises the slow-motion event.
    links[1].m_TimeRate = 0;
    CameraScript_InterpToNewScript(&S(), &links[1], 0, pos, look, CAMINTERP_CUT, 0.0f, 100.0f, CAMEVENT_NONE, 0.0f);
    EXPECT_EQ(gGolfCamManager->m_bFreezeTimeLink, 0);
    // The watcher is a global that would go on being called in later tests, so it has to be
    // cleared.
    gEventWatcher = nullptr;
    EXPECT_EQ(lastEvent, EVENTID_SlowMotionStart) << "slow motion starts";
}

// A link's time rate is the game's own: the main loop's time step (the game effects) runs slower under a
// slow link and faster under a fast one, so the same one-second link lasts more or fewer fields; the rate
// returns to normal with the next link of rate 1.
TEST_F(RunnerTest, ALinksTimeRateChangesHowManyFieldsItsSpanLasts) {
    static std::vector<EVENTID_e> raised;
    gEventWatcher = [](PlayerNumber_t, EVENTID_e id, const float*, EVENTVALUE_e) { raised.push_back(id); };
    // Read from the manager instead of written as a number, so the expected count of fields
    // follows the rate the game uses.
    const float fastball = CutawayMgr::GetSingletonPtr()->GetFastballRate();
    // At rate 1 a field adds 0.02 s, so one second takes 50 fields. Rate 0 halves the step to 0.01
    // s and needs 100. Rate 2 multiplies the step by the fastball rate, so the count is 50 divided
    // by it, rounded up. The start value -1 stands for no event.
    struct Case {
        uint8_t rate;
        int fields;  // a one-second link at 50 fields a second
        EVENTID_e start;
    } cases[] = {{1, 50, -1},
                 {0, 100, EVENTID_SlowMotionStart},
                 {2, static_cast<int>(std::ceil(50.0f / fastball)), EVENTID_FastMotionStart}};
    for (const Case& c : cases) {
        raised.clear();
        // Clears the rate left by the case before, so the step is changed only by the link under
        // test.
        gGameEffectSettings = GameEffectSettings_t{};
        links[0] = CameraChainLink{};
        links[0].m_pScript = &scripts[0];
        links[0].m_ShotState = 4;
        links[0].m_TimeRate = c.rate;
        links[0].m_pNext = &links[1];
        links[1].m_InterpType = CAMINTERP_CUT;
        links[1].m_Duration = 1.0f;
        links[1].m_TimeRate = 1;
        // The cut applies links[0]'s time rate to the game effects and takes the one-second span
        // from links[1], the successor.
        CameraScript_InterpToNewScript(&S(), &links[0], 0, pos, look, CAMINTERP_CUT, 0.0f, 100.0f,
                                       CAMEVENT_NONE, 0.0f);
        int fields = 0;
        // The limit of 500 fields only ends the loop if the link never finishes; the slowest case
        // needs about 100.
        while (S().m_pCurLink == &links[0] && fields < 500) {
            // Same order as a game frame: the effects scale the step first, then the runner gets
            // the scaled value. Passing the plain 0.02 would make all rates last equally long.
            gg.frameTime = GameEffects_AdjustTimeRate(1.0f / gg.framesPerSec);
            Run(gg.frameTime);
            ++fields;
        }
        // The field on which the link ends is the first one whose clock passes its duration.
        EXPECT_NEAR(fields, c.fields + 1, 1) << "rate " << int(c.rate);
        EXPECT_EQ(gGameEffectSettings.halfRateOn, 0) << "rate " << int(c.rate) << ": back to normal";
        EXPECT_EQ(gGameEffectSettings.fastballOn, 0) << "rate " << int(c.rate);
        EXPECT_EQ(gGameEffectSettings.timeRateMode, 2) << "rate " << int(c.rate);
        const int starts = static_cast<int>(std::count(raised.begin(), raised.end(), c.start));
        // The start event comes once for the link, not once per field.
        EXPECT_EQ(starts, c.rate == 1 ? 0 : 1) << "rate " << int(c.rate);
    }
    gEventWatcher = nullptr;
    gg.frameTime = 0.02f;
}

// Such a link has no end in time. The first ground bounce does not switch links at once either: it
// turns the wait into a smooth blend, which then runs for the next link's duration.
TEST_F(RunnerTest, UntilLandingWaitsForTheFirstBounce) {
    links[0].m_pNext = &links[1];
    links[1].m_InterpType = CAMINTERP_UNTIL_LANDING;
    links[1].m_Duration = 0.5f;
    links[2].m_Duration = 1.5f;
    links[1].m_pNext = nullptr;
    CameraScript_InterpToNewScript(&S(), &links[0], 0, pos, look, CAMINTERP_CUT, 0.0f, 100.0f, CAMEVENT_NONE, 0.0f);
    ASSERT_EQ(S().m_InterpType, CAMINTERP_UNTIL_LANDING);
    // Far beyond the 0.5 s duration, so a switch by time would show in this step.
    S().m_Time = 30.0f;
    Run(0.02f);
    EXPECT_EQ(S().m_pNextLink, &links[1]) << "never switches by time";
    EXPECT_EQ(S().m_pCurLink, &links[0]);
    GetGamePlayerCoreShotInfo(0)->ball.groundBounceCount = 1;
    Run(0.02f);
    EXPECT_EQ(S().m_pNextLink, &links[1]);
    EXPECT_EQ(S().m_InterpType, CAMINTERP_SMOOTH);
    EXPECT_EQ(S().m_InterpTime, 0.5f) << "a smooth blend over the next link's duration";
    // The shot info is reached through a global accessor and not owned by the fixture, so the
    // bounce is taken back.
    GetGamePlayerCoreShotInfo(0)->ball.groundBounceCount = 0;
}

TEST_F(RunnerTest, DeferredEventIsRaisedOnceTheChainClockPassesIt) {
    // The last two arguments are the event and its delay. After one step the clock is at 0.02,
    // short of 0.03; after two it is at 0.04 and the event appears.
    CameraScript_InterpToNewScript(&S(), &links[0], 0, pos, look, CAMINTERP_CUT, 0.0f, 100.0f,
                                   CAMEVENT_PRESHOTDONE, 0.03f);
    // Cleared so that whatever is found later was put there by the runner.
    S().m_Event = CAMEVENT_NONE;
    Run(0.02f);
    EXPECT_EQ(S().m_Event, CAMEVENT_NONE);
    Run(0.02f);
    EXPECT_EQ(S().m_Event, CAMEVENT_PRESHOTDONE);
}

TEST_F(RunnerTest, PuttingCourseRuleChangesOnlyTheWorkingCopy) {
    // Make table course 2 ("PUTT") current with the ball rolling.
    GameMgr()->GetGameData()->currentCourse = 2;
    GetGamePlayerCoreShotInfo(0)->ball.motionState = kBallRolling;
    // The side distance is brought up to at least 3.9 in size and keeps its sign: 2 becomes 3.9
    // and -1 becomes -3.9. A distance of -5 is already large enough and stays, and 0 goes to the
    // negative side. The heights are replaced by 1.2 and 1.4 in all cases.
    struct Case {
        float side, want;
    } cases[] = {{2.0f, 3.9f}, {-1.0f, -3.9f}, {-5.0f, -5.0f}, {0.0f, -3.9f}};
    for (const Case& c : cases) {
        scripts[0].m_TrackDist = c.side;
        scripts[0].m_MinHeight = 0.5f;
        scripts[0].m_MaxHeight = 0.8f;
        // Forgetting which link was copied makes the runner copy the script afresh. The link is
        // the same in every case, so otherwise the working copy could keep the values of the case
        // before.
        S().m_pCurCopyLink = nullptr;
        CameraScript_InterpToNewScript(&S(), &links[0], 0, pos, look, CAMINTERP_CUT, 0.0f, 100.0f, CAMEVENT_NONE, 0.0f);
        Run(0.02f);
        EXPECT_EQ(S().m_CurScriptCopy.m_TrackDist, c.want) << c.side;
        EXPECT_EQ(S().m_CurScriptCopy.m_MinHeight, 1.2f);
        EXPECT_EQ(S().m_CurScriptCopy.m_MaxHeight, 1.4f);
        EXPECT_EQ(scripts[0].m_TrackDist, c.side) << "the loaded script keeps its value";
        EXPECT_EQ(scripts[0].m_MinHeight, 0.5f);
    }
    GetGamePlayerCoreShotInfo(0)->ball.motionState = kBallStopped;
    scripts[0].m_TrackDist = 2.0f;
    S().m_pCurCopyLink = nullptr;
    Run(0.02f);
    EXPECT_EQ(S().m_CurScriptCopy.m_TrackDist, 2.0f) << "a ball at rest changes nothing";
    // The course number belongs to the game data, so it is set back for the tests that follow.
    GameMgr()->GetGameData()->currentCourse = 1;
}

// The spline's target has no successor to run on to. When the time is up, the runner stores the
// present camera in the scratch link, makes that link current and blends smoothly from it to
// links[1].
TEST_F(RunnerTest, SplineLinkToTheChainsEndBlendsFromThePresentCamera) {
    links[0].m_pNext = &links[1];
    links[1].m_pPrev = &links[0];
    links[1].m_InterpType = CAMINTERP_SPLINE;
    scripts[1].m_Position[0] = 20.0f;
    CameraScript_InterpToNewScript(&S(), &links[0], 0, pos, look, CAMINTERP_CUT, 0.0f, 100.0f, CAMEVENT_NONE, 0.0f);
    ASSERT_EQ(S().m_InterpType, CAMINTERP_SPLINE);
    Run(0.02f);
    // Past the one-second duration of links[1]. The new blend lasts 2 s and does not take over
    // that duration.
    S().m_Time = 2.0f;
    Run(0.02f);
    EXPECT_EQ(S().m_pCurLink, &cc.m_ScratchLink) << "the present camera, recorded";
    EXPECT_EQ(S().m_pNextLink, &links[1]);
    EXPECT_EQ(S().m_InterpType, CAMINTERP_SMOOTH);
    EXPECT_EQ(S().m_InterpTime, 2.0f);
    EXPECT_STREQ(cc.m_ScratchLink.m_pName, "ON THE FLY CAM");
}

TEST_F(RunnerTest, SplineRampCovers7Point5YardsInItsFirstHalfSecond) {
    // Entry speed 10, own speed 20, ramp 0.5 s: e t + 0.5 (v - e) t^2 / T at t = 0.5 is 7.5.
    S().m_pCurLink = &links[0];
    S().m_InterpTime = 2.0f;
    S().m_Time = 0.5f;
    S().m_SplineSpeed = 20.0f;
    S().m_SplineEntrySpeed = 10.0f;
    scripts[0].m_Position[0] = 0.0f;
    scripts[1].m_Position[0] = 40.0f;
    links[0].m_pNext = &links[1];
    S().m_pNextLink = &links[1];
    // The third entry is the distance to cover, here the 40 yards between the two scripts; the
    // first two start at zero.
    S().m_FlybyInfo[0] = S().m_FlybyInfo[1] = 0.0f;
    S().m_FlybyInfo[2] = 40.0f;
    // At 0.5 s the ramp is just complete: 10 * 0.5 = 5 yards at entry speed plus 0.5 * 10 * 0.25 /
    // 0.5 = 2.5 yards gained by speeding up.
    CamScript_SplineCameras(0, pos, look, &S(), 0.02f, pos);
    EXPECT_NEAR(pos[0], 7.5f, 0.05f);
}

TEST_F(RunnerTest, FixedTargetTurnsTheViewHalfWay) {
    scripts[0].m_LookAt[2] = 10.0f;  // looks along z
    scripts[1].m_LookAt[0] = 10.0f;  // looks along x
    S().m_pCurLink = &links[0];
    S().m_pNextLink = &links[1];
    S().m_InterpTime = 2.0f;
    S().m_Time = 1.0f;
    // The look-at points of the previous frame give the distances.
    for (int k = 0; k < 4; ++k) {
        // The runner is bypassed here, so the look-at points it would have left from the frame
        // before are filled in by hand.
        S().m_CurLookAt[k] = scripts[0].m_LookAt[k];
        S().m_NextLookAt[k] = scripts[1].m_LookAt[k];
    }
    CamScript_LerpFixedTargetCameras(0, pos, look, &S(), 0.02f, pos);
    // The blend turns the direction and keeps the distance. Half way between z and x is 45 degrees
    // at length 10, whereas mixing the two points in a straight line would give (5, 0, 5), only
    // 7.07 away.
    EXPECT_NEAR(std::atan2(look[0], look[2]), 3.14159265f / 4, 1e-4f);
    EXPECT_NEAR(std::hypot(look[0], look[2]), 10.0f, 1e-4f);
}

TEST_F(RunnerTest, CircleGoesOutAndComesBack) {
    scripts[1].m_Position[0] = 10.0f;
    scripts[1].m_Roll = 1.0f;
    S().m_pCurLink = &links[0];
    S().m_pNextLink = &links[1];
    // The two seconds cover the way out and the way back, so the next link is reached after one
    // second and the camera is home again at two.
    S().m_InterpTime = 2.0f;
    for (int k = 0; k < 4; ++k) {
        S().m_CurPos[k] = scripts[0].m_Position[k];
        S().m_NextPos[k] = scripts[1].m_Position[k];
    }
    S().m_Time = 1.0f;  // w = 0.5: at the next link
    CamScript_CircleCameras(0, pos, look, &S(), 0.02f, pos);
    EXPECT_NEAR(S().m_Roll, 1.0f, 1e-6f);
    S().m_Time = 2.0f;  // back
    CamScript_CircleCameras(0, pos, look, &S(), 0.02f, pos);
    EXPECT_NEAR(S().m_Roll, 0.0f, 1e-6f);
    EXPECT_NEAR(pos[0], 0.0f, 1e-4f);
}

TEST_F(RunnerTest, PercentToPinNeverGoesBack) {
    // The pin of flag position 2 lies at (0, 2, 100); the ball left from the origin.
    float* ball = GetGamePlayerCoreShotInfo(0)->ball.position;
    float* launch = GetGamePlayerCoreShotInfo(0)->ball.launchPoint;
    launch[0] = launch[2] = 0.0f;
    S().m_pCurLink = &links[0];
    S().m_pNextLink = &links[1];
    // For this blend the duration is a share of the way to the pin, not seconds: 0.5 means
    // complete at half way. With the pin 100 yards off, a ball at 25 gives 0.25 / 0.5 = 0.5.
    S().m_InterpTime = 0.5f;
    S().m_LerpPercent = 0.0f;
    ball[2] = 25.0f;
    CamScript_LerpPercentToPinCameras(0, pos, look, &S(), 0.02f, pos);
    EXPECT_NEAR(S().m_LerpPercent, 0.5f, 1e-6f);
    ball[2] = 50.0f;
    CamScript_LerpPercentToPinCameras(0, pos, look, &S(), 0.02f, pos);
    EXPECT_NEAR(S().m_LerpPercent, 1.0f, 1e-6f) << "complete half way with a duration of 0.5";
    // By itself this would give 0.1 / 0.5 = 0.2; the stored 1.0 is larger and is kept.
    ball[2] = 10.0f;
    CamScript_LerpPercentToPinCameras(0, pos, look, &S(), 0.02f, pos);
    EXPECT_NEAR(S().m_LerpPercent, 1.0f, 1e-6f) << "a ball rolling back does not reverse it";
    S().m_InterpTime = 0.0f;
    // The percentage never falls, so without this reset the 1.0 from before would hide what a
    // duration of 0 gives.
    S().m_LerpPercent = 0.0f;
    CamScript_LerpPercentToPinCameras(0, pos, look, &S(), 0.02f, pos);
    EXPECT_EQ(S().m_LerpPercent, 1.0f) << "a duration of 0 is complete, never 0 / 0";
    ball[2] = 0.0f;
}

TEST_F(RunnerTest, SpeedMatchingRampsTheClock) {
    // An inner fly-by point: 0 -> 1 -> 2 along x, 10 yards apart, entered at 10 yards a second.
    for (int i = 0; i < 4; ++i) {
        scripts[i].m_Position[0] = 10.0f * i;
        links[i].m_ShotState = 0;
    }
    links[0].m_pNext = &links[1];
    links[1].m_pPrev = &links[0];
    links[1].m_pNext = &links[2];
    links[2].m_pPrev = &links[1];
    links[2].m_pNext = &links[3];
    links[1].m_Duration = 4.0f;
    // The share of the duration spent on the ramp: 0.5 of 4 s, so the clock is ramped for the
    // first 2 s.
    links[1].m_Param = 0.5f;
    S().m_pCurLink = &links[1];
    S().m_InterpTime = 4.0f;
    const float dt = 0.02f;
    // The spline's own speed over this very step, from parameter 0.25 to 0.255. The expected value
    // below is built on it, so it needs no fixed number.
    const float r = CamScript_GetFlybyCamRate(&links[1], 1.0f / 4.0f, (1.0f + dt) / 4.0f, dt);
    S().m_Speed = r / 2.0f;  // entry half the spline's speed
    S().m_Time = 1.0f;
    // One second into a two-second ramp the speed is half way from r / 2 to r, that is 0.75 r. The
    // clock therefore advances by 0.75 * 0.02 = 0.015 instead of 0.02.
    const float want = dt * (S().m_Speed + 0.5f * (r - S().m_Speed)) / r;
    EXPECT_NEAR(CamScript_AccelerateTime(&S(), dt), want, 1e-6f);
    S().m_Time = 2.0f;
    EXPECT_EQ(CamScript_AccelerateTime(&S(), dt), dt) << "past the ramp";
    // The first point of a chain and a link of another shot state run on the plain step.
    S().m_Time = 1.0f;
    // links[0] has no predecessor, so there is no entry speed to match.
    S().m_pCurLink = &links[0];
    EXPECT_EQ(CamScript_AccelerateTime(&S(), dt), dt);
    S().m_pCurLink = &links[1];
    S().m_InterpTime = 0.0f;
    EXPECT_EQ(CamScript_AccelerateTime(&S(), dt), dt) << "a duration of 0 gives dt";
    // The same ramp with plain numbers: (10 + 0.5 * (20 - 10)) / 20 = 0.75 of dt.
    EXPECT_NEAR(CamScript_GetFlybyTimeStep(10.0f, 20.0f, 4.0f, 0.5f, 1.0f, dt), 0.75f * dt, 1e-7f);
}

TEST_F(RunnerTest, FourSecondRouteStartsTheNextLegUnderAGreyFade) {
    // A route of three fly-by points with a 4-second linear timing curve.
    for (int i = 0; i < 3; ++i) {
        camwriter::FlybyActor a;
        a.position[0] = 10.0f * i;
        // The route number ties the points to the timing curve loaded below, which carries the
        // same 2.
        a.route = 2;
        StaticCam_ParseFlybyCameraActor(CamChunk(FourCC("Cact"), camwriter::WriteFlybyActor(a)));
    }
    camwriter::Curve curve;
    curve.route = 2;
    curve.duration = 4.0f;
    // A single segment from (0, 0) to (1, 1) makes progress proportional to time.
    curve.segments.resize(1);
    curve.segments[0].start[0] = curve.segments[0].start[1] = 0.0f;
    curve.segments[0].end[0] = curve.segments[0].end[1] = 1.0f;
    StaticCam_LoadCAMCfromStream(CamChunk(FourCC("CAMC"), camwriter::WriteCamc({curve})));
    CameraChainLink* l = gStaticCamManager->m_FlybyLinks;
    // The parsed points are joined by hand, both ways, since the runner finds the end of the route
    // by a missing successor.
    l[0].m_pNext = &l[1];
    l[1].m_pPrev = &l[0];
    l[1].m_pNext = &l[2];
    l[2].m_pPrev = &l[1];
    S().m_pCurLink = &l[0];
    S().m_pNextLink = &l[1];
    S().m_FlybyInfo[2] = 0.0f;  // nothing to cover: the walk stays on its link
    // The due check comes before the step. At 3.99 the leg is not over, so the clock runs on to
    // 4.01 and the link stays; only the next call sees the 4 s passed and starts the next leg at
    // 0.
    S().m_Time = 3.99f;
    CamScript_RunFlybyCamera(0, pos, look, &S(), 0.02f, &cc.m_ScratchLink, 0);
    EXPECT_NEAR(S().m_Time, 4.01f, 1e-5f);
    EXPECT_EQ(S().m_InterpTime, 4.0f);
    CamScript_RunFlybyCamera(0, pos, look, &S(), 0.02f, &cc.m_ScratchLink, 0);
    EXPECT_EQ(S().m_Time, 0.0f) << "the next leg";
    EXPECT_EQ(S().m_pCurLink, &l[1]);
    EXPECT_EQ(S().m_FadeState, CAMFADE_IN);
    EXPECT_EQ(S().m_FadeColour[3], 0.5f);
    EXPECT_EQ(S().m_FadeDuration, 0.25f);
    S().m_Time = 4.0f;
    S().m_pNextLink = &l[2];
    CamScript_RunFlybyCamera(0, pos, look, &S(), 0.02f, &cc.m_ScratchLink, 0);
    EXPECT_EQ(S().m_pCurLink, nullptr) << "the next link has no successor: the fly-by ends";
}

TEST_F(RunnerTest, FrontEndRunnerBlendsAsTheMainRunnerOnTheRawStep) {
    links[0].m_pNext = &links[1];
    links[1].m_InterpType = CAMINTERP_SMOOTH;
    links[1].m_Duration = 2.0f;
    scripts[1].m_Position[0] = 10.0f;
    float mainPos[4] = {};
    for (int runner = 0; runner < 2; ++runner) {
        // Both runners must start from the same fresh controller, as they share cc and pos.
        CameraController_InitOneCamera(&cc);
        CameraScript_InterpToNewScript(&S(), &links[0], 0, pos, look, CAMINTERP_CUT, 0.0f, 100.0f, CAMEVENT_NONE, 0.0f);
        S().m_Time = 1.0f;
        // With the flag set the main runner would add 1/50 s even for dt 0; the front-end runner
        // must leave the clock at 1.0. The positions still agree, because the blend is worked out
        // before the clock moves.
        gGolfCamManager->m_bFreezeTimeLink = 1;  // the front end does not step by the display rate
        if (runner == 0) {
            Run(0.0f, 1);
            // Saved now because the second pass writes to the same pos.
            for (int k = 0; k < 4; ++k) mainPos[k] = pos[k];
        } else {
            CamScript_RunFEScript(0, pos, look, &S(), 0.0f, &cc.m_ScratchLink, 0);
            EXPECT_EQ(S().m_Time, 1.0f) << "the raw step";
        }
        gGolfCamManager->m_bFreezeTimeLink = 0;
    }
    EXPECT_NEAR(mainPos[0], 5.0f, 1e-4f);
    EXPECT_NEAR(pos[0], mainPos[0], 1e-6f);
    EXPECT_EQ(S().m_GroundHeight, 0.0f);
}

TEST_F(RunnerTest, GroundHeightFollowsTheTerrainSlowly) {
    // Ground at height 20 over 4 x 4 cells of 10 yards, dipping to 0 at the far corner (the lowest height).
    std::vector<TGD_MaterialInfo> materials;
    terrain_fixture::SetMaterials(materials, {{1, 0, 0.5f}});
    Ter_gTerrainGameDataMgr.spTerrain = nullptr;
    // Four cells a side need 5 x 5 = 25 corner heights, and index 24 is the last corner. Dipping
    // only there puts the lowest height at 0, while the ground under the test point near the first
    // corner stays at 20.
    std::vector<float> heights(25, 20.0f);
    heights[24] = 0.0f;
    ASSERT_NE(terrain_fixture::Install(writers::WriteTgd(
                  writers::MakeTgdGrid(4, 4, 0.0f, 0.0f, 10.0f, heights, std::vector<uint8_t>(16, 0)))),
              nullptr);
    S().m_pCurLink = &links[0];
    S().m_Time = 1.0f;
    float at[4] = {5.0f, 40.0f, 5.0f, 1.0f};
    // The gap from 10 to the ground at 20 is 10. With a negative step limit the height closes a
    // hundredth of it, giving 10.1; with a limit of 5 it moves the full 5, giving 15.
    struct Case {
        float maxStep, want;
    } cases[] = {{-1.0f, 10.1f}, {5.0f, 15.0f}};
    for (const Case& c : cases) {
        S().m_GroundHeight = 10.0f;
        CamScript_SmoothTerrainHeight(&S(), at, 1, c.maxStep, 0);
        EXPECT_NEAR(S().m_GroundHeight, c.want, 1e-4f) << c.maxStep;
        EXPECT_EQ(S().m_bOutOfBounds, 0);
    }
    // Off the terrain: no ground at all; the height stays, then is raised to the lowest height.
    float off[4] = {500.0f, 40.0f, 500.0f, 1.0f};
    // Above the lowest height of 0, so the raising does not come into play and the height is seen
    // to stay.
    S().m_GroundHeight = 30.0f;
    CamScript_SmoothTerrainHeight(&S(), off, 1, -1.0f, 0);
    EXPECT_EQ(S().m_bOutOfBounds, 1);
    EXPECT_EQ(S().m_GroundHeight, 30.0f) << "kept: its own height is the target, above the lowest";
    terrain_fixture::Release();
    terrain_fixture::ClearMaterials();
    // The installed terrain is gone after the release, so the manager is pointed back at the
    // fixture's own.
    Ter_gTerrainGameDataMgr.spTerrain = terrain_.get();
}

}  // namespace
