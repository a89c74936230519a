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
    if (this != &gHudInterim.highImpact) return;
    HudHighImpactInterim& h = gHudInterim.highImpact;
    long a, b, c;
    if (h.mode == 0) {
        // The specials count as awards but only the strip takes them: stop once nothing more is taken.
        auto pending = [] {
            int32_t n = 0;
            for (int32_t k : {3, 4, 5, 6, 8, 9, 10, 11, 12, 26, 28, 30}) {
                int32_t* count = nullptr;
                GUI_QueueOfKind(k, &count, nullptr);
                if (count) n += *count;
            }
            return n;
        };
        while (pending() > 0) GUI_GetNextAwardMessage(&h.messageType, &a, &b, &c);
    } else {
        while (GUI_IsEndTurnMessageQueued()) GUI_GetNextEndTurnMessage(&h.messageType, &a, &b, &c);
    }
}
void HudScreenInterim::Hide() {
    open = 0;
    HudInterim_Note(std::string(name) + " Hide");
}
void HudScreenInterim::Ghost() { HudInterim_Note(std::string(name) + " Ghost"); }
void HudScreenInterim::UnGhost() { HudInterim_Note(std::string(name) + " UnGhost"); }
void HudSpudInterim::ResetScreen() { HudInterim_Note("spud ResetScreen"); }
void HudSpudInterim::ShowSpudHud() { HudInterim_Note("spud ShowSpudHud"); }

void UIHighImpactMessages_ShowEndTurnMessages() {
    if (!GUI_IsEndTurnMessageQueued()) return;
    HudHighImpactInterim& h = gHudInterim.highImpact;
    h.mode = 1;
    h.messageState = 0;
    h.vis = 0;
    h.Show();
    h.advanceAllowed = 0;
    h.open = 0;
    GUI_RegisterEndTurnUiHidden();
}

void HudInterim_LowImpactCheck() {
    HudLowImpactInterim& l = gHudInterim.lowImpact;
    int32_t kind;
    long a, b, c;
    while (GUI_IsLowImpactMessageQueued()) {
        GUI_GetNextLowImpactMessage(&kind, &a, &b, &c);
        l.imv = 1;
        if (l.lineCount < 6) ++l.lineCount;
    }
}
