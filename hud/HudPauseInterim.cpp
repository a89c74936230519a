// INTERIM: see the header.
#include "hud/HudPauseInterim.h"

#include <cstdio>

HudPauseInterimState gHudPauseInterim;
UIOptionsResponseInterim gUIOptionsResponseInterim;

void HudPauseInterim_Reset() { gHudPauseInterim = HudPauseInterimState{}; }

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
