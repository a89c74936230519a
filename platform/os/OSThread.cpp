// Threads and the host scheduler under them: thread queues, blocking, the running count the virtual
// clock watches, and the interrupt lock.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstring>

#include "platform/base/Diag.h"
#include "platform/host/ThreadJitter.h"
#include "platform/os/OSKernel.h"

namespace oskernel {

Kernel& K() {
    static Kernel* k = new Kernel;  // never destroyed: detached threads may still use it at exit
    return *k;
}

namespace {

std::mutex& IrqMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
thread_local int tIrqDepth = 0;  // 1 while this thread holds the interrupt lock

thread_local OSThread* tCurrent = nullptr;

// A host thread the library did not create gets a record of its own, freed when the thread ends.
struct Adopted {
    OSThread thread{};
    OSHostThread host;
};

void MarkBlocked(OSHostThread* h);
void Unready(OSThread* t);

struct AdoptedHolder {
    Adopted* rec = nullptr;
    ~AdoptedHolder() {
        if (!rec) return;
        {
            std::lock_guard<std::mutex> lk(K().m);
            OSHostThread* h = &rec->host;
            if (h->counted) {
                if (!h->blocked) MarkBlocked(h);
                if (h->ready) Unready(&rec->thread);
                PassToken(&rec->thread);
                h->counted = false;
                h->blocked = false;
                --K().counted;
            }
            rec->thread.host = nullptr;
            rec->thread.state = OS_THREAD_STATE_EXITED;
        }
        if (tCurrent == &rec->thread) tCurrent = nullptr;
        delete rec;
    }
};
thread_local AdoptedHolder tAdopted;

// When the last running platform thread waits, settling advancers and the timer must look again. In
// virtual time the timer can jump the clock only while nobody advances it, and the advancer wakes it
// when it is done (ReleaseAdvance): while one advances, waking the timer would only see it wait again.
void AllIdle() {
    WakeAll(&K().settleQueue);
    if (!(K().mode == ClockMode::Virtual && K().advancing)) K().timerCv.notify_all();
}

void MarkBlocked(OSHostThread* h) {
    if (!h->counted || h->blocked) return;
    h->blocked = true;
    if (--K().running == 0) AllIdle();
}

void MarkRunning(OSHostThread* h) {
    if (!h->counted || !h->blocked) return;
    h->blocked = false;
    ++K().running;
}

// ---- The run token -------------------------------------------------------------------------------------
//
// In virtual time only the holder of the run token runs among the platform threads, so which of two
// threads gets somewhere first never depends on the host. The token passes when its holder waits, yields
// or ends, and at once when the holder wakes a thread of higher priority (a lower number). A thread woken
// by someone else (an alarm the timer fires, a host thread finishing work) is ready and runs when the
// holder gives the token up. Host threads (file and disc readers, the raster pool, the sound device) never
// take it.

bool TokenMode(const OSThread* t) {
    return K().mode == ClockMode::Virtual && t && t->host && t->host->counted;
}

OSThread* BestReady() {
    OSThread* best = nullptr;
    for (OSThread* t : K().ready) {
        if (!best || t->priority < best->priority ||
            (t->priority == best->priority && t->host->readySeq < best->host->readySeq))
            best = t;
    }
    return best;
}

void Unready(OSThread* t) {
    auto& r = K().ready;
    r.erase(std::remove(r.begin(), r.end(), t), r.end());
    t->host->ready = false;
}

void GiveTo(OSThread* t) {
    Unready(t);
    K().token = t;
    t->host->cv.notify_one();
}

void Enqueue(OSThreadQueue* q, OSThread* t) {
    t->queue = q;
    t->link.next = nullptr;
    t->link.prev = q->tail;
    if (q->tail)
        q->tail->link.next = t;
    else
        q->head = t;
    q->tail = t;
}

void Dequeue(OSThreadQueue* q, OSThread* t) {
    if (t->link.prev)
        t->link.prev->link.next = t->link.next;
    else
        q->head = t->link.next;
    if (t->link.next)
        t->link.next->link.prev = t->link.prev;
    else
        q->tail = t->link.prev;
    t->link.next = t->link.prev = nullptr;
    t->queue = nullptr;
}

// Waits on the queue (lock held); no cancellation or interrupt-lock handling.
void WaitOn(OSThreadQueue* q, OSThread* t, std::unique_lock<std::mutex>& lk) {
    OSHostThread* h = t->host;
    // Counted as blocked before joining the queue: the last thread to block wakes the settle queue, and
    // a thread settling there must not wake itself (it would loop without ever waiting, holding the
    // kernel lock that a clock holder needs to release the clock).
    MarkBlocked(h);
    Enqueue(q, t);
    t->state = OS_THREAD_STATE_WAITING;
    h->woken = false;
    PassToken(t);
    while (!h->woken) h->cv.wait(lk);
    TakeToken(t, lk);
    t->state = OS_THREAD_STATE_RUNNING;
}

[[noreturn]] void ExitCurrent(std::unique_lock<std::mutex>& lk, void* val);

}  // namespace

OSThread* TimerTokenHolder() {
    static OSThread* holder = new OSThread{};
    return holder;
}

void PassToken(OSThread* holder) {
    Kernel& k = K();
    if (!holder || k.token != holder) return;
    k.token = nullptr;
    if (OSThread* next = BestReady()) GiveTo(next);
}

void MakeReady(OSThread* t) {
    if (!TokenMode(t) || t->host->ready || K().token == t) return;
    t->host->ready = true;
    t->host->readySeq = ++K().readySeq;
    K().ready.push_back(t);
    if (!K().token) GiveTo(t);
}

void TakeToken(OSThread* self, std::unique_lock<std::mutex>& lk) {
    if (!TokenMode(self) || K().token == self) return;
    MakeReady(self);
    while (K().token != self) {
        if (K().mode != ClockMode::Virtual || !self->host->counted) {
            if (self->host->ready) Unready(self);
            return;
        }
        self->host->cv.wait(lk);
    }
}

void Reschedule() {
    if (IrqHeld()) return;
    std::unique_lock<std::mutex> lk(K().m);
    RescheduleLocked(lk);
}

void RescheduleLocked(std::unique_lock<std::mutex>& lk) {
    if (IrqHeld()) return;
    OSThread* self = Current();
    if (K().token != self) return;
    OSThread* best = BestReady();
    if (!best || best->priority >= self->priority) return;
    PassToken(self);
    TakeToken(self, lk);
}

void DropTokens() {
    Kernel& k = K();
    k.token = nullptr;
    for (OSThread* t : k.ready) {
        t->host->ready = false;
        t->host->cv.notify_one();
    }
    k.ready.clear();
}

OSThread* Current() {
    if (tCurrent) return tCurrent;
    Adopted* a = new Adopted;
    a->thread.state = OS_THREAD_STATE_RUNNING;
    a->thread.priority = a->thread.base = 16;
    a->thread.host = &a->host;
    a->host.adopted = true;
    a->host.started = true;
    tAdopted.rec = a;
    tCurrent = &a->thread;
    return tCurrent;
}

void CountCurrentThread() {
    OSThread* t = Current();
    std::unique_lock<std::mutex> lk(K().m);
    OSHostThread* h = t->host;
    if (h->counted) return;
    h->counted = true;
    h->blocked = false;
    ++K().counted;
    ++K().running;
    TakeToken(t, lk);
}

void Block(OSThreadQueue* queue, std::unique_lock<std::mutex>& lk, bool allowCancel) {
    OSThread* t = Current();
    OSHostThread* h = t->host;
    if (allowCancel && h->cancel) ExitCurrent(lk, nullptr);
    bool hadIrq = IrqHeld();
    if (hadIrq) IrqUnlock();
    WaitOn(queue, t, lk);
    // The timing test hook: a woken thread may take up its work late.
    if (Jitter_Enabled()) {
        lk.unlock();
        Jitter_Pause();
        lk.lock();
    }
    // A thread suspended by another stops here until resumed.
    while (t->suspend > 0 && !(allowCancel && h->cancel)) WaitOn(&h->suspendQueue, t, lk);
    if (allowCancel && h->cancel) ExitCurrent(lk, nullptr);
    if (hadIrq) {
        lk.unlock();
        IrqLock();
        lk.lock();
    }
}

void WakeAll(OSThreadQueue* queue) {
    while (OSThread* t = queue->head) {
        Dequeue(queue, t);
        OSHostThread* h = t->host;
        if (!h) continue;
        t->state = OS_THREAD_STATE_READY;
        h->woken = true;
        MarkRunning(h);
        MakeReady(t);
        // In virtual time a woken thread runs only with the run token: when another holds it, waking
        // the thread now would only see it wait again (a host context switch each way); GiveTo wakes
        // it when its turn comes.
        if (!TokenMode(t) || K().token == t) h->cv.notify_one();
    }
}

void Settle(std::unique_lock<std::mutex>& lk) {
    OSThread* self = Current();
    for (;;) {
        OSHostThread* h = self->host;
        int others = K().running - ((h->counted && !h->blocked) ? 1 : 0);
        if (others <= 0 && K().holds == 0) return;
        Block(&K().settleQueue, lk, false);
    }
}

bool IrqHeld() {
    return tIrqDepth > 0;
}
void IrqLock() {
    if (tIrqDepth++ == 0) IrqMutex().lock();
}
void IrqUnlock() {
    if (tIrqDepth > 0 && --tIrqDepth == 0) IrqMutex().unlock();
}

namespace {

constexpr size_t kMinHostStack = 2u * 1024 * 1024;

// Ends the thread: records its value, wakes joiners and detaches the record from the host thread.
void Finish(OSThread* t, void* val) {
    OSHostThread* h;
    {
        std::lock_guard<std::mutex> lk(K().m);
        h = t->host;
        t->val = val;
        t->state = (t->attr & OS_THREAD_ATTR_DETACH) ? OS_THREAD_STATE_EXITED : OS_THREAD_STATE_MORIBUND;
        if (h && h->counted) {
            if (!h->blocked) MarkBlocked(h);
            if (h->ready) Unready(t);
            PassToken(t);
            h->counted = false;
            h->blocked = false;
            --K().counted;
            AllIdle();
        }
        t->host = nullptr;
        K().liveThreads.erase(t);
        WakeAll(&t->queueJoin);
    }
    while (IrqHeld()) IrqUnlock();
    tCurrent = nullptr;
    delete h;
}

// Runs the thread's teardown however the thread ends: by returning, by OSExitThread or by a cancel
// (both end the host thread with pthread_exit, which unwinds the stack).
struct ThreadScope {
    OSThread* t;
    void* val = nullptr;
    ~ThreadScope() { Finish(t, val); }
};
thread_local ThreadScope* tScope = nullptr;

void* HostThreadMain(void* arg) {
    OSThread* t = static_cast<OSThread*>(arg);
    ThreadScope scope{t};
    tScope = &scope;
    tCurrent = t;
    OSThreadStartFunction func;
    void* param;
    {
        std::unique_lock<std::mutex> lk(K().m);
        TakeToken(t, lk);
        t->state = OS_THREAD_STATE_RUNNING;
        if (t->host->cancel) ExitCurrent(lk, nullptr);
        func = t->func;
        param = t->param;
    }
    scope.val = func(param);
    tScope = nullptr;
    return nullptr;
}

void ExitCurrent(std::unique_lock<std::mutex>& lk, void* val) {
    OSThread* t = Current();
    if (tScope) tScope->val = val;
    if (lk.owns_lock()) lk.unlock();
    if (t->host && t->host->adopted) {
        Diag_Printf("OSExitThread: a thread the library did not create ends here");
    }
    pthread_exit(nullptr);
}

bool StartHost(OSThread* t) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    size_t want = kMinHostStack;
    pthread_attr_setstacksize(&attr, want);
    pthread_t pth;
    int rc = pthread_create(&pth, &attr, HostThreadMain, t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        Diag_Printf("OSResumeThread: cannot start a host thread (%s)", strerror(rc));
        return false;
    }
    return true;
}

bool Terminated(const OSThread* t) {
    return t->state == OS_THREAD_STATE_MORIBUND || t->state == OS_THREAD_STATE_EXITED;
}

}  // namespace
}  // namespace oskernel

using namespace oskernel;

BOOL OSCreateThread(OSThread* thread, OSThreadStartFunction func, void* param, void* stack,
                    uint32_t stackSize, int32_t priority, uint16_t attr) {
    if (!thread || !func || priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX) return FALSE;
    std::lock_guard<std::mutex> lk(K().m);
    if (K().liveThreads.count(thread)) {
        Diag_Printf("OSCreateThread: the thread record is in use by a live thread");
        return FALSE;
    }
    std::memset(thread, 0, sizeof *thread);
    thread->state = OS_THREAD_STATE_READY;
    thread->attr = attr & OS_THREAD_ATTR_DETACH;
    thread->suspend = 1;
    thread->priority = thread->base = priority;
    thread->stackBase = static_cast<uint8_t*>(stack);
    thread->stackEnd = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(stack) - stackSize);
    thread->func = func;
    thread->param = param;
    thread->host = new OSHostThread;
    K().liveThreads.insert(thread);
    return TRUE;
}

namespace {
// Sets *started when the thread's host thread starts here (its first resume).
int32_t ResumeLocked(OSThread* thread, bool* started) {
    int32_t prev = thread->suspend;
    OSHostThread* h = thread->host;
    if (!h || Terminated(thread)) return prev;
    if (thread->suspend > 0) --thread->suspend;
    if (thread->suspend > 0) return prev;
    if (!h->started) {
        *started = true;
        h->started = true;
        h->counted = true;
        h->blocked = false;
        ++K().counted;
        ++K().running;
        MakeReady(thread);
        if (!StartHost(thread)) {
            if (h->ready) Unready(thread);
            PassToken(thread);
            h->counted = false;
            --K().counted;
            if (--K().running == 0) AllIdle();
            thread->state =
                (thread->attr & OS_THREAD_ATTR_DETACH) ? OS_THREAD_STATE_EXITED : OS_THREAD_STATE_MORIBUND;
            thread->host = nullptr;
            K().liveThreads.erase(thread);
            WakeAll(&thread->queueJoin);
            delete h;
        }
    } else {
        WakeAll(&h->suspendQueue);
    }
    return prev;
}
}  // namespace

int32_t OSResumeThread(OSThread* thread) {
    if (!thread) return 0;
    int32_t prev;
    bool started = false;
    {
        std::lock_guard<std::mutex> lk(K().m);
        prev = ResumeLocked(thread, &started);
    }
    // A thread that starts here is ready but does not take over from its starter, whatever its priority: it
    // runs when the starter next waits or yields. (Until the run token, the starter always went on while
    // the host made the new thread, and the game's start-up is timed to that: the loader takes the
    // loading-notice lock before the notice thread's first frame.)
    if (!started) Reschedule();
    return prev;
}

int32_t OSSuspendThread(OSThread* thread) {
    if (!thread) return 0;
    OSThread* self = Current();
    std::unique_lock<std::mutex> lk(K().m);
    int32_t prev = thread->suspend;
    if (!thread->host || Terminated(thread)) return prev;
    ++thread->suspend;
    if (thread == self) {
        bool hadIrq = IrqHeld();
        if (hadIrq) IrqUnlock();
        while (self->suspend > 0 && !self->host->cancel) WaitOn(&self->host->suspendQueue, self, lk);
        if (self->host->cancel) ExitCurrent(lk, nullptr);
        if (hadIrq) {
            lk.unlock();
            IrqLock();
        }
    }
    return prev;
}

void OSExitThread(void* val) {
    std::unique_lock<std::mutex> lk(K().m, std::defer_lock);
    ExitCurrent(lk, val);
}

namespace {
void CancelLocked(OSThread* thread) {
    OSHostThread* h = thread->host;
    if (!h || Terminated(thread)) return;
    if (h->adopted) {
        Diag_Printf("OSCancelThread: cannot cancel a thread the library did not create");
        return;
    }
    if (!h->started) {
        thread->state =
            (thread->attr & OS_THREAD_ATTR_DETACH) ? OS_THREAD_STATE_EXITED : OS_THREAD_STATE_MORIBUND;
        thread->host = nullptr;
        K().liveThreads.erase(thread);
        WakeAll(&thread->queueJoin);
        delete h;
        return;
    }
    h->cancel = true;
    if (thread->queue) {
        // Blocked in a platform wait: take it off the queue and let it end.
        OSThreadQueue* q = thread->queue;
        Dequeue(q, thread);
        thread->state = OS_THREAD_STATE_READY;
        h->woken = true;
        MarkRunning(h);
        MakeReady(thread);
        h->cv.notify_one();
    }
}
}  // namespace

void OSCancelThread(OSThread* thread) {
    if (!thread) return;
    OSThread* self = Current();
    if (thread == self) OSExitThread(nullptr);
    {
        std::lock_guard<std::mutex> lk(K().m);
        CancelLocked(thread);
    }
    Reschedule();
}

BOOL OSJoinThread(OSThread* thread, void** val) {
    if (!thread) return FALSE;
    OSThread* self = Current();
    if (thread == self) return FALSE;
    std::unique_lock<std::mutex> lk(K().m);
    if (thread->attr & OS_THREAD_ATTR_DETACH) return FALSE;
    while (!Terminated(thread)) {
        Block(&thread->queueJoin, lk);
        if (thread->attr & OS_THREAD_ATTR_DETACH) return FALSE;
    }
    if (val) *val = thread->val;
    thread->state = OS_THREAD_STATE_EXITED;
    return TRUE;
}

void OSDetachThread(OSThread* thread) {
    if (!thread) return;
    {
        std::lock_guard<std::mutex> lk(K().m);
        thread->attr |= OS_THREAD_ATTR_DETACH;
        if (thread->state == OS_THREAD_STATE_MORIBUND) thread->state = OS_THREAD_STATE_EXITED;
        WakeAll(&thread->queueJoin);
    }
    Reschedule();
}

BOOL OSIsThreadTerminated(OSThread* thread) {
    if (!thread) return TRUE;
    std::lock_guard<std::mutex> lk(K().m);
    return Terminated(thread) ? TRUE : FALSE;
}

BOOL OSIsThreadSuspended(OSThread* thread) {
    if (!thread) return FALSE;
    std::lock_guard<std::mutex> lk(K().m);
    return thread->suspend > 0 ? TRUE : FALSE;
}

OSThread* OSGetCurrentThread() {
    return Current();
}

BOOL OSSetThreadPriority(OSThread* thread, int32_t priority) {
    if (!thread || priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX) return FALSE;
    {
        std::lock_guard<std::mutex> lk(K().m);
        thread->priority = thread->base = priority;
    }
    Reschedule();
    return TRUE;
}

int32_t OSGetThreadPriority(OSThread* thread) {
    if (!thread) return -1;
    std::lock_guard<std::mutex> lk(K().m);
    return thread->priority;
}

void OSYieldThread() {
    OSThread* self = Current();
    if (self->host && self->host->cancel) {
        std::unique_lock<std::mutex> lk(K().m);
        ExitCurrent(lk, nullptr);
    }
    // Virtual time: the token goes to the ready thread of highest priority, even a lower one than the
    // caller's, so a thread that polls with yields never shuts out the thread it waits for. The caller is
    // ready again and runs when the token comes back.
    if (!IrqHeld()) {
        std::unique_lock<std::mutex> lk(K().m);
        if (K().token == self && !K().ready.empty()) {
            PassToken(self);
            TakeToken(self, lk);
            return;
        }
    }
    sched_yield();
}

void OSInitThreadQueue(OSThreadQueue* queue) {
    if (queue) queue->head = queue->tail = nullptr;
}

void OSSleepThread(OSThreadQueue* queue) {
    if (!queue) return;
    std::unique_lock<std::mutex> lk(K().m);
    Block(queue, lk);
}

void OSWakeupThread(OSThreadQueue* queue) {
    if (!queue) return;
    {
        std::lock_guard<std::mutex> lk(K().m);
        WakeAll(queue);
    }
    Reschedule();
}

// ---- Interrupts ----------------------------------------------------------------------------------------

BOOL OSDisableInterrupts() {
    if (IrqHeld()) return FALSE;
    IrqLock();
    return TRUE;
}

BOOL OSEnableInterrupts() {
    if (!IrqHeld()) return TRUE;
    while (IrqHeld()) IrqUnlock();
    Reschedule();
    return FALSE;
}

BOOL OSRestoreInterrupts(BOOL level) {
    return level ? OSEnableInterrupts() : OSDisableInterrupts();
}

BOOL OSInterruptsDisabled() {
    return IrqHeld() ? TRUE : FALSE;
}
