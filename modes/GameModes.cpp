/*
 * Keeps a request flag that is cleared whenever it is read.
 */
#include "modes/GameModes.h"

uint8_t gForceOneBall = 0;

bool getForceOneBallMode() {
    const bool on = gForceOneBall != 0;
    gForceOneBall = 0;
    return on;
}
