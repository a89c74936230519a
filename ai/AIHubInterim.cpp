// INTERIM: the stand-ins of ai/AIHubInterim.h.
#include "ai/AIHubInterim.h"

#include <cmath>
#include <initializer_list>

#include "course/TerrainGameData.h"
#include "game/GameManager.h"

// Keeps one shared set of answers that a reset returns to its defaults, and reads the current hole
// from the game.
AIHubInterimState gAIHubInterim;

void AIHubInterim_Reset() {
    gAIHubInterim = AIHubInterimState{};
}

int32_t AI_InterimTerrainSecondHoleIndex() {
    return GameMgr()->GetGameData()->GetCurrentHoleIndex();
}
