// The quick-play driver (type 3) and the grudge-match driver derived from it (type 1, which nothing
// makes current). Both leave the round to the game mode.
#pragma once

#include "career/GameModeDriver.h"

class GameModeDriverTraditional : public GameModeDriver {
public:
    bool QueryInterface(GM_DriverType_t type, void*& out) override;
    // The game mode's score text; the buffer stays as it was without a game mode.
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    void StartEvent() override {}
    bool ShouldAwardMatchMoney() override { return true; }
};

class GameModeDriverVKAGrudgeMatch : public GameModeDriverTraditional {
public:
    // Answers only to type 1, not to quick play's 3.
    bool QueryInterface(GM_DriverType_t type, void*& out) override;
};

extern GameModeDriverTraditional traditionalModeDriver;
extern GameModeDriverVKAGrudgeMatch vkaGrudgeMatchModeDriver;
