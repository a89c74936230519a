// The mid-round save record: a round in progress, kept by the user manager, stored inside the profile
// file as it is. Declared in the file's form (big-endian fields, the file's offsets).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Endian.h"

struct MIDROUND_SAVE_t {
    bes32 userSlot;          // 0x000: slot of the saving player
    uint8_t profileBound;    // 0x004: the saved profile was not marked loaded
    uint8_t applied;         // 0x005: the per-player state has been put back
    uint8_t store;           // 0x006: the next profile save writes the snapshot
    uint8_t unused007;
    bes32 gameModeId;        // 0x008: -1 no snapshot
    int8_t hole;             // 0x00C: round hole index + 1; 0 or less no snapshot
    uint8_t numPlayers;      // 0x00D
    uint8_t unused00E[2];
    bes32 driverType;        // 0x010
    be16 eventDate;          // 0x014
    uint8_t unused016[2];
    bes32 eventIndex;        // 0x018
    be32 seed;               // 0x01C
    bes32 course;            // 0x020
    be32 selectedHoles;      // 0x024: bit h for round hole h
    bes32 players[4];        // 0x028
    bef32 ball[4][4];        // 0x038: x, y, z and the lie (a whole number; 0 no restore)
    uint8_t scoring[4][616]; // 0x078
    uint8_t golferBonus[4][196];  // 0xA18
    uint8_t unusedD28[196];
    be32 designSecretUnlocked;    // 0xDEC
    uint8_t tourCounters[96];     // 0xDF0
    uint8_t tourCountersMore[3][96];  // 0xE50
    be32 tourSimWords[4];         // 0xF70
    be32 tourSimWord;             // 0xF80
    uint8_t unusedF84[4];
    bef32 puttPreviewTimer[4];    // 0xF88
    bef32 puttPreviewValue[4];    // 0xF98
    uint8_t unusedFA8[128];

    // Holds a round: hole byte at least 1 and a mode id other than -1.
    bool IsValid() const { return hole >= 1 && static_cast<int32_t>(gameModeId) != -1; }
};
static_assert(sizeof(MIDROUND_SAVE_t) == 4136);
static_assert(offsetof(MIDROUND_SAVE_t, hole) == 0x00C);
static_assert(offsetof(MIDROUND_SAVE_t, players) == 0x028);
static_assert(offsetof(MIDROUND_SAVE_t, scoring) == 0x078);
static_assert(offsetof(MIDROUND_SAVE_t, golferBonus) == 0xA18);
static_assert(offsetof(MIDROUND_SAVE_t, designSecretUnlocked) == 0xDEC);
static_assert(offsetof(MIDROUND_SAVE_t, tourSimWords) == 0xF70);
static_assert(offsetof(MIDROUND_SAVE_t, puttPreviewTimer) == 0xF88);
static_assert(offsetof(MIDROUND_SAVE_t, unusedFA8) == 0xFA8);
