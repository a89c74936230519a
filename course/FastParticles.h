// The fast-particle engine: particle systems of up to three kinds (fast particles evaluated in closed
// form while drawn, effect particles and object particles), emitted in bursts into a ring of packets
// of 16, aged and retired; and the glow list of the glow system, as the shader types read them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/HashedString.h"
#include "course/SFX.h"
#include "platform/base/Ptr32.h"

struct TX_STextureGroup;
struct TX_STextureGroupTexture;

// Bits of the init part A's `flags` word that the drawing reads.
constexpr uint32_t FSTPART_TYPE_ADDITIVE = 0x00000080;
constexpr uint32_t FSTPART_TYPE_ONE_ONE = 0x00000100;
constexpr uint32_t FSTPART_TYPE_TINT = 0x09820000;
constexpr uint32_t FSTPART_TYPE_Z_UPDATE = 0x10000000;
constexpr uint32_t FSTPART_TYPE_RANDOM_FRAME = 0x20000000;

// Bits of the effect header's flag word that the drawing reads.
constexpr uint32_t FSTPART_SYSTEM_LOCAL_SPACE = 0x00000004;
constexpr uint32_t FSTPART_SYSTEM_NO_DEPTH_TEST = 0x80000000;

// System flags (the 16-bit word of the system record).
constexpr uint16_t FSTPART_SINGLE_BURST = 0x0004;
constexpr uint16_t FSTPART_FINISHED = 0x0008;
constexpr uint16_t FSTPART_EMITTED = 0x0010;
constexpr uint16_t FSTPART_HAS_PARENT = 0x0020;
constexpr uint16_t FSTPART_STOPPED = 0x0040;
constexpr uint16_t FSTPART_TWO_COPIES = 0x0080;
constexpr uint16_t FSTPART_OWN_PACKETS = 0x0200;
constexpr uint16_t FSTPART_NO_AUTO_BURST = 0x0800;
constexpr uint16_t FSTPART_NO_TEXTURE = 0x2000;
constexpr uint16_t FSTPART_DONE = 0x8000;

// Init part A (200 bytes, aligned to 16; angles in radians).
struct TEffect_FastParticleInitPartAS {
    float partLifetime;  // seconds; 0 or less: particles never die
    float rotSpeed;
    float initialSize;
    float initSizeRang;
    float burstPeriod;     // seconds between bursts; negative: a single burst
    float systemLifetime;  // seconds; -1: forever
    float minVelocity;
    float diffVelocity;
    float minRadius;
    float diffRadius;
    float minDispAngl;
    float diffDispAngl;
    float yaw, pitch, roll, yawRotSpd, pitchRotSpd;
    int32_t particleReservoir;  // negative: no limit
    uint32_t flags;
    uint16_t burstParticleCount;
    int16_t maxParticles;
    float systSize[4];
    float centerBS[4];
    TUnion128 textureName;
    float RandomAlphaRange;
    float initialAngle;
    float offsetPosition[4];
    float colorMixerBase[3];
    float angleLimit;
    float colorMixerRange[3];
    float burstPeriodRange;
    int8_t particleType, particleBounce, particleFriction, rotationAxis;
    uint8_t particleFlags, iUVMirroring, uiRandomizeFirstFrameScale, uiAlphaTestValue;
    float arcAngle;
    float savedMinVelocity;
};
static_assert(sizeof(TEffect_FastParticleInitPartAS) == 200);

// The simulation record (144 bytes, aligned to 64; colours and alphas 0 to 255). For fast particles
// the finalising step gives some words derived meanings: Accel holds the terminal velocity and
// AccelW 12582912.0, Wind y and z the first-frame scale and the rotation stop time, RotDrag 0.5 / RotDrag
// and Drag a quarter of itself.
struct TEffect_FastParticleSystemVUdataS {
    float Accel[3];
    float AccelW;
    float RGBADelta[3];
    float RGBADelta_Alpha;
    float RGBAMin[3];
    float RGBAMin_Alpha;
    float RGBAMax[3];
    float RGBAMax_Alpha;
    float RGBA0[3];
    float RGBA0_Alpha;
    float Wind[3];
    float RotDrag;
    float Drag;
    float MaxSize;
    float sizeChangeRate;
    float InvDrag;
    float animSpeedU, animSpeedV;
    float AlphaInRate, AlphaIn0;
    float nbFramesU, nbFramesV;
    float RecipFramesU, RecipFramesV;
};
static_assert(sizeof(TEffect_FastParticleSystemVUdataS) == 144);

// The compact init that replaces a particle-system channel's parameter block after post-load (16
// bytes). Its first four bytes read as an effect header of type 0; the framework hands the rest to the
// type as the channel's parameters.
struct TFstPartInitInfoS {
    int16_t sZero0;
    int16_t sZero1;
    uint32_t uiFlags;  // bit 0: the records came from the effect heap; bit 1: instances hold their packets
    ptr32<TEffect_FastParticleInitPartAS> spPartA;
    ptr32<TEffect_FastParticleSystemVUdataS> spVUdata;
};
static_assert(sizeof(TFstPartInitInfoS) == 16);
constexpr uint32_t FSTPART_INIT_FROM_HEAP = 0x1;
constexpr uint32_t FSTPART_INIT_OWN_PACKETS = 0x2;

constexpr int32_t FSTPART_BLOCK_PARTICLES = 16;

// One particle's motion state (32 bytes). Effect and object particles keep two s16 values (angle and
// rotation speed, each x 4096) in the angle word, and their effect instance (type 1) or object variant
// (type 2, first byte, -1 none) in the last word.
struct TEffect_FastParticleStateS {
    float Position[3];
    float fAngle;
    float Velocity[3];
    float fRotSpeed;
};
static_assert(sizeof(TEffect_FastParticleStateS) == 32);
using TSpecialParticleStateS = TEffect_FastParticleStateS;

// A packet of 16 particles (736 bytes).
struct TEffect_FastParticlePacketS {
    float Age[16];
    float Size[16];
    float AlphaRate[16];
    TEffect_FastParticleStateS State[16];
    uint16_t ColourWord[16];  // fast: 5-bit R, G, B factors (16 = 1.0) and the mirror bit 15; else 128 x alpha
};
static_assert(sizeof(TEffect_FastParticlePacketS) == 736);

// A particle system: one particle-system effect instance (240 bytes with its first packet pointer,
// followed by the other packet pointers, the 48-byte particle shader object record and, when the
// instance holds its own packets, the packets, 32-byte aligned).
struct TEffect_FastParticleSystemS {
    TEffectS Effect;
    float fLastFrameTime;
    uint32_t uiEmitted;
    float fBurstTimer;
    float fRemainingLife;
    int16_t sNumPackets;
    uint8_t ucPendingBurst;
    uint8_t ucPad;
    float LastEmitterPos[4];
    uint16_t usFirstLive;
    uint16_t usLiveCount;
    ptr32<uint8_t> spShaderRecord;  // type 0 only
    ptr32<void> spResource;         // texture group (0), effect definition (1), object resource (2)
    ptr32<TX_STextureGroupTexture> spTexture;
    float fPathFactor;
    float fPathSpeed;
    int16_t sPathIndex;
    uint16_t usSystemFlags;
    float fCurrentYaw;
    float fCurrentBurstPeriod;
    int16_t sSlotCount;
    uint16_t usCurrentBurstCount;
    ptr32<TEffect_FastParticleInitPartAS> spPartA;
    ptr32<TEffect_FastParticleSystemVUdataS> spVU;
    ptr32<TEffect_FastParticlePacketS> aspPackets[1];
};
static_assert(sizeof(TEffect_FastParticleSystemS) == 240);

// The particle shader object record kept in the instance (48 bytes): the shader type and the system.
// The drawing pass builds the shader layer's object from it (whose host form holds 64-bit pointers).
struct TFstPartShaderRecordS {
    int32_t eType;
    ptr32<TEffect_FastParticleSystemS> spSystem;
    uint8_t aucPad[40];
};
static_assert(sizeof(TFstPartShaderRecordS) == 48);

// The base size of an instance of n packets (system record, packet pointers, shader record).
inline uint32_t FstPart_InstanceBaseSize(uint32_t packets) { return 288u + 4u * (packets - 1u); }
inline TFstPartShaderRecordS* FstPart_ShaderRecordSlot(TEffect_FastParticleSystemS* system, uint32_t packets) {
    return reinterpret_cast<TFstPartShaderRecordS*>(reinterpret_cast<uint8_t*>(system->aspPackets) + 4u * packets);
}

// The system's texture. 1 with null outputs for types 1 and 2; 0 (and FSTPART_NO_TEXTURE set) when the
// texture is not loaded. The lookup runs once and its answer is kept in the system.
uint8_t FstPart_GetTextureInfo(TEffect_FastParticleSystemS* system, TX_STextureGroup** group,
                               TX_STextureGroupTexture** texture);

// The engine.
TEffect_FastParticleSystemS* FstPart_CreateSystem(char* info, TEffectS* memory);
int32_t FstPart_SimulateOneSystem(TEffect_FastParticleSystemS* system, float dt, float lastDt);
float FstPart_UpdateBurst(TEffect_FastParticleSystemS* system, int32_t live, int32_t detail, float timeOffset,
                          int32_t* added);
int32_t FstPart_AddBurst(TEffect_FastParticleSystemS* system, int32_t count, float timeOffset);
void FstPart_ComputeDispersionPositionAndVelocity(TEffect_FastParticleSystemS* system,
                                                   TEffect_FastParticleStateS* state, float radius,
                                                   float timeOffset);
void FstPart_DeallocateSystem(TEffect_FastParticleSystemS* system);
// Draws the object particles of a type-2 system (types 0 and 1 draw nothing here).
void FstPart_RenderSpecialParticles(TEffect_FastParticleSystemS* system);
// Live particles of every running particle system.
int32_t FstPart_CountLiveParticles();

// The bounce and friction rows (indexed 0 to 4).
extern const float gsFstPartBounce[5];
extern const float gsFstPartFriction[5];

// ---- glows ------------------------------------------------------------------------------------------

// One glow definition (48 bytes), as the sun flare fills it and the Glows shader type draws it.
struct TGlowDefS {
    float Position[4];   // x, y, z, w
    uint32_t uiColour0;  // R in the lowest byte, A in the highest
    uint32_t uiColour1;
    float fScale0;
    float fScale1;
    float fRotation;  // radians
    uint8_t bNoDepth;  // the screen flag: drawn without depth test, in the second pass
    uint8_t ucShape;   // bit 7: not drawn
    uint8_t ucFlag3;
    uint8_t aucPad[9];
};
static_assert(sizeof(TGlowDefS) == 48);
static_assert(offsetof(TGlowDefS, uiColour0) == 16 && offsetof(TGlowDefS, fScale0) == 24 &&
              offsetof(TGlowDefS, fRotation) == 32 && offsetof(TGlowDefS, bNoDepth) == 36 &&
              offsetof(TGlowDefS, ucShape) == 37 && offsetof(TGlowDefS, ucFlag3) == 38);

constexpr int32_t GLOW_MAX_DEFS = 160;

// The definitions of one view of one frame (7,696 bytes as the glow module allocates it).
struct TGlowRenderList {
    TGlowDefS asGlows[GLOW_MAX_DEFS];
    int32_t iCount;
    uint8_t aucPad[12];
};
static_assert(sizeof(TGlowRenderList) == 7696);
