// Neighbours of the swing overlay that are not built yet: the HUD's swing read-outs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using PlayerNumber_t = int32_t;

// INTERIM: the HUD's second-stick display and the caddie-tip window are not built. Each call is
// recorded here as text (the newest few hundred); the caddie-tip window answers from caddieTipUp.
struct SwingOverlayInterimState {
    std::vector<std::string> calls;
};
extern SwingOverlayInterimState gSwingOverlayInterim;
void SwingOverlayInterim_Reset();
void SW_InterimShowSecondStick(PlayerNumber_t player, int32_t x, int32_t y);
void SW_InterimHideSecondStick(PlayerNumber_t player);
