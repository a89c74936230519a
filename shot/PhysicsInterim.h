// Stand-ins for the neighbours of the ball physics that are not built yet: the computer golfer's expert
// tuning and brains, world actors, ball effects, course customisation, the replay moment's taunt arrays,
// the per-player settings of the player records the physics reads, the created-player equipment and the
// taunt's cameras, audio and HUD. Tests set the values directly.
#pragma once

#include <cstdint>

#include "game/PhysicsBall.h"

struct TBasicActorS;

// INTERIM: the expert tuning record as EXPERT_Init fills it (no other code changes it yet).
struct ExpertMgr_t {
    float m_expertMishitScale = 2.0f;
    float m_expertMishitStep = 0.08f;
    int32_t m_expertLieLuckFloor = 10;
    float m_expertPerfectScale = 2.0f;
    float m_expertRoughImpactScale = 0.9f;
    float m_faceAngleScale = 1.5f;
};
extern ExpertMgr_t gExpertMgr;
// INTERIM: the expert lie ranges of the computer golfer's knowledge: lie group 0..7 (8 none) and club
// group 0..11 (12 none), and their {base, spread} table.
int32_t EXPERT_GetExpertLieRangeLieID(int32_t lie);
int32_t EXPERT_GetExpertLieRangeClubID(int32_t club);
extern const float expertmode_lieread_ranges[8][12][2];

// INTERIM: ball effects are not built; a trail does nothing.
void PsBallFx_TriggerTrail(const float* position, int32_t player);
// INTERIM: the created-player equipment mods are not built; none.
int32_t FE_CrAP_GetNumSpecialEquipmentMods(int32_t player);

// INTERIM: what the physics reads of the player records and the global game record that they do not
// hold yet: each player's taunt wind (tx, tz), option word (bit 3: the cup magnet acts near the cup),
// random bounces switched off and placement mode (3: highest ground).
struct PhysicsInterimState {
    float tauntWind[4][2] = {};
    uint32_t optionWord[4] = {};
    uint8_t randomBouncesOff[4] = {};
    int32_t placementMode[4] = {};
    uint8_t tauntWindBlocked = 0;  // the global game record's flag that blocks the wind taunt
    // Calls of the taunt's neighbours, recorded for tests: blurs switched on, taunt sounds and
    // HUD wind-taunt updates.
    int32_t cameraBlurs = 0;
    int32_t tauntSounds[4] = {};
    float hudTauntAngle[4] = {};
    float hudTauntLength[4] = {};
    // The taunted golfer's shake counter and flag (kept in the player records once they hold them).
    int32_t shakeCounter[4] = {};
    uint8_t shakeFlag[4] = {};
};
extern PhysicsInterimState gPhysicsInterim;
void PhysicsInterim_Reset();

// INTERIM: the taunt's neighbours: the current view's camera blur, the taunt sounds of the game audio
// and the HUD's wind-taunt display. Each records its call in gPhysicsInterim.
void CameraBlur_SwitchOn(float amount, float spread);
void Gaud_Taunt(int32_t kind, int32_t player, float value);
void UIHud_UpdateWindTauntInfo(int32_t player, float angle, float length);
