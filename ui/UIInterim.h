// Stand-ins for what the listener update and the pointer cursor ask of parts that are not built yet.
// Tests set the answers in gUIInterim.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;
struct TX_STextureGroup;

struct UIInterimState {
    uint8_t tutorialHidesCursor = 0;        // the tutorial driver's cursor flag
};
extern UIInterimState gUIInterim;

// INTERIM: the tutorial driver is not built; its flag that hides the cursor is clear.
bool UIInterim_TutorialHidesCursor();
