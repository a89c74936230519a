// Ball effects: the named particle combinations that ball events and game modes set off, the splash,
// spray, divot and tee effects of landings and strikes, the sand trail's ring of strip vertices, the
// grass sprinkle before a shot and the glowing trail behind a boosted shot.
#pragma once

#include <cstdint>

#include "core/HashedString.h"
#include "course/SFX.h"

using PlayerNumber_t = int32_t;

enum ParticleComboID : int32_t {
    PARTICLE_COMBO_NONE = 0,
    PARTICLE_COMBO_SAND_SPRAY = 1,
    PARTICLE_COMBO_ROUGH_SPRAY = 2,
    PARTICLE_COMBO_SAND_SPLASH = 4,
    PARTICLE_COMBO_FIREWORKS = 8,
    PARTICLE_COMBO_TALL_ROUGH_SPRAY = 13,
    PARTICLE_COMBO_BALL_EXPLOSION = 14,
    PARTICLE_COMBO_BALL_TRAIL = 15,
    PARTICLE_COMBO_LEAVES = 17,
    PARTICLE_COMBO_DIVOT = 20,
    PARTICLE_COMBO_GRASS_SPRINKLE = 21,
    PARTICLE_COMBO_COUNT = 22,
};

struct BallSFXEffectInitS {
    const char* name;  // null: no effect
    float threshold;
};
extern const BallSFXEffectInitS gBallSFXEffectInitData[PARTICLE_COMBO_COUNT];
extern TUnion128 gSFXParticleSystemInitData[PARTICLE_COMBO_COUNT];
extern float gBallExplosionParams[10];
extern uint8_t gbCollidedWithLeaves;

constexpr int32_t kTrailVertices = 200;
constexpr int32_t kTrailIndices = 600;

struct SD_SShaderObject_Dynamic;
struct TX_STextureGroup;
struct TX_STextureGroupTexture;
struct PsBallFx_SRenderMgr {
    SD_SShaderObject_Dynamic* spShader;
    float (*pPositions)[3];    // 200
    float (*pTexCoords)[2];    // 200
    uint8_t (*pColours)[4];    // 200
    uint16_t* pIndices;        // 600
    int32_t iNextVertex;
    int32_t iWrite;
    int32_t iOldest;
    int32_t iRead;
    int32_t iLive;
    TX_STextureGroup* spGroup;
    TX_STextureGroupTexture* spTexture;
    float LastPosition[3];
    float LastDirection[3];
    TSFXSequencer* apBallTrail[2];
    TSFXSequencer* apSprinkle[2];
};
extern PsBallFx_SRenderMgr PsBallFx_gRenderMgr;
extern PsBallFx_SRenderMgr* PsBallFx_gpRenderMgr;

void PsBallFx_InitModule();
void PsBallFx_CloseModule();
void PsBallFx_InitForHole();
void PsBallFx_DeInitForHole();
TSFXSequencer* PsBallFx_TriggerParticleCombo(int32_t id, const float* position, PlayerNumber_t player,
                                             float intensity, uint8_t faceTravel);
void PsBallFx_TriggerSplash(const float* position, PlayerNumber_t player);
void PsBallFx_TriggerSpray(const float* position, PlayerNumber_t player);
void PsBallFx_TriggerTrail(const float* position, int32_t player);
void PsBallFx_AddTrailElement(int32_t trail, const float* position, const float* direction);
void PsBallFx_BeginGrassSprinkle(const float* position, PlayerNumber_t player);
void PsBallFx_TriggerBallTrail(PlayerNumber_t player, int32_t enable);
void PsBallFx_RenderTrails();
// The ball-effect surface variant from the course wetness.
int32_t PsBallFx_SurfaceVariant();
