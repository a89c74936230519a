// Start-up, reports, panics, the reset and power buttons and the system's exits.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/base/Diag.h"
#include "platform/host/Clock.h"
#include "platform/os/OSKernel.h"

// Holds the system-wide state that the game and the host share: the reset and power callbacks, the
// button state, the reset code and the exit hook, all guarded by one mutex. Callbacks and the hook
// are copied under that mutex and called after it is released, so they may call back into these
// functions. The restart, reboot, shutdown, menu and halt requests all go through one exit path,
// which hands over to the hook or ends the process; a panic aborts without consulting the hook.
void OSHostResetArenaBounds();  // OSArena.cpp

namespace {

std::mutex gSystemMutex;
OSResetCallback gResetCallback = nullptr;
OSPowerCallback gPowerCallback = nullptr;
bool gResetDown = false;
uint32_t gResetCode = 0;
OSExitHook gExitHook = nullptr;

const char* ExitName(OSExitKind kind) {
    switch (kind) {
        case OSExitKind::Restart:
            return "restart";
        case OSExitKind::Reboot:
            return "reboot";
        case OSExitKind::Shutdown:
            return "shutdown";
        case OSExitKind::ReturnToMenu:
            return "return to the console menu";
        case OSExitKind::Halt:
            return "halt";
    }
    return "exit";
}

// Returns to the caller when a hook is installed and returns; without one the process ends here,
// with status 3 for a halt and 0 for the other kinds.
void Exit(OSExitKind kind, uint32_t code) {
    OSExitHook hook;
    {
        std::lock_guard<std::mutex> lk(gSystemMutex);
        hook = gExitHook;
    }
    if (hook) {
        hook(kind, code);
        return;
    }
    if (kind == OSExitKind::Halt)
        fprintf(stderr, "korvo: the system halted; ending\n");
    else
        fprintf(stderr, "korvo: the game asked for a %s (reset code 0x%08x); ending\n", ExitName(kind), code);
    // Platform threads may still run: end at once rather than run static destructors under them.
    fflush(nullptr);
    std::_Exit(kind == OSExitKind::Halt ? 3 : 0);
}

}  // namespace

void OSInit() {
    if (!OSHostMapArenas()) OSPanic(__FILE__, __LINE__, "OSInit: the memory arenas could not be mapped\n");
    OSHostResetArenaBounds();
    // Counted before the clock starts, so the running count that the virtual clock watches already
    // includes the caller.
    oskernel::CountCurrentThread();
    Clock_Start();
}

// Uses up args: a caller that needs the list again must va_copy it first.
void OSVReport(const char* fmt, va_list args) {
    vfprintf(stderr, fmt, args);
    fflush(stderr);
}

void OSReport(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    OSVReport(fmt, args);
    va_end(args);
}

void OSPanic(const char* file, int line, const char* fmt, ...) {
    fprintf(stderr, "korvo: panic: %s:%d: ", file ? file : "?", line);
    va_list args;
    va_start(args, fmt);
    vfprintf(stderr, fmt, args);
    va_end(args);
    fputc('\n', stderr);
    fflush(stderr);
    std::abort();
}

OSResetCallback OSSetResetCallback(OSResetCallback callback) {
    std::lock_guard<std::mutex> lk(gSystemMutex);
    OSResetCallback old = gResetCallback;
    gResetCallback = callback;
    return old;
}

OSPowerCallback OSSetPowerCallback(OSPowerCallback callback) {
    std::lock_guard<std::mutex> lk(gSystemMutex);
    OSPowerCallback old = gPowerCallback;
    gPowerCallback = callback;
    return old;
}

BOOL OSGetResetButtonState() {
    std::lock_guard<std::mutex> lk(gSystemMutex);
    return gResetDown ? TRUE : FALSE;
}

uint32_t OSGetResetCode() {
    std::lock_guard<std::mutex> lk(gSystemMutex);
    return gResetCode;
}

void OSHostSetResetButton(bool down) {
    OSResetCallback cb = nullptr;
    {
        std::lock_guard<std::mutex> lk(gSystemMutex);
        // Only the change from up to down fires the callback; a repeated down or a release just
        // updates the state, which is stored before the callback runs.
        if (down && !gResetDown) cb = gResetCallback;
        gResetDown = down;
    }
    if (cb) {
        BOOL irq = OSDisableInterrupts();
        cb();
        // irq is FALSE when the caller already held the interrupt lock, and restoring then leaves
        // it held.
        OSRestoreInterrupts(irq);
    }
}

void OSHostPressPowerButton() {
    OSPowerCallback cb;
    {
        std::lock_guard<std::mutex> lk(gSystemMutex);
        cb = gPowerCallback;
    }
    if (cb) {
        BOOL irq = OSDisableInterrupts();
        cb();
        OSRestoreInterrupts(irq);
    }
}

// Sets what OSGetResetCode reports; the code given to OSRestart goes only to the exit path and is
// not stored here.
void OSHostSetResetCode(uint32_t code) {
    std::lock_guard<std::mutex> lk(gSystemMutex);
    gResetCode = code;
}

void OSHostSetExitHook(OSExitHook hook) {
    std::lock_guard<std::mutex> lk(gSystemMutex);
    gExitHook = hook;
}

void OSRestart(uint32_t resetCode) {
    Exit(OSExitKind::Restart, resetCode);
}
void OSRebootSystem() {
    Exit(OSExitKind::Reboot, 0);
}
void OSShutdownSystem() {
    Exit(OSExitKind::Shutdown, 0);
}
void OSReturnToMenu() {
    Exit(OSExitKind::ReturnToMenu, 0);
}
void OSHostHaltSystem() {
    // Never given back unless the hook returns: the retraces, alarms and interrupt handlers all wait for
    // this lock, so nothing the game does moves on.
    const BOOL irq = OSDisableInterrupts();
    Exit(OSExitKind::Halt, 0);
    OSRestoreInterrupts(irq);
}
