// korvo: the host program. Parses the options, starts the platform, then runs the game.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/GOentry.h"
#include "game/Main.h"
#include "graphics/LLDisp_Gc.h"
#include "launcher/Options.h"
#include "platform/base/Diag.h"
#include "platform/base/DiagTrace.h"
#include "platform/dvd/DVD.h"
#include "platform/gx/GXHost.h"
#include "platform/host/AudioOut.h"
#include "platform/host/Clock.h"
#include "platform/host/HostInput.h"
#include "platform/host/InputScript.h"
#include "platform/host/SdlAudio.h"
#include "platform/host/Window.h"
#include "platform/nand/NAND.h"
#include "platform/os/OS.h"
#include "platform/sc/SC.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIHost.h"
#include "uiruntime/ZifAPI.h"

namespace {

// The environment variable that carries a restart's reset code into the re-executed program.
constexpr const char* kResetCodeVar = "KORVO_RESET_CODE";

std::vector<std::string> gArgs;

// The exit status of a run that the system halted (the platform's error screen is up).
constexpr int kHaltStatus = 3;

// The system's exits: a restart runs the program again with the same options; a halt stays on the
// platform's error screen until the window is closed (the close handler's shutdown ends the program) or,
// headless, where nothing could ever end it, ends the run at once with a failure status; the others end it.
void OnSystemExit(OSExitKind kind, uint32_t resetCode) {
    if (kind == OSExitKind::Halt) {
        if (Window_IsOpen()) {
            Diag_Printf("the system halted on its error screen; close the window to end");
            for (;;) pause();
        }
        Diag_Printf(
            "the system halted on its error screen; a headless run cannot go on: ending with status %d",
            kHaltStatus);
        fflush(nullptr);
        std::_Exit(kHaltStatus);
    }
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

// --frames N: once N game frames have been ended, the next retrace (which shows the last of them) ends
// the run as closing the window does. --fields N: the retrace after the Nth shown field ends it, and shows
// and writes nothing more, so a dump holds exactly N pictures.
long gFrameLimit = -1;
bool gFrameLimitReached = false;
long gFieldLimit = -1;

void EndAtLimit(const char* option, long limit) {
    VIHost_SetDumpFolder(nullptr);
    VIHost_SetPresentToWindow(false);
    Diag_Verbose("%s %ld reached: %u game frames drawn, %u fields shown", option, limit,
                 static_cast<unsigned>(gFrameIndex), static_cast<unsigned>(VIHost_ShownFields()));
    gFrameLimit = gFieldLimit = -1;
    OSShutdownSystem();
}

void CheckLimits(uint32_t) {
    if (gFieldLimit >= 0 && static_cast<long>(VIHost_ShownFields()) >= gFieldLimit)
        return EndAtLimit("--fields", gFieldLimit);
    if (gFrameLimit < 0) return;
    if (gFrameLimitReached) return EndAtLimit("--frames", gFrameLimit);
    if (static_cast<long>(gFrameIndex) >= gFrameLimit) gFrameLimitReached = true;
}

// --verbose: the mode of the first pass of the top-level loop and of every pass that begins with a
// mode other than the previous pass's.
bool gHavePreviousMode = false;
int32_t gPreviousMode = 0;

void ReportMode(int32_t mode) {
    if (gHavePreviousMode && mode == gPreviousMode) return;
    gHavePreviousMode = true;
    gPreviousMode = mode;
    Diag_Verbose("top-level mode %d at game frame %u, field %u", mode, static_cast<unsigned>(gFrameIndex),
                 static_cast<unsigned>(VIHost_ShownFields()));
}

// KORVO_DRIVE_FAULTS (a test hook): drive faults on a timetable, "STATE:FROM-TO" entries separated by
// ';', STATE one of cover-open, no-disc, wrong-disc, motor-stopped, retry, fatal, FROM and TO field
// numbers (as the input script counts them). False, with the reason, when an entry is not of that form.
bool ScheduleDriveFaults(const std::string& text) {
    static constexpr struct {
        const char* name;
        int32_t state;
    } kStates[] = {{"cover-open", DVD_STATE_COVER_OPEN}, {"no-disc", DVD_STATE_NO_DISK},
                   {"wrong-disc", DVD_STATE_WRONG_DISK}, {"motor-stopped", DVD_STATE_MOTOR_STOPPED},
                   {"retry", DVD_STATE_RETRY},           {"fatal", DVD_STATE_FATAL_ERROR}};
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        const size_t colon = entry.find(':');
        unsigned from = 0, to = 0;
        char tail = 0;
        int32_t state = 0;
        bool named = false;
        if (colon != std::string::npos)
            for (const auto& s : kStates)
                if (entry.compare(0, colon, s.name) == 0 && std::strlen(s.name) == colon) {
                    state = s.state;
                    named = true;
                }
        if (!named || std::sscanf(entry.c_str() + colon + 1, "%u-%u%c", &from, &to, &tail) != 2 ||
            !DVDHostScheduleDriveStatus(from, to, state)) {
            Diag_Printf("KORVO_DRIVE_FAULTS: '%s' is not STATE:FROM-TO with a known state", entry.c_str());
            return false;
        }
    }
    return true;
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
    Diag_SetVerbose(opts.verbose || opts.trace);
    Diag_SetTrace(opts.trace);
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

    // A wrong --disc ends the run at once, with its reason. Without --disc the sample disc the build
    // makes is the disc; when it is missing the game boots as far as it can and says what it lacks.
    if (!opts.disc.empty()) {
        if (!DVDHostSetRoot(opts.disc.c_str())) {
            fprintf(stderr, "korvo: cannot use '%s' as the disc (see above)\n", opts.disc.c_str());
            return 1;
        }
    } else if (access(KORVO_SAMPLE_DISC_DIR, F_OK) != 0) {
        Diag_Printf("the sample disc folder %s is missing; no disc is in the drive", KORVO_SAMPLE_DISC_DIR);
    } else if (!DVDHostSetRoot(KORVO_SAMPLE_DISC_DIR)) {
        Diag_Printf("the sample disc folder %s cannot be used; no disc is in the drive", KORVO_SAMPLE_DISC_DIR);
    }

    // The console storage: --save DIR, else $XDG_DATA_HOME/korvo; the folder is made when missing.
    if (!NANDHostSetRoot(opts.save.empty() ? nullptr : opts.save.c_str())) {
        fprintf(stderr, "korvo: cannot use '%s' as the console storage (see above)\n", NANDHostGetRoot().c_str());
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
    if (!opts.dumpFields.empty() && !VIHost_SetDumpFolder(opts.dumpFields.c_str())) return 1;
    // A headless run that writes no picture may skip drawing: its log, its saves and its timing in fields
    // are the same, at a fraction of the processor time (scripted test runs that check only those).
    if (const char* np = getenv("KORVO_GX_NO_PIXELS"); np && np[0] == '1' && opts.headless && opts.dumpFields.empty()) {
        GXHost_SetDrawPixels(false);
        Diag_Verbose("korvo: KORVO_GX_NO_PIXELS: no primitive is drawn");
    }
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

    // Headless runs go on virtual time (as fast as the machine goes, repeatable) unless --real-time asks for
    // the window's pace, as a benchmark of a round against real time does.
    Clock_SetMode(opts.headless && !opts.realTime ? ClockMode::Virtual : ClockMode::Real);
    OSInit();
    Diag_Verbose("MEM1 arena %p-%p, MEM2 arena %p-%p", OSGetMEM1ArenaLo(), OSGetMEM1ArenaHi(),
                 OSGetMEM2ArenaLo(), OSGetMEM2ArenaHi());
    Diag_Verbose("clock: %s time, %d fields a second, reset code 0x%08x",
                 Clock_GetMode() == ClockMode::Virtual ? "virtual" : "real",
                 Clock_FieldPeriod() == kClockFieldPeriod50Hz ? 50 : 60, OSGetResetCode());

    gFrameLimit = opts.frames;
    gFieldLimit = opts.fields;
    // KORVO_DEMO_IDLE_SECONDS (a test hook): the idle seconds on the title screen before the attract
    // demo starts, instead of 45.
    if (const char* idle = getenv("KORVO_DEMO_IDLE_SECONDS")) {
        const float seconds = strtof(idle, nullptr);
        if (seconds > 0.0f) gDemoDueSeconds = seconds;
    }
    // KORVO_DEMO_FULL_ROUND=1 (a benchmark hook): the attract demo plays all 18 holes of its course, so a
    // whole round of computer golfers runs without input.
    if (const char* full = getenv("KORVO_DEMO_FULL_ROUND")) gDemoFullRound = full[0] == '1';
    // KORVO_WATCH_VARIABLES (a test hook): movie variable paths, separated by ';', whose changes the
    // verbose log shows as "var PATH TEXT" lines.
    if (const char* watch = getenv("KORVO_WATCH_VARIABLES")) ZifWatchVariables(watch);
    if (const char* faults = getenv("KORVO_DRIVE_FAULTS"); faults && !ScheduleDriveFaults(faults)) return 1;
    VISetPreRetraceCallback(CheckLimits);
    gMA_PassObserver = ReportMode;
    const int status = GameMain(argc, argv);
    VISetPreRetraceCallback(nullptr);
    VIHost_Reset();  // no more retraces read the frame buffer or show pictures
    Window_Close();
    AudioOut_Close();  // the sound device's counts with --verbose; a WAV file's last header
    return status;
}
