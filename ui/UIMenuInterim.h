// Stand-ins for what the menus ask of parts that are not built yet. Tests read and set them through
// gUIMenuInterim.
#pragma once

#include <cstdint>

#include "savegame/SavedGameTask.h"

struct UIMenuToggleItem;

struct UIMenuInterimState {
    int32_t faceMoldCalls = 0;         // the face editor callbacks' refreshes (see UIFaceMoldCallbacks.cpp)
};
extern UIMenuInterimState gUIMenuInterim;

// Leaving the face editor: createplayer/FECleanup.h.
#include "createplayer/FECleanup.h"
