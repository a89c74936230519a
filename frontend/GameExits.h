// The flat questions a round answers for the screens around it.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;

// True when the player's golfer state is one of the shot set-up's (4, 5, 6, 11 or 27) and its
// in-shot-set-up word is 0.
bool GM_vGetPlayerShotSetup(PlayerNumber_t player);
