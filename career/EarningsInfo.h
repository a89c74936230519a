// Earnings and bonus texts.
#pragma once

#include <cstdint>

struct TStreamData;

class EarningsInfo {
public:
    static constexpr uint32_t kEarningsSize = 10688;
    // Copies up to 10,688 bytes of the 'ERN ' chunk into the earnings table.
    static void Locale_Earnings_LoadERNFromStream(TStreamData* chunk);
    // Copy the bonus text chunk into a block of its own and keep it.
    static void Locale_Earnings_LoadEBSnFromStream(TStreamData* chunk);
    static void Locale_Earnings_LoadEBHnFromStream(TStreamData* chunk);
    static void Locale_Earnings_LoadEBGnFromStream(TStreamData* chunk);

    // INTERIM: the earnings table and the three text blocks, held as bytes until their layouts exist.
    static uint8_t mEarnings[kEarningsSize];
    static uint8_t* mBonusText[3];  // special, hole, game
    static uint32_t mBonusTextSize[3];
};
