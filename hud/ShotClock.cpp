// The in-round shot clock on timer counter 0.
#include "hud/ShotClock.h"

#include <cstdio>

#include "audio/Gaud.h"
#include "core/GLOBALS.h"
#include "core/Timer.h"
#include "frontend/FE_Options.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "golferstate/GolferState.h"
#include "golferstate/GolferStates.h"
#include "hud/GUI.h"
#include "hud/HudMovie.h"
#include "hud/UIHud.h"
#include "modes/GameModeSkillZone.h"
#include "modes/GameModeSkillZoneTimed.h"
#include "platform/base/Diag.h"
#include "platform/os/OS.h"
#include "ui/UIPopupDef.h"
#include "ui/ZifSubscriberManager.h"

uint8_t _shotClockOn;
uint8_t _shotClockActive;
uint8_t _shotClockPaused;
uint64_t _shotClockStartTime;
uint64_t _shotClockLastUpdate;
// The value at the last change of the shown second, not at the last update.
float _guiShotClockSecondsRemaining;

namespace {

constexpr const char* kClockText = "iHud.shotClockText";

int32_t ClockLength() { return gg.options.shotClockSeconds; }

// Rounds up to whole seconds, so 4.2 left shows 5 and exactly 0 shows 0.
int32_t Shown(float seconds) { return static_cast<int32_t>(0.99f + seconds); }

void ShowSeconds(float seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", Shown(seconds));
    gHudMovie->SetText(kClockText, text);
}

float TicksToSeconds(uint64_t ticks) {
    // Divides in double, since a large tick count would lose its low digits as a float.
    return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(OS_TIMER_CLOCK));
}

int32_t ModeType() { return GameMgr() ? GameMgr()->DEPRECATED_GetGameModeID() : 0; }

// Gives 0 when there is no player or the hole index is outside 0 to 17.
int32_t StrokesOnHole(PlayerNumber_t p) {
    const int32_t hole = GameMgr()->GetGameData()->GetCurrentHoleIndex();
    GamePlayer* gp = GetGamePlayer(p);
    return gp != nullptr && hole >= 0 && hole < 18 ? gp->hole.strokes[hole] : 0;
}

// The clock ran out: the stroke counts and the golfer moves on.
void TimeUp(PlayerNumber_t p) {
    // A pause menu open when time runs out goes: the shot details first when they are up.
    if (GUI_GamePaused || gUIHud.IsPassivePauseMenuOpen()) {
        if (gUIHud.mShotDetailsOpen) {
            if (ZifSubscriberManager* manager = ZifSubscriberManager::GetManager())
                if (IZifSubscriber* details = manager->GetZifSubscriber("hdsi")) details->FSCommand("Hide", "");
        }
        gUIHud.HideOnlinePauseMenu();
    }
    Gaud_PlayUISound(115);
    Gaud_PlayUISound(105);
    GM_ShotClockViolations(p) += 1;
    GamePlayer* gp = GetGamePlayer(p);
    // Set before the mode and the golfer state are told, and cleared again below when the shot
    // limit is passed or the mode type is 17. Otherwise it stays until ShotClock_Start clears it
    // for that golfer.
    gp->flagBytes[kFlagShotClockViolation] = 1;
    // Switched off here so that the next ShotClock_Update does not run the time-up again.
    _shotClockOn = 0;
    gp->shot.ball.motionState = 0;
    GameModeBase* mode = GameMgr()->GetGameMode();
    const int32_t type = ModeType();
    // In mode type 25, a HoleFinished call that returns true takes the place of GM_PlayerTookShot;
    // in every other case the shot is taken here.
    if (!(type == 25 && mode != nullptr && mode->HoleFinished(4, 1))) GM_PlayerTookShot(p);
    GOLFERSTATE_Switch(15, p);
    Gaud_StopShotClock();
    SendHintToZifScreen("mhud", 232, reinterpret_cast<void*>(intptr_t{1}), nullptr, nullptr, nullptr, nullptr);
    // Asked after the shot above has been taken, so the limit is tested on the strokes as they
    // stand then.
    const bool pickUp = GM_IsShotOverLimit(p, StrokesOnHole(p));
    if (!pickUp && type != 17) {
        if (mode != nullptr && mode->IsSkillZone()) {
            gUIPopup.ShowTimedPopup(nullptr, "UI_SkillZoneShotClockExpired", 3);
            if (type == 15 || type == 16) static_cast<GameModeSkillZone*>(mode)->ShotClockOut();
        } else {
            gUIPopup.ShowTimedPopup(nullptr, "UI_ShotClockExpired", 4);
        }
    } else {
        gp->flagBytes[kFlagShotClockViolation] = 0;
    }
    if (p >= 0 && p < 4 && (GetGamePlayer(p)->practiceFlags & 1)) STATEFUNC_TogglePracticeMode(p, 0);
}

}  // namespace

bool ShotClock_IsUsable() {
    GamePlayerManager* players = GamePlayerMgr();
    return _shotClockActive && GM_vGetOffLineShotClock() && players != nullptr &&
           players->GetHumanPlayerCount() > 1 && !GOLFERSTATE_IsFlybyState(GOLFERSTATE_GetCurrentState(0));
}

void ShotClock_Start() {
    // When the clock is not usable, nothing changes, and a clock already running keeps its start
    // time.
    if (!ShotClock_IsUsable()) return;
    const PlayerNumber_t p = GameMgr()->GetGameData()->GetCurrentGolfer();
    if (GamePlayer* gp = GetGamePlayer(p)) gp->flagBytes[kFlagShotClockViolation] = 0;
    // Both times come from one reading, so a pause right after the start measures its length from
    // the start itself.
    _shotClockStartTime = _shotClockLastUpdate = TI_sReadCounter(0);
    _guiShotClockSecondsRemaining = static_cast<float>(ClockLength());
    _shotClockOn = 1;
    _shotClockPaused = 0;
    ShowSeconds(_guiShotClockSecondsRemaining);
    Gaud_StartShotClock();
}

namespace {

// The earned time of each player already put on the clock (sixtieths), and the part of a sixtieth of a
// second the fields have used but the clock has not lost yet.
int32_t sClockCredited[4];
float sClockOwed;

// Whether the golfer is still to play the ball: in one of the states before the strike (the swing state
// only while the ball has not left), the ball at rest.
bool StillToPlay(int32_t state, const GamePlayer& gp) {
    if (gp.shot.ball.motionState >= kBallFlying) return false;
    switch (state) {
    case GSTATE_PRE_SHOT: case GSTATE_SHOT_SETUP: case GSTATE_ZOOM: case GSTATE_ELEVATOR: case GSTATE_GREEN:
    case GSTATE_GREEN_MORPH: case GSTATE_SWING: case GSTATE_TABS: case GSTATE_ELLIPSE_ORBIT:
    case GSTATE_INACTIVITY:
        return true;
    default:
        return false;
    }
}

}  // namespace

void ShotClock_RunSkillZoneClock() {
    GameModeBase* mode = GameMgr() ? GameMgr()->GetGameMode() : nullptr;
    void* out = nullptr;
    // Only a mode that answers interface 14 has this clock; for the others the function ends here.
    if (mode == nullptr || !mode->QueryInterface(14, out) || out == nullptr) return;
    auto* timed = static_cast<GameModeSkillZoneTimed*>(out);
    const PlayerNumber_t p = GameMgr()->GetGameData()->GetCurrentGolfer();
    GamePlayer* gp = GetGamePlayer(p);
    if (gp == nullptr || p < 0 || p > 3) return;
    GamePlayerSkillZone& z = gp->skillZone;
    // A new hole or game clears the earned time: nothing of it is on the clock yet.
    if (z.m_SZCounterB < sClockCredited[p]) sClockCredited[p] = 0;
    int32_t clock = timed->Clock(p);
    // Adds only what was earned since the last call. With 300 earned and 120 already credited, the
    // clock gains 180 sixtieths, or 3 seconds, and the next call adds nothing more.
    clock += z.m_SZCounterB - sClockCredited[p];
    sClockCredited[p] = z.m_SZCounterB;
    const int32_t state = static_cast<int32_t>(GOLFERSTATE_GetCurrentState(p));
    if (!GUI_GamePaused && !GOLFERSTATE_IsFlybyState(static_cast<GolferState>(state)) && clock > 0) {
        // Whole sixtieths are taken and the rest is carried over. A frame of 0.025 s owes 1.5, so
        // one is taken and 0.5 kept; the next such frame makes 2.0 and takes two. Without the
        // carry the clock would run slow at such frame rates.
        sClockOwed += gg.frameTime * 60.0f;
        const int32_t used = static_cast<int32_t>(sClockOwed);
        sClockOwed -= static_cast<float>(used);
        clock = clock > used ? clock - used : 0;
    }
    if (clock != timed->Clock(p)) timed->SetTimer(p, clock);
    // 600 sixtieths are ten seconds. The flag keeps the warning from repeating on every call below
    // that mark.
    if (clock > 0 && clock <= 600 && !z.m_SZTimeWarned) {
        z.m_SZTimeWarned = 1;
        timed->TenSecWarning();
    }
    // A clock at zero is not enough: the mode must have marked the time up, and the ball must not
    // be in flight, so a shot already struck is left to play out.
    if (clock == 0 && timed->m_TimeUp[p] && StillToPlay(state, *gp)) {
        Diag_Verbose("skill zone: player %d time up", p);
        timed->Mulligan(p);
    }
}

void ShotClock_Update() {
    // Runs before the early returns below, so the skill game's clock does not depend on the shot
    // clock being on or unpaused.
    ShotClock_RunSkillZoneClock();
    if (!_shotClockOn || _shotClockPaused) {
        ShowSeconds(_guiShotClockSecondsRemaining);
        return;
    }
    const uint64_t now = TI_sReadCounter(0);
    const PlayerNumber_t p = GameMgr()->GetGameData()->GetCurrentGolfer();
    const int32_t state = static_cast<int32_t>(GOLFERSTATE_GetCurrentState(p));
    if (GUI_IsCaddieTipWindowOpen() || GUI_GamePaused || state == 21 || state == 23) {
        // The clock loses no time while it stands still.
        _shotClockStartTime += now - _shotClockLastUpdate;
        // Moves along with the start time, or the next call would add the same stretch again. With
        // start 100, last update 400 and now 450, the start becomes 150 and the time used stays
        // 300 ticks.
        _shotClockLastUpdate = now;
        return;
    }
    // Worked out afresh from the start time, not counted down, so no rounding error builds up.
    // With a 30 second clock and 12.4 seconds used, 17.6 are left.
    const float left = static_cast<float>(ClockLength()) - TicksToSeconds(now - _shotClockStartTime);
    _shotClockLastUpdate = now;
    // The text is written and the tick sounded only when the whole second changes, not on every
    // update.
    if (Shown(left) != Shown(_guiShotClockSecondsRemaining)) {
        _guiShotClockSecondsRemaining = left;
        ShowSeconds(left);
        if (left > 0.0f && left <= 6.0f) Gaud_PlayUISound(4);
    }
    // Tested outside the block above, so the time-up does not depend on the shown second changing.
    if (left <= 0.0f) TimeUp(p);
}

void ShotClock_Stop() {
    _shotClockOn = 0;
    _shotClockPaused = 0;
    gHudMovie->SetText(kClockText, "");
    Gaud_StopShotClock();
}

void ShotClock_Pause() {
    // The last update time is left alone. ShotClock_Update does not move it during a pause either,
    // so ShotClock_UnPause can measure the whole interval from it.
    if (_shotClockOn) _shotClockPaused = 1;
}

void ShotClock_UnPause() {
    if (!_shotClockOn) return;
    _shotClockPaused = 0;
    const uint64_t now = TI_sReadCounter(0);
    // With the last update at 500 and now at 800, the start moves 300 ticks later and the time
    // used is the same as before the pause.
    _shotClockStartTime += now - _shotClockLastUpdate;
    _shotClockLastUpdate = now;
}

bool ShotClock_bExceededAllowableViolations(PlayerNumber_t) { return false; }
