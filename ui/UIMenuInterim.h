// Stand-ins for what the menus ask of parts that are not built yet. Tests read and set them through
// gUIMenuInterim.
#pragma once

#include <cstdint>

#include "savegame/SavedGameTask.h"

struct UIMenuToggleItem;

struct UIMenuInterimState {
    float logoAngle = 0.0f;            // the main menu's rotating logo
    float logoKick = -5.0f;
    uint8_t keyboardFromOptions = 0;   // the main menu's keyboard-from-options flag
    int32_t hideTopTextCalls = 0;      // "HideTopTextIfNeeded" asked of the main menu's movie
    uint8_t loadingScreenUp = 0;       // the front end's loading screen is up
    int32_t faceMoldCalls = 0;         // the face editor's toggle refreshes
};
extern UIMenuInterimState gUIMenuInterim;

// Leaving the face editor: createplayer/FECleanup.h.
#include "createplayer/FECleanup.h"
// INTERIM: the face editor is not built; its toggle-menu refreshes are counted and fill nothing.
namespace UIFaceMold {
void SetSliderHelpText();
void UpdateGraphingToggle(UIMenuToggleItem* item);
void UpdateAdjustmentGroupCountDisplay();
void UpdateCurrentGraphingToggle();
}  // namespace UIFaceMold
// INTERIM: the main menu is not built; its logo angle and kick and its keyboard-from-options flag live
// in gUIMenuInterim, and "HideTopTextIfNeeded" on its movie "iMainMenu" is counted, not called.
void UIMainMenu_HideTopTextIfNeeded();
// INTERIM: the loading-screen record is not built; whether the loading screen is up comes from
// gUIMenuInterim.
bool UIMenuInterim_LoadingScreenUp();
