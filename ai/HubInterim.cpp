// INTERIM: see the header. Every stand-in records "Name(args)" in gHubInterim.calls.
#include "ai/HubInterim.h"

#include <cstdarg>
#include <cstdio>

#include "audio/Gaud.h"
#include "core/GLOBALS.h"
#include "game/GameCoreLinks.h"
#include "hud/UIHud.h"

HubInterimState gHubInterim;

void HubInterim_Reset() {
    gHubInterim = HubInterimState{};
}

void HubInterim_Note(const char* format, ...) {
    char line[160];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // A long run keeps only the recent calls, so the record does not grow without end.
    if (gHubInterim.calls.size() >= 4096)
        gHubInterim.calls.erase(gHubInterim.calls.begin(), gHubInterim.calls.begin() + 2048);
    gHubInterim.calls.emplace_back(line);
}

ShotExtra_t* Shot_Extra(const CoreShotInfo_t* shot) {
    for (PlayerNumber_t p = 0; p < 4; ++p)
        if (GetGamePlayerCoreShotInfo(p) == shot) return &gHubInterim.shot[p];
    return &gHubInterim.shot[4];
}
