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
void FrontEndMovie::Ask(const char* function, const char* target, char* reply) {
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
    static FrontEndMovie movie;
    return &movie;
}
FrontEndMovie* gFrontEndMovie = FrontEndMovie_Default();
