// Stand-ins for the calls the game modes make into subsystems that are not built yet: the earnings
// services, the golfer-bonus record's winnings total, the HUD's current-golfer answer, the created-golfer
// test and the star-challenge event record. Each records what it was asked in gModesInterim, so tests can
// see what a mode paid and set.
//
// The confidence record is the game core's stand-in
// (game/GameCoreInterim.h): the modes use it, and tests read the record.
#pragma once

#include <cstdint>
#include <vector>

#include "game/GameCoreInterim.h"
#include "game/IGameData.h"

// INTERIM: what the stand-ins below were asked, in order.
struct ModesInterimState {
    struct Wager {
        int32_t teamForm;
        int32_t places[4];
    };
    struct Award {
        PlayerNumber_t player;
        int32_t amount;
    };
    std::vector<Wager> wagers;         // GM_Earnings_ProcessGameWager
    std::vector<Award> winnings;       // GM_Earnings_AwardWinnings
    std::vector<Award> bonusWinnings;  // GolferBonus_AddGameWinnings
};
extern ModesInterimState gModesInterim;
// INTERIM: recordings cleared (tests).
void ModesInterim_Reset();

// ---- earnings (career) ----------------------------------------------------------------------------------
// INTERIM: the earnings services are not built. Settling a wager by finishing places (1 first, 0 for an
// absent player; teamForm splits the pot between two sides) and paying a player are only recorded.
void GM_Earnings_ProcessGameWager(int32_t teamForm, int32_t place0, int32_t place1, int32_t place2,
                                  int32_t place3);
void GM_Earnings_AwardWinnings(PlayerNumber_t player, int32_t amount, void* tracking, int32_t flag);
// INTERIM: the golfer-bonus record has no layout yet; money a mode adds to the player's game-winnings
// total is only recorded.
void GolferBonus_AddGameWinnings(PlayerNumber_t player, int32_t amount);

// ---- HUD and created golfers ------------------------------------------------------------------------------
// INTERIM: the HUD is not built; the player whose turn it is is the current golfer of the game settings.
PlayerNumber_t GM_vGetCurrentGolferIndex();
// INTERIM: the create-a-player data is not built; a created golfer is roster golfer 61-64.
bool GM_bIsIndexOfCrapGolfer(PlayerNumber_t player);

// ---- the star-challenge event record ------------------------------------------------------------------
// INTERIM: the star-challenge map is not built; only the event record's fields, in order, with the
// values its constructor gives. The modes read the three medal thresholds (bronze, silver, gold) and the
// contests' ball position.
namespace Dimple {
struct Data {
    Data();
    int32_t m_id;
    uint8_t m_isBoss;
    int32_t m_numOpponents;
    int32_t m_opponents[4];
    int32_t m_course;
    int32_t m_gridX, m_gridY;
    uint8_t m_locked;
    uint8_t m_valid;
    int32_t m_devPoints[6];
    int32_t m_money;
    int32_t m_spare;
    int32_t m_medalThreshold[3];
    int32_t m_tee;
    int32_t m_pin;
    int32_t m_holeSelect;
    int32_t m_gameMode;
    char m_title[24];
    char m_description[24];
    char m_medalText[3][24];
    // Where the shot contests place the ball (yards; w 1).
    float m_ballPosition[4];
};
}  // namespace Dimple
