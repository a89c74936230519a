// Soft focus: the finished picture of one player's view copied at half size and drawn back over the view
// five times with small offsets and falling strengths.
#pragma once

#include <cstdint>

#include "graphics/DisplayStates.h"

using PlayerNumber_t = int32_t;

struct DF_SPlayerEntry {
    uint8_t bOn;
    float fStrength;  // 0.8 while on
    float fColour[3];
    float fPercent;  // 0 to 1
};
extern DF_SPlayerEntry DF_playerMgr[4];
extern TX_STextureHeader DF_txAuxTextureHeader;

struct DF_SMgr {
    void* pAuxBuffer;
};
extern DF_SMgr* DF_gpCurrentMgr;

constexpr float dofX = 0.011f;
constexpr float dofDiv = 3.13f;
constexpr float dofSpacing = 0.00315f;
constexpr float dofAlphaDiv = 1.0f;
constexpr float dofZ = 0.0f;

// One of the five passes: texture offset, depth and alpha for an entry.
struct DF_SPass {
    float fOffset;
    float fDepth;
    float fAlpha;
};
DF_SPass DF_ComputePass(const DF_SPlayerEntry& entry, int32_t pass);

void DF_vInit();
void DF_vSetOnByPercent(PlayerNumber_t player, float percent);
void DF_vTurnOff(PlayerNumber_t player);
void DF_vRender(PlayerNumber_t player);
void DF_vDrawBufferToScreen(PlayerNumber_t player);
