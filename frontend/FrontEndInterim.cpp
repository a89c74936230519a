// INTERIM: see the header.
#include "frontend/FrontEndInterim.h"

#include <cstdio>

FE_GlobalData_t FE_GlobalData;
FE_Manager_t* FE_manager = nullptr;
int32_t gInterimFEExitUICalls = 0;
FE_InterimStream_t FE_gInterimStream;
std::vector<std::string> gInterimFrontEndCalls;
std::vector<InterimSponsorLevel> gInterimSponsorLevels;
uint8_t gInterimVkaTourMode = 0;
int32_t gInterimVkaTourModeGameMode = 0;

namespace {
void Note(const char* name, int32_t value) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %d", name, value);
    gInterimFrontEndCalls.emplace_back(line);
}
}  // namespace

void FE_vExitUI() { ++gInterimFEExitUICalls; }

void FE_gStreamState_Interrupt() { ++FE_gInterimStream.interrupts; }


void GM_VkaTourSim_SetUserQuit(int32_t player, int32_t quit) { Note("GM_VkaTourSim_SetUserQuit", player * 10 + quit); }
void GM_VkaTourSim_ResetGuests(int32_t player) { Note("GM_VkaTourSim_ResetGuests", player); }
bool GM_Currently_VkaTourMode() { return gInterimVkaTourMode != 0; }
int32_t GM_VkaTourMode_GetCurrentGameMode() { return gInterimVkaTourModeGameMode; }

float GM_VkaTour_GetSponsorshipGameCompletion(int32_t level) {
    if (level < 0 || level >= static_cast<int32_t>(gInterimSponsorLevels.size())) return 1000.0f;
    return gInterimSponsorLevels[level].completion;
}
int32_t GM_VkaTour_GetSponsorshipCashBonusPerRound(int32_t level) {
    if (level < 0 || level >= static_cast<int32_t>(gInterimSponsorLevels.size())) return 0;
    return gInterimSponsorLevels[level].perRound;
}

int32_t FE_GetActiveController() { return 0; }

void FrontEndInterim_Reset() {
    FE_GlobalData = {};
    FE_manager = nullptr;
    gInterimFEExitUICalls = 0;
    FE_gInterimStream = {};
    gInterimFrontEndCalls.clear();
    gInterimSponsorLevels.clear();
    gInterimVkaTourMode = 0;
    gInterimVkaTourModeGameMode = 0;
}
