// INTERIM: see the header.
#include "hud/HudPauseInterim.h"

#include <cstdio>

HudPauseInterimState gHudPauseInterim;
UIOptionsResponseInterim gUIOptionsResponseInterim;

void HudPauseInterim_Reset() { gHudPauseInterim = HudPauseInterimState{}; }

void HudInterim_ShowQueryPopup(const char* question, int32_t count, const char* const* answers,
                               void (*const* callbacks)()) {
    HudPauseInterimState& s = gHudPauseInterim;
    s.question = question != nullptr ? question : "";
    s.answers.clear();
    s.callbacks.clear();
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
    ++gHudPauseInterim.queryHides;
}


// Option ids of the rows the pause menu's rules look for: the swing style (33) and the putt meter (74).
const UIOptionRow gIngameOptArray[7] = {
    {33, "UI_SwingStyle", 4, 0, 0, {}, {}, {}, {}}, {74, "UI_PuttMeter", 2, 0, 0, {}, {}, {}, {}},
    {0, "UI_SndFXLvl", 11, 0, 0, {}, {}, {}, {}},   {0, "UI_CmmntryLvl", 11, 0, 0, {}, {}, {}, {}},
    {0, "UI_MscLvl", 11, 0, 0, {}, {}, {}, {}},     {0, "UI_Vbratn", 2, 0, 0, {}, {}, {}, {}},
    {0, "UI_SpeedGolf", 2, 0, 0, {}, {}, {}, {}},
};
const UIOptionRow gIngameOptArrayFrench[6] = {
    {33, "UI_SwingStyle", 4, 0, 0, {}, {}, {}, {}}, {74, "UI_PuttMeter", 2, 0, 0, {}, {}, {}, {}},
    {0, "UI_SndFXLvl", 11, 0, 0, {}, {}, {}, {}},   {0, "UI_MscLvl", 11, 0, 0, {}, {}, {}, {}},
    {0, "UI_Vbratn", 2, 0, 0, {}, {}, {}, {}},      {0, "UI_SpeedGolf", 2, 0, 0, {}, {}, {}, {}},
};
