// Runs of the tour data's chunk readers over arbitrary bytes: shared by the libFuzzer target and the
// corpus replay in the normal test suite.
//
//   tour_data: the first byte picks which tour chunk the rest is offered as (fixed areas directly,
//   language chunks through the locale's hand-over); then every look-up of every event, season and
//   round runs over whatever the data now says.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "career/GameModeDriverVKATour.h"
#include "career/VkaTourData.h"
#include "career/VkaTourSim.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "platform/base/FourCC.h"
#include "tests/core/CoreSetup.h"
#include "tests/fuzz/HeapChunk.h"

namespace tour_fuzz {

inline constexpr auto* Chunk = &fuzz_support::HeapChunk;

inline void TourData(const uint8_t* in, size_t size) {
    CoreSetUpOnce();
    if (size == 0) return;
    static const struct {
        const char* id;
        TStreamLoadCallback load;
    } kChunks[] = {
        {"VKST", LoadVKSTfromStream}, {"VKAt", LoadVKAtFromStream}, {"VKAp", LoadVKApFromStream},
        {"VKAy", LoadVKAyFromStream}, {"VKAr", LoadVKArFromStream}, {"VKrp", LoadVKrpFromStream},
        {"VKAc", LoadVKAcFromStream}, {"VKAn", LoadVKAnFromStream}, {"VKAe", LoadVKAeFromStream},
        {"VKAs", LoadVKAsFromStream}, {"VKnl", LoadVKnlFromStream}, {"VKn2", LoadVKn2FromStream},
    };
    // Several chunks in one input: [which, size hi, size lo, bytes...] repeated.
    fuzz_support::ForEachFrame(in, size, [](uint8_t which, const uint8_t* bytes, size_t n) {
        const auto& c = kChunks[which % (sizeof kChunks / sizeof kChunks[0])];
        c.load(Chunk(FourCC(c.id[0], c.id[1], c.id[2], c.id[3]), bytes, n));
    });
    currentLanguage = 0;
    Locale_vSetLanguageStrings();

    GameModeDriverVKATour& d = vkaModeDriver;
    volatile uint32_t sink = 0;
    for (int32_t e = -1; e <= kVkaNumEvents; ++e) {
        sink = sink + static_cast<uint32_t>(d.GetRounds(e)) + static_cast<uint32_t>(d.GetPurseForBracket(e, 29));
        sink = sink + static_cast<uint32_t>(std::strlen(d.GetName(e))) + std::strlen(d.GetEntryString(e));
        if (const char* champ = d.GetInitialChampName(e)) sink = sink + std::strlen(champ);
        sink = sink + static_cast<uint32_t>(d.GetRankPoints(e, 1) + d.GetRankPoints(e, 144));
        for (int32_t s = 0; s <= kVkaNumSeasons; s += 3) {
            sink = sink + std::strlen(d.GetNameInSeason(e, s)) + d.GetStartDate(e, s) + d.GetEndDate(e, s);
            for (int32_t r = -1; r <= 4; ++r) sink = sink + d.GetCourseByEventSeasonRound(d.GetEventInfo(e), s, r);
        }
        if (const VkaTournament_t* t = d.GetTournament(e)) sink = sink + static_cast<uint32_t>(t->rounds.get());
    }
    int32_t event = 0, day = 0;
    for (CalDate date = 39448; date < 39448 + 400; date = static_cast<CalDate>(date + 7))
        sink = sink + d.GetEventByDate(date, &event, &day);
    for (int32_t g = -1; g <= kVkaNumGolferIds; ++g)
        sink = sink + std::strlen(GM_VkaTourSim_GetAliasedNameFromLicensedGolferID(0, g)) +
               static_cast<uint32_t>(d.GetHistoricStatsData(g, 14));
    sink = sink + static_cast<uint32_t>(d.GetFinalEventOfSeason());
    (void)sink;
    // Give everything back so that runs do not pile up blocks.
    VkaTour_ResetData();
    Locale_Reset();
    currentLanguage = LOCALE_LANGUAGE_OS;
}

}  // namespace tour_fuzz
