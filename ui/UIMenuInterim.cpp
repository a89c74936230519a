#include "ui/UIMenuInterim.h"

UIMenuInterimState gUIMenuInterim;

void UIFaceMold::SetSliderHelpText() { ++gUIMenuInterim.faceMoldCalls; }
void UIFaceMold::UpdateGraphingToggle(UIMenuToggleItem*) { ++gUIMenuInterim.faceMoldCalls; }
void UIFaceMold::UpdateAdjustmentGroupCountDisplay() { ++gUIMenuInterim.faceMoldCalls; }
void UIFaceMold::UpdateCurrentGraphingToggle() { ++gUIMenuInterim.faceMoldCalls; }
bool UIMenuInterim_LoadingScreenUp() { return gUIMenuInterim.loadingScreenUp != 0; }
