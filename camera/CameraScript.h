// The state of one running camera script (one record per view, embedded in the view's camera
// controller), the kinds of movement into a link, the script runner's entry points and the fade step.
#pragma once

#include <cstdint>

#include "camera/CamUtils.h"
#include "camera/CameraEvent.h"
#include "camera/DynamicCam.h"
#include "core/GLOBALS.h"

enum CameraInterpType_e : int32_t {
    CAMINTERP_SMOOTH = 0,
    CAMINTERP_FIXEDTARGET = 1,
    CAMINTERP_ARC = 2,
    CAMINTERP_SPLINE = 3,
    CAMINTERP_CONTINUE = 4,
    CAMINTERP_CUT = 5,
    CAMINTERP_SMOOTH_ON_FLIGHT = 6,
    CAMINTERP_CIRCLE = 7,
    CAMINTERP_ARC_ON_FLIGHT = 8,
    CAMINTERP_SMOOTH_ON_DOWNSWING = 9,
    CAMINTERP_ARC_ON_DOWNSWING = 10,
    CAMINTERP_ARC_HANDED_REVERSE = 11,
    CAMINTERP_ARC_HANDED = 12,
    CAMINTERP_PERCENT_OF_FLIGHT = 13,
    CAMINTERP_SWING_TO_BALL_FLIGHT = 14,
    CAMINTERP_PERCENT_TO_PIN = 15,
    CAMINTERP_UNTIL_LANDING = 16,
};

// Fade states of m_FadeState.
enum : int32_t {
    CAMFADE_NONE = 0,
    CAMFADE_OUT = 1,       // fading out
    CAMFADE_IN = 2,        // fading in
    CAMFADE_TINT = 3,      // tint held
    CAMFADE_OUT_DONE = 4,  // the fade-out has ended (held for one step)
    CAMFADE_IN_DONE = 5,   // the fade-in has ended (held for one step)
};

// Positions are four floats in yards; times are seconds of game time. The record owns nothing it
// points at.
struct CameraScriptSettings_t {
    float m_CurPos[4];
    float m_NextPos[4];
    float m_BlendPos[4];
    float m_CurLookAt[4];
    float m_NextLookAt[4];
    float m_FadeColour[4];  // red, green, blue and the target opacity
    float m_LandingEstimate[4];
    float m_FrameMove[4];  // the camera's displacement over the last frame
    float m_SmoothBallPos[4];
    float m_Time;  // seconds since the current link started
    float m_PrevTime;
    float m_TrackTime;
    float m_InterpTime;  // duration of the running blend, or of the current link
    float m_FadeTime;    // seconds into the current fade
    float m_FadeDuration;
    float m_ChainTime;  // seconds since the chain was cut to
    float m_PrevChainTime;
    float m_FlybyInfo[3];
    float m_SplineSpeed;
    float m_SplineEntrySpeed;
    float m_Roll;
    CameraChainLink* m_pCurLink;  // null: no script runs
    CameraChainLink* m_pNextLink;
    CameraChainLink* m_pRecordLink;
    CameraScript_t* m_pRecordScript;
    CameraChainLink* m_pEventLink;
    CameraChainLink* m_pChosenLink;
    CameraInterpType_e m_InterpType;
    int32_t m_FadeState;
    CameraEvent_e m_Event;
    CameraEvent_e m_HandledEvent;
    int32_t m_StaticCamFlags;
    int32_t m_PrevStaticCamFlags;
    uint8_t m_bInterpolating;
    uint8_t m_bFairwayCam;
    CameraArcMode_e m_ArcMode;
    float m_Speed;
    float m_GroundHeight;
    float m_LookAngle;
    CameraEvent_e m_DeferredEvent;  // CAMEVENT_NONE: none
    float m_DeferredEventTime;
    uint8_t m_bOutOfBounds;
    float m_BallUpdates;
    float m_ShakeTime;
    float m_ShakeAmount;
    float m_LerpPercent;
    float m_TrackOffsetState;
    float m_HeightOffsetState;
    float m_ModeValue1;
    float m_ModeValue2;
    int32_t m_ModeCount1;
    int32_t m_ModeCount2;
};

// Writes this frame's fade into the fade record of the view being updated and moves a finished fade on
// when dt is positive. It does not advance m_FadeTime: the callers do, after the call.
void CamScript_Fade(CameraScriptSettings_t* s, float dt);

// INTERIM: the script runner is not built; the calls below change nothing.
void CamScript_RunScript(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s,
                         float dt, CameraChainLink* scratchLink, unsigned char force);
void CameraScript_InterpToNewScript(CameraScriptSettings_t* s, CameraChainLink* link, PlayerNumber_t player,
                                    float* pos, float* lookAt, CameraInterpType_e type, float blendTime,
                                    float maxSpeed, CameraEvent_e event, float eventTime);
void CameraScript_GoToNewScript(CameraScriptSettings_t* s, CameraChainLink* link, PlayerNumber_t player,
                                float* pos, float* lookAt, CameraChainLink* scratchLink);
// INTERIM: the recording of the present camera is not built; the link is left as it is.
void CameraScript_RecordCurrentCam(CameraChainLink* link, float* pos, float* lookAt, PlayerNumber_t player,
                                   CameraScriptSettings_t* s, unsigned char secondView);
// INTERIM: the placement constraints are not built; the camera stays where it is.
void CamScript_PutBackOnFairway(CameraScriptSettings_t* s, float* pos, float* lookAt, PlayerNumber_t player,
                                CameraChainLink* scratchLink, float* reference);
