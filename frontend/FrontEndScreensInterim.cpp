// INTERIM: see the header.
#include "frontend/FrontEndScreensInterim.h"

#include <cstring>

FEScreensInterimState gFEScreensInterim;

namespace {
void Note(const std::string& line) { gFEScreensInterim.calls.push_back(line); }
}  // namespace

void FEScreensInterim_Reset() { gFEScreensInterim = FEScreensInterimState{}; }

bool FEScreensInterim_Called(const char* prefix) {
    for (const std::string& c : gFEScreensInterim.calls)
        if (c.compare(0, std::strlen(prefix), prefix) == 0) return true;
    return false;
}

void FE_ShowLoadProfile(void (*done)(), int32_t player, int32_t flags) {
    gFEScreensInterim.doneCallback = done;
    Note("profile " + std::to_string(player) + " " + std::to_string(flags));
}
void FE_ShowCharacterSelOutOfFlow(int32_t count, int32_t a, void (*done)()) {
    gFEScreensInterim.doneCallback = done;
    Note("charsel " + std::to_string(count) + " " + std::to_string(a));
}
void FE_ShowEliminationTeamSelect(void (*done)()) {
    gFEScreensInterim.doneCallback = done;
    Note("teamselect");
}
void FE_ShowCharSelectNumGolfers(int32_t minimum, int32_t choices) {
    Note("numgolfers " + std::to_string(minimum) + " " + std::to_string(choices));
}
void FE_SetCharSelPlayerCount(int32_t count) { Note("charsel count " + std::to_string(count)); }
void FE_SetCharSelPlayNow(uint8_t on) { Note("charsel playnow " + std::to_string(on)); }
void FE_ShowScreenInterim(const char* name) { Note(std::string("show ") + name); }
void FE_HideScreenInterim(const char* name) { Note(std::string("hide ") + name); }
void FE_ShowFaceMold(int32_t mode) { Note("facemold " + std::to_string(mode)); }
void FE_ShowInTheBag() { Note("inthebag"); }
void FE_SetFaceMoldEntry(const char* what, int32_t value) {
    Note(std::string("facemold ") + what + " " + std::to_string(value));
}

bool FE_BrowsePopupClosed() { return gFEScreensInterim.browsePopupClosed != 0; }
uint8_t gAltProshopEntry = 0;
