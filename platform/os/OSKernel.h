// The host scheduler shared by the OS library and the clock (private to platform/os and platform/host).
//
// One kernel mutex guards every thread state, wait queue, the alarm list and the clock's state. A thread
// blocks by putting itself on an OSThreadQueue and waiting on its own condition variable; the thread that
// wakes it marks it runnable, so the count of running platform threads is always exact and the virtual
// clock can tell when every platform thread is waiting.
//
// Lock order: the interrupt lock before the kernel mutex. Blocking releases the interrupt lock and takes
// it back afterwards.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "platform/host/Clock.h"
#include "platform/os/OS.h"

struct OSHostThread {
    std::condition_variable cv;
    OSThreadQueue suspendQueue{};
    bool woken = false;
    bool counted = false;  // a platform thread: counts for the virtual clock
    bool blocked = false;  // counted and in a platform wait
    bool cancel = false;   // cancellation requested
    bool adopted = false;  // a host thread the library did not create
    bool started = false;  // its host thread exists
};

namespace oskernel {

constexpr int kMaxRetraceHooks = 16;

struct RetraceHookSlot {
    ClockRetraceHook hook = nullptr;
    void* ctx = nullptr;
    int id = 0;
};

struct Kernel {
    std::mutex m;
    std::condition_variable timerCv;  // the timer thread's wake-up

    std::unordered_set<const OSThread*> liveThreads;  // created and not yet ended
    int counted = 0;                                  // platform threads
    int running = 0;                                  // platform threads not in a platform wait
    int holds = 0;                                    // Clock_Hold count
    bool advancing = false;
    OSThread* advancer = nullptr;  // the thread advancing virtual time
    OSThreadQueue advanceQueue{};
    OSThreadQueue settleQueue{};
    OSThreadQueue retraceQueue{};
    OSThreadQueue notifyQueue{};
    uint64_t notifySeq = 0;

    OSAlarm* alarmHead = nullptr;  // armed alarms by expiry (ties in arming order)

    // Clock.
    bool started = false;
    ClockMode mode = ClockMode::Virtual;
    std::atomic<int64_t> virtualNow{0};
    int64_t realBaseTicks = 0;  // Clock_Now at the moment realStartNs was taken
    int64_t realStartNs = 0;    // host monotonic time then
    std::atomic<int64_t> calendarBase{0};
    OSTime fieldPeriod = kClockFieldPeriod50Hz;
    OSTime lastBoundary = 0;
    uint64_t skippedRetraces = 0;  // real time: field boundaries passed while the timer thread was late
    std::atomic<uint32_t> retraceCount{0};
    RetraceHookSlot hooks[kMaxRetraceHooks];
    int hookCount = 0;
    int nextHookId = 1;
    bool reportedStall = false;
};

// The kernel (never destroyed, so that threads still running at exit find it intact).
Kernel& K();

// The calling thread's record, adopting a host thread on first use. Needs no lock.
OSThread* Current();
// Makes the calling thread a platform thread (OSInit's caller).
void CountCurrentThread();

// Blocks the calling thread on the queue until woken (lock held on entry and on return). With
// allowCancel, a pending cancellation ends the thread here.
void Block(OSThreadQueue* queue, std::unique_lock<std::mutex>& lk, bool allowCancel = true);
// Makes every thread on the queue runnable (lock held).
void WakeAll(OSThreadQueue* queue);
// Waits until no platform thread other than the caller runs and no host work holds the clock.
void Settle(std::unique_lock<std::mutex>& lk);

// The interrupt lock without the OS call's bookkeeping.
bool IrqHeld();
void IrqLock();
void IrqUnlock();

// Alarm list (lock held).
void InsertAlarm(OSAlarm* alarm);
bool RemoveAlarm(OSAlarm* alarm);

// Clock internals used by the OS library.
void EnsureClockStarted();
void NotifyTimer();

}  // namespace oskernel
