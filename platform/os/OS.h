// The operating system library: threads, synchronisation, alarms, the time base, the interrupt lock, the
// memory arenas, reset and power, and the system's exits.
//
// Records (OSThread, OSMutex, OSMessageQueue, OSAlarm, ...) are plain data owned by the caller, as on the
// console: they hold no host resources, so a caller may fill a record it no longer uses with any pattern.
// Blocking is done by one host scheduler behind these functions; every blocking call is a "platform wait"
// that the virtual clock (platform/host/Clock.h) can see.
#pragma once

#include <cstdarg>
#include <cstdint>

using BOOL = int32_t;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// ---- Time base ---------------------------------------------------------------------------------------

using OSTime = int64_t;   // time-base ticks
using OSTick = uint32_t;  // the low 32 bits of the time base

constexpr uint32_t OS_BUS_CLOCK = 243000000u;          // bus clock in Hz
constexpr uint32_t OS_TIMER_CLOCK = OS_BUS_CLOCK / 4;  // time-base ticks a second: 60,750,000

// OSGetTime: ticks since 1 January 2000, 00:00:00 local time (so OSTicksToCalendarTime(OSGetTime())
// is the calendar time now). OSGetTick: its low 32 bits, wrapping about every 70.7 seconds.
OSTime OSGetTime();
OSTick OSGetTick();
// Ticks since the clock started (the time base without the calendar offset).
OSTime OSGetSystemTime();

constexpr OSTime OSSecondsToTicks(int64_t s) {
    return s * OS_TIMER_CLOCK;
}
constexpr OSTime OSMillisecondsToTicks(int64_t ms) {
    return ms * (OS_TIMER_CLOCK / 1000);
}
constexpr OSTime OSMicrosecondsToTicks(int64_t us) {
    return us * (OS_TIMER_CLOCK / 125000) / 8;
}
constexpr OSTime OSNanosecondsToTicks(int64_t ns) {
    return ns * (OS_TIMER_CLOCK / 125000) / 8000;
}
constexpr int64_t OSTicksToSeconds(OSTime t) {
    return t / OS_TIMER_CLOCK;
}
constexpr int64_t OSTicksToMilliseconds(OSTime t) {
    return t / (OS_TIMER_CLOCK / 1000);
}
constexpr int64_t OSTicksToMicroseconds(OSTime t) {
    return t * 8 / (OS_TIMER_CLOCK / 125000);
}
constexpr int64_t OSTicksToNanoseconds(OSTime t) {
    return t * 8000 / (OS_TIMER_CLOCK / 125000);
}
static_assert(OSMillisecondsToTicks(1) == 60750 && OSTicksToMicroseconds(60750) == 1000);

// Calendar time. mon 0..11, mday 1..31, wday 0 (Sunday)..6, yday 0..365.
struct OSCalendarTime {
    int32_t sec;
    int32_t min;
    int32_t hour;
    int32_t mday;
    int32_t mon;
    int32_t year;
    int32_t wday;
    int32_t yday;
    int32_t msec;
    int32_t usec;
};
// Converts ticks since 1 January 2000 into calendar fields (proleptic Gregorian, no time zone).
void OSTicksToCalendarTime(OSTime ticks, OSCalendarTime* td);
// The inverse: fields (sec, min, hour, mday, mon, year, msec, usec; wday and yday ignored) into ticks.
OSTime OSCalendarTimeToTicks(const OSCalendarTime* td);

// ---- Threads ------------------------------------------------------------------------------------------

struct OSThread;
struct OSHostThread;  // the host side of a thread (private to the OS library)

// A list of threads waiting for something.
struct OSThreadQueue {
    OSThread* head;
    OSThread* tail;
};

struct OSThreadLink {
    OSThread* next;
    OSThread* prev;
};

using OSThreadStartFunction = void* (*)(void* param);

enum : uint16_t {
    OS_THREAD_STATE_EXITED = 0,  // never started (created and not resumed: see suspend)
    OS_THREAD_STATE_READY = 1,
    OS_THREAD_STATE_RUNNING = 2,
    OS_THREAD_STATE_WAITING = 4,
    OS_THREAD_STATE_MORIBUND = 8,  // terminated, its value not yet collected by a join
};
enum : uint16_t { OS_THREAD_ATTR_DETACH = 0x0001 };

constexpr int32_t OS_PRIORITY_MIN = 0;   // runs first
constexpr int32_t OS_PRIORITY_MAX = 31;  // runs last
constexpr int32_t OS_PRIORITY_IDLE = OS_PRIORITY_MAX;

// The caller owns the record and the stack block; on the host the thread runs on a host stack of its own
// (at least 1 MiB) and the caller's stack block is only remembered. Priorities are kept as data: the host
// scheduler runs every ready thread.
struct OSThread {
    uint16_t state;
    uint16_t attr;
    int32_t suspend;   // > 0: suspended; a new thread starts with 1
    int32_t priority;  // effective priority 0..31
    int32_t base;      // base priority
    void* val;         // the value the thread ended with

    OSThreadQueue* queue;  // the queue the thread waits on, if any
    OSThreadLink link;     // links in that queue
    OSThreadQueue queueJoin;
    struct OSMutex* mutex;  // the mutex the thread waits for
    OSThreadLink linkActive;

    uint8_t* stackBase;  // the caller's stack block, kept as data (stackBase is its high end)
    uint32_t* stackEnd;
    void* specific[2];

    OSHostThread* host;  // host scheduler record; null when no host thread is attached
    OSThreadStartFunction func;
    void* param;
    uint32_t flags;  // host bookkeeping
};

// Creates a suspended thread; OSResumeThread starts it. stack is the high end of the caller's block.
BOOL OSCreateThread(OSThread* thread, OSThreadStartFunction func, void* param, void* stack,
                    uint32_t stackSize, int32_t priority, uint16_t attr);
// Lowers the suspend count; the thread runs when it reaches 0. Returns the count before.
int32_t OSResumeThread(OSThread* thread);
// Raises the suspend count. Suspending the calling thread blocks it until resumed; another running
// thread stops at its next platform wait. Returns the count before.
int32_t OSSuspendThread(OSThread* thread);
// Ends the calling thread with a value (does not return).
[[noreturn]] void OSExitThread(void* val);
// Ends another thread: at once when it has not started or is blocked in a platform wait, otherwise at
// its next platform wait. Cancelling the calling thread is OSExitThread(null).
void OSCancelThread(OSThread* thread);
// Waits until the thread has ended and collects its value; false for a detached thread.
BOOL OSJoinThread(OSThread* thread, void** val);
void OSDetachThread(OSThread* thread);
BOOL OSIsThreadTerminated(OSThread* thread);
BOOL OSIsThreadSuspended(OSThread* thread);
// The calling thread's record. A host thread the library did not create gets one the first time.
OSThread* OSGetCurrentThread();
BOOL OSSetThreadPriority(OSThread* thread, int32_t priority);
int32_t OSGetThreadPriority(OSThread* thread);
// Lets other threads run; never advances the virtual clock.
void OSYieldThread();
// Blocks the calling thread for that many ticks (an alarm wakes it). 0 or less: a yield.
void OSSleepTicks(OSTime ticks);
inline void OSSleepSeconds(int64_t s) {
    OSSleepTicks(OSSecondsToTicks(s));
}
inline void OSSleepMilliseconds(int64_t ms) {
    OSSleepTicks(OSMillisecondsToTicks(ms));
}
inline void OSSleepMicroseconds(int64_t us) {
    OSSleepTicks(OSMicrosecondsToTicks(us));
}

void OSInitThreadQueue(OSThreadQueue* queue);
// Blocks the calling thread on the queue until an OSWakeupThread of that queue. Called with the
// interrupt lock held it releases the lock while blocked and takes it back before returning.
void OSSleepThread(OSThreadQueue* queue);
// Makes every thread on the queue ready.
void OSWakeupThread(OSThreadQueue* queue);

// ---- Mutexes, conditions, semaphores -------------------------------------------------------------------

struct OSMutexLink {
    struct OSMutex* next;
    struct OSMutex* prev;
};

// A recursive mutex: the owner may lock it again and must unlock it as often. A lock or unlock that finds
// no other thread involved changes only `thread` and `count`; the scheduler is entered only to wait or
// to wake waiters.
struct OSMutex {
    OSThreadQueue queue;
    OSThread* thread;  // owner, null when free (changed atomically)
    int32_t count;     // lock count (the owner's alone)
    int32_t waiters;   // threads taking the mutex the slow way (host bookkeeping, changed atomically)
    OSMutexLink link;
};

void OSInitMutex(OSMutex* mutex);
void OSLockMutex(OSMutex* mutex);
void OSUnlockMutex(OSMutex* mutex);
// One attempt that does not block; true when the caller owns the mutex afterwards.
BOOL OSTryLockMutex(OSMutex* mutex);

struct OSCond {
    OSThreadQueue queue;
};
void OSInitCond(OSCond* cond);
// Releases the mutex fully, waits for a signal, then takes the mutex back with its former count.
void OSWaitCond(OSCond* cond, OSMutex* mutex);
// Wakes every waiter.
void OSSignalCond(OSCond* cond);

struct OSSemaphore {
    int32_t count;
    OSThreadQueue queue;
};
void OSInitSemaphore(OSSemaphore* sem, int32_t count);
// Each returns the count before the call. Wait blocks while the count is 0 or less; TryWait does not
// block and takes nothing then.
int32_t OSWaitSemaphore(OSSemaphore* sem);
int32_t OSTryWaitSemaphore(OSSemaphore* sem);
int32_t OSSignalSemaphore(OSSemaphore* sem);
int32_t OSGetSemaphoreCount(OSSemaphore* sem);

// ---- Message queues -------------------------------------------------------------------------------------

using OSMessage = void*;
enum : int32_t { OS_MESSAGE_NOBLOCK = 0, OS_MESSAGE_BLOCK = 1 };

struct OSMessageQueue {
    OSThreadQueue queueSend;
    OSThreadQueue queueReceive;
    OSMessage* msgArray;
    int32_t msgCount;
    int32_t firstIndex;
    int32_t usedCount;
};

void OSInitMessageQueue(OSMessageQueue* mq, OSMessage* msgArray, int32_t msgCount);
// Appends a message. When full: blocks with OS_MESSAGE_BLOCK, else returns false at once.
BOOL OSSendMessage(OSMessageQueue* mq, OSMessage msg, int32_t flags);
// Puts a message at the front (received next). Same blocking rule.
BOOL OSJamMessage(OSMessageQueue* mq, OSMessage msg, int32_t flags);
// Takes the front message (msg may be null). When empty: blocks with OS_MESSAGE_BLOCK, else false.
BOOL OSReceiveMessage(OSMessageQueue* mq, OSMessage* msg, int32_t flags);

// ---- Alarms -----------------------------------------------------------------------------------------------

struct OSContext;  // never filled on the host: handlers receive null
struct OSAlarm;
using OSAlarmHandler = void (*)(OSAlarm* alarm, OSContext* context);

// Handlers run on the clock's timer thread (or the thread that advances the virtual clock) with the
// interrupt lock held, as interrupt handlers; they must not block.
struct OSAlarm {
    OSAlarmHandler handler;
    uint32_t tag;
    OSTime fire;  // next expiry, in OSGetSystemTime ticks
    OSAlarm* prev;
    OSAlarm* next;
    OSTime period;  // 0: one-shot
    OSTime start;
    void* userData;
    uint32_t armed;  // non-zero while in the alarm list
};

void OSCreateAlarm(OSAlarm* alarm);
// One-shot: fires `tick` ticks from now (at once, on the next timer pass, when 0 or less).
void OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler);
// Periodic: first at `start` (an OSGetTime value; a start in the past means the next start + k·period
// not before now), then every `period` ticks.
void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler);
// Disarms the alarm; after it returns, its handler is not running and will not run.
void OSCancelAlarm(OSAlarm* alarm);
void OSSetAlarmUserData(OSAlarm* alarm, void* data);
void* OSGetAlarmUserData(const OSAlarm* alarm);
void OSSetAlarmTag(OSAlarm* alarm, uint32_t tag);
// Cancels every armed alarm with that tag (tag 0 matches nothing).
void OSCancelAlarms(uint32_t tag);

// ---- Interrupts
// ---------------------------------------------------------------------------------------------

// "Interrupts disabled" is one recursive host lock shared by every thread and by the emulated interrupt
// handlers (alarm handlers, the retrace callback, ...). Each returns whether interrupts were enabled
// for the calling thread before the call.
BOOL OSDisableInterrupts();
BOOL OSEnableInterrupts();
BOOL OSRestoreInterrupts(BOOL level);
// True when the calling thread holds the interrupt lock.
BOOL OSInterruptsDisabled();

// ---- Caches (no-ops on the host: memory is coherent) ------------------------------------------------

inline void DCFlushRange(void*, uint32_t) {}
inline void DCFlushRangeNoSync(void*, uint32_t) {}
inline void DCStoreRange(void*, uint32_t) {}
inline void DCStoreRangeNoSync(void*, uint32_t) {}
inline void DCInvalidateRange(void*, uint32_t) {}
inline void DCTouchRange(void*, uint32_t) {}
inline void DCZeroRange(void* addr, uint32_t nBytes) {
    __builtin_memset(addr, 0, nBytes);
}
inline void ICInvalidateRange(void*, uint32_t) {}
inline void ICFlashInvalidate() {}
inline void PPCSync() {}

// ---- Memory arenas
// ---------------------------------------------------------------------------------------------

// Host addresses of the two arenas (below 4 GiB so that 32-bit fields can hold them).
constexpr uintptr_t OS_MEM1_BASE = 0x10000000u;
constexpr uint32_t OS_MEM1_SIZE = 24u * 1024 * 1024;
constexpr uintptr_t OS_MEM2_BASE = 0x20000000u;
constexpr uint32_t OS_MEM2_SIZE = 64u * 1024 * 1024;

// The part of each arena not yet taken: [Lo, Hi). Start-up code takes from either end and moves the
// bound. Before OSInit all four read null.
void* OSGetMEM1ArenaLo();
void* OSGetMEM1ArenaHi();
void* OSGetMEM2ArenaLo();
void* OSGetMEM2ArenaHi();
void OSSetMEM1ArenaLo(void* addr);
void OSSetMEM1ArenaHi(void* addr);
void OSSetMEM2ArenaLo(void* addr);
void OSSetMEM2ArenaHi(void* addr);
// The MEM1 arena under its older names.
inline void* OSGetArenaLo() {
    return OSGetMEM1ArenaLo();
}
inline void* OSGetArenaHi() {
    return OSGetMEM1ArenaHi();
}
inline void OSSetArenaLo(void* addr) {
    OSSetMEM1ArenaLo(addr);
}
inline void OSSetArenaHi(void* addr) {
    OSSetMEM1ArenaHi(addr);
}

// Which arena holds the address: 1 (MEM1), 2 (MEM2) or 0 (neither, or not mapped).
int OSHostArenaOf(const void* addr);

// Physical addresses, as the console's audio and graphics hardware take them: on the host the physical
// address of a block is its host address, which lies below 4 GiB for everything in the arenas and the
// executable's globals. An address at or above 4 GiB is a fatal error (it cannot be handed to hardware).
uint32_t OSCachedToPhysical(const void* addr);
void* OSPhysicalToCached(uint32_t paddr);

// ---- Start-up
// ------------------------------------------------------------------------------------------------------

// Maps the arenas (once per process; later calls return the first result). On failure (the address
// range is taken, or mapping is refused) reports why through the diagnostics and returns false.
bool OSHostMapArenas();
// Starts the library: maps the arenas (a failure is fatal), resets the arena bounds to the whole of
// each arena, adopts the calling thread as the main thread and starts the clock (in the mode chosen
// with Clock_SetMode, virtual time by default). Calling it again resets the arena bounds only.
void OSInit();

// ---- Reset, power and exits
// --------------------------------------------------------------------------------------------

using OSResetCallback = void (*)();
using OSPowerCallback = void (*)();
// Both return the callback they replace. The reset callback runs when the reset button goes down, the
// power callback when the power button is pressed, as interrupt handlers (interrupt lock held).
OSResetCallback OSSetResetCallback(OSResetCallback callback);
OSPowerCallback OSSetPowerCallback(OSPowerCallback callback);
// True while the reset button is held.
BOOL OSGetResetButtonState();
// The code the program was restarted with (OSRestart's argument), 0 after a cold start.
uint32_t OSGetResetCode();

// The host (window, input scripts) and tests press the buttons here.
void OSHostSetResetButton(bool down);
void OSHostPressPowerButton();
// The reset code this run reports (the launcher passes on the code of a restart).
void OSHostSetResetCode(uint32_t code);

enum class OSExitKind { Restart, Reboot, Shutdown, ReturnToMenu, Halt };
// The launcher's hook for the system's exits: a restart re-executes the program; a halt keeps a window
// open until it is closed and ends a headless run with a failure status; the others end it.
// A hook that returns makes the exit function return too (tests use this). Without a hook an exit
// reports itself on standard error and ends the program with status 0.
using OSExitHook = void (*)(OSExitKind kind, uint32_t resetCode);
void OSHostSetExitHook(OSExitHook hook);

void OSRestart(uint32_t resetCode);
void OSRebootSystem();
void OSShutdownSystem();
void OSReturnToMenu();
// The system stops for good, as the console does on an error it cannot go on from once its own error
// screen is up (until it is switched off): the interrupts are turned off and stay off, so no retrace,
// alarm or completion runs again and every other platform thread stops at its next wait; then the exit
// hook gets OSExitKind::Halt. A hook that returns (tests) makes this return with the interrupts as they
// were; without a hook the program ends at once with status 3.
void OSHostHaltSystem();

// ---- Reports
// ------------------------------------------------------------------------------------------------------------

// Writes the message to standard error as it stands (the caller's newlines are kept).
void OSReport(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void OSVReport(const char* fmt, va_list args);
// Writes "file:line: message" to standard error and aborts.
[[noreturn]] void OSPanic(const char* file, int line, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
#define OSHalt(msg) OSPanic(__FILE__, __LINE__, "%s", msg)
