// Neighbours of the swing overlay that are not built yet: the HUD's swing read-outs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using PlayerNumber_t = int32_t;

// INTERIM: the HUD's boost rings and spin ball, its risk and post-swing read-outs, its second-stick
// display and the caddie-tip window are not built. Each call is recorded here as text (the newest few
// hundred); the two HUD
// questions answer from the flags (both shown by default), the caddie-tip window from caddieTipUp.
struct SwingOverlayInterimState {
    std::vector<std::string> calls;
    uint8_t spinBallVisible = 1;
    uint8_t secondStickVisible = 1;
};
extern SwingOverlayInterimState gSwingOverlayInterim;
void SwingOverlayInterim_Reset();
void UI_Obj_RenderBoostUI(int32_t player);
bool GUI_IsCaddieTipWindowOpen();
void SW_InterimRenderRiskFeedbackUI();
void SW_InterimRenderPostSwingFeedbackUI(float carry);
bool SW_InterimIsSpinBallVisible();
bool SW_InterimIsSecondStickVisible();
void SW_InterimShowSecondStick(PlayerNumber_t player, int32_t x, int32_t y);
void SW_InterimHideSecondStick(PlayerNumber_t player);
