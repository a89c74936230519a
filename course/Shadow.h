// Projected character shadows: a character's silhouette seen from the sun, flattened onto the ground
// under its feet, drawn into the alpha of the top-left 256 x 256 pixels of the frame, copied into an
// 8-bit colour-indexed texture and laid over the course's ground triangles under the shadow's rectangle.
// The grass renderer reads the same texture and rectangle.
#pragma once

#include <cstdint>

#include "course/TerrainGameData.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject.h"
#include "platform/gx/GX.h"

struct TCharacter;
struct CA_SCamera;
struct VM_SViewport;
struct FB_SFrameBuffer;
struct RC_SRenderCtx;

enum SH_eShadowType : int32_t { SH_SHADOW_GOLFER = 0, SH_SHADOW_SKELETAL = 1 };

// The shadow's texture record is a display-state texture header: the projection hands it to the display
// state, whose texture path loads the look-up table with it and multiplies the texel by the vertex colour.
using SH_STextureRecord = TX_STextureHeader;

struct SH_SShadowMgr {
    alignas(32) uint8_t aucTlut[1024];  // the first 512 bytes: 256 RGB5A3 entries
    uint8_t* pImage;                    // 256 x 256 texels
    CA_SCamera* spCamera;
    VM_SViewport* spViewport;
    FB_SFrameBuffer* spFrameBuffer;
    RC_SRenderCtx* spRenderCtx;
    float Centre[4];  // (x, ground height, z, 1)
    float fHalfWidth;
    float fHalfDepth;
    int32_t iTextureWidth;
    int32_t iTextureHeight;
    SH_STextureRecord sTextureRecord;
    SD_SShaderObject_Dynamic asObjects[2];
    int32_t iGrassShadow;  // the grass renderer lays the shadow over grass while non-zero
    int32_t iFrameWord;
};
extern SH_SShadowMgr SH_gsShadowMgr;
extern SH_SShadowMgr* SH_gspCurrentShadowMgr;

constexpr float SHADOW_HEIGHT_FUDGE = 0.01f;
constexpr int32_t SH_MAX_VERTICES = 2048;
constexpr int32_t SH_MAX_ELEMENTS = 1024;

struct SH_SElementInfo {
    uint32_t uiKind;
    uint16_t usFirst;
    uint16_t usCount;
};
extern float* shad_pVtxs;
extern uint8_t* shad_pColors;
extern float* shad_pTexCoords;
extern uint16_t* shad_pIndices;
extern SH_SElementInfo* shad_pElementInfo;
extern TGD_PolygonReference SH_gpRefList[SH_MAX_ELEMENTS];

void shadowInitModule(int32_t value);
void shadowCloseModule();
void Shadow_InitForHole();
void shadowDepBuildCLUT(int32_t value);
void shadowResetForNewFrame();
void shadowGenerateTexture(TCharacter* character, int32_t type, int32_t zero);
void SH_vClearShadowFrameBuffer();
void shadowRenderMapToGround(TCharacter* character, int32_t type, int32_t zero);

// The steps of a generation, each on its own.
// The height of the ground the shadow falls on under a reference point (0 without terrain data).
float SH_fShadowGroundHeight(const float* reference);
// The point a character's shadow is laid from: the mean of the two foot bones for a golfer, bone 1 for
// any other kind (the flag); false when the skeleton lacks them or has no world matrices.
bool SH_bShadowReference(const TCharacter* character, float* out);
// The planar projection from the light onto the plane y = h (row vectors).
void SH_vBuildProjection(const float* light, float h, float out[4][4]);
// The rectangle of a world box's shadow: centre (x, h, z, 1) and half extents; false (nothing stored)
// when a half extent is not above 0 or not finite.
bool SH_bFitRectangle(const float proj[4][4], const float* boxMin, const float* boxMax, float h, float* centre,
                      float* halfWidth, float* halfDepth);
// Gathers the ground runs under the current rectangle into the geometry arrays: the element count, with
// the vertex count in `vertices`.
int32_t SH_iGatherGround(int32_t references, int32_t* vertices);
