// The golf camera director's record: the state that belongs to no single view (the special replay
// camera flags, the last special swing of each player, the per-course camera heights, two spare chain
// links and scripts for cameras built at run time, and the state blocks of the ellipse-orbit, true-aim,
// swing and green-roll cameras), with the small queries and setters the golfer states ask at each phase
// of a shot. The record exists from CameraController_Init to CameraController_DeInit; every query that
// reads it answers false, and every setter does nothing, while it does not.
#pragma once

#include <cstdint>

#include "camera/CameraController.h"
#include "camera/DynamicCam.h"
#include "core/GLOBALS.h"

// Room for the course table's rows in the per-course camera heights.
constexpr int32_t kGolfCamMaxCourses = 23;
constexpr float kGolfCamDefaultCourseHeight = 10.0f;
// Points of the green-roll camera's stored path.
constexpr int32_t MAX_SHOT_FRAMES = 576;

// The ellipse-orbit camera's state.
struct GolfCamEllipseOrbit_t {
    float m_OrbitAngle;    // radians; 0.0 is the starting place
    float m_OrbitRadius;   // yards, along m_OrbitAxis
    float m_OrbitAxis[4];  // unit ground-plane direction from the look-at point to the starting place
};

// The green-roll camera's state.
struct GolfCamGreenRoll_t {
    int32_t m_GreenRollState;  // 0 while the path is built, 2 while the camera rides it
    int32_t m_GreenRollCounter;
    int32_t m_GreenRollFrameCount;
    int32_t m_GreenRollIndex;
    int32_t m_GreenRollLookAhead;
    float m_GreenRollSpeed;
    float m_GreenRollLookDist;
    float m_GreenRollHeight;
    float m_GreenRollHeightOffset;
    float m_GreenRollDropRate;
    float m_GreenRollStartPos[4];
    float m_GreenRollFrames[MAX_SHOT_FRAMES][4];
};

struct GolfCamManager_t {
    float m_CourseCamHeight[kGolfCamMaxCourses];
    uint8_t m_bMatrixCam;
    uint8_t m_bFreezeTimeLink;
    uint8_t m_b3ScreenCam;
    uint8_t m_bSuperZoomCam;
    uint8_t m_bSlowMoSwingCam;
    uint8_t m_bHeartBeatCam;
    uint8_t m_bShutterCam;
    uint8_t m_bBallFlightFx;
    int32_t m_FlyByRoute;
    float m_HeartBeatSpeed;
    CameraChainLink m_GenLink[2];
    CameraScript_t m_GenScript[2];
    int32_t m_LastSpecialSwing[4];
    GolfCamEllipseOrbit_t m_EllipseOrbit;
    float m_TrueAimTurnAndPush[2];  // turn (radians) and push (yards towards the target)
    int32_t m_SwingCamState;
    GolfCamGreenRoll_t m_GreenRoll;
};

// Null while no in-game, front-end or club-house phase runs.
extern GolfCamManager_t* gGolfCamManager;

// Allocates the record (memory class 1) and starts its flags, swing state, last special swings and the
// course heights (10.0 for each course-table row, never past the 23 it has room for).
void GolfCamera_Init();
// The camera height of a course-table row: 10.0 for a row outside 0 to 22 or without a record.
float GolfCamera_GetCourseCamHeight(int32_t course);

bool GolfCamera_ShouldSwitchToBallFlight(CameraController_t* cc, PlayerNumber_t player);
bool GolfCamera_IsZoomCamDone(CameraController_t* cc, PlayerNumber_t player);
bool GolfCamera_IsBallFlightPaused(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_AbortAllSpecialSwings(CameraController_t* cc, PlayerNumber_t player);
bool GolfCamera_ShowPostRemoveBall(CameraController_t* cc);
void GolfCamera_SetPostShowRemoveBall(CameraController_t* cc, unsigned char on);
bool GolfCamera_ShowPostShotAnimations(CameraController_t* cc);
void GolfCamera_SetPostShowPostShotAnimations(CameraController_t* cc, unsigned char on);
void GolfCamera_SetCameraMatrixMode(unsigned char on);
CameraSpecialSwings_t GolfCamera_GetSpecialSwingType(CameraController_t* cc);
bool GolfCamera_IsSetUpCameraDone(CameraController_t* cc);
void GolfCamera_SetSkipFancyPreshotCams(CameraController_t* cc, unsigned char on);
void GolfCamera_ForcePreShotEnding(CameraController_t* cc);
bool GolfCamera_IsPreShotCamReadyForFade(CameraController_t* cc, PlayerNumber_t player, float lead);
bool GolfCamera_IsThereAPostPreShotCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_DisableSlowMoSingCam();
void GolfCamera_DisableSuperZoomCam();
void GolfCamera_DisableMatrixCam();
bool GolfCamera_IsFreezeTimeActive();
bool GolfCamera_IsSuperZoomCamActive();
bool GolfCamera_IsMatrixCamActive();
bool GolfCamera_bIs3ScreenCamOn();

// ---- the reaction and the cuts after it ---------------------------------------------------------------
// Starts the camera that watches the golfer react after the shot.
void GolfCamera_ChooseReactionCam(CameraController_t* cc, PlayerNumber_t player);
// Cuts away once the golfer has finished animating (a static, sequence or dynamic camera, or the present
// camera held still).
void GolfCamera_CutToGolferDoneAnimatingCam(CameraController_t* cc, PlayerNumber_t player);
// True once the post-shot camera has taken its cut after the reaction, or does not want one.
bool GolfCamera_IsPostShotCamFinalCutDone(CameraController_t* cc);
// The comic camera has no effect in this system.
void GolfCamera_TurnOffComicCam(CameraController_t* cc, PlayerNumber_t player);
// Init of the in-hole camera; rerun by the controller's step until it completes.
void GolfCamera_InitInHoleCamera(CameraController_t* cc, PlayerNumber_t player);

// ---- special swings and replays -----------------------------------------------------------------------
// Decides at impact whether the shot is shown again as a special swing, and which kind (m_SpecialSwing).
void GolfCamera_ChooseSpecialSwing(CameraController_t* cc, PlayerNumber_t player);
// Draws a kind 1 to 20 (never the player's last one while another is allowed) when a value of random
// stream 1 falls under `chance` percent; 0 otherwise. A drawn kind is stored as the player's last kind.
CameraSpecialSwings_t GolfCamera_GetNextSpecialSwing(PlayerNumber_t player, float chance);
// True when special camera kind `kind` is allowed by the cut-away settings and the special-camera mask.
bool GolfCamera_AllowSpecialCameraType(unsigned long kind);
bool GolfCamera_ChooseSuperSwing(CameraController_t* cc, PlayerNumber_t player);
bool GolfCamera_Choose3ScreenCam(CameraController_t* cc, PlayerNumber_t player);
bool GolfCamera_ChooseShutterCam(CameraController_t* cc, PlayerNumber_t player);
bool GolfCamera_ChooseHeartBeatCam(CameraController_t* cc, PlayerNumber_t player);
bool GolfCamera_ChooseSingleReplay(CameraController_t* cc);
bool GolfCamera_ChooseSwitchOnImpactReplayCam(CameraController_t* cc);
bool GolfCamera_Choose3ShotCam(CameraController_t* cc, PlayerNumber_t player);
int32_t GolfCamera_HowManyReplaySwings(CameraController_t* cc);
float GolfCamera_ReplaySwingSpeed(CameraController_t* cc, PlayerNumber_t player);
CameraShotState_e GolfCamera_GetBaseReplayCameraState(CameraSpecialSwings_t kind);
int32_t GolfCamera_NumCompletedReplayCams(CameraController_t* cc);
// Counts one more replay camera and starts it.
void GolfCamera_PickNextSwingReplayCam(CameraController_t* cc, PlayerNumber_t player);
// Starts the camera of the current replay (m_ModeCount1 counts them from 0); kinds that end their replay
// hand the player's view over to the ball-flight camera.
void GolfCamera_CreateReplayCamera(CameraController_t* cc, float* pos, float* lookAt, PlayerNumber_t player);
bool GolfCamera_StartReplayAnimAtStart(CameraController_t* cc, PlayerNumber_t player);
// Sets the golfer's animation time scale for the replay.
void GolfCamera_SetSpecialSwingAnimTimeScale(CameraController_t* cc, PlayerNumber_t player);
// The swing cameras 1 to 4 that the player steps through before a shot, and the way back to the default.
void GolfCamera_vSwitchToNextAlternateSwingCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_vSwitchToDefaultSwingCamera(CameraController_t* cc, PlayerNumber_t player);
int32_t GolfCamera_GetCurrentFlybyRoute();
// The fly-by camera's video-recorder state, shared by every view from one Init to the next.
struct GolfCamFlybyVcr_t {
    uint8_t paused;
    float timeScalar;      // factor on the frame time the route runs by
    float panAngle;        // extra yaw, radians, -pi to pi
    float panAngleRate;    // per frame
    float pitchAngle;      // extra pitch, radians, 0 to pi/3
    float pitchAngleRate;  // per frame
};
const GolfCamFlybyVcr_t& GolfCamera_FlybyVcr();
// The fly-by camera: starts on the current route's first point (linking the routes first if needed) and
// flies it; a human player's buttons pause (the route then creeps at 0.001), fast forward (x 1.05 a frame
// up to 50, easing back by x 0.8), restart, and turn and tilt the view.
void GolfCamera_InitFlyByCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_ProcessFlyByCamera(CameraController_t* cc, PlayerNumber_t player);
// While the commentary popup holds the route: a fly-by camera that has not stepped since its Init (the
// mid-hole fly-by opens its popup at once) is put on its route's present point without moving on, so the
// picture behind the popup is the route's and not the previous camera's.
void GolfCamera_PlaceHeldFlyByCamera(CameraController_t* cc, PlayerNumber_t player);
// Links the loaded fly-by points into their routes (next and previous links, each route's first point,
// segment and total lengths; an explicitly ended route's points do not show the golfer) and sets the
// static-camera record's linked flag. Nothing without a static-camera record.
void GolfCamera_LinkFlybyRoutes();

// ---- the shot set-up camera and the aim geometry ---------------------------------------------------------
// Init of the shot set-up camera: the set-up sequence (the address sequence's alternative when it is one)
// and its camera, blended only out of a settled address camera; a running fade becomes a fade-in.
void GolfCamera_InitShotSetupCamera(CameraController_t* cc, PlayerNumber_t player);
// True when the raised camera must take the steep-slope camera instead of rising straight up: by the slope
// from the ball to the aim target (world x and y) while the slope check is on, else when ground hides the
// target from the camera or the target lies outside the middle of the player's view.
bool GolfCamera_NeedSteepSlopeCam(CameraController_t* cc, PlayerNumber_t player);
// Searches behind the ball for a point that sees the aim target over the ground and moves m_Pos (at most
// 0.05 yards) and m_LookAt (at most 1.5) one frame towards it, the look direction held within its pitch band.
void GolfCamera_ComputeSteepSlopeCamVectors(CameraController_t* cc, PlayerNumber_t player);
// The steep-slope search's memory is shared by every view for the whole run; this starts it afresh (the
// next search takes the full count of tries). The count of the last search is -1 before the first.
void GolfCamera_ResetSteepSlopeSearch();
int32_t GolfCamera_SteepSlopeLastCount();
// Turns the view direction from pos to lookAt up or down to the pitch limits (12 degrees up, 30 down) and
// writes pos plus the turned direction to `out`; `out` is untouched when the pitch is within them.
void GolfCamera_ClampLookAngle(float* pos, float* lookAt, float* out);
// The zoom-to-aim camera's start (forward, side and height from the scratch script) and end points; true
// when the end had to be brought back onto the playable area's edge or mirrored through the address.
bool GolfCamera_ZoomCamGetStartAndEndVecs(CameraController_t* cc, PlayerNumber_t player,
                                          float (*reference)[4], float* start, float* end);

// ---- the aim cameras ---------------------------------------------------------------------------------------
// Init of the zoom-to-aim and true-aim cameras: the held script's offsets, the height over the ground, the
// look at the aim point's distance, and the start event (49).
void GolfCamera_InitZoomToAimCamera(CameraController_t* cc, PlayerNumber_t player);
// One frame of the zoom: a rise to the course camera height (0.25 a frame), a flight at base x the root of
// the distance left (a putt ramps up over its first yard), the start height held for the first half and
// the end height reached on arrival, the end event (50) once, then the camera follows a moving end point.
// `end` (or null) replaces the end point; `height` (0: none) the rise and end heights.
void GolfCamera_ProcessZoomToAimCamera(CameraController_t* cc, PlayerNumber_t player, float (*end)[4], float height);
// The true-aim camera: a local human pushes (to 10 yards short of the target), pulls (at most to above
// the shot position) and turns (22.5 degrees either way) the end point about the shot's target; button 66
// resets it; the point stays in bounds and at most 50 yards above the target, which the view looks at.
void GolfCamera_ProcessTrueAimCamera(CameraController_t* cc, PlayerNumber_t player);
// The green zoom: its floor never below the cup, the camera settling at the floor plus the height that
// frames the cup, and an end point that runs away chased ever faster.
void GolfCamera_InitGreenZoomToAimCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_ProcessGreenZoomToAimCamera(CameraController_t* cc, PlayerNumber_t player);

// ---- the waiting cameras ---------------------------------------------------------------------------------
// The inactivity camera: a camera of the inactivity sequences for the shot; after 10 s on a link it may
// move on (half the time to another link of the sequence, else to another sequence) once the golfer is
// ready or while its idle animation has a second or more left.
void GolfCamera_InitInactivityCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_ProcessInactivityCamera(CameraController_t* cc, PlayerNumber_t player);
// Init of the tutorial-wait camera: fades a faded-out view in, clears the all-on-green flag and starts a
// 40-second circle between the director's two built-in links ("TUTORIAL WAIT", scripts 15 yards to either
// side), which the mode's step restarts whenever it ends.
void GolfCamera_InitTutorialWaitCamera(CameraController_t* cc, PlayerNumber_t player);

// ---- the pre-shot, shot-select and cut-scene cameras -----------------------------------------------------
// The pre-shot camera: a course-placed pre-shot camera on draws 0 to 50 of 100 (stream 1), else a camera
// paired with the golfer's animation, else the pre-shot link of the shot's sequence; the step switches on
// a new camera event once the golfer is ready or while its animation has a second or more left (an event
// that may not switch is consumed).
void GolfCamera_InitPreShotCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_ProcessPreShotCamera(CameraController_t* cc, PlayerNumber_t player);
// The shot-select cameras (flight 0 while the screen is open, 1 while its shot flies): 10 yards behind
// and 2 above the ball on the line to the cup, raised over ridges in half-yard steps; a ball out of
// bounds is watched from 11 yards behind and 3 above the shot's origin.
void GolfCamera_InitShotSelectCam(CameraController_t* cc, PlayerNumber_t player, unsigned char flight);
void GolfCamera_ProcessShotSelectCam(CameraController_t* cc, PlayerNumber_t player, unsigned char flight);
// The cut-scene camera: the cut-scene's own camera for the golfer's gender, else the pre-shot link.
void GolfCamera_InitCutsceneCam(CameraController_t* cc, PlayerNumber_t player);

// ---- the green-roll and place-ball cameras -----------------------------------------------------------------
// Simulates the putt's whole roll with the putting aid's preview ball (at most 576 points stored, at most
// 57,600 steps taken) and places the camera 7 yards behind and 2.33 above its start, looking ahead.
void GolfCamera_InitGreenRollCamera(CameraController_t* cc, PlayerNumber_t player);
// Rides the stored path 0.07 yards a frame, sinking towards it and looking ever further ahead.
void GolfCamera_ProcessGreenRollCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_GreenRollGetCamOrigin(CameraController_t* cc, float* out);
// True within nearDistance of the cup (level distance) or at the last stored point.
bool GolfCamera_GreenRollDone(CameraController_t* cc, float nearDistance);
// True once the ride has started; before it, false while the view fades, else true for the pause.
bool GolfCamera_GreenRollInitialPause(CameraController_t* cc);
// Hangs the camera 10 yards behind the drop target at 20 degrees, turning with it and easing its height.
void GolfCamera_ProcessPlaceBallCamera(CameraController_t* cc, PlayerNumber_t player);

// ---- the front-end cameras ---------------------------------------------------------------------------------
// The create-a-player editor's camera state, 0 to 7.
using FE_eCrAPCameraState = int32_t;
// Starts the front-end view beside the address on the first chain of shot state 36; the first frame then
// chooses by scene.
void GolfCamera_InitFECamera(CameraController_t* cc, PlayerNumber_t player);
// Chooses the scene's chain (never the last one while another exists) whenever the character entry or the
// scene changes, and runs the front-end script while the entry is ready.
void GolfCamera_ProcessFECamera(CameraController_t* cc, PlayerNumber_t player);
// Forgets the entry and scene the camera was chosen for, so the next frame chooses again.
void GolfCamera_ResetFECamera(CameraController_t* cc);
// Moves the camera to the chain named `name` (for a female golfer also its 'f' form) or else to the
// editor state's chain (states 0 and 2 act as 1 while zoomed), blending over the link's duration or
// cutting; a link already current or next is left running.
void GolfCamera_SwitchCrAPCamera(CameraController_t* cc, const char* name, FE_eCrAPCameraState state,
                                 unsigned char blend, unsigned char zoomed, unsigned char unused);

// ---- the replay effect cameras ------------------------------------------------------------------------
// The shutter camera's step: three cameras in super slow motion, switched behind a black shutter that
// closes and opens with a radial blur at a third and two thirds of the time to impact.
void GolfCamera_ProcessShutterCamera(CameraController_t* cc, PlayerNumber_t player);
// The heart-beat camera: time slowed so that the swing reaches impact as the last of its beats ends; the
// view pulses dark and cuts on each beat, the last cut back to the default swing camera.
void GolfCamera_InitHeartBeatCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_ProcessHeartBeatCamera(CameraController_t* cc, PlayerNumber_t player);
// The vision camera: a two-link chain in the director's links from the present view to 2.2 yards behind
// the ball on the line from the cup, then down to the ball.
void GolfCamera_InitKorvoVisionCam(CameraController_t* cc, PlayerNumber_t player);

// ---- the club-house, museum and ellipse-orbit cameras -----------------------------------------------------
// Holds the club house's fixed framing of its globe, with no fade over it.
void GolfCamera_ProcessClubHouseCamera(CameraController_t* cc, PlayerNumber_t player);
// The museum's free camera: starts 2 yards above and beside the shot's origin; the sticks move, turn and
// tilt it (tilt short of 85 degrees), buttons 72 and 73 raise and lower it; it stays 0.2 to 8 yards over
// the ground, and a frame whose moves leave the in-bounds area is undone whole.
void GolfCamera_InitMuseumNavCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_ProcessMuseumNavCamera(CameraController_t* cc, PlayerNumber_t player);
// The ellipse orbit of a putt (other shots leave it alone): the camera stands beyond the cup (or beyond the
// putt's full distance) on the line from the ball, looks level at the middle of the putt and swings about
// it with the stick, slower where it runs closer. A zero radius holds the camera still.
void GolfCamera_InitEllipseOrbitCamera(CameraController_t* cc, PlayerNumber_t player, unsigned char resetAngle);
void GolfCamera_ProcessEllipseOrbitCamera(CameraController_t* cc, PlayerNumber_t player);

// ---- the swing, replay-swing, ball-flight and post-shot cameras ------------------------------------------
void GolfCamera_InitSwingCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_ProcessSwingCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_ProcessReplaySwingCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_InitBallFlightCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_ProcessBallFlightCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_InitPostShotCamera(CameraController_t* cc, PlayerNumber_t player);
void GolfCamera_ProcessPostShotCamera(CameraController_t* cc, PlayerNumber_t player);

// The most links a walk along m_pNext may take: every loaded link, static camera and fly-by point, the
// controller's scratch link and the director's two links. A chain that loops ends there.
int32_t GolfCamera_MaxChainSteps();
