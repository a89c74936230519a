// The flick detector fed by scripted controllers on the virtual clock, the controller error, and the
// impact from the swing model to the launch.
#include <cstring>
#include <vector>

#include "hud/HudMovie.h"
#include "hud/UIHud.h"
#include "tests/golfer/SwingFixture.h"

namespace {

// The tests drive the global rvlController with one scripted sample per field. Restart renews the
// input side only; a test that runs twice must also replace the controller, or its state carries
// over.
class FlickSwingTest : public SwingTest {
protected:
    // Restarts the controllers on a fresh script (a second run of the same motion).
    void Restart() {
        // The input is closed before the host is reset, and it stays closed until Run calls
        // StartInput. The base moves to the present retrace because the clock is not wound back
        // between runs.
        LLMotionInput_Close();
        WPADHostReset();
        script_ = InputScript();
        base_ = Clock_RetraceCount();
    }
    // Scripts one sample per field from field 1 on, then runs the detector once a field.
    void Run(const std::vector<InputState>& samples, float backswingAmount = 0.0f) {
        // Sample i belongs to field i + 1, so a test that adds a sample after Run(s) continues at
        // field s.size() + 1.
        for (size_t i = 0; i < samples.size(); ++i)
            script_.Sample(F(static_cast<uint32_t>(i + 1)), 0, samples[i]);
        StartInput();
        for (size_t i = 0; i < samples.size(); ++i) {
            // The frame comes before the update so that the detector sees the sample of this
            // field. After the loop the controller stands as the last sample left it.
            Frame();
            rvlController.Update(0, 0, backswingAmount, 1);
        }
    }
    // A stand-up full swing: address, a backswing that pulls the remote up and across, a downswing.
    static std::vector<InputState> FullSwing(float zScale = 1.0f) {
        // 21 samples: one at address, 12 up to (0.6, -1.2, 2.2) and 8 down to (-0.8, -0.8, -1.2).
        // The downswing begins where the backswing ends, so there is no jump between them. zScale
        // leaves the address sample alone.
        std::vector<InputState> s;
        s.push_back(Acc(0.0f, 0.0f, 1.0f));
        for (int i = 1; i <= 12; ++i) {
            const float t = static_cast<float>(i) / 12.0f;
            s.push_back(Acc(0.6f * t, -0.3f - 0.9f * t, (1.0f + 1.2f * t) * zScale));
        }
        for (int i = 1; i <= 8; ++i) {
            const float t = static_cast<float>(i) / 8.0f;
            s.push_back(Acc(0.6f - 1.4f * t, -1.2f + 0.4f * t, (2.2f - 3.4f * t) * zScale));
        }
        return s;
    }
};

TEST_F(FlickSwingTest, ReleasingBDuringTheBackswingResetsToRest) {
    GLOBALS_SetSwingStyleOfPlayer(1, 0);
    rvlController.shotType = 1;
    // The address sample gives the rest pose; the two raised ones are enough to enter the
    // backswing and gain some progress.
    std::vector<InputState> s = {Acc(0.0f, 0.0f, 1.0f), Acc(0.3f, -0.5f, 2.2f), Acc(0.3f, -0.5f, 2.2f)};
    Run(s);
    ASSERT_EQ(rvlController.state, FlickSwingController::Backswing);
    ASSERT_GT(rvlController.progress, 0.0f);
    // Field 4 follows the three samples of Run. The motion is unchanged and only B is let go, so
    // the reset can come from nothing else.
    script_.Sample(F(4), 0, Acc(0.3f, -0.5f, 2.2f, false));
    Frame();
    EXPECT_FALSE(rvlController.Update(0, 0, 0.5f, 1));
    EXPECT_EQ(rvlController.state, FlickSwingController::Rest);
    EXPECT_EQ(rvlController.progress, 0.0f);
    EXPECT_EQ(rvlController.counterA, 0);
}

TEST_F(FlickSwingTest, AStandUpSwingLeavesTheBackswingOnlyBelowZOf19) {
    GLOBALS_SetSwingStyleOfPlayer(1, 0);
    rvlController.shotType = 1;
    // The same motion lifted so that z never drops below 1.9 stays in the backswing.
    std::vector<InputState> high = FullSwing();
    // Negative z is cut to 0 before the lift, so the lowest value is exactly 1.9, and that must
    // not yet end the backswing. The unlifted swing passes the limit at its first downswing
    // sample, 2.2 - 3.4 / 8 = 1.775.
    for (InputState& st : high) st.acc.z = std::max(st.acc.z, 0.0f) + 1.9f;
    Run(high, 0.9f);
    EXPECT_EQ(rvlController.state, FlickSwingController::Backswing);

    Restart();
    // Restart does not touch the controller, so it is replaced here; otherwise the second run
    // would begin in the backswing of the first.
    rvlController = FlickSwingController();
    rvlController.shotType = 1;
    Run(FullSwing(), 0.9f);
    // Both are excluded, since a controller that had dropped back to rest would also have left the
    // backswing.
    EXPECT_NE(rvlController.state, FlickSwingController::Backswing);
    EXPECT_NE(rvlController.state, FlickSwingController::Rest);
}

TEST_F(FlickSwingTest, TheSitDownPuttArmsOnTheFirstUpdateAfterAReset) {
    GLOBALS_SetSwingStyleOfPlayer(0, 0);
    rvlController.shotType = 0;
    rvlController.SwitchToState(FlickSwingController::Rest);
    // A single sample means a single update, so the state checked next was reached at the first
    // chance after the reset.
    Run({Acc(0.0f, -1.0f, 0.0f)});
    EXPECT_EQ(rvlController.state, FlickSwingController::Backswing);
    EXPECT_EQ(rvlController.restMagnitude, 0.993f);
}

TEST_F(FlickSwingTest, AStandingPuttGoesStraightToForwardAndAStillRemoteStaysAtAddress) {
    GLOBALS_SetSwingStyleOfPlayer(1, 0);
    rvlController.shotType = 0;
    // The shot type is held twice, in the shot and in the controller, and both have to say putt.
    Shot().shotType = 0;
    std::vector<InputState> still(20, Acc(0.1f, -0.2f, 0.97f));
    Run(still);
    EXPECT_EQ(rvlController.state, FlickSwingController::Forward);
    EXPECT_EQ(rvlController.directionDecided, 1);
    EXPECT_EQ(rvlController.rightHanded, 1);
    // The first update's average still holds the idle remote's samples: only a trace of motion.
    EXPECT_NEAR(rvlController.progress, 0.0f, 1e-6f);
    EXPECT_LT(rvlController.puttForce, 1e-3f);
    // Exact equality is fair here: multiplying by a quarter changes only the exponent of a float
    // of ordinary size.
    EXPECT_EQ(SW_vGetCurrentSwingForce(0), rvlController.puttForce * 0.25f);
}

TEST_F(FlickSwingTest, ControllerErrorIsZeroAtDifficultyZeroAndMirroredLeftHanded) {
    rvlController.shotType = 1;
    float errors[3] = {};
    // Each style gets fresh input, a fresh controller and the same motion, so the errors differ by
    // style alone.
    for (int style = 0; style < 3; ++style) {
        Restart();
        rvlController = FlickSwingController();
        rvlController.shotType = 1;
        GLOBALS_SetSwingStyleOfPlayer(style, 0);
        // Despite its name, this setting serves as the difficulty here: 1 lets the error through
        // and 0 removes it.
        GLOBALS_SetPuttStyleOfPlayer(1, 0);
        Run(FullSwing(), 0.9f);
        // With too few samples the error is 0 for that reason alone, and the zero checks below
        // would prove nothing.
        ASSERT_GT(LLMotionInput_GetNumSamplesInBuffer(0, MOTION_SIGNAL_RAW), 3) << style;
        errors[style] = SW_vGetContollerError(0, 0);
        GLOBALS_SetPuttStyleOfPlayer(0, 0);
        for (ShotType_t type = 0; type < 6; ++type) {
            Shot().shotType = type;
            EXPECT_EQ(SW_vGetContollerError(0, 0), 0.0f) << style << " " << type;
        }
        // The inner loop leaves the shot at type 5; the next style has to be measured with type 1
        // again.
        Shot().shotType = 1;
    }
    // Without this check the mirror test would also pass with both errors at zero.
    EXPECT_NE(errors[1], 0.0f);
    EXPECT_EQ(errors[2], -errors[1]);
    GLOBALS_SetPuttStyleOfPlayer(1, 0);
    EXPECT_EQ(SW_vGetContollerError(0, 1000), 0.0f);  // fewer samples than asked for
}

TEST_F(FlickSwingTest, APuttStartsOnlyAfterTheTriggerWasHeldAThirdOfASecond) {
    GLOBALS_SetSwingStyleOfPlayer(1, 0);
    Shot().shotType = 0;
    rvlController.shotType = 0;
    const uint32_t trigger = Input_uiMap(static_cast<PadButtons_e>(35), 1);
    // An empty button mask could not be held, so the wait below would have nothing to time.
    ASSERT_NE(trigger, 0u);
    // B is up in the scripted samples; the held trigger comes only from Input_SetControlPad in the
    // loop.
    for (uint32_t f = 1; f <= 30; ++f) script_.Sample(F(f), 0, Acc(0.0f, 0.0f, 1.0f, false));
    StartInput();
    // The HUD's point-the-remote-down icon: shown while the held trigger waits, hidden once the swing starts.
    struct IconMovie : HudMovie {
        void SetInt(const char* path, int32_t value) override {
            if (std::strcmp(path, "iHud.fullScreenLayerClip.pointDownClip._visible") == 0) icon = value;
        }
        // -1 means not set yet, which keeps an icon that was left untouched apart from one that
        // was hidden.
        int32_t icon = -1;
    } movie;
    HudMovie* const before = gHudMovie;
    gHudMovie = &movie;
    int firstTrue = -1;
    bool shownWhileWaiting = false;
    for (int f = 1; f <= 30; ++f) {
        Frame();
        Input_SetControlPad(0, trigger);
        // The call stands first in the condition, so it still runs in each field after firstTrue
        // is known and can go on updating the icon.
        if (SW_IsInitatingWiiSwing(0, 0) && firstTrue < 0) firstTrue = f;
        if (firstTrue < 0 && movie.icon == 1) shownWhileWaiting = true;
    }
    // The movie is a local object, so the global pointer must not keep its address beyond this
    // test.
    gHudMovie = before;
    // Fields of 20 ms: the hold starts at field 1 and passes 0.3 s at field 16.
    EXPECT_EQ(firstTrue, 16);
    EXPECT_TRUE(shownWhileWaiting);
    EXPECT_EQ(movie.icon, 0);
    // Letting go of the trigger starts the wait again.
    Frame();
    Input_SetControlPad(0, 0);
    // The release forgets the 30 fields already held, so pressing again right after does not start
    // the putt.
    EXPECT_FALSE(SW_IsInitatingWiiSwing(0, 0));
    Input_SetControlPad(0, trigger);
    EXPECT_FALSE(SW_IsInitatingWiiSwing(0, 0));
    // A full shot needs no wait, but the remote must point down.
    Shot().shotType = 1;
    EXPECT_TRUE(SW_IsInitatingWiiSwing(0, 0));
}

TEST_F(FlickSwingTest, AScriptedSwingGivesTheSameBallTwice) {
    GLOBALS_SetSwingStyleOfPlayer(1, 0);
    REPLAY_InitModule();
    std::vector<uint8_t> balls[2];
    float powers[2] = {};
    for (int run = 0; run < 2; ++run) {
        Restart();
        // Both runs start from the same seed, so any random numbers drawn along the way are the
        // same as well.
        Misc_SetSeedFunc(static_cast<eRandomType>(0), 4242);
        // The shot is built anew, so the ball launched by the first run cannot feed the second.
        Shot() = CoreShotInfo_t{};
        Shot().controller = 0;
        Shot().club = 3;
        Shot().shotType = 1;
        Shot().aimAngle = 0.25f;
        for (int s = 0; s < 12; ++s) Shot().playingAttr[s] = 80;
        GSI_SetBackswingAmount(0, 0.9f);
        SW_vInitSwing(0);
        ASSERT_TRUE(SW_IsMotionScheme());
        rvlController.shotType = 1;
        Run(FullSwing(), 0.9f);
        SW_vImpact(0);
        const auto* b = reinterpret_cast<const uint8_t*>(&Shot().ball);
        // The ball is kept as raw bytes, so the comparison covers its whole record without naming
        // fields.
        balls[run].assign(b, b + sizeof Shot().ball);
        powers[run] = Sw().swingPower;
    }
    EXPECT_EQ(gImpact.calls, 2);
    // Two swings of no power would also agree, so the first must have carried some.
    EXPECT_GT(powers[0], 0.01f);
    EXPECT_EQ(powers[0], powers[1]);
    EXPECT_EQ(balls[0], balls[1]);
    EXPECT_EQ(currentReplayMoment.valid, 1);
    REPLAY_CloseModule();
}

TEST_F(FlickSwingTest, ImpactStraightensShortPuttsAndWrapsTheLaunchAngle) {
    GLOBALS_SetSwingStyleOfPlayer(3, 0);
    SW_vInitSwing(0);
    ASSERT_FALSE(SW_IsMotionScheme());
    Shot().shotType = 0;
    Shot().club = 25;
    // Both putts get the same stick error. At 3 it still shows in the face, with z = -1; at 1.5
    // the face is straightened to z = 1.
    struct Case {
        float distance, faceZ;
    } cases[] = {{3.0f, -1.0f}, {1.5f, 1.0f}};
    for (const Case& c : cases) {
        Shot().puttDistance = c.distance;
        // The rest point is the stick's centre at 128. The top point differs from it by 0 across
        // and 60 - 128 = -68 along, which gives a face of x = 0 and z = -1 once scaled to length
        // 1.
        Sw().restX = Sw().restY = 128;
        Sw().topStickX = 128;
        Sw().topStickY = 60;  // the stick went the wrong way
        SW_vImpact(0);
        EXPECT_FLOAT_EQ(gImpact.face[2], c.faceZ) << c.distance;
        EXPECT_FLOAT_EQ(gImpact.face[0], 0.0f);
    }
    Shot().shotType = 1;
    Shot().club = 3;
    // One angle beyond each end and one inside. 3.5 wraps to about -2.783, -3.5 to about 2.783,
    // and 1.0 stays as it is.
    for (float aim : {3.5f, -3.5f, 1.0f}) {
        Shot().aimAngle = aim;
        SW_vImpact(0);
        const float expected = aim > 3.1415927f    ? aim - 2.0f * 3.1415927f
                               : aim < -3.1415927f ? aim + 2.0f * 3.1415927f
                                                   : aim;
        EXPECT_FLOAT_EQ(gImpact.aimAngle, expected) << aim;
    }
}

TEST_F(FlickSwingTest, TheReplayModeLaunchesFromTheMomentsSwingRecord) {
    SW_sSwingData recorded{};
    recorded.swingPower = 0.77f;
    recorded.mishitAngle = 0.1f;
    // The record is stored as an image inside the moment's player data, so the launch has to
    // unpack it from there.
    SW_SwingDataToImage(recorded, currentReplayMoment.player + kImgSwingState);
    currentReplayMoment.seed = 99u;
    currentReplayMoment.ballFlags = 0x400u;
    currentReplayMoment.valid = 1;
    mode_.isReplayMode = true;
    // The live values differ from the recorded ones on purpose: a launch power of 0.2 would mean
    // the swing on hand had been used instead of the moment's 0.77.
    Shot().strength = 0.3f;
    Sw().swingPower = 0.2f;
    SW_vImpact(0);
    EXPECT_FLOAT_EQ(gImpact.power, 0.77f);
    EXPECT_FLOAT_EQ(Sw().mishitAngle, 0.1f);
    EXPECT_EQ(Shot().strength, 0.3f);  // the impact operations did not run
    // The flags come from the moment too, not from the ball the shot held before.
    EXPECT_EQ(Shot().ball.flags, 0x400u);
    mode_.isReplayMode = false;
}

}  // namespace
