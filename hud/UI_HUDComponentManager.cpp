/*
 * Hands screens to the UI runtime and releases them again. Some have an Init of their own; for
 * others the variable table and its length are set here first and the base class Init is then
 * called by its qualified name.
 */
#include "hud/UI_HUDComponentManager.h"

#include "hud/UIBattleGolf.h"
#include "hud/UIEliminationScoreCard.h"
#include "hud/UIEndGame.h"
#include "hud/UIHud.h"
#include "hud/UIShotSelect.h"
#include "hud/UIScoreCard.h"
#include "hud/UIHighImpactMessages.h"
#include "hud/UILowImpactMessages.h"
#include "hud/UISecondAnalogStick.h"
#include "hud/UISpudHud.h"
#include "hud/UISwitchSticks.h"

// Binds the in-round screens when the UI runtime starts, in the order their steps depend on.
void UI_HUDComponentManager::Init() {
    gUIHud.Init();
    gUIScoreCard.Init();
    gUIEliminationScoreCard.Init();
    gUIEndGame.Init();
    gUISecondAnalogStick.ResetForBinding();
    gUISecondAnalogStick.mStaticTable = gFlashAccessibleVariables_SecondAnalogStick;
    // The count is written by hand and must follow the table whenever entries are added or
    // removed.
    gUISecondAnalogStick.mStaticCount = 15;
    gUISecondAnalogStick.ZifScreenSubscriber::Init();
    gUIBattleGolf_ChooseAddRemove.Init();
    gUIBattleGolf_ChooseClub.Init();
    gUISpudHud.mStaticTable = gFlashAccessibleVariables_UISpudHud;
    gUISpudHud.mStaticCount = 3;
    gUISpudHud.ZifScreenSubscriber::Init();
    // Without this call the strip's waits would stay 0, and its timer would find each wait over on
    // the first frame.
    gUISpudHud.SetFrameCounts();
    gUIHighImpactMessages.mStaticTable = gFlashAccessibleVariables_UIHighImpactMessages;
    gUIHighImpactMessages.mStaticCount = 20;
    gUIHighImpactMessages.ZifScreenSubscriber::Init();
    gUILowImpactMessages.mStaticTable = gFlashAccessibleVariables_UILowImpactMessages;
    gUILowImpactMessages.mStaticCount = 7;
    gUILowImpactMessages.ZifScreenSubscriber::Init();
    gUISwitchSticks.ZifScreenSubscriber::Init();
    gUIShotSelect.Init();
}

// Closes the in-round screens when the UI runtime stops.
void UI_HUDComponentManager::Close() {
    // Runs largely, but not exactly, in the reverse of the order in Init; gUIShotSelect is last in
    // both.
    gUISwitchSticks.Close();
    gUILowImpactMessages.Close();
    gUIHighImpactMessages.Close();
    gUISpudHud.Close();
    gUIBattleGolf_ChooseClub.Close();
    gUIBattleGolf_ChooseAddRemove.Close();
    gUISecondAnalogStick.Close();
    gUIEndGame.Close();
    gUIScoreCard.Close();
    gUIEliminationScoreCard.Close();
    gUIHud.Close();
    gUIShotSelect.Close();
}
