// Stand-ins for the neighbours of the ball physics that are not built yet: world actors, ball effects,
// course customisation, the replay moment's taunt arrays, the per-player settings of the player records
// the physics reads and the taunt's cameras, audio and HUD. Tests set the
// values directly.
#pragma once

#include <cstdint>

#include "audio/Gaud.h"
#include "game/PhysicsBall.h"

struct TBasicActorS;

// The rolling ball's sand-trail step.
void PsBallFx_TriggerTrail(const float* position, int32_t player);
// INTERIM: what the physics reads of the player records and the global game record that they do not
// hold yet: each player's taunt wind (tx, tz), option word (bit 3: the cup magnet acts near the cup),
// random bounces switched off and placement mode (3: highest ground).
struct PhysicsInterimState {
    float tauntWind[4][2] = {};
    uint32_t optionWord[4] = {};
    uint8_t randomBouncesOff[4] = {};
    int32_t placementMode[4] = {};
    uint8_t tauntWindBlocked = 0;  // the global game record's flag that blocks the wind taunt
    // The taunted golfer's shake counter and flag (kept in the player records once they hold them).
    int32_t shakeCounter[4] = {};
    uint8_t shakeFlag[4] = {};
};
extern PhysicsInterimState gPhysicsInterim;
void PhysicsInterim_Reset();

