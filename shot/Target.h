// The aim target: its marker records, the turn and distance moves with momentum, and its drawing.
#pragma once

#include <cstdint>

#include "game/IGameData.h"

// Registers the ball-placement network (type 3), forgets any placement network and resets the four
// marker records and draw flags.
void TARGET_Init();
void TARGET_SetupTarget(PlayerNumber_t player);
void Target_RotateRight(PlayerNumber_t player);
void Target_RotateLeft(PlayerNumber_t player);
void Target_MoveForward(PlayerNumber_t player);
void Target_MoveBack(PlayerNumber_t player);
// One frame of aiming: the turn and forward momentums fade and move the target around the ball and
// along the aim (within the shortest and longest allowed distances); a moved distance chooses the club
// (when chooseClub is set), the putter and the strength again. True when the target moved.
bool TARGET_UpdateMomentums(PlayerNumber_t player, uint8_t chooseClub);
void TARGET_RenderMarker(int32_t player);
void TARGET_RenderBallTarget(PlayerNumber_t player);

