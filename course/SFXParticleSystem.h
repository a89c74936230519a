// The particle-system effect type (row 0 of the effect-type table): its parameter block, the two
// records the particle engine runs on (filled from the block through two conversion tables when the
// effect data is post-loaded), the compact init that stands for a channel afterwards, the packet pool,
// the detail table and the messages that steer a system's parameters.
#pragma once

#include <cstdint>

#include "core/HashedString.h"
#include "course/FastParticles.h"
#include "course/SFX.h"
#include "platform/base/Endian.h"
#include "platform/base/Ptr32.h"

// The parameter block of a particle-system channel (308 bytes, big-endian; angles in degrees, colours
// and alphas 0 to 255).
struct TParticleSystemParamS {
    char textureName[12];
    int8_t particleType;  // 0 fast, 1 effect, 2 object
    int8_t particleBounce;
    int8_t particleFriction;
    int8_t rotationAxis;
    uint8_t particleFlags;
    uint8_t iUVMirroring;
    uint8_t uiRandomizeFirstFrameScale;
    uint8_t uiAlphaTestValue;
    be32 flags;
    bef32 yaw, pitch, roll;
    bef32 yawRotSpd, pitchRotSpd;
    bef32 systSize[3];
    bef32 offsetPosition[3];
    bef32 systemLifetime;
    bef32 partLifetime;
    bef32 burstPeriod;
    bef32 burstPeriodRange;
    be16 burstParticleCount;
    bes16 maxParticles;
    bef32 AlphaInRate, AlphaIn0;
    bef32 RGBA0_Alpha, RGBADelta_Alpha, RGBAMin_Alpha, RGBAMax_Alpha;
    bef32 RandomAlphaRange;
    bef32 minDispAngl, diffDispAngl;
    bef32 minRadius, diffRadius;
    bef32 initialSize, initSizeRang, sizeChangeRate, MaxSize;
    bef32 initialAngle, angleLimit, rotSpeed;
    bef32 RotDrag;
    bef32 minVelocity, diffVelocity, Drag;
    bef32 Accel[3];
    bef32 Wind[3];
    bef32 animSpeedU, animSpeedV, nbFramesU, nbFramesV;
    bef32 RGBA0[3];
    bef32 RGBADelta[3];
    bef32 colorMixerBase[3];
    bef32 colorMixerRange[3];
    bef32 RGBAMin[3];
    bef32 RGBAMax[3];
    bef32 centerBS[3];
    bes32 particleReservoir;
    bes16 arcAngle;
    uint8_t unused132[2];
};
static_assert(sizeof(TParticleSystemParamS) == 308);

// A row of the conversion tables.
struct TInitEntryS {
    const char* pName;
    int32_t iType;  // 0 name, 1 u32, 4 byte, 5 s16, 6 u16, 7 f32, 8 vector, 9 colour, 12 f32 angle, 13 s16 angle
    uint16_t usSource;
    uint16_t usTarget;
    uint16_t usSize;
};
extern const TInitEntryS gsInitTableA[40];
extern const TInitEntryS gsInitTableB[20];

struct TParticleLODS {
    float fCountScale;
    float fPeriodScale;
    float fThird;
};
extern const TParticleLODS gsParticleLOD[10];

constexpr uint32_t kFastParticlePacketSize = sizeof(TEffect_FastParticlePacketS);

// The packet pool: fixed 736-byte blocks shared by every particle system.
struct TFastParticlePacketPoolS {
    uint8_t* pBlocks;
    int32_t iCount;
    int32_t iFree;
    int32_t* piFreeStack;
};
extern TFastParticlePacketPoolS gFastParticlePacketsPool;
extern int32_t gsNumberFastParticlePacketsInPool;
void* FstPartPool_Alloc();
void FstPartPool_Free(void* packet);

extern TFstPartInitInfoS* gspFstPartInitInfo;
extern TEffect_FastParticleInitPartAS* gspFastParticleInitPartA;
extern TEffect_FastParticleSystemVUdataS* gspFastParticleSystemVUdata;
extern int32_t gsiNumInitParams;
extern int32_t gsiNextAvailableInitParamsIndex;
extern const float* gspBurstPositionOverride;
extern const float* gspBurstVelocityOverride;

// Fills part A and the simulation record from a parameter block by the two tables, then finalises.
void FstPart_ConvertParams(const TParticleSystemParamS* params, TEffect_FastParticleInitPartAS* a,
                           TEffect_FastParticleSystemVUdataS* vu);
void FstPartMgr_FinalizeInit(TEffect_FastParticleInitPartAS* a, TEffect_FastParticleSystemVUdataS* vu);

int32_t SFXEffect_ParticleSystem_GetInfo(int32_t what, char** out);
void SFXEffect_ParticleSystem_InitModule();
void SFXEffect_ParticleSystem_CloseModule();
void SFXEffect_ParticleSystem_PostLoad(int32_t phase);
void SFXEffect_ParticleSystem_CreateEffectInit(char* params, char** out, uint8_t fromHeap);
uint32_t SFXEffect_ParticleSystem_FilterEffectParams(void* params);
uint32_t SFXEffect_ParticleSystem_GetEffectSize(char* init, int32_t* alignment);
void SFXEffect_ParticleSystem_FreeEffectInit(void* init);
TEffectS* SFXEffect_ParticleSystem_MakeEffect(char* init, TEffectS* effect);
void SFXEffect_ParticleSystem_FreeEffect(TEffectS* effect);
void SFXEffect_ParticleSystem_ResetEffect(TEffectS* effect);
void SFXEffect_ParticleSystem_StopEffect(TEffectS* effect);
void SFXEffect_ParticleSystem_SimulateEffect(TEffectS* effect, float seconds);
void SFXEffect_ParticleSystem_RenderEffect(TSFXEventS* event, uint8_t one);
int32_t SFXEffect_ParticleSystem_ReceiveMessage(void* target, uint32_t message, uintptr_t a, uintptr_t b);
