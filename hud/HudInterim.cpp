// INTERIM: see the header.
#include "hud/HudInterim.h"

#include "game/GameFlowInterim.h"

HudInterimState gHudInterim;

void HudInterim_Reset() { gHudInterim = HudInterimState{}; }
void HudInterim_Note(const std::string& line) {
    if (gHudInterim.calls.size() >= 4096) gHudInterim.calls.erase(gHudInterim.calls.begin());
    gHudInterim.calls.push_back(line);
}

void HudScreenInterim::Show() {
    open = 1;
    HudInterim_Note(std::string(name) + " Show");
}
void HudScreenInterim::Hide() {
    open = 0;
    HudInterim_Note(std::string(name) + " Hide");
}
void HudScreenInterim::Ghost() { HudInterim_Note(std::string(name) + " Ghost"); }
void HudScreenInterim::UnGhost() { HudInterim_Note(std::string(name) + " UnGhost"); }
void HudSpudInterim::ResetScreen() { HudInterim_Note("spud ResetScreen"); }
void HudSpudInterim::ShowSpudHud() { HudInterim_Note("spud ShowSpudHud"); }

void GUI_PostShotUIStart() { HudInterim_Note("GUI_PostShotUIStart"); }
void GUI_PostShotUIFinished() { HudInterim_Note("GUI_PostShotUIFinished"); }
void GUI_StartAwardUI() {
    HudInterim_Note("GUI_StartAwardUI");
    gFlowInterim.awardMessageQueued = gHudInterim.awardQueuedAfterStart;
}
void GUI_ShowPracticeModeIcon(uint8_t show) { HudInterim_Note(show ? "GUI_ShowPracticeModeIcon 1" : "GUI_ShowPracticeModeIcon 0"); }
void GUI_ShowToggleFullScreenUI(uint8_t show) { HudInterim_Note(show ? "GUI_ShowToggleFullScreenUI 1" : "GUI_ShowToggleFullScreenUI 0"); }
void GUI_CaddieTipWindowIsOpen() { HudInterim_Note("GUI_CaddieTipWindowIsOpen"); }
bool ShotClock_IsUsable() { return gHudInterim.shotClockUsable != 0; }
void GUI_OpenPauseMenu() { HudInterim_Note("GUI_OpenPauseMenu"); }
void GUI_SavedGameUIClosed() { HudInterim_Note("GUI_SavedGameUIClosed"); }
void GUI_AdvancePostShotUI(PlayerNumber_t player) { HudInterim_Note("GUI_AdvancePostShotUI " + std::to_string(player)); }
bool GUI_IsReactiveKorvoProofingMessageOpen() { return gIsReactiveKorvoProofingMessageUp != 0; }
