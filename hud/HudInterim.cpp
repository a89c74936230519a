// INTERIM: see the header.
#include "hud/HudInterim.h"

#include "hud/GUI.h"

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
