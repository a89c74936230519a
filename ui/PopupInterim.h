// Stand-ins for what the popups ask of screens that are not built yet. Tests set the answers in
// gPopupInterim.
#pragma once

#include <cstdint>

using PlayerCtrl_t = int32_t;

struct PopupInterimState {
    uint8_t shotSelectOpen = 0;         // the shot-select screen is opening or open
    uint32_t bloodsomeControllers = 0;  // bit c: controller c is one of the two choosing players
};
extern PopupInterimState gPopupInterim;

// INTERIM: the shot-select screen is not built; whether it is open is a field of gPopupInterim.
bool UIShotSelect_IsOpen();
// INTERIM: the shot-select screen is not built; the choosing players' controllers are a field of
// gPopupInterim.
bool UIShotSelect_IsBloodsomeShotSelectController(PlayerCtrl_t controller);
