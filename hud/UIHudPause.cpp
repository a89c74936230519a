// The in-round pause menu: START ghosts the HUD and opens a vertical menu whose entries follow the game
// situation; the HUD answers the menu as its response handler. Quitting and conceding are confirmed by
// the yes/no query popup, saving goes through the save actions, and mOnlinePauseMenuState says which
// pause UI is up so the shot clock can take it down.
#include "hud/UIHudPause.h"

#include <cstring>

#include "ai/Event.h"
#include "audio/Gaud.h"
#include "career/GameModeDriver.h"
#include "career/MidRoundSave.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "frontend/GameExits.h"
#include "frontend/OptionTables.h"
#include "frontend/UIOptions.h"
#include "golferstate/GolferState.h"
#include "golferstate/Replay.h"
#include "hud/UIHudInternal.h"
#include "hud/UIEliminationScoreCard.h"
#include "hud/UIScoreCard.h"
#include "platform/base/Diag.h"
#include "savegame/MemCardDialogs.h"
#include "savegame/MidRoundSave.h"
#include "ui/UIMenuVert.h"
#include "ui/ZifControllerListener.h"
#include "savegame/SavedGameTask.h"

using namespace hud_internal;

// Runs the pause menu from opening to the outcome of the choice. ShowPauseMenu fills two parallel
// arrays, labels and actions, and hands the labels to gUIMenuVert; the answer comes back to
// onClose, and DoOnCloseSequence turns its index into an action through the second array. Some
// actions finish at once, others open a popup or start a save whose callback finishes later.
// mOnlinePauseMenuState is set before a question or the stick screen goes up, so that
// HideOnlinePauseMenu can tell what to take down.
UIMenuItemBaseSrc pauseMenuArray[9];
// Entry i holds the action behind label i of pauseMenuArray; both have room for 9 and are refilled
// from the start when the menu is shown.
int32_t gPauseMenuDispatchMap[9];
int32_t mOnlinePauseMenuState = kPauseNothing;
uint8_t inTutorials = 0, doneSwingTutorial = 0, doneAimingTutorial = 0, donePartialShotTutorial = 0,
        donePuttTutorial = 0;

namespace {

// The number of entries of the menu on show: a result at or above it is no entry.
int32_t sPauseEntryCount = 0;

bool ModeIn(int32_t mode, std::initializer_list<int32_t> modes) {
    for (int32_t m : modes)
        if (m == mode) return true;
    return false;
}

int32_t SwingSubState() {
    const GamePlayer* g = GolferRecord();
    return g != nullptr ? g->swing.subState : 0;
}

bool StrokeOnCurrentHole() {
    const GamePlayer* g = GolferRecord();
    // The hole index is checked against 0 to 17 before it indexes strokes; a missing golfer record
    // counts as no stroke.
    const int32_t hole = GameMgr()->GetGameData()->GetCurrentHoleIndex();
    return g != nullptr && hole >= 0 && hole < 18 && g->hole.strokes[hole] > 0;
}

// The closing steps shared by resume, cancel and the outside take-down.
void ClosePauseUI(bool unghost) {
    GUI_PauseMenuClosed();
    mOnlinePauseMenuState = kPauseNothing;
    if (unghost) gUIHud.UnGhostFullScreenHud();
}

void AskQuery(const char* question, void (*yes)()) {
    // Both questions share the No answer, so CancelQuit also ends a refused concession.
    gUIMemCardMenuPopup.ShowQueryPopup(question, "UI_No", &UIHud::CancelQuit, "UI_Yes", yes, nullptr, nullptr, nullptr,
                                       nullptr, 0);
}

// Clears the enable bit of the in-game option row with that id.
void DisableOptionRow(int32_t id) {
    for (int32_t i = 0; i < 7; ++i)
        if (gIngameOptArray[i].id == id) gUIMenuToggle.SetItemEnabled(i, false);
}

}  // namespace

void UIHud::ShowPauseMenu() {
    const int32_t mode = ModeId();
    const bool replay = GM_ReplayPlayingFlag() != 0;
    const GamePlayer* g = GolferRecord();
    const int32_t controller = g != nullptr ? g->shot.controller : -1;
    GameModeBase* base = GameMgr()->GetGameMode();
    int32_t n = 0;
    // Label and action are written at the same index, which keeps the two arrays in step; an entry
    // past the ninth is dropped. Mode 9 can reach exactly nine, as the two replay entries exclude
    // each other.
    auto add = [&](const char* key, int32_t action) {
        if (n >= 9) return;
        pauseMenuArray[n].labelKey = key;
        gPauseMenuDispatchMap[n] = action;
        ++n;
    };
    add("UI_HdRsm", kPauseResume);
    if (!replay && ZifControllerListener::GetActiveController() == controller)
        add("UI_HdSwtchStck-Wii", kPauseSwitchSticksAction);
    if (mode != 11 && !replay) add("UI_HdOptns", kPauseOptions);
    if (mode == 9) add("UI_RstHl", kPauseRestartHole);
    if (mode == 9 && !GM_CurrentlyOnLastHole()) add("UI_NxtHl", kPauseNextHole);
    if (!ModeIn(mode, {9, 10, 11, 35, 38, 39, 40})) add("UI_HdScrCrd", kPauseScorecard);
    const bool replayable = currentReplayMoment.valid != 0 && !ModeIn(mode, {3, 10, 14, 15, 16, 22, 26});
    // Swing sub-state 5 selects this replay entry and the other sub-states select the next one,
    // which also needs a stroke on the current hole.
    if (replayable && SwingSubState() == 5) add("UI_SvRply", kPauseSaveReplay);
    if (replayable && SwingSubState() != 5 && StrokeOnCurrentHole()) add("UI_SvPrvSht", kPauseSavePreviousShot);
    if (mode != 11 && base != nullptr && base->AllowConcedeOption() && GM_vAllowConcede() && (PracticeFlags() & 1u) == 0)
        add("UI_CncdHl", kPauseConcede);
    if (GM_MidRoundSaveAllowed()) add("UI_HdSvGm", kPauseSaveGame);
    add("UI_HdQt", kPauseQuit);
    // Kept so that DoOnCloseSequence can reject an answer past the entries added this time; the
    // map may hold older actions beyond them.
    sPauseEntryCount = n;
    mOnlinePauseMenuState = kPauseMenu;
    gUIMenuVert.ShowMenu(static_cast<UIResponseHandler*>(this), pauseMenuArray, n, 4, kMenuAllocCopy);
    // The title waits in a sequence because the menu screen may not be open yet:
    // DoShowTitleSequence_func reports not finished until kOpen is set and writes the text then.
    mSequence.AddToSequence(Handle(), &DoShowTitleSequence_func, nullptr);
}

int32_t UIHud::DoShowTitleSequence_func(IZifSubscriberBase*, bool, void*) {
    if ((gUIMenuVert.mState & ZifScreenSubscriber::kOpen) == 0) return kZifSequenceNotFinished;
    Movie().SetText("iVMenu.titleHolder.title", Locale_GetString("ui_paused"));
    return kZifSequenceAtOnce;
}

void UIHud::onClose(void* result) {
    // Input stays off while the answer is handled; DoOnCloseSequence turns it on again at its end,
    // so its cases must break out of the switch and not return.
    ZifControllerListener::DisableAllInputs();
    if (gUIMenuVert.mItemCount > 0) gUIMenuVert.Hide();
    DoOnCloseSequence(0, result);
}

bool UIHud::IsPassivePauseMenuOpen() { return gUIMenuVert.mItemCount > 0; }

void UIHud::DoOnCloseSequence(uint8_t, void* result) {
    int32_t index = UIResponseValueOf(result);
    if (index >= sPauseEntryCount) {
        // A menu never answers past its entries; such an answer is taken as backing out.
        Diag_Printf("hud: the pause menu answered entry %d of %d; taken as a cancel", index, sPauseEntryCount);
        index = -1;
    }
    // A negative index means backing out and is handled as resume; the test also keeps it from
    // indexing the map.
    const int32_t action = index < 0 ? -1 : gPauseMenuDispatchMap[index];
    const PlayerNumber_t golfer = Golfer();
    switch (action) {
    case -1:
    case kPauseResume:
        ClosePauseUI(true);
        break;
    case kPauseScorecard: {
        GameModeDriver* d = GMDriverMgr()->GetGameModeDriver();
        if (d != nullptr && d->GetScoreDisplayMode(0) == 10)
            gUIEliminationScoreCard.Show(1);
        else
            gUIScoreCard.Show(1);
        break;
    }
    case kPauseSaveGame: {
        // The round is not saved at this point: the action reports to
        // UIHud_MidRoundPrepCompletedCB, which captures the state and leaves the game.
        MemCarMgrActionParam p = {};
        p.word[0] = 1;
        UI_SetMemCardAction(kMidRoundSaveAction, p, &UIHud_MidRoundPrepCompletedCB);
        break;
    }
    case kPauseOptions: {
        UIMenuToggle& t = gUIMenuToggle;
        t.mTitle = Locale_GetString("UI_InOpt");
        t.mArrowText = "inGameOptionsWii";
        t.mMode = 0;
        t.mSaveOnAccept = 0;
        t.mChanged = 0;
        t.mVisibleRows = 10;
        if (golfer >= 0 && golfer < 4 && gg.options.playerSwingStyle[golfer] == 3) DisableOptionRow(74);
        if (PLR_IsAIPlayer(golfer)) DisableOptionRow(33);
        const bool french = static_cast<int32_t>(Locale_GetLanguage()) == 1;
        t.ShowMenu(static_cast<UIResponseHandler*>(&gUIOptions), french ? gIngameOptArrayFrench : gIngameOptArray, french ? 6 : 7, 36,
                   kMenuAllocCopy);
        break;
    }
    case kPauseQuit:
        // Set before the popup goes up, as HideOnlinePauseMenu reads it to know that the popup,
        // not the menu, must be hidden.
        mOnlinePauseMenuState = kPauseQuitQuestion;
        AskQuery("UI_MRS_ConfirmQuit", &UIHud::ConfirmQuit);
        break;
    case kPauseSwitchSticksAction:
        mOnlinePauseMenuState = kPauseSwitchSticks;
        Movie().Call("ShowScreen", nullptr, "stik");
        break;
    case kPauseRestartHole:
        // Both replay flags are cleared first, then the event goes out and the hole restarts;
        // ClosePauseUI(false) does not unghost the HUD.
        GM_ReplayPlayingFlag() = 0;
        gg.replaying = 0;
        EVENT_Trigger(golfer, 2, nullptr, -1);
        GM_RestartHole();
        ClosePauseUI(false);
        break;
    case kPauseNextHole:
        if (GameModeBase* base = GameMgr()->GetGameMode()) base->FinishHole();
        ClosePauseUI(false);
        break;
    case kPauseSaveReplay:
    case kPauseSavePreviousShot: {
        MemCarMgrActionParam p = {};
        UI_SetMemCardAction(kSaveReplayAction, p, &UIHud_SaveReplayCompletionCB);
        break;
    }
    case kPauseConcede:
        mOnlinePauseMenuState = kPauseConcedeQuestion;
        AskQuery("IG_COMMON_Pause_1", &UIHud::ConfirmConcedeCB);
        break;
    default:
        break;
    }
    ZifControllerListener::EnableAllInputs();
}

void UIHud::CancelQuit() {
    GUI_PauseMenuClosed();
    gUIHud.UnGhostFullScreenHud();
    mOnlinePauseMenuState = kPauseNothing;
}

void UIHud::ConfirmQuit() {
    GUI_ShowToggleFullScreenUI(0);
    gUIHud.Hide();
    if (inTutorials) {
        // A quit during the tutorials marks the four lessons done and clears inTutorials before
        // EndTutorialMode runs; otherwise the game itself is left.
        doneSwingTutorial = doneAimingTutorial = donePartialShotTutorial = donePuttTutorial = 1;
        inTutorials = 0;
        EndTutorialMode();
    } else {
        GM_vExitGame();
        mOnlinePauseMenuState = kPauseNothing;
    }
}

void UIHud::ConfirmConcedeCB() {
    // Read once up front so that the concession and the post-shot step work on the same golfer.
    const PlayerNumber_t golfer = Golfer();
    GM_GolferConcede_Hole(golfer);
    GUI_PauseMenuClosed();
    GUI_AdvancePostShotUI(golfer);
    Movie().SetInt("iHud.swingAnalyzer._visible", 0);
    mOnlinePauseMenuState = kPauseNothing;
}

void UIHud_MidRoundPrepCompletedCB(int32_t result) {
    if (result == 1) {
        // The loop takes the first player with a controller number below 8: with 8, 2, 1, 8 that
        // is player 1. If none qualifies, player 0 stands.
        PlayerNumber_t player = 0;
        for (PlayerNumber_t p = 0; p < 4; ++p)
            if (gg.controller[p] < 8) {
                player = p;
                break;
            }
        UserManager* users = USERMgr();
        MIDROUND_SAVE_t* record = users->GetMidRoundSave();
        const int32_t slot = users->LookUpPlayerSlot(player);
        if (record == nullptr || slot == UserManager::kNoSlot) {
            // Without a record to capture into the round cannot be saved: the save goes on as declined.
            Diag_Printf("hud: mid-round save for player %d has no record (slot %d); the round goes on", player, slot);
            result = 0;
        } else {
            // The order matters: clearing wipes the old contents, so userSlot and store have to be
            // written after it.
            std::memset(static_cast<void*>(record), 0, sizeof *record);
            record->userSlot = slot;
            MC_MidRoundSaveCaptureState(player, record);
            record->store = 1;
            gUIHud.Hide();
            GM_vExitGame();
            return;
        }
    }
    if (result == 0 || result == -1) {
        gUIHud.UnGhostFullScreenHud();
        GUI_SavedGameUIClosed();
    }
}

void UIHud_SaveReplayCompletionCB(int32_t result) {
    // On -1 the pause menu is built afresh and the HUD is not unghosted; other results go back to
    // play.
    if (result == -1) {
        gUIHud.ShowPauseMenu();
        return;
    }
    gUIHud.UnGhostFullScreenHud();
    GUI_SavedGameUIClosed();
}

void UIHud::HideOnlinePauseMenu() {
    switch (mOnlinePauseMenuState) {
    case kPauseMenu:
        if (gUIMenuVert.mItemCount > 0) gUIMenuVert.Hide();
        break;
    case kPauseQuitQuestion:
    case kPauseConcedeQuestion:
        if (MC_ScreenUp(gUIMemCardMenuPopup)) gUIMemCardMenuPopup.Hide();
        break;
    case kPauseSwitchSticks:
        Movie().Call("HideScreen", nullptr, "stik");
        break;
    // With no pause UI recorded there is nothing to take down, and returning here skips the
    // closing steps, which would unpause the sound and unghost the HUD.
    default:
        return;
    }
    Gaud_Pause(0);
    GUI_PauseMenuClosed();
    UnGhostFullScreenHud();
    mOnlinePauseMenuState = kPauseNothing;
}
