// The hole's wind (one of eight compass directions and a speed) and the taunts of waiting players, who
// can shake the camera and steer an extra taunt wind that bends the flying ball.
#pragma once

#include <cstdint>

#include "game/IGameData.h"
#include "game/Singleton.h"

using WIND_t = int32_t;  // 0..7, each step 45 degrees from +z toward -x

extern WIND_t physicsWindDirection;
extern float physicsWindSpeed;
extern const float physicsWindTable[8][4];

// Sets the wind of the hole being started: the hole's prevailing wind, none when the game mode removes
// all wind, or a random wind scaled by the wind difficulty where the hole has none.
void Wind_InitForHole();
// A speed of 0 or below is stored as 0.1; the flag then turns to the wind.
void Wind_SetPhysicsWindSpeed(float speed);
// A direction outside 0..7 is refused with a diagnostic (the direction stays; the speed is still set).
void Wind_SetPhysicsWind(float speed, WIND_t direction);
float Wind_GetPhysicsSpeed();
void Wind_GetDirection(float* out);
// Fills direction x speed (four floats) when `out` is not null; returns the speed.
float Wind_GetPhysicsWindVelocity(float* out);
void Wind_vInitModule();
void Wind_vCloseModule();

class TauntManager : public Singleton<TauntManager> {
public:
    struct Taunt {
        uint8_t enabled;
        float value;
    };
    enum { kCounterSpin = 0, kCameraShake = 1, kWind = 2, kSound = 3 };
    static Taunt Taunts[4];

    static uint8_t IsWindEnabled();
    static uint8_t IsCounterSpinnaEnabled();
    static float GetMaxWindStrength();
    static float GetCounterSpinnaStrength();
    // Reads one waiting player's remote: camera shake, wind taunt and sound taunt.
    static void DoTaunts(PlayerNumber_t player);
    // Clears the HUD's taunt display for the four players.
    static void EndOfShotCleanup();
};
TauntManager* GetTauntManager();
