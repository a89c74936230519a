// The front end's state record: the busy bytes, the exit-with-fade flag and its fade level, the
// controllers' in-use bytes, and the words the front end keeps between screens.
#pragma once

#include <cstdint>

struct UI_Manager {
    uint8_t busy = 0;
    uint8_t busy2 = 0;
    uint8_t exitWithFade = 0;  // set by the front end when it leaves; UI_ExitFade then fades out
    float fadeLevel = 0.0f;    // 0 to 1
    // Controllers 0 to 8 in use: 0 to 3 are the controller-assigned flags (a controller given to a
    // player), 4 to 7 start at 1, 8 is the online slot.
    uint8_t controllerInUse[9] = {};
    int32_t word8 = 8;
    int32_t words[6] = {};
    uint8_t bytes[2] = {};
};
extern UI_Manager gUIManager;
