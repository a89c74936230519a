// The presentation effects (frame-time quantisation, slow motion, half rate, field of view, heartbeat
// rumble) and the special-meter moments, against the real event hub, rumble and game records.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai/Event.h"
#include "camera/CameraTuning.h"
#include "camera/GolfCamera.h"
#include "core/Input.h"
#include "core/Rumble.h"
#include "game/GameModeBase.h"
#include "golferstate/GolferState.h"
#include "hud/GUI.h"
#include "hud/GameEffects.h"
#include "tests/hud/HudFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

// Tests the presentation effects at a fixed 50 frames a second, so one frame is 0.02 s. The
// effects keep their state in gGameEffectSettings, which the tests set and read directly, and they
// report what starts or ends as events. SetUp hooks Watch into the event hub, which collects the
// event ids in gRaised for Count to tally. Time flows from GameEffects_AdjustTimeRate into
// gg.frameTime, and the ball's step count and the moments' ramps are taken from there.
std::vector<int32_t> gRaised;
// The hook is a plain function pointer that carries no state, which is why the ids go to a global
// list.
void Watch(PlayerNumber_t, EVENTID_e id, const float*, EVENTVALUE_e) { gRaised.push_back(id); }

class GameEffects : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        gGameEffectSettings = GameEffectSettings_t{};
        GameEffects_InitGameEffectSettings();
        // In mode 3, the front end, frame times pass through unchanged, so the tests need another
        // mode.
        gg.mode = 6;
        gg.framesPerSec = 50.0f;
        gg.replaying = 0;
        mode_.SetGameData(GameMgr()->GetGameData());
        mode_.ResetVars();
        mode_.m_specialMeterMoments = 1;
        savedMode_ = GameMgr()->GetGameMode();
        // The manager now points at a member of this fixture, so TearDown has to put the saved
        // mode back before the fixture is destroyed.
        GameMgr()->SetGameModeForTest(&mode_);
        savedWatcher_ = gEventWatcher;
        gEventWatcher = Watch;
        gRaised.clear();
        for (int p = 0; p < 4; ++p) GetGamePlayer(p)->shot.controller = p;
    }
    void TearDown() override {
        gEventWatcher = savedWatcher_;
        GameMgr()->SetGameModeForTest(savedMode_);
        gGameEffectSettings = GameEffectSettings_t{};
        HudTest::TearDown();
    }
    static int32_t Count(int32_t id) {
        int32_t n = 0;
        for (int32_t e : gRaised) n += e == id;
        return n;
    }
    // Turns frames into seconds: 2 frames at 50 a second are 0.04.
    static float Frames(float n) { return n / gg.framesPerSec; }
    GameModeBase mode_;
    GameModeBase* savedMode_ = nullptr;
    EventWatcher_t savedWatcher_ = nullptr;
};

// The raw time is first rounded to whole frames and then scaled. Two frames at a rate of 0.25 give
// 0.5; rounding after the scaling could not leave half a frame.
TEST_F(GameEffects, FrameTimesAreWholeFramesScaledByTheEffects) {
    struct Case {
        const char* what;
        float raw;  // frames
        uint8_t slowMo;
        float rate;
        uint8_t halfRate;
        float expected;  // frames
    } cases[] = {
        {"exactly two frames", 2.0f, 0, 1.0f, 0, 2.0f},
        {"two frames in slow motion", 2.0f, 1, 0.25f, 0, 0.5f},
        {"1.4 frames are one", 1.4f, 0, 1.0f, 0, 1.0f},
        {"0.4 of a frame is none", 0.4f, 0, 1.0f, 0, 0.0f},
        {"3.6 frames are four, not one", 3.6f, 0, 1.0f, 0, 4.0f},
        {"four frames", 4.0f, 0, 1.0f, 0, 4.0f},
        {"half rate halves one frame", 1.0f, 0, 1.0f, 1, 0.5f},
    };
    for (const Case& c : cases) {
        gGameEffectSettings.slowMoOn = c.slowMo;
        gGameEffectSettings.slowMoRate = c.rate;
        gGameEffectSettings.halfRateOn = c.halfRate;
        // The count advances by one a call at half rate and stands still otherwise, so after one
        // call it equals the halfRate flag.
        gGameEffectSettings.frameCounter = 0;
        EXPECT_NEAR(GameEffects_AdjustTimeRate(Frames(c.raw)), Frames(c.expected), 1e-6f) << c.what;
        EXPECT_EQ(gGameEffectSettings.frameCounter, c.halfRate) << c.what;
    }
    gg.mode = 3;
    gGameEffectSettings.halfRateOn = 1;
    // The 1.4 frames are neither rounded nor halved, although half rate is on.
    EXPECT_EQ(GameEffects_AdjustTimeRate(Frames(1.4f)), Frames(1.4f)) << "the front end keeps its time";
}

TEST_F(GameEffects, SlowMotionStartsOnceKeepsTheLastRateAndEndsByItsRate) {
    GameEffects_SetSuperSlowMo(1, 0.5f, 0);
    // A second start while slow motion runs raises no event but replaces the rate.
    GameEffects_SetSuperSlowMo(1, 0.25f, 0);
    EXPECT_EQ(Count(EVENTID_SlowMotionStart), 1);
    EXPECT_EQ(gGameEffectSettings.slowMoRate, 0.25f);
    GameEffects_SetSuperSlowMo(0, 0.0f, 0);
    GameEffects_SetSuperSlowMo(0, 0.0f, 0);
    EXPECT_EQ(Count(EVENTID_SlowMotionEnd), 1);
    GameEffects_SetSuperSlowMo(1, 2.0f, 0);
    // The rate passed here is 0, so the fast-motion end event can only come from the stored 2.0; a
    // rate above 1 counts as fast motion.
    GameEffects_SetSuperSlowMo(0, 0.0f, 0);
    EXPECT_EQ(Count(EVENTID_FastMotionStart), 1);
    EXPECT_EQ(Count(EVENTID_FastMotionEnd), 1);
}

TEST_F(GameEffects, AtHalfRateTheBallMovesOnEverySecondFrame) {
    GOLFERSTATE_Set(GSTATE_SIMULATE, 0);
    ASSERT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_SIMULATE);
    gGameEffectSettings.halfRateOn = 1;
    gGameEffectSettings.updateDivisor = 2;
    std::vector<int32_t> steps;
    for (int i = 0; i < 4; ++i) {
        // The adjusting call advances the frame count by which the ball's turn is decided, so it
        // comes before the step query in each frame.
        gg.frameTime = GameEffects_AdjustTimeRate(Frames(1.0f));
        steps.push_back(GameEffects_BallUpdatesThisFrame(0));
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 1, 0, 1}));
    gGameEffectSettings.halfRateOn = 0;
    // In flight and at full rate the ball takes one step per whole frame: 3 frames, 3 steps, and
    // none for a time of 0.
    gg.frameTime = Frames(3.0f);
    EXPECT_EQ(GameEffects_BallUpdatesThisFrame(0), 3);
    gg.frameTime = 0.0f;
    EXPECT_EQ(GameEffects_BallUpdatesThisFrame(0), 0);
    gg.frameTime = Frames(3.0f);
    GOLFERSTATE_Set(GSTATE_NONE, 0);
    EXPECT_EQ(GameEffects_BallUpdatesThisFrame(0), 1) << "one step outside the ball's flight";
}

// The comic (three-screen) camera: its freeze byte stops game time; running without it, time runs at 0.75
// and the cut-away's fast ball and a moment's half rate do not apply. Its record is read only while the
// camera is on.
TEST_F(GameEffects, TheComicCameraFreezesTimeOrKeepsItFromTheOtherRates) {
    static GolfCamManager_t director{};
    // The record starts out frozen, so the first check below also shows that it is not read while
    // the camera is off.
    ComicCamMgr_t comic{0, 1};
    GolfCamManager_t* savedDirector = gGolfCamManager;
    ComicCamMgr_t* savedComic = gComicCamMgr;
    gGolfCamManager = &director;
    gComicCamMgr = &comic;
    gGameEffectSettings.halfRateOn = 1;
    gGameEffectSettings.frameCounter = 0;

    director.m_b3ScreenCam = 0;
    EXPECT_NEAR(GameEffects_AdjustTimeRate(Frames(2.0f)), Frames(1.0f), 1e-6f) << "camera off: half rate";
    EXPECT_EQ(gGameEffectSettings.frameCounter, 1);
    director.m_b3ScreenCam = 1;
    EXPECT_EQ(GameEffects_AdjustTimeRate(Frames(2.0f)), 0.0f) << "frozen";
    comic.m_bFreeze = 0;
    // 2 * 0.75 = 1.5. With half rate as well it would be 0.75.
    EXPECT_NEAR(GameEffects_AdjustTimeRate(Frames(2.0f)), Frames(1.5f), 1e-6f) << "0.75, no half rate";
    gGameEffectSettings.slowMoOn = 1;
    gGameEffectSettings.slowMoRate = 0.5f;
    // Both rates multiply: 2 * 0.75 * 0.5 = 0.75.
    EXPECT_NEAR(GameEffects_AdjustTimeRate(Frames(2.0f)), Frames(0.75f), 1e-6f)
        << "super slow motion still applies";
    gGameEffectSettings.slowMoOn = 0;
    EXPECT_EQ(gGameEffectSettings.frameCounter, 1) << "the half-rate count stands still";
    // The camera flag is still on, so the missing record has to be noticed before it is read; time
    // then falls back to half rate, 2 * 0.5 = 1.
    gComicCamMgr = nullptr;
    EXPECT_NEAR(GameEffects_AdjustTimeRate(Frames(2.0f)), Frames(1.0f), 1e-6f) << "no record outside a round";

    gGolfCamManager = savedDirector;
    // The record is a local of this test, so the global pointer must not keep it.
    gComicCamMgr = savedComic;
}

// While the camera script runs a frozen-time link the game's frame time is 0, yet the ball still takes its
// one step a frame.
TEST_F(GameEffects, AFrozenTimeCameraLinkKeepsOneBallStepAFrame) {
    static GolfCamManager_t director{};
    GolfCamManager_t* saved = gGolfCamManager;
    gGolfCamManager = &director;
    GOLFERSTATE_Set(GSTATE_SIMULATE, 0);
    gg.frameTime = 0.0f;
    // Without the frozen link, a frame time of 0 means no step even in flight.
    EXPECT_EQ(GameEffects_BallUpdatesThisFrame(0), 0);
    GolfCamera_SetCameraMatrixMode(1);
    EXPECT_EQ(GameEffects_BallUpdatesThisFrame(0), 1);
    gg.frameTime = Frames(3.0f);
    EXPECT_EQ(GameEffects_BallUpdatesThisFrame(0), 1) << "not the frame time's three";
    GolfCamera_SetCameraMatrixMode(0);
    EXPECT_EQ(GameEffects_BallUpdatesThisFrame(0), 3);
    GOLFERSTATE_Set(GSTATE_NONE, 0);
    gGolfCamManager = saved;
}

TEST_F(GameEffects, TheThirtyNinthHeartbeatRumblesTheFortiethDoesNot) {
    // The motor stays off for a controller whose vibration is disabled, so it is enabled first.
    Input_vSetVibrationStatus(0, 1);
    // Starting at 38 makes the next beat the 39th without playing all the earlier ones.
    gGameEffectSettings.heartbeatBeats = 38;
    GameEffects_VibrateControllerForHeartbeat(0);
    EXPECT_EQ(gGameEffectSettings.heartbeatBeats, 39);
    EXPECT_NE(gInput.channels[0].motorOnCount.load(), 0);
    // Four updates leave the pulse on, the fifth ends it and stops the motor.
    for (int i = 0; i < 4; ++i) GameEffects_UpdateGameEffects(0);
    EXPECT_TRUE(gGameEffectSettings.heartbeatPulseOn);
    GameEffects_UpdateGameEffects(0);
    EXPECT_FALSE(gGameEffectSettings.heartbeatPulseOn) << "a pulse lasts five frames";
    EXPECT_EQ(gInput.channels[0].motorOnCount.load(), 0);
    GameEffects_VibrateControllerForHeartbeat(0);
    EXPECT_EQ(gInput.channels[0].motorOnCount.load(), 0);
    // The 40th beat still starts a pulse, only the motor stays still; the two are separate.
    EXPECT_TRUE(gGameEffectSettings.heartbeatPulseOn);
    Input_vStopAllVibration();
}

TEST_F(GameEffects, AScriptedMomentStartsOnlyWhereMomentsAreAllowed) {
    struct Case {
        const char* what;
        // Each arrangement breaks one condition, so a moment that does not start can be put down
        // to that condition alone.
        void (*arrange)(GameModeBase&);
        bool starts;
    } cases[] = {
        {"a human in stroke play", [](GameModeBase&) {}, true},
        {"a replay", [](GameModeBase&) { gg.replaying = 1; }, false},
        {"the attract demo", [](GameModeBase&) { gg.demo = 1; }, false},
        {"the split screen", [](GameModeBase&) { GameMgr()->GetGameData()->SetUsingSplitScreen(1); }, false},
        {"a mode without moments", [](GameModeBase& m) { m.m_specialMeterMoments = 0; }, false},
        {"a computer golfer", [](GameModeBase&) { GetGamePlayer(0)->shot.controller = kCtrlComputer; }, false},
    };
    for (const Case& c : cases) {
        c.arrange(mode_);
        gRaised.clear();
        GameEffects_ScriptedTorrexTrigger(0, 3);
        EXPECT_EQ(GameEffects_IsTorrexActive(), c.starts) << c.what;
        EXPECT_EQ(Count(EVENTID_ScriptedTorrexStarted), c.starts ? 1 : 0) << c.what;
        if (c.starts) {
            // The trigger number becomes a bit: 3 gives a mask of 8.
            EXPECT_EQ(GameEffects_TorrexTriggerMask(), 1u << 3);
        }
        // Undoes whatever any arrangement changed, since a leftover flag would stop the moment in
        // the cases that follow.
        gGameEffectSettings.momentActive = 0;
        gg.replaying = gg.demo = 0;
        GameMgr()->GetGameData()->SetUsingSplitScreen(0);
        mode_.m_specialMeterMoments = 1;
        GetGamePlayer(0)->shot.controller = 0;
    }
}

TEST_F(GameEffects, ATriggerOutsideZeroToThirtyOneStartsNoMoment) {
    DiagCapture diag;
    // The trigger is a bit position in a 32-bit mask, and a shift by a negative count or by 32 and
    // more is undefined. 31 is the last that fits.
    for (int32_t t : {-1, 32, 1000}) {
        GameEffects_ScriptedTorrexTrigger(0, t);
        EXPECT_FALSE(GameEffects_IsTorrexActive()) << t;
    }
    EXPECT_TRUE(diag.contains("outside 0-31"));
    GameEffects_ScriptedTorrexTrigger(0, 31);
    EXPECT_EQ(GameEffects_TorrexTriggerMask(), 1u << 31);
}

TEST_F(GameEffects, APredictedMomentNeedsItsDistanceByClubAndShot) {
    // A predicted moment needs terrain, as the end of the test shows, so a flat one is installed
    // first.
    ASSERT_TRUE(terrain_fixture::Install(
        writers::WriteTgd(writers::MakeTgdGrid(2, 1, -50, -50, 100, std::vector<float>(6, 0.0f), {0, 1}))));
    // The least distance is 1 for club 25, 10 for club 1 and 5 for club 9 with shot type 2. Each
    // is tried just below and exactly at its limit, which counts as reached.
    struct Case {
        int32_t club, shotType;
        float distance;
        bool starts;
    } cases[] = {{25, 0, 0.9f, false}, {25, 0, 1.0f, true}, {1, 1, 9.9f, false},
                 {1, 1, 10.0f, true},  {9, 2, 4.9f, false}, {9, 2, 5.0f, true}};
    for (const Case& c : cases) {
        GamePlayer* gp = GetGamePlayer(0);
        gp->shot.club = c.club;
        gp->shot.shotType = c.shotType;
        for (int k = 0; k < 4; ++k) gp->shot.ball.position[k] = gp->predictedBall.position[k] = 0.0f;
        // 0.6 and 0.8 are the sides of a right triangle with hypotenuse 1, so the level distance
        // is exactly c.distance: 10 is made of 6 and 8.
        gp->predictedBall.position[0] = c.distance * 0.6f;
        // If height counted, 50 would pass every limit and the cases just below would start.
        gp->predictedBall.position[1] = 50.0f;  // height does not count
        gp->predictedBall.position[2] = c.distance * 0.8f;
        gRaised.clear();
        GameEffects_InFlightTorrexTrigger(0);
        EXPECT_EQ(GameEffects_IsTorrexActive(), c.starts) << c.club << " " << c.distance;
        EXPECT_EQ(Count(EVENTID_PredictedTorrexStarted), c.starts ? 1 : 0);
        gGameEffectSettings.momentActive = 0;
    }
    GamePlayer* gp = GetGamePlayer(0);
    // Club and distance are still those of the last case, which started a moment, so only this
    // flag can hold it back.
    gp->replayWord = 8;  // the shot flag of a tapped-in ball
    GameEffects_InFlightTorrexTrigger(0);
    EXPECT_FALSE(GameEffects_IsTorrexActive()) << "a tap-in starts no moment";
    gp->replayWord = 0;
    // The flag is cleared and the distance still reaches, so the terrain is the only condition
    // that fails.
    terrain_fixture::Release();
    GameEffects_InFlightTorrexTrigger(0);
    EXPECT_FALSE(GameEffects_IsTorrexActive()) << "no terrain, no moment";
}

TEST_F(GameEffects, PauseTogglesTheMomentAndAnEndingMomentStaysPaused) {
    GameEffects_Pause(1);
    EXPECT_TRUE(gRaised.empty()) << "no moment, nothing to toggle";
    GameEffects_ScriptedTorrexTrigger(0, 3);
    gRaised.clear();
    // The call toggles: 0 pauses a running moment just as 1 would, and raises its end event; the
    // next call resumes it and raises the start event again.
    GameEffects_Pause(0);  // the argument is not consulted
    EXPECT_TRUE(gGameEffectSettings.momentPaused);
    EXPECT_EQ(Count(EVENTID_ScriptedTorrexEnd), 1);
    EXPECT_EQ(GameEffects_FieldOfViewChange(), 0.0f);
    GameEffects_Pause(0);
    EXPECT_FALSE(gGameEffectSettings.momentPaused);
    EXPECT_EQ(Count(EVENTID_ScriptedTorrexStarted), 1);
    GameEffects_Pause(1);
    // The moment is already paused here, so the next call would normally resume it.
    gGameEffectSettings.momentEnding = 1;
    GameEffects_Pause(1);
    EXPECT_TRUE(gGameEffectSettings.momentPaused) << "an ending moment is not resumed";
}

TEST_F(GameEffects, AMomentEndedEarlyRampsOutAsLongAsItRampedIn) {
    struct Case {
        // Ramping in takes 0.8 s. Ended after 0.3 s, a moment needs 0.3 s to ramp out; ended after
        // 2 s it was fully in and needs the whole 0.8 s.
        float endAfter, rampOut;
    } cases[] = {{0.3f, 0.3f}, {2.0f, 0.8f}};
    for (const Case& c : cases) {
        GameEffects_ScriptedTorrexTrigger(0, 3);
        ASSERT_TRUE(GameEffects_IsTorrexActive());
        gg.frameTime = 0.01f;
        // Adding 0.5 rounds to the nearest frame; the cast alone could turn a quotient just under
        // 30 into 29.
        const int ramp = static_cast<int>(c.endAfter / 0.01f + 0.5f);
        for (int i = 0; i < ramp; ++i) GameEffects_RenderTorrexEffects();
        // The change grows evenly up to 0.3490659, which is 20 degrees in radians. After 0.3 s it
        // is 0.3 / 0.8 of that, about 0.131.
        EXPECT_NEAR(GameEffects_FieldOfViewChange(), 0.3490659f * std::min(c.endAfter / 0.8f, 1.0f), 1e-3f);
        GameEffects_EndTorrex(0);
        int frames = 0;
        // The limit lets a moment that never ends fail the check below instead of hanging the
        // test.
        while (GameEffects_IsTorrexActive() && frames < 1000) {
            GameEffects_RenderTorrexEffects();
            ++frames;
        }
        // The tolerance is one and a half frames of 0.01 s, as the end can only fall on a whole
        // frame.
        EXPECT_NEAR(frames * 0.01f, c.rampOut, 0.015f) << c.endAfter;
        // The next case needs a fresh ramp and no moment left active.
        GameEffects_ResetGameEffectSettings();
    }
}

TEST_F(GameEffects, AHoledAlbatrossIsNoSuccessForTheParFiveTrigger) {
    PhysicsBall_t ball{};
    // Lie 12 is a holed ball and lie 9, used below, is not. Bit 14 is the par-five trigger, for
    // which holing out alone is not enough.
    ball.lie = 12;
    gGameEffectSettings.triggerBits = 1u << 14;
    EXPECT_FALSE(GameEffects_ScriptedTXDidIt(&ball, 0, false));
    gGameEffectSettings.triggerBits = 1u << 3;
    EXPECT_TRUE(GameEffects_ScriptedTXDidIt(&ball, 0, false)) << "any other trigger: holed is a success";
    ball.lie = 9;
    EXPECT_FALSE(GameEffects_ScriptedTXDidIt(&ball, 0, false));
    // The ball is still not holed, so the queued trophy is what turns the answer to true.
    GUI_QueUIMessageMessage(kGuiMsgTrophy, 3, 0, 0);
    EXPECT_TRUE(GameEffects_ScriptedTXDidIt(&ball, 0, false)) << "a trophy queued by the shot";
    // The trophy is still queued, so only the last argument, which marks a prediction, makes the
    // difference.
    EXPECT_FALSE(GameEffects_ScriptedTXDidIt(&ball, 0, true)) << "a prediction does not look at the queues";
}

TEST_F(GameEffects, ResetEndsAnActiveMomentWithItsEndEvent) {
    GameEffects_ScriptedTorrexTrigger(0, 3);
    gGameEffectSettings.halfRateOn = gGameEffectSettings.slowMoOn = 1;
    // The start event is dropped, so the list has to hold the end event and nothing else. Slow
    // motion set by flag alone ends without an event of its own.
    gRaised.clear();
    GameEffects_ResetGameEffectSettings();
    EXPECT_EQ(gRaised, (std::vector<int32_t>{EVENTID_ScriptedTorrexEnd}));
    EXPECT_FALSE(GameEffects_IsTorrexActive());
    EXPECT_FALSE(gGameEffectSettings.halfRateOn || gGameEffectSettings.slowMoOn);
    // With no moment active, a second reset raises nothing.
    GameEffects_ResetGameEffectSettings();
    EXPECT_EQ(gRaised.size(), 1u);
}

}  // namespace
