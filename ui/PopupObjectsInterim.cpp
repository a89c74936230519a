// INTERIM: the popups' objects stand here until the roster file defines them in its construction order.
#include "ui/PopupInterim.h"
#include "ui/UIErrorPopup.h"
#include "ui/UIPopupDef.h"
#include "ui/UIPopupMenuVert.h"

UIPopupDef gUIPopup;
UIErrorPopup gUIErrorPopup;
UIPopupMenuVert gUIPopupMenuVert;

PopupInterimState gPopupInterim;

bool UIShotSelect_IsOpen() {
    return gPopupInterim.shotSelectOpen != 0;
}
bool UIShotSelect_IsBloodsomeShotSelectController(PlayerCtrl_t controller) {
    return controller >= 0 && controller < 32 && (gPopupInterim.bloodsomeControllers >> controller & 1u) != 0;
}
