// INTERIM: see the header; each body is the least its caller needs.
#include "golferstate/GolferStateInterim.h"

#include "game/GameFlowInterim.h"

GolferInterimState gGolferInterim;
void GolferInterim_Reset() {
    gGolferInterim = GolferInterimState{};
    gInterimRingScale = 0.0f;
}

void OnlinePrintf(const char*, ...) {}
bool GUI_IsPauseMenuOpen() {
    return gGolferInterim.pauseMenuOpen != 0;
}
void GM_vSetMulligan(int32_t rule) {
    gGolferInterim.mulligan = rule;
}
uint8_t playWiiTutorial = 0;

namespace {
bool Ok(PlayerNumber_t p) {
    return p >= 0 && p < 4;
}
}  // namespace

float SW_InterimBackswingAmount(PlayerNumber_t p) {
    return Ok(p) ? gGolferInterim.backswingAmount[p] : 0.0f;
}
void SW_InterimResetBackswingAmount(PlayerNumber_t p) {
    if (Ok(p)) gGolferInterim.backswingAmount[p] = 0.0f;
}
void SW_InterimRequestFidget(PlayerNumber_t) {
    ++gGolferInterim.fidgetRequests;
}
void SW_InterimSetClipRate(PlayerNumber_t p, float rate) {
    if (Ok(p)) gGolferInterim.clipRate[p] = rate;
}
uint8_t SW_InterimInCustomSwingEditor() {
    return gGolferInterim.customSwingEditor;
}

void SW_InterimShowPointDownIcon(PlayerNumber_t p, bool show) {
    if (Ok(p)) gGolferInterim.pointDownIcon[p] = show ? 1 : 0;
}
void SW_InterimShowPuttForce(PlayerNumber_t, int32_t force) {
    gGolferInterim.puttForce = force;
}
void SW_InterimResetBoostRings(PlayerNumber_t) {
    ++gGolferInterim.boostRingResets;
}
bool SW_InterimStickOption(PlayerNumber_t p) {
    return Ok(p) && gGolferInterim.stickOption[p] != 0;
}
bool SW_InterimTargetInPenaltyZone(PlayerNumber_t) {
    return gGolferInterim.targetInPenaltyZone != 0;
}
void SW_InterimSetSecondStickTarget(PlayerNumber_t, float x, float y) {
    gGolferInterim.secondStickTarget[0] = x;
    gGolferInterim.secondStickTarget[1] = y;
}
namespace {
int32_t recordsQued, trophyQued, unlockQued, golferQued, golferWTQued, movieQued, trackingKorvoQued,
    scenariosQued, allTimeVkaRecordsQued, statsLeadersQued, realTimeEventsQued, trackingLegendsQued,
    caddieTipQued, miniGameQued;
}  // namespace
int32_t* const gReplayMessageCounters[20] = {
    &recordsQued,      &bonusShotQued,      &bonusHoleQued,       &bonusGameQued,
    &trophyQued,       &unlockQued,         &golferQued,          &golferWTQued,
    &movieQued,        &trackingKorvoQued,  &scenariosQued,       &allTimeVkaRecordsQued,
    &statsLeadersQued, &realTimeEventsQued, &trackingLegendsQued, &caddieTipQued,
    &specialsQued,     &specialsCustomQued, &miniGameQued,        &miniGamePromptQued,
};

void SW_InterimClearSwingAward(PlayerNumber_t) {}
bool SW_InterimPracticeMode(PlayerNumber_t p) {
    return Ok(p) && gGolferInterim.practiceMode[p] != 0;
}
void SW_InterimSetPracticeDelay(PlayerNumber_t p, int32_t frames) {
    if (Ok(p)) gGolferInterim.practiceDelay[p] = frames;
}
void SW_InterimClearSwingInitialised(PlayerNumber_t p) {
    if (Ok(p)) gGolferInterim.swingInitialised[p] = 0;
}
int32_t SW_InterimSpecialEquipmentItems(PlayerNumber_t) {
    return 0;
}
float SW_InterimWeatherIntensity() {
    return gGolferInterim.weatherIntensity;
}
float gInterimRingScale = 0.0f;
void* SW_InterimCreateTrailShaderObject(int32_t) {
    return nullptr;
}
void SW_InterimCloseTrailShaderObject(void*) {}

void AICore_ReferencePutt(PlayerNumber_t, float* strength, float* distance) {
    *strength = gGolferInterim.referencePuttStrength;
    *distance = gGolferInterim.referencePuttDistance;
}
void AICore_PhantomImpartKnowledge(PlayerNumber_t) {}
int32_t AIBrain::ChooseMishit(ShotType_t, Club_t) {
    return 0;
}
void AIBrain::ApplyMishit(int32_t, unsigned char) {}
AIBrain* AICore_GetBrain(PlayerNumber_t, unsigned char) {
    return nullptr;
}
