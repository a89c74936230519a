// INTERIM: see the header; each body records what it was asked.
#include "modes/ModesInterim.h"

#include <cstdio>
#include <cstring>

#include "core/GLOBALS.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "modes/StrokeRules.h"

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

// ---- match-like modes ------------------------------------------------------------------------------------


MatchInterimState gMatchInterim;
uint8_t s_bGameAnalysis_FakingHoleOut = 0;

void GameEffects_ScriptedTorrexTrigger(PlayerNumber_t, int32_t kind) {
    if (kind >= 0 && kind < 32) gMatchInterim.torrexTriggerMask |= 1u << kind;
    ++gMatchInterim.torrexTriggers;
}

uint32_t GameEffects_TorrexTriggerMask() {
    return gMatchInterim.torrexTriggerMask;
}

void GM_vGetPlayerName(PlayerNumber_t player, char* name, int32_t size) {
    if (name && size > 0) std::snprintf(name, static_cast<size_t>(size), "Player %d", static_cast<int>(player));
}

