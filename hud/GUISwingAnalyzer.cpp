// The swing analyser's meter.
#include "hud/GUISwingAnalyzer.h"

#include "shot/FlickSwing.h"

const char DrawSliceFrameNames[7][17] = {"sliceRed",   "sliceOrange", "sliceYellow", "straight",
                                          "hookYellow", "hookOrange",  "hookRed"};
const char DrawSliceSimpleArrowNames[3][17] = {"pull", "straight", "push"};
int32_t g_puttForceUIAmount;

void GUI_SetWiiPuttForceUI(int32_t amount) { g_puttForceUIAmount = amount; }

int32_t GUI_ForceFrameOf(float f, float min, float max) {
    if (f >= max) return 5;
    if (f <= min) return 0;
    const float step = (max - min) / 6.0f;
    for (int32_t i = 1; i <= 5; ++i)
        if (f >= min + static_cast<float>(i - 1) * step && f < min + static_cast<float>(i) * step) return i;
    return 5;  // the top sixth, below the maximum
}

int32_t GetForceFrame(PlayerNumber_t player) {
    float min = 0.0f, max = 0.0f;
    SW_vGetMinMaxSwingForce(player, min, max);
    return GUI_ForceFrameOf(SW_vGetCurrentSwingForce(player), min, max);
}

const char* GUI_FeedbackArrowLabel(int32_t shotType, int32_t swingStyle, float v, float min, float max) {
    if (swingStyle == 3 && (shotType == 1 || shotType == 4)) v = -v;
    if (v < min) v = min;
    if (v > max) v = max;
    const bool seven = shotType == 1 || shotType == 0 || shotType == 4;
    const int32_t n = seven ? 7 : 3;
    int32_t index = (n - 1) / 2;  // straight when the range is empty
    if (max > min) index = static_cast<int32_t>(0.5f + static_cast<float>(n - 1) * (1.0f - (v - min) / (max - min)));
    if (index < 0) index = 0;
    if (index > n - 1) index = n - 1;
    return seven ? DrawSliceFrameNames[index] : DrawSliceSimpleArrowNames[index];
}
