// Ball collisions and bounce: the path of each step tested against the terrain, the flagstick, objects
// and actors, the contact placement with random bounces and the first-bounce after-touch spin, and the
// impulse model of a bounce on a material under the course conditions.
#include <cmath>

#include "ai/AICore.h"
#include "course/Actors.h"
#include "course/CrACSliderMgr.h"
#include "course/TerrainGameData.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "shot/PhysicsInternal.h"
#include "game/GamePlayer.h"

using namespace phys;

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kMinPath = 2.777778e-5f;

void Lowered(float* out, const float* p) {
    Copy4(out, p);
    out[1] -= kPhysContactRadius;
}

bool RandomBouncesOff(const PhysicsBall_t* ball) {
    const int32_t p = OwnerIndex(ball);
    return p >= 0 && GetGamePlayer(p)->randomBouncesOff;
}

// The collision events of a non-preview ball, or the preview records of a preview reporting its first
// collision.
void CollisionEvents(PhysicsBall_t* ball, const TGD_MaterialInfo* m, const TGD_ObjectInstanceInfo* object) {
    const bool foliage = (m->uiFlags.get() & 0x10u) != 0;
    const bool pin = Material_IndexOf(m) == kMatFlagstick;
    if (!IsPreview(ball)) {
        if (foliage) Event(ball, 38, 1);  // CollisionTree
        if (pin)
            Event(ball, 39, 1);  // CollisionPin
        else if (object)
            Event(ball, 37, 1);  // CollisionObject
        else
            Event(ball, 36, 1);  // Collision
    } else if (ball->flags & kBallPreviewFirstCollision) {
        if (ball->collisionCount == 0) Event(ball, 75, 1);  // EstimatedBallFirstBounce
        if (foliage) ball->flags |= kBallPreviewFoliage;
        if (pin) ball->flags |= kBallPreviewFlagstick;
    }
}

// Moves a ball on along its velocity by a creep distance.
void Creep(PhysicsBall_t* ball) {
    float u[3] = {ball->velocity[0], ball->velocity[1], ball->velocity[2]};
    Normalise3(u);
    for (int k = 0; k < 3; ++k) ball->position[k] += kPhysRestLift * u[k];
}

TGD_MaterialInfo* HitMaterial(TGD_MaterialInfo* m) {
    if (!m && MaterialTypes::getNumMaterials() == 0) return Material_PhysicsRecord(-1);
    return m;
}

float HorizontalCupDistance(const PhysicsBall_t* ball, const float* cup) {
    const float d[3] = {cup[0] - ball->position[0], 0.0f, cup[2] - ball->position[2]};
    return Len3(d);
}

}  // namespace

uint8_t Physics_CheckTerrainCollisions(PhysicsBall_t* ball, float dt) {
    TGD_TerrainInfo* tgd = ball->terrain.get();
    if (!tgd) return 0;
    float from[4], to[4];
    Lowered(from, ball->prevPosition);
    Lowered(to, ball->position);
    const float dl[3] = {to[0] - ball->launchPoint[0], to[1] - ball->launchPoint[1], to[2] - ball->launchPoint[2]};
    if (Dot3(dl, dl) > 360000.0f || (sMinFloorOn && ball->position[1] < sMinFloorHeight)) {
        Physics_OutOfBounds(ball, 1);
        return 0;
    }
    float point[4] = {0, 0, 0, 1}, normal[4] = {0, 1, 0, 0};
    TGD_MaterialInfo* m = nullptr;
    TGD_ObjectInstanceInfo* object = nullptr;
    uint8_t count = 0;
    if (!Ter_CheckForWorldCollision(tgd, ball->owner, from, to, point, normal, &m, &object, &count)) return 0;
    m = HitMaterial(m);
    if (!m) return 0;
    m = CheckSurface(ball, m, "Physics_CheckTerrainCollisions");
    if ((m->uiFlags.get() & 0x10u) && m->fRestitution.get() < 0.0f && count <= 1) return 0;
    const int32_t index = Material_IndexOf(m);
    if (index == kMatFlagstick && ball->shotLie == kLieGreen) return 0;
    float fraction = 0.0f;
    if (!Physics_ProcessCollision(ball, dt, point, normal, m, object, &fraction)) return 0;
    CollisionEvents(ball, m, object);
    if (index == kMatFlagstick) Set3(ball->spin, 0.0f, 0.0f, 0.0f);
    const float vn2 = Physics_HandleCollision(ball, normal, m);
    const uint32_t cls = ClassOf(m);
    if (IsSand(cls) && !(ball->flags & kBallSandLanding)) {
        ball->flags |= kBallSandLanding;
        ball->sandLandingSpeed = std::sqrt(vn2);
        Copy3(ball->sandLandingPoint, ball->position);
    }
    float cup[4];
    Physics_GetCupPosition(cup);
    if (IsCupClass(cls) || (index == kMatFlagstick && HorizontalCupDistance(ball, cup) <= 2.0f)) {
        if (cup[1] - ball->position[1] > 0.069444444f) {
            Physics_ForceBallInHole(ball);
            return 1;
        }
    }
    if (ball->motionState == kBallRolling) {
        if (cls == kMatClassCup) {
            ball->flags |= kBallHeld;
            Physics_StopBall(ball);
            return 1;
        }
        if (cls != kMatClassCupBevel) ball->velocity[1] = 0.029333333f;
    }
    // Finish the step from the contact point.
    float* v = ball->velocity;
    if (normal[1] >= 0.0f && v[1] > 0.0f) {
        v[1] -= (1.05f - fraction) * kPhysGravity * dt;
        if (v[1] <= 0.0f) v[1] = 0.00017861667f;
    }
    float start[4], end[4];
    Lowered(start, ball->position);
    Copy4(end, start);
    for (int k = 0; k < 3; ++k) end[k] += v[k] * (dt - 0.05f) * (1.0f - fraction) / 36.0f;
    float p2[4], n2[4];
    TGD_MaterialInfo* m2 = nullptr;
    TGD_ObjectInstanceInfo* o2 = nullptr;
    if (Ter_CheckForSolidWorldCollision(tgd, ball->owner, start, end, p2, n2, &m2, &o2)) {
        Copy4(ball->prevPosition, ball->position);
        Creep(ball);
    } else {
        Copy3(ball->prevPosition, start);
        ball->prevPosition[1] += kPhysContactRadius;
        Copy3(ball->position, end);
        ball->position[1] += kPhysContactRadius;
    }
    if (IsWater(cls)) {
        const float hs = std::sqrt(v[0] * v[0] + v[2] * v[2]);
        if ((index == kMatWaterSkip0 || index == kMatWaterSkip1 || index == kMatWaterSkip2) && v[1] > 2.9333333f &&
            hs > 1.71f * v[1] && hs > 5.8666667f) {
            v[1] *= 0.25f;
            return 1;
        }
        Physics_OutOfBounds(ball, 1);
        return 0;
    }
    return 1;
}

uint8_t Physics_ProcessCollision(PhysicsBall_t* ball, float dt, float* hitPoint, float* n, TGD_MaterialInfo* m,
                                 TGD_ObjectInstanceInfo* object, float* fraction) {
    const uint32_t cls = ClassOf(m);
    if ((IsRough(cls) || IsFairway(cls)) && !(ball->flags & kBallCupMagnet) &&
        (!(ball->flags & kBallFirstBounceDone) || ball->stepCount > 60) && ball->groundBounceCount <= 3) {
        ball->stepCount = 0;
        float a1 = 0.0f, a2 = 0.0f;
        if (!NoBallRandom(ball) && !RandomBouncesOff(ball)) {
            a1 = DrawUniform() - 0.5f;
            a2 = DrawUniform() - 0.5f;
        }
        const float scale = CrACDBManager_GetMaxRandomBounceAngle(IsRough(cls) ? 11 : 7) *
                            (1.0f - 0.2f * float(LuckStat(ball, true)) / 110.0f);
        a1 *= scale;
        a2 *= scale;
        if (std::fabs(a1) > 20.0f || std::fabs(a2) > 20.0f)
            EVENT_Trigger(GameMgr()->GetGameData()->GetCurrentGolfer(), EVENTID_RandomBounce, const_cast<float*>(ball->position),
                          IsPreview(ball) ? 0 : 1);
        if (a1 != 0.0f || a2 != 0.0f) {
            const float c1 = std::cos(a1 * kDegToRad), s1 = std::sin(a1 * kDegToRad);
            const float x = n[0] * c1 - n[1] * s1;
            const float y = n[1] * c1 + n[0] * s1;
            const float c2 = std::cos(a2 * kDegToRad), s2 = std::sin(a2 * kDegToRad);
            const float z = n[2] * c2 - y * s2;
            const float y2 = y * c2 + n[2] * s2;
            Set3(n, x, y2, z);
        }
    }
    if (!Normalise3(n)) Set3(n, 0.0f, 1.0f, 0.0f);
    hitPoint[1] += kPhysContactRadius;
    if (n[1] > 0.0f) hitPoint[1] += kPhysRestLift;

    float d1 = Dist3(ball->prevPosition, ball->position);
    if (d1 < kMinPath) d1 = kMinPath;
    const float d2 = Dist3(ball->prevPosition, hitPoint);
    if (d1 < d2) d1 = d2 + kMinPath;
    *fraction = std::fmin(0.97f, d2 / d1);

    Copy3(ball->position, hitPoint);
    if (m->fRestitution.get() >= 0.0f) {
        float u[3] = {ball->velocity[0], ball->velocity[1], ball->velocity[2]};
        Normalise3(u);
        for (int k = 0; k < 3; ++k) ball->position[k] -= kPhysRestLift * u[k];
    }
    if (cls == kMatClassOutOfBounds && Material_IndexOf(m) == kMatOutOfBounds) {
        Physics_OutOfBounds(ball, 1);
        return 0;
    }
    float* v = ball->velocity;
    if (n[1] >= 0.0f && v[1] < 0.0f) {
        v[1] += (1.05f - *fraction) * kPhysGravity * dt;
        if (v[1] >= 0.0f) v[1] = -0.00017861667f;
    }
    ball->lastMaterial = m;
    ball->lastObject = object;
    if (AICore::ms_Singleton) AICore::ms_Singleton->BallCollision(ball, hitPoint, n, m, object);

    if (m->fRestitution.get() >= 0.0f && !(ball->flags & kBallFirstBounceDone)) {
        ball->flags |= kBallFirstBounceDone;
        if (ball->motionState == kBallFlying && !IsPreview(ball)) {
            Event(ball, 30, 1);  // FirstBounce
            ball->stepCount = 0;
            if (ball->sideSpinInput != 0.0f || ball->topSpinInput != 0.0f) {
                float top = ball->topSpinInput;
                if (top < 0.0f) top *= 1.9f - gCurGreenSpeed;
                const float side = ball->sideSpinInput * (1.95f - gCurGreenSpeed);
                const float b = 1.0f - float(ball->groundBounceCount);
                const float kx = top * b, kz = side * b;
                const float th = -std::atan2(v[0], v[2]);
                const float c = std::cos(th), s = std::sin(th);
                ball->spin[0] += kx * c - kz * s;
                ball->spin[2] += kz * c + kx * s;
            }
            ball->flags |= kBallFirstBounceSpin;
            Event(ball, 32, 1);  // LastBounceForSpinna
        }
    }
    return 1;
}

float Physics_HandleCollision(PhysicsBall_t* ball, float* n, TGD_MaterialInfo* m) {
    const uint32_t cls = ClassOf(m);
    const bool fgf = IsFairway(cls) || IsGreen(cls) || IsFringe(cls);
    ball->collisionCount += 1;
    float* v = ball->velocity;
    float* w = ball->spin;
    if (IsWater(cls))
        for (int k = 0; k < 3; ++k) w[k] *= 0.25f;
    const bool mirrored = n[1] < 0.0f;
    if (mirrored)
        for (int k = 0; k < 3; ++k) {
            n[k] = -n[k];
            v[k] = -v[k];
            w[k] = -w[k];
        }
    const float V = Len3(v);
    const float vn = Dot3(v, n);

    // Effective normal.
    float firm = m->fFirmness.get();
    if (IsGreen(cls)) firm += gCurGreenBounceOffset;
    if (IsFairway(cls)) firm += gCurFairwayBounceOffset;
    if (firm < 0.0f) firm = 0.0f;
    float T = firm > 0.0f ? std::fabs(vn) / firm : 0.0f;
    if (IsGreen(cls)) T *= 2.0f - gCurGreenHardness;
    if (IsFairway(cls)) T *= 2.0f - gCurFairwaySpeed;
    if (IsRough(cls)) T *= 2.0f - gCurRoughLength;
    if (fgf) T *= 1.0f - 1.4f * (gCurWetScale - 1.0f);
    float base = m->fBaseTilt.get();
    if (IsRough(cls)) base *= 0.667f;
    if (IsHeavyRough(cls)) base *= 0.5f;
    T += base;
    float uv[3] = {v[0], v[1], v[2]};
    Normalise3(uv);
    const float t[3] = {-(n[0] + uv[0]), -(n[1] + uv[1]), -(n[2] + uv[2])};
    const float tl = Len3(t);
    float N[3];
    if (tl < T) {
        Set3(N, -uv[0], -uv[1], -uv[2]);
        if (!Normalise3(N)) Copy3(N, n);
    } else if (tl > 0.0f) {
        Set3(N, n[0] + t[0] * T / tl, n[1] + t[1] * T / tl, n[2] + t[2] * T / tl);
        if (!Normalise3(N)) Copy3(N, n);
    } else {
        Copy3(N, n);
    }

    // Contact frame: Y along N, Z along the tangential contact-point velocity, X = Y x Z.
    float Y[3], Z[3], X[3];
    Copy3(Y, N);
    float r[3] = {-kPhysBallRadius * N[0], -kPhysBallRadius * N[1], -kPhysBallRadius * N[2]};
    float wr[3];
    Cross3(wr, w, r);
    float u[3] = {v[0] + wr[0], v[1] + wr[1], v[2] + wr[2]};
    const float un = Dot3(u, Y);
    Set3(Z, u[0] - un * Y[0], u[1] - un * Y[1], u[2] - un * Y[2]);
    if (!Normalise3(Z)) {
        // No tangential motion: any tangent will do; take the one nearest world z.
        const float zn = Y[2];
        Set3(Z, -zn * Y[0], -zn * Y[1], 1.0f - zn * Y[2]);
        if (!Normalise3(Z)) {
            const float xn = Y[0];
            Set3(Z, 1.0f - xn * Y[0], -xn * Y[1], -xn * Y[2]);
            Normalise3(Z);
        }
    }
    Cross3(X, Y, Z);
    float lv[3] = {Dot3(v, X), Dot3(v, Y), Dot3(v, Z)};
    float lw[3] = {Dot3(w, X), Dot3(w, Y), Dot3(w, Z)};

    float Jx = 0.462857157f * (lv[0] + kPhysBallRadius * lw[2]);
    float Jz = 0.462857157f * (lv[2] - kPhysBallRadius * lw[0]);

    float e = m->fRestitution.get();
    if (e < 0.0f && !NoBallRandom(ball) && !RandomBouncesOff(ball)) {
        float q = 1.0f - 2.0f * DrawUniform() - 0.005f * float(LuckStat(ball, false));
        if (q < -1.0f) q = -1.0f;
        e += gCurTreeDensity + 0.75f * (1.0f + e) * q;
        if (e < -1.0f) e = -1.0f;
    }
    if (e >= 0.0f) ball->groundBounceCount += 1;

    float k = 1.0f;
    if (V > 8.8f && e >= 0.0f && firm > 0.0f) k = 1.0f - 1.2f * (V - 8.8f) / firm;
    float mf = 1.0f + e * k + 0.035f;
    if (e >= 0.0f) {
        if ((fgf || IsRough(cls)) && firm <= 80.0f && V < firm && firm > 0.0f)
            mf -= 0.15f * e * (firm - V) / firm;
        if (fgf) mf *= 1.0f + 0.11f * (gCurWetScale - 1.0f);
    } else if (ball->shownSpeed < 2.4444444f) {
        mf = 0.0f;
    }
    const float Jy = 1.62f * mf * lv[1];

    float mu = m->fImpactFriction.get();
    if (fgf) mu *= gCurWetScale;
    const float jt = std::sqrt(Jx * Jx + Jz * Jz);
    if (jt != 0.0f && mu * std::fabs(Jy) < jt) {
        const float s = std::fabs(mu * Jy) / jt;
        Jx *= s;
        Jz *= s;
    }
    lv[0] -= Jx * 0.617283940f;
    lv[1] -= Jy * 0.617283940f;
    lv[2] -= Jz * 0.617283940f;
    if (e >= 0.0f) {
        lw[0] += 1.8371546f * Jz;
        lw[2] += 1.8371546f * Jx;
    } else {
        for (float& c : lw) c *= 1.0f + e;
    }
    if (IsRough(cls) || IsHeavyRough(cls)) {
        const float s = IsRough(cls) ? 0.8f : 0.6f;
        for (int i = 0; i < 3; ++i) {
            lv[i] *= s;
            lw[i] *= s;
        }
    }
    if (e >= 0.0f && lv[1] < 0.498666674f && std::sqrt(lv[0] * lv[0] + lv[2] * lv[2]) < 0.997333348f) {
        if (fgf && gCurWetScale > 0.7f) {
            const float c = s_TransitionGripCoefficient * m->fImpactFriction.get();
            lv[0] -= c * (kPhysBallRadius * lw[2] - lv[0]);
            lv[2] -= c * (-kPhysBallRadius * lw[0] - lv[2]);
        }
        if (ball->motionState != kBallRolling) {
            ball->motionState = kBallRolling;
            ball->currentMaterial = Material_IndexOf(m);
        }
    }
    for (int i = 0; i < 3; ++i) {
        v[i] = lv[0] * X[i] + lv[1] * Y[i] + lv[2] * Z[i];
        w[i] = lw[0] * X[i] + lw[1] * Y[i] + lw[2] * Z[i];
    }
    if (e >= 0.0f && fgf && firm <= 80.0f && V < firm && firm > 0.0f) v[1] *= 1.0f - 0.35f * (firm - V) / firm;
    const float out = Dot3(v, n);
    if (out > -0.9f * vn)
        for (int i = 0; i < 3; ++i) v[i] += (-0.9f * vn - out) * n[i];
    if (mirrored)
        for (int k2 = 0; k2 < 3; ++k2) {
            n[k2] = -n[k2];
            v[k2] = -v[k2];
            w[k2] = -w[k2];
        }
    if (ball->flags & kBallCupMagnet) {
        float cup[4];
        Physics_GetCupPosition(cup);
        float c[3] = {cup[0] - ball->position[0], 0.0f, cup[2] - ball->position[2]};
        const float dist = Len3(c);
        Normalise3(c);
        const float hs = std::sqrt(v[0] * v[0] + v[2] * v[2]);
        const float s = std::fmin(hs, 20.0f * dist);
        v[0] = c[0] * s;
        v[2] = c[2] * s;
        w[0] = w[2] = 0.0f;
    }
    return vn * vn;
}

uint8_t Physics_CheckObjectCollisions(PhysicsBall_t* ball, float dt) {
    (void)dt;
    TGD_TerrainInfo* tgd = ball->terrain.get();
    if (!tgd) return 0;
    float from[4], to[4];
    Lowered(from, ball->prevPosition);
    Lowered(to, ball->position);
    const float dl[3] = {to[0] - ball->launchPoint[0], to[1] - ball->launchPoint[1], to[2] - ball->launchPoint[2]};
    if (Dot3(dl, dl) > 360000.0f) {
        Physics_OutOfBounds(ball, 1);
        return 0;
    }
    if (!MaterialTypes::getMaterial(ball->currentMaterial)) return 0;
    float cup[4];
    Physics_GetCupPosition(cup);
    const float dc[3] = {cup[0] - ball->position[0], cup[1] - ball->position[1], cup[2] - ball->position[2]};
    float point[4] = {0, 0, 0, 1}, normal[4] = {0, 1, 0, 0};
    TGD_MaterialInfo* m = nullptr;
    TGD_ObjectInstanceInfo* object = nullptr;
    bool hit = false;
    if (Dot3(dc, dc) > 11.111111f)
        hit = Ter_CheckForObjectCollision(tgd, from, to, point, normal, &m, &object);
    else if (!IsPreview(ball))
        hit = Ter_CheckForPinCollision(tgd, ball->owner, from, to, point, normal, &m, &object);
    if (!hit) return 0;
    m = CheckSurface(ball, HitMaterial(m), "Physics_CheckObjectCollisions");
    const bool solid = m->fRestitution.get() >= 0.0f;
    if (solid) Set3(ball->position, point[0], point[1] + 0.027055556f, point[2]);
    ball->lastMaterial = m;
    ball->lastObject = object;
    if (AICore::ms_Singleton) AICore::ms_Singleton->BallCollision(ball, point, normal, m, object);
    CollisionEvents(ball, m, object);
    if (!Normalise3(normal)) Set3(normal, 0.0f, 1.0f, 0.0f);
    Physics_HandleCollision(ball, normal, m);
    if (solid) {
        Copy4(ball->prevPosition, ball->position);
        Creep(ball);
    }
    return 1;
}

uint8_t Physics_CheckActorCollisions(PhysicsBall_t* ball, float dt) {
    float from[4], to[4], point[4] = {0, 0, 0, 1}, normal[4] = {0, 1, 0, 0};
    Lowered(from, ball->prevPosition);
    Lowered(to, ball->position);
    TBasicActorS* actor = nullptr;
    if (!Collision_CheckForBallToActorCollision(ball->owner, to, from, point, normal, &actor)) return 0;
    TGD_MaterialInfo* m = Material_PhysicsRecord(kMatActor);
    if (!m) m = Material_PhysicsRecord(-1);
    float fraction = 0.0f;
    if (Physics_ProcessCollision(ball, dt, point, normal, m, nullptr, &fraction)) {
        if (!IsPreview(ball)) {
            ball->lastActor = actor;
            Event(ball, 40, 1);  // CollisionActor
        }
        Physics_HandleCollision(ball, normal, m);
    }
    return 1;
}
