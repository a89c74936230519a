// INTERIM: see the header.
#include "hud/ShotClock.h"

#include "core/Timer.h"

uint8_t _shotClockOn;
uint8_t _shotClockPaused;
uint64_t _shotClockStartTime;
uint64_t _shotClockLastUpdate;
uint8_t GUI_GamePaused;

void ShotClock_Pause() {
    if (_shotClockOn) _shotClockPaused = 1;
}

void ShotClock_UnPause() {
    if (!_shotClockOn) return;
    _shotClockPaused = 0;
    const uint64_t now = TI_sReadCounter(0);
    _shotClockStartTime += now - _shotClockLastUpdate;
    _shotClockLastUpdate = now;
}

bool ShotClock_bExceededAllowableViolations(PlayerNumber_t) {
    return false;
}
