// The swing model's numbers: the putt magnet, backswing power, the putt power curve, directions, the
// mishit ranges, boosts, and the reading of indices that come from saved options.
#include <cmath>

#include "hud/UISecondAnalogStick.h"
#include "tests/golfer/SwingFixture.h"

namespace {

using SwingModelTest = SwingTest;

TEST_F(SwingModelTest, PuttMagnetPullsTowardTheTarget) {
    struct Case {
        int32_t difficulty;
        float power, target, feet, expected;
    } cases[] = {
        {1, 1.2f, 1.0f, 100.0f, 1.2f - 0.2f * std::pow(0.3f, 0.6f)},  // magnet 0.4: about 1.1029
        {1, 0.8f, 1.0f, 100.0f, 0.8f + 0.2f * std::pow(0.8f, 0.6f)},  // about 0.9749
        {2, 0.7f, 0.7f, 20.0f, 0.7f},                                 // power equal to the target
        {1, 2.0f, 1.0f, 20.0f, 1.5f},                                 // capped at 1.5 x target
        {1, 1.5f, 1.0f, 20.0f, 1.5f},
        {0, 3.0f, 1.0f, 4.0f, 1.0f},  // difficulty 0 within 5 feet: magnet 1, always the target
        {0, 0.2f, 1.0f, 4.0f, 1.0f},
        {1, 0.6f, 0.0f, 20.0f, 0.6f},  // no target: the power stands
        {1, 0.6f, -1.0f, 20.0f, 0.6f},
    };
    for (const Case& c : cases) {
        GLOBALS_SetPuttStyleOfPlayer(c.difficulty, 0);
        EXPECT_NEAR(ComputeMagnetPower(0, c.power, c.target, c.feet), c.expected, 1e-6f)
            << c.difficulty << " " << c.power << " " << c.target;
    }
    EXPECT_NEAR(ComputeMagnetPower(0, 1.2f, 1.0f, 100.0f), 1.1029f, 1e-4f);
    EXPECT_NEAR(ComputeMagnetPower(0, 0.8f, 1.0f, 100.0f), 0.9749f, 1e-4f);
}

TEST_F(SwingModelTest, DifficultyShotTypeAndClubFromOptionsAreReadInRange) {
    GLOBALS_SetPuttStyleOfPlayer(7, 0);  // a saved difficulty outside 0-3 reads as 1
    EXPECT_FLOAT_EQ(ComputeMagnetPower(0, 1.2f, 1.0f, 100.0f), 1.2f - 0.2f * std::pow(0.3f, 0.6f));
    EXPECT_TRUE(diag_.contains("difficulty 7"));
    EXPECT_EQ(SW_SafeShotType(-2), 1);
    EXPECT_EQ(SW_SafeShotType(6), 1);
    EXPECT_EQ(SW_SafeShotType(5), 5);
    EXPECT_EQ(SW_SafeClub(40), 25);
    EXPECT_EQ(SW_SafeClub(-1), 0);
    Shot().club = 99;
    Shot().shotType = 42;
    const float v = SW_GetClubVariability(0, 99, 0);  // the putter's row, full-shot modifier
    EXPECT_FLOAT_EQ(v, (5.0f + (80.0f / 110.0f) * (2.5f - 5.0f)) * 1.0f);
    EXPECT_EQ(SW_GetClubVariability(0, 3, 3), 0.0f);
}

TEST_F(SwingModelTest, BackswingPowerOfPuttsAndFullShots) {
    struct Case {
        ShotType_t type;
        float amount, expected;
    } cases[] = {
        {0, 1.35f, 1.5f},  // capped at 1.5
        {0, 0.5f, std::pow(0.65f, 2.5f)},
        {0, 0.85f, 1.0f},
        {1, 0.6f, 0.6f},
        {1, 1.2f, 1.0f + 0.2f * 0.2f * 0.2f},
        {1, 2.5f, 1.0f + 0.7f * 0.7f * 0.7f},  // at most 1.7 backswing
    };
    for (const Case& c : cases) {
        Shot().shotType = c.type;
        GSI_SetBackswingAmount(0, c.amount);
        EXPECT_NEAR(SW_vBackswingPower(0), c.expected, 1e-6f) << c.type << " " << c.amount;
    }
}

TEST_F(SwingModelTest, PuttPowerCurveBendsThenRunsStraightToOne) {
    GLOBALS_SetSwingStyleOfPlayer(0, 0);  // sit-down: point 0.7, exponent 2.5
    EXPECT_NEAR(SW_vScalePuttPowerWii(0.7f, 0), 0.40996f, 1e-5f);
    EXPECT_NEAR(SW_vScalePuttPowerWii(0.85f, 0), 0.40996f + 0.15f * (1.0f - 0.40996f) / 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(SW_vScalePuttPowerWii(1.0f, 0), 1.0f);
    EXPECT_FLOAT_EQ(SW_vScalePuttPowerWii(3.0f, 0), 1.0f);
    EXPECT_FLOAT_EQ(SW_vScalePuttPowerWii(-1.0f, 0), 0.0f);
    GLOBALS_SetSwingStyleOfPlayer(1, 0);  // standing: point 0.5, exponent 1.5
    EXPECT_NEAR(SW_vScalePuttPowerWii(0.5f, 0), 0.35355f, 1e-5f);
    EXPECT_NEAR(SW_vScalePuttPowerWii(0.25f, 0), 0.125f, 1e-6f);
}

TEST_F(SwingModelTest, AnalogFaceFromTheStickAtTheTop) {
    GLOBALS_SetSwingStyleOfPlayer(3, 0);
    Shot().club = 0;
    float face[4];
    // The stick pulled straight back: straight face, stroke angle 0.
    Sw().restX = 128, Sw().restY = 128, Sw().topStickX = 128, Sw().topStickY = 255;
    SW_vGetClubDirection(0, face);
    EXPECT_FLOAT_EQ(face[0], 0.0f);
    EXPECT_FLOAT_EQ(Sw().strokeAngle, 0.0f);
    // A rest x of 0 counts as 1.
    Sw().restX = 0, Sw().topStickX = 1;
    SW_vGetClubDirection(0, face);
    EXPECT_FLOAT_EQ(Sw().strokeAngle, 0.0f);
    // Pulled back and to the side: the slice curve turns the face.
    Sw().restX = 128, Sw().topStickX = 255;
    SW_vGetClubDirection(0, face);
    const float angle = std::atan(127.0f / 127.0f);
    EXPECT_FLOAT_EQ(Sw().strokeAngle, angle);
    const float a = SW_fCalculateSliceAmount(&Shot(), angle);
    EXPECT_FLOAT_EQ(face[0], -std::sin(a));
    EXPECT_FLOAT_EQ(face[2], std::cos(a));
    EXPECT_FLOAT_EQ(a, 0.22f * 1.5707964f * 0.13f);  // t = 0.5 is on the flat part, the driver is straightest
    // A top y equal to the rest y: straight face, stroke angle left as it was.
    Sw().topStickY = 128;
    Sw().strokeAngle = 0.7f;
    SW_vGetClubDirection(0, face);
    EXPECT_FLOAT_EQ(face[0], 0.0f);
    EXPECT_FLOAT_EQ(face[2], 1.0f);
    EXPECT_FLOAT_EQ(Sw().strokeAngle, 0.7f);
}

TEST_F(SwingModelTest, AnalogMishitFollowsThePathBackAndThrough) {
    Sw().restX = 128, Sw().restY = 128;
    // Straight back and straight through: only the jitter of the two x values is left.
    Shot().shotType = 0;
    Sw().topStickX = 128, Sw().topStickY = 255;
    Sw().throughStick[0] = 128, Sw().throughStick[1] = 0;
    for (int i = 0; i < 20; ++i) {
        SW_vCalculateMishitAngle_Analog(0);
        EXPECT_LT(std::fabs(Sw().mishitAngle), 0.01f);
    }
    // Back on the left, through on the right: a large angle of that sign, at most 1.5.
    Shot().shotType = 1;
    Sw().topStickX = 40;
    Sw().throughStick[0] = 250, Sw().throughStick[1] = 90;
    for (int i = 0; i < 20; ++i) {
        SW_vCalculateMishitAngle_Analog(0);
        EXPECT_GT(Sw().mishitAngle, 0.3f);
        EXPECT_LE(Sw().mishitAngle, 1.5f);
    }
    Sw().topStickX = 216;
    Sw().throughStick[0] = 6;
    SW_vCalculateMishitAngle_Analog(0);
    EXPECT_LT(Sw().mishitAngle, -0.3f);
}

TEST_F(SwingModelTest, SwingSetUpChoosesTheSchemeAndStartsClean) {
    Sw().mishitAngle = 0.9f;  // left by an earlier analog swing
    Sw().swingPower = 1.2f;
    Sw().boostLevel = 5;
    Sw().tauntEffect[0] = Sw().tauntEffect[2] = 1.0f;
    GSI_SetBackswingAmount(0, 0.8f);
    rvlController.state = FlickSwingController::Done;
    GLOBALS_SetSwingStyleOfPlayer(1, 0);
    SW_vInitSwing(0);
    EXPECT_TRUE(SW_IsMotionScheme());
    EXPECT_EQ(Sw().subState, SW_STATE_IDLE);
    EXPECT_EQ(Sw().mishitAngle, 0.0f);
    EXPECT_EQ(Sw().swingPower, 0.0f);
    EXPECT_EQ(Sw().boostLevel, 0);
    EXPECT_EQ(Sw().tauntEffect[0], 0.0f);
    EXPECT_EQ(Sw().tauntEffect[2], 0.0f);
    EXPECT_EQ(Sw().neutral[3], 128);
    EXPECT_EQ(GSI_BackswingAmount(0), 0.0f);
    EXPECT_EQ(rvlController.state, FlickSwingController::Rest);
    GLOBALS_SetSwingStyleOfPlayer(3, 0);
    SW_vInitSwing(0);
    EXPECT_FALSE(SW_IsMotionScheme());
    GLOBALS_SetSwingStyleOfPlayer(1, 0);
    Shot().controller = kCtrlComputer;  // computer players swing with the analog scheme
    SW_vInitSwing(0);
    EXPECT_FALSE(SW_IsMotionScheme());
}

TEST_F(SwingModelTest, StickStrengthWithItsOverSwingPenalty) {
    struct Case {
        SWING_STYLE_e style;
        ShotType_t type;
        float amount, hold, expected;
    } cases[] = {
        {1, 1, 0.64f, 0.0f, 0.8f},                 // humans take the square root
        {1, 0, 1.44f, 0.0f, 1.0f},                 // putts capped at 1.0
        {3, 0, 0.32f, 0.0f, 0.8f},                 // the analog scheme doubles putts
        {1, 1, 1.21f, 0.0f, 1.1f},                 // others capped at 1.1
        {1, 1, 1.21f, 0.35f, 1.1f - 0.3f * 0.3f},  // held at the top: -(h - 0.05)^2
        {1, 1, 1.21f, 5.0f, 0.8f},                 // the penalty stops at -0.3
    };
    for (const Case& c : cases) {
        GLOBALS_SetSwingStyleOfPlayer(c.style, 0);
        Shot().shotType = c.type;
        GSI_SetBackswingAmount(0, c.amount);
        Sw().holdTime = c.hold;
        SW_vSetSwingStrength(0);
        EXPECT_NEAR(Shot().strength, c.expected, 1e-5f) << c.style << " " << c.type << " " << c.amount;
    }
}

TEST_F(SwingModelTest, SecondStickMovesTheBallInTheStanceAndTheOverlaysTarget) {
    SW_gSwingMgr.secondStick = SW_SwingMgrSecondStick{};
    UISecondAnalogStick& overlay = gUISecondAnalogStick;
    overlay.SetTargetPosition(0.9f, 0.1f);
    // The swing's set-up centres the marker and puts the overlay's target where it points.
    SW_vInitSwing(0);
    EXPECT_EQ(SW_gSwingMgr.secondStick.ballPositionMarker, 128.0f);
    EXPECT_FLOAT_EQ(overlay.mX, 0.5f);
    EXPECT_FLOAT_EQ(overlay.mY, 128.0f / 255.0f);
    GetGamePlayer(0)->stickOption = 1;
    Sw().stickChoice = 0;                                  // the swing stick is the first pair
    Controller_StickInfo stick{128, 128, 128, 200, 0, 0};  // the second pair pushed up
    for (int i = 0; i < 4; ++i) SW_vCheckForSecondAnalogStick(0, &stick);
    EXPECT_EQ(Sw().secondStickShown, 1);
    EXPECT_EQ(Sw().secondStickY, 156);
    EXPECT_FLOAT_EQ(Shot().ballInStance, 28.0f * 0.0078125f);
    // The overlay's dot follows the marker down its box and stays across its middle.
    EXPECT_FLOAT_EQ(overlay.mX, 0.5f);
    EXPECT_FLOAT_EQ(overlay.mY, 156.0f / 255.0f);
    for (int i = 0; i < 40; ++i) SW_vCheckForSecondAnalogStick(0, &stick);
    EXPECT_FLOAT_EQ(Shot().ballInStance, 1.0f);  // the marker stops at 256, the stance at 1
    // With the option clear the directions swap; putts keep the ball in the middle.
    GetGamePlayer(0)->stickOption = 0;
    Shot().shotType = 0;
    SW_vCheckForSecondAnalogStick(0, &stick);
    EXPECT_EQ(Sw().secondStickY, 249);
    EXPECT_EQ(Shot().ballInStance, 0.0f);
    // Flops leave the second stick alone.
    Shot().shotType = 5;
    SW_vCheckForSecondAnalogStick(0, &stick);
    EXPECT_EQ(Sw().secondStickY, 249);
}

TEST_F(SwingModelTest, ModuleStartStopsAtFourPlayersAndGivesItsBuffersBack) {
    gg.numberOfPlayers = 7;  // from saved settings
    for (PlayerNumber_t p = 0; p < 4; ++p) Sw(p).trailCount = 9;
    SW_vInitModule();
    EXPECT_TRUE(diag_.contains("7 players"));
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        EXPECT_EQ(Sw(p).trailCount, 0);
        EXPECT_EQ(Sw(p).swingAidColour[2], 0.5f);
    }
    for (const SW_SwingTrailBuffers& t : SW_gSwingMgr.trail) {
        ASSERT_NE(t.positions, nullptr);
        ASSERT_NE(t.colours, nullptr);
        ASSERT_NE(t.uvs, nullptr);
    }
    EXPECT_EQ(SW_gSwingMgr.secondStick.fade, 1.0f);
    Sw(1).boostDisplay = 1;
    SW_vDeInitForHole();
    EXPECT_EQ(Sw(1).boostDisplay, 0);
    SW_vCloseModule();
    EXPECT_EQ(SW_gSwingMgr.trail[1].positions, nullptr);
    gg.numberOfPlayers = 1;
}

TEST_F(SwingModelTest, MishitRangeByShotTypeAndStyle) {
    struct Case {
        SWING_STYLE_e style;
        ShotType_t type;
        float v;
    } cases[] = {
        {0, 0, 0.04f}, {1, 1, 0.024f}, {0, 2, 0.53f}, {3, 3, 0.16f},
        {2, 5, 0.5f},  {0, 4, 0.3f},   {1, 4, 0.12f}, {3, 9, 0.025f},
    };
    for (const Case& c : cases) {
        GLOBALS_SetSwingStyleOfPlayer(c.style, 0);
        float lo = 0, hi = 0;
        SW_vGetMinMaxControllerMishit(0, c.type, lo, hi);
        EXPECT_FLOAT_EQ(hi, c.v) << c.style << " " << c.type;
        EXPECT_FLOAT_EQ(lo, -c.v);
    }
}

TEST_F(SwingModelTest, BoostsCountOnlyFarFromTheCentreAndStopAtEight) {
    GLOBALS_SetVisualAidVal(7, 0);
    const uint32_t press = Input_uiMap(static_cast<PadButtons_e>(31), 0);
    ASSERT_NE(press, 0u);
    rvlController.progress = 0.5f;  // the virtual stick 63 from the centre
    for (int i = 0; i < 3; ++i) {
        Input_SetControlPad(0, press);
        SW_vCheckForSwingBoost(0);
    }
    EXPECT_EQ(Sw().boostLevel, 0);
    rvlController.progress = 1.0f;  // 127 from the centre
    for (int i = 0; i < 12; ++i) {
        Input_SetControlPad(0, press);
        SW_vCheckForSwingBoost(0);
    }
    EXPECT_EQ(Sw().boostLevel, 8);
    EXPECT_EQ(Sw().boostPresses, 8);
    EXPECT_FLOAT_EQ(SW_fGetBoostMagnitude(0), 8.0f);
    // The boost window running out while the golfer rewinds loses them.
    Input_SetControlPad(0, 0);
    Sw().boostWindow = 1.0f / 12.0f;
    for (int i = 0; i < 5; ++i) SW_vCheckForSwingBoost(0);
    EXPECT_EQ(Sw().boostLevel, 0);
    EXPECT_EQ(Sw().boostPresses, 0);
}

TEST_F(SwingModelTest, SpinFactorFromTheSpinInputs) {
    Sw().spinCount = 10;
    Sw().spinStickX = 255;
    Sw().spinStickY = 0;
    SW_vCalculateSpinFactor(0);
    const float scale = SW_AttributeScale(26, 80.0f);
    EXPECT_FLOAT_EQ(Sw().sideSpin, 127.0f * 0.0078125f * 0.5f * scale);
    EXPECT_FLOAT_EQ(Sw().topSpin, 128.0f * 0.0078125f * 0.5f * scale);
    float side, top;
    gg.replaying = 1;  // a replay reads the moment's spin: none held gives 0
    SW_vGetCurrentSpin(0, &side, &top);
    EXPECT_EQ(side, 0.0f);
    EXPECT_EQ(top, 0.0f);
    currentReplayMoment.valid = 1;
    currentReplayMoment.spin1 = 0.25f;
    currentReplayMoment.spin2 = -0.5f;
    SW_vGetCurrentSpin(0, &side, &top);
    EXPECT_EQ(side, 0.25f);
    EXPECT_EQ(top, -0.5f);
    gg.replaying = 0;
    Sw().spinCount = 0;
    SW_vCalculateSpinFactor(0);
    EXPECT_EQ(Sw().sideSpin, 0.0f);
}

}  // namespace
