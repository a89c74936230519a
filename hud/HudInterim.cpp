// INTERIM: see the header.
#include "hud/HudInterim.h"

#include "hud/GUI.h"

HudInterimState gHudInterim;

void HudInterim_Reset() { gHudInterim = HudInterimState{}; }
void HudInterim_Note(const std::string& line) {
    // The log holds at most 4096 lines: at the cap the oldest goes before the new one is added.
    if (gHudInterim.calls.size() >= 4096) gHudInterim.calls.erase(gHudInterim.calls.begin());
    gHudInterim.calls.push_back(line);
}
