// Helpers shared by the HUD's source files: the current golfer, the game mode, the clock and the
// panel paths.
#pragma once

#include <cstdint>

#include "core/GLOBALS.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "hud/GUI.h"
#include "hud/HudMovie.h"
#include "hud/UIHud.h"
#include "hud/UISecondAnalogStick.h"
#include "platform/base/FloatConv.h"
#include "shot/Physics.h"

namespace hud_internal {

constexpr int32_t kModeInGameFirst = 4;
constexpr int32_t kModeInGameLast = 8;

inline bool InGame() { return gg.mode >= kModeInGameFirst && gg.mode <= kModeInGameLast; }
inline HudMovie& Movie() { return *gHudMovie; }
inline PlayerNumber_t Golfer() { return GameMgr()->GetGameData()->GetCurrentGolfer(); }
inline GamePlayer* GolferRecord() {
    const PlayerNumber_t p = Golfer();
    return p >= 0 && p < 4 ? GamePlayerMgr()->GetPlayer(p) : nullptr;
}
inline int32_t ModeId() { return GameMgr()->DEPRECATED_GetGameModeID(); }
inline bool Human() { return PLR_IsHumanPlayer(Golfer()); }
inline bool PuttingNow() {
    const GamePlayer* g = GolferRecord();
    return g != nullptr && g->shot.club == kClubPutter;
}
inline uint32_t Now() { return static_cast<uint32_t>(GM_FrameCounter()); }
inline uint32_t FourSeconds() { return F2U32(4.0f * GLOBALS_GetFramesPerSec()); }

// The practice flag word of the golfer: bit 0 practice mode available, bit 1 practice putt.
inline uint32_t PracticeFlags() {
    const PlayerNumber_t p = Golfer();
    return p >= 0 && p < 4 ? GetGamePlayer(p)->practiceFlags : 0;
}
inline bool InPracticeMode() { return (PracticeFlags() & 3u) == 3u; }

inline void Goto(const char* target, const char* label) { Movie().Call("gotoAndPlay", target, label); }

inline constexpr const char* kPuttCam = "iHud.fullScreenLayerClip.puttCamClip._visible";
inline constexpr const char* kClubPanel = "iHud.fullScreenLayerClip.clubInfoClip._visible";
inline constexpr const char* kWindPanel = "iHud.fullScreenLayerClip.windInfoClip._visible";
inline constexpr const char* kLiePanel = "iHud.fullScreenLayerClip.lieInfoClip._visible";
inline constexpr const char* kPuttPanel = "iHud.fullScreenLayerClip.puttInfoClip._visible";
inline constexpr const char* kTargetPanel = "iHud.fullScreenLayerClip.targetInfoClip._visible";
inline constexpr const char* kArrows[4] = {
    "iHud.fullScreenLayerClip.northArrow._visible", "iHud.fullScreenLayerClip.southArrow._visible",
    "iHud.fullScreenLayerClip.eastArrow._visible", "iHud.fullScreenLayerClip.westArrow._visible"};

// The wind arrow's angle in degrees (0 to 360) for a wind vector against the aim heading (radians).
float WindArrowDegrees(const float* wind, float aimHeading);
// The wind speed text (miles an hour in, 32 bytes out): calm up to 1.0, else in the player's units.
void WindSpeedText(float speed, char* out, int32_t size);

inline void HideArrows() {
    for (const char* a : kArrows) UIHud::SetVisible(a, false);
}

}  // namespace hud_internal
