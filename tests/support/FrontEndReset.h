// The front end's global record and manager pointer back to their starting state between tests.
#pragma once

#include "createplayer/FEManager.h"
#include "hud/GUI.h"

inline void FrontEndReset() {
    FE_GlobalData = {};
    FE_manager = nullptr;
}
