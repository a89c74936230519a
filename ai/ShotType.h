// Shot-type cycling: a human player steps through the kinds of shot the ball's situation allows. The
// default orders are pure; GetShotType applies the next or previous kind (or the one the game mode
// forces), switches to the club remembered for it, re-aims, re-chooses the power and tells the HUD.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;
using ShotType_t = int32_t;

// The game mode's interface 35 (the training event): its current training record's kind is the forced
// shot type (6, a hole event: none forced).
constexpr int32_t kForcedShotTypeInterface = 35;

ShotType_t PrevDefaultShotType(ShotType_t type, PlayerNumber_t player);
ShotType_t NextDefaultShotType(ShotType_t type, PlayerNumber_t player);
void GetShotType(PlayerNumber_t player, bool previous);
