// The golfer states' side of the camera director of each player's view: GSI_CamSetMode switches the view's
// mode through CameraController_SetCameraMode (which runs the mode's Init), the fades use the states' colour
// (0, 0, 0, 0.5), and the states keep, per view, the timers and the shot-finished flag that their steps
// read: time in the current mode (the pre-shot camera time-out), the post-shot and cut timers of the
// end-of-shot states, the second timer and the shot-finished flag and timer of Simulate, and whether the
// fly-bys' localized-text popup is up.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;
struct CameraController_t;

struct GolferStateCamera {
    float timeInMode = 0.0f;
    float postShotTimer = 0.0f;
    float cutTimer = 0.0f;
    float secondTimer = 0.0f;
    uint8_t shotFinished = 0;
    float shotFinishedTimer = 0.0f;
    int32_t modeChanges = 0;
    float seenFadeTime = -1.0f;  // the view's fade clock as the last frame step left it
};

// The camera controller of the player's view; null when the view is not 0-3.
CameraController_t* GSI_Camera(PlayerNumber_t player);
// The states' camera values of the player's view; null when the view is not 0-3.
GolferStateCamera* GSI_CamState(PlayerNumber_t player);
void GSI_CamSetMode(PlayerNumber_t player, int32_t mode);
int32_t GSI_CamMode(PlayerNumber_t player);
int32_t GSI_CamFadeState(PlayerNumber_t player);
// Fades of the states' colour (0, 0, 0, 0.5).
void GSI_CamFadeOut(PlayerNumber_t player, float seconds);
void GSI_CamFadeIn(PlayerNumber_t player, float seconds);
void GSI_CamSetTint(PlayerNumber_t player);

// One frame of the states' camera values, by the frame time (called at the end of each golfer-state
// update). A view that is not drawn has no per-frame camera step, so its fades are timed here too (fading
// out, then faded out; fading in, then none); a drawn view's fades run with its camera step.
void GolferStates_CameraFrame(float dt);
// Every view's values back to the start.
void GolferStates_ResetCameras();
