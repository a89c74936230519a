/*
 * Implements the type queries of the quick-play, grudge-match and elimination drivers, which share
 * one helper that forwards the score text to the running game mode. Only elimination has start-up
 * work here: it clears the previous game, then readies its lineups for the first tee.
 */
#include "career/GameModeDriverTraditional.h"

#include "career/GameModeDriverElimination.h"
#include "frontend/FE_Options.h"
#include "createplayer/FEManager.h"
#include "hud/GUI.h"
#include "ui/ZifControllerListener.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "modes/ElimLineupManager.h"

GameModeDriverTraditional traditionalModeDriver;
GameModeDriverVKAGrudgeMatch vkaGrudgeMatchModeDriver;
GameModeDriverElimination eliminationModeDriver;

namespace {

// The game mode's score text; with no game mode the caller's buffer stays as it was.
void ForwardScoreString(char* buffer, int32_t size) {
    GameManager* gm = GameMgr();
    if (GameModeBase* m = gm ? gm->GetGameMode() : nullptr) m->GetCurrentScoreString(buffer, size);
}

}  // namespace

// On a mismatch the output pointer is not written, so callers must test the result or preset the
// pointer to null.
bool GameModeDriverTraditional::QueryInterface(GM_DriverType_t type, void*& out) {
    if (type != GM_DRIVER_QUICKPLAY) return false;
    out = this;
    return true;
}

void GameModeDriverTraditional::GetCurrentScoreString(char* buffer, int32_t size) {
    ForwardScoreString(buffer, size);
}

bool GameModeDriverVKAGrudgeMatch::QueryInterface(GM_DriverType_t type, void*& out) {
    if (type != GM_DRIVER_GRUDGE) return false;
    out = this;
    return true;
}

bool GameModeDriverElimination::QueryInterface(GM_DriverType_t type, void*& out) {
    if (type != GM_DRIVER_ELIMINATION) return false;
    out = this;
    return true;
}

void GameModeDriverElimination::GetCurrentScoreString(char* buffer, int32_t size) {
    ForwardScoreString(buffer, size);
}

void GameModeDriverElimination::StartEvent() {
    GM_ClearDataForNewGame();
    FE_SetController(0, ZifControllerListener::GetActiveController());
    // Needs an existing game manager with game data; neither is tested here.
    GameMgr()->GetGameData()->SetSpecials(0);
    ElimLineupManager* lineups = ElimLineupManager::GetSingletonPtr();
    if (!lineups) return;
    // Clears knock-outs left from an earlier game before the tee-off is prepared. Empty slots are
    // skipped, so they never count as golfers still in.
    for (auto& team : lineups->m_Lineup)
        for (auto& entry : team)
            if (entry.golfer != ElimLineupManager::kEmptySlot) entry.knockedOutHole = ElimLineupManager::kStillIn;
    lineups->PrepareForTeeOff(1);
}
