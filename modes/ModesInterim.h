// Stand-ins for the calls the game modes make into subsystems that are not built yet: the match-like
// modes' HUD, camera, effects and round-analysis calls.
//
// The confidence record is the game core's stand-in
// (game/GameCoreLinks.h): the modes use it, and tests read the record.
#pragma once

#include <cstdint>
#include <vector>

#include "game/GameCoreLinks.h"
#include "game/IGameData.h"

#include "frontend/FE_Options.h"
#include "frontend/GameExits.h"

// The created-golfer test: createplayer/CrAPDB.h.
#include "createplayer/CrAPDB.h"

// ---- the star-challenge event record ------------------------------------------------------------------
#include "career/MetaGameKorvoChallenge.h"

// ---- match-like modes: HUD, camera, effects, round analysis, star events, front end -------------------
// INTERIM: what the match-like modes' stand-ins below were asked or answer; tests set the answers.
struct MatchInterimState {
    uint8_t golferChanged[2] = {};     // the team profile's golfer-changed byte
    uint8_t createdGolferMark[2] = {};  // 23 or 24 for a created golfer
    uint8_t teamByte[2] = {1, 1};      // the lineup manager's per-team bytes' profile counterpart
    uint32_t profileOptions[2] = {};   // option bits of the profile bound to each team
    uint8_t crapFlag[2] = {};          // the create-a-player record's flag byte
    int8_t golferVariant[2] = {};      // the players' outfit variants (no place in the game record yet)
};
extern MatchInterimState gMatchInterim;
// The scripted moment's trigger and its trigger bits: hud/GameEffects.h.
#include "hud/GameEffects.h"
// INTERIM: the round analysis is to set this flag while it weighs a what-if hole-out, but no step of it
// that does so is described; it stays 0 unless a test sets it.
extern uint8_t s_bGameAnalysis_FakingHoleOut;
// The players' display names: frontend/FE_Options.h.
