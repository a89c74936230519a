// Stand-ins for what the listener update and the pointer cursor ask of parts that are not built yet.
// Tests set the answers in gUIInterim.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

using PlayerNumber_t = int32_t;

struct UIInterimState {
    uint8_t shotSetup = 0;                  // GM_vGetPlayerShotSetup
    uint8_t tutorialHidesCursor = 0;        // the tutorial driver's cursor flag
    uint8_t controllerRemovedShown = 0;     // the error popup shows its controller-removed message
    int32_t swingWord[4] = {};              // each player's swing-phase word (0 no swing under way)
    uint32_t displayFlags[4] = {};          // each player's flag bits 1 and 2 (both set: the display stays hidden)
    int32_t aimTargetWord[4] = {};          // each player's word that enables the aim-target cursors
    int32_t cursorShows = 0;                // times the cursor screen was shown
};
extern UIInterimState gUIInterim;

// INTERIM: the round flow's shot set-up query is not built; no golfer is in shot set-up.
bool GM_vGetPlayerShotSetup(PlayerNumber_t player);
// INTERIM: the tutorial driver is not built; its flag that hides the cursor is clear.
bool UIInterim_TutorialHidesCursor();
// INTERIM: the error popup is not built; its controller-removed message is never up.
bool UIErrorPopup_IsControllerRemovedShown();
// INTERIM: the player record carries no swing-phase word, no display-hiding flag bits and no aim-target
// word yet; they are read from gUIInterim.
int32_t UIInterim_SwingWord(PlayerNumber_t player);
uint32_t UIInterim_DisplayFlags(PlayerNumber_t player);
int32_t UIInterim_AimTargetWord(PlayerNumber_t player);

// INTERIM: the cursor screen is a plain screen "curs" that passes every button on, until the front
// end's cursor screen is built.
class UICursorInterim : public ZifScreenSubscriber {
public:
    uint32_t GetSignature() override { return ZifSignature("curs"); }
    int32_t HandleInput(int32_t) override { return 1; }
    void Show() override;
};
extern UICursorInterim gUICursor;
