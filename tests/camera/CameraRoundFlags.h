// The round flags of the game core and the HUD that the cameras read; camera tests clear them around each
// case so a case that sets one leaves no trace.
#pragma once

#include "core/GLOBALS.h"
#include "game/GameFlow.h"
#include "hud/GUI.h"

inline void ClearRoundFlags() {
    gg.replaying = 0;
    GM_SkillZoneTeeFlag() = 0;
    s_eQueueBetweenGameScorecard = 0;
}
