// The ball record's entry points: creating, placing and querying a ball, and the helpers of the physics.
#include <cstring>

#include "core/Misc.h"
#include "course/TerrainGameData.h"
#include "game/GameNeighbours.h"
#include "game/GamePlayer.h"
#include "game/GolferStats.h"
#include "platform/base/Diag.h"
#include "shot/PhysicsInternal.h"
#include "core/GLOBALS.h"

const char* const clubTypes[kNumClubs] = {
    "Driver 8",       "Driver 8.5",     "Driver 9",     "Driver 9.5",          "Driver 10",
    "Driver 10.5",    "3 Wood",         "5 Wood",       "7 Wood",              "1 Iron",
    "2 Iron",         "3 Iron",         "4 Iron",       "5 Iron",              "6 Iron",
    "7 Iron",         "8 Iron",         "9 Iron",       "Pitching Wedge",      "Approach Wedge",
    "53 Gap Wedge",   "Sand Wedge",     "56 Low Bounce Wedge", "58 Lob Wedge", "60 High Lob Wedge",
    "Putter"};

float gLastAcceptableDropLocation[4][4];
float gLastPreferredDropLocation[4][4];

namespace phys {

uint32_t Draw() { return Misc_RandFunc(RANDOM_GAME); }

float DrawUniform() {
    const uint32_t bits = 0x3F800000u | (Draw() & 0x7FFFFFu);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f - 1.0f;
}

// The ball record begins with its position, which travels with the event as its values.
void Event(const PhysicsBall_t* ball, int32_t id, int32_t value) {
    EVENT_Trigger(ball->owner, id, const_cast<float*>(ball->position), value);
}

int32_t LuckStat(const PhysicsBall_t* ball, bool clamp) {
    if (OwnerIndex(ball) < 0) return 0;
    int32_t s = PLR_GetStat(ball->owner, 11, 2);
    if (clamp) s = s < 0 ? 0 : s > 110 ? 110 : s;
    return s;
}

uint32_t ClassOf(const TGD_MaterialInfo* m) { return m ? m->uiLieID.get() : 0; }

TGD_MaterialInfo* CheckSurface(const PhysicsBall_t* ball, TGD_MaterialInfo* m, const char* caller) {
    if (Material_IsGoodSurface(m)) return m;
    if (!IsPreview(ball))
        Diag_Printf("WARNING: %s detected a bad surface at %0.2f,%0.2f,%0.2f\n", caller, double(ball->position[0]),
                    double(ball->position[1]), double(ball->position[2]));
    TGD_MaterialInfo* sub = Material_PhysicsRecord(kMatBadSurface);
    return sub ? sub : Material_PhysicsRecord(-1);
}

void SetDropRecords(const PhysicsBall_t* ball) {
    const int32_t p = OwnerIndex(ball);
    if (p < 0) return;
    Copy3(gLastAcceptableDropLocation[p], ball->position);
    Copy3(gLastPreferredDropLocation[p], ball->position);
}

int32_t NumPlayers() {
    const int32_t n = gg.numberOfPlayers;
    return n < 0 ? 0 : n > 4 ? 4 : n;
}

bool OwnerIsAI(const PhysicsBall_t* ball) { return OwnerIndex(ball) >= 0 && PLR_IsAIPlayer(ball->owner); }

}  // namespace phys

using namespace phys;

int32_t Physics_InitBall(PhysicsBall_t* ball, const float* position, int32_t player, uint8_t isPreview) {
    if (!ball || !position) return 1;
    Copy4(ball->position, position);
    ball->motionState = kBallPlaced;
    ball->lie = kLieNone;
    ball->lieDetail = 0;
    ball->altitude = 0.0f;
    ball->lieModifier = 0.0f;
    ball->currentMaterial = kMatPlaced;
    ball->previousMaterial = kMatPlaced;
    ball->owner = player;
    ball->flags = isPreview ? uint32_t(kBallPreview) : 0u;
    ball->collisionCount = 0;
    ball->groundBounceCount = 0;
    ball->shownSpeed = 0.0f;
    for (int k = 0; k < 4; ++k) ball->spin[k] = ball->velocity[k] = 0.0f;

    const float tee = player >= 0 && player < 4 && GolferStats::GolferUsesTee(player) ? 0.019444444f : 0.0013888889f;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    ball->terrain = tgd;
    if (!tgd) return 1;

    float raised[4];
    Copy4(raised, ball->position);
    raised[1] += kPhysContactRadius + tee;
    float h = Ter_GetSupportingGroundHeight(tgd, raised);
    if (h < kPhysLowGround) {
        h = Ter_GetHighestGroundHeight(tgd, raised);
        if (h < kPhysLowGround) h = raised[1];
    } else if (player >= 0 && player < 4 && gg.placementMode[player] == 3) {
        const float high = Ter_GetHighestGroundHeight(tgd, raised);
        if (high >= kPhysLowGround) h = high;
    }
    ball->groundHeight = h;
    ball->position[1] = h + kPhysContactRadius + tee;
    Copy4(ball->prevPosition, ball->position);
    if (player >= 0 && player < 4) {
        Copy3(gLastAcceptableDropLocation[player], ball->position);
        Copy3(gLastPreferredDropLocation[player], ball->position);
    }
    return 0;
}

uint8_t Physics_SetBallPosition(PhysicsBall_t* ball, const float* position) {
    if (!ball || !position) return 0;
    TGD_TerrainInfo* tgd = ball->terrain.get();
    if (!tgd) return 0;
    const float ground = Ter_GetSupportingGroundHeight(tgd, position);
    if (ground < kPhysLowGround) return 0;
    Copy3(ball->position, position);
    float probe[4];
    Copy4(probe, position);
    probe[1] += 0.055555556f;
    float h = Ter_GetSupportingGroundHeight(tgd, probe);
    if (h < kPhysLowGround) h = Ter_GetCoveringGroundHeight(tgd, probe);
    if (h >= kPhysLowGround) {
        const float rest = h + kPhysContactRadius + kPhysRestLift;
        if (ball->position[1] < rest) ball->position[1] = rest;
    }
    Copy4(ball->prevPosition, ball->position);
    ball->altitude = ball->position[1] - ground;
    ball->motionState = kBallFlying;
    for (int k = 0; k < 4; ++k) ball->velocity[k] = ball->spin[k] = 0.0f;
    ball->shownSpeed = 0.0f;
    ball->collisionCount = 0;
    ball->groundBounceCount = 0;
    ball->flags &= ~(kBallHeld | kBallSandLanding);
    return 1;
}

uint8_t Physics_BallIsStopped(const PhysicsBall_t* ball) {
    const int32_t s = ball->motionState;
    return s == kBallPlaced || s == kBallStopped || s == kBallLost;
}

uint8_t Physics_BallIsSimulating(const PhysicsBall_t* ball) {
    const int32_t s = ball->motionState;
    return s == kBallFlying || s == kBallSlipping || s == kBallRolling;
}
