// The fast particle systems of the visual effects and the glow list of the glow system, as the shader
// types that draw them read them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/HashString.h"

struct TX_STextureGroup;
struct TX_STextureGroupTexture;

// Type flag bits.
constexpr uint32_t FSTPART_TYPE_ADDITIVE = 0x00000080;
constexpr uint32_t FSTPART_TYPE_ONE_ONE = 0x00000100;
constexpr uint32_t FSTPART_TYPE_TINT = 0x09820000;
constexpr uint32_t FSTPART_TYPE_Z_UPDATE = 0x10000000;
constexpr uint32_t FSTPART_TYPE_RANDOM_FRAME = 0x20000000;

// System flag bits.
constexpr uint32_t FSTPART_SYSTEM_LOCAL_SPACE = 0x00000004;
constexpr uint32_t FSTPART_SYSTEM_NO_DEPTH_TEST = 0x80000000;
constexpr uint16_t FSTPART_NO_TEXTURE = 0x2000;  // bit of the 16-bit system flag word

// INTERIM: the visual-effect system is not built; only the fields the renderer reads.
struct TEffect_FastParticleTypeS {
    uint32_t uiFlags;
    uint8_t ucAlphaThreshold;
    uint8_t bUntextured;
    HashString TextureName;
};

struct TEffect_FastParticleEmissionS {
    float Drift[4];
    float ColourRate[3];
    float ColourMin[4];
    float ColourMax[4];
    float StartColour[4];
    float fFrameOffsetScale;
    float fSpinTimeLimit;
    float fSpinDecay;
    float fDrag;
    float fMaxSize;
    float fGrowth;
    float fDragReach;
    float fFrameRateU, fFrameRateV;
    float fFadeSlope, fFadeStart;
    float fFramesU, fFramesV;
    float fFrameWidth, fFrameHeight;
};

constexpr int32_t FSTPART_BLOCK_PARTICLES = 16;

// One half of a block of 16 particles (736 bytes).
struct TEffect_FastParticleHalfS {
    float Age[16];
    float StartSize[16];
    float AlphaRate[16];
    float Motion[16][8];  // start x, y, z, angle; velocity x, y, z, spin
    uint16_t Tint[16];    // 5-bit R, G, B factors (16 = 1.0); bit 15 mirrors the texture
};
static_assert(sizeof(TEffect_FastParticleHalfS) == 736);

struct TEffect_FastParticleBlockS {
    TEffect_FastParticleHalfS Half[2];
};

struct TEffect_FastParticleSystemS {
    TEffect_FastParticleTypeS* spType;
    TEffect_FastParticleEmissionS Emission;
    uint32_t uiSystemFlags;
    uint16_t uiFlags;  // bit 0x2000: the texture is missing
    float (*pLocalMatrix)[4];  // 4x4, may be null
    uint8_t ucActiveHalf;
    uint16_t uiLiveCount[2];
    uint16_t uiOldest[2];
    int16_t sCapacity;
    TEffect_FastParticleBlockS** spBlocks;  // capacity / 16 blocks, rounded up
    TX_STextureGroup* spCachedGroup;
    TX_STextureGroupTexture* spCachedTexture;
};

// INTERIM: answers from the texture registry as the visual-effect system will; it moves there.
// The system's texture. True with null outputs for an untextured type; false (and bit 0x2000 of the flag
// word set) when the type's texture is not loaded.
uint8_t FstPart_GetTextureInfo(TEffect_FastParticleSystemS* system, TX_STextureGroup** group,
                               TX_STextureGroupTexture** texture);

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
