// Stand-ins for the neighbours of the terrain collision model that are not built yet: the round's pin
// placement and cup location in the game settings, the flag character and the sun flare. Tests and tools
// set them directly.
#pragma once

#include <cstdint>

// INTERIM: the game settings' flag position of the current round hole (a pin placement 0-3).
int32_t Ter_InterimGetFlagPosition();
void Ter_InterimSetFlagPosition(int32_t placement);
// INTERIM: the game settings' cup location (four floats).
void Ter_InterimSetCupLocation(const float* cup);
const float* Ter_InterimGetCupLocation();

// INTERIM: the flag character is not built; the flagstick counts as shown and placing it does nothing.
bool Character_GetPinDisplay();
void Character_PlaceFlag();

// INTERIM: the sun flare is not built; only the fields the terrain loader writes.
// The per-view record the glow module writes: z-buffer coverage per frame parity, the sun's screen
// position (0 to 1) and depth, and whether it is behind the camera.
struct SF_SViewportRecord {
    float fCoverage[2];
    float fScreenX, fScreenY;
    float fDepth;
    uint8_t bBehind;
};
struct SF_SSunFlareMgr {
    float SunPosition[4];
    float SunMatrix[4][4];
    float Tint[4];
    int32_t iListSet;
    // INTERIM: the fields of the sun flare that the glow module reads and writes; the flare stays off.
    uint8_t bEnabled;
    int32_t iState;  // -1: no sun
    int32_t iNumViews;
    SF_SViewportRecord* spViews;
};
// INTERIM: the sun flare's module start (one view record a view, flare off), its coverage and z-buffer
// steps (nothing: coverage 0) and its display-list step (adds nothing).
void SF_vInitModule(int32_t views);
void SF_vCloseModule();
float SF_fComputeZBufferCoverage(int32_t view, SF_SViewportRecord* record);
void SF_vSaveZBufferInformation(int32_t view);
void SF_vLocalAddSunFlareToDisplayList(int32_t view);
extern SF_SSunFlareMgr* SF_spCurrentSunFlareMgr_g;

// INTERIM: what the drop search reads of a player's shot record and player record (the game core's
// records are not reachable from here yet): ball position, launch point, shot start, tee position and the
// course material index the ball lies on (-1 none).
struct Ter_SInterimShot {
    float Ball[4];
    float Launch[4];
    float ShotStart[4];
    float Tee[4];
    int32_t iBallMaterial;
};
extern Ter_SInterimShot Ter_gInterimShots[4];

// The flag character is the skeletal object of the live list (character/Character.h).
// INTERIM: the character's clips (character motion) are not built; the last animation chosen for the flag
// is kept by name.
struct TCharacter;
TCharacter* SkeletalObject_FindObject(int32_t id);
extern const char* Ter_gpInterimFlagAnimation;

// INTERIM: the flag character's lighting as the course customisation gives it: the last colour
// modifiers are kept.
TCharacter* Character_GetFlagCharacter();
void Character_SetLightingColorModifiers(TCharacter* character, const float* rgb);
extern float Ter_gInterimFlagLighting[3];


