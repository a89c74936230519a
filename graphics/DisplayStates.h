// The display-state cache: the game's fixed-function graphics state in one record. Drawing code writes
// fields, ORs the matching bits into a dirty word and flushes; the flush makes only the graphics calls
// of what is dirty, then clears both dirty words.
#pragma once

#include <cstdint>

#include "graphics/RenderSurface.h"
#include "platform/gx/GXStruct.h"

struct TX_STextureGroup;
struct TX_STextureGroupTexture;

// A texture loaded directly rather than through a texture group (screen copies, masks, blur buffers).
struct TX_STextureHeader {
    GXTexObj TexObj;
    GXTlutObj TlutObj;
    uint8_t bHasTlut;
};

// Material flags.
constexpr uint32_t DS_MATERIAL_TEXTURED = 0x10;
constexpr uint32_t DS_MATERIAL_FOG = 0x20;
constexpr uint32_t DS_MATERIAL_BLEND = 0x40;

// Dirty word A, uiStateChanges.
constexpr uint32_t DS_CHANGED_ZFUNC = 0x1;
constexpr uint32_t DS_CHANGED_ZUPDATE = 0x2;
constexpr uint32_t DS_CHANGED_ALPHATEST = 0x4;
constexpr uint32_t DS_CHANGED_FOG = 0x8;
constexpr uint32_t DS_CHANGED_BLEND = 0x10;
constexpr uint32_t DS_CHANGED_TEV = 0x20;
constexpr uint32_t DS_CHANGED_GLOBALALPHA = 0x80;
constexpr uint32_t DS_CHANGED_MATRICES = 0x100;
constexpr uint32_t DS_CHANGED_SCISSOR = 0x200;
constexpr uint32_t DS_CHANGED_CLIPMODE = 0x400;
constexpr uint32_t DS_CHANGED_VIEWPORT = 0x800;
constexpr uint32_t DS_CHANGED_SURFACE = 0x1000;

// Dirty word B, uiTextureStateChanges.
constexpr uint32_t DS_CHANGED_TEXTURE = 0x1;
constexpr uint32_t DS_CHANGED_TEXTUREHEADER = 0x2;
constexpr uint32_t DS_CHANGED_VIDEOTEXTURES = 0x4;

struct DS_SDisplayStates {
    GXCompare eZFunc;
    uint8_t bZUpdate;
    GXCompare eAlphaFunc;
    uint8_t ucAlphaRef;
    uint8_t bAlphaTest;
    GXBlendFactor eBlendSrc;
    GXBlendFactor eBlendDst;
    GXBlendMode eBlendMode;
    uint8_t ucGlobalAlpha;
    uint8_t bGlobalAlpha;
    uint32_t uiMaterialFlags;
    GXFogType eFogType;
    float fFogStart;
    float fFogEnd;
    uint8_t FogColor[4];
    float PositionMtx[4][4];
    float ProjectionMtx[4][4];
    float fFogNearZ;
    float fFogFarZ;
    int32_t iScissorX0, iScissorX1, iScissorY0, iScissorY1;
    float fViewportX, fViewportY, fViewportW, fViewportH, fViewportNear, fViewportFar;
    int32_t iSurfaceID, iSurfaceWidth, iSurfaceHeight, iSurfacePage;
    uint32_t uiSurfaceWriteMask;
    DC_EPixelFormat eSurfacePixelFormat;
    GXClipMode eClipMode;
    TX_STextureGroup* spTextureGroup;
    TX_STextureGroupTexture* spTexture;
    TX_STextureHeader* spTextureHeader;
    GXTexObj* spVideoTextures;  // luma, first chroma, second chroma
    uint32_t uiStateChanges;
    uint32_t uiTextureStateChanges;
};

extern DS_SDisplayStates gDisplayStates;
// Set while custom 3-D content is drawn under an active UI mask, 0 otherwise.
extern int32_t gHackReverseZbufferState;

// State batches: buffers for recorded display lists of state changes.
constexpr int32_t DS_NUM_BATCHES = 5;
constexpr uint32_t DS_BATCH_BYTES = 4096;

struct DS_SStateBatch {
    alignas(32) uint8_t aucList[DS_BATCH_BYTES];
    uint32_t uiSize;  // bytes recorded; 0: the batch is free
};

struct DS_SBatchMgr {
    uint32_t uiSearchStart;  // where the search for a free batch starts
    uint32_t uiNumTaken;
    DS_SStateBatch asBatches[DS_NUM_BATCHES];
};

extern DS_SBatchMgr DS_gsBatchMgr;
extern DS_SBatchMgr* DS_gspCurrentBatchMgr;

void DS_vInitModule();
void DS_vCloseModule();
void DS_vFlushStateChanges();
