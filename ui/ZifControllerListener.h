// The stack of controller listeners of the UI screens.
#pragma once

#include <cstdint>

class ZifControllerListener {
public:
    // The per-frame input update of the listener stack.
    static void ZifUpdateController();
    static int32_t sGlobalDisableCount;
    static ZifControllerListener* sListenerStack[15];
};
