// INTERIM: see the header; the answers are what tests set.
#include "ui/PopupInterim.h"

PopupInterimState gPopupInterim;

bool UIShotSelect_IsOpen() { return gPopupInterim.shotSelectOpen != 0; }

bool UIShotSelect_IsBloodsomeShotSelectController(PlayerCtrl_t controller) {
    return controller >= 0 && controller < 32 && (gPopupInterim.bloodsomeControllers >> controller & 1u) != 0;
}
