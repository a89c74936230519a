#include "hud/UI_HUDComponentManager.h"

#include "hud/UIHud.h"
#include "hud/UISecondAnalogStick.h"

// Binds the in-round screens when the UI runtime starts, in the order their steps depend on.
void UI_HUDComponentManager::Init() {
    gUIHud.Init();
    // INTERIM: the scorecards and the end of round are not built (they come between the HUD and the
    // second stick).
    gUISecondAnalogStick.ResetForBinding();
    gUISecondAnalogStick.mStaticTable = gFlashAccessibleVariables_SecondAnalogStick;
    gUISecondAnalogStick.mStaticCount = 15;
    gUISecondAnalogStick.ZifScreenSubscriber::Init();
    // INTERIM: the battle-golf screens, special-stat strip, message screens, switch-sticks popup and shot
    // select are not built.
}

// Closes the in-round screens when the UI runtime stops.
void UI_HUDComponentManager::Close() {
    // INTERIM: of the twelve screens only the HUD and the second stick are built; the others close here,
    // in their places around these two, when they are.
    gUISecondAnalogStick.Close();
    gUIHud.Close();
}
