// What the camera code reads of the game around it: the player records, the current game mode, the
// cut-away settings and the course table. One seam keeps the controller's view of the game in one place.
#pragma once

#include <cstdint>

#include "core/GLOBALS.h"

// The club of the player's current shot (25 is the putter); 0 for a player outside 0 to 3.
int32_t CamWorld_PlayerClub(PlayerNumber_t player);
// The player's main view (GamePlayer::viewIndex); -1 for a player outside 0 to 3.
int32_t CamWorld_PlayerMainView(PlayerNumber_t player);
// Writes the four floats of the player's ball position (zero for a player outside 0 to 3).
void CamWorld_BallPosition(PlayerNumber_t player, float* out);
// Whether the player's ball is moving under the physics (false for a player outside 0 to 3).
bool CamWorld_BallIsSimulating(PlayerNumber_t player);
// Whether the ground under the player's ball is water: the supporting world triangle under the ball has
// the water or ocean lie class. False with no terrain, no ground there or a player outside 0 to 3.
bool CamWorld_GroundUnderBallIsWater(PlayerNumber_t player);
// The current game mode's camera-collision rule; false while no mode is made.
bool CamWorld_CameraCollisionRule();
// The cut-away settings (CutawayMgr::SkipFancyAnimations, CutawayMgr::SkipAfterShot).
bool CamWorld_SkipFancyAnimations();
bool CamWorld_SkipAfterShot();
// Whether the cut-away settings allow special cameras (CutawayMgr::UseSpecialCameras); true while no
// cut-away record exists, as its default.
bool CamWorld_UseSpecialCameras();
// The crowd's applause on the course: seconds left and strength (0 to 1).
float CamWorld_ApplauseTimeLeft();
float CamWorld_ApplauseStrength();
// The current course of the game settings and the course table's row count.
int32_t CamWorld_CurrentCourse();
int32_t CamWorld_CourseTableRows();

// True while a hole's terrain is loaded.
bool CamWorld_TerrainLoaded();
// True in the front end (top-level mode 3).
bool CamWorld_FrontEnd();
// The player's address (shot) position and the shot's target point (zero outside 0 to 3).
void CamWorld_AddressPosition(PlayerNumber_t player, float* out);
void CamWorld_TargetPoint(PlayerNumber_t player, float* out);
// The cup of the round hole being played (its flag position's entry of the terrain's cup table); false,
// with nothing written, when no terrain is loaded.
bool CamWorld_CupPosition(float* out);
// The terrain's tee position for the player's tee index; false, with nothing written, without terrain.
bool CamWorld_TeePosition(PlayerNumber_t player, float* out);
// The terrain's default ground height (its lowest playable height); 0 without terrain.
float CamWorld_DefaultGroundHeight();
// True on the one hole with special camera limits: hole 2 of the course "ZOZI".
bool CamWorld_IsZoziHole();
// The field-of-view factor (tan(fov / 2) / tan 30 degrees) of the current render context's camera, and of
// the player's main view camera; 1.0 where there is no camera.
float CamWorld_RenderFovFactor();
float CamWorld_MainViewFovFactor(PlayerNumber_t player);
// The golfer's practice flags (bit 0 practice mode, bit 1 practice putt) as the golfer states keep them;
// 0 for a player outside 0 to 3.
uint32_t CamWorld_PracticeFlags(PlayerNumber_t player);
// Whether a special-meter moment is active in the game-effect settings: its active flag set and either
// trigger bits of a scripted moment or the in-flight kind.
bool CamWorld_TorrexMomentActive();
// The material number under the shot's target (16 the cup and its bevel, -1 none); -1 outside 0 to 3.
int32_t CamWorld_TargetMaterial(PlayerNumber_t player);
