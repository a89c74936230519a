// The flick detector: turns the motion controller's accelerometer history into swing progress and the
// swing events the swing states read (backswing, downswing, impact), with four detectors (full swing and
// putt, each for the sit-down and the stand-up styles). One instance serves the one player who swings.
//
// Also the measurements read at impact: the controller error (accuracy), the swing force (power), the
// backswing power and the force and mishit ranges, and the test that a human is ready to swing.
#pragma once

#include <cstdint>

#include "game/PhysicsBall.h"

using PlayerNumber_t = int32_t;
using SWING_STYLE_e = int32_t;  // 0 sit-down, 1 stand-up right-handed, 2 stand-up left-handed, 3 stick
using PUTT_STYLE_e = int32_t;   // swing difficulty: 0 easy, 1 standard, 2 advanced, 3 stick

class FlickSwingController {
public:
    enum State : int32_t { Rest = 0, Backswing = 1, Forward = 2, Done = 3 };

    FlickSwingController();

    void SwitchToState(State state);
    // Runs one step of the detector for the swinging player; true when the detector ran.
    bool Update(PlayerNumber_t player, long channel, float backswingAmount, unsigned char swingUnderWay);

    void UpdateStateChangesLazyFull(float secondsInState);
    void UpdateStateChangesFull(float secondsInState);
    void UpdateStateChangesLazyPutt(float secondsInState);
    void UpdateStateChangesPutt(float secondsSinceUpdate);

    float startDirection[3];
    State state;
    float sideValue;
    float progress;
    float backswingAmount;
    float restMagnitude;
    float peakMagnitude;
    float magnitude, previousMagnitude, magnitudeChange;
    float puttBase;
    float threshold;
    float cupDistance;
    ShotType_t shotType;
    uint64_t stateTime;
    int32_t counterA, counterB, counterC;
    float z;
    float startZ, startY, startX;
    uint8_t holdFlag;
    float x;
    float xChange, yChange, zChange;
    float depth, savedProgress, progressOffset;
    int32_t holdFrames;
    uint8_t directionDecided;
    float yMax, yMin, xMax, xMin;
    int32_t pathClass, pathFrames;
    float sidewaysMeasure;
    uint8_t moving, noCarry, directionRecaptured;
    uint8_t rightHanded;
    float y;
    float puttMaximum;
    int32_t channel;
    float putterAngle, putterSine, measuredSine, angularVelocity;
    float puttForce;
    float previousX, previousY, previousZ;
    uint64_t updateTime;
    float trust, predictedAngle, measuredAngle;

private:
    float RiseTerm() const;
    float Frames() const;
    void CaptureStartDirection(const float* v);
    void DoneStep(float secondsInState);
    int32_t player_ = 0;
};

extern FlickSwingController rvlController;  // defined with the game's other run-long objects

// The swing and putt tuning constants.
constexpr float kMaxForce = 4.9f;
constexpr float kMaxForceStandupSwing = 4.089f;
constexpr int32_t numSamples = 50;
constexpr int32_t numSamplesToAverageStandup = 10;
constexpr float kMaxForceAdder = 1.0f;
constexpr float kMaxForceAdderPutt = 1.0f;
constexpr float kHookBias = 0.4f;
constexpr float kMisHitScaler = 1.3f;
constexpr float kIdealYScaler = 2.3f;
constexpr float kMinErrorY = -3.4f;
constexpr float kMaxErrorY = 3.4f;
constexpr int32_t kMinSamples = 50;
constexpr int32_t kStartFramesPastThresh = 3;
constexpr int32_t kStartFramesPast0 = 8;
constexpr float kPrevFrameTol1 = 0.001f;
constexpr float kPrevFrameTol2 = 0.00015f;
constexpr int32_t kkk = 7;
constexpr int32_t XYMethod = 2;
constexpr float play_radius = 0.1f;
constexpr float sensitivity = 1.0f;

// Rows by shot type (putt, full, chip, pitch, punch, flop), columns by difficulty 0-3.
extern const float WII_gMisHitReduction[6][4];
extern const float WII_gMisHitReduction_StandingSwing[6][4];

// A difficulty outside 0-3 reads as 1, a shot type outside 0-5 as 1, a club is clamped into 0-25.
int32_t SW_SafeDifficulty(int32_t difficulty);
int32_t SW_SafeShotType(int32_t type);
int32_t SW_SafeClub(int32_t club);

bool SW_IsInitatingWiiSwing(PlayerNumber_t player, unsigned char quiet);
bool SW_IsInitiatingWiiLazySwing(long channel);
float SW_vGetContollerError(PlayerNumber_t player, int minSamples);
float SW_vGetCurrentSwingForce(PlayerNumber_t player);
float SW_vBackswingPower(PlayerNumber_t player);
void SW_vGetMinMaxSwingForce(PlayerNumber_t player, float& min, float& max);
void SW_vGetMinMaxControllerMishit(PlayerNumber_t player, ShotType_t type, float& min, float& max);
