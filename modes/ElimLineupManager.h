// The two team lineups of the elimination mode: up to eight golfers a team, who played which hole and
// who was knocked out where, and the set-up of players 0 and 1 (the two teams' golfers on the course)
// before every hole.
#pragma once

#include <cstdint>

#include "core/GLOBALS.h"
#include "game/GamePlayer.h"
#include "game/Singleton.h"

// A created golfer: the profile's name and the golfer's index (0-3) among the created golfers.
struct CrapGolferDescriptor {
    char name[32];
    int32_t index;
};

struct ElimLineupEntry {
    Golfer_t golfer;            // 65: an empty entry
    PlayerCtrl_t controller;
    int8_t variant;             // outfit variant 0 or 1
    int32_t knockedOutHole;     // -1 still in; the round hole it lost; 0 after a reset
    uint8_t playedHoles[18];    // 1 on each round hole the golfer played
    CrapGolferDescriptor descriptor;
    char displayName[32];
    SWING_STYLE_e swingStyle;
    PUTT_STYLE_e puttStyle;
};

class ElimLineupManager : public Singleton<ElimLineupManager> {
public:
    static constexpr int32_t kTeams = 2;
    static constexpr int32_t kSlots = 8;
    static constexpr Golfer_t kEmptySlot = 65;
    static constexpr int32_t kStillIn = -1;
    static constexpr uint32_t kNoPreviousGolfer = 0xDEADBEEF;

    ElimLineupManager() { ResetLineup(); }
    ~ElimLineupManager() override = default;

    void ResetLineup();
    // Adds the golfer to the team's lineup. False for a team outside 0-1, a golfer outside 0-68 without a
    // descriptor, a descriptor index outside 0-3, a professional already in the team, or a full lineup.
    bool AddGolferToLineup(PlayerNumber_t team, Golfer_t golfer, int8_t variant, PlayerCtrl_t controller,
                           const CrapGolferDescriptor* descriptor, SWING_STYLE_e swingStyle,
                           PUTT_STYLE_e puttStyle);
    int32_t GetLineupSize(PlayerNumber_t team) const;
    int32_t GetTeammatesLeft(PlayerNumber_t team) const;
    bool GetCurrentLineupGolfer(PlayerNumber_t team, Golfer_t* golfer, CrapGolferDescriptor* descriptor,
                                PlayerCtrl_t* controller, int8_t* variant, int32_t* index) const;
    bool GetLineupGolferStatus(PlayerNumber_t team, int32_t index, char* name, int32_t size,
                               int32_t* knockedOutHole) const;
    bool GetHoleResult(PlayerNumber_t team, int32_t hole, char* name, int32_t size, bool* knockedOut) const;
    int32_t GetTeeColorForEliminationTeam(PlayerNumber_t team) const;
    // Sets up players 0 and 1 as the two teams' current golfers before a hole.
    void PrepareForTeeOff(int32_t resetPrevious);

    // The team's current entry (the first still in), or null when it has nobody left.
    ElimLineupEntry* CurrentEntry(PlayerNumber_t team);

    ElimLineupEntry m_Lineup[kTeams][kSlots];
    uint8_t m_TeamBytes[kTeams] = {1, 1};
    uint32_t h_prevGolfer[kTeams] = {kNoPreviousGolfer, kNoPreviousGolfer};
};

extern ElimLineupManager s_ElimLineupManager;
