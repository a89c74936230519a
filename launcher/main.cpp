// korvo: the host program. Parses the options, starts the platform, then runs the game.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Input.h"
#include "launcher/Options.h"
#include "graphics/DisplayStates.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/Texture.h"
#include "platform/base/Diag.h"
#include "platform/dvd/DVD.h"
#include "platform/host/AudioOut.h"
#include "platform/host/Clock.h"
#include "platform/host/HostInput.h"
#include "platform/host/InputScript.h"
#include "platform/host/SdlAudio.h"
#include "platform/host/Window.h"
#include "platform/os/OS.h"
#include "platform/sc/SC.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIHost.h"

namespace {

// The environment variable that carries a restart's reset code into the re-executed program.
constexpr const char* kResetCodeVar = "KORVO_RESET_CODE";

std::vector<std::string> gArgs;

// The system's exits: a restart runs the program again with the same options; the others end it.
void OnSystemExit(OSExitKind kind, uint32_t resetCode) {
    if (kind == OSExitKind::Restart && !gArgs.empty()) {
        Diag_Verbose("restart with reset code 0x%08x", resetCode);
        char code[16];
        snprintf(code, sizeof code, "%u", resetCode);
        setenv(kResetCodeVar, code, 1);
        std::vector<char*> argv;
        for (auto& a : gArgs) argv.push_back(a.data());
        argv.push_back(nullptr);
        fflush(stdout);
        fflush(stderr);
        execv("/proc/self/exe", argv.data());
        Diag_Printf("restart failed: cannot run the program again");
        std::_Exit(1);
    }
    const char* what = kind == OSExitKind::Shutdown  ? "shut down"
                       : kind == OSExitKind::Reboot  ? "reboot"
                       : kind == OSExitKind::Restart ? "restart"
                                                     : "return to the console menu";
    Diag_Printf("the game asked to %s; ending", what);
    // Platform threads may still run: end at once rather than run static destructors under them.
    fflush(nullptr);
    std::_Exit(0);
}

uint32_t TvFormatOf(const std::string& name) {
    if (name == "ntsc") return VI_NTSC;
    if (name == "mpal") return VI_MPAL;
    if (name == "eurgb60") return VI_EURGB60;
    return VI_PAL;
}

// Closing the window ends the program as the console's power-off would.
void OnWindowClosed() {
    Diag_Verbose("window closed");
    OSShutdownSystem();
}

// Shows darkened frames through the display until at least the requested number of frames has ended
// (or the window closes when no count is given). The darkening loop ends frames of its own (two a
// call), so the count may be passed by one.
void RunFrames(long frames, bool windowed) {
    DS_vInitModule();
    TX_vInitModule();
    PR_vInitModule();
    RC_vInitModule();
    while (frames < 0 ? windowed : static_cast<long>(gFrameIndex) < frames) {
        Displ_FrameStart();
        RE_vClearCurrentFrameBuffer(0);
        Displ_FrameEnd();
    }
    Displ_WaitTilLastFrameFinished();
}

}  // namespace

// For builds with the leak checker: the desktop bus library that SDL's video start-up loads keeps
// memory it never frees.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    LaunchOptions opts;
    int rc = ParseLaunchOptions(argc, argv, opts);
    if (rc >= 0) return rc;
    Diag_SetVerbose(opts.verbose);
    // The console settings the game reads: language (the host default is English) and aspect ratio.
    if (opts.language >= 0) SCHostSetLanguage(static_cast<uint8_t>(opts.language));
    SCHostSetAspectRatio(opts.widescreen ? SC_ASPECT_RATIO_16x9 : SC_ASPECT_RATIO_4x3);

    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if (!opts.headless && !(display && *display) && !(wayland && *wayland)) {
        opts.headless = true;
        Diag_Verbose("no display: running headless");
    }
    // The window shows the picture at the console's aspect ratio; keyboard, mouse and gamepads play.
    Window_SetAspect(opts.widescreen ? kWindowAspect16x9 : kWindowAspect4x3);
    Window_SetStartFullscreen(opts.fullscreen);
    Window_SetShowRate(opts.verbose);
    if (!opts.headless && !Window_Open("korvo", opts.widescreen ? 854 : 640, 480)) {
        opts.headless = true;
        Diag_Printf("no window: running headless");
    }
    Diag_Verbose("tv format %s%s, %s", opts.tvFormat.c_str(), opts.progressive ? " progressive" : "",
                 opts.headless ? "headless" : "windowed");

    // A wrong --disc ends the run at once, with its reason. Without --disc the sample disc is meant;
    // INTERIM: the build does not make the sample disc yet, so no disc folder is set then.
    if (!opts.disc.empty() && !DVDHostSetRoot(opts.disc.c_str())) {
        fprintf(stderr, "korvo: cannot use '%s' as the disc (see above)\n", opts.disc.c_str());
        return 1;
    }

    // Windowed, the keyboard, mouse and gamepads are the controllers unless a script is given.
    if (!opts.headless && opts.input.empty()) {
        auto* input = new HostInput;  // never freed: the controller library may ask it at exit
        Window_SetInput(input);
        InputSource_Set(input);
    }
    // --input: the controllers follow the script instead of the idle remote.
    // (Never freed: the controller library may read it while the program exits.)
    if (!opts.input.empty()) {
        auto* script = new InputScript;
        if (!script->Load(opts.input.c_str())) {
            fprintf(stderr, "korvo: cannot use '%s' as the input script (see above)\n", opts.input.c_str());
            delete script;
            return 1;
        }
        InputSource_Set(script);
    }

    if (!OSHostMapArenas()) return 1;
    if (const char* code = getenv(kResetCodeVar)) {
        OSHostSetResetCode(static_cast<uint32_t>(strtoul(code, nullptr, 0)));
        unsetenv(kResetCodeVar);
    }
    gArgs = opts.argv;
    OSHostSetExitHook(OnSystemExit);

    VIHost_SetTvFormat(TvFormatOf(opts.tvFormat));
    VIHost_SetProgressive(opts.progressive);
    if (!opts.dumpFrames.empty() && !VIHost_SetDumpFolder(opts.dumpFrames.c_str())) return 1;
    if (!opts.audioOut.empty() && !AudioOut_OpenWav(opts.audioOut)) return 1;
    // Windowed, the sound plays on the default sound device; a missing device runs silent.
    if (!opts.headless) {
        auto* sound = new SdlAudio;  // never freed: the audio frame handler may write at exit
        if (sound->Open()) AudioOut_SetDevice(sound);
    }
    if (!opts.headless) {
        Window_SetCloseHandler(OnWindowClosed);
        VIHost_SetPresentToWindow(true);
    }

    Clock_SetMode(opts.headless ? ClockMode::Virtual : ClockMode::Real);
    OSInit();
    Displ_OpenOnce();
    Diag_Verbose("MEM1 arena %p-%p, MEM2 arena %p-%p", OSGetMEM1ArenaLo(), OSGetMEM1ArenaHi(),
                 OSGetMEM2ArenaLo(), OSGetMEM2ArenaHi());
    Diag_Verbose("clock: %s time, %d fields a second, reset code 0x%08x",
                 Clock_GetMode() == ClockMode::Virtual ? "virtual" : "real",
                 Clock_FieldPeriod() == kClockFieldPeriod50Hz ? 50 : 60, OSGetResetCode());

    // INTERIM: the game's start-up after the display is not built yet; the launcher shows cleared
    // frames and ends.
    RunFrames(opts.frames, !opts.headless);
    if (opts.frames >= 0) Diag_Verbose("%ld frames shown", opts.frames);
    VIHost_Reset();  // no more retraces read the frame buffer or show pictures
    Window_Close();
    AudioOut_Close();  // the sound device's counts with --verbose; a WAV file's last header
    return 0;
}
