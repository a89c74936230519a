// The swing analyser's meter: which frame the power bricks show and which label the feedback arrows play.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;

extern const char DrawSliceFrameNames[7][17];
extern const char DrawSliceSimpleArrowNames[3][17];
// The putt force the club-speed slider shows (set by the swing strength code).
extern int32_t g_puttForceUIAmount;
void GUI_SetWiiPuttForceUI(int32_t amount);

// The power-brick frame 0-5 of force f in [min, max]: six equal steps, the top sixth and above showing 5.
int32_t GUI_ForceFrameOf(float f, float min, float max);
// The frame of the player's current swing force.
int32_t GetForceFrame(PlayerNumber_t player);
// The feedback-arrow label of a mishit value v in [min, max] (clamped): full shots, putts and punch shots
// (shot types 1, 0, 4) use the seven slice/hook labels, the others the three simple ones; swing style 3
// turns a full or punch shot's value round. With min equal to max the arrows show "straight".
const char* GUI_FeedbackArrowLabel(int32_t shotType, int32_t swingStyle, float v, float min, float max);
// The feedback-arrow label of the player's last swing.
const char* GetFeedbackArrowFrame(PlayerNumber_t player);
// The percentage text and the power-brick frame label last pushed to the meter.
extern char pcntText[64];
extern char whichPowerFrame[64];
// Recomputes the swing analyser and pushes it to the HUD movie (every frame of the swing).
void GUI_UpdateSwingAnalyzer(PlayerNumber_t player);
