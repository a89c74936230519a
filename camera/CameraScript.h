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
    // Working copies of the current and next links' scripts: every rule of a running camera that
    // changes a script changes these, so loaded scripts keep their loaded values. A copy is taken when
    // its link is first read as current or next and moves with the link from next to current.
    CameraScript_t m_CurScriptCopy;
    CameraScript_t m_NextScriptCopy;
    CameraChainLink* m_pCurCopyLink;
    CameraChainLink* m_pNextCopyLink;
};

// Writes this frame's fade into the fade record of the view being updated and moves a finished fade on
// when dt is positive. It does not advance m_FadeTime: the callers do, after the call.
void CamScript_Fade(CameraScriptSettings_t* s, float dt);

// One frame of the running script: pos holds the last frame's camera position on entry and the new one
// on return, lookAt receives the look-at point. A non-zero `force` runs the frame also while paused.
void CamScript_RunScript(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s, float dt,
                         CameraChainLink* scratchLink, unsigned char force);
// Starts `link`, blending into it over `blendTime` seconds by `type` (a cut when blendTime is 0 or
// nothing runs), never faster than `maxSpeed` (0 or less: no limit); `event` is raised once the chain
// clock passes `eventTime`.
void CameraScript_InterpToNewScript(CameraScriptSettings_t* s, CameraChainLink* link, PlayerNumber_t player,
                                    float* pos, float* lookAt, CameraInterpType_e type, float blendTime,
                                    float maxSpeed, CameraEvent_e event, float eventTime);
// Makes `link` current, taking the timing of the link that follows it.
void CameraScript_GoToNewScript(CameraScriptSettings_t* s, CameraChainLink* link, PlayerNumber_t player,
                                float* pos, float* lookAt, CameraChainLink* scratchLink);
// True when it moved the script to another link this frame.
bool CamScript_CheckInterpToNextScript(CameraScriptSettings_t* s, PlayerNumber_t player, float* pos,
                                       float* lookAt);
void CameraScript_UpdateLandingEstimate(CameraScriptSettings_t* s, PlayerNumber_t player);
// The camera position of `link` at the current script time; 1 (also for a null link, which writes nothing).
int32_t CamScript_ProcessScript(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s,
                                float* out, float dt, float* lookAt, float* pos);
void vec4flt_Copy(const float* src, float* dst);
// Turns `link` and its script into a still camera at pos looking at lookAt, with the running script's
// lens and lag values.
void CameraScript_RecordCurrentCam(CameraChainLink* link, float* pos, float* lookAt, PlayerNumber_t player,
                                   CameraScriptSettings_t* s, unsigned char secondView);
// The script the running camera reads for `link`: the controller's own working copy for the current and
// next links, the loaded script itself for the controller's scratch link and the director's run-time
// links, and a throw-away copy for any other link. Null without a link or script.
CameraScript_t* CamScript_Script(CameraScriptSettings_t* s, CameraChainLink* link);
// The eased weight of the running blend: 1 once m_Time reaches m_InterpTime (also for a duration of 0).
float CamScript_EasedWeight(const CameraScriptSettings_t* s);
// Sets the field of view on the player's view camera (the second view for shot states 7 to 11 of the
// current link, else the main view) with its cached zoom factor.
void CamScript_SetViewFov(CameraScriptSettings_t* s, PlayerNumber_t player, float fov);
// The lens step of the blends: field of view, soft focus, blur and roll blended by a.
void CamScript_LensStep(CameraScriptSettings_t* s, PlayerNumber_t player, float a);
// A static script's position: its base moved along the motion script's direction over its motion time.
void CamScript_StaticPosition(const CameraScript_t* base, const CameraScript_t* motion, float time, float* out);
// The smooth and arc blends (type CAMINTERP_SMOOTH or one of the arcs) from the current to the next
// script by the eased weight, then the lens step.
void CamScript_BlendSmoothOrArc(CameraScriptSettings_t* s, PlayerNumber_t player, int32_t type, float dt,
                                float* prev, float* lookAt, float* pos);
// Applies a link's time-rate mode (0 slow motion, 1 normal, 2 fast motion, 3 world time frozen).
void CamScript_ApplyTimeRate(uint8_t mode, PlayerNumber_t player);
// True on the frame a script has been cut to.
bool CamScript_JustCut(const CameraScriptSettings_t* s);
// The cup rules of a dynamic camera while the ball is simulated (shot state `shot` of the current link):
// a camera that has just cut into an object or hazard, or near and low at the cup while not every player
// is on the green, is put back on the fairway; outside the shot states that leave the cup alone, a camera
// near and low at the cup is raised.
void CamScript_KeepClearOfTheCup(CameraScriptSettings_t* s, float* pos, float* lookAt, PlayerNumber_t player,
                                 CameraChainLink* scratchLink, float* prev, bool justCut, uint8_t shot);

// The blend families.
void CamScript_PickArcDirection(CameraScriptSettings_t* s, float* lookAt, float dt, PlayerNumber_t player,
                                float* prevPos);
void CamScript_LerpFixedTargetCameras(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s,
                                      float dt, float* prevPos);
void CamScript_CircleCameras(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s, float dt,
                             float* prevPos);
void CamScript_SplineCameras(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s, float dt,
                             float* prevPos);
void CamScript_GetSplineInformation(float u, float dt, CameraScriptSettings_t* s, float* pos, float* lookAt,
                                    float* fov, PlayerNumber_t player);
void CamScript_LerpSwingToBallFlightCameras(PlayerNumber_t player, float* pos, float* lookAt,
                                            CameraScriptSettings_t* s, float dt, float* prevPos);
void CamScript_LerpPercentOfFlightCameras(PlayerNumber_t player, float* pos, float* lookAt,
                                          CameraScriptSettings_t* s, float dt, float* prevPos);
void CamScript_LerpPercentToPinCameras(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s,
                                       float dt, float* prevPos);

// The fly-by runner, the front-end runner and the terrain smoothing.
void CamScript_SmoothTerrainHeight(CameraScriptSettings_t* s, float* pos, unsigned char flag, float maxStep,
                                   PlayerNumber_t player);
float CamScript_GetFlybyCamRate(CameraChainLink* link, float u0, float u1, float dt);
float CamScript_AccelerateTime(CameraScriptSettings_t* s, float dt);
void CamScript_RunFlybyCamera(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s, float dt,
                              CameraChainLink* scratchLink, unsigned char force);
void CamScript_RunFEScript(PlayerNumber_t player, float* pos, float* lookAt, CameraScriptSettings_t* s, float dt,
                           CameraChainLink* scratchLink, unsigned char force);

// ---- the look-at point, its lags and the shoulder shake ----------------------------------------------------
// Updates lookAt (four floats) for `link` by its script's look-at kind, with the shoulder shake of last
// frame taken off and this frame's put on; some kinds write camPos instead in the front end.
void CamScript_GetLookAtPoint(CameraChainLink* link, PlayerNumber_t player, float* lookAt, float* camPos,
                              CameraScriptSettings_t* s, float dt, float* prevPos);
// True on the frame `link` has been cut to (as the look-at rules and lags see it).
bool CamScript_LinkJustCutTo(const CameraScriptSettings_t* s, const CameraChainLink* link);
// Moves P by the script's look-at offsets (height, then sideways across the line from the camera); the
// side offset is mirrored for a left-handed golfer when `handed` is set.
void CamScript_ApplyLookOffsets(const CameraScript_t* script, PlayerNumber_t player, const float* camPos, float* p,
                                bool handed);
void CameraScript_LagTargetPoint(PlayerNumber_t player, float* lookAt, float* camPos, float* target, float dt,
                                 CameraScript_t* script, CameraScriptSettings_t* s, float keepFraction);
void CameraScript_LagBallFlight(PlayerNumber_t player, float* lookAt, float* camPos, CameraScript_t* script,
                                CameraScriptSettings_t* s, float dt, float* extra);
void CameraScript_LagAimMarker(PlayerNumber_t player, float* lookAt, float* camPos, CameraScript_t* script,
                               float lagFrames, unsigned char keepNear, unsigned char limitDrop, float dropDistance,
                               float verticalLag);
// The shake offset (four floats, w = 0) of `script` at `time`.
void CameraScript_CalculateShoulderShake(CameraScript_t* script, float time, float speed, float* out);
