// The swing overlay: what the swing module draws and poses while a human swings. Each view of the
// in-game render pass runs, for its swinging player, the club pose (swing-aid colour, trail intensity,
// the club twist that shows the sideways error and the custom swing's corrections), the club trail's
// update and its drawing as a fading fan behind the club head, and the screen read-outs (boost rings,
// second stick, risk and post-swing feedback).
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;
struct TCharacter;
struct SW_sSwingData;

// Distance (four components, yards) past which one frame's club-head move is filled with in-between
// trail entries, and how many entries fill it.
constexpr float kSwingTrailJump = 0.3f;
constexpr int32_t kSwingTrailFill = 5;

void SW_vUIUpdateIK(PlayerNumber_t player);
// Twists the club from a stick byte (0-255, 128 centred) by the IK clavicle correction.
void SW_vUIAdjustClub(TCharacter* character, SW_sSwingData* swing, int value);
void SW_vUIUpdateBlurBuffer(PlayerNumber_t player);
void SW_vUIRender3D(PlayerNumber_t player);
void SW_vUIRender2D(PlayerNumber_t player);
void SW_vSetDisplayBoostUI(PlayerNumber_t player, unsigned char show);
// The boost display the 2-D pass draws (the HUD's boost rings and spin arrows); tests swap it.
extern void (*SW_gpBoostRender)(int32_t view);

// The pieces of the club pose, kept apart so that their edges can be checked on their own.
// The sideways value of the swing (0-255 scale, 128 centred): from the motion controller's error over
// its mishit range, or the analog swing stick's x. A zero range gives 128.
float SW_UISidewaysValue(PlayerNumber_t player);
// The backswing trail intensity for a sideways value x around the stick's rest x; 0 when the side of
// rest that x lies on has no room (rest x at 0 or 255).
float SW_UIBackswingIntensity(float x, int32_t restX, float scale);
// The club-twist weight at clip time t: rising over the backswing, falling on the way down to impact,
// 0 in any other body state. A clip without a span between its tags gives 1 backswinging and 0 coming
// down.
float SW_UITwistWeight(int32_t animState, float t, float start, float top, float impact);
