// The green grid: a height table of the hole's green made when the hole loads, and per view a small grid
// laid along the aim line whose lines are coloured by height against a reference point and over which
// dots drift downhill.
#pragma once

#include <cstdint>

#include "graphics/GoShaderObject.h"

using PlayerNumber_t = int32_t;

constexpr int32_t GR_kTableSamples = 48;
constexpr int32_t GR_kMaxViews = 2;
constexpr int32_t GR_kColumns = 6;
constexpr int32_t GR_kMaxRows = 24;
constexpr int32_t GR_kMaxRowsSplit = 8;
constexpr float GR_kNoHeight = -65536.125f;

struct GR_SGridRow {
    float z;
    float samples[GR_kTableSamples][2];  // x, height
};
struct GR_SGridLookupTable {
    float xSpacing;
    float zSpacing;
    GR_SGridRow rows[GR_kTableSamples];
};
static_assert(sizeof(GR_SGridLookupTable) == 18632);

struct GR_SGridPointColorShader {
    float reference;
    float heightScale;
    int32_t level[3], above[3], below[3];
    int32_t aboveDiff[3], belowDiff[3];
};

struct GR_SGridMgr {
    SD_SShaderObject_Dynamic lineObject[GR_kMaxViews];
    float* positions[GR_kMaxViews];
    float* texCoords[GR_kMaxViews];
    uint8_t* colours[GR_kMaxViews];
    uint16_t* indices[GR_kMaxViews];
    uint8_t* offGrid;
    int32_t vertexCount;
    int32_t indexCount;
    float origin[GR_kMaxViews][4];
    float aimDir[GR_kMaxViews][4];
    float aimPoint[GR_kMaxViews][4];
    float ballPos[GR_kMaxViews][4];
    int32_t sampledPoints[GR_kMaxViews];
    float* heights[GR_kMaxViews];
    int32_t columns;
    int32_t rows[GR_kMaxViews];
    float acrossSpacing;
    float alongSpacing;
    float dotTexturePeriod;
    float textureScrollRate;
    int32_t materialModeFlag;
    int32_t levelColour[3];
    int32_t aboveColour[3];
    int32_t belowColour[3];
    int32_t lineAlpha;
    int32_t dotAlpha;
    float dotBrightness;
    float depthOffset;
    int32_t puttReferenceMode;
    int32_t chipReferenceMode;
    // What GR_vInit made: the views with buffers and the rows each buffer holds.
    int32_t numViews;
    int32_t maxRows;
    uint8_t isPutt[GR_kMaxViews];
};

extern GR_SGridMgr GR_gGridMgr;
extern GR_SGridMgr* GR_gpGridMgr;
extern GR_SGridPointColorShader s_GridPointColorShader;
extern GR_SGridLookupTable* GR_GridLookupTable;

void GR_vInit();
void GR_vClose();
void GR_vInitForHole();
void GR_UpdateGreenGrid(int32_t view);
void GR_ResetGreenGrid(int32_t view);
void GR_OrientGreenGrid(int32_t view, uint8_t isPutt, const float* ballPos, const float* aimPoint);
// Forgets the view's sampled points, so the next update samples the grid again.
void GR_ClearViewOrientation(int32_t view);
void GR_DrawGreenGrid(int32_t view);
void GR_DrawGreenGridDots(int32_t view);
void GR_BuildGridRenderData(int32_t view);
void GR_BuildGridDotsRenderData(int32_t view);
float GR_GridLookupHeight(const float* pos, uint8_t* offGrid);
int32_t GR_GridLookupRow(int32_t row, float x);
void GridPointColorShader_GetColor(uint8_t* rgb, const float* pos);
void GR_BrightenColor(const uint8_t* rgbIn, uint8_t* rgbOut);
float GR_GetDeltaHeightToPin(PlayerNumber_t player);
// True when the grid is shown for the view's player (mode, option, club and aim point).
bool GR_IsActiveForView(int32_t view);
