#include "frontend/GameExits.h"

#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"

bool GM_vGetPlayerShotSetup(PlayerNumber_t player) {
    if (player < 0 || player >= 4) return false;
    const GamePlayer* record = GetGamePlayer(player);
    if (record == nullptr || record->inShotSetupWord != 0) return false;
    switch (static_cast<int32_t>(GOLFERSTATE_GetCurrentState(player))) {
    case 4:
    case 5:
    case 6:
    case 11:
    case 27: return true;
    default: return false;
    }
}
