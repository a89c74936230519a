// Dynamic course objects: each player's tee peg, the divot and the divot hole of an iron shot, the ring of
// pitch marks on the greens, the golf balls, and the "TEO " object resources they are made from.
#pragma once

#include <cstdint>

#include "core/GLOBALS.h"

struct TBasicActorS;
struct TObjectS;
struct TStreamData;
struct Kesto3DChunkHdrS;

constexpr uint32_t kTEOChunkId = 0x54454F20;   // "TEO "
constexpr uint32_t kTEOhChunkId = 0x54454F68;  // "TEOh"
constexpr uint32_t kBALLChunkId = 0x42414C4C;  // "BALL"

struct DynObjTee {
    uint8_t moving;
    float yaw;
    float flightTime;
    float restPos[4];
    float pos[4];
    float velocity[4];
    float angles[3];
    float spin[3];
    uint8_t struck;
    float orient[4][4];
    TBasicActorS* actor;
    uint8_t created;
    uint8_t fresh;
};

struct DynObjDivot {
    uint8_t moving;
    float yaw;
    float flightTime;
    float startPos[4];
    float pos[4];
    float velocity[4];
    float angles[3];
    float spin[3];
    float orient[4][4];
    TBasicActorS* actor;
    uint8_t created;
    uint8_t fresh;
};

constexpr int32_t kDynObjMaxDents = 10;
constexpr int32_t kDynObjNumBallRows = 82;
constexpr int32_t kDynObjFirstEraRow = 75;
constexpr int32_t kDynObjNumEraModels = 6;

struct DynObjMgr {
    DynObjTee tee[4];
    DynObjDivot divot[4];
    TBasicActorS* divotHole[4];
    TBasicActorS* dent[kDynObjMaxDents];
    int32_t dentNext;
    TObjectS* ballPartA;
    TObjectS* ballPartB;
    TObjectS* eraBall[kDynObjNumEraModels];
    TObjectS* playerLogo[4];
    TObjectS* lightBeam[3];
    TObjectS* skillZoneTarget[4];
    float teeLaunchSpeed, divotLaunchSpeed, teeLaunchTilt, divotLaunchTilt, teeSpinRange, divotSpinRange,
        teeHeightOffset;
    float ballColour[4][4][3];  // per player, four colours, 0 to 255
    float white[3];
    uint8_t lightingMode[4];
};

extern DynObjMgr* DynObj_gpCurDynObjMgr;
extern const char gDynObj_BallTexNames[kDynObjNumBallRows][18];
extern const char gDynObj_BallTexPlaceHolderNames[4][13];
extern float ballScale;
// The light colours the ball drawing saves (at twice their value) while it tints the lights; captured
// while saved. A static object of the game core.
struct BallLightData {
    uint8_t captured = 0;
    float colours[5][4] = {};
};
extern BallLightData sLightData;

// ---- module and hole ----------------------------------------------------------------------------------
void DynObj_InitModule();
void DynObj_CloseModule();
void DynObj_InitForHole();
void DynObj_DeInitForHole();

// ---- tees, divots and marks ---------------------------------------------------------------------------
void DynObj_TeeAdd(float* ballPos, PlayerNumber_t player, uint8_t resetAngles);
void DynObj_TeeStruck(PlayerNumber_t player);
void DynObj_TeeHide(PlayerNumber_t player, uint8_t hide);
void DynObj_TeeUpdate(PlayerNumber_t player);
void DynObj_DivotAdd(float* pos, PlayerNumber_t player);
void DynObj_DivotHide(float* pos, PlayerNumber_t player);
void DynObj_DivotUpdate(PlayerNumber_t player);
void DynObj_AddShotDivotHole(float* pos, PlayerNumber_t player);
void DynObj_ShotDivotHoleHide(float* pos, PlayerNumber_t player);
void DynObj_AddTerrainDent(float* pos, PlayerNumber_t player);
void DynObj_UpdateDynamicObjects();
void DynObj_RenderDynamicObjectsPreTerrain(int32_t view);
void DynObj_RenderDynamicObjectsPostTerrain(int32_t view);
void DynObj_DrawLightBeams(int32_t view);

// ---- "TEO " resources -------------------------------------------------------------------------------
void DynObj_RegisterStreamClients(int32_t withChecker);
void DynObj_UnRegisterStreamClients(int32_t withChecker);
void TEO_LoadDatfromStream(TStreamData* data);
uint8_t DynObj_CheckStreamCallback(Kesto3DChunkHdrS* header);
void DynObj_DisposeTEOResource(void* resource);

// ---- balls ----------------------------------------------------------------------------------------------
int32_t DynObj_GetGolfBallLogoIndex(const char* name);
// The row's name; null outside 0 to 81.
const char* DynObj_GetGolfBallLogoTextureName(int32_t index);
int32_t DynObj_GetEraGolfBallId(int32_t index);
bool DynObj_IsPlayerUsingEraGolfBall(int32_t player);
bool DynObj_IsEraGolfBallTexture(int32_t index);
// The player's ball index: -1 (no logo texture) to 81; anything else counts as -1.
int32_t DynObj_GetPlayerBallIndex(int32_t player);
void DynObj_RenderBalls(int32_t view);
void DynObj_DrawGolfBalls(uint8_t* shadowFlags);
bool DynObj_bDrawBall(PlayerNumber_t player);
float DynObj_GetBallPixels(int32_t player);
void DynObj_DrawBallShadows(uint8_t* shadowFlags);
void DynObj_PushLightingColor();
void DynObj_PopLightingColor();
void DynObj_ApplyLightingColor(float* rgb, uint8_t flag);
void DynObj_ApplyLightingColorForBalls_FE(float* rgb, uint8_t flag);
void DynObj_LoadBallTexfromStream(TStreamData* data);
// How far the ball models sink for a lie (yards), and the scale that keeps a ball p pixels wide visible.
float DynObj_SinkDepth(int32_t lie);
float DynObj_MinimumSizeScale(float pixels);
