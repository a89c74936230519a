// INTERIM: the stand-ins of ai/AIHubInterim.h.
#include "ai/AIHubInterim.h"

#include <cmath>
#include <initializer_list>

#include "course/TerrainGameData.h"
#include "game/GameManager.h"

AIHubInterimState gAIHubInterim;

void AIHubInterim_Reset() {
    gAIHubInterim = AIHubInterimState{};
}

PlayerNumber_t GameModeOneBall_NextHonors() {
    return gAIHubInterim.oneBallHonours;
}
PlayerNumber_t GameModeOneBall_GetTeamMember(PlayerNumber_t p) {
    return p >= 0 && p < 4 ? gAIHubInterim.oneBallTeamMate[p] : p;
}
void GameModeOneBall_SetUseOneBallAI(uint8_t on) {
    gAIHubInterim.oneBallAI = on;
}
bool GameModeOneBall_UseOneBallAI() {
    return gAIHubInterim.oneBallAI && GameMgr()->DEPRECATED_GetGameModeID() == 17;
}
bool GameModeDriver_CheckCharNodeFlag(uint32_t) {
    return false;
}
void Character_SelectGameClub(PlayerNumber_t, Club_t, int32_t, ShotType_t) {}

int32_t AI_InterimTerrainSecondHoleIndex() {
    return GameMgr()->GetGameData()->GetCurrentHoleIndex();
}
