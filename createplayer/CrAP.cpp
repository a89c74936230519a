/*
 * Small helpers for golfer data: an id range test, a colour fill for negative ball numbers, and
 * the defaults of a CrAPInfo_t.
 */
#include "createplayer/CrAP.h"

#include <cstring>

#include "createplayer/CrAPInfo.h"

bool FE_bIsLicensedGolfer(Golfer_t golfer) { return golfer >= 0 && golfer <= 23; }

void FE_CrAP_GetBallStripColor(int32_t ball, uint8_t colours[4][3]) {
    if (ball < 0) std::memset(colours, 0xFF, 12);
}

void FE_CrAP_InitCrAPInfo(CrAPInfo_t& info) {
    // The logo pointer is saved because the memset would null it, losing the caller's block.
    CrAPLogoBlock_t* logo = info.logo;
    std::memset(static_cast<void*>(&info), 0, sizeof info);
    std::memset(info.bodyPartStates, 0xFF, sizeof info.bodyPartStates);
    std::memset(info.bodyTextureStates, 0xFF, sizeof info.bodyTextureStates);
    info.logo = logo;
    info.age = 23;
    std::memset(info.sliders, 50, sizeof info.sliders);
    std::memset(info.darkness, 100, sizeof info.darkness);
    std::memset(info.toggles, 0, sizeof info.toggles);
}
