// INTERIM: see the header.
#include "golferstate/GolferPhysicsInterim.h"

#include <cmath>

// Answers a few ball-physics calls with fixed or simply computed values. Physics_ShotImpact copies
// its arguments into one global record, overwriting those of the previous shot, and sets the ball
// flying; the other functions return constants.
PhysicsInterimImpact gPhysicsInterimImpact;
int32_t physicsWindDirection = 0;
float physicsWindSpeed = 0.0f;
float gCurGreenSpeed = 0.0f, gCurFairwaySpeed = 0.0f, gCurRoughLength = 0.0f, gCurSandSpeed = 0.0f;
float gCurGreenBounceOffset = 0.0f, gCurFairwayBounceOffset = 0.0f;

void Physics_ShotImpact(PhysicsBall_t* ball, Club_t club, Putter_t putter, ShotType_t type,
                        float ballInStance, float power, float aimAngle, float* face, float* stroke,
                        PhysicsMishitType mishit, unsigned char flag) {
    PhysicsInterimImpact& r = gPhysicsInterimImpact;
    ++r.calls;
    r.club = club;
    r.putter = putter;
    r.type = type;
    r.ballInStance = ballInStance;
    r.power = power;
    r.aimAngle = aimAngle;
    // Both arrays are read unconditionally, so a caller must pass four floats in each, although
    // only face[0] affects the launch.
    for (int i = 0; i < 4; ++i) {
        r.face[i] = face[i];
        r.stroke[i] = stroke[i];
    }
    r.mishit = mishit;
    r.flag = flag;
    // With power 0.5, aim 0 and face[0] 1, speed is 30 and the velocity becomes (3, 9, 30, 0).
    const float speed = 60.0f * power;
    ball->velocity[0] = speed * (std::sin(aimAngle) + 0.1f * face[0]);
    ball->velocity[1] = speed * 0.3f;
    ball->velocity[2] = speed * std::cos(aimAngle);
    ball->velocity[3] = 0.0f;
    ball->motionState = kBallFlying;
}
float Physics_EstimateShotPower(const PhysicsBall_t*, float, ShotType_t, Club_t) {
    return 1.0f;
}
bool TauntManager_IsCounterSpinnaEnabled() {
    return false;
}
float TauntManager_GetCounterSpinnaStrength() {
    return 0.5f;
}
