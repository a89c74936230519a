// The swing analyser's meter.
#include "hud/GUISwingAnalyzer.h"

#include <algorithm>
#include <cstdio>

#include "core/GLOBALS.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferBody.h"
#include "hud/HudMovie.h"
#include "platform/base/FloatConv.h"
#include "shot/FlickSwing.h"
#include "shot/SwingModel.h"

// Turns the player's swing values into what the HUD movie's swing meter shows: brick frame, arrow
// label, percentage text, dial angle and slider heights. GUI_UpdateSwingAnalyzer drives it,
// reading the power, force and mishit, picking one of four display states and pushing movie paths.
// Which state applies depends on whether there is shot power yet, whether the swing has begun, and
// whether it is a human putt outside swing style 3. The label and frame functions below also work
// on plain numbers, so they can be used without a player.
const char DrawSliceFrameNames[7][17] = {"sliceRed",   "sliceOrange", "sliceYellow", "straight",
                                          "hookYellow", "hookOrange",  "hookRed"};
const char DrawSliceSimpleArrowNames[3][17] = {"pull", "straight", "push"};
int32_t g_puttForceUIAmount;

void GUI_SetWiiPuttForceUI(int32_t amount) { g_puttForceUIAmount = amount; }

// The maximum is tested first, so an empty range gives 5 at or above it and 0 below, and the
// division into sixths is not reached. With a range of 0 to 6, a force of 0 gives 0, 0.5 gives 1,
// and both 4.5 and 5.5 give 5.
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

// The value is turned round before clamping, so the limits apply to the turned value. The scale
// runs backwards: the maximum gives index 0 and the minimum the last index. In a range of -1 to 1,
// a value of 0.5 is three quarters up, so seven labels give 0.5 + 6 * 0.25 = 2, "sliceYellow", and
// three give 0.5 + 2 * 0.25 = 1, "straight".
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

char pcntText[64];
char whichPowerFrame[64];

// Without a shot or player record the arrows fall back to index 3, "straight", so the caller
// always has a label to play.
const char* GetFeedbackArrowFrame(PlayerNumber_t player) {
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    GamePlayer* gp = GetGamePlayer(player);
    if (!shot || !gp) return DrawSliceFrameNames[3];
    float min = 0.0f, max = 0.0f;
    SW_vGetMinMaxControllerMishit(player, shot->shotType, min, max);
    return GUI_FeedbackArrowLabel(shot->shotType, GLOBALS_GetSwingStyleOfPlayer(player), gp->swing.controllerError,
                                  min, max);
}

namespace {

void Vis(const char* path, int32_t on) {
    char full[128];
    std::snprintf(full, sizeof full, "%s._visible", path);
    gHudMovie->SetInt(full, on);
}
// The label is built in the shared buffer, so whichPowerFrame keeps the last frame sent, for
// example "p3".
void Bricks(int32_t frame) {
    std::snprintf(whichPowerFrame, sizeof whichPowerFrame, "p%d", static_cast<int>(frame));
    gHudMovie->Call("gotoAndPlay", "iHud.SwingAnalyzer.powerBricks", whichPowerFrame);
}
int32_t Trunc(float v) { return F2I32(v); }

constexpr const char* kAnalyzer = "iHud.swingAnalyzer";
constexpr const char* kBackswing = "iHud.swingAnalyzer.backswingMeter";
constexpr const char* kPercentage = "iHud.swingAnalyzer.Percentage";
constexpr const char* kArrows = "iHud.swingAnalyzer.feedbackArrows";
constexpr const char* kPuttMeter = "iHud.swingAnalyzer.puttMeter";
constexpr const char* kSwingMeter = "iHud.swingAnalyzer.swingMeter";
constexpr const char* kBackSwing = "iHud.swingAnalyzer.backSwing";
constexpr const char* kMainBall = "iHud.SwingAnalyzer.mainBall";
constexpr const char* kPowerBack = "iHud.SwingAnalyzer.powerMeterBack";
constexpr const char* kClubSpeedSlider = "iHud.swingAnalyzer.puttMeter.clubSpeedMeter.backswingSlider._yscale";
constexpr const char* kBackSwingSlider = "iHud.swingAnalyzer.puttMeter.backSwingMeter.backswingSlider._yscale";
constexpr const char* kDistance = "iHud.swingAnalyzer.shotDistance";

}  // namespace

// Both texts are emptied first, so a state that shows no percentage leaves pcntText empty. The
// bricks are set from the swing force and then set again from the shot power once there is some.
void GUI_UpdateSwingAnalyzer(PlayerNumber_t p) {
    GamePlayer* gp = GetGamePlayer(p);
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(p);
    if (!gp || !shot) return;
    pcntText[0] = '\0';
    whichPowerFrame[0] = '\0';
    // Adding 0.5 before truncating rounds to the nearest degree: a backswing of 0.5 gives 90, and
    // anything from 1 up stays at 180.
    const int32_t rotation = Trunc(0.5f + 180.0f * std::min(SW_vBackswingPower(p), 1.0f));
    const bool begun = gp->swing.subState != 0;
    // Once the swing has begun these parts start hidden, and the branches below turn back on what
    // they need. The last branch does not show the analyser again, so it stays hidden there.
    if (gp->character && begun) {
        Vis(kAnalyzer, 0);
        Vis(kBackswing, 0);
        Vis(kPercentage, 0);
        Vis(kArrows, 0);
    }
    Bricks(GetForceFrame(p));
    const float power = SW_vGetNonPowerAttributeAffectedShotPower(p);
    const bool wiiPutt = shot->shotType == 0 && !PLR_IsAIPlayer(p) && GLOBALS_GetSwingStyleOfPlayer(p) != 3;
    if (power > 0.0f) {
        Vis(kAnalyzer, 1);
        Vis(kMainBall, 0);
        Vis(kPowerBack, 1);
        Vis(kPercentage, 1);
        // For a human putt outside swing style 3 the two meters are left as they are, so the putt
        // meter shown during the backswing stays up.
        if (!wiiPutt) {
            Vis(kPuttMeter, 0);
            Vis(kSwingMeter, 1);
        }
        std::snprintf(pcntText, sizeof pcntText, "%d%%", static_cast<int>(Trunc(0.5f + 100.0f * power)));
        gHudMovie->SetText(kPercentage, pcntText);
        gHudMovie->Call("gotoAndPlay", kArrows, GetFeedbackArrowFrame(p));
        if (shot->shotType != 0) Vis(kArrows, 1);
        Vis(kBackswing, 1);
        Vis("iHud.swingAnalyzer.backswingMeter.fillRotate", 1);
        gHudMovie->SetInt("iHud.swingAnalyzer.backswingMeter.fillRotate._rotation", rotation);
        // Full power gives 6 - 2 = frame 4 and half power 3 - 2 = frame 1. Frame 5 needs a power
        // of about 1.09 or more, and the clamp holds low powers at 0.
        Bricks(std::clamp(Trunc(0.5f + 6.0f * power) - 2, 0, 5));
        gHudMovie->SetInt(kClubSpeedSlider, Trunc(2.9f * static_cast<float>(g_puttForceUIAmount)));
    } else if (!begun) {
        Vis(kPuttMeter, 0);
        Vis(kPowerBack, 0);
        Vis(kMainBall, 1);
        Vis(kPercentage, 0);
        Vis(kBackSwing, 0);
        Vis(kArrows, 0);
    } else if (wiiPutt && gp->character) {
        // The putt meter shows how far the golfer has taken the putter back, on the putt power curve.
        const float v = SW_vScalePuttPowerWii(GSI_BackswingAmount(p), p);
        Vis(kPowerBack, 0);
        Vis(kMainBall, 0);
        Vis(kPercentage, 0);
        Vis(kBackSwing, 0);
        Vis(kArrows, 0);
        Vis(kAnalyzer, 1);
        Vis(kSwingMeter, 0);
        Vis(kPuttMeter, 1);
        // The slider is a scale value: a scaled putt power of 0.5 gives 225 and 1 gives 450.
        gHudMovie->SetInt(kBackSwingSlider, Trunc(4.5f * 100.0f * v));
        gHudMovie->SetInt(kClubSpeedSlider, 0);
        gHudMovie->SetText(kPercentage, "");
        gHudMovie->SetText(kDistance, "");
    } else {
        Vis(kPowerBack, 0);
        Vis(kMainBall, 1);
        Vis(kPercentage, 0);
        Vis(kBackSwing, 0);
        Vis(kArrows, 0);
        Vis(kPuttMeter, 0);
        gHudMovie->SetInt(kBackSwingSlider, 0);
        gHudMovie->SetInt(kClubSpeedSlider, 0);
        gHudMovie->SetText(kPercentage, "");
        gHudMovie->SetText(kDistance, "");
    }
}
