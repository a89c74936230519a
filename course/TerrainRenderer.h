// The terrain renderer: the hole's drawable course ('ter ' object: ground patches, their objects and
// the panoramas), its level-of-detail distances ('tLOD'), the per-view pass that culls the patches and
// objects, files them into lists and replays their display lists through the shader objects, the sky and
// panorama passes, and the per-frame update of the objects' animation and the crowd's applause.
#pragma once

#include <cstdint>

#include "course/TerrainGameData.h"
#include "graphics/ObjectLib.h"

struct TStreamData;
struct TObjectS;

enum Ter_EWidthType : int32_t {
    Ter_eWidthType0 = 0,
    Ter_eWidthType1 = 1,
    Ter_eNumWidthTypes = 2,
};

constexpr int32_t kTerMaxPatches = 1024;
constexpr int32_t kTerMaxPostDrawPatches = 20;
constexpr int32_t kTerMaxOverviewPatches = 256;
constexpr int32_t kTerMaxObjects = 850;
constexpr int32_t kTerMaxCrossFade = 200;
constexpr int32_t kTerMaxNearby = 70;
constexpr int32_t kTerMaxBlendLayers = 85;
constexpr int32_t kTerMaxPanoramas = 300;
constexpr int32_t kTerNumGroups = 3;
constexpr int32_t kTerNumClipMethods = 3;

// Element-header offsets of the terrain tree (within an element's payload).
constexpr uint32_t kTerElemAnim = 0x26;       // animation flags; 0x80 on a ground element
constexpr uint32_t kTerElemTee = 0x27;        // patch: pin bits and draw group; object: tee flags
constexpr uint32_t kTerElemDraw = 0x28;       // layer flags, piece flags or draw flags
constexpr uint32_t kTerElemKind = 0x29;       // variant / kind flags
constexpr uint32_t kTerElemCondition = 0x2A;  // tee-3 and season conditions
constexpr uint32_t kTerElemHeightMorph = 0x2D;
constexpr uint32_t kTerElemHeightAmount = 0x2E;
constexpr uint32_t kTerElemMaterial = 0x32;
constexpr uint32_t kTerElemWidthLow = 0x33;
constexpr uint32_t kTerElemWidthHigh = 0x34;
constexpr uint32_t kTerElemWidthType = 0x35;
constexpr uint32_t kTerElemMorphIndex = 0x36;
// The payload bytes a terrain element must hold.
constexpr uint32_t kTerElementPayloadMin = 0x37;

struct Ter_PatchReference {
    OL_SElement* spGround;   // null in objects-only mode
    OL_SElement* spObjects;  // null when the patch has one child
    float fDistance;
    float fRadius;
    Ter_PatchReference* spNext[4];  // layer 0, 1, 2 and shadow lists
    int32_t iDrawGroup;
    int32_t iClipMethod;
    uint8_t ucConditions;
    uint8_t ucVariant;
    uint8_t ucLayers;
    uint8_t ucPatchFlags;
};

struct Ter_ObjectSortEntry {
    OL_SElement* spLOD[3];
    Ter_PatchReference* spPatch;
    float fDistanceSq;
    float fFade;
    int32_t iObjectIndex;
    int32_t iClipMethod;
    uint8_t ucLODCount;
    uint8_t ucPrimaryLOD;
    uint8_t ucSecondaryLOD;
    uint8_t ucBeyondBall;
};

struct Ter_ObjectDrawData {
    OL_SElement* spElement;
    float fAlpha;
    float fDistanceSq;
    int32_t iObjectIndex;
    int32_t iClipMethod;
    int32_t iShaderType;
    uint8_t ucFar;
    uint8_t ucRestart;
};

struct Ter_ObjectAnimState {
    float fPeriod;
    float fValue;
    float fReactionDelay;
    float fTimer;
    int32_t iTicks;
    uint8_t ucCurrentState;
    uint8_t ucTargetState;
    uint8_t ucAnim, ucTee, ucDraw, ucKind, ucCondition;
};

struct Ter_STerrainRendererMgr {
    OL_SObject* spTerrainObject;
    TStreamData* spTerChunk;
    TObjectS* spSkyDome;

    Ter_PatchReference* spPatches;  // kTerMaxPatches
    int32_t iPatchCount;
    Ter_PatchReference* spPostDrawPatches;  // kTerMaxPostDrawPatches
    int32_t iPostDrawCount;

    Ter_ObjectSortEntry* spSortEntries;  // kTerMaxObjects
    int32_t iSortCount;
    Ter_ObjectDrawData* spMainList;  // kTerMaxObjects; the far-fade list fills the block from its end
    int32_t iMainCount;
    Ter_ObjectDrawData* spCrossFadeList;
    int32_t iCrossFadeCount;
    Ter_ObjectDrawData* spNearbyList;
    int32_t iNearbyCount;
    Ter_ObjectDrawData* spBlendLayerList;
    int32_t iBlendLayerCount;
    Ter_ObjectDrawData* spPanoramaList;
    int32_t iPanoramaCount;
    Ter_ObjectDrawData* spFarFadeList;  // inside spMainList's block
    int32_t iFarFadeCount;
    Ter_ObjectAnimState* spAnimStates;  // kTerMaxObjects

    // [group][list: layer 0, 1, 2, shadow][clip method]
    Ter_PatchReference* spLists[kTerNumGroups][4][kTerNumClipMethods];
    int32_t* piFirstObjectIndex;  // kTerMaxPatches

    float CameraPos[4];
    float CameraDir[4];
    float fNearestBallDistSq;
    float afLODDistances[6];  // 0, LOD 0 end, LOD 0 fade start, LOD 1 end, LOD 1 fade start, 0
    uint8_t bObjectsOnly;
    int32_t iCurrentView;
    int32_t iLODSetChoice;

    float fSwayAmplitude;
    float fSwayBasePeriod;
    float fSwayPeriodSpread;
    float fSwaySecondPeriodScale;
    float fSwaySecondWeight;
    float fCrowdFadeStart;
    float fCrowdFadeEnd;
    float fCrowdOverride;
    float fCrowdOverrideValue;
    float fApplauseStartDelay;
    float fApplauseIntensity;
    float fApplauseDuration;
    float fApplauseStopTimer;

    float fNearBallDist0;  // 60 yards
    float fNearBallDist1;  // 350 yards
    float fSwayDistSq;
    float fSwayNearScale;
    float fLODScale;
    float fFarObjectDist;
    float fFarObjectDistSq;

    uint8_t bZWriteControl;
    Ter_PatchReference* spOverviewPatches;  // kTerMaxOverviewPatches
    int32_t iOverviewCount;

    int32_t aiWidthLevel[Ter_eNumWidthTypes];
    float afMorphFactor[4];
    float afPrevMorphFactor[4];
    float fClock;
    float fClockRate;
    float ObjectMtx[4][4];
};
extern Ter_STerrainRendererMgr Ter_gTerrainRendererMgr;

// LOD bins and per-hole LOD ends.
extern float Ter_gLODBinDistance;
extern int32_t Ter_gNumLOD01FadeBins;
extern int32_t Ter_gNumLOD12FadeBins;
extern int32_t Ter_gNumLOD0Bins;
extern int32_t Ter_gNumLOD1Bins;
extern int32_t Ter_gPerHoleSettingsLOD0End;
extern int32_t Ter_gPerHoleSettingsLOD1End;

// Per-frame switches of the update.
extern bool Ter_gUpdateTimeOfDay;
extern float Ter_gTimeOfDay;
extern bool Ter_gRaining;
extern int32_t Ter_gWeatherCloud;

// `sMeshIndex`[n][v]: the set bits of v among bits 0 to n-1.
extern int32_t sMeshIndex[5][32];

// ---- module and stream ----------------------------------------------------------------------------
void Ter_vInitModule();
void Ter_vCloseModule();
void Ter_vRegisterStreamClients();
void Ter_vUnregisterStreamClients();
void Ter_LoadTERFromStream(TStreamData* data);
void Ter_LoadTLODFromStream(TStreamData* data);
void Ter_ComputeLODBinCounts();
void Ter_UpdateMorphedBoundingData();
// What the hole close does to the renderer: stops the applause at once, frees the terrain object and
// its chunk, and puts the per-hole LOD settings back.
void Ter_CloseHole();

// ---- view pass --------------------------------------------------------------------------------------
void Ter_BeginRendering();
void Ter_RenderHole(int32_t view);
void Ter_AddTerrainAndStaticObjectsToDisplayList(OL_SObject* object, int32_t view);
void Ter_CullAndSortPatches(OL_SObject* object);
void Ter_AddPatchesToDisplayList(int32_t group);
void Ter_AddOnePatchGroundToDisplayList(OL_SElement* ground, int32_t clipMethod, int32_t layer, uint8_t layerFlags,
                                        uint8_t variantFlags, uint8_t patchFlags, float nearDistance,
                                        float farDistance, uint8_t* fogState, uint8_t grassOverview);
void Ter_AddShadowMapsToDisplayList();
void Ter_AddPostDrawTerrainToDisplayList();
void Ter_AddNearbyObjectsToDisplayList();
void Ter_Update();
void Ter_SetTerrainWidthLevel(Ter_EWidthType type, int32_t level);
void Ter_SetPatchFadeFogColor(Ter_EWidthType type);
void Ter_RenderHoleForGrassOverview();

// ---- sky and panoramas ------------------------------------------------------------------------------
void Ter_SetSkyDome(TObjectS* dome);
void Ter_AddSkyToDisplayList();
void Ter_AddPanoramasToDisplayList(OL_SObject* object, uint32_t pass);

// ---- objects ----------------------------------------------------------------------------------------
void Ter_AddPatchObjectsToObjectSortList(Ter_PatchReference* patch, int32_t firstObjectIndex);
int Ter_ObjectCompareFunc(const void* a, const void* b);
void Ter_AssignObjectLODs();
void Ter_ConstructObjectLists();
void Ter_AddObjectListToDisplayList(Ter_ObjectDrawData* list, int32_t count, int32_t, int32_t);
uint8_t Ter_SetAlphaLevel(Ter_ObjectDrawData* entry, uint8_t force);
void Ter_StartCrowdApplauseAnimation(float, float duration, float delay);
void Ter_StopCrowdApplauseAnimation(uint8_t immediately);
// Step 2 of the update: applause timers and the object animation states.
void Ter_UpdateObjectAnimation(float dt);

// Whether model `model` of patch `group` (its LOD 0 element) in the held 'ter ' tree carries the
// obstruction flag (0x40 of its tee byte); false when there is no such model.
bool Ter_ModelCarriesObstructionFlag(uint32_t group, uint32_t model);

// True when the element is hidden by the tee and season rules (its condition byte).
bool Ter_HiddenByTeeOrSeason(uint8_t conditions);
// The view-state test of the ground and object drawing.
bool Ter_ViewStateTest();
