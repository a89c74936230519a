/*
 * Handles the way out of the title screen and the start of the tutorial. With a saved game the
 * movie is sent to the main menu; otherwise the handedness question is asked and its answer leads
 * into the training driver. g_QueryForHandedness links the steps, telling UIMainMenu_StartTutorial
 * whether to ask or to start.
 */
#include "frontend/UITitleScreen.h"

#include "career/GameModeDriver.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "core/GLOBALS.h"
#include "frontend/UIMainMenu.h"
#include "game/GameManager.h"
#include "golferstate/GolferState.h"
#include "savegame/MemCardActions.h"
#include "uiruntime/ZifAPI.h"
#include "savegame/MemCardDialogs.h"

uint8_t g_QueryForHandedness = 1;

namespace {
constexpr int32_t kTrainingDriver = 7;
constexpr int32_t kTutorialMode = 11;

void AskHandedness(bool withCancel) {
    gUIMemCardMenuPopup.ShowQueryPopup("UI_WhichHandednessForTutorial", "UI_StandUpSwing_RH",
                                       &sHandleRightHandedTutorial, "UI_StandUpSwing_LH", &sHandleLeftHandedTutorial,
                                       withCancel ? "UI_Cancel" : nullptr, withCancel ? &sCancelTutorial : nullptr,
                                       nullptr, nullptr, 0);
    // Cleared so that the answer's call to UIMainMenu_StartTutorial starts the tutorial instead of
    // asking again.
    g_QueryForHandedness = 0;
}
// The training driver in its tutorial mode, started; nothing when the driver does not answer for its type.
void StartTrainingTutorial() {
    GameModeDriverManager* m = GMDriverMgr();
    m->CreateGameModeDriver(static_cast<GM_DriverType_t>(kTrainingDriver));
    void* out = nullptr;
    GameModeDriver* d = m->GetGameModeDriver();
    if (d == nullptr || !d->QueryInterface(static_cast<GM_DriverType_t>(kTrainingDriver), out) || out == nullptr) return;
    auto* training = static_cast<GameModeDriverTrainingEvent*>(out);
    // The mode is set before StartEvent, which begins the event.
    training->SetMode(1);
    playWiiTutorial = 1;
    training->StartEvent();
}
}  // namespace

// Normally runs twice: the first call asks and returns, then the answer's handler stores the swing
// style and calls again. That second call sets the flag back to 1, so the next tutorial asks anew.
void UIMainMenu_StartTutorial() {
    if (g_QueryForHandedness != 0) {
        AskHandedness(true);
        return;
    }
    g_QueryForHandedness = 1;
    StartTrainingTutorial();
}

void sHandleRightHandedTutorial() {
    GLOBALS_SetSwingStyleOfPlayer(static_cast<SWING_STYLE_e>(1), 0);
    UIMainMenu_StartTutorial();
}
void sHandleLeftHandedTutorial() {
    GLOBALS_SetSwingStyleOfPlayer(static_cast<SWING_STYLE_e>(2), 0);
    UIMainMenu_StartTutorial();
}
void sCancelTutorial() {
    gUIMainMenu.Show();
    // Asking cleared the flag; without this the next start would skip the question.
    g_QueryForHandedness = 1;
}

void UITitleScreen::Init() {
    ZifScreenSubscriber::Init();
    AddVariable("Closing", &mClosing, &TitleScreenClosing_func);
}

void UITitleScreen::TitleScreenClosing_func(IZifSubscriber*) {
    if (saveGameExists != 0) {
        ZifCallFunction("GotoMainMenu", nullptr, "_root.iTitle", 0);
        return;
    }
    // The game mode is created before the question, so it already exists when an answer starts the
    // tutorial.
    GameMgr()->CreateGameMode(kTutorialMode);
    if (g_QueryForHandedness != 0) {
        // No cancel choice on this path: a first run has to pick a hand.
        AskHandedness(false);
        return;
    }
    StartTrainingTutorial();
}
