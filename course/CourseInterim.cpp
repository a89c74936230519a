// INTERIM: stand-ins for the neighbours of the terrain collision model (see CourseInterim.h); each is
// replaced by its own subsystem.
#include "course/CourseInterim.h"

#include <cmath>
#include <cstring>

#include "core/GolfAllocator.h"
#include "core/HashedString.h"
#include "core/UStream.h"
#include "core/UNetwork.h"
#include "course/Terrain.h"

namespace {
int32_t sFlagPosition = 0;
float sCupLocation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
SF_SSunFlareMgr sSunFlare = {{0.0f, 150.0f, -400.0f, 1.0f},
                             {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
                             {0.8f, 0.8f, 0.4f, 1.0f},
                             1,
                             0,
                             -1,
                             0,
                             nullptr};
SF_SViewportRecord sSunFlareViews[2];
}  // namespace

// INTERIM: the game settings are not reachable from here yet.
int32_t Ter_InterimGetFlagPosition() { return sFlagPosition; }
void Ter_InterimSetFlagPosition(int32_t placement) { sFlagPosition = placement; }
void Ter_InterimSetCupLocation(const float* cup) { std::memcpy(sCupLocation, cup, sizeof sCupLocation); }
const float* Ter_InterimGetCupLocation() { return sCupLocation; }

// INTERIM: the flag character is not built.
bool Character_GetPinDisplay() { return true; }
void Character_PlaceFlag() {}

// INTERIM: the sun flare is not built; one record with its defaults.
SF_SSunFlareMgr* SF_spCurrentSunFlareMgr_g = &sSunFlare;
// INTERIM: the sun flare's module: one record for each view it is started with (at most two), flare off.
void SF_vInitModule(int32_t views) {
    sSunFlare.iNumViews = views < 0 ? 0 : views > 2 ? 2 : views;
    sSunFlare.spViews = sSunFlareViews;
    std::memset(sSunFlareViews, 0, sizeof sSunFlareViews);
}
void SF_vCloseModule() {
    sSunFlare.iNumViews = 0;
    sSunFlare.spViews = nullptr;
}
float SF_fComputeZBufferCoverage(int32_t, SF_SViewportRecord*) { return 0.0f; }
void SF_vSaveZBufferInformation(int32_t) {}
void SF_vLocalAddSunFlareToDisplayList(int32_t) {}

// INTERIM: the shot records.
Ter_SInterimShot Ter_gInterimShots[4];

// INTERIM: the flag character's chosen animation.
const char* Ter_gpInterimFlagAnimation = nullptr;

// INTERIM: the flag character's lighting.
float Ter_gInterimFlagLighting[3] = {};
void Character_SetLightingColorModifiers(TCharacter*, const float* rgb) {
    for (int i = 0; i < 3; ++i) Ter_gInterimFlagLighting[i] = rgb[i];
}

