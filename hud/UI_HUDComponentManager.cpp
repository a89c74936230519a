#include "hud/UI_HUDComponentManager.h"

#include "hud/UIEliminationScoreCard.h"
#include "hud/UIEndGame.h"
#include "hud/UIHud.h"
#include "hud/UIShotSelect.h"
#include "hud/UIScoreCard.h"
#include "hud/UISecondAnalogStick.h"
#include "hud/UISwitchSticks.h"

// Binds the in-round screens when the UI runtime starts, in the order their steps depend on.
void UI_HUDComponentManager::Init() {
    gUIHud.Init();
    gUIScoreCard.Init();
    gUIEliminationScoreCard.Init();
    gUIEndGame.Init();
    gUISecondAnalogStick.ResetForBinding();
    gUISecondAnalogStick.mStaticTable = gFlashAccessibleVariables_SecondAnalogStick;
    gUISecondAnalogStick.mStaticCount = 15;
    gUISecondAnalogStick.ZifScreenSubscriber::Init();
    // INTERIM: the battle-golf screens, special-stat strip and message screens are not built (they come
    // between the second stick and the switch-sticks popup).
    gUISwitchSticks.ZifScreenSubscriber::Init();
    gUIShotSelect.Init();
}

// Closes the in-round screens when the UI runtime stops.
void UI_HUDComponentManager::Close() {
    // INTERIM: the battle-golf screens, the special-stat strip and the message screens are not built; they
    // close here, in their places around these, when they are.
    gUISwitchSticks.Close();
    gUISecondAnalogStick.Close();
    gUIEndGame.Close();
    gUIScoreCard.Close();
    gUIEliminationScoreCard.Close();
    gUIHud.Close();
    gUIShotSelect.Close();
}
