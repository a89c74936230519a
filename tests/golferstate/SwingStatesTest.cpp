// The swing sub-states: the downswing trigger, the analog hold and cancel, the stick history, the
// sit-down putt's slow-down, the dead-zone map, the base speeds with their zero divisors and the tint
// stop when the flight ends.
#include "anim/CharacterState.h"
#include "course/EnvironmentEffectManager.h"
#include "game/GameNeighbours.h"
#include "golferstate/GolferStates.h"
#include "golferstate/Replay.h"
#include "hud/HudMovie.h"
#include "tests/anim/AnimFixture.h"
#include "tests/golferstate/ShotRoadFixture.h"

namespace {

class SwingStatesTest : public ShotRoadTest {
protected:
    void SetUp() override {
        ShotRoadTest::SetUp();
        GOLFERSTATE_Set(GSTATE_SWING, 0);
    }
    SW_sSwingData& Sw() { return P(0).swing; }
    void Stick(uint8_t x, uint8_t y) {
        gInput.channels[0].stick.mainX = x;
        gInput.channels[0].stick.mainY = y;
    }
};

TEST_F(SwingStatesTest, TheDetectorsDoneStartsTheDownswingEvenBelowATenthOfTheBackswing) {
    GLOBALS_SetSwingStyleOfPlayer(0, 0);
    SW_vStateInitBackSwing(0);
    rvlController.state = FlickSwingController::Done;
    rvlController.progress = 0.05f;
    Buttons({}, {35});  // the swing trigger still held
    SW_vStateBackSwing(0);
    EXPECT_LT(GSI_BackswingAmount(0), 0.1f);
    EXPECT_EQ(Sw().subState, SW_STATE_DOWNSWING);
    EXPECT_EQ(GSI_Golfer(0)->current, gsi::kAnimFollowThrough);
    EXPECT_EQ(GSI_Golfer(0)->tagMarker, 2);
}

// A stick pushed while the golfer is still moving into its address pose starts nothing yet; the same
// push starts the backswing once the move has ended.
TEST_F(SwingStatesTest, TheBackswingWaitsForTheGolferToStandAtAddress) {
    GLOBALS_SetSwingStyleOfPlayer(3, 0);
    SW_gfSwingImpactFunctions = SW_gfSwingImpactFunctions_Analog;
    Sw().subState = SW_STATE_IDLE;
    P(0).shot.stickChoice = 1;  // the swing on the main stick
    GSI_RequestAnim(0, kCharAnimState_NeutralToAddress);
    ASSERT_TRUE(GSI_BlendingIntoAddress(0));
    Stick(128, 200);
    SW_vStateIdleSwing(0);
    EXPECT_EQ(Sw().subState, SW_STATE_IDLE);
    GSI_BodiesFrame(2.0f);  // the move's clip reaches its end
    EXPECT_FALSE(GSI_BlendingIntoAddress(0));
    SW_vStateIdleSwing(0);
    EXPECT_EQ(Sw().subState, SW_STATE_BACKSWING);
    P(0).shot.stickChoice = 0;
}

// A live backswing start marks the replay recorder (Simulate's exit clears the mark again); a replayed
// swing leaves it alone.
TEST_F(SwingStatesTest, ALiveBackswingStartMarksTheReplayRecorderAReplayDoesNot) {
    REPLAY_InitModule();
    ASSERT_NE(gReplayMgr, nullptr);
    GLOBALS_SetSwingStyleOfPlayer(3, 0);
    SW_gfSwingImpactFunctions = SW_gfSwingImpactFunctions_Analog;
    P(0).shot.stickChoice = 1;
    for (uint8_t replaying : {1, 0}) {
        SCOPED_TRACE(int(replaying));
        gg.replaying = replaying;
        gReplayMgr->pending = 0;
        Sw().subState = SW_STATE_IDLE;
        Stick(128, 128);
        SW_vStateIdleSwing(0);
        EXPECT_EQ(gReplayMgr->pending, 0) << "no start, no mark";
        Stick(128, 200);
        SW_vStateIdleSwing(0);
        ASSERT_EQ(Sw().subState, SW_STATE_BACKSWING);
        EXPECT_EQ(gReplayMgr->pending, replaying ? 0 : 1);
    }
    gg.replaying = 0;
    P(0).shot.stickChoice = 0;
    REPLAY_CloseModule();
    REPLAY_Record();  // without a manager: nothing to mark, no fault
}

// The downswing hides the shot clock on the HUD (outside the create-a-swing editor).
TEST_F(SwingStatesTest, TheDownswingHidesTheShotClock) {
    struct Calls : HudMovie {
        void Call(const char* function, const char* target, const char*, const char*) override {
            lines.push_back(std::string(function) + " " + (target ? target : "-"));
        }
        std::vector<std::string> lines;
    } movie;
    HudMovie* const saved = gHudMovie;
    gHudMovie = &movie;
    GLOBALS_SetSwingStyleOfPlayer(0, 0);
    SW_vStateInitBackSwing(0);
    EXPECT_TRUE(movie.lines.empty());
    rvlController.state = FlickSwingController::Done;
    rvlController.progress = 0.5f;
    Buttons({}, {35});
    SW_vStateBackSwing(0);
    gHudMovie = saved;
    ASSERT_EQ(Sw().subState, SW_STATE_DOWNSWING);
    EXPECT_EQ(movie.lines, std::vector<std::string>{"SetShockClockVisOff iHUD"});
}

TEST_F(SwingStatesTest, ReleasingTheTriggerInTheBackswingCancelsTheSwing) {
    GLOBALS_SetSwingStyleOfPlayer(1, 0);
    SW_vStateInitBackSwing(0);
    const size_t events = gFlowRecord.events.size();
    Buttons({});
    SW_vStateBackSwing(0);
    EXPECT_EQ(Sw().subState, SW_STATE_IDLE);
    EXPECT_EQ(GSI_Golfer(0)->current, gsi::kAnimFidget);
    ASSERT_GT(gFlowRecord.events.size(), events);
    EXPECT_EQ(gFlowRecord.events.back().event, 9);
}

TEST_F(SwingStatesTest, AnAnalogStickHeldAtTheCentreForATenthOfASecondCancelsAndAMoveResumes) {
    GLOBALS_SetSwingStyleOfPlayer(3, 0);
    SW_gfSwingImpactFunctions = SW_gfSwingImpactFunctions_Analog;
    Sw().stickChoice = 1;
    for (bool resume : {false, true}) {
        SCOPED_TRACE(resume);
        SW_vStateInitBackSwing(0);
        Stick(128, 128);
        Sw().figitStartTime = 0.5f;
        Sw().figitStartY = 128;
        Sw().subState = SW_STATE_BACKSWING_FIGIT;
        SW_vStateInitBackSwingFigit(0);
        // Hold the waggle inside its window so that only the centred time counts.
        Sw().figitTargetTime = 0.0f;
        GSI_SetBackwards(0, false);
        GSI_Golfer(0)->clock.current = 0.5f;
        Sw().figitTargetTime = 1.0f;
        if (resume) {
            SW_vStateBackSwingFigit(0);
            Stick(128, 200);
            SW_vStateBackSwingFigit(0);
            EXPECT_EQ(Sw().subState, SW_STATE_BACKSWING);
            EXPECT_FALSE(GSI_PlayingBackwards(0));
            continue;
        }
        for (int f = 0; f < 5; ++f) {
            SW_vStateBackSwingFigit(0);
            EXPECT_EQ(Sw().subState, SW_STATE_BACKSWING_FIGIT) << f;
        }
        SW_vStateBackSwingFigit(0);  // 0.12 s at the centre
        EXPECT_EQ(Sw().subState, SW_STATE_IDLE);
        EXPECT_EQ(gFlowRecord.events.back().event, 9);
    }
}

TEST_F(SwingStatesTest, TheTopOfTheBackswingIsTheFirstHistoryEntryWithTheLargestY) {
    GLOBALS_SetSwingStyleOfPlayer(3, 0);
    SW_gfSwingImpactFunctions = SW_gfSwingImpactFunctions_Analog;
    Sw().restX = 128;
    Sw().restY = 170;
    SW_vStateInitBackSwing(0);
    for (int i = 0; i < kSwingStickHistory; ++i) {
        EXPECT_EQ(Sw().stickHistory[0][i], 128);
        EXPECT_EQ(Sw().stickHistory[1][i], 170);
    }
    Sw().stickHistory[0][3] = 100;
    Sw().stickHistory[1][3] = 240;
    Sw().stickHistory[0][7] = 150;
    Sw().stickHistory[1][7] = 240;
    Sw().stickChoice = 1;
    GSI_SetBackswingAmount(0, 0.5f);
    GSI_Golfer(0)->clock.current = 0.5f;
    Stick(128, 60);  // pushed forward
    SW_vStateBackSwing(0);
    EXPECT_EQ(Sw().subState, SW_STATE_DOWNSWING);
    EXPECT_EQ(Sw().topStickX, 100);
    EXPECT_EQ(Sw().topStickY, 240);
}

TEST_F(SwingStatesTest, AStillSitDownPuttSlowsTheClipByAFifthOfATenthEachFrame) {
    GLOBALS_SetSwingStyleOfPlayer(0, 0);
    P(0).shot.shotType = 0;
    SW_vStateInitBackSwing(0);
    Buttons({}, {35});
    rvlController.state = FlickSwingController::Backswing;
    rvlController.progress = 0.5f;
    SW_vStateBackSwing(0);
    EXPECT_EQ(puttVelocitySlowdown, 1.0f);
    rvlController.progress = 0.0f;
    for (float expected : {0.95f, 0.9f, 0.85f}) {
        SW_vStateBackSwing(0);
        EXPECT_NEAR(puttVelocitySlowdown, expected, 1e-6f);
        EXPECT_NEAR(GSI_Golfer(0)->clock.speed, SW_BackswingBaseSpeed(0, 0, 0) * expected, 1e-6f);
    }
}

TEST_F(SwingStatesTest, TheDeadZoneMapKeepsItsJumpAt161) {
    const int32_t cases[][2] = {{0, 1}, {95, 127}, {96, 128}, {128, 128}, {160, 128}, {161, 179}, {255, 255}};
    for (const auto& c : cases) EXPECT_EQ(SW_DeadZoneAxis(c[0]), c[1]) << c[0];
}

TEST_F(SwingStatesTest, LeavingTheFlightStopsAFullScreenTintPulse) {
    float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    EnvironmentEffectManager::StartFullScreenTintPulse(red, 10);
    ASSERT_EQ(gFullScreenTintPulse, 1);
    STATEFUNC_SimulateExit(0);
    EXPECT_EQ(gFullScreenTintPulse, 0);
    EXPECT_EQ(gFullScreenTintColor[0], 0.0f);
    EXPECT_EQ(gFullScreenTintColor[3], 1.0f);
}

TEST_F(SwingStatesTest, ABaseSpeedWithoutADivisorIsOne) {
    struct Case {
        int32_t style, type;
        bool motion;
        float expected;
    } cases[] = {
        {1, 4, false, 1.0f},          // standing, analog table: punch has no speed
        {1, 5, false, 1.0f},          // and flop neither
        {1, 9, true, 1.0f},           // a shot type outside 0-5
        {1, 1, true, 1.0f / 0.3f},    // standing, motion table
        {0, 1, true, 1.0f / 0.75f},   // sit-down motion full shot
        {3, 4, false, 1.0f},          // the stick: other shot types 1.0
        {3, 0, false, 0.2f},          // analog putts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.type);
        GLOBALS_SetSwingStyleOfPlayer(c.style, 0);
        SW_gfSwingImpactFunctions = c.motion ? SW_gfSwingImpactFunctions_Wii : SW_gfSwingImpactFunctions_Analog;
        P(0).shot.shotType = c.type;
        EXPECT_NEAR(SW_BackswingBaseSpeed(0, 1.0f, 0.0f), c.expected, 1e-5f);
    }
}

// The animation pools are made once, before the fixture counts the bytes in use.
class SwingIKTest : public SwingStatesTest {
protected:
    void SetUp() override {
        AnimSetUpOnce();
        SwingStatesTest::SetUp();
    }
};

TEST_F(SwingIKTest, PostSwingFadesTheClubIKOutAfterImpact) {
    const unsigned char wasEnabled = gsIKEnabled;
    gsIKEnabled = 1;
    GolferBody* g = GSI_Golfer(0);
    TSkeleton* skel = LoadGolfer(0, &gsIKInit);
    ASSERT_NE(skel, nullptr);
    ASSERT_NE(skel->ik, nullptr);
    TIKSkeletonS* ik = skel->ik;
    g->ik = ik;
    const int hips = SKEL_BoneIndex(skel, IG_Hips);
    ik->ikRot[hips][2] = std::sin(0.4f);  // a kept turn of 0.8 radians about z
    ik->ikRot[hips][3] = std::cos(0.4f);
    ik->targetHipOffset[1] = -0.1f;
    GSI_RequestAnim(0, gsi::kAnimSwing);
    const float cases[][2] = {{1.0f, 1.0f}, {1.3f, 1.0f}, {1.475f, 0.5f}, {1.65f, 0.0f}, {2.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        g->clock.current = c[0];
        SW_vStatePostSwing(0);
        EXPECT_NEAR(ik->ikWeight, c[1], 1e-5f);
        EXPECT_NEAR(ik->hipSwitch, c[1], 1e-5f);
        EXPECT_NEAR(ik->appliedHipOffset[1], -0.1f * c[1], 1e-6f);
        // Between 0 and 1 the working pose is the kept turn scaled by the weight; at 0 and 1 the kept pose.
        const float half = (c[1] == 0.0f || c[1] == 1.0f) ? 0.4f : 0.4f * c[1];
        EXPECT_NEAR(ik->curRot[hips][2], std::sin(half), 1e-5f);
    }
    GSI_RequestAnim(0, gsi::kAnimFidget);  // a clip without swing tags
    SW_vStatePostSwing(0);
    EXPECT_EQ(ik->ikWeight, 0.0f);
    g->ik = nullptr;  // without an IK skeleton the fade writes nothing
    SW_vStatePostSwing(0);
    SKEL_Free(skel);
    gsIKEnabled = wasEnabled;
}

}  // namespace

// PLUS, 2 and B together (each pressed or held) on a local player's pad puts the body clip's time scale
// back to 1.0; any two of them, or a computer golfer's pad, leave it.
TEST_F(SwingStatesTest, PlusTwoAndBTogetherResetTheBodyClipTimeScale) {
    gg.numberOfPlayers = 1;
    struct Case {
        PlayerCtrl_t controller;
        uint32_t pad;
        float after;
    } cases[] = {
        {0, 0x1000u | 0x0400u | 0x0800u, 1.0f},          // all pressed
        {0, 0x10000000u | 0x04000000u | 0x08000000u, 1.0f},  // all held
        {0, 0x1000u | 0x04000000u | 0x0800u, 1.0f},       // mixed
        {0, 0x1000u | 0x0400u, 0.25f},                   // B missing
        {kCtrlComputer, 0x1000u | 0x0400u | 0x0800u, 0.25f},
    };
    for (const Case& c : cases) {
        P(0).shot.controller = c.controller;
        GSI_SetClipRate(0, 0.25f);
        Input_SetControlPad(0, c.pad);
        Character_ResetSKATimeScale();
        EXPECT_FLOAT_EQ(GSI_Golfer(0)->clock.speed, c.after) << std::hex << c.pad << " ctrl " << c.controller;
    }
    Input_SetControlPad(0, 0);
    P(0).shot.controller = 0;
}
