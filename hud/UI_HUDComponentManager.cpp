#include "hud/UI_HUDComponentManager.h"

#include "hud/UIHud.h"

// Binds the in-round screens when the UI runtime starts, in the order their steps depend on.
void UI_HUDComponentManager::Init() {
    gUIHud.Init();
    // INTERIM: the scorecards, end of round, second stick, battle-golf screens, special-stat strip,
    // message screens, switch-sticks popup and shot select are not built; only the HUD is bound.
}

// Closes the in-round screens when the UI runtime stops.
void UI_HUDComponentManager::Close() {
    // INTERIM: of the twelve screens only the HUD is built; the others close here when they are.
    gUIHud.Close();
}
