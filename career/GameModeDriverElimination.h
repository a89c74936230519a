// The elimination driver (type 6): seats the first match from the two team lineups.
#pragma once

#include "career/GameModeDriver.h"

class GameModeDriverElimination : public GameModeDriver {
public:
    bool QueryInterface(GM_DriverType_t type, void*& out) override;
    // The game mode's score text; the buffer stays as it was without a game mode.
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    // Clears the game, gives player 0 the active controller, turns specials off, marks every seated
    // golfer of both lineups not yet played and seats the first match.
    void StartEvent() override;
};

extern GameModeDriverElimination eliminationModeDriver;
