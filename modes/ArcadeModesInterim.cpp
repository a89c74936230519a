// INTERIM: see the header; each body records what it was asked.
#include "modes/ArcadeModesInterim.h"

ArcadeInterimState gArcadeInterim;

void ArcadeInterim_Reset() {
    gArcadeInterim = ArcadeInterimState{};
}


uint8_t GM_ShotFlagBit0(PlayerNumber_t player) {
    return player >= 0 && player < 4 ? gArcadeInterim.shotFlagWord[player] & 1 : 0;
}
