#include "frontend/FrontEndMovie.h"

#include <cstdio>

#include "graphics/VideoSequence.h"
#include "uiruntime/ZifAPI.h"

void FrontEndMovie::Call(const char* function, const char* target, const char* argument) {
    const char* path = target;
    if (argument != nullptr)
        ZifCallFunction(function, nullptr, path, 1, argument);
    else
        ZifCallFunction(function, nullptr, path, 0);
}
void FrontEndMovie::SetFloat(const char* path, float value) { ZifSetInternalVariable(path, value); }
void FrontEndMovie::PlayVideo(const char* path, uint8_t skippable) {
    char file[64];
    std::snprintf(file, sizeof file, "%s", path);
    VI_vFadeToBlackAndStreamFullScreenVideoSequence(file, nullptr, nullptr, 0, skippable, 0);
}

FrontEndMovie* FrontEndMovie_Default() {
    static FrontEndMovie movie;
    return &movie;
}
FrontEndMovie* gFrontEndMovie = FrontEndMovie_Default();
