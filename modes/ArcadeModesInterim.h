// Stand-ins for the calls that the hoops course, the skills challenge, replay, practice, the tutorial and
// the training event make into subsystems that are not built yet. Each records what it was asked in
// gArcadeInterim, so tests can see what a mode showed, paid or asked for; the few answers the modes
// branch on are fields there that tests set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/IGameData.h"

// INTERIM: what the stand-ins below were asked, and the answers tests set.
struct ArcadeInterimState {
    uint8_t shotFlagWord[4] = {};       // bit 0 of each player's shot flag word
};
extern ArcadeInterimState gArcadeInterim;
// INTERIM: recordings cleared and the answers set back (tests).
void ArcadeInterim_Reset();

// ---- HUD ---------------------------------------------------------------------------------------------------
// The HUD's low-impact strip, which shows the mid-shot hoop points: hud/UILowImpactMessages.h.
#include "hud/UILowImpactMessages.h"
// INTERIM: the shot flag word of the player record is not named; its bit 0 is a field of gArcadeInterim.
uint8_t GM_ShotFlagBit0(PlayerNumber_t player);
// The swing feedback arrow's frame name: hud/GUISwingAnalyzer.h.
#include "hud/GUISwingAnalyzer.h"
// The pause menu's close: hud/GUI.h.
#include "hud/GUI.h"
