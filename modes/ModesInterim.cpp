// INTERIM: see the header; each body records what it was asked.
#include "modes/ModesInterim.h"

#include <cstring>

#include "core/GLOBALS.h"
#include "game/GameManager.h"

ModesInterimState gModesInterim;

void ModesInterim_Reset() {
    gModesInterim = ModesInterimState{};
}

void GM_Earnings_ProcessGameWager(int32_t teamForm, int32_t place0, int32_t place1, int32_t place2,
                                  int32_t place3) {
    gModesInterim.wagers.push_back({teamForm, {place0, place1, place2, place3}});
}

void GM_Earnings_AwardWinnings(PlayerNumber_t player, int32_t amount, void*, int32_t) {
    gModesInterim.winnings.push_back({player, amount});
}

void GolferBonus_AddGameWinnings(PlayerNumber_t player, int32_t amount) {
    gModesInterim.bonusWinnings.push_back({player, amount});
}

PlayerNumber_t GM_vGetCurrentGolferIndex() {
    return GameMgr()->GetGameData()->GetCurrentGolfer();
}

bool GM_bIsIndexOfCrapGolfer(PlayerNumber_t player) {
    return player >= 0 && player < 4 && gg.golfer[player] >= 61 && gg.golfer[player] <= 64;
}

Dimple::Data::Data()
    : m_id(-1),
      m_isBoss(0),
      m_numOpponents(-1),
      m_opponents{65, 65, 65, 65},
      m_course(0),
      m_gridX(-1),
      m_gridY(-1),
      m_locked(0),
      m_valid(0),
      m_devPoints{},
      m_money(0),
      m_spare(0),
      m_medalThreshold{},
      m_tee(0),
      m_pin(0),
      m_holeSelect(0),
      m_gameMode(0),
      m_ballPosition{0.0f, 0.0f, 0.0f, 1.0f} {
    std::strcpy(m_title, ".");
    std::strcpy(m_description, ".");
    for (auto& text : m_medalText) std::strcpy(text, ".");
}
