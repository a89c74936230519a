// Actor kinds of the course world: simple ground pieces (2), cups (6), sound emitters (9), animals (11)
// and visual effect entities (202). Each handler takes the kernel's commands (core/UKernel.h); the ball
// physics asks which collidable actor a ball touches.
#pragma once

#include "core/UKernel.h"
#include "core/UNetwork.h"

// Kind data of the creation record start at this byte of the actor record.
constexpr uint32_t kActorKindDataOffset = 28;

struct TActSimpleGroundS {
    TBasicActorS base;
    float spinSpeed;  // degrees per second
};
struct TCupActor {
    TBasicActorS base;
};
using TActCupS = TCupActor;
struct TSndEmitterActor {
    TBasicActorS base;
};
using TActSndEmitterS = TSndEmitterActor;
struct TAnimalActorS {
    TBasicActorS base;
    float topSpeed, speed, accel;  // path lengths per second once normalised
    float idleRate, actionRate, restTime, restRange, moveTime;
    float restTimer, moveTimer;
    float pathPos, heightOffset;
    int32_t animStyle;  // 0 to 4
    const TNetwork* path;
    int32_t frame, targetFrame;
    float phase;
    uint32_t ticks;
    uint8_t moving, followGround;
    uint8_t baseKind;  // the record was too short for the animal's fields: it acts as the base kind
};
using TActAnimalS = TAnimalActorS;
// A visual entity's actor: the base instance; the entity itself lives in the effect module's table.
struct TVisualEntityS {
    TBasicActorS base;
};
static_assert(sizeof(TActSimpleGroundS) <= kActorSlotSize);
static_assert(sizeof(TCupActor) <= kActorSlotSize);
static_assert(sizeof(TSndEmitterActor) <= kActorSlotSize);
static_assert(sizeof(TAnimalActorS) <= kActorSlotSize);
static_assert(sizeof(TVisualEntityS) <= kActorSlotSize);

int32_t ActSimpleGround_SimpleGroundExeCmd(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t b);
int32_t ActCup_CupExeCmd(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t b);
int32_t ActSndEmitter_SndEmitterExeCmd(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t b);
int32_t ActAnimal_AnimalExeCmd(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t b);
int32_t VisualEntity_BasicExeCmd(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t b);

void ActCup_BasicInit(TCupActor* actor, const TBasicChromoS* chromo);
void ActSndEmitter_BasicInit(TSndEmitterActor* actor, const TBasicChromoS* chromo);
void ActAnimal_BasicInit(TAnimalActorS* actor, const TBasicChromoS* chromo);
void ActAnimal_Simulate(TAnimalActorS* actor, int32_t frameTimeBits);
void ActAnimal_NormalizeSpeed(TAnimalActorS* actor);
void ActAnimal_SetWorldMatrix(TAnimalActorS* actor, float dt);
// The wave value 0.5 + 0.5 sin(2 pi r 0.02 (ticks mod m)) of an animation rate r; 0.5 where m would be 0
// or undefined (a rate not above 0, above 100 or not finite).
float ActAnimal_Wave(float rate, uint32_t ticks);

// Which collidable actor (flag 0x8) the ball touches; the one nearest the previous position gets command
// 6 (a = player) and its contact point, normal and record are written where given.
bool Collision_CheckForBallToActorCollision(int32_t player, const float* ballPos, const float* prevPos,
                                            float* outPoint, float* outNormal, TBasicActorS** outActor);
