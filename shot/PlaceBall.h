// Placing the ball by hand: the drop target a player steers over the allowed area (the hole's
// ball-placement outline, or the in-bounds area), the test of a legal drop point, and the target marker.
#pragma once

#include <cstdint>

#include "game/IGameData.h"

struct TNetwork;

extern TNetwork* pbGuideNetPtr;
extern const void* pbGuideList[];  // one entry per node: the node
extern int32_t pbGuideCount;
constexpr int32_t kMaxGuideNodes = 256;

// One marker record per player (the drop and aim targets' bobbing square).
struct BallTargetMarker {
    float bobStep, bobOffset, f2, f3;
    int32_t i4;
    float heightOffset, bobLimit, halfSize;
    uint8_t zoomed;
};
struct BallTargetMgr {
    BallTargetMarker marker[4];
};
extern BallTargetMgr ballTargetMgr;
// Resets a player's marker record to its starting values (the zoom flag stays).
void PlaceBall_ResetMarker(PlayerNumber_t player);

void PlaceBall_NetworkLoadCallback(TNetwork* net);
void PlaceBall_ResetPBNetwork();
TNetwork* PlaceBall_GetPlaceBallNetwork();
// In the placement outline (or, outside it, in bounds when out-of-bounds networks exist); without an
// outline, in bounds.
uint8_t PlaceBall_CheckInBounds(float* point);
uint8_t PlaceBall_IsValidDropLocation(float* point);
void PlaceBall_SetupTarget(PlayerNumber_t player);
// One frame of steering; 1 when the target could move, 0 when it was blocked.
uint8_t PlaceBall_UpdateMomentums(PlayerNumber_t player, float speed);
void PlaceBall_MoveRight(PlayerNumber_t player);
void PlaceBall_MoveLeft(PlayerNumber_t player);
void PlaceBall_MoveBack(PlayerNumber_t player);
void PlaceBall_MoveForward(PlayerNumber_t player);
void PlaceBall_SetDrawTargetOn(PlayerNumber_t player, uint8_t on);
void PlaceBall_RenderBallTarget(PlayerNumber_t player);

// Stops the placement target: its side, forward and turn momentums and its heading back to 0.
void PlaceBall_ClearMomentums(PlayerNumber_t player);
