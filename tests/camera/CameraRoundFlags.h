// The round flags of the game core and the HUD, and the golfers' states, that the cameras read; camera tests clear them around each
// case so a case that sets one leaves no trace.
#pragma once

#include "core/GLOBALS.h"
#include "game/GameFlow.h"
#include "golferstate/GolferState.h"
#include "hud/GUI.h"

inline void ClearRoundFlags() {
    gg.replaying = 0;
    GM_SkillZoneTeeFlag() = 0;
    s_eQueueBetweenGameScorecard = 0;
    for (GolferStateStack& s : GolferStateMachine) s.top = -1;
}

// Puts the player's golfer in a state without running the state's entry (the cameras only read it).
inline void SetGolferStateForCameras(PlayerNumber_t player, GolferState state) {
    GolferStateMachine[player].slots[0] = state;
    GolferStateMachine[player].top = 0;
}
