// The in-round shot clock and the HUD's pause flag: what the core services read and call.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;

// INTERIM: the HUD is not built. The clock is only its state: on, paused, the start of the shot's time
// and the last update, in ticks of timer counter 0; nothing counts it down.
extern uint8_t _shotClockOn;
extern uint8_t _shotClockPaused;
extern uint64_t _shotClockStartTime;
extern uint64_t _shotClockLastUpdate;
// Non-zero while the in-round pause menu holds the game paused.
extern uint8_t GUI_GamePaused;

// When the clock is on, marks it paused.
void ShotClock_Pause();
// When the clock is on, clears its pause and moves its start time forward by the time since its last
// update, so that the paused interval does not count; now becomes its last update.
void ShotClock_UnPause();

// Whether the player broke the shot clock too often this game: never (violations cost nothing here).
bool ShotClock_bExceededAllowableViolations(PlayerNumber_t player);
