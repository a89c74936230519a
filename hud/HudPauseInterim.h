// Stand-ins for what the pause menu, the tab panel and the switch-sticks popup ask of parts built
// elsewhere: the yes/no query popup. Tests read and set them through gHudPauseInterim.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/UIMenuVert.h"
#include "ui/UIResponseHandler.h"

using PlayerNumber_t = int32_t;

struct HudPauseInterimState {
    // The query popup: its question, answers and their callbacks, and whether it is up.
    std::string question;
    std::vector<std::string> answers;
    std::vector<void (*)()> callbacks;
    uint8_t queryUp = 0;
    int32_t queryShows = 0;
    int32_t queryHides = 0;
};
extern HudPauseInterimState gHudPauseInterim;
void HudPauseInterim_Reset();

// INTERIM: the yes/no query popup (UIMemCardMenuPopup::ShowQueryPopup) is not built; the question, the
// answer keys and their callbacks are kept (tests run the chosen one) and the popup counts as up until hidden.
void HudInterim_ShowQueryPopup(const char* question, int32_t count, const char* const* answers,
                               void (*const* callbacks)());
// Up: opening or open, and neither closed nor closing.
bool HudInterim_QueryPopupUp();
void HudInterim_HideQueryPopup();
