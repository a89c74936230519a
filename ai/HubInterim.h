// Stand-ins for what the event hub, the shot expertise, the round analysis and the shot-type cycling
// need of modules that are not built yet: the shot-record and player-record fields those records do not
// hold yet, the game effects and the career answers the analysis asks for. Each stand-in records its
// call in gHubInterim.calls ("Name(args)"), so the hub's handlers can be checked call by call; the few
// answers callers branch on are fields tests set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/GamePlayer.h"

// INTERIM: what the situational reactions ask of modules that are not built yet: the comment line handed
// to the game effects while a special-meter moment holds the commentary (which of their held comments,
// success or fail, it fills is not settled, so it is kept here and never played) and the game record's
// clock word.
struct SitDevInterim {
    int32_t pendingComment = -1;
    uint32_t clock = 0;
    // Tests of the event hub: the reactions' entry points (queueing, ball hit, animation state) also note
    // their calls in gHubInterim.calls.
    uint8_t record = 0;
};

// INTERIM: what the caddie tips ask of records that do not hold it yet: the global record's caddie-tips
// option, the profile's kind byte, the line-up's per-player tip switch, the golfer-bonus flags and level
// bytes that the special-rules tips test (the golfer-bonus record lays out no such flags), the earnings
// rules' two award-kind words and the shot record's distance value; the caddie pop-up's flag is kept here.
struct CaddieInterim {
    uint8_t tipsOption = 1;
    uint8_t profileKind[4] = {1, 1, 1, 1};
    uint8_t lineupTips[4] = {1, 1, 1, 1};
    uint32_t bonusFlags[4] = {};  // bit n: golfer-bonus flag n
    uint8_t bonusLevel[4][16] = {};
    int32_t awardKind[2] = {};
    float shotDistanceValue[4] = {};
    uint8_t popupCaddieFlag = 0;
};

// INTERIM: answers of the stand-ins and the recorded calls.
struct HubInterimState {
    CaddieInterim caddie;
    SitDevInterim sitDev;
    std::vector<std::string> calls;
    uint8_t spinWindowFinished = 0;  // the game effects' spin-window-finished flag
    uint8_t objectFlags = 0;         // the struck placed object's renderer instance: its flag byte
    uint8_t objectHitMarker = 0;     // and its hit-marker byte
    int32_t specialEquipmentMods = 0;
    uint8_t tourDriverAnswers = 0;  // the current driver answers driver interface 0
};
extern HubInterimState gHubInterim;
void HubInterim_Reset();
void HubInterim_Note(const char* format, ...);

// The players' emotions: character/Emotion.h.
#include "character/Emotion.h"
// The animation manager's game-event reaction (anim/SKALibStream.cpp).
void SKALib_HandleGameEvents(PlayerNumber_t player, int32_t id);
#include "course/PsBallFx.h"
#include "shot/SwingOverlay.h"
// The caddie-tip window: hud/GUI.h.
#include "hud/GUI.h"
