// Stand-ins for what the golfer states, the swing and the replay call in subsystems that are not built
// yet (HUD, front end, characters and animation, the computer golfer, game modes, weather). Each is the
// least body its caller needs; tests set the few answers through gGolferInterim.
#pragma once

#include <cstdint>

#include "game/PhysicsBall.h"

using PlayerNumber_t = int32_t;
struct CoreShotInfo_t;

// INTERIM: the answers of the stand-ins below; tests set them.
struct GolferInterimState {
    uint8_t pauseMenuOpen = 0;        // GUI_IsPauseMenuOpen
    int32_t mulligan = -1;            // the last GM_vSetMulligan
    float backswingAmount[4] = {};    // each golfer's backswing amount (its swing clip's progress)
    uint8_t customSwingEditor = 0;    // the custom-swing editor is running
    uint8_t pointDownIcon[4] = {};    // the HUD's point-the-remote-down icon shown
    int32_t puttForce = 0;            // the HUD's putt-force read-out
    uint8_t stickOption[4] = {};      // the stick-switch screen's option
    uint8_t targetInPenaltyZone = 0;  // the second-stick HUD's answer
    float secondStickTarget[2] = {};  // the second-stick HUD's target
    int32_t boostRingResets = 0;
    int32_t fidgetRequests = 0;
    float clipRate[4] = {};
    uint8_t practiceMode[4] = {};
    int32_t practiceDelay[4] = {};
    uint8_t swingInitialised[4] = {};
    float weatherIntensity = 0.0f;
    float referencePuttStrength = 0.0f;  // the computer golfer's reference putt
    float referencePuttDistance = 0.0f;
};
extern GolferInterimState gGolferInterim;
// INTERIM: back to the starting answers (tests).
void GolferInterim_Reset();

// INTERIM: the HUD's online debug print is not built (it prints nothing).
void OnlinePrintf(const char* format, ...);
// INTERIM: the HUD's pause menu is not built; open while gGolferInterim.pauseMenuOpen is set.
bool GUI_IsPauseMenuOpen();
// INTERIM: the front end's game settings are not built; the mulligan rule is only kept.
void GM_vSetMulligan(int32_t rule);
// INTERIM: the front end's remote-tutorial request flag is not built here.
extern uint8_t playWiiTutorial;

// ---- characters and animation ----
// INTERIM: the golfer's swing clip is not built: its backswing amount, the fidget request, the clip rate
// and the reset of the backswing amount with its reference and hold counter are these stand-ins.
float SW_InterimBackswingAmount(PlayerNumber_t player);
void SW_InterimResetBackswingAmount(PlayerNumber_t player);
void SW_InterimRequestFidget(PlayerNumber_t player);
void SW_InterimSetClipRate(PlayerNumber_t player, float rate);
// INTERIM: the custom-swing editor is not built: running while gGolferInterim.customSwingEditor is set.
uint8_t SW_InterimInCustomSwingEditor();

// ---- HUD ----
// INTERIM: the HUD is not built; what the swing shows is kept.
void SW_InterimShowPointDownIcon(PlayerNumber_t player, bool show);
void SW_InterimShowPuttForce(PlayerNumber_t player, int32_t force);
void SW_InterimResetBoostRings(PlayerNumber_t player);
bool SW_InterimStickOption(PlayerNumber_t player);
bool SW_InterimTargetInPenaltyZone(PlayerNumber_t player);
void SW_InterimSetSecondStickTarget(PlayerNumber_t player, float x, float y);
// INTERIM: the 20 counters of queued in-round messages, in the replay manager's order; the 14 that the
// game flow's stand-ins do not hold yet are kept by this file until the HUD has them.
extern int32_t* const gReplayMessageCounters[20];

// ---- game core, career, world ----
// INTERIM: the per-swing award flag of the earnings manager, the practice flags and delay, the
// swing-initialised flag, the special equipment count, the weather intensity and the 18-skills ring
// scale are not built here.
void SW_InterimClearSwingAward(PlayerNumber_t player);
bool SW_InterimPracticeMode(PlayerNumber_t player);
void SW_InterimSetPracticeDelay(PlayerNumber_t player, int32_t frames);
void SW_InterimClearSwingInitialised(PlayerNumber_t player);
int32_t SW_InterimSpecialEquipmentItems(PlayerNumber_t player);
float SW_InterimWeatherIntensity();
extern float gInterimRingScale;
// INTERIM: the trail's dynamic shader objects are not built; the calls are kept as no objects.
void* SW_InterimCreateTrailShaderObject(int32_t vertices);
void SW_InterimCloseTrailShaderObject(void* object);

// ---- the computer golfer ----
// INTERIM: the computer golfer is not built: no brain, plain answers.
// The strength and putt distance (yards) of the computer golfer's reference shot for this putt.
void AICore_ReferencePutt(PlayerNumber_t player, float* strength, float* distance);
void AICore_PhantomImpartKnowledge(PlayerNumber_t player);
class AIBrain {
public:
    int32_t ChooseMishit(ShotType_t type, Club_t club);
    void ApplyMishit(int32_t mishit, unsigned char flag);
    uint8_t flag = 0;
};
AIBrain* AICore_GetBrain(PlayerNumber_t player, unsigned char create);
