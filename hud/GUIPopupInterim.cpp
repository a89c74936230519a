// INTERIM: see hud/GUIMessages.h; each body does the least the popups need.
#include "game/GameFlowInterim.h"
#include "hud/GUIMessages.h"
#include "hud/UIHud.h"
#include "ui/UIErrorPopup.h"

// Clears the flags of popups that have closed and keeps a removed flag per controller, numbered 0
// to 8, so that putting one back hides the popup when that controller was marked as gone.
uint8_t gInterimControllerRemoved[9] = {};
std::vector<int32_t> gInterimControllersInserted;

void GUI_CaddieTipWindowClosed() {
    caddieTipUp = 0;
}

void GUI_RegisterReactiveKorvoProofingMessageClosed() {
    gIsReactiveKorvoProofingMessageUp = 0;
}

void GUI_ControllerInserted(int32_t controller) {
    // Listed before the checks below, so an out-of-range number or a controller not marked as
    // removed is recorded too.
    gInterimControllersInserted.push_back(controller);
    if (controller < 0 || controller > 8 || gInterimControllerRemoved[controller] == 0) return;
    gInterimControllerRemoved[controller] = 0;
    gUIErrorPopup.HideControllerPullPopup();
}

bool GUI_IsControllerRemoved(int32_t controller) {
    return controller >= 0 && controller <= 8 && gInterimControllerRemoved[controller] != 0;
}
