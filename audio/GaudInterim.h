// What the game audio needs of subsystems that are not built yet, each with the least behaviour that lets
// the game audio run. Tests set the fields of gGaudInterim to stand in for those subsystems.
#pragma once

#include <cstdint>
#include <string>

struct GaudInterimState {
    // INTERIM: create-a-player items: none equipped (-1); tests may give a slot's item value.
    int32_t itemValue[4][5] = {
        {-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}};
};
extern GaudInterimState gGaudInterim;

// The suspense meter of a golfer: character/Emotion.h.
#include "character/Emotion.h"
// INTERIM: the club bone of the golfer's skeleton: the golfer's position (the ball's start position).
void Gaud_ClubBonePosition(int32_t player, float* out);
// The game effects (whether a time effect runs and its scale; the heartbeat rumble): hud/GameEffects.h.
#include "hud/GameEffects.h"
// The music banner: frontend/UIChiron.h.
#include "frontend/UIChiron.h"
// INTERIM: the item-specific value of the item equipped in a profile's slot (45..49); -1 when none.
int32_t Gaud_EquippedItemValue(int32_t player, int32_t slot);
