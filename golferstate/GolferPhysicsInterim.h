// Stand-ins for the ball physics calls that the swing and the replay make while the ball physics is
// built beside them. Each is declared as its own module declares it; the bodies are the least the swing
// needs and are replaced by the real physics.
#pragma once

#include <cstdint>

#include "game/PhysicsBall.h"

using Putter_t = int32_t;
using PhysicsMishitType = int32_t;

// INTERIM: the ball launch is not built here: the call's arguments are kept (tests read them) and the
// ball starts flying with a velocity made from power, aim and face so that equal inputs give equal bytes.
void Physics_ShotImpact(PhysicsBall_t* ball, Club_t club, Putter_t putter, ShotType_t type,
                        float ballInStance, float power, float aimAngle, float* face, float* stroke,
                        PhysicsMishitType mishit, unsigned char flag);
// INTERIM: the distance tables are not built here; the power of a chip is 1.
float Physics_EstimateShotPower(const PhysicsBall_t* ball, float distance, ShotType_t type, Club_t club);
// INTERIM: the taunt manager's counter-spin answers (TauntManager::IsCounterSpinnaEnabled and
// GetCounterSpinnaStrength) are not built here: not enabled, strength 0.5.
bool TauntManager_IsCounterSpinnaEnabled();
float TauntManager_GetCounterSpinnaStrength();
// INTERIM: the wind and course conditions the replay moment records; the physics owns them.
extern int32_t physicsWindDirection;
extern float physicsWindSpeed;
extern float gCurGreenSpeed, gCurFairwaySpeed, gCurRoughLength, gCurSandSpeed;
extern float gCurGreenBounceOffset, gCurFairwayBounceOffset;

// INTERIM: what the last Physics_ShotImpact received.
struct PhysicsInterimImpact {
    int32_t calls;
    Club_t club;
    Putter_t putter;
    ShotType_t type;
    float ballInStance, power, aimAngle;
    float face[4], stroke[4];
    PhysicsMishitType mishit;
    unsigned char flag;
};
extern PhysicsInterimImpact gPhysicsInterimImpact;
