// Arranges the game effects so that the ball moves (or stands still) on the coming frame, as the
// cameras see it through GameEffects_BallUpdatesThisFrame: a frame without time moves no ball.
#pragma once

#include "core/GLOBALS.h"
#include "hud/GameEffects.h"

inline void SetBallUpdatesThisFrame(bool on) {
    gGameEffectSettings.halfRateOn = 0;
    if (!on)
        gg.frameTime = 0.0f;
    else if (gg.frameTime == 0.0f)
        gg.frameTime = gg.framesPerSec > 0.0f ? 1.0f / gg.framesPerSec : 0.02f;
}
