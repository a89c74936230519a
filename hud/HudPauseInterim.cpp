// INTERIM: see the header.
#include "hud/HudPauseInterim.h"

#include <cstdio>

HudPauseInterimState gHudPauseInterim;

void HudPauseInterim_Reset() { gHudPauseInterim = HudPauseInterimState{}; }

void HudInterim_ShowQueryPopup(const char* question, int32_t count, const char* const* answers,
                               void (*const* callbacks)()) {
    HudPauseInterimState& s = gHudPauseInterim;
    s.question = question != nullptr ? question : "";
    s.answers.clear();
    s.callbacks.clear();
    // Answer i and callback i are stored together so the two lists stay in step; answers past the
    // fourth are dropped.
    for (int32_t i = 0; i < count && i < 4; ++i) {
        s.answers.push_back(answers[i] != nullptr ? answers[i] : "");
        s.callbacks.push_back(callbacks[i]);
    }
    s.queryUp = 1;
    ++s.queryShows;
}
bool HudInterim_QueryPopupUp() { return gHudPauseInterim.queryUp != 0; }
void HudInterim_HideQueryPopup() {
    gHudPauseInterim.queryUp = 0;
    // Counts a hide even when no popup is up; the question, answers and callbacks stay until the
    // next show or reset.
    ++gHudPauseInterim.queryHides;
}
