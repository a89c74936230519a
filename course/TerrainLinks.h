// The terrain's links to its neighbours: the round hole's flag position and cup location in the game
// settings, the flag character, and the players' balls.
#pragma once

#include <cstdint>

// The flag position of the round hole being played (a pin placement 0-3): the game data's entry while a
// game manager exists, else the terrain's own value. Setting it writes both.
int32_t Ter_GetRoundFlagPosition();
void Ter_SetRoundFlagPosition(int32_t placement);
// The cup location of the current placement (four floats), published into the game settings.
void Ter_PublishCupLocation(const float* cup);
const float* Ter_GetPublishedCupLocation();

// The flag character's pin display and placement (character/Character.cpp).
bool Character_GetPinDisplay();
void Character_PlaceFlag();

// The sun flare lives in course/SunFlare.h.
#include "course/SunFlare.h"

// What the drop search and the renderer read of a player's records: the ball position, its launch point,
// the shot's start position, the tee position and the course material the ball lies on. With no player
// records (tools and terrain tests without a game) every position is the origin and the material 0.
struct Ter_SPlayerBall {
    float Ball[4];
    float Launch[4];
    float ShotStart[4];
    float Tee[4];
    int32_t iBallMaterial;
};
Ter_SPlayerBall Ter_GetPlayerBall(int32_t player);
