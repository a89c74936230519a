// The camera tuning values: every numeric constant of the camera rules in one record, filled with its
// fixed defaults when the cameras start and read, never written, by the camera modes, the script runner,
// the trackers and lag rules and a few users outside the cameras (golfer states, the target cursor, the
// ball-target marker, the screen dimming layer, the true-aim ring). Distances are yards, times seconds,
// angles radians unless a field says degrees. Beside it, the comic-camera record.
#pragma once

#include <cstdint>

#include "core/GLOBALS.h"

struct CameraTuningVars_t {
    // Zoom-to-aim and true-aim cameras.
    float m_ZoomRate = 10.0f;
    float m_ZoomDistance = 15.0f;
    float m_ZoomSlowDistance = 0.0f;
    float m_ZoomNearMargin = 10.0f;
    float m_ZoomNearFactor = 0.9f;
    float m_ZoomHeight = 5.0f;
    float m_ZoomSettleFrames = 5.0f;
    float m_ZoomBlur = 0.0f;
    float m_ZoomWaitBlur = 0.0f;
    float m_ZoomMinMove = 0.01f;
    float m_ZoomStartLagFrames = 15.0f;
    float m_ZoomHeightRate = 0.1f;
    float m_PuttZoomSlowDistance = 1.0f;
    float m_PuttZoomRate = 3.0f;
    float m_GreenZoomLookDrop = 0.01f;
    float m_GreenZoomHeightStep = 0.5f;
    float m_GreenZoomMinHeight = 3.5f;
    float m_GreenZoomSettleFrames = 1.25f;
    float m_AimMarkerLag = 0.1f;
    float m_PlaceBallSmoothing = 0.95f;
    float m_TrueAimRingAngle = 20.0f;  // degrees
    float m_TrueAimDistance = 5.0f;
    float m_TrueAimDistanceScale = 4.25f;
    float m_TrueAimYawLimit = 22.5f;  // degrees
    float m_TrueAimMinDistance = 10.0f;
    float m_TrueAimMaxPullBack = -100.0f;
    float m_TrueAimMaxHeight = 50.0f;
    float m_TrueAimTurnStep = 2.0f;  // degrees
    float m_TrueAimMoveStep = 5.0f;

    // Controller, set-up and special swings.
    float m_ElevatorTime = 2.0f;
    float m_SpecialSwingPowerLow = 1.0f;
    float m_SpecialSwingPowerMid = 1.05f;
    float m_SpecialSwingPowerHigh = 1.09f;
    float m_SpecialSwingChanceLow = 10.0f;
    float m_SpecialSwingChanceMid = 35.0f;
    float m_SpecialSwingChanceHigh = 100.0f;
    float m_FadeInTime = 0.25f;
    float m_CollisionMoveCos = 0.7f;
    float m_CollisionLookCos = 0.3f;
    float m_CollisionSpeedLimit = 0.2f;
    int32_t m_bSteepSlopeCam = 0;
    int32_t m_bSteepSlopeCheck = 1;
    int32_t m_bSteepGroundCheck = 1;
    float m_SteepHeightStep = 0.1f;
    float m_SteepStepBack = 0.05f;
    float m_SteepStartDistance = 5.0f;
    int32_t m_SteepIterations = 30;
    float m_SteepUphillLimit = 0.25f;
    float m_SteepDownhillLimit = 0.25f;
    float m_SteepEyeOffsetX = -0.2f;
    float m_SteepEyeOffsetY = 1.1f;
    float m_SteepMaxMove = 0.05f;
    float m_SteepMaxLookMove = 1.5f;
    float m_MaxLookUp = 12.0f;    // degrees
    float m_MaxLookDown = 30.0f;  // degrees
    float m_ShakeAmplitude = 0.1f;
    float m_ShakeDuration = 0.5f;
    float m_ReplaySlowSpeed = 0.5f;
    float m_ReplaySlowerSpeed = 0.2f;
    float m_ReplayImpactSpeed = 0.1f;

    // Mode cameras.
    float m_FreezeBlur = 0.45f;
    float m_FlashColour[3] = {0.5f, 0.4f, 0.4f};
    float m_FlashStrength = 0.5f;
    float m_FlashTime = 0.1f;
    float m_DescendHeight = 2.0f;
    float m_PostShotWait = 0.65f;
    int32_t m_HeartBeats = 4;
    int32_t m_HeartBeatPulses = 2;
    float m_HeartBeatPulseTime = 0.25f;
    float m_HeartBeatFadeTime = 0.5f;
    float m_HeartBeatHoldTime = 0.0f;
    float m_FlybyFadeTime = 0.25f;
    float m_FlybyFadeColour[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float m_OrbitHeight = 1.15f;
    float m_OrbitMargin = 4.75f;
    float m_OrbitAxisRatio = 1.0f;
    int32_t m_GreenRollLookFrames = 24;
    int32_t m_bGreenRollGrowLook = 1;
    float m_GreenRollClearance = 0.25f;
    float m_GreenRollCamStep = 0.07f;
    float m_GreenRollMinSpeed = 0.4f;
    float m_GreenRollMaxSpeed = 3.0f;
    float m_GreenRollFadeIn = 0.5f;
    float m_GreenRollFadeOut = 0.3f;
    float m_GreenRollDoneDistance = 2.0f;
    float m_GreenRollCamHeight = 2.3333333f;
    float m_GreenRollBackDistance = 7.0f;
    float m_GreenRollCamDrop = 0.02f;
    float m_GreenRollDropDecay = 0.0002f;
    float m_GreenRollLookGrow = 0.03f;
    // Read by the green-roll step on paths that do not change the ride.
    int32_t m_GreenRollAuxInt1 = 6;
    int32_t m_GreenRollAuxInt2 = 2;
    float m_GreenRollAux1 = 0.007f;
    float m_GreenRollAux2 = 0.03f;
    float m_GreenRollAux3 = 0.03f;
    float m_GreenRollAux4 = 0.02f;

    // Script runner, placement, look-at, lag and trackers.
    float m_LookHeightPull = 0.6f;
    float m_BallLagEaseTime = 0.5f;
    float m_GroundSmoothRate = 0.01f;
    float m_LookKeepAngle = 3.14159265f / 10.0f;
    float m_LookLagBone = 0.16f;
    float m_OobSettleTime = 0.5f;
    float m_AimMarkerNearFactor = 0.05f;
    float m_FairwayCamViewCos = 0.5f;
    float m_DefaultSwingCamCos = 0.95f;
    float m_FairwayCamDistance = 80.0f;
    float m_FairwayCamDelay = 2.0f;
    float m_FairwayCamBallCos = 0.25f;
    float m_FairwayCamHeight = 4.0f;
    float m_FairwayCamMinFov = 0.2617994f;
    float m_FairwayCamFov = 0.8726646f;
    float m_FairwayCamZoomStep = 0.001f;
    float m_ShakeScale = 1.0f;
    float m_CupNearDistance = 1.0f;
    float m_CupNearHeight = 2.5f;
    float m_LookDownDistance = 5.0f;
    float m_AimMarkerMaxDrop = 5.0f;
    float m_PlayableHeadroom = 10.0f;
    float m_LagDeadZone = 7.0f;
    float m_BallLagRate = 0.8f;
    float m_BallLagDistance = 3.0f;
    float m_BallLagLowFactor = 0.1f;
    float m_DefaultLookLag = 0.2f;
    float m_DefaultLookLagVertical = 0.35f;
    float m_BallTrackDistRate = 0.05f;
    float m_BallTrackAngleRate = 0.005f;
    float m_BallTrackEaseTime = 1.0f;
    float m_BallLagRampTime = 2.0f;
    float m_BallLagVerticalTime = 4.0f;
    float m_BallLagVerticalPower = 2.0f;
    float m_LookHeightLag = 0.1f;
    float m_GroundClearance = 0.2f;
    float m_ObstructionDistance = 5.2f;
    float m_MaxHeightSoftBand = 1.0f;
    float m_BallTrackAboveFactor = 1.0f;
    float m_BallTrackBelowFactor = 1.0f;
    float m_MinHeightCreep = 0.01f;
    float m_BallTrackMinSpeed = 0.7f;
    float m_BallTrackMaxPitch = 0.1745329f;
    float m_ObstructionFactor = 1.0f;
    float m_BallUpdateStep = 0.001f;
    float m_SplineRampTime = 0.5f;
    float m_HeightFollowFast = 0.25f;
    float m_HeightFollowSlow = 0.05f;
    float m_FlightDampStart = 0.5f;
    float m_FlightDampMax = 1.0f;
    float m_FlightDampEnd = 0.95f;
    float m_FlightDampMin = 0.0025f;
    float m_TwoPointFovFactor = 0.5f;
    float m_TwoPointLagDistance = 3.0f;
    float m_FlightChase = 0.1f;

    // Users outside the cameras.
    float m_DimmingStrength = 0.25f;
    float m_PinAlpha1 = 0.2f;
    float m_PinAlpha2 = 0.1f;
    float m_PinFadeDistance = 7.0f;
    float m_PinFadeStep = 0.005f;
    float m_PinHideDistance = 30.0f;
    uint8_t m_bFixedBallTarget = 1;
    float m_BallTargetScreenX = 0.8f;
    float m_BallTargetScreenY = 0.2f;
    float m_CursorTargetScale = 2.5f;
    float m_CursorDeadZone = 1.25f;
    float m_CursorForwardSpeed = 14.0f;
    float m_CursorSideSpeed = 10.0f;
    int32_t m_CursorOutOfRangeFrames = 3;
    float m_CursorAimSpeed = 1.2f;
    float m_CursorAimSpeedFast = 1.5f;
    int32_t m_TrueAimRingColour[3] = {100, 100, 85};
    int32_t m_TrueAimRingColour2[3] = {100, 0, 0};
};
// The record keeps 32-bit fields only and stays within the 888 bytes the full record takes.
static_assert(sizeof(CameraTuningVars_t) == 178 * 4);
static_assert(sizeof(CameraTuningVars_t) <= 888);

// The defaults every CameraTuning_Init writes.
inline constexpr CameraTuningVars_t kCameraTuningDefaults{};

// Null before CameraTuning_Init and after CameraTuning_Close.
extern CameraTuningVars_t* gCameraTuningVars;

// Allocates the record (memory class 1) and writes every default.
void CameraTuning_Init();
// Frees the record; the pointer becomes null.
void CameraTuning_Close();
// The running record, or the defaults while no phase has one (for readers outside a phase).
const CameraTuningVars_t& CameraTuning_Get();

// The comic-camera record: a player whose golfer decides the slow-down while the three-screen camera is
// on, and a byte that freezes game time instead.
struct ComicCamMgr_t {
    PlayerNumber_t m_Player;
    uint8_t m_bFreeze;
};
// Null outside the in-game phase.
extern ComicCamMgr_t* gComicCamMgr;

// Allocates the comic-camera record (memory class 1), cleared: player 0, freeze byte 0.
void ComicCam_InitComicCam();
// Frees it; the pointer becomes null.
void ComicCam_CloseComicCam();
