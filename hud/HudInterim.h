// Stand-ins for the screens and calls around the HUD that are built with other parts of the in-round UI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using PlayerNumber_t = int32_t;

// INTERIM: the HUD's shared popup is not built: it is a record of what the HUD shows on it; calls on the
// stand-ins around the HUD are kept as lines in gHudInterim.calls.
struct HudPopupInterim {
    int32_t kind = -1;  // 0 POPUP_Normal, 1 POPUP_Caddy
    int32_t mode = -1;
    std::string message;
    int32_t shows = 0;
};
struct HudInterimState {
    std::vector<std::string> calls;
    HudPopupInterim popup;
};
extern HudInterimState gHudInterim;
void HudInterim_Reset();
void HudInterim_Note(const std::string& line);
