// Stand-ins for what the pause menu, the tab panel and the switch-sticks popup ask of parts built
// elsewhere: the in-game options screen and its rows. Tests read and set them through gHudPauseInterim.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/UIMenuVert.h"
#include "ui/UIResponseHandler.h"

using PlayerNumber_t = int32_t;

struct HudPauseInterimState {
    // The in-game options screen's answers.
    int32_t optionsCloses = 0;
    int32_t optionsHides = 0;
};
extern HudPauseInterimState gHudPauseInterim;
void HudPauseInterim_Reset();

// INTERIM: the in-game options screen (UIOptions) is not built: its response handler records its onClose
// and onHide; the rows are the seven in-game options (six for the French console, without the commentary
// level) with their ids and labels and no value functions.
class UIOptionsResponseInterim : public UIResponseHandler {
public:
    void onClose(void*) override { ++gHudPauseInterim.optionsCloses; }
    void onHide() override { ++gHudPauseInterim.optionsHides; }
};
extern UIOptionsResponseInterim gUIOptionsResponseInterim;
extern const UIOptionRow gIngameOptArray[7];
extern const UIOptionRow gIngameOptArrayFrench[6];
