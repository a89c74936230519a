// Runs of the tour part of the mid-round save's restore over arbitrary bytes: shared by the libFuzzer
// target and the corpus replay in the normal test suite.
//
//   tour_round_save: the first 4,136 bytes are the saved round record (zero-filled when shorter), the
//   next 2,852 the season's current tournament as the profile holds it; the restore runs over them, then
//   the leaderboard and every entrant's total are computed from what it left.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "career/GameModeDriverVKATour.h"
#include "career/MidRoundSave.h"
#include "career/SeasonInfo.h"
#include "career/VkaTourSim.h"
#include "tests/support/ProfileSetup.h"

namespace tour_round_save_fuzz {

inline void Restore(const uint8_t* in, size_t size) {
    OpenProfilesOnce();
    VKATourSimulation_OpenONCE();
    SeasonInfo* season = VkaTour_Season(0);
    if (!season || !gVKA_Simulation) return;
    static MIDROUND_SAVE_t save;
    std::memset(&save, 0, sizeof save);
    std::memcpy(&save, in, std::min(size, sizeof save));
    VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(season);
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    if (size > sizeof save) std::memcpy(static_cast<void*>(t), in + sizeof save, std::min(size - sizeof save, sizeof *t));
    std::memset(gVKA_Simulation->mHoleCards, 0, sizeof gVKA_Simulation->mHoleCards);
    GM_VkaTourSim_UpdateFromMidRoundSave(&save);
    CalcScoreRankingsIfDirty(0);
    volatile int32_t sink = 0;
    const int32_t n = GM_VkaTourSim_GetNumEntrants(0);
    for (int32_t e = 0; e < n; ++e) {
        sink = sink + GM_VkaTourSim_GetTotalScoreFromEntrantID(0, e, 1);
        sink = sink + GM_VkaTourSim_GetCurrentHoleFromEntrantID(0, e);
        sink = sink + GM_VkaTourSim_GetEntrantIDFromScoreRow(0, e);
    }
    // Leave no restored state behind for the next run.
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    t->winningEntrant = -1;
    vkaModeDriver.m_userRoundCounts = GM_Vka_StatCounts{};
    for (auto& c : vkaModeDriver.m_guestRoundCounts) c = GM_Vka_StatCounts{};
}

}  // namespace tour_round_save_fuzz
