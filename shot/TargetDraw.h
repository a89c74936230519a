// What the aim marker and the drop marker share when they draw: the marker texture, the camera's
// horizontal facing, the screen point of a world point in a view, and one textured four-vertex strip in
// world space.
#pragma once

#include <cstdint>

#include "game/IGameData.h"

struct RC_SRenderCtx;
struct TX_STextureGroup;
struct TX_STextureGroupTexture;

// The marker texture "tarrow" and its group, looked up by TARGET_Init (null when the disc lacks it).
extern TX_STextureGroup* targetGlowTextureGrp;
extern TX_STextureGroupTexture* targetGlowTexture;

// The horizontal viewing direction of the player's view camera (look-at point minus position, y dropped),
// normalised into dir[0] (x) and dir[1] (z). False when the player has no view camera or it looks
// straight up or down.
bool Target_CameraFacing(PlayerNumber_t player, float dir[2]);

// A world point (w taken as 1) through the context's view-projection matrix: x and y divided by w (or,
// for |w| at most 0.0001, multiplied by +-10000 with the sign of w), then mapped from -1..1 into 0..1
// (u, v). Gives u, v and the projected w. With no context u = v = 0.5 and w = -1.
void Target_Project(const RC_SRenderCtx* ctx, const float* point, float* u, float* v, float* w);
// (u, v) mapped into the context's viewport, in the normalised units of the whole screen.
void Target_ViewportPoint(const RC_SRenderCtx* ctx, float u, float v, float* sx, float* sy);

// Draws a four-vertex strip textured with "tarrow" (texture coordinates (0,0), (1,0), (0,1), (1,1) in
// vertex order) in one colour, in world coordinates through the current render context's camera:
// blended by source alpha, depth compared but not written. Nothing without a current context.
void Target_DrawStrip(const float (*positions)[4], const float colour[4]);

// The strips the markers have handed to Target_DrawStrip since start-up (the putt arrow and the drop
// square), counted also when no render context is current; tests read it.
extern uint32_t gTargetStripsDrawn;
