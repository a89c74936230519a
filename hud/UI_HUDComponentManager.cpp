#include "hud/UI_HUDComponentManager.h"

#include "hud/UIHud.h"
#include "hud/UIHighImpactMessages.h"
#include "hud/UILowImpactMessages.h"
#include "hud/UISecondAnalogStick.h"
#include "hud/UISpudHud.h"
#include "hud/UISwitchSticks.h"

// Binds the in-round screens when the UI runtime starts, in the order their steps depend on.
void UI_HUDComponentManager::Init() {
    gUIHud.Init();
    // INTERIM: the scorecards and the end of round are not built (they come between the HUD and the
    // second stick).
    gUISecondAnalogStick.ResetForBinding();
    gUISecondAnalogStick.mStaticTable = gFlashAccessibleVariables_SecondAnalogStick;
    gUISecondAnalogStick.mStaticCount = 15;
    gUISecondAnalogStick.ZifScreenSubscriber::Init();
    // INTERIM: the battle-golf screens are not built (they come between the second stick and the
    // special-stat strip), nor is shot select (after the switch-sticks popup).
    gUISpudHud.mStaticTable = gFlashAccessibleVariables_UISpudHud;
    gUISpudHud.mStaticCount = 3;
    gUISpudHud.ZifScreenSubscriber::Init();
    gUISpudHud.SetFrameCounts();
    gUIHighImpactMessages.mStaticTable = gFlashAccessibleVariables_UIHighImpactMessages;
    gUIHighImpactMessages.mStaticCount = 20;
    gUIHighImpactMessages.ZifScreenSubscriber::Init();
    gUILowImpactMessages.mStaticTable = gFlashAccessibleVariables_UILowImpactMessages;
    gUILowImpactMessages.mStaticCount = 7;
    gUILowImpactMessages.ZifScreenSubscriber::Init();
    gUISwitchSticks.ZifScreenSubscriber::Init();
}

// Closes the in-round screens when the UI runtime stops.
void UI_HUDComponentManager::Close() {
    // INTERIM: of the twelve screens only the HUD, the second stick, the special-stat strip, the two message
    // screens and the switch-sticks popup are built; the others close here, in their places around these, when they are.
    gUISwitchSticks.Close();
    gUILowImpactMessages.Close();
    gUIHighImpactMessages.Close();
    gUISpudHud.Close();
    gUISecondAnalogStick.Close();
    gUIHud.Close();
}
