// The host scheduler shared by the OS library and the clock (private to platform/os and platform/host).
//
// One kernel mutex guards every thread state, wait queue, the alarm list and the clock's state. A thread
// blocks by putting itself on an OSThreadQueue and waiting on its own condition variable; the thread that
// wakes it marks it runnable, so the count of running platform threads is always exact and the virtual
// clock can tell when every platform thread is waiting. In virtual time a counted thread that leaves a
// wait is ready and runs only once it holds the run token (see platform/host/Clock.h).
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
#include <vector>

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
    bool ready = false;    // virtual time: waiting for the run token
    uint64_t readySeq = 0; // when it became ready (ties between equal priorities go first come, first served)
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

    // Virtual time runs one platform thread at a time, as the single-core console does: the thread that
    // holds the run token runs; the others that are not in a platform wait are ready and wait for it.
    OSThread* token = nullptr;
    std::vector<OSThread*> ready;  // in the order they became ready
    uint64_t readySeq = 0;
};

// The holder of the run token while the timer thread fires events (no platform thread runs then).
OSThread* TimerTokenHolder();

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
// The run token (virtual time; lock held). PassToken gives up the caller's token (or the timer's) to the
// ready thread of highest priority (lowest number; equal priorities in the order they became ready).
void PassToken(OSThread* holder);
// Makes a counted thread that leaves a wait (or starts) ready for the token; it gets it at once when
// nobody holds it.
void MakeReady(OSThread* t);
// Waits until the calling thread holds the token (it must be ready, or is made ready).
void TakeToken(OSThread* self, std::unique_lock<std::mutex>& lk);
// Called by a platform thread at the end of a call that may have woken others: when a ready thread has
// a higher priority than the caller's, the caller hands it the token and waits for its turn again.
// Nothing happens while the caller holds the interrupt lock (it does at the next OSRestoreInterrupts).
void Reschedule();
void RescheduleLocked(std::unique_lock<std::mutex>& lk);
// Virtual time left: every thread waiting for the token goes on without it.
void DropTokens();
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
