// The camera controller: the camera state of one view (position, look-at point, side vector, current
// camera mode, the running script's settings, a scratch link and script) and the dispatcher of the
// camera modes. CameraController_SetCameraMode runs a mode's Init step once; CameraController_Idle,
// called by the view controller once a frame before the view's matrices are rebuilt, runs the mode's
// per-frame step and then the common work: animation-cued shake, the shake jitter, the side vector and
// the state timer. The controller also answers the renderer (hidden golfer and shadow, frame-buffer
// clearing), runs fades and tints, keeps the camera off objects it is about to hit, and filters the ball
// and shot events that the event handlers post.
#pragma once

#include <cstdint>

#include "camera/CameraEvent.h"
#include "camera/CameraScript.h"
#include "camera/DynamicCam.h"
#include "core/GLOBALS.h"

enum CameraMode_t : int32_t {
    CAMMODE_SHOTSETUP = 0,
    CAMMODE_ZOOMTOAIM = 1,
    CAMMODE_TRUEAIM = 2,
    CAMMODE_GREENZOOMTOAIM = 3,
    CAMMODE_ELEVATOR = 4,
    CAMMODE_GREEN = 5,
    CAMMODE_GREENROLL = 6,
    CAMMODE_GREENREVERSEPUTT = 7,
    CAMMODE_PLACEBALL = 9,
    CAMMODE_ELLIPSEORBIT = 11,
    CAMMODE_IDEALSHOT = 12,
    CAMMODE_FLYBY = 13,
    CAMMODE_PRESHOT = 14,
    CAMMODE_SWING = 15,
    CAMMODE_REPLAYSWING = 16,
    CAMMODE_BALLFLIGHT = 17,
    CAMMODE_POSTSHOT = 18,
    CAMMODE_INHOLE = 19,
    CAMMODE_FADEIN = 20,
    CAMMODE_TUTORIALWAIT = 21,
    CAMMODE_STEEPSLOPE = 22,
    CAMMODE_THREESCREEN = 23,
    CAMMODE_HEARTBEAT = 24,
    CAMMODE_SHUTTER = 25,
    CAMMODE_CUTSCENE = 26,
    CAMMODE_VISIONCAM = 27,
    CAMMODE_MUSEUMNAV = 29,
    CAMMODE_INACTIVITY = 30,
    CAMMODE_SHOTSELECT = 31,
    CAMMODE_SHOTSELECTFLIGHT = 32,
    CAMMODE_FRONTEND = 33,
    CAMMODE_CLUBHOUSE = 34,
    CAMMODE_HOLD = 37,
};
// The values 8, 10, 28, 35 and 36 name no camera: they run no step but are stored.
constexpr int32_t kNumCameraModes = 38;

// The special swing camera chosen for a shot: 0 none, 1 to 20 the special kinds.
enum CameraSpecialSwings_t : int32_t {
    CAMSPECIAL_NONE = 0,
};

struct CameraController_t {
    float m_Pos[4];
    float m_LookAt[4];      // in the Euler-angle placement, three angles in radians instead
    float m_SideVector[4];  // cleared every frame except in CAMMODE_GREENZOOMTOAIM, recomputed when unset
    float m_Scale[3];       // applied by the view in CAMMODE_GREEN
    float m_Offset[3];      // applied by the view in CAMMODE_GREEN
    float m_StateTimer;     // seconds counted while m_bStateTimerOn is set
    uint8_t m_bStateTimerOn;
    CameraMode_t m_Mode;
    CameraSequence_t* m_pSequence;
    CameraSequence_t* m_pPrevSequence;
    CameraSequence_t* m_pSwingSequence;
    CameraChainLink* m_pSwingLink;
    CameraScriptSettings_t m_Settings;
    CameraChainLink m_ScratchLink;
    CameraScript_t m_ScratchScript;
    CameraMode_t m_SavedMode;
    CameraSpecialSwings_t m_SpecialSwing;
    int32_t m_AltSwingCam;
    uint8_t m_bSkipFancyPreshotCams;
    uint8_t m_bShowPostShotAnimations;
    uint8_t m_bShowPostRemoveBall;
    uint8_t m_bFlyByHeld;
};

// The Init and per-frame steps of one camera mode; either may be null.
struct CameraModeSteps_t {
    void (*init)(CameraController_t* cc, PlayerNumber_t player);
    void (*process)(CameraController_t* cc, PlayerNumber_t player);
};
// The camera modes 0 to 37, indexed by mode.
extern const CameraModeSteps_t gCameraModeSteps[kNumCameraModes];

// Starts the camera director (the per-phase director record).
void CameraController_Init();
// Frees the director record.
void CameraController_DeInit();
// Sets up one view's controller: at the origin, unit scale, CAMMODE_HOLD, no script, the scratch link
// wired to the scratch script.
void CameraController_InitOneCamera(CameraController_t* cc);
// Per-shot reset: no sequences or swing link, the fancy pre-shot skip from the cut-away settings, the
// fly-by not held.
void CameraController_ResetCameraState(CameraController_t* cc);
// Switches the view to a mode and runs its Init once, with the named view made current meanwhile. The
// mode already running is not switched again; with the skill-zone-tee flag set the pre-shot and
// post-shot modes are refused.
void CameraController_SetCameraMode(CameraController_t* cc, CameraMode_t mode, PlayerNumber_t player,
                                    int32_t viewId);
// The per-frame step.
void CameraController_Idle(CameraController_t* cc, PlayerNumber_t player);
// Records a ball or shot event, filtered by the putter, the lock event and the bounce and collision rules.
void CameraController_PostEvent(CameraController_t* cc, CameraEvent_e event, PlayerNumber_t player);

void CameraController_FadeOut(CameraController_t* cc, float* colour, float seconds);
void CameraController_FadeIn(CameraController_t* cc, float* colour, float seconds);
// Holds a tint of the colour at its alpha until the fade state is changed.
void CameraController_SetTint(CameraController_t* cc, float* colour);
bool CameraController_IsFadeOn(CameraController_t* cc);
bool CameraController_IsFadeOutDone(CameraController_t* cc);
bool CameraController_IsFadeDone(CameraController_t* cc);

// Restarts the running link from its beginning (the swing state calls it when the aim changes).
void CameraController_ResetAimMarkerInSwingCamera(CameraController_t* cc, PlayerNumber_t player);

// The side vector from the horizontal viewing direction, turned by the script's roll.
void CameraController_ComputeCurrentSideVector(CameraController_t* cc);
// Turns `current` a fixed fifth of the angle towards `target` (unchanged while the game is paused);
// x, y and z.
void CameraController_LagSideVector(float* current, float* target, float* out);
// Turns `current` towards `target` by at most maxAngle radians; within 0.001 radians gives `target`.
void CameraController_LagVector(float* current, float* target, float maxAngle, float* out);

// Called when a world object lies close to a view's camera: puts the camera back over playable ground
// when it is moving slowly into the object during a ball flight.
void CameraController_CameraCollision(int32_t view, float* point);
// True when the camera of the view hides that player's golfer.
bool CameraController_HideGolfer(PlayerNumber_t player, int32_t view);
// The first player whose golfer (or shadow) the current view hides, or -1.
int32_t CameraController_GetClippedGolfer();
int32_t CameraController_GetClippedShadow();
// True while the three-screen camera keeps the frame buffer; false without a director record.
bool CameraController_bDontClearFrameBuffer();
