// The clock: real or virtual time, the timer thread that fires alarms and retraces, and the advances of
// virtual time.
#include "platform/host/Clock.h"

#include <pthread.h>
#include <time.h>

#include <climits>
#include <cstring>

#include "platform/base/Diag.h"
#include "platform/os/OSKernel.h"

using namespace oskernel;

// 3 April 2008 is day 3,015 after 1 January 2000; 13:07:00 is 47,220 seconds into it.
const OSTime kClockVirtualStartDate = (3015LL * 86400 + 47220) * OS_TIMER_CLOCK;

namespace {

int64_t HostMonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Ticks are 4,000 / 243 ns.
int64_t NsToTicks(int64_t ns) {
    return static_cast<int64_t>(static_cast<__int128>(ns) * 243 / 4000);
}
int64_t TicksToNs(int64_t t) {
    return static_cast<int64_t>(static_cast<__int128>(t) * 4000 / 243);
}

// Seconds from 1 January 2000 (local time) to the host's local time now, in ticks.
OSTime HostCalendarNow() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t secs = ts.tv_sec;
    tm local;
    localtime_r(&secs, &local);
    OSCalendarTime ct{};
    ct.sec = local.tm_sec;
    ct.min = local.tm_min;
    ct.hour = local.tm_hour;
    ct.mday = local.tm_mday;
    ct.mon = local.tm_mon;
    ct.year = local.tm_year + 1900;
    ct.msec = static_cast<int32_t>(ts.tv_nsec / 1000000);
    ct.usec = static_cast<int32_t>(ts.tv_nsec / 1000 % 1000);
    return OSCalendarTimeToTicks(&ct);
}

// Clock_Now with the kernel lock held.
OSTime NowLocked() {
    Kernel& k = K();
    if (k.mode == ClockMode::Virtual) return k.virtualNow.load();
    return k.realBaseTicks + NsToTicks(HostMonotonicNs() - k.realStartNs);
}

// The next event: the earliest armed alarm or the next field boundary, whichever comes first (an alarm
// due at a boundary fires before the retrace).
OSTime NextEvent(bool* isAlarm) {
    Kernel& k = K();
    OSTime field = k.lastBoundary + k.fieldPeriod;
    if (k.alarmHead && k.alarmHead->fire <= field) {
        *isAlarm = true;
        return k.alarmHead->fire;
    }
    *isAlarm = false;
    return field;
}

// Fires the next event. Called with the interrupt lock held by this thread and the kernel lock held;
// returns with both held.
void FireNext(std::unique_lock<std::mutex>& lk) {
    Kernel& k = K();
    bool isAlarm;
    NextEvent(&isAlarm);
    if (isAlarm) {
        OSAlarm* a = k.alarmHead;
        RemoveAlarm(a);
        OSAlarmHandler handler = a->handler;
        if (a->period > 0) {
            a->fire += a->period;
            InsertAlarm(a);
        }
        lk.unlock();
        if (handler) handler(a, nullptr);
        lk.lock();
        return;
    }
    k.lastBoundary += k.fieldPeriod;
    // In real time a timer thread that woke late finds several boundaries passed. The display raises
    // one retrace interrupt for them, as the console's does when its interrupt was held off: the
    // boundaries missed are skipped, so the fields after a stall are not hurried through back to back.
    if (k.mode == ClockMode::Real) {
        const OSTime now = NowLocked();
        if (now >= k.lastBoundary + k.fieldPeriod) {
            const OSTime missed = (now - k.lastBoundary) / k.fieldPeriod;
            k.lastBoundary += missed * k.fieldPeriod;
            k.skippedRetraces += static_cast<uint64_t>(missed);
        }
    }
    uint32_t count = k.retraceCount.load() + 1;
    k.retraceCount.store(count);
    RetraceHookSlot hooks[kMaxRetraceHooks];
    int n = k.hookCount;
    for (int i = 0; i < n; ++i) hooks[i] = k.hooks[i];
    lk.unlock();
    for (int i = 0; i < n; ++i) hooks[i].hook(count, hooks[i].ctx);
    lk.lock();
    WakeAll(&k.retraceQueue);
    ++k.notifySeq;
    WakeAll(&k.notifyQueue);
}

// Takes the right to advance virtual time (lock held); waiting for it is a platform wait. Refused to
// an alarm handler or retrace hook that tries to advance the clock that is firing it.
bool AcquireAdvance(std::unique_lock<std::mutex>& lk, const char* who) {
    OSThread* self = Current();
    if (K().advancing && K().advancer == self) {
        Diag_Printf(
            "%s: called while this thread advances the clock (from an alarm handler or retrace hook); "
            "ignored",
            who);
        return false;
    }
    while (K().advancing) Block(&K().advanceQueue, lk, false);
    K().advancing = true;
    K().advancer = self;
    return true;
}

void ReleaseAdvance() {
    K().advancing = false;
    K().advancer = nullptr;
    WakeAll(&K().advanceQueue);
    K().timerCv.notify_all();
}

// Advances virtual time to `target`, firing every event up to it in order. Before each event (and before
// the clock takes its last step to `target`) the other platform threads run until they wait and held host
// work ends: time never moves while a platform thread is still working or ready to, so what that thread
// reads of the clock does not depend on how fast the host runs it. (A retrace wait on one thread while
// another works, such as a loading notice drawn beside the loader, would otherwise jump the clock under
// the worker.) While an advancer that is not a platform thread fires an event, it holds the run token, so
// that the threads the event wakes take their turns by priority and not by which was woken first. Lock
// held, advance right held.
void AdvanceLocked(OSTime target, std::unique_lock<std::mutex>& lk) {
    Kernel& k = K();
    bool ownIrq = !IrqHeld();
    for (;;) {
        Settle(lk);
        if (ownIrq) {
            lk.unlock();
            IrqLock();
            lk.lock();
        }
        bool isAlarm;
        OSTime e = NextEvent(&isAlarm);
        bool fire = e <= target;
        if (fire) {
            if (e > k.virtualNow.load()) k.virtualNow.store(e);
            const bool timerHolds = k.mode == ClockMode::Virtual && k.token == nullptr;
            if (timerHolds) k.token = TimerTokenHolder();
            FireNext(lk);
            if (timerHolds) PassToken(TimerTokenHolder());
        }
        if (ownIrq) {
            lk.unlock();
            IrqUnlock();
            lk.lock();
        }
        if (!fire) break;
    }
    if (target > k.virtualNow.load()) k.virtualNow.store(target);
}

bool JumpReady() {
    Kernel& k = K();
    return k.mode == ClockMode::Virtual && !k.advancing && k.counted > 0 && k.running == 0 && k.holds == 0;
}

// The timer thread: in real time it sleeps until the next event and fires what is due; in virtual time
// it waits until every platform thread waits and then jumps to the next alarm (or retrace, when hooks
// are installed).
void* TimerMain(void*) {
    Kernel& k = K();
    std::unique_lock<std::mutex> lk(k.m);
    for (;;) {
        if (k.mode == ClockMode::Real) {
            bool isAlarm;
            OSTime e = NextEvent(&isAlarm);
            OSTime now = NowLocked();
            if (e > now) {
                int64_t waitNs = TicksToNs(e - now);
                k.timerCv.wait_for(lk, std::chrono::nanoseconds(waitNs));
                continue;
            }
            lk.unlock();
            IrqLock();
            lk.lock();
            if (k.mode == ClockMode::Real && NextEvent(&isAlarm) <= NowLocked()) FireNext(lk);
            lk.unlock();
            IrqUnlock();
            lk.lock();
            continue;
        }
        if (!JumpReady()) {
            k.timerCv.wait(lk);
            continue;
        }
        OSTime target;
        if (k.alarmHead && (k.hookCount == 0 || k.alarmHead->fire <= k.lastBoundary + k.fieldPeriod)) {
            target = k.alarmHead->fire;
        } else if (k.hookCount > 0) {
            target = k.lastBoundary + k.fieldPeriod;
        } else {
            if (!k.reportedStall) {
                k.reportedStall = true;
                Diag_Printf("clock: every platform thread is waiting and no alarm is pending");
            }
            k.timerCv.wait(lk);
            continue;
        }
        k.reportedStall = false;
        AcquireAdvance(lk, "clock");
        if (target < k.virtualNow.load()) target = k.virtualNow.load();
        AdvanceLocked(target, lk);
        ReleaseAdvance();
    }
    return nullptr;
}

void StartLocked() {
    Kernel& k = K();
    if (k.started) return;
    k.started = true;
    k.realStartNs = HostMonotonicNs();
    k.realBaseTicks = 0;
    k.virtualNow.store(0);
    k.calendarBase.store(k.mode == ClockMode::Virtual ? kClockVirtualStartDate : HostCalendarNow());
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 2u * 1024 * 1024);
    pthread_t pth;
    int rc = pthread_create(&pth, &attr, TimerMain, nullptr);
    pthread_attr_destroy(&attr);
    if (rc != 0) OSPanic(__FILE__, __LINE__, "clock: cannot start the timer thread (%s)\n", strerror(rc));
}

}  // namespace

namespace oskernel {
void EnsureClockStarted() {
    std::lock_guard<std::mutex> lk(K().m);
    StartLocked();
}
void NotifyTimer() {
    K().timerCv.notify_all();
}
}  // namespace oskernel

void Clock_SetMode(ClockMode mode) {
    Kernel& k = K();
    std::lock_guard<std::mutex> lk(k.m);
    if (k.mode == mode) return;
    if (k.started) {
        // Switch without a jump: the time base goes on from where it stands.
        OSTime now = NowLocked();
        if (mode == ClockMode::Real) {
            k.realBaseTicks = now;
            k.realStartNs = HostMonotonicNs();
        } else {
            k.virtualNow.store(now);
        }
    }
    k.mode = mode;
    if (mode == ClockMode::Real) DropTokens();
    k.timerCv.notify_all();
}

ClockMode Clock_GetMode() {
    std::lock_guard<std::mutex> lk(K().m);
    return K().mode;
}

void Clock_Start() {
    EnsureClockStarted();
}

OSTime Clock_Now() {
    Kernel& k = K();
    std::lock_guard<std::mutex> lk(k.m);
    return NowLocked();
}

OSTime Clock_CalendarBase() {
    return K().calendarBase.load();
}

OSTime OSGetSystemTime() {
    return Clock_Now();
}
OSTime OSGetTime() {
    return Clock_CalendarBase() + Clock_Now();
}
OSTick OSGetTick() {
    return static_cast<OSTick>(static_cast<uint64_t>(OSGetTime()));
}

void Clock_Set(OSTime t) {
    Kernel& k = K();
    std::unique_lock<std::mutex> lk(k.m);
    StartLocked();
    if (k.mode != ClockMode::Virtual) {
        Diag_Printf("Clock_Set: the clock runs in real time; ignored");
        return;
    }
    if (!AcquireAdvance(lk, "Clock_Set")) return;
    if (t > k.virtualNow.load()) AdvanceLocked(t, lk);
    ReleaseAdvance();
}

void Clock_Step(OSTime dt) {
    if (dt < 0) return;
    Kernel& k = K();
    OSTime target;
    {
        std::lock_guard<std::mutex> lk(k.m);
        StartLocked();
        target = NowLocked();
    }
    target = dt > INT64_MAX - target ? INT64_MAX : target + dt;
    std::unique_lock<std::mutex> lk(k.m);
    if (k.mode != ClockMode::Virtual) {
        Diag_Printf("Clock_Step: the clock runs in real time; ignored");
        return;
    }
    if (!AcquireAdvance(lk, "Clock_Step")) return;
    AdvanceLocked(std::max(target, k.virtualNow.load()), lk);
    ReleaseAdvance();
}

void Clock_SetFieldRate(int hz) {
    if (hz != 50 && hz != 60) {
        Diag_Printf("Clock_SetFieldRate: %d Hz refused (50 or 60)", hz);
        return;
    }
    std::lock_guard<std::mutex> lk(K().m);
    K().fieldPeriod = hz == 50 ? kClockFieldPeriod50Hz : kClockFieldPeriod60Hz;
    K().timerCv.notify_all();
}

OSTime Clock_FieldPeriod() {
    std::lock_guard<std::mutex> lk(K().m);
    return K().fieldPeriod;
}

uint32_t Clock_RetraceCount() {
    return K().retraceCount.load();
}

uint64_t Clock_SkippedRetraces() {
    std::lock_guard<std::mutex> lk(K().m);
    return K().skippedRetraces;
}

int Clock_AddRetraceHook(ClockRetraceHook hook, void* ctx) {
    if (!hook) return 0;
    EnsureClockStarted();
    bool irq = OSDisableInterrupts();
    int id = 0;
    {
        std::lock_guard<std::mutex> lk(K().m);
        Kernel& k = K();
        if (k.hookCount < kMaxRetraceHooks) {
            id = k.nextHookId++;
            k.hooks[k.hookCount++] = RetraceHookSlot{hook, ctx, id};
            k.timerCv.notify_all();
        }
    }
    OSRestoreInterrupts(irq);
    if (id == 0) Diag_Printf("Clock_AddRetraceHook: all %d hooks are taken", kMaxRetraceHooks);
    return id;
}

void Clock_RemoveRetraceHook(int handle) {
    bool irq = OSDisableInterrupts();
    {
        std::lock_guard<std::mutex> lk(K().m);
        Kernel& k = K();
        for (int i = 0; i < k.hookCount; ++i) {
            if (k.hooks[i].id != handle) continue;
            for (int j = i + 1; j < k.hookCount; ++j) k.hooks[j - 1] = k.hooks[j];
            k.hooks[--k.hookCount] = RetraceHookSlot{};
            break;
        }
    }
    OSRestoreInterrupts(irq);
}

void Clock_WaitForRetrace() {
    Kernel& k = K();
    std::unique_lock<std::mutex> lk(k.m);
    StartLocked();
    if (k.mode == ClockMode::Virtual) {
        if (!AcquireAdvance(lk, "Clock_WaitForRetrace")) return;
        AdvanceLocked(k.lastBoundary + k.fieldPeriod, lk);
        ReleaseAdvance();
        return;
    }
    uint32_t count = k.retraceCount.load();
    while (k.retraceCount.load() == count && k.mode == ClockMode::Real) Block(&k.retraceQueue, lk);
}

void Clock_WaitUntil(bool (*cond)(void* ctx), void* ctx) {
    if (!cond) return;
    Kernel& k = K();
    std::unique_lock<std::mutex> lk(k.m);
    StartLocked();
    if (k.mode == ClockMode::Virtual) {
        if (!AcquireAdvance(lk, "Clock_WaitUntil")) return;
        for (;;) {
            // Let the other threads finish what they are doing: they may set the condition themselves.
            Settle(lk);
            lk.unlock();
            bool ok = cond(ctx);
            lk.lock();
            if (ok) break;
            AdvanceLocked(k.lastBoundary + k.fieldPeriod, lk);
        }
        ReleaseAdvance();
        return;
    }
    for (;;) {
        uint64_t seq = k.notifySeq;
        lk.unlock();
        bool ok = cond(ctx);
        lk.lock();
        if (ok) return;
        if (seq == k.notifySeq) Block(&k.notifyQueue, lk);
    }
}

void Clock_Settle() {
    Kernel& k = K();
    std::unique_lock<std::mutex> lk(k.m);
    if (!k.started || k.mode != ClockMode::Virtual) return;
    // An alarm handler or retrace hook runs inside an advance, which settles after it anyway.
    if (k.advancing && k.advancer == Current()) return;
    // Holding the right to advance keeps the timer thread from moving the clock once every thread waits.
    if (!AcquireAdvance(lk, "Clock_Settle")) return;
    Settle(lk);
    ReleaseAdvance();
}

void Clock_Notify() {
    std::lock_guard<std::mutex> lk(K().m);
    ++K().notifySeq;
    WakeAll(&K().notifyQueue);
}

void Clock_Hold() {
    std::lock_guard<std::mutex> lk(K().m);
    ++K().holds;
}

void Clock_Release() {
    std::lock_guard<std::mutex> lk(K().m);
    Kernel& k = K();
    if (k.holds <= 0) {
        Diag_Printf("Clock_Release: the clock is not held");
        return;
    }
    if (--k.holds == 0) {
        WakeAll(&k.settleQueue);
        k.timerCv.notify_all();
    }
}
