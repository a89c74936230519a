// The match-play bracket of one tour event ('brak'): the sixteen first-round golfers with their seeds, the
// winners of each round as far as the event has been played, the champion and the event name, each
// position coloured by its result ("b" not played yet, "l" lost, "w" won).
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UIBracketedTier : public ZifScreenSubscriber {
public:
    static constexpr int32_t kPositions = 31;  // 0-15 first round ... 28-29 final, 30 champion
    static constexpr int32_t kTextVariables = 32;

    UIBracketedTier();
    uint32_t GetSignature() override { return ZifSignature("brak"); }
    void Init();
    void Show() override;
    void Hide() override;
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 2; }
    static void NotifyRefresh_func(IZifSubscriber* subscriber);
    // The texts and colours of every position from the event's bracket bits in player 0's season.
    void UpdateZifTextStrings();

    // A bracket slot's seed rank less 1 (slot 1 holds seed 16, slot 2 seed 8, ...).
    static const uint8_t m_seed_to_rank16[16];

    const char* m_positionText[kTextVariables] = {};  // "a0"-"a7", "b0"-"b7", ..., "i0", "j0"
    int32_t m_refresh = 0;                             // "rf"
    int32_t m_event = 0;
    int32_t m_roundsPlayed = -1;  // -1 none, 0-3 the first round to the final, 4 all
    uint8_t m_canPlay = 0;
    uint8_t m_fromTourWins = 0;
    // "name (seed)" of each first-round slot; a golfer who advances keeps pointing at the same text.
    char m_name_with_seed16[16][16] = {};
    ValueType gFlashAccessibleVariables_UIBracketedTier[1 + kTextVariables];

private:
    // The slot text "name (seed)" cut to 15 characters with the seed kept whole.
    void FillSlot(int32_t slot, const char* name);
};

// The colour letters: not played yet, lost, won.
extern const char* const status_colors[3];

extern UIBracketedTier gUIBracketedTier;
