// The per-frame main loop, pause and resume, and the minimal frame pump.
#include "game/GOentry.h"

#include "audio/Gaud.h"
#include "audio/GaudCycle.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/LLQuibFileIO.h"
#include "core/RepErr.h"
#include "core/Rumble.h"
#include "core/Timer.h"
#include "core/threads.h"
#include "game/GameNeighbours.h"
#include "frontend/SwapDisc.h"
#include "frontend/UIMainMenu.h"
#include "game/GameManager.h"
#include "game/GameState.h"
#include "graphics/LLDisp_Gc.h"
#include "platform/os/OS.h"
#include "ui/UI_ComponentManager.h"

// Runs the game one frame at a time until the leave test or the quit mode ends the loop. A frame
// reads the current mode's timer, polls input, turns the reading into frame time in gg, then steps
// files, audio, state and game before it draws. Pausing stops the game counter and writes gg's
// pause word, which the leave test reads to hold back a queued hole.
float demoElapsedTime = 0.0f;
uint8_t FrontEndDemoTimer = 0;
float sfDemoAbortElapsedTime = 0.0f;
float gDemoDueSeconds = 45.0f;
bool gDemoFullRound = false;

namespace {

constexpr float kDemoAbortGuardSeconds = 2.0f;

long TimerOfMode() { return gg.mode == GS_FE_RUN ? kTimerFrontEnd : kTimerGame; }

}  // namespace

uint8_t& GO_LeaveLoopRequest() { return gg.stateBytes[1]; }

// Steps 3 and 5 to 8 of a frame: frame time from the timer difference (a reversed counter gives a
// huge unsigned difference and so the four-frame limit), the rate adjustment and camera freeze, the
// sixteenth-frame counter, the idle event and the whole frames.
void GO_vAdvanceFrameTime(uint64_t reading, uint64_t* previous) {
    const float fps = gg.framesPerSec;
    const float ticks = static_cast<float>(reading - *previous);
    // The counter ticks at a quarter of the bus clock, so this scale turns ticks into seconds.
    float frameTime = (1.0f / static_cast<float>(OS_BUS_CLOCK / 4)) * ticks;
    // At 60 frames per second the limit is 1/15 s, so a long stall moves the game by four frames
    // at most.
    const float limit = 1.0f / (fps * 0.25f);
    if (frameTime > limit) frameTime = limit;

    // Keeps the limited time before the rate adjustment and the freeze, so it runs on while
    // gg.frameTime is 0.
    gg.rawFrameTime = frameTime;
    frameTime = GameEffects_AdjustTimeRate(frameTime);
    if (GolfCamera_IsFreezeTimeActive()) frameTime = 0.0f;
    gg.frameTime = frameTime;

    uint32_t sixteenths = static_cast<uint32_t>(gg.sixteenthFrames[0]);
    // The cast drops any part of a sixteenth; a 1/60 s frame at 60 frames per second adds about
    // 16, which the shift below counts as one whole frame.
    sixteenths += static_cast<uint32_t>(frameTime * fps * 16.0f);
    gg.sixteenthFrames[0] = static_cast<int32_t>(sixteenths);
    gg.sixteenthFrames[1] = static_cast<int32_t>(sixteenths >> 4);
    *previous = reading;

    if (gg.mode != GS_CLUBHOUSE) {
        gg.idleAccumulator += frameTime;
        if (gg.idleAccumulator >= 1.0f) {
            const PlayerNumber_t golfer = GameMgr() ? GameMgr()->GetGameData()->GetCurrentGolfer() : 0;
            EVENT_Trigger(golfer, EVENTID_Idle, nullptr, -1);
            gg.idleAccumulator = 0.0f;
        }
    }

    const float step = 1.0f / fps;
    // The half step rounds to the nearest whole frame: 0.030 s at 60 gives a target of 0.0383,
    // which passes marks 0.0167 and 0.0333, so n is 2. A frozen frame gives 0.
    const float target = frameTime + 0.5f * step;
    int32_t n = 0;
    float mark = step;
    while (target > mark) {
        ++n;
        mark += step;
    }
    gg.frameFlags = n;
}

bool GO_vSwitchGameMode() {
    const int32_t mode = gg.mode;
    if (mode == GS_IG_PLAY_HOLE || mode == GS_CLUBHOUSE) {
        if (GO_LeaveLoopRequest() || gg.resetRequest == 2) {
            // The request is used up here, so that the next run of the loop does not leave at
            // once; resetRequest stays set.
            GO_LeaveLoopRequest() = 0;
            return true;
        }
        // A queued hole waits for UI messages, the post-shot animation and a missing controller.
        if (HoleLoader_IsNextHoleQueued() && !GUI_GetUIMessageQued() && !GUI_IsPostShotUIAnimating(0) &&
            gg.pauseWord != GLO_PAUSE_CONTROLLER_REMOVED && gg.pauseWord != GLO_PAUSE_CONTROLLER_REMOVED2)
            return true;
    }
    if (mode == GS_IG_PLAY_HOLE && gg.demo && !UI_ComponentManager::LoadingScreenIsVisible()) {
        // Time behind the loading screen does not count, so a press can end the demo only after
        // two seconds of visible play.
        sfDemoAbortElapsedTime += gg.frameTime;
        if (sfDemoAbortElapsedTime > kDemoAbortGuardSeconds) sfDemoAbortElapsedTime = kDemoAbortGuardSeconds;
        if (sfDemoAbortElapsedTime >= kDemoAbortGuardSeconds && Input_AnyPadPressed(0)) {
            sfDemoAbortElapsedTime = 0.0f;
            GM_vExitGame();
        }
        return false;
    }
    if (mode == GS_FE_RUN) {
        if (gg.resetRequest == 2) return true;
        if (UI_QueryInterfaceModalQuit()) return true;
    }
    return false;
}

void GO_vRunMainLoop() {
    uint8_t firstFrame = gg.mode == GS_IG_PLAY_HOLE ? 1 : 0;
    gg.mainLoopStartFrame = gg.sixteenthFrames[1];
    uint64_t previous = TI_sReadCounter(TimerOfMode());

    while (gg.mode != GS_QUIT && !GO_vSwitchGameMode()) {
        SwapDisc_GoSwap();
        RepErr_ValidateDriveStatus();
        if (gg.mode == GS_IG_PLAY_HOLE) Character_ResetSKATimeScale();

        const uint64_t reading = TI_sReadCounter(TimerOfMode());
        Input_vUpdate();
        GM_CheckControllerPulled();
        GO_vAdvanceFrameTime(reading, &previous);

        File_Update();
        Gaud_Cycle();
        if (gg.mode == GS_IG_PLAY_HOLE) CharacterTex_TextureLoader();

        STATEMAIN_Update();
        GM_Update();

        GO_vRenderSceneForMainLoop(&firstFrame);

        if (gg.mode == GS_FE_RUN) {
            if (Input_AnyPadPressed(0)) demoElapsedTime = 0.0f;
            if (FrontEndDemoTimer) demoElapsedTime += gg.frameTime;
            const bool due = FrontEndDemoTimer && demoElapsedTime >= gDemoDueSeconds;
            if (due && !gg.demo) {
                GM_SetModeType(0);
                FE_SetReturnFromDemo();
                gg.demo = 1;
                FE_ClearMusicChoice();
                UI_ComponentManager::ShowLoadingScreen(-1);
            }
            gUIMainMenu.CheckStrapTimeOut();
        }
    }
}

void Go_vPauseGame(GloPause_e reason) {
    // A second pause finds the counter already stopped and changes just the reason.
    if (TI_bCounterIsRunning(kTimerGame)) TI_sStopCounter(kTimerGame);
    Input_vStopAllVibration();
    if (reason != GLO_PAUSE_NO_AUDIO) Gaud_Pause(1);
    GameEffects_Pause(1);
    gg.pauseWord = reason;
}

void GO_vUnPauseGame() {
    if (!TI_bCounterIsRunning(kTimerGame)) TI_vStartCounter(kTimerGame);
    Gaud_Pause(0);
    GameEffects_Pause(0);
    gg.pauseWord = GLO_PAUSE_NONE;
}

void GO_vMinimalMainLoop() {
    Gaud_Cycle();
    File_Update();
    // Latched, so a short press during blocking work is not lost when the button is let go.
    if (!gResetButtonWasPressed) gResetButtonWasPressed = OSGetResetButtonState() ? 1 : 0;
    THREAD_yield(5);
}
