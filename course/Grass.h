// Grass near the camera: the hole's 'gras' chunk divides the course into 2.5-yard cells with compressed
// blade data; each view the cells around the camera that it can see get blade geometry built into
// patches from a fixed pool (kept while a cell stays visible, reused by corner), drawn farthest first in
// two passes through the grass shader type, swaying with the wind from one shared 64-entry table and
// coloured from a 256 x 256 texture of the ground rendered from above. Grass networks (type 6) give an
// area its blade texture and height.
#pragma once

#include <cstdint>

#include "graphics/GoShaderObject.h"
#include "graphics/GoShaderObject_Grass_Gc.h"

struct TStreamData;
struct TNetwork;
struct RC_SRenderCtx;
struct CA_SCamera;
struct FB_SFrameBuffer;
struct VM_SViewport;

constexpr int32_t kGrassMaxNetworks = 10;
constexpr float kGrassCellSize = 2.5f;
constexpr int32_t kGrassPatchesPerLevel = 16;
constexpr int16_t kGrassGridVersion = 101;

extern const char* const g_xpGrassTextureNames[4];

// One pooled patch.
struct Grass_SPatch {
    float fX, fZ;        // corner of its cell
    float fDistanceSq;   // to the camera
    int32_t iListed;     // 1 while in a visible list
    uint8_t ucVisible;   // visible this frame
    SD_SShaderObject_Static sObject;  // grass type
    void (*pfnRelease)(Grass_SPatch*);
    void* pPooled;
    uint8_t ucBuilt;
    SD_SRender_Format_POS_SHORT2* spVertices;
    int32_t iCapacity;   // 16-byte units
    const uint8_t* pRecord;
};

struct Grass_SGrassMgr {
    // What the grass type's patch build reads: the patch records (12 bytes each), the material-change
    // block ('gmcd'), the row draw-kick block ('grkb') and the rows per patch (the blade density).
    uint8_t* pPatchDescriptors;
    uint32_t uiPatchCount;
    uint32_t* pVertexGrassBits;
    uint32_t* pRowStartBits;
    int32_t iRowsPerPatch;

    const uint8_t* pCellTable;  // N big-endian s16 record indices, row by row
    int32_t iGrassLevel;
    int16_t sOriginX, sOriginZ, sGridWidth, sGridHeight;
    float afSwayShape[4];  // view-angle colour weight, sway offset weight, second-wave shift, cross weight
    int32_t iNumNetworks;
    TNetwork* apNetworks[kGrassMaxNetworks];
    int32_t aiNetworkTexture[kGrassMaxNetworks];
    float afNetworkHeight[kGrassMaxNetworks];
    RC_SRenderCtx* spOrthoCtx;
    CA_SCamera* spOrthoCamera;
    FB_SFrameBuffer* spOrthoFrameBuffer;
    VM_SViewport* spOrthoViewport;
    int32_t iCapacityFactor;  // 1, 2 or 4
    Grass_SPatch* spPool;
    int32_t iPoolCount;
    Grass_SPatch** spFree;
    int32_t iFreeCount;
    Grass_SPatch** spRelease;
    int32_t iReleaseCount;
    Grass_SPatch** aspVisible[2];
    int32_t aiVisibleCount[2];
    int32_t iCurrentList;
    float fMinX, fMinZ, fMaxX, fMaxZ;  // corners of the visible patches
    float afRandom[16];
    float afColourFactors[4];
    float afSway[64][4];
    float afScroll[2];  // z and x
    float afTextureMtx[2][4];
    float afFadeMtx[2][4];
    SD_SGrassRenderParameters sDraw;
    TStreamData* spGrasChunk;
    float fGrassHeight;
    float fFadeLength, fFadeStart, fReach;
    uint8_t ucTopColour, ucTipColour, ucDrawColour;
    float fRandomScale, fLastRandomScale;
    float fOrthoHeight;
    float fColourFactor;
    uint8_t ucUpdate, ucDraw, ucRebuildTexture;
    float fTiltFade;
    float fTiltHigh, fTiltLow;  // camera direction y: 0 and -0.36
    float fCalmAngle;
    float fScrollSpeed;
    float fSwayPhase;
    float fPhaseSpeed;
    float fSwayAmplitude;
    float afSwayDirection[2];  // x and z, times the amplitude
    int32_t aiWidthLevel[2];
    uint8_t ucForceRebuild;
    int32_t iTextureIndex;
    uint8_t ucFirstUpdateDone;
    uint32_t uiMatChangeBytes, uiKickBytes;
};

extern Grass_SGrassMgr g_sCurrentGrassMgr;
extern Grass_SGrassMgr* g_spCurrentGrassMgr;
extern uint8_t Grass_UpdateFlag_GC;

// The compressed blade data of the current 'gras' chunk, read by the grass type.
struct Grass_SCompressedPatchData {
    static uint8_t* pCompressedData_m;
    static uint32_t uiCompressedSize_m;
};

void GrassStream_vRegisterStreamClients();
void GrassStream_vUnRegisterStreamClients();
void GrassStream_vLoadDatafromStream(TStreamData* chunk);
void GrassStream_vLoadMatChangeDataFromStream(TStreamData* chunk);
void GrassStream_vLoadRowDrawKickDataFromStream(TStreamData* chunk);
void GrassStream_vNetworkLoadCallback(TNetwork* network);

void Grass_vInitModule();
void Grass_vCloseModule();
void Grass_vDeInitForHole();
void Grass_SetHeight(float height);
// Whether the point (its x and z) lies inside one of the current grass manager's area outlines, its grass
// networks; false with no manager or no networks. Cameras keep a yard higher over those areas.
bool Grass_IsInsideAreaOutline(const float* pos);
void Grass_vUpdate();
void Grass_vRender();

// Internal steps, reachable for tools and tests.
int32_t GrassPatch_iInit();
Grass_SPatch* GrassPatch_spGetUnusedPatch(long capacity);
void GrassRender_vCullAndSortPatches();
void GrassRender_vAddPatchToRenderList(int x, int z, float distanceSquared, int32_t result);
int Grass_iPatchCompareFunc(const void* a, const void* b);
void GrassRender_vBuildAndUploadOneTimeData();
void GrassRender_vDrawPatches();
void GrassOrtho_vInitRenderCtx();
void GrassOrtho_vBuildTexture();
// The sway direction and table for a wind of speed v along (wx, wz); used by the update.
void Grass_vComputeSway(float wx, float wz, float v);
