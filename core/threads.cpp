#include "core/threads.h"

#include <atomic>
#include <cstring>

#include "core/timerthread.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"

THREAD* g_thMain = nullptr;
void (*exitfunctions[kExitFunctionCount])() = {};
SYNCTASK synctasks[kSyncTaskCount] = {};

// ---- Threads --------------------------------------------------------------------------------------------

namespace {

// The entry and argument of a new thread, handed to the trampoline that runs it on the OS thread.
struct ThreadStart {
    int (*entry)(void*);
    void* argument;
};

void* ThreadTrampoline(void* param) {
    ThreadStart start = *static_cast<ThreadStart*>(param);
    delete static_cast<ThreadStart*>(param);
    start.entry(start.argument);
    return nullptr;
}

OSThread* Resolve(THREAD* thread) {
    if (thread == nullptr) return g_thMain;
    if (thread == THREAD_SELF) return OSGetCurrentThread();
    return thread;
}

void YieldAlarmHandler(OSAlarm* alarm, OSContext*) { SIGNAL_set(static_cast<SIGNAL*>(OSGetAlarmUserData(alarm))); }

}  // namespace

void THREAD_init() { g_thMain = OSGetCurrentThread(); }

void THREAD_restore() {}

int THREAD_MapPriority(int priority) {
    switch (priority) {
        case 3: return 0;
        case 2: return 5;
        case 1: return 10;
        case -1: return 20;
        case -2: return 25;
        case -3: return 31;
        default: return 16;
    }
}

int THREAD_create(THREAD* thread, int (*entry)(void*), void* argument, void* stackBase, int stackSize,
                  int priority) {
    if (thread == nullptr || thread == THREAD_SELF || entry == nullptr || stackSize < 0) return 0;
    // The start record only carries the entry across to the host thread (the trampoline frees it before the
    // entry runs), so it is host memory and not a game allocation.
    auto* start = new ThreadStart{entry, argument};
    void* stackTop = static_cast<char*>(stackBase) + stackSize;
    if (!OSCreateThread(thread, ThreadTrampoline, start, stackTop, static_cast<uint32_t>(stackSize),
                        THREAD_MapPriority(priority), OS_THREAD_ATTR_DETACH)) {
        delete start;
        return 0;
    }
    OSResumeThread(thread);
    return 1;
}

void THREAD_yield(int milliseconds) {
    // The time base runs at a quarter of the bus clock.
    THREAD_yield64(static_cast<long long>(milliseconds) * static_cast<long long>(OS_BUS_CLOCK / 4000));
}

void THREAD_yield64(long long ticks) {
    if (ticks <= 0) {
        OSYieldThread();
        return;
    }
    SIGNAL signal;
    SIGNAL_create(&signal);
    OSAlarm alarm;
    OSCreateAlarm(&alarm);
    OSSetAlarmUserData(&alarm, &signal);
    OSSetAlarm(&alarm, ticks, YieldAlarmHandler);
    SIGNAL_wait(&signal);
    OSCancelAlarm(&alarm);
    SIGNAL_destroy(&signal);
}

int THREAD_iscurrent(THREAD* thread) {
    if (thread == THREAD_SELF) return 1;
    OSThread* t = Resolve(thread);
    return t != nullptr && t == OSGetCurrentThread();
}

int THREAD_testexit(THREAD* thread) {
    OSThread* t = Resolve(thread);
    return t != nullptr && OSIsThreadTerminated(t);
}

int THREAD_waitexit(THREAD* thread, int) {
    while (!THREAD_testexit(thread)) THREAD_yield(10);
    return 1;
}

// ---- Signals --------------------------------------------------------------------------------------------

int SIGNAL_create(SIGNAL* signal) {
    signal->word = 0;
    signal->slot = nullptr;
    OSInitMessageQueue(&signal->queue, &signal->slot, 1);
    return 1;
}

// The word says whether a set is pending: the set that turns it from 0 to 1 posts the message, later
// sets find it 1 and return. A wait turns it back to 0 only after taking the message, by an exchange that
// reads the last set's 1, so whatever a skipped set published before setting is visible to the waiter,
// and every set after the exchange posts again.
void SIGNAL_set(SIGNAL* signal) {
    if (std::atomic_ref<uint32_t>(signal->word).exchange(1) != 0) return;
    OSSendMessage(&signal->queue, nullptr, OS_MESSAGE_NOBLOCK);
}

void SIGNAL_wait(SIGNAL* signal) {
    OSReceiveMessage(&signal->queue, nullptr, OS_MESSAGE_BLOCK);
    std::atomic_ref<uint32_t>(signal->word).exchange(0);
}

void SIGNAL_clear(SIGNAL* signal) {
    if (OSReceiveMessage(&signal->queue, nullptr, OS_MESSAGE_NOBLOCK))
        std::atomic_ref<uint32_t>(signal->word).exchange(0);
}

void SIGNAL_destroy(SIGNAL* signal) { MEM_fill(signal, 0xDEADBEEFu, static_cast<int>(sizeof(SIGNAL))); }

// ---- Mutexes --------------------------------------------------------------------------------------------

QuibSystem::Mutex::Mutex() {
    mWord = 0;
    std::memset(&mMutex, 0, sizeof mMutex);
}

void QuibSystem::Mutex::Create() { OSInitMutex(&mMutex); }
void QuibSystem::Mutex::Lock() { OSLockMutex(&mMutex); }
void QuibSystem::Mutex::Unlock() { OSUnlockMutex(&mMutex); }

QV::Thread::Mutex::Mutex(const MutexParameters* parameters, unsigned char useDefaults) {
    std::memset(&mMutex, 0, sizeof mMutex);
    if (parameters != nullptr || useDefaults != 0) OSInitMutex(&mMutex);
}

uint8_t QV::Thread::Mutex::Init(const MutexParameters* parameters) {
    if (parameters == nullptr) return 0;
    OSInitMutex(&mMutex);
    return 1;
}

int32_t QV::Thread::Mutex::Lock(const unsigned int& waitTime) {
    if (waitTime == kWaitForever) {
        OSLockMutex(&mMutex);
    } else if (!OSTryLockMutex(&mMutex)) {
        return kLockFailed;
    }
    // The count belongs to the owner, which is now the caller.
    return mMutex.count;
}

int32_t QV::Thread::Mutex::Unlock() {
    int32_t after = mMutex.count - 1;
    OSUnlockMutex(&mMutex);
    return after;
}

// ---- Restore hooks --------------------------------------------------------------------------------------

void SYSTEM_addexit(void (*hook)()) {
    if (hook == nullptr) return;
    for (auto* f : exitfunctions)
        if (f == hook) return;
    for (auto& f : exitfunctions) {
        if (f == nullptr) {
            f = hook;
            return;
        }
    }
    Diag_Printf("SYSTEM_addexit: all %d restore hooks taken; hook dropped", kExitFunctionCount);
}

// ---- Synchronous tasks ----------------------------------------------------------------------------------

namespace {
int32_t TicksPlus(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
}  // namespace

void SYNCTASK_add(void (*task)(void*, int), int interval, int delay, void* argument) {
    if (task == nullptr) return;
    if (interval == -1) {
        interval = 0;
    } else if (interval == 0) {
        interval = 1;
    }
    SYNCTASK* slot = nullptr;
    for (auto& t : synctasks) {
        if (t.function == task) {
            slot = &t;
            break;
        }
    }
    if (slot == nullptr) {
        for (auto& t : synctasks) {
            if (t.function == nullptr) {
                slot = &t;
                break;
            }
        }
    }
    if (slot == nullptr) {
        Diag_Printf("SYNCTASK_add: all %d task slots taken; task not added", kSyncTaskCount);
        return;
    }
    slot->function = task;
    slot->argument = argument;
    slot->interval = interval;
    slot->due = TicksPlus(libticks.load(std::memory_order_relaxed), delay);
    slot->busy = 0;
}

void SYNCTASK_run() {
    if (!THREAD_iscurrent(nullptr)) return;
    for (auto& t : synctasks) {
        if (t.function == nullptr || t.busy) continue;
        int32_t now = libticks.load(std::memory_order_relaxed);
        if (now < t.due) continue;
        t.busy = 1;
        t.function(t.argument, static_cast<int>(static_cast<uint32_t>(now) - static_cast<uint32_t>(t.due)));
        t.due = TicksPlus(libticks.load(std::memory_order_relaxed), t.interval);
        t.busy = 0;
    }
}

// ---- Memory copy and fill -------------------------------------------------------------------------------

void MEM_copy(void* destination, const void* source, int count) {
    if (destination == nullptr || source == nullptr || count <= 0 || destination == source) return;
    std::memmove(destination, source, static_cast<size_t>(count));
}

// Each store writes the low-order bytes of the value in the console's byte order (most significant
// first), so the bytes in memory are the same on any host: a word at a 4-aligned address holds the whole
// value, a leading or trailing halfword its low halfword, a leading or trailing byte its low byte.
void MEM_fill(void* destination, unsigned int value, int count) {
    if (destination == nullptr || count <= 0) return;
    auto* p = static_cast<unsigned char*>(destination);
    const uint8_t byte = static_cast<uint8_t>(value);
    const uint16_t half = static_cast<uint16_t>(value);
    const uint32_t word = value;
    auto addr = [&] { return reinterpret_cast<uintptr_t>(p); };
    if ((addr() & 1) && count >= 1) {
        *p++ = byte;
        --count;
    }
    if ((addr() & 2) && count >= 2) {
        StoreBig<uint16_t>(p, half);
        p += 2;
        count -= 2;
    }
    for (; count >= 4; count -= 4, p += 4) StoreBig<uint32_t>(p, word);
    if (count >= 2) {
        StoreBig<uint16_t>(p, half);
        p += 2;
        count -= 2;
    }
    if (count >= 1) *p = byte;
}

void MEM_clear(void* destination, int count) { MEM_fill(destination, 0, count); }
