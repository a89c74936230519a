// Mutexes, conditions, semaphores and message queues, built on the scheduler's thread queues.
#include <atomic>

#include "platform/base/Diag.h"
#include "platform/os/OSKernel.h"

using namespace oskernel;

namespace {

// The owner word and the waiter count are plain fields of the console's record, changed atomically here.
std::atomic_ref<OSThread*> Owner(OSMutex* m) { return std::atomic_ref<OSThread*>(m->thread); }
std::atomic_ref<int32_t> Waiters(OSMutex* m) { return std::atomic_ref<int32_t>(m->waiters); }

// One attempt at a free mutex.
bool TakeFree(OSMutex* m, OSThread* self) {
    OSThread* expected = nullptr;
    return Owner(m).compare_exchange_strong(expected, self, std::memory_order_seq_cst);
}

// Counts the caller among the mutex's waiters for as long as it takes the slow way (also when a
// cancellation ends the thread in the wait).
struct WaiterScope {
    OSMutex* m;
    explicit WaiterScope(OSMutex* mutex) : m(mutex) { Waiters(m).fetch_add(1, std::memory_order_seq_cst); }
    ~WaiterScope() { Waiters(m).fetch_sub(1, std::memory_order_seq_cst); }
    WaiterScope(const WaiterScope&) = delete;
    WaiterScope& operator=(const WaiterScope&) = delete;
};

// Takes the mutex for the calling thread, which does not own it, blocking while another does (kernel lock
// held). The waiter is counted before each look at the owner and stays on the queue, under the kernel
// lock, from that look until it sleeps; an unlock clears the owner before it reads the count. So either
// the look finds the mutex free, or the unlock sees the waiter and wakes the queue under the kernel lock,
// which it can only take once the waiter sleeps.
void AcquireMutex(OSMutex* m, OSThread* self, std::unique_lock<std::mutex>& lk, int32_t count) {
    if (!TakeFree(m, self)) {
        WaiterScope counted(m);
        while (!TakeFree(m, self)) {
            self->mutex = m;
            Block(&m->queue, lk);
            self->mutex = nullptr;
        }
    }
    m->count = count;
}

// Frees a mutex that the caller owns with no count left, waking the threads that wait for it.
void ReleaseMutex(OSMutex* m) {
    m->count = 0;
    Owner(m).store(nullptr, std::memory_order_seq_cst);
    if (Waiters(m).load(std::memory_order_seq_cst) == 0) return;
    std::unique_lock<std::mutex> lk(K().m);
    WakeAll(&m->queue);
    RescheduleLocked(lk);
}

}  // namespace

void OSInitMutex(OSMutex* mutex) {
    if (!mutex) return;
    std::lock_guard<std::mutex> lk(K().m);
    mutex->queue.head = mutex->queue.tail = nullptr;
    Owner(mutex).store(nullptr);
    mutex->count = 0;
    Waiters(mutex).store(0);
    mutex->link.next = mutex->link.prev = nullptr;
}

void OSLockMutex(OSMutex* mutex) {
    if (!mutex) return;
    OSThread* self = Current();
    // The owner alone ever stores itself, so finding itself there needs no ordering.
    if (Owner(mutex).load(std::memory_order_relaxed) == self) {
        ++mutex->count;
        return;
    }
    if (TakeFree(mutex, self)) {
        mutex->count = 1;
        return;
    }
    std::unique_lock<std::mutex> lk(K().m);
    AcquireMutex(mutex, self, lk, 1);
}

void OSUnlockMutex(OSMutex* mutex) {
    if (!mutex) return;
    OSThread* self = Current();
    if (Owner(mutex).load(std::memory_order_relaxed) != self || mutex->count <= 0) {
        Diag_Printf("OSUnlockMutex: the calling thread does not own the mutex");
        return;
    }
    if (--mutex->count == 0) ReleaseMutex(mutex);
}

BOOL OSTryLockMutex(OSMutex* mutex) {
    if (!mutex) return FALSE;
    OSThread* self = Current();
    if (Owner(mutex).load(std::memory_order_relaxed) == self) {
        ++mutex->count;
        return TRUE;
    }
    if (!TakeFree(mutex, self)) return FALSE;
    mutex->count = 1;
    return TRUE;
}

void OSInitCond(OSCond* cond) {
    if (cond) cond->queue.head = cond->queue.tail = nullptr;
}

void OSWaitCond(OSCond* cond, OSMutex* mutex) {
    if (!cond || !mutex) return;
    OSThread* self = Current();
    std::unique_lock<std::mutex> lk(K().m);
    if (Owner(mutex).load(std::memory_order_relaxed) != self || mutex->count <= 0) {
        Diag_Printf("OSWaitCond: the calling thread does not own the mutex");
        return;
    }
    // Released and queued on the condition under the kernel lock, so a signal sent by whoever takes the
    // mutex next cannot come before the wait.
    int32_t count = mutex->count;
    mutex->count = 0;
    Owner(mutex).store(nullptr, std::memory_order_seq_cst);
    if (Waiters(mutex).load(std::memory_order_seq_cst) != 0) WakeAll(&mutex->queue);
    Block(&cond->queue, lk);
    AcquireMutex(mutex, self, lk, count);
}

void OSSignalCond(OSCond* cond) {
    OSWakeupThread(cond ? &cond->queue : nullptr);
}

void OSInitSemaphore(OSSemaphore* sem, int32_t count) {
    if (!sem) return;
    std::lock_guard<std::mutex> lk(K().m);
    sem->count = count;
    sem->queue.head = sem->queue.tail = nullptr;
}

int32_t OSWaitSemaphore(OSSemaphore* sem) {
    if (!sem) return -1;
    std::unique_lock<std::mutex> lk(K().m);
    while (sem->count <= 0) Block(&sem->queue, lk);
    return sem->count--;
}

int32_t OSTryWaitSemaphore(OSSemaphore* sem) {
    if (!sem) return -1;
    std::lock_guard<std::mutex> lk(K().m);
    int32_t prev = sem->count;
    if (prev > 0) --sem->count;
    return prev;
}

int32_t OSSignalSemaphore(OSSemaphore* sem) {
    if (!sem) return -1;
    std::unique_lock<std::mutex> lk(K().m);
    int32_t prev = sem->count++;
    WakeAll(&sem->queue);
    RescheduleLocked(lk);
    return prev;
}

int32_t OSGetSemaphoreCount(OSSemaphore* sem) {
    if (!sem) return -1;
    std::lock_guard<std::mutex> lk(K().m);
    return sem->count;
}

// ---- Message queues
// ----------------------------------------------------------------------------------------

void OSInitMessageQueue(OSMessageQueue* mq, OSMessage* msgArray, int32_t msgCount) {
    if (!mq) return;
    std::lock_guard<std::mutex> lk(K().m);
    mq->queueSend.head = mq->queueSend.tail = nullptr;
    mq->queueReceive.head = mq->queueReceive.tail = nullptr;
    if (!msgArray || msgCount < 0) {
        if (msgCount != 0)
            Diag_Printf("OSInitMessageQueue: no room for %d messages; the queue holds none", msgCount);
        msgArray = nullptr;
        msgCount = 0;
    }
    mq->msgArray = msgArray;
    mq->msgCount = msgCount;
    mq->firstIndex = 0;
    mq->usedCount = 0;
}

namespace {

// A queue whose fields were damaged is refused rather than indexed.
bool Sane(const OSMessageQueue* mq) {
    return mq->msgCount >= 0 && mq->usedCount >= 0 && mq->usedCount <= mq->msgCount && mq->firstIndex >= 0 &&
           (mq->msgCount == 0 || mq->firstIndex < mq->msgCount) && (mq->msgCount == 0 || mq->msgArray);
}

// Waits for room (lock held); false when there is none and the caller does not block.
bool WaitForRoom(OSMessageQueue* mq, int32_t flags, std::unique_lock<std::mutex>& lk) {
    for (;;) {
        if (!Sane(mq)) {
            Diag_Printf("OSSendMessage: the message queue is damaged");
            return false;
        }
        if (mq->usedCount < mq->msgCount) return true;
        if (!(flags & OS_MESSAGE_BLOCK) || mq->msgCount == 0) return false;
        Block(&mq->queueSend, lk);
    }
}

}  // namespace

BOOL OSSendMessage(OSMessageQueue* mq, OSMessage msg, int32_t flags) {
    if (!mq) return FALSE;
    std::unique_lock<std::mutex> lk(K().m);
    if (!WaitForRoom(mq, flags, lk)) return FALSE;
    mq->msgArray[(mq->firstIndex + mq->usedCount) % mq->msgCount] = msg;
    ++mq->usedCount;
    WakeAll(&mq->queueReceive);
    RescheduleLocked(lk);
    return TRUE;
}

BOOL OSJamMessage(OSMessageQueue* mq, OSMessage msg, int32_t flags) {
    if (!mq) return FALSE;
    std::unique_lock<std::mutex> lk(K().m);
    if (!WaitForRoom(mq, flags, lk)) return FALSE;
    mq->firstIndex = (mq->firstIndex + mq->msgCount - 1) % mq->msgCount;
    mq->msgArray[mq->firstIndex] = msg;
    ++mq->usedCount;
    WakeAll(&mq->queueReceive);
    RescheduleLocked(lk);
    return TRUE;
}

BOOL OSReceiveMessage(OSMessageQueue* mq, OSMessage* msg, int32_t flags) {
    if (!mq) return FALSE;
    std::unique_lock<std::mutex> lk(K().m);
    for (;;) {
        if (!Sane(mq)) {
            Diag_Printf("OSReceiveMessage: the message queue is damaged");
            return FALSE;
        }
        if (mq->usedCount > 0) break;
        if (!(flags & OS_MESSAGE_BLOCK)) return FALSE;
        Block(&mq->queueReceive, lk);
    }
    if (msg) *msg = mq->msgArray[mq->firstIndex];
    mq->firstIndex = (mq->firstIndex + 1) % mq->msgCount;
    --mq->usedCount;
    WakeAll(&mq->queueSend);
    RescheduleLocked(lk);
    return TRUE;
}
