// Dropping a ball by hand and lifting a ball onto playable ground.
#include "course/TerrainGameData.h"
#include "shot/PhysicsInternal.h"

using namespace phys;

// All checks come before the first write, so a return of 0 leaves the ball as it was, and 1 means
// it has been placed.
uint8_t Physics_DropBall(PhysicsBall_t* ball, const float* point) {
    if (!ball || !point) return 0;
    TGD_TerrainInfo* tgd = ball->terrain.get();
    if (!tgd) return 0;
    float probe[4] = {point[0], point[1] + 0.055555556f, point[2], 1.0f};
    float h = Ter_GetSupportingGroundHeight(tgd, probe);
    // The probe starts 0.0556 above the point. When even that finds no ground beneath it, the
    // point may lie under the surface, so the highest ground there is tried.
    if (h < kPhysLowGround) h = Ter_GetHighestGroundHeight(tgd, probe);
    if (h < kPhysLowGround) return 0;
    float rest[4] = {point[0], h + kPhysContactRadius + kPhysRestLift, point[2], point[3]};
    TGD_MaterialInfo* m = Ter_GetSupportingWorldMaterial(tgd, rest);
    if (!m && MaterialTypes::getNumMaterials() == 0 && Ter_GetSupportingWorldHeight(tgd, rest) >= kPhysLowGround)
        m = Material_PhysicsRecord(-1);
    if (!m) return 0;
    Copy3(ball->position, rest);
    Copy3(ball->prevPosition, rest);
    ball->motionState = kBallPlaced;
    ball->flags &= ~kBallHeld;
    Physics_SetLie(ball, m);
    // This halves the modifier the ball holds once Physics_SetLie has run, so it has to stay after
    // that call.
    ball->lieModifier *= 0.5f;
    if (!IsPreview(ball)) SetDropRecords(ball);
    return 1;
}

void Physics_UpdateNonTeeShotBallHeight(PhysicsBall_t* ball, const float* point) {
    if (!ball || !point) return;
    TGD_TerrainInfo* tgd = ball->terrain.get();
    if (!tgd) return;
    const float probe[4] = {point[0], point[1] + 0.055555556f, point[2], 1.0f};
    TGD_MaterialInfo* m = nullptr;
    const float h = Ter_GetHighestPlayableGroundData(tgd, probe, &m, nullptr);
    // Ground with lie ID 0 is refused and the ball keeps its old height.
    if (h < kPhysLowGround || !m || m->uiLieID.get() == 0) return;
    ball->groundHeight = h;
    // Only the height changes: x and z stay the ball's own, even if the point lies elsewhere.
    ball->position[1] = h + kPhysContactRadius + kPhysRestLift;
}
