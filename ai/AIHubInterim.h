// Stand-ins for what the computer golfer calls in modules that are not built yet: the golfer record's mishit and bling bytes, the
// profile's bling counter and the one-ball mode's fixed circle. Each is
// the least body the search needs to play a shot; tests set the few answers through gAIHubInterim.
#pragma once

#include <cstdint>

#include "game/GamePlayer.h"
#include "shot/Physics.h"
#include "ai/Expert.h"

class AIBrain;
using ShotShape_t = int32_t;

// ---- golfer record, profile, one-ball mode, career driver ----
// INTERIM: the golfer record's mishit kind (0-8), shot-model flag, mishit chance (percent), stat-boost
// level, forced-bling bit, bling-happened byte and two screw-it-up error values; the profile's bling
// byte and counter; the one-ball mode's fixed circle radius and the flag that selects it (which of the
// mode's circle fields the computer golfer reads as these is not settled yet).
struct AIGolferInterim {
    uint8_t mishitKind = 0;
    uint8_t shotModelFlag = 0;
    uint8_t mishitChance = 0;
    int8_t statBoost = 0;
    uint8_t forcedBling = 0;
    uint8_t blingHappened = 0;
    float errors[2] = {};
    uint8_t profileInUse = 0;
    uint8_t profileBling = 0;
    int8_t profileBlingCounter = 8;
};
struct AIHubInterimState {
    AIGolferInterim golfer[4];
    uint8_t oneBallFixedRadius = 0;
    float oneBallRadius = 0.0f;
    uint8_t phantomStop = 0;  // the game record's phantom-stop flag
};
extern AIHubInterimState gAIHubInterim;
// INTERIM: back to the starting answers (tests).
void AIHubInterim_Reset();
// INTERIM: the terrain's second hole index (the hole whose green outlines are loaded) is not kept yet;
// the current hole index stands in.
int32_t AI_InterimTerrainSecondHoleIndex();
