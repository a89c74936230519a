// What the game modes asked of the earnings interface, in order: payments, wager settlements and
// game-winnings additions, kept by an observer of the real earnings functions.
#pragma once

#include <cstdint>
#include <vector>

#include "career/GameEarnings.h"

struct EarningsLog : EarningsObserver {
    struct Wager {
        int32_t winnerTakesAll;
        int32_t places[4];
    };
    struct Award {
        PlayerNumber_t player;
        int32_t amount;
    };
    std::vector<Wager> wagers;         // GM_Earnings_ProcessGameWager
    std::vector<Award> winnings;       // GM_Earnings_AwardWinnings
    std::vector<Award> bonusWinnings;  // GolferBonus_AddGameWinnings

    void OnAwardWinnings(PlayerNumber_t p, int32_t amount) override { winnings.push_back({p, amount}); }
    void OnProcessGameWager(bool winnerTakesAll, const uint8_t places[4]) override {
        wagers.push_back({winnerTakesAll ? 1 : 0, {places[0], places[1], places[2], places[3]}});
    }
    void OnAddGameWinnings(PlayerNumber_t p, int32_t amount) override { bonusWinnings.push_back({p, amount}); }
};

// The log the modes' tests read; the reset clears it and makes it the observer.
inline EarningsLog gEarningsLog;
inline void EarningsLog_Reset() {
    gEarningsLog.wagers.clear();
    gEarningsLog.winnings.clear();
    gEarningsLog.bonusWinnings.clear();
    gEarningsObserver = &gEarningsLog;
}
