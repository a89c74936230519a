// The break line: a copy of the player's ball launched with the putt's own physics and stepped one
// physics step a frame, leaving a ribbon along its path; the caddie's tip from the computer golfer's
// ideal putt; the green-roll camera's full line; the practice putt preview; and the aim rings drawn with
// it.
#pragma once

#include <cstdint>

#include "game/GamePlayer.h"
#include "game/PhysicsBall.h"
#include "graphics/GoShaderObject.h"

struct TX_STextureGroup;
struct TX_STextureGroupTexture;

constexpr int32_t kBreakLineVertices = 900;
constexpr int32_t kBreakLineVerticesSplit = 450;
constexpr int32_t kAimRingVertices = 162;
constexpr int32_t kAimRingSamples = 160;

struct BreakLineData {
    SD_SShaderObject_Dynamic shaderObject;
    float (*positions)[3];
    uint8_t (*colours)[4];
    float (*texCoords)[2];
    float aimPoint[4];
    float firstPoint[4];
    int32_t vertexCount;
    int32_t texturePhase;
    PhysicsBall_t ball;
    float closestPoint[4];
    float closestDistance;
    uint8_t passedCup;
    uint8_t simulating;
    uint8_t skipFrame;
    float powerOffset;
    float angleOffset;
    float distanceToCup;
    uint8_t visible;
    uint8_t enabled;
    int32_t budget;          // vertices the buffers hold (900, or 450 in split-screen play)
    float previousPoint[4];  // the practice preview's previous point
};

struct AimRing {
    SD_SShaderObject_Dynamic shaderObject;
    float positions[kAimRingVertices][3];
    uint8_t colours[kAimRingVertices][4];
    float texCoords[kAimRingVertices][2];
    int32_t vertexCount;
    uint8_t enabled;
};

struct TrueAimRingState {
    float aimPoint[3];
    int32_t userXZTracker;
    float heights[kAimRingSamples];
    float fCircleHoverHeight;
    int32_t siCVDisplayFramecount;
    uint8_t bNewAimingLook;
    uint8_t bPreviousSectionTooLow;
};

struct BreakLineMgr {
    AimRing rings[4];  // 0 the one-ball ring, 1 to 3 the true-aim rings of levels 0 to 2
    BreakLineData line;
    float cup[4];
    TX_STextureGroup* textureGroup;
    TX_STextureGroupTexture* texture;
    float uvAnim[4];  // -800, 0, 100 and the reciprocal 0.01
    float alphaMax;
    float alphaStart;
    int32_t view;
    PlayerNumber_t player;
    GamePlayer* gamePlayer;
    float powerAdjust[2];
    float angle[2];
    uint8_t rendering;
    uint8_t idealCalculated;
    uint8_t idealFailed;
    int32_t drawCount;
    uint8_t previewDone;
    CoreShotInfo_t idealShot;
};

extern BreakLineMgr* gBreakLineMgr;
extern BreakLineData puttPreviewData;
extern uint8_t sBreakLineReady;
// The physics step of the previews (the ball physics; tests give scripted paths).
extern void (*gBreakLineStep)(PhysicsBall_t* ball, float seconds, float step);
extern TrueAimRingState gTrueAimRing;
extern int32_t siOneBallDisplayFramecount;
extern const float gDistanceErrorTable[10][12];

enum eBreaklineType : int32_t { BREAKLINE_VIEW = 0, BREAKLINE_PRACTICE = 1 };

namespace BreakLine {
void InitModule();
void CloseModule();
void InitForHole();
void CloseAfterHole();
void Reset(int32_t view);
void ResetForGreenRoll(int32_t view);
void StartGreenRollSimulation();
PhysicsBall_t* GreenRollSim(int32_t view, float seconds, float step, uint8_t* passed);
// The green-roll camera has played the ideal putt: the ribbon shows what it recorded.
void GreenRollComplete(int32_t view, int32_t count);
void Render(int32_t view);
void GetCaddyTipInfo(int32_t view, float* along, float* o2, float* side, float* o4);
uint8_t IdealLineCalculated();
void GetIdealLineStatus(uint8_t* computing, uint8_t* failed);
void SetRendering(uint8_t on);
// The view's break line while it is shown (the green-roll camera has played it), or null.
const BreakLineData* ShownLine(int32_t view);
}  // namespace BreakLine

void ResetRenderData(eBreaklineType kind);
void AddBreakLinePoint(const float* point, eBreaklineType kind);
void RenderBreakLine(BreakLineData* record, eBreaklineType kind);
void StartPhysicsSimulation();
bool RunPhysicsSimulation();
float GetDistanceErrorInInches(PlayerNumber_t player, float feet);

// Aim rings.
void SetTrueAimRing(PlayerNumber_t player, int32_t level, uint8_t newLook);
void ResetOneBallRing(float radius, float width);
void AnimateOneBallCircle(int32_t highlights);
void AimRings_InitForHole();
void AimRings_CloseAfterHole();
void AimRings_Render(int32_t view);

// The calls of the game flow, the hole loader and the modules' opening (kind: eBreaklineType).
void BreakLine_InitModule();
void BreakLine_CloseModule();
void BreakLine_InitForHole();
void BreakLine_CloseAfterHole();
void BreakLine_Reset(int32_t view);
void BreakLine_Render(int32_t view);
void BreakLine_ResetRenderData(int32_t kind);
void BreakLine_AddBreakLinePoint(const float* point, int32_t kind);
