/*
 * Forwards the menu's movie calls, variable writes and video starts to the Zif runtime and the
 * video player. The methods keep no state between calls, so one shared object serves as the
 * default behind gFrontEndMovie.
 */
#include "frontend/FrontEndMovie.h"

#include <cstdio>

#include "graphics/VideoSequence.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"

void FrontEndMovie::Call(const char* function, const char* target, const char* argument) {
    const char* path = target;
    if (argument != nullptr)
        ZifCallFunction(function, nullptr, path, 1, argument);
    else
        ZifCallFunction(function, nullptr, path, 0);
}
void FrontEndMovie::SetFloat(const char* path, float value) { ZifSetInternalVariable(path, value); }
void FrontEndMovie::SetInt(const char* path, int32_t value) { ZifSetInternalVariable(path, value); }
void FrontEndMovie::SetText(const char* path, const char* text) {
    ZifSetInternalVariable(path, static_cast<const char*>(text != nullptr ? text : ""));
}
// The runtime call is variadic, so each count needs its own spelled-out call; null entries go out
// as empty text.
void FrontEndMovie::CallN(const char* function, const char* target, int32_t count, const char* const* args) {
    const char* a[4] = {"", "", "", ""};
    for (int32_t i = 0; i < count && i < 4; ++i) a[i] = args[i] != nullptr ? args[i] : "";
    switch (count) {
        case 0: ZifCallFunction(function, nullptr, target, 0); break;
        case 1: ZifCallFunction(function, nullptr, target, 1, a[0]); break;
        case 2: ZifCallFunction(function, nullptr, target, 2, a[0], a[1]); break;
        case 3: ZifCallFunction(function, nullptr, target, 3, a[0], a[1], a[2]); break;
        // Counts above 4 also land here and send only the first four texts.
        default: ZifCallFunction(function, nullptr, target, 4, a[0], a[1], a[2], a[3]); break;
    }
}
void FrontEndMovie::Command(const char* name, const char* argument) { zifCommand(name, argument); }
void FrontEndMovie::Ask(const char* function, const char* target, char* reply) {
    // Starts out zeroed, so a function that gives no answer yields empty text. The reply buffer
    // must hold 256 bytes.
    char answer[256] = {};
    ZifCallFunction(function, answer, target, 0);
    answer[255] = 0;
    std::snprintf(reply, 256, "%s", answer);
}
float FrontEndMovie::GetFloat(const char* path) {
    float value = 0.0f;
    ZifGetInternalVariable(path, &value);
    return value;
}
void FrontEndMovie::PlayVideo(const char* path, uint8_t skippable) {
    char file[64];
    std::snprintf(file, sizeof file, "%s", path);
    VI_vFadeToBlackAndStreamFullScreenVideoSequence(file, nullptr, nullptr, 0, skippable, 0);
}

FrontEndMovie* FrontEndMovie_Default() {
    // Built on the first call, so other static initialisers can use this function before
    // gFrontEndMovie itself is set.
    static FrontEndMovie movie;
    return &movie;
}
FrontEndMovie* gFrontEndMovie = FrontEndMovie_Default();
