/*
 * Runs the game's start-up steps in a fixed order, without drawing a frame, and returns the global
 * viewer pointer they leave behind.
 */
#include "tools/cli/FeOpen.h"

#include <cstdio>

#include "core/GLOBALS.h"
#include "createplayer/FECharRenderMgr.h"
#include "game/GOentry.h"
#include "game/GameState.h"
#include "game/Main.h"
#include "platform/dvd/DVD.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIHost.h"

FE_sCharRenderMgr* FeOpenHeadless(const std::string& disc, const char* command) {
    Clock_SetMode(ClockMode::Virtual);
    VIHost_SetTvFormat(VI_PAL);
    OSInit();
    // Checked before the game's start-up, so an unusable folder returns early.
    if (!DVDHostSetRoot(disc.c_str())) {
        std::fprintf(stderr, "korvo-tool %s: %s: the disc folder cannot be used\n", command, disc.c_str());
        return nullptr;
    }
    MA_vOnceInit(0, nullptr);
    GO_vOpenONCE();
    GO_vLoadGlobals();
    // The streaming mode covers GO_vInitFE only; the run mode follows once it returns.
    gg.mode = GS_FE_STREAMING;
    GO_vInitFE();
    gg.mode = GS_FE_RUN;
    if (!FE_gCharRenderMgr)
        std::fprintf(stderr, "korvo-tool %s: the front end has no golfer viewer\n", command);
    return FE_gCharRenderMgr;
}
