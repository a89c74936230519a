// The two team lineups of the elimination mode.
#pragma once

#include <cstdint>

// INTERIM: the elimination mode is not built; only the lineup slots the elimination driver writes exist,
// and PrepareForTeeOff records its argument.
class ElimLineupManager {
public:
    static constexpr int32_t kTeams = 2;
    static constexpr int32_t kSlots = 8;
    static constexpr int32_t kEmptySlot = 65;
    struct Slot {
        int32_t golfer = kEmptySlot;
        int32_t result = 0;
    };
    static ElimLineupManager* GetSingletonPtr();
    void PrepareForTeeOff(int32_t match);

    Slot lineup[kTeams][kSlots];
    int32_t interimTeeOffMatch = 0;
};
