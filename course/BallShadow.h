// The ball's shadow quad and the marker of a waiting player's ball on the green.
#pragma once

#include <cstdint>

#include "core/GLOBALS.h"

// Marker colours per player (RGBA).
extern const uint8_t playerColors[4][4];
// Set by BFX_vInitRendering: the next marker empties the marker batch.
extern uint8_t BFXclear;

void BS_vInit();
void BS_vRender(float* ballPos, int32_t player, float groundHeight);
void BS_vClose();
void BFX_vInit();
void BFX_vInitRendering();
void BFX_vRender(float* ballPos, PlayerNumber_t player, float groundHeight);
void BFX_vClose();
