// The hole's wind and the taunts of waiting players.
#include "shot/Wind.h"

#include <cmath>

#include "audio/Gaud.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/LLMotionInput.h"
#include "core/Rumble.h"
#include "course/TerrainGameData.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "graphics/PostFx.h"
#include "graphics/ViewController.h"
#include "hud/UIHud.h"
#include "platform/base/Diag.h"
#include "shot/PhysicsInternal.h"

// Keeps one shared wind as a direction index and a speed, and turns it into vectors through a
// table of eight unit vectors. The setters and the hole start store the index first and then pass
// the speed to StoreSpeed, which also turns the flag. The readers index the table unchecked, so
// whatever stores a direction must keep it in 0-7. The taunt half polls a waiting player's remote,
// builds up that player's own wind offset and shakes the current view, leaving the hole's wind
// alone.
WIND_t physicsWindDirection = 0;
float physicsWindSpeed = 0.1f;
// Each row has length 1 and w = 0, so scaling by the speed gives a vector of that length:
// direction 1 at speed 10 is about (-7.07, 0, 7.07).
const float physicsWindTable[8][4] = {
    {0.0f, 0.0f, 1.0f, 0.0f},        {-0.707107f, 0.0f, 0.707107f, 0.0f}, {-1.0f, 0.0f, 0.0f, 0.0f},
    {-0.707107f, 0.0f, -0.707107f, 0.0f}, {0.0f, 0.0f, -1.0f, 0.0f},   {0.707107f, 0.0f, -0.707107f, 0.0f},
    {1.0f, 0.0f, 0.0f, 0.0f},         {0.707107f, 0.0f, 0.707107f, 0.0f}};

namespace {
void StoreSpeed(float speed) {
    // The test is written so that NaN also becomes 0.1.
    physicsWindSpeed = speed > 0.0f ? speed : 0.1f;
    Ter_OrientFlagForWindDirection();
}
bool ValidDirection(WIND_t d) { return d >= 0 && d <= 7; }
}  // namespace

void Wind_SetPhysicsWindSpeed(float speed) { StoreSpeed(speed); }

void Wind_SetPhysicsWind(float speed, WIND_t direction) {
    if (ValidDirection(direction))
        physicsWindDirection = direction;
    else
        Diag_Printf("wind: direction %d lies outside 0-7; the direction stays %d", direction, physicsWindDirection);
    StoreSpeed(speed);
}

void Wind_InitForHole() {
    WIND_t direction = GM_GetCurrentHolePrevailingWindDir();
    float speed = GM_GetCurrentHolePrevailingWindSpeed();
    // A bad index becomes 0 before the test below, so with a speed of 0 it also counts as a hole
    // without wind.
    if (!ValidDirection(direction)) {
        Diag_Printf("wind: the hole's wind direction %d lies outside 0-7; direction 0", direction);
        direction = 0;
    }
    GameModeBase* mode = GameMgr()->GetGameMode();
    if (mode && mode->RemoveAllWind()) {
        direction = 0;
        speed = 0.0f;
    } else if (direction == 0 && speed == 0.0f && GameMgr()->DEPRECATED_GetGameModeID() != 11) {
        // At strength 0.5 mod is trunc(13.5) = 13, giving speeds 6 to 18; at 1 it is 20, giving 12
        // to 31. mod is at least 7, so the remainder never divides by zero.
        float w = gg.options.windStrength;
        w = w >= 0.0f ? (w <= 1.0f ? w : 1.0f) : 0.0f;  // NaN and negatives count as 0
        if (w != 0.0f) {
            const uint32_t r = phys::Draw();
            const uint32_t mod = uint32_t(std::trunc(7.0f + 13.0f * w));
            speed = 12.0f * w + float(r % mod);
        } else {
            speed = 0.0f;
        }
        // Drawn even at strength 0, and after the speed, so reordering the draws changes the wind
        // a given random sequence yields.
        direction = WIND_t(phys::Draw() & 7u);
    }
    // Must precede StoreSpeed, which turns the flag to the stored direction.
    physicsWindDirection = direction;
    StoreSpeed(speed);
}

float Wind_GetPhysicsSpeed() { return physicsWindSpeed; }

void Wind_GetDirection(float* out) {
    if (!out) return;
    for (int k = 0; k < 4; ++k) out[k] = physicsWindTable[physicsWindDirection][k];
}

float Wind_GetPhysicsWindVelocity(float* out) {
    if (out)
        for (int k = 0; k < 4; ++k) out[k] = physicsWindTable[physicsWindDirection][k] * physicsWindSpeed;
    return physicsWindSpeed;
}

void Wind_vInitModule() {}
void Wind_vCloseModule() {}

// ---- taunts --------------------------------------------------------------------------------------------------

TauntManager::Taunt TauntManager::Taunts[4] = {{1, 0.5f}, {1, 2.0f}, {1, 0.0667f}, {1, 1.0f}};

TauntManager* GetTauntManager() { return TauntManager::GetSingletonPtr(); }

uint8_t TauntManager::IsWindEnabled() { return GLOBALS_GetOptionFlag(OPTION_TAUNTS) && Taunts[kWind].enabled; }
uint8_t TauntManager::IsCounterSpinnaEnabled() {
    return GLOBALS_GetOptionFlag(OPTION_TAUNTS) && Taunts[kCounterSpin].enabled;
}
float TauntManager::GetMaxWindStrength() { return 4.0f * Taunts[kWind].value; }
float TauntManager::GetCounterSpinnaStrength() { return Taunts[kCounterSpin].value; }

void TauntManager::DoTaunts(PlayerNumber_t player) {
    const PlayerNumber_t golfer = GameMgr()->GetGameData()->GetCurrentGolfer();
    if (golfer < 0 || golfer >= 4 || player < 0 || player >= 4) return;
    if (!PLR_IsLocalHumanPlayer(golfer) || gg.replaying || !PLR_IsLocalHumanPlayer(player) ||
        !GLOBALS_GetOptionFlag(OPTION_TAUNTS))
        return;
    const int32_t c = GetGamePlayerCoreShotInfo(player)->controller;
    const int32_t gc = GetGamePlayerCoreShotInfo(golfer)->controller;
    // A waiting player who shares the golfer's controller cannot taunt, since the golfer's own
    // input would trigger it.
    if (c == gc) return;
    const uint32_t pad = Input_ReadControlPad(c);
    const bool shaken = LLMotionInput_WasShaken(c);
    auto held = [&](int32_t action) { return (pad & Input_uiMap(PadButtons_e(action), 1)) != 0; };

    if (Taunts[kCameraShake].enabled && shaken && held(0x55)) {
        const float amount = 0.015f * Taunts[kCameraShake].value;
        // The current view's camera blur: the amount shakes the picture, the spread is the blur's alpha.
        int32_t view = ViewController_GetCurrentViewControllerID();
        // The id indexes gCameraBlurs, so one out of range falls back to view 0.
        if (view < 0 || view >= POSTFX_NUM_VIEWS) view = 0;
        gCameraBlurs[view].bOn = 1;
        gCameraBlurs[view].fShake = amount;
        gCameraBlurs[view].fAlpha = 0.2f * Taunts[kCameraShake].value;
        if (amount >= 0.035f) Gaud_CameraShake(0, 1);
        // The rumble on the golfer's remote starts only from a counter of 0; the refill to 5 keeps
        // a continuing shake from restarting it.
        if (GetGamePlayer(golfer)->tauntShakeCounter == 0) {
            GetGamePlayer(golfer)->tauntShakeFlag = 1;
            Input_vVibrateBuzz(gc, 1);
            Input_vVibrateWave(gc, 255);
        }
        GetGamePlayer(golfer)->tauntShakeCounter = 5;
        Gaud_Taunt(3, player, 1.0f);
    }
    // While blocked, the offset neither grows nor fades and the display is not updated.
    if (Taunts[kWind].enabled && !gg.tauntWindBlocked) {
        float& tx = GetGamePlayer(player)->tauntWind[0];
        float& tz = GetGamePlayer(player)->tauntWind[1];
        const float step = Taunts[kWind].value;
        if (shaken && held(0x56)) {
            if (held(0x2e))
                tx -= step;
            else if (held(0x2f))
                tx += step;
            if (held(0x30))
                tz -= step;
            else if (held(0x31))
                tz += step;
            Gaud_Taunt(2, player, step);
        } else {
            // Without a shake and the held button the offset loses a fifth per call, leaving about
            // a third after five calls.
            tx *= 0.8f;
            tz *= 0.8f;
        }
        // The angle is in degrees with 0 along -z and 90 along +x: an offset of (0, -1) gives 0,
        // (1, 0) gives 90.
        gUIHud.UpdateWindTauntInfo(player, 360.0f * std::atan2(tx, -tz) / 6.2831855f, std::sqrt(tx * tx + tz * tz));
    }
    if (Taunts[kSound].enabled && (pad & Input_uiMap(PadButtons_e(0x55), 0)) && (pad & Input_uiMap(PadButtons_e(0x56), 0)))
        Gaud_Taunt(0, player, Taunts[kSound].value);
}

void TauntManager::EndOfShotCleanup() {
    // Zeroes only what the HUD shows; the players' tauntWind values are not touched here.
    for (int32_t p = 0; p < 4; ++p) gUIHud.UpdateWindTauntInfo(p, 0.0f, 0.0f);
}
