// Runs of the earnings table's and rule texts' readers over arbitrary bytes: shared by the libFuzzer
// target and the corpus replay in the normal test suite.
//
//   earnings: input of frames [which, size hi, size lo, bytes...]; which % 4 picks "ERN ", "EBSn",
//   "EBHn" or "EBGn", offered through the locale's hand-over; then language 0 is installed and every
//   rule's text and every table look-up is read.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "career/EarningsInfo.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "platform/base/FourCC.h"
#include "tests/core/CoreSetup.h"
#include "tests/fuzz/HeapChunk.h"

namespace earnings_fuzz {

inline constexpr auto* Chunk = &fuzz_support::HeapChunk;

inline void Earnings(const uint8_t* in, size_t size) {
    CoreSetUpOnce();
    if (size == 0) return;
    static const struct {
        const char* id;
        TStreamLoadCallback load;
    } kChunks[] = {
        {"ERN ", &EarningsInfo::LoadERNFromStream},
        {"EBSn", &EarningsInfo::LoadEBSnFromStream},
        {"EBHn", &EarningsInfo::LoadEBHnFromStream},
        {"EBGn", &EarningsInfo::LoadEBGnFromStream},
    };
    fuzz_support::ForEachFrame(in, size, [](uint8_t which, const uint8_t* bytes, size_t n) {
        const auto& c = kChunks[which % 4];
        c.load(Chunk(FourCC(c.id[0], c.id[1], c.id[2], c.id[3]), bytes, n));
    });
    currentLanguage = 0;
    Locale_vSetLanguageStrings();

    volatile uint32_t sink = 0;
    for (int i = -1; i <= kNumBonusShotRules; ++i)
        if (const BonusShotRule* r = EarningsInfo::GetBonusShotRule(i))
            sink = sink + std::strlen(EarningsInfo::GetBonusShotString(static_cast<long>(r->textOffset.get())));
    for (int i = -1; i <= kNumBonusHoleRules; ++i)
        if (const BonusHoleRule* r = EarningsInfo::GetBonusHoleRule(i))
            sink = sink + std::strlen(EarningsInfo::GetBonusHoleString(static_cast<long>(r->textOffset.get())));
    for (int i = -1; i <= kNumBonusGameRules; ++i)
        if (const BonusGameRule* r = EarningsInfo::GetBonusGameRule(i))
            sink = sink + std::strlen(EarningsInfo::GetBonusGameString(static_cast<long>(r->textOffset.get())));
    for (int i = -1; i <= 38; ++i)
        sink = sink + static_cast<uint32_t>(EarningsInfo::GetModifierPercent(i) + EarningsInfo::GetUnlockCost(i) +
                                            EarningsInfo::GetAttributeLevelCost(i) + EarningsInfo::GetStreakPercent(i) +
                                            EarningsInfo::GetSkills18Target(i) + EarningsInfo::GetSpecialsBaseAmount(i) +
                                            EarningsInfo::GetSpecialsWagerAmountByIndex(i));
    (void)sink;
    // Give everything back so that runs do not pile up blocks.
    EarningsInfo::ResetForTests();
    Locale_Reset();
    currentLanguage = LOCALE_LANGUAGE_OS;
}

}  // namespace earnings_fuzz
