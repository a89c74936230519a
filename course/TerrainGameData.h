// The terrain game data of a hole: the collision and surface model that every ground query, collision
// test, drop search and the cup and tee placement read. It arrives as one big-endian 'tgd ' chunk and is
// used in place: the loader checks the whole chunk, then turns its offsets into 32-bit addresses once.
//
// Positions are in yards, y up; a position argument is four floats (x, y, z, w), of which x, y and z are
// read. Heights without ground are Ter_kNoGround (-65536.125).
#pragma once

#include <cstdint>

#include "course/TerrainLighting.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "platform/base/Ptr32.h"

struct TStreamData;
struct TNetwork;
struct TGD_MaterialInfo;

constexpr uint32_t kTerrainGameDataChunkId = FourCC("tgd ");
constexpr uint32_t kTerrainRendererChunkId = FourCC("ter ");
constexpr float Ter_kNoGround = -65536.125f;
// Object indices at or above this are refused: the collision masks hold one byte per object.
constexpr uint32_t Ter_kMaxObjects = 1000;

struct TGD_Vertex {
    bef32 x, y, z;
};
static_assert(sizeof(TGD_Vertex) == 12);

// One entry of the vertex-reference table: the address of the vertex at a strip position.
using TGD_VertexRef = be_ptr32<TGD_Vertex>;

struct TGD_Cell {
    be32 uiPolyRefs;     // bits 31..12 first polygon reference, bits 11..0 their number
    be16 usObjectCount;  // entries of the cell's object list
    be16 usObjectFirst;  // first entry in the u16 list at header 0x68
    bes16 sTop;          // whole-yard height at or above every vertex of the cell
    bes16 sBottom;       // whole-yard height at or below every vertex

    uint32_t FirstPolyRef() const { return uiPolyRefs.get() >> 12; }
    uint32_t PolyRefCount() const { return uiPolyRefs.get() & 0xFFFu; }
};
static_assert(sizeof(TGD_Cell) == 12);

struct TGD_TerrainDataExtraInfo {
    be16 usObject;       // 0 ground, else the object instance the strip belongs to
    uint8_t ucVariant;   // bits 0-3 pin-placement mask, bit 5 tee 3 only
    uint8_t ucMaterial;  // course material index
    int8_t cWidthLow;
    int8_t cWidthHigh;
    int8_t cWidthType;     // -1: present at every width
    int8_t cMorphChannel;  // 0-3, -1 not morphed
};
static_assert(sizeof(TGD_TerrainDataExtraInfo) == 8);

// One triangle strip of the polygon-reference table.
struct TGD_PolygonReference {
    be16 usFirstLow;
    be16 usExtraInfo;
    uint8_t ucFirstHigh;
    uint8_t ucTriangles;

    uint32_t First() const { return (uint32_t(ucFirstHigh) << 16) | usFirstLow.get(); }
    TGD_TerrainDataExtraInfo* Info() const { return pTerrainDataExtraInfoList + usExtraInfo.get(); }

    // The extra-info table of the current terrain data.
    static TGD_TerrainDataExtraInfo* pTerrainDataExtraInfoList;
};
static_assert(sizeof(TGD_PolygonReference) == 6);

struct TGD_ObjectInstanceInfo {
    bef32 Centre[3];
    bef32 fRadius;
    bef32 Base[3];
    bef32 fBaseRadius;
    be16 usGroup;  // model group in the renderer's object tree
    be16 usModel;  // model within that group
    uint8_t ucFlags;  // bits 0-3 hidden in season n, 0x10 hidden on tee 3, 0x80 only on tee 3
    uint8_t ucMorph;
    int8_t cMorphChannel;
    uint8_t ucUnused;
};
static_assert(sizeof(TGD_ObjectInstanceInfo) == 40);

// The chunk header; the lighting block that the light-fog environments read follows it.
struct TGD_TerrainInfo {
    be32 uiColumns;
    be32 uiRows;
    bef32 fOriginX, fOriginZ;
    bef32 fSizeX, fSizeZ;
    be32 uiPositions;
    be32 uiUnused1c;
    be32 uiPolyRefCount;
    be32 uiUnused24, uiUnused28;
    be16 usCellCount;
    be16 usHasRemap;
    TGD_VertexRef spVertices;              // 0x30
    be_ptr32<TGD_VertexRef> spVertexRefs;  // 0x34
    be_ptr32<uint8_t> pFlags;              // 0x38
    be_ptr32<uint8_t> pAmbient;            // 0x3c
    be_ptr32<uint8_t> pMorph;              // 0x40
    be_ptr32<TGD_Cell> spCells;            // 0x44
    be_ptr32<uint8_t> pLightFog;           // 0x48
    be_ptr32<uint8_t> pSun;                // 0x4c
    be_ptr32<uint8_t> pSky;                // 0x50
    be_ptr32<uint8_t> p54;
    be_ptr32<uint8_t> p58;
    be_ptr32<TGD_ObjectInstanceInfo> spObjects;   // 0x5c
    be_ptr32<TGD_PolygonReference> spPolyRefs;    // 0x60
    be_ptr32<TGD_TerrainDataExtraInfo> spExtra;   // 0x64
    be_ptr32<be16> pCellObjects;                  // 0x68
    be_ptr32<be16> pRemap;                        // 0x6c
    bef32 SunOverride[3];                         // 0x70
    bef32 fLowestPlayable;                        // 0x7c
    bef32 Cups[4][4];                             // 0x80
    bef32 Tees[4][4];                             // 0xc0
    uint8_t aucUnused100[16];
    TGD_LightingData sLighting;  // 0x110

    // Number of vertex-reference entries (the table runs up to the flag bytes).
    uint32_t VertexRefCount() const {
        return uint32_t((reinterpret_cast<uintptr_t>(pFlags.get()) - reinterpret_cast<uintptr_t>(spVertexRefs.get())) / 4);
    }
};
static_assert(sizeof(TGD_TerrainInfo) == 0x110 + 208);

class Ter_TerrainGameDataMgr {
public:
    TGD_TerrainInfo* GetTGD() const { return spTerrain; }
    void Ter_LoadTGDFromStream(TStreamData* chunk);
    static void Ter_vRegisterStreamClients();
    static void Ter_vUnregisterStreamClients();
    void CopyMorphedVerts();

    TGD_TerrainInfo* spTerrain = nullptr;
    TStreamData* spStreamData = nullptr;
    float (*pMorphedVerts)[3] = nullptr;  // TGD_Vertex copies, in the arena
    uint32_t uiMorphedVertCount = 0;
};
extern Ter_TerrainGameDataMgr Ter_gTerrainGameDataMgr;
extern bool Ter_gUsePinPlacementOverride;
extern uint32_t Ter_giPinPlacementMaskOverride;
// Set once the collision vertices carry the applied morph weights; cleared when terrain data is installed.
extern bool Ter_gUpdateCollision;
extern const float Ter_gMorphScales[4];

void Ter_LoadTGDFromStreamStatic(TStreamData* chunk);
// Checks the whole chunk against its size and the held 'ter ' data; false (with a diagnostic) refuses it.
bool Ter_ValidateTGD(const uint8_t* data, uint32_t size);
void Ter_InitTGD(TGD_TerrainInfo* tgd);
void Ter_UpdateTerrainCollisionMorphData(Ter_TerrainGameDataMgr* mgr);
int Ter_PtrComp(const void* a, const void* b);
void Ter_ComputeHighestPointInEveryTriangle(TGD_TerrainInfo* tgd);
void Ter_ClearVertexProcessedBit(TGD_TerrainInfo* tgd);
float Ter_CalcLowestPlayableWorldHeight(TGD_TerrainInfo* tgd);
float Ter_LowestPlayableWorldHeight(TGD_TerrainInfo* tgd);
void Ter_Init();
void Ter_Close();
// The hole stream manager's registration points for the terrain game data.
void TerrainGameData_RegisterStreamClients();
void TerrainGameData_UnregisterStreamClients();
struct LF_SLightFogEnv;
// The current environment of the light-fog environment manager.
LF_SLightFogEnv* LF_spGetCurrentLightFogEnvironment();

// Data helpers shared by the queries.
// Cell record of a grid square, or null (outside the grid, no record).
TGD_Cell* Ter_GetCell(const TGD_TerrainInfo* tgd, int32_t column, int32_t row);
// Grid square of a position (saturating: non-finite or huge values fall outside).
void Ter_CellOf(const TGD_TerrainInfo* tgd, float x, float z, int32_t* column, int32_t* row);
int32_t Ter_WidthType(const TGD_TerrainDataExtraInfo* info);
int32_t Ter_MorphChannel(int8_t channel);

// Ground queries.
float Ter_GetSupportingGroundTriangle(TGD_TerrainInfo* tgd, const float* pos, TGD_Cell** cell,
                                     TGD_PolygonReference** polyref, TGD_VertexRef** verts, uint32_t* index);
float Ter_GetCoveringGroundTriangle(TGD_TerrainInfo* tgd, const float* pos, TGD_Cell** cell,
                                    TGD_PolygonReference** polyref, TGD_VertexRef** verts, uint32_t* index);
float Ter_GetSupportingWorldTriangle(TGD_TerrainInfo* tgd, const float* pos, TGD_Cell** cell,
                                     TGD_PolygonReference** polyref, TGD_VertexRef** verts);
float Ter_GetLowestGroundTriangle(TGD_TerrainInfo* tgd, const float* pos, TGD_Cell** cell,
                                  TGD_PolygonReference** polyref, TGD_VertexRef** verts, uint32_t* index);
float Ter_GetHighestGroundTriangle(TGD_TerrainInfo* tgd, const float* pos, TGD_Cell** cell,
                                   TGD_PolygonReference** polyref, TGD_VertexRef** verts, uint32_t* index);
float Ter_GetHighestPlayableGroundTriangle(TGD_TerrainInfo* tgd, const float* pos, TGD_Cell** cell,
                                           TGD_PolygonReference** polyref, TGD_VertexRef** verts, uint32_t* index);
void Ter_GetSupportingAndCoveringGroundTriangles(TGD_TerrainInfo* tgd, const float* pos,
                                                 TGD_PolygonReference** supPolyref, float* supHeight,
                                                 TGD_VertexRef** supVerts, TGD_PolygonReference** covPolyref,
                                                 float* covHeight, TGD_VertexRef** covVerts);
float Ter_GetSupportingGroundHeight(TGD_TerrainInfo* tgd, const float* pos);
float Ter_GetCoveringGroundHeight(TGD_TerrainInfo* tgd, const float* pos);
float Ter_GetLowestGroundHeight(TGD_TerrainInfo* tgd, const float* pos);
float Ter_GetHighestGroundHeight(TGD_TerrainInfo* tgd, const float* pos);
float Ter_GetHighestPlayableGroundHeight(TGD_TerrainInfo* tgd, const float* pos);
float Ter_GetSupportingWorldHeight(TGD_TerrainInfo* tgd, const float* pos);
TGD_MaterialInfo* Ter_GetSupportingGroundMaterial(TGD_TerrainInfo* tgd, const float* pos);
TGD_MaterialInfo* Ter_GetSupportingWorldMaterial(TGD_TerrainInfo* tgd, const float* pos);
float Ter_GetSupportingGroundData(TGD_TerrainInfo* tgd, const float* pos, TGD_MaterialInfo** material, float* normal);
float Ter_GetSupportingWorldData(TGD_TerrainInfo* tgd, const float* pos, TGD_MaterialInfo** material, float* normal);
float Ter_GetHighestPlayableGroundData(TGD_TerrainInfo* tgd, const float* pos, TGD_MaterialInfo** material,
                                       float* normal);
bool Ter_GetSupportingGroundNormal(TGD_TerrainInfo* tgd, const float* pos, float* normal);
float Ter_GetCoveringGroundHeightAndNormal(TGD_TerrainInfo* tgd, const float* pos, float* normal);
void Ter_GetEnclosingGroundHeight(TGD_TerrainInfo* tgd, const float* pos, float* supHeight, float* covHeight);
void Ter_GetEnclosingGroundData(TGD_TerrainInfo* tgd, const float* pos, float* supHeight,
                                TGD_MaterialInfo** supMaterial, float* supNormal, float* covHeight,
                                TGD_MaterialInfo** covMaterial, float* covNormal);
bool Ter_PointInTriangleXZpY(const float* p0, const float* p1, const float* p2, float x, float z, float* outY);
int32_t Ter_GetTerrainLayers(TGD_TerrainInfo* tgd, const float* pos, TGD_MaterialInfo** materials, float* heights,
                             int32_t max);
float Ter_GetAmbientLight(TGD_TerrainInfo* tgd, const float* pos);
int32_t Ter_GetGroundPolyList(TGD_TerrainInfo* tgd, const float* p0, const float* p1, const float* p2,
                              const float* p3, TGD_PolygonReference* out, int32_t max, uint32_t excludeFlags);
// The upward unit normal (w = 0) of a triangle given by its three vertex references.
void Ter_TriangleNormal(const TGD_VertexRef* verts, float* normal);

// Collision tests.
bool Ter_CheckForGroundCollision(TGD_TerrainInfo* tgd, const float* from, const float* to, float* point,
                                 float* normal, TGD_MaterialInfo** material, TGD_ObjectInstanceInfo** object);
bool Ter_CheckForObjectCollision(TGD_TerrainInfo* tgd, const float* from, const float* to, float* point,
                                 float* normal, TGD_MaterialInfo** material, TGD_ObjectInstanceInfo** object);
bool Ter_CheckForSolidWorldCollision(TGD_TerrainInfo* tgd, int32_t player, const float* from, const float* to,
                                     float* point, float* normal, TGD_MaterialInfo** material,
                                     TGD_ObjectInstanceInfo** object);
bool Ter_CheckForWorldCollision(TGD_TerrainInfo* tgd, int32_t player, const float* from, const float* to,
                                float* point, float* normal, TGD_MaterialInfo** material,
                                TGD_ObjectInstanceInfo** object, uint8_t* kind);
bool Ter_CheckForPinCollision(TGD_TerrainInfo* tgd, int32_t player, const float* from, const float* to,
                              float* point, float* normal, TGD_MaterialInfo** material,
                              TGD_ObjectInstanceInfo** object);
bool Ter_LineTriangleIntersection(const float* origin, const float* dir, float maxT, const TGD_VertexRef* verts,
                                  float* outT, float* point, float* normal);
void Ter_SetObjectCollisionMasks(TGD_TerrainInfo* tgd, const float* segStart, const float* dir, float length,
                                 int32_t column, int32_t row);
extern uint8_t Ter_ObjectCollisionMasks[Ter_kMaxObjects];

// Course networks and the obstruction test.
extern TNetwork* Ter_OOBNetworkList[5];
extern int32_t Ter_NumOOBNetworks;
extern TNetwork* Ter_FreeDropNetworkList[25];
extern int32_t Ter_NumFreeDropNetworks;
extern TNetwork* Ter_HazardNetworkList[25];
extern int32_t Ter_NumHazardNetworks;
void Ter_OOBNetworkLoadCallback(TNetwork* network);
void Ter_FreeDropNetworkLoadCallback(TNetwork* network);
void Ter_HazardNetworkLoadCallback(TNetwork* network);
bool Ter_PointInOOBNetwork(const float* pos);
bool Ter_PointInFreeDropNetwork(const float* pos);
bool Ter_PointInHazardNetwork(const float* pos);
int32_t Ter_iNumOOBNetworksLoaded();
TNetwork* Ter_GetOOBNetwork(int32_t i);
bool Ter_CollisionWithOOBNetwork(const float* from, const float* to, float* out);
bool Ter_CheckObjectAndHazardObstruction(const float* pos, float objectRadius, uint8_t flaggedObjectsOnly,
                                         uint8_t checkAreas, float sampleOffset, uint8_t checkSlope,
                                         float slopeFactor);

// Drop test.
bool Ter_IsValidDropSurface(int32_t material);
float Ter_CheckForDropLocation(TGD_TerrainInfo* tgd, const float* pos, uint8_t networksOnly, uint8_t* valid,
                               uint8_t* goodLie, TGD_MaterialInfo** material);
bool Ter_SearchAreaForDropLocation(int32_t player, const float* centre, uint8_t goodLieOnly, uint32_t lieClass,
                                   float limit, float* out, TGD_MaterialInfo** material);

bool Ter_SearchForDropLocation(int32_t player, uint8_t preferFlag, uint8_t teeRule, float* out);
bool Ter_FindDropLocation(int32_t player, uint8_t hazardRelief, uint8_t teeRule, float* out);

// Cup and tee placement.
extern float Ter_CupGeometryBounds[4][2][3];
extern bool Ter_bFoundCupGeometry;
// Host-order copies of cup record `placement` and tee record `tee` (record 0 outside 0-3; zero without
// terrain data). The records themselves stay big-endian in the chunk.
float* Ter_GetCupLocation(int32_t placement);
float* Ter_GetTeeLocation(int32_t tee);
void Ter_SetupCupPlacement(TGD_TerrainInfo* tgd);
bool Ter_ParseCupActor(TStreamData* chunk);
void Ter_ParseTeeActor(TStreamData* chunk);
void Ter_UpdateTerrainCollisionWidthData(TGD_TerrainInfo* tgd);
void Ter_OrientFlagForWindDirection();

// The look-up cache of three ground queries (kind 0 supporting, 1 supporting and covering, 2 covering).
// An entry keeps 36 bytes with 32-bit addresses, so a 1,152-byte block holds 32 entries.
struct GTU_CacheEntry {
    int32_t Key[3];
    float fValue1;
    uint32_t uiValue2;  // f32 supporting height (kind 1) or the cell's address
    ptr32<TGD_PolygonReference> spValue3;
    ptr32<TGD_VertexRef> spValue4;
    uint32_t uiValue5;  // triangle index, or the supporting polygon reference's address (kind 1)
    ptr32<TGD_VertexRef> spValue6;
};
static_assert(sizeof(GTU_CacheEntry) == 36);
constexpr int32_t GTU_kEntries = 32;
extern ptr32<GTU_CacheEntry> sGTU_cache[3];
extern int32_t sGTU_callcount_array[3];
extern int32_t sGTU_cache_hits[3];
extern int32_t sGTU_cache_size[3];
extern int32_t sGTU_cache_index[3];
extern int32_t sGTU_cache_hit_index;
bool GTU_TrackTerrainLookups(int kind, const float* pos);
void GTU_TrackTerrainLookups_cacheAdd2(int kind, const float* pos, float covHeight, float supHeight,
                                       TGD_PolygonReference* covPolyref, TGD_VertexRef* covVerts,
                                       TGD_PolygonReference* supPolyref, TGD_VertexRef* supVerts);
// Slot of the next store of a kind (oldest replaced first once full).
int32_t GTU_NextSlot(int kind);
// The hole loader's allocation and release of the three blocks; the counters are zeroed both times.
void GTU_OpenCache();
void GTU_CloseCache();
// Empties the three caches (their answers no longer hold).
void GTU_InvalidateCache();
