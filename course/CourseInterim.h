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
struct SF_SSunFlareMgr {
    float SunPosition[4];
    float SunMatrix[4][4];
    float Tint[4];
    int32_t iListSet;
};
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

// INTERIM: the skeletal characters are not built; no flag character is loaded (tests may set one), and the
// last animation started on it is kept by name.
struct TCharacter;
TCharacter* SkeletalObject_FindObject(int32_t id);
extern TCharacter* Ter_gpInterimFlagCharacter;
extern const char* Ter_gpInterimFlagAnimation;

// INTERIM: the flag character's lighting (the skeletal characters are not built): the flag character is
// the one tests set, and the last colour modifiers given to it are kept.
TCharacter* Character_GetFlagCharacter();
void Character_SetLightingColorModifiers(TCharacter* character, const float* rgb);
extern float Ter_gInterimFlagLighting[3];

// INTERIM: the effect framework's visual entities and sequencer messages are not built. A handle is
// found only for the one hashed name tests set; messages and routed commands are recorded.
struct TUnion128;
int32_t VisualEntity_GetHandleFromID(const TUnion128* name);
void VisualEntity_MessageRouter(const TUnion128* name, int32_t command, float value);
void SFXSequencerInit_ProcessMessage(int32_t handle, int32_t channel, uint32_t message, const float* a,
                                     const float* b);
struct CrAC_SInterimFx {
    const char* entityName = nullptr;  // the one definition name that has a visual entity (handle 1)
    int32_t routed = 0;                // VisualEntity_MessageRouter calls
    int32_t messages = 0;              // sequencer messages sent
    uint32_t lastMessage = 0;
    float lastA = 0.0f, lastB = 0.0f;
};
extern CrAC_SInterimFx CrAC_gInterimFx;

