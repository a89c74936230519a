// The in-round shot clock: with at least two human players and the offline shot-clock option on, each
// shot must be taken within the option's number of seconds; the HUD shows the whole seconds left, the
// last six tick, and running out counts the stroke without a swing.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;

extern uint8_t _shotClockOn;
extern uint8_t _shotClockActive;  // the clock applies in this hole (set at the hole start)
extern uint8_t _shotClockPaused;
extern uint64_t _shotClockStartTime;   // ticks of timer counter 0, pushed forward by paused stretches
extern uint64_t _shotClockLastUpdate;  // ticks of timer counter 0
extern float _guiShotClockSecondsRemaining;
// Non-zero while the pause menu or the removed-controller popup holds the round (hud/GUI.h).
extern uint8_t GUI_GamePaused;

bool ShotClock_IsUsable();
// The timed skill game's clock (mode type 14), run from ShotClock_Update every field of a hole: the current
// golfer's clock for the round hole loses the field's time (not in a fly-by or while paused), gains the time
// the golfer's shots have earned since the last field, warns once at ten seconds, and at zero marks the
// time up; a golfer still to play when the time is up has the ball closed out (the mode's mulligan), which
// ends the hole and the game.
void ShotClock_RunSkillZoneClock();
void ShotClock_Start();
void ShotClock_Update();
void ShotClock_Stop();
// When the clock is on, marks it paused.
void ShotClock_Pause();
// When the clock is on, clears its pause and moves its start time forward by the time since its last
// update, so that the paused interval does not count; now becomes its last update.
void ShotClock_UnPause();
// Whether the player broke the shot clock too often this game: never (violations cost nothing here).
bool ShotClock_bExceededAllowableViolations(PlayerNumber_t player);
