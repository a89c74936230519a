// Caddie tips: before a human player's shot the HUD asks for one tip about the coming shot (wind, slope,
// lie, hole length, distance to the pin, putts). A tip is shown first in its introductory text and
// remembered in the profile; later the same situation draws one of its shorter repeat texts.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;

// Text numbers of the special-rules tips; kCaddieNoSpecialTip means none.
constexpr int32_t kCaddieNoSpecialTip = 71;

// Whether a controller channel has a controller (Input_bDoesPadExist); tests swap it.
extern bool (*gCaddiePadExists)(int32_t channel);

void CTIP_ShowCaddieTip(PlayerNumber_t player);
bool CTIP_CheckWithWindTrigger(PlayerNumber_t player);
bool CTIP_CheckIntoWindTrigger(PlayerNumber_t player);
int32_t CTIP_CheckConditionalSpecials(PlayerNumber_t player);
