#include "ui/UIMenuInterim.h"

UIMenuInterimState gUIMenuInterim;

void UI_SetMemCardAction(int32_t action, MemCarMgrActionParam param, void (*done)(int32_t result)) {
    gUIMenuInterim.memCardAction = action;
    gUIMenuInterim.memCardParam = param;
    gUIMenuInterim.memCardDone = done;
    ++gUIMenuInterim.memCardActions;
}
void UIFaceMold::SetSliderHelpText() { ++gUIMenuInterim.faceMoldCalls; }
void UIFaceMold::UpdateGraphingToggle(UIMenuToggleItem*) { ++gUIMenuInterim.faceMoldCalls; }
void UIFaceMold::UpdateAdjustmentGroupCountDisplay() { ++gUIMenuInterim.faceMoldCalls; }
void UIFaceMold::UpdateCurrentGraphingToggle() { ++gUIMenuInterim.faceMoldCalls; }
void UIMainMenu_HideTopTextIfNeeded() { ++gUIMenuInterim.hideTopTextCalls; }
bool UIMenuInterim_LoadingScreenUp() { return gUIMenuInterim.loadingScreenUp != 0; }
