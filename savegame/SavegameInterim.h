// Stand-ins of the save code for parts of the game that are not built yet.
#pragma once

#include <cstdint>

// The replay moment that the shot replay captures and plays back (8,488 bytes, stored as they are).
// INTERIM: the shot replay is not built; the moment is held as its bytes.
struct REPLAY_MOMENT_t {
    uint8_t bytes[8488];
};
extern REPLAY_MOMENT_t currentReplayMoment;
