// INTERIM: see the header.
#include "audio/GaudInterim.h"

#include "game/GamePlayer.h"

// Answers two lookups for the game audio: a shot's start position, or the origin without shot
// info, and an item value by player and slot.
GaudInterimState gGaudInterim;



void Gaud_ClubBonePosition(int32_t player, float* out) {
    out[0] = out[1] = out[2] = 0.0f;
    if (const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player))
        for (int k = 0; k < 3; ++k) out[k] = shot->startPosition[k];
}




int32_t Gaud_EquippedItemValue(int32_t player, int32_t slot) {
    if (player < 0 || player > 3 || slot < 45 || slot > 49) return -1;
    // Slot 45 reads column 0 and slot 49 column 4.
    return gGaudInterim.itemValue[player][slot - 45];
}
