// Ball flight, roll and stopping: the fixed steps of a moving ball, the motion models of flight (wind,
// drag, lift), slipping (with the cup magnet) and rolling (slope, side-slope turn, resistance), height
// fixing, the stall rule, and how a ball stops, is holed or is lost.
#include <cmath>

#include "core/GLOBALS.h"
#include "course/TerrainGameData.h"
#include "game/GameFlow.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "golferstate/Replay.h"
#include "shot/PhysicsInternal.h"
#include "course/PsBallFx.h"
#include "shot/Wind.h"

using namespace phys;

// Set once the two heights below have been stored by Physics_GetBallAltitude or
// Physics_GetSurfaceInfo, and cleared at the start of each quick step. Physics_FixBallHeight
// writes the heights without setting it.
uint8_t gGotEnclosingGroundInfoThisFrame = 0;
float gSupportingGroundHeight = 0.0f;
float gCoveringGroundHeight = 0.0f;
uint8_t sMinFloorOn = 0;
float sMinFloorHeight = -70.0f;
// The Reynolds numbers must rise from row to row, because DragCoefficient takes the first row
// above its input and divides by the gap to the row before.
const PhysicsCdEntry s_CdTable[s_CdTableSize] = {
    {0.0f, 0.47f}, {40000.0f, 0.47f}, {50000.0f, 0.30f}, {60000.0f, 0.25f}, {300000.0f, 0.28f}};

namespace {
// Height of a resting ball's position above the ground under it.
constexpr float kRestOffset = kPhysContactRadius + kPhysRestLift;
constexpr float kAirK = 0.00047456869f;
// Speed here is in inches per sixtieth of a second: 9 gives a Reynolds number of about 40004, just
// where the drag table starts to fall.
constexpr float kReynoldsPerSpeed = 4444.8428f;

TGD_TerrainInfo* Tgd(const PhysicsBall_t* ball) { return ball->terrain.get(); }

// The record of the ball's current material for the physics (109 when the index is not valid).
TGD_MaterialInfo* CurrentRecord(PhysicsBall_t* ball) {
    // The invalid index is replaced in the ball itself, so later readers see the substitute too.
    if (!MaterialTypes::getMaterial(ball->currentMaterial)) ball->currentMaterial = kMatNoGround;
    TGD_MaterialInfo* m = Material_PhysicsRecord(ball->currentMaterial);
    return m ? m : Material_PhysicsRecord(kMatBadSurface);
}

// Rotates v about the unit axis by the angle (right-hand rule).
void Rotate(float* v, const float* axis, float angle) {
    // The cross and dot products are taken from the old v before the loop overwrites it. The axis
    // must have unit length, otherwise the result is also stretched.
    const float c = std::cos(angle), s = std::sin(angle);
    float cr[3];
    Cross3(cr, axis, v);
    const float d = Dot3(axis, v);
    for (int k = 0; k < 3; ++k) v[k] = v[k] * c + cr[k] * s + axis[k] * d * (1.0f - c);
}

// Interpolates linearly between neighbouring rows: 45000 lies halfway between 0.47 and 0.30 and
// gives 0.385. Past the last row its value, 0.28, is kept.
float DragCoefficient(float re) {
    float cd = s_CdTable[s_CdTableSize - 1].cd;
    for (int i = 1; i < s_CdTableSize; ++i) {
        if (re < s_CdTable[i].reynolds) {
            const PhysicsCdEntry& a = s_CdTable[i - 1];
            const PhysicsCdEntry& b = s_CdTable[i];
            cd = a.cd + (re - a.reynolds) / (b.reynolds - a.reynolds) * (b.cd - a.cd);
            break;
        }
    }
    return cd;
}

// The taunt wind pair acting on this step.
void TauntWind(const PhysicsBall_t* ball, float& tx, float& tz) {
    tx = tz = 0.0f;
    // A replay reads the pair its moment recorded for this frame (0 past the recorded frames).
    if (REPLAY_PlayTauntWind(&tx, &tz)) return;
    if (!TauntManager::IsWindEnabled()) return;
    (void)ball;
    // Each controller counts once, so players sharing one do not add their wind twice. Controller
    // numbers outside 0 to 15 are not tracked.
    bool used[16] = {};
    const PlayerNumber_t golfer = GameMgr()->GetGameData()->GetCurrentGolfer();
    auto mark = [&](PlayerNumber_t p) {
        const int32_t c = GetGamePlayerCoreShotInfo(p)->controller;
        if (c >= 0 && c < 16) used[c] = true;
    };
    auto isUsed = [&](PlayerNumber_t p) {
        const int32_t c = GetGamePlayerCoreShotInfo(p)->controller;
        return c >= 0 && c < 16 && used[c];
    };
    // Marking the current golfer's controller first keeps the golfer, and anyone sharing that
    // controller, from adding wind to the shot.
    if (golfer >= 0 && golfer < 4) mark(golfer);
    for (PlayerNumber_t p = 0; p < NumPlayers(); ++p) {
        if (!PLR_IsLocalHumanPlayer(p) || isUsed(p)) continue;
        tx += GetGamePlayer(p)->tauntWind[0];
        tz += GetGamePlayer(p)->tauntWind[1];
        mark(p);
    }
    // Too strong a sum is shortened but keeps its direction: (3, 4) with a cap of 2.5 becomes
    // (1.5, 2).
    const float len = std::sqrt(tx * tx + tz * tz), cap = TauntManager::GetMaxWindStrength();
    if (len > cap && len > 0.0f) {
        tx *= cap / len;
        tz *= cap / len;
    }
    // A recording moment keeps the pair for its frame; past its last frame the pair is not applied.
    if (!REPLAY_RecordTauntWind(tx, tz)) tx = tz = 0.0f;
}

// The supporting material under a point, or the built-in record while no list is loaded and the ground
// exists.
TGD_MaterialInfo* WorldMaterial(PhysicsBall_t* ball) {
    TGD_TerrainInfo* tgd = Tgd(ball);
    if (!tgd) return nullptr;
    TGD_MaterialInfo* m = Ter_GetSupportingWorldMaterial(tgd, ball->position);
    if (!m && MaterialTypes::getNumMaterials() == 0 && Ter_GetSupportingWorldHeight(tgd, ball->position) >= kPhysLowGround)
        m = Material_PhysicsRecord(-1);
    return m;
}

}  // namespace

void Physics_GetCupPosition(float* out) {
    GameModeBase* mode = GameMgr()->GetGameMode();
    int32_t flag = mode ? mode->CurrentHoleFlagIndex() : 0;
    // Without a game mode, or with an index outside 0 to 3, the cup of flag 0 is used.
    if (flag < 0 || flag > 3) flag = 0;
    Copy4(out, Ter_GetCupLocation(flag));
}

// ---- losing, holing, stopping -----------------------------------------------------------------------------

void Physics_ForceBallInHole(PhysicsBall_t* ball) {
    float cup[4];
    Physics_GetCupPosition(cup);
    // In inches, the ball sits half an inch off the cup position in x and z and three inches below
    // it.
    Set3(ball->position, cup[0] + 1.0f / 72.0f, cup[1] - 1.0f / 12.0f, cup[2] + 1.0f / 72.0f);
    // The held flag must be set before the stop, since it is what makes Physics_StopBall take its
    // in-cup branch instead of looking for ground.
    ball->flags |= kBallHeld;
    Physics_StopBall(ball);
}

void Physics_OutOfBounds(PhysicsBall_t* ball, uint8_t report) {
    // A ball bound for the cup, or already on cup material, is holed rather than lost, and the
    // report argument then plays no part.
    if ((ball->flags & kBallBoundForCup) || ball->currentMaterial == kMatCup1 || ball->currentMaterial == kMatCup0) {
        Physics_ForceBallInHole(ball);
        return;
    }
    ball->motionState = kBallLost;
    ball->lie = kLieOutOfBounds;
    if (!IsPreview(ball) && report) Event(ball, 35, 1);  // OutOfBounds
}

// A held ball is recorded as in the cup. Any other ball is first set on the ground and takes its
// lie from the material there; if none is found it goes to Physics_OutOfBounds.
void Physics_StopBall(PhysicsBall_t* ball) {
    if (ball->flags & kBallHeld) {
        ball->motionState = kBallStopped;
        ball->lie = kLieInCup;
        ball->lieDetail = 0;
        if (!IsPreview(ball)) {
            Event(ball, 34, 1);  // InHole
            Event(ball, 33, 1);  // BallStop
        }
        return;
    }
    // The height is fixed before the material lookup because the lookup uses the ball's position.
    // With collisions off, this call cannot send the ball back into flight.
    Physics_FixBallHeight(ball, 0.0f, 1);
    TGD_MaterialInfo* m = WorldMaterial(ball);
    if (!m) {
        Physics_OutOfBounds(ball, 1);
        return;
    }
    m = CheckSurface(ball, m, "Physics_StopBall");
    ball->motionState = kBallStopped;
    Physics_SetLie(ball, m);
    if (!IsPreview(ball)) Event(ball, 33, 1);  // BallStop
}

// ---- the step ----------------------------------------------------------------------------------------------

uint8_t Physics_Simulate(PhysicsBall_t* ball, int32_t ticks) {
    // The result is 1 only if the ball had stopped before the call. The step that brings it to
    // rest still returns 0, and the next call reports the stop. Fewer than 20 ticks do nothing.
    if (!ball || ticks < 20) return 0;
    if (Physics_BallIsStopped(ball)) return 1;
    ball->stepCount += 1;
    // Twenty ticks make a step of 1.0, which is a sixtieth of a second; 30 ticks make 1.5.
    Physics_QuickSimulate(ball, float(ticks) / 20.0f);
    if (!IsPreview(ball)) {
        // Only a real ball with an owner updates the remembered drop places, so previews cannot
        // move them.
        if (TGD_TerrainInfo* tgd = Tgd(ball); tgd && OwnerIndex(ball) >= 0) {
            uint8_t acceptable = 0, preferred = 0;
            Ter_CheckForDropLocation(tgd, ball->position, Ter_IsValidDropSurface(ball->currentMaterial) ? 1 : 0,
                                     &acceptable, &preferred, nullptr);
            if (acceptable) Copy3(gLastAcceptableDropLocation[ball->owner], ball->position);
            if (preferred) Copy3(gLastPreferredDropLocation[ball->owner], ball->position);
        }
        if (BallTraceLine* trace = BallTraceLine::GetSingletonPtr()) trace->AddTracePoint(ball);
    }
    return 0;
}

namespace {
bool BallFinite(const PhysicsBall_t* b) { return Finite3(b->position) && Finite3(b->velocity) && Finite3(b->spin); }

// A step that produced no finite ball puts it back where the step began and stops it there.
void Recover(PhysicsBall_t* ball, const float* before) {
    // If the starting point is itself not finite, the launch point is used instead.
    Copy4(ball->position, Finite3(before) ? before : ball->launchPoint);
    Copy4(ball->prevPosition, ball->position);
    for (int k = 0; k < 4; ++k) ball->velocity[k] = ball->spin[k] = 0.0f;
    // Physics_FixBallHeight ignores a flying ball, so the state is set to rolling first to let the
    // stop put the ball on the ground.
    ball->motionState = kBallRolling;
    Physics_StopBall(ball);
}
}  // namespace

// One step: the motion model for the current state changes the velocity, the ball moves, and then
// collisions or the height fix correct the position. Stall check, shown speed, altitude and
// closest distance follow from the corrected state.
void Physics_QuickSimulate(PhysicsBall_t* ball, float dt) {
    float before[4];
    Copy4(before, ball->position);
    gGotEnclosingGroundInfoThisFrame = 0;
    const int32_t state = ball->motionState;
    if (state == kBallFlying || state == kBallSlipping || state == kBallRolling) {
        if (state == kBallFlying)
            Physics_BallFlying(ball, dt);
        else if (state == kBallSlipping)
            Physics_BallRollingandSlipping(ball, dt);
        else
            Physics_BallRolling(ball, dt);
        // Keeps the point before the move; Physics_GetSurfaceInfo returns a ball to it when it
        // ends up too deep under the ground.
        Copy3(ball->prevPosition, ball->position);
        // The position is in yards and the velocity in inches per unit of dt, hence the 36: a
        // velocity of 18 over a dt of 1 moves the ball half a yard.
        for (int k = 0; k < 3; ++k) ball->position[k] += ball->velocity[k] * dt / 36.0f;
        if (!BallFinite(ball)) {
            Recover(ball, before);
        } else if (ball->motionState != kBallStopped && ball->motionState != kBallLost) {
            if (!(ball->flags & kBallHeld)) {
                // The state is read again here because the motion model may have changed it, for
                // instance from slipping to rolling.
                if (ball->motionState == kBallFlying)
                    Physics_CheckTerrainCollisions(ball, dt);
                else
                    Physics_FixBallHeight(ball, dt, 0);
                Physics_CheckActorCollisions(ball, dt);
            }
            if (!BallFinite(ball)) {
                Recover(ball, before);
            } else {
                // The timer runs in seconds. After more than four, the ball's distance from the
                // launch point is compared with the last reference: a change from 50.00 to 50.05
                // yards is under four inches and stops the ball, while 50.20 becomes the new
                // reference and restarts the timer.
                ball->stallTimer += dt / 60.0f;
                if (ball->stallTimer > 4.0f) {
                    const float d = Dist3(ball->launchPoint, ball->position);
                    if (std::fabs(d - ball->stallReference) < 1.0f / 9.0f) {
                        Physics_StopBall(ball);
                    } else {
                        ball->stallReference = d;
                        ball->stallTimer = 0.0f;
                    }
                }
            }
        }
    }
    gGotEnclosingGroundInfoThisFrame = 0;
    if ((ball->flags & kBallHeld) || ball->motionState == kBallStopped || ball->motionState == kBallLost) {
        ball->shownSpeed = 0.0f;
        return;
    }
    ball->shownSpeed = 60.0f * Len3(ball->velocity) / 36.0f;
    // This is more than a query: for a flying ball it also updates material and ground height, and
    // may lift the ball or declare it lost. The altitude stored here scales the wind in the next
    // flight step.
    ball->altitude = Physics_GetBallAltitude(ball);
    float cup[4];
    Physics_GetCupPosition(cup);
    const float d = Dist3(ball->position, cup);
    if (d < ball->closestToCup) ball->closestToCup = d;
}

void Physics_TimedSimulation(PhysicsBall_t* ball, float seconds, float step) {
    Physics_TimedSimulation_local(ball, seconds, step);
}

// Advances the given ball itself, flagged as a preview so that the steps report no events as a
// real shot. At least one step runs, even for zero seconds. A step that is zero, negative or not a
// number is refused, as the countdown would not end.
void Physics_TimedSimulation_local(PhysicsBall_t* ball, float seconds, float step) {
    if (!ball || !(step > 0.0f)) return;
    const uint32_t wasPreview = ball->flags & kBallPreview;
    ball->flags |= kBallPreview;
    // One second is 60 units of dt, so one second with a step of 2 takes up to 30 steps.
    float remaining = seconds * 60.0f;
    do {
        Physics_QuickSimulate(ball, step);
        remaining -= step;
    } while (remaining > 0.0f && Physics_BallIsSimulating(ball));
    // Only the preview bit goes back to its old value; other flags raised during the run stay.
    ball->flags = (ball->flags & ~kBallPreview) | wasPreview;
}

// ---- the motion models -------------------------------------------------------------------------------------

void Physics_BallFlying(PhysicsBall_t* ball, float dt) {
    float w[3] = {0.0f, 0.0f, 0.0f};
    if (!(ball->flags & kBallNoWind)) {
        // A direction outside 0 to 7 falls back to row 0, which keeps the table index in range.
        const float* dir = physicsWindTable[physicsWindDirection >= 0 && physicsWindDirection < 8 ? physicsWindDirection : 0];
        Set3(w, dir[0] * physicsWindSpeed, dir[1] * physicsWindSpeed, dir[2] * physicsWindSpeed);
    }
    // Each component is limited on its own, before the height scaling, so the whole vector can
    // still be longer than 15. The taunt wind is added later and is not limited here.
    if (OwnerIsAI(ball))
        for (float& c : w) c = c < -15.0f ? -15.0f : c > 15.0f ? 15.0f : c;
    // Wind fades towards the ground: a quarter at altitude 0, 0.625 at 4.17 and full strength from
    // 8.33 up. The altitude is the one left by the previous step.
    if (ball->altitude < 8.3333333f) {
        const float s = 0.25f + 0.75f * std::fmax(ball->altitude, 0.0f) / 8.3333333f;
        for (float& c : w) c *= s;
    }
    float a[3];
    // From here on, a is the ball's velocity relative to the air, on which drag and lift depend.
    for (int k = 0; k < 3; ++k) a[k] = ball->velocity[k] - 0.190666676f * w[k];
    float tx, tz;
    TauntWind(ball, tx, tz);
    if (tx != 0.0f || tz != 0.0f) {
        // The taunt pair turns and scales the air velocity, not the ball's own. The new x is used
        // in the z line: (0, 0, 10) with tx 0.1 and tz 0 gives x 1 and z 9.9.
        const float ax = a[0] + a[0] * tz + a[2] * tx;
        a[2] = a[2] + a[2] * tz - ax * tx;
        a[0] = ax;
    }

    const float V = Len3(a);
    const float omega = Len3(ball->spin);
    const float cd = DragCoefficient(kReynoldsPerSpeed * V);
    float acc[3] = {0.0f, 0.0f, 0.0f};
    float S = 0.0f;
    // With no air speed, drag and lift are skipped, which also avoids dividing by V; gravity still
    // acts.
    if (V > 0.0f) {
        for (int k = 0; k < 3; ++k) acc[k] = -kAirK * cd * V * a[k];
        // Ratio of the ball's surface speed from spin to its air speed, capped at 0.5. Both the
        // lift and the loss of spin use it.
        S = std::fmin(0.5f, kPhysBallRadius * omega / V);
        if (omega != 0.0f) {
            float us[3] = {ball->spin[0], ball->spin[1], ball->spin[2]};
            float ua[3] = {a[0], a[1], a[2]};
            Normalise3(us);
            Normalise3(ua);
            float dir[3];
            // Lift acts along spin cross air velocity: flying along +x with spin about +z pushes
            // the ball up. Spin along the line of flight gives none, as the cross product
            // vanishes.
            Cross3(dir, us, ua);
            const float l = V * V * kAirK * 0.5f * std::pow(S, 0.6f);
            for (int k = 0; k < 3; ++k) acc[k] += l * dir[k];
        }
    }
    acc[1] -= kPhysGravity;
    for (int k = 0; k < 3; ++k) ball->velocity[k] += acc[k] * dt;
    const float vy = ball->velocity[1];
    // Subtracting dt times the acceleration recovers the vertical speed before this step, so the
    // event fires on the step that turns a rise into a fall. With an acceleration of -0.1 and a dt
    // of 1, a speed of -0.04 was 0.06 before. The flag prevents a repeat.
    if (!(ball->flags & kBallTopOfArcPassed) && vy < 0.0f && vy - dt * acc[1] >= 0.0f) {
        ball->flags |= kBallTopOfArcPassed;
        Event(ball, 29, IsPreview(ball) ? 0 : 1);  // TopOfArc
    }
    if (omega != 0.0f) {
        // Spin loses length but keeps its axis; the loss grows with the square of air speed and
        // with S.
        const float f = (omega - dt * kPhysBallRadius * kPhysBallRadius * V * V * S * 2e-5f) / omega;
        for (int k = 0; k < 3; ++k) ball->spin[k] *= f;
    }
}

float Physics_GetBallAltitude(PhysicsBall_t* ball) {
    if (ball->motionState != kBallFlying) return 0.0f;
    TGD_TerrainInfo* tgd = Tgd(ball);
    float sup, cov, supN[4], covN[4];
    TGD_MaterialInfo *supM = nullptr, *covM = nullptr;
    Ter_GetEnclosingGroundData(tgd, ball->position, &sup, &supM, supN, &cov, &covM, covN);
    gSupportingGroundHeight = sup;
    gCoveringGroundHeight = cov;
    gGotEnclosingGroundInfoThisFrame = 1;
    // Ground below the ball is the normal case. The branches after it deal with a ball that has
    // none beneath it.
    if (sup >= kPhysLowGround) {
        ball->currentMaterial = Material_IndexOf(supM);
        ball->groundHeight = sup;
        return ball->position[1] - sup;
    }
    if (!tgd) return 0.0f;
    float cup[4];
    Physics_GetCupPosition(cup);
    cup[1] += kPhysContactRadius;
    // Near the cup, a ball under the surface is lifted onto it at once, however deep it is, with
    // no material index.
    if (cov >= kPhysLowGround && Dist3(ball->position, cup) < 2.6666667f) {
        ball->currentMaterial = -1;
        ball->groundHeight = cov;
        ball->position[1] = cov + kRestOffset;
        return 0.0f;
    }
    // Elsewhere, only a ball less than one ball diameter (1.68 inches) under the surface is lifted
    // back onto it.
    if (cov >= kPhysLowGround && cov - ball->position[1] < 0.046666667f) {
        ball->position[1] = cov + kRestOffset;
        ball->groundHeight = cov;
        ball->currentMaterial = Material_IndexOf(covM);
        return ball->position[1] - cov;
    }
    // With no usable ground, height is measured from the lowest playable level, so the ball may
    // fly on over a gap until it sinks to that level.
    const float lowest = Ter_LowestPlayableWorldHeight(tgd);
    if (ball->position[1] > lowest) {
        ball->groundHeight = lowest;
        ball->currentMaterial = -1;
        return ball->position[1] - lowest;
    }
    Physics_OutOfBounds(ball, 1);
    return 0.0f;
}

// A result of 0 means the ball has been stopped or passed to Physics_OutOfBounds, and neither
// material nor normal has been filled in, so the caller must end its step there.
uint8_t Physics_GetSurfaceInfo(PhysicsBall_t* ball, TGD_MaterialInfo** material, float* normal) {
    TGD_TerrainInfo* tgd = Tgd(ball);
    float sup = Ter_kNoGround, cov = Ter_kNoGround, supN[4] = {0, 1, 0, 0}, covN[4] = {0, 1, 0, 0};
    TGD_MaterialInfo *supM = nullptr, *covM = nullptr;
    if (tgd) Ter_GetEnclosingGroundData(tgd, ball->position, &sup, &supM, supN, &cov, &covM, covN);
    gSupportingGroundHeight = sup;
    gCoveringGroundHeight = cov;
    gGotEnclosingGroundInfoThisFrame = 1;
    ball->groundHeight = sup;
    TGD_MaterialInfo* m = nullptr;
    if (sup >= kPhysLowGround) {
        ball->noGroundCount = 0;
        m = supM;
        Copy4(normal, supN);
    } else if (cov >= kPhysLowGround) {
        ball->groundHeight = cov;
        // More than about an inch under the surface is too deep to correct: a ball on the ground
        // goes back to its previous position and stops, while a flying one goes out of bounds.
        if (cov - ball->position[1] > 0.028f) {
            if (ball->motionState != kBallFlying) {
                Copy4(ball->position, ball->prevPosition);
                Physics_StopBall(ball);
            } else {
                Physics_OutOfBounds(ball, 1);
            }
            return 0;
        }
        m = covM;
        Copy4(normal, covN);
        ball->noGroundCount = 0;
    } else {
        // Small holes in the ground are bridged. For up to two lookups in a row the ball carries
        // on over a level surface of its last material at its previous height; the third ends in
        // out of bounds. Finding ground resets the count.
        if (ball->noGroundCount < 2 && !GM_IsBallOOB(ball)) {
            m = CurrentRecord(ball);
            ball->groundHeight = ball->prevPosition[1] - kRestOffset;
            ball->noGroundCount += 1;
            normal[0] = 0.0f;
            normal[1] = 1.0f;
            normal[2] = 0.0f;
            normal[3] = 0.0f;
        } else {
            Physics_OutOfBounds(ball, 1);
            return 0;
        }
    }
    *material = CheckSurface(ball, m, "Physics_GetSurfaceInfo");
    return 1;
}

void Physics_BallRollingandSlipping(PhysicsBall_t* ball, float dt) {
    TGD_MaterialInfo* m = nullptr;
    float n[4];
    if (!Physics_GetSurfaceInfo(ball, &m, n)) return;
    ball->currentMaterial = Material_IndexOf(m);
    Normalise3(n);
    const uint32_t cls = ClassOf(m);
    const float g = kPhysGravity;

    // k scales the pull of the slope and fr the friction. Course settings are neutral at 1.0: a
    // slope reduction of 0.2 on a green of speed 1.1 gives k 0.88 and fr 0.9.
    float k = 1.0f - m->fSlopeReduction.get();
    float fr = 1.0f;
    if (IsGreen(cls)) {
        k *= gCurGreenSpeed;
        fr *= 2.0f - gCurGreenSpeed;
    }
    if (IsFairway(cls)) {
        k *= 2.0f - gCurFairwaySpeed;
        fr *= 2.0f - gCurFairwaySpeed;
    }
    if (IsRough(cls)) {
        k *= 2.0f - gCurRoughLength;
        fr *= 2.0f - gCurRoughLength;
    }
    if (IsFairway(cls) || IsFringe(cls)) {
        k *= 2.0f - gCurWetScale;
        fr *= 2.0f - gCurWetScale;
    }
    if (IsSand(cls)) {
        k *= 2.0f - gCurSandSpeed;
        fr *= 2.0f - gCurSandSpeed;
    }
    // The part of gravity that lies in the surface. It is zero on level ground; a normal of (0.6,
    // 0.8, 0) gives (0.48, -0.36, 0) times k times g, pointing downhill.
    const float A[3] = {k * g * n[0] * n[1], -k * g * (1.0f - n[1] * n[1]), k * g * n[2] * n[1]};

    float* v = ball->velocity;
    const float speed = Len3(v);
    const float vn = Dot3(v, n);
    // The velocity is turned into the surface plane and then given its full old speed again, so
    // following the ground costs no speed.
    float t[3] = {v[0] - vn * n[0], v[1] - vn * n[1], v[2] - vn * n[2]};
    Normalise3(t);
    Set3(v, speed * t[0], speed * t[1], speed * t[2]);

    // F is negative, which turns the cross product below into forward roll. Friction changes only
    // the spin here; the speed changes through the slope and the cup magnet.
    const float F = 1.5f * m->fSlippingFriction.get() * fr * (-g * n[1]);
    float uv[3] = {v[0], v[1], v[2]};
    Normalise3(uv);
    float alpha[3];
    Cross3(alpha, uv, n);
    for (float& c : alpha) c *= 2.9761905f * F;

    float slopeDelta[3] = {A[0] * dt, A[1] * dt, A[2] * dt};
    for (int i = 0; i < 3; ++i) v[i] += slopeDelta[i];
    Physics_ApplySuperSucka(ball, dt, slopeDelta);
    for (int i = 0; i < 3; ++i) ball->spin[i] += alpha[i] * dt;
    // Slipping ends when the spin's surface speed has caught up with the ball's speed. Only
    // lengths are compared, not directions.
    if (kPhysBallRadius * Len3(ball->spin) >= Len3(v)) ball->motionState = kBallRolling;
    if (!IsPreview(ball)) PsBallFx_TriggerTrail(ball->position, ball->owner);
}

void Physics_ApplySuperSucka(PhysicsBall_t* ball, float dt, float* slopeDelta) {
    float cup[4];
    Physics_GetCupPosition(cup);
    float* v = ball->velocity;
    if ((ball->flags & kBallBoundForCup) && !(ball->flags & kBallCupMagnet)) {
        float uv[3] = {v[0], v[1], v[2]}, uc[3] = {cup[0] - ball->position[0], cup[1] - ball->position[1],
                                                   cup[2] - ball->position[2]};
        Normalise3(uv);
        Normalise3(uc);
        // 0.866 is the cosine of 30 degrees: a cup-bound ball whose course strays further than
        // that from the cup switches the magnet on, and later steps find it on.
        if (Dot3(uv, uc) < 0.866f) ball->flags |= kBallCupMagnet;
    }
    if (!(ball->flags & kBallCupMagnet)) return;
    if (MaterialTypes::getLieID(ball->currentMaterial) == kMatClassCup) return;
    float c[3] = {cup[0] - ball->position[0], 0.0f, cup[2] - ball->position[2]};
    const float dist = Len3(c);
    Normalise3(c);
    // Within 10.67 yards the magnet works only for an owner whose option bit is set, and not for a
    // ball without an owner. Farther out, neither matters.
    if (dist <= 10.666667f) {
        const int32_t p = OwnerIndex(ball);
        if (p < 0 || !(GetGamePlayer(p)->optionWord & 0x8u)) return;
    }
    float h[3] = {v[0], 0.0f, v[2]};
    const float hs = Len3(h);
    float pull = 0.0f;
    if (hs != 0.0f) {
        float uh[3] = {h[0] / hs, 0.0f, h[2] / hs};
        const float d = Dot3(uh, c);
        // d is 1 when heading straight for the cup and -1 when heading away, so the factor runs
        // from 0.2 to 2.2 and a ball going the wrong way is pulled hardest.
        pull = 0.21434f * dt * (1.2f - d);
        // Takes away a fifth of the horizontal velocity across the line to the cup, bending the
        // path towards it.
        for (int k = 0; k < 3; ++k) v[k] -= 0.2f * hs * (uh[k] - d * c[k]);
    }
    // The speed below which the magnet pushes: 1.07 times dt at 10 yards or nearer, 5.36 times dt
    // at 50, with no further rise past 100. A faster ball only loses its sideways drift.
    const float s = 0.10717f * dt * std::fmin(std::fmax(dist, 10.0f), 100.0f);
    if (hs < s) {
        pull = std::fmax(pull, 0.053585f * dt);
        // Limiting the push to the gap up to s keeps the magnet from driving the ball beyond that
        // speed.
        const float add = std::fmin(pull, s - hs);
        for (int k = 0; k < 3; ++k) v[k] += c[k] * add;
        // When this step's slope pull works against the ball, nine tenths of it are undone, so a
        // hill hardly holds back a ball drawn to the cup.
        if (slopeDelta && Dot3(slopeDelta, v) < 0.0f)
            for (int k = 0; k < 3; ++k) v[k] -= 0.9f * slopeDelta[k];
    }
}

void Physics_BallRolling(PhysicsBall_t* ball, float dt) {
    TGD_MaterialInfo* m = nullptr;
    float n[4];
    if (!Physics_GetSurfaceInfo(ball, &m, n)) return;
    ball->currentMaterial = Material_IndexOf(m);
    const uint32_t cls = ClassOf(m);
    float cup[4];
    Physics_GetCupPosition(cup);
    const float dxz[3] = {cup[0] - ball->position[0], 0.0f, cup[2] - ball->position[2]};
    // Touching the flagstick within two yards of the cup counts as being in the cup. The ball is
    // then holed once it is more than two inches below the cup position.
    const bool pinNearCup = ball->currentMaterial == kMatFlagstick && Len3(dxz) <= 2.0f;
    if ((IsCupClass(cls) || pinNearCup) && cup[1] - ball->position[1] > 0.055555556f) {
        Physics_ForceBallInHole(ball);
        return;
    }
    Normalise3(n);
    const float g = kPhysGravity;
    float* v = ball->velocity;
    const float speed = Len3(v);
    const float vn = Dot3(v, n);
    float u[3] = {v[0] - vn * n[0], v[1] - vn * n[1], v[2] - vn * n[2]};
    Normalise3(u);
    // A ball at rest has no direction; the zero vector makes the slope pull and the resistance
    // below vanish instead of acting along an arbitrary line.
    if (!(speed > 0.0f)) Set3(u, 0.0f, 0.0f, 0.0f);
    Set3(v, speed * u[0], speed * u[1], speed * u[2]);

    // Side-slope turn.
    const float r[3] = {-kPhysBallRadius * n[0], -kPhysBallRadius * n[1], -kPhysBallRadius * n[2]};
    float spin[3];
    Cross3(spin, v, r);
    for (float& c : spin) c *= 1.4172335f;
    // T is horizontal and lies across the fall line; on level ground it is zero and no turn
    // follows.
    float T[3] = {0.1736154f * -r[2], 0.0f, 0.1736154f * r[0]};
    const float tl = Len3(T);
    if (tl != 0.0f) {
        // The share of T along the path: full when the ball crosses the slope, zero when it runs
        // straight up or down.
        const float scale = std::fabs(T[0] * u[0] + T[2] * u[2]) / tl;
        for (float& c : T) c *= scale;
        const float spinLen = Len3(spin);
        float tau = 0.0f;
        if (spinLen != 0.0f) {
            tau = m->fSideSlopeFactor.get() * Len3(T);
            if (IsGreen(cls)) tau *= 0.6f;
            // Dividing by the spin length, which follows the speed, makes a slow ball break more
            // than a fast one.
            tau /= 0.4572288f * spinLen;
        }
        float axis[3];
        Cross3(axis, T, spin);
        // Turning changes the direction of v but not its speed. A zero axis is skipped, as Rotate
        // needs a unit one.
        if (tau != 0.0f && Normalise3(axis)) Rotate(v, axis, tau);
    }

    // Downhill pull along the path.
    for (int k = 0; k < 3; ++k) v[k] += -(5.0f / 7.0f) * g * u[1] * u[k] * dt;
    const float vyAfterPull = v[1];

    // Rolling resistance.
    float c = m->fRollingResistance.get();
    // On slopes steeper than 30 degrees resistance is cut and capped: with n[1] at 0.8, a value of
    // 0.2 becomes 0.08, and 1.0 becomes 0.14 instead of 0.4.
    if (n[1] < 0.866f) c = std::fmin(0.14f, c * 0.5f * n[1]);
    float f = n[1] * 0.07655f * c;
    if (IsGreen(cls)) f *= 0.575f;
    if (IsFairway(cls) || IsFringe(cls)) {
        if (gCurWetScale > 1.0f)
            f *= 1.0f - 1.16f * (gCurWetScale - 1.0f);
        else if (gCurWetScale < 1.0f)
            f *= 2.0f - 0.55f * gCurWetScale;
    }
    if (IsGreen(cls)) f *= 2.0f - gCurGreenSpeed;
    if (IsFairway(cls)) f *= 2.0f - gCurFairwaySpeed;
    if (IsRough(cls)) f *= 2.0f - gCurRoughLength;
    if (IsSand(cls)) f *= 2.0f - gCurSandSpeed;
    f *= dt;

    // If this step's resistance exceeds the remaining speed, subtracting it would push the ball
    // backwards, so the ball ends here: out of bounds on water, stopped elsewhere.
    if (Len3(v) < f) {
        if (IsWater(cls))
            Physics_OutOfBounds(ball, 1);
        else
            Physics_StopBall(ball);
        return;
    }
    for (int k = 0; k < 3; ++k) v[k] -= f * u[k];
    // On this material the vertical speed comes from the value before resistance, reduced by a
    // tenth.
    if (ball->currentMaterial == kMatCup0) v[1] = 0.9f * vyAfterPull;
    // Spin is rebuilt from the final velocity as pure forward roll, so none of the earlier spin
    // carries over.
    Set3(ball->spin, -1.4172335f * v[2] * r[1], 0.0f, 1.4172335f * v[0] * r[1]);
    if (!IsPreview(ball)) PsBallFx_TriggerTrail(ball->position, ball->owner);
}

void Physics_FixBallHeight(PhysicsBall_t* ball, float dt, uint8_t noCollisions) {
    // A held ball must stay below the surface in the cup, and a flying one is handled by the
    // terrain collisions instead.
    if ((ball->flags & kBallHeld) || ball->motionState == kBallFlying) return;
    TGD_TerrainInfo* tgd = Tgd(ball);
    float h = Ter_kNoGround;
    // A ball well above the ground gets a second lookup before that is believed. If the gap
    // remains, it takes off, or with collisions off it is simply set down on the ground found.
    for (int attempt = 0; attempt < 2; ++attempt) {
        float sup = Ter_kNoGround, cov = Ter_kNoGround;
        if (tgd) Ter_GetEnclosingGroundHeight(tgd, ball->position, &sup, &cov);
        gSupportingGroundHeight = sup;
        gCoveringGroundHeight = cov;
        h = sup >= kPhysLowGround ? sup : cov;
        if (h < kPhysLowGround) {
            Physics_OutOfBounds(ball, 1);
            return;
        }
        // An object hit ends the fix: the ball goes into flight, and its height is left as the
        // collision left it.
        if (!noCollisions && Physics_CheckObjectCollisions(ball, dt)) {
            ball->motionState = kBallFlying;
            return;
        }
        if (ball->position[1] - h > 0.046666667f) {
            // Ground up to 0.07 above the ball is taken as the surface it belongs on, so it is
            // raised there rather than dropped to a lower layer. In the cup material this is
            // barred, as it would lift the ball back out.
            if (ball->currentMaterial != kMatCup0 && cov >= kPhysLowGround && cov - ball->position[1] <= 0.07f) {
                h = cov;
                break;
            }
            if (attempt == 0) {
                gGotEnclosingGroundInfoThisFrame = 0;
                continue;
            }
            if (!noCollisions) {
                ball->motionState = kBallFlying;
                return;
            }
        }
        break;
    }
    ball->position[1] = h + kRestOffset;
}
