// The terrain's links to its neighbours: the round hole's flag position and cup location in the game
// settings, the flag character, and the stand-in for the shot records that tests and tools set directly.
#pragma once

#include <cstdint>

// The flag position of the round hole being played (a pin placement 0-3): the game data's entry while a
// game manager exists, else the terrain's own value. Setting it writes both.
int32_t Ter_InterimGetFlagPosition();
void Ter_InterimSetFlagPosition(int32_t placement);
// The cup location of the current placement (four floats), published into the game settings.
void Ter_InterimSetCupLocation(const float* cup);
const float* Ter_InterimGetCupLocation();

// The flag character's pin display and placement (character/Character.cpp).
bool Character_GetPinDisplay();
void Character_PlaceFlag();

// The sun flare lives in course/SunFlare.h.
#include "course/SunFlare.h"

// INTERIM: what the drop search reads of a player's shot record and player record (the game core's
// records are not reachable from here yet): ball position, launch point, shot start, tee position and the
// course material index the ball lies on (-1 none).
struct Ter_SInterimShot {
    float Ball[4];
    float Launch[4];
    float ShotStart[4];
    float Tee[4];
    int32_t iBallMaterial;
};
extern Ter_SInterimShot Ter_gInterimShots[4];

