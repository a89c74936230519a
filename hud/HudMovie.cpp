#include "hud/HudMovie.h"

#include "uiruntime/ZifAPI.h"

void HudMovie::SetText(const char* path, const char* text) { ZifSetInternalVariable(path, text); }
void HudMovie::SetInt(const char* path, int32_t value) { ZifSetInternalVariable(path, value); }
void HudMovie::SetFloat(const char* path, float value) { ZifSetInternalVariable(path, value); }
float HudMovie::GetFloat(const char* path) {
    float value = 0.0f;
    ZifGetInternalVariable(path, &value);
    return value;
}
void HudMovie::Call(const char* function, const char* target, const char* argument, const char* second) {
    if (argument != nullptr && second != nullptr)
        ZifCallFunction(function, nullptr, target, 2, argument, second);
    else if (argument != nullptr)
        ZifCallFunction(function, nullptr, target, 1, argument);
    else
        ZifCallFunction(function, nullptr, target, 0);
}

HudMovie* HudMovie_Default() {
    static HudMovie movie;
    return &movie;
}
HudMovie* gHudMovie = HudMovie_Default();
