/*
 * Passes the HUD's variable writes and reads and its movie-function calls on to the Zif runtime,
 * so that a derived class put in gHudMovie can take them all over.
 */
#include "hud/HudMovie.h"

#include "uiruntime/ZifAPI.h"

void HudMovie::SetText(const char* path, const char* text) { ZifSetInternalVariable(path, text); }
void HudMovie::SetInt(const char* path, int32_t value) { ZifSetInternalVariable(path, value); }
void HudMovie::SetFloat(const char* path, float value) { ZifSetInternalVariable(path, value); }
float HudMovie::GetFloat(const char* path) {
    // Starts at zero, which is what the caller gets when the runtime does not write the variable.
    float value = 0.0f;
    ZifGetInternalVariable(path, &value);
    return value;
}
void HudMovie::Call(const char* function, const char* target, const char* argument, const char* second) {
    // A second text without a first is dropped, and the function is called with no argument.
    if (argument != nullptr && second != nullptr)
        ZifCallFunction(function, nullptr, target, 2, argument, second);
    else if (argument != nullptr)
        ZifCallFunction(function, nullptr, target, 1, argument);
    else
        ZifCallFunction(function, nullptr, target, 0);
}

void HudMovie::CallN(const char* function, const char* target, int32_t count, const char* const* args) {
    switch (count) {
    case 0: ZifCallFunction(function, nullptr, target, 0); break;
    case 1: ZifCallFunction(function, nullptr, target, 1, args[0]); break;
    case 2: ZifCallFunction(function, nullptr, target, 2, args[0], args[1]); break;
    case 3: ZifCallFunction(function, nullptr, target, 3, args[0], args[1], args[2]); break;
    case 4: ZifCallFunction(function, nullptr, target, 4, args[0], args[1], args[2], args[3]); break;
    // A count outside 0 to 4 makes no call at all.
    default: break;
    }
}

HudMovie* HudMovie_Default() {
    // Built on first use, so the initialiser of gHudMovie below can rely on it.
    static HudMovie movie;
    return &movie;
}
HudMovie* gHudMovie = HudMovie_Default();
