// Pausing and resuming the round: the pause menu, the mid-round save, and motion controllers that a local
// human needs being gone or wrongly fitted (the removed-controller popup).
#include <cstdio>

#include "ai/Event.h"
#include "platform/base/Diag.h"
#include "audio/Gaud.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Rumble.h"
#include "core/Timer.h"
#include "character/CutSceneDB.h"
#include "course/HoleLoader.h"
#include "createplayer/FEManager.h"
#include "customise/UIFaceMold.h"
#include "game/GOentry.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "game/GameState.h"
#include "golferstate/GolferState.h"
#include "hud/GUI.h"
#include "hud/UIShotSelect.h"
#include "hud/UIHud.h"
#include "savegame/MemCardDialogs.h"
#include "shot/CustomSwingFE.h"
#include "ui/UIErrorPopup.h"
#include "ui/UIModule.h"
#include "ui/ZifControllerListener.h"

uint8_t controllerRemoved[9];
int32_t checkTimer;

namespace {

constexpr int32_t kGameClock = 1;
constexpr int32_t kProblemMissing = 1;
constexpr int32_t kProblemWrongAttachment = 2;

int32_t lastPull;

void StopGameClock() {
    if (TI_bCounterIsRunning(kGameClock)) TI_sStopCounter(kGameClock);
}
void StartGameClock() {
    if (!TI_bCounterIsRunning(kGameClock)) TI_vStartCounter(kGameClock);
}

// A running special-meter moment is paused or resumed; the toggle does not look at which.
void ToggleMoment() { GameEffects_Pause(1); }

void Hint(unsigned long id) { SendHintToZifScreen("mhud", id, nullptr, nullptr, nullptr, nullptr, nullptr); }

int32_t ModeType() { return GameMgr() ? GameMgr()->DEPRECATED_GetGameModeID() : 0; }

bool SkillZoneMode(int32_t m) { return m == 14 || m == 15 || m == 16 || m == 22 || m == 26; }

// A waiting golfer's missing controller only counts while one of these screens wants input from it.
// Whether a screen is anything but closed: a closed screen may carry the any-state bit beside the closed
// one, so the closed bit alone decides.
bool NotClosed(const ZifScreenSubscriber& screen) {
    return (screen.mState & ZifScreenSubscriber::kClosed) == 0;
}
bool WaitingPlayerNeedsController(PlayerCtrl_t ctrl) {
    return NotClosed(gUIBattleGolf_ChooseAddRemove) || NotClosed(gUIBattleGolf_ChooseClub) || g_GuiIsEndGameUiShowing ||
           g_GuiIsHoleLoadingUiShowing || (gUIShotSelect.IsOpen() && gUIShotSelect.IsBloodsomeShotSelectController(ctrl));
}

}  // namespace

void GUI_OpenPauseMenu() {
    if (gg.pauseWord != kGuiPauseNone) return;
    Gaud_Pause(1);
    Gaud_PlayUISound(1);
    Input_vStopAllVibration();
    StopGameClock();
    GUI_GamePaused = 1;
    gg.pauseWord = kGuiPauseMenu;
    ToggleMoment();
}

void GUI_PauseMenuClosed() {
    if (gg.pauseWord == kGuiPauseNone) return;
    StartGameClock();
    GUI_GamePaused = 0;
    gg.pauseWord = kGuiPauseNone;
    ToggleMoment();
    Gaud_Pause(0);
    Hint(229);
    Hint(228);
    if (SkillZoneMode(ModeType()) && !g_GuiIsEndGameUiShowing) Gaud_OnScoreCard(0, 1);
    if (g_GuiIsEndGameUiShowing) {
        // The round is being left.
        Gaud_OnScoreCard(0, 0);
        GO_LeaveLoopRequest() = 1;
        g_GuiIsEndGameUiShowing = 0;
        Gaud_StopComment();
        Gaud_StopTalky(0);
    }
    if (g_GuiIsHoleLoadingUiShowing) {
        Gaud_OnScoreCard(0, 0);
        EVENT_Trigger(0, 72, nullptr, -1);
        GameModeBase* mode = GameMgr()->GetGameMode();
        if (mode != nullptr) mode->ScorecardClosed();
        IGameData* d = GameMgr()->GetGameData();
        if (d != nullptr && (d->IsPlayoffMode() || d->IsEventStartPending()))
            HoleLoader_QueueNextHole();
        else
            GM_GotoNextSelectedHole();
        g_GuiIsHoleLoadingUiShowing = 0;
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(p);
            if (shot != nullptr) shot->ball.lie = 0;
        }
        Gaud_StopComment();
        Gaud_StopTalky(0);
    }
    if (gg.options.commentaryVolume == 0) Gaud_StopComment();
    if (gg.options.commentaryTalk == 0) Gaud_StopTalky(1);
    UI_ClearGameHintButtonHeldDown();
}

void GUI_SavedGameUIClosed() {
    Gaud_Pause(0);
    GUI_PauseMenuClosed();
    gUIHud.UnGhostFullScreenHud();
}

bool GUI_IsPauseMenuOpen() { return GUI_GamePaused != 0; }

void GUI_IsControllerPulled() {
    // Nobody is asked for a controller while a cut-scene plays.
    if (CutSceneDBManager::ms_Singleton != nullptr && CutSceneDBManager::ms_Singleton->InCutScene()) return;
    int32_t offender = -1;
    bool wrong = false;
    const int32_t players = GetGamePlayerCount();
    bool anyLocalHuman = false;
    for (PlayerNumber_t p = 0; p < players && p < 4; ++p)
        if (PLR_IsLocalHumanController(gg.controller[p])) anyLocalHuman = true;
    if (!anyLocalHuman) {
        bool any = false;
        for (int32_t c = 0; c < 4; ++c)
            if (Input_bDoesPadExist(c)) any = true;
        if (!any) {
            offender = ZifControllerListener::GetActiveController();
            if (offender == 9) offender = 0;
        }
    } else {
        for (PlayerNumber_t p = 0; p < players && p < 4 && offender < 0; ++p) {
            const PlayerCtrl_t ctrl = gg.controller[p];
            if (!PLR_IsLocalHumanController(ctrl)) continue;
            if (CrAS_InTestSwing() && ctrl != CrAS_FE_GetController()) continue;
            const bool exists = Input_bDoesPadExist(ctrl);
            const bool wrongFit = exists && GLOBALS_GetSwingStyleOfPlayer(p) == 3 && ModeType() != 10 &&
                                  Input_GetControllerType(ctrl) != 1;
            if (exists && !wrongFit) continue;
            const int32_t state = static_cast<int32_t>(GOLFERSTATE_GetCurrentState(p));
            if ((state == 20 || state == 28) && !WaitingPlayerNeedsController(ctrl)) continue;
            offender = ctrl;
            wrong = exists;
        }
    }
    if (offender < 0) {
        checkTimer = 0;
        // The face editor takes its controllers back as soon as they answer again.
        if (NotClosed(gUIFaceMold))
            for (int32_t c = 0; c < 8; ++c)
                if (controllerRemoved[c]) GUI_ControllerInserted(c);
        return;
    }
    const int32_t kind = wrong ? kProblemWrongAttachment : kProblemMissing;
    if (kind != lastPull) checkTimer = 0;
    lastPull = kind;
    ++checkTimer;
    if (checkTimer > 30) {
        // A wrong attachment waits until the between-holes scorecard has gone.
        if (wrong && g_GuiIsHoleLoadingUiShowing) return;
        checkTimer = 0;
        GUI_ControllerPulled(offender, wrong ? 1 : 0);
    }
}

void GUI_ControllerPulled(PlayerCtrl_t ctrl, uint8_t wrong) {
    if (ctrl < 0 || ctrl > 8) {
        Diag_Printf("GUI_ControllerPulled: controller %d outside 0-8 refused", ctrl);
        return;
    }
    controllerRemoved[ctrl] = 1;
    // No popup in the attract demo, nor on the front end's first entry (before any round) unless the save
    // message box is up and waiting for an answer.
    if (gg.demo) return;
    if (FE_GlobalData.returnTarget == -1 && !UI_Memcard_ShowUI_MessageBoxIsVisibleAndInteractive()) return;
    const char* key;
    if (wrong)
        key = "UI_CntrlPlnunchuck";
    else if (gg.mode == GS_IG_PLAY_HOLE)
        key = PLR_GetUniqueControllerCount() > 1 ? "UI_CntrlPl-Wiimotenum" : "UI_CntrlPl-WiimoteSingle";
    else
        key = "UI_CntrlPl-Wii";
    if (gg.pauseWord == kGuiPauseControllerRemoved || gg.pauseWord == kGuiPauseControllerRemovedOverMenu) {
        // Already paused for a controller: a popup that asks for the attachment turns into the request for
        // the remote itself once the remote goes too.
        if (gUIErrorPopup.mAttachmentPopup && !wrong) {
            gUIErrorPopup.UpdatePopupText(key);
            gUIErrorPopup.mAttachmentPopup = false;
        }
        return;
    }
    if (gUIErrorPopup.mState == ZifScreenSubscriber::kClosed) {
        gUIErrorPopup.ShowControllerPullPopup(nullptr, key, ctrl, wrong);
        GUI_GamePaused = 1;
    }
    if (gg.pauseWord == kGuiPauseNone) {
        StopGameClock();
        Input_vStopAllVibration();
        Gaud_Pause(1);
        ToggleMoment();
        gg.pauseWord = kGuiPauseControllerRemoved;
    } else {
        gg.pauseWord = kGuiPauseControllerRemovedOverMenu;
    }
}

void GUI_ControllerInserted(int32_t ctrl) {
    if (ctrl < 0 || ctrl > 8 || controllerRemoved[ctrl] == 0) return;
    controllerRemoved[ctrl] = 0;
    gUIErrorPopup.HideControllerPullPopup();
    if (gg.pauseWord == kGuiPauseControllerRemoved) {
        StartGameClock();
        GUI_GamePaused = 0;
        Gaud_Pause(0);
        ToggleMoment();
        gg.pauseWord = kGuiPauseNone;
    } else {
        gg.pauseWord = kGuiPauseMenu;
    }
}

bool GUI_IsControllerRemoved(int32_t ctrl) { return ctrl >= 0 && ctrl <= 8 && controllerRemoved[ctrl] != 0; }

void GUI_ResetRemovedControllers() {
    for (uint8_t& f : controllerRemoved) f = 0;
}
