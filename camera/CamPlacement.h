// The rules that keep a golf camera in a sensible place: above the ground, inside the course, on a
// playable surface when it has to be moved, with the golfer visible, and with a chosen point in view.
#pragma once

#include <cstdint>

#include "core/GLOBALS.h"

struct CameraScriptSettings_t;
struct CameraChainLink;
struct CameraScript_t;
struct TGD_MaterialInfo;

// At most this many terrain layers are asked for at a point.
constexpr int32_t kCamMaxTerrainLayers = 20;
// The height the ground queries answer where there is no ground; any height below -60000 means none.
constexpr float kCamNoGround = -65536.125f;
constexpr float kCamNoGroundBelow = -60000.0f;

// The lowest of `count` heights at or above y / the highest at or below y; kCamNoGround when none.
float CamScript_GetCoveringHeight(float* heights, float y, uint32_t count);
float CamScript_GetSupportingHeight(float* heights, float y, uint32_t count);
// True when a surface of this material could be stood on by a camera put back on the course.
bool CamScript_IsPlayableMaterial(const TGD_MaterialInfo* material);
// Lifts pos to `clearance` above the ground under it (with `sweep`, also testing the path from `from`).
// True when the path hit the ground or no layer lies under pos; false otherwise and without terrain.
bool CamScript_KeepAboveGround(PlayerNumber_t player, float* pos, float* from, unsigned char sweep, float clearance,
                               unsigned char* groundFound = nullptr, float* groundHeight = nullptr,
                               unsigned char* raised = nullptr);
// The height of the best surface to stand on at the (x, z) of pos: 0.0 without terrain, kCamNoGround
// where no layer lies (material not written in either case).
float CamScript_GuessBestPlayableHeight(float* pos, TGD_MaterialInfo** material);
void CamScript_UpdateFairwayCam(CameraScriptSettings_t* s, float* pos, float* lookAt, PlayerNumber_t player);
void CamScript_GetCameraOnFairwayPos(CameraScriptSettings_t* s, float* pos, float* lookAt, PlayerNumber_t player,
                                     CameraChainLink* scratchLink, float* reference, float* groundHeight);
void CamScript_PutBackOnFairway(CameraScriptSettings_t* s, float* pos, float* lookAt, PlayerNumber_t player,
                                CameraChainLink* scratchLink, float* reference);
void CamScript_CheckOutOfBounds(CameraScriptSettings_t* s, float* pos, float* lookAt, PlayerNumber_t player,
                                CameraChainLink* scratchLink, float* reference, unsigned char force);
bool CameraScript_WillGolferBeOccludedInThisView(PlayerNumber_t player, CameraChainLink* link,
                                                 CameraScriptSettings_t* s);
bool CameraScript_IsDefaultSwingCam(CameraChainLink* link, PlayerNumber_t player, float* pos);
void CameraScript_KeepPointInView(PlayerNumber_t player, float* pos, float* lookAt, float* point,
                                  CameraScriptSettings_t* s, float fraction);
bool CamScript_SkipLookBackCam(CameraScriptSettings_t* s, CameraScript_t* script, PlayerNumber_t player);
