// The thin portable layer over the operating system that the core libraries (files, streams, sound)
// are written against: service threads on a small priority scale, one-shot signals, two mutex classes,
// restore hooks, synchronous tasks pumped on the main thread, and memory copy and fill.
#pragma once

#include <cstdint>

#include "platform/os/OS.h"

// ---- Threads --------------------------------------------------------------------------------------------

// A thread is the operating system's record, owned by the caller with its stack. A null THREAD* stands
// for the main thread, THREAD_SELF for the calling thread.
using THREAD = OSThread;
inline THREAD* const THREAD_SELF = reinterpret_cast<THREAD*>(~uintptr_t{0});

extern THREAD* g_thMain;

// Remembers the calling thread as the main thread.
void THREAD_init();
void THREAD_restore();
// Creates a detached thread at the operating-system priority mapped from `priority` (3 runs first,
// -3 last, see THREAD_MapPriority) and starts it. Returns true when it was created.
int THREAD_create(THREAD* thread, int (*entry)(void*), void* argument, void* stackBase, int stackSize,
                  int priority);
// The operating-system priority (0 first ... 31 last) of a priority-scale value.
int THREAD_MapPriority(int priority);
// Sleeps; 0 only lets other ready threads run.
void THREAD_yield(int milliseconds);
void THREAD_yield64(long long ticks);
int THREAD_iscurrent(THREAD* thread);
int THREAD_testexit(THREAD* thread);
// Returns 1 once the thread has terminated, testing every 10 milliseconds.
int THREAD_waitexit(THREAD* thread, int ignored);

// ---- Signals --------------------------------------------------------------------------------------------

// A one-shot event: a set signal stays set until one waiter takes it. `word` is 1 from a set until the
// wait that takes it, so setting a set signal returns without the OS call (and its kernel lock).
struct SIGNAL {
    uint32_t word;
    OSMessageQueue queue;
    OSMessage slot;
};

int SIGNAL_create(SIGNAL* signal);
// Never blocks; safe from alarm handlers. Setting a set signal changes nothing.
void SIGNAL_set(SIGNAL* signal);
void SIGNAL_wait(SIGNAL* signal);
// Takes a set signal without waiting; nothing happens to one that is not set.
void SIGNAL_clear(SIGNAL* signal);
// Fills the record with 0xDEADBEEF.
void SIGNAL_destroy(SIGNAL* signal);

// ---- Mutexes --------------------------------------------------------------------------------------------

namespace QuibSystem {

class Mutex {
public:
    Mutex();
    void Create();
    void Destroy() {}
    void Lock();
    void Unlock();

private:
    uint32_t mWord;
    OSMutex mMutex;
};

}  // namespace QuibSystem

namespace QV::Thread {

// Carries nothing into the mutex: only its presence matters.
struct MutexParameters {
    uint8_t flag;
    const char* name;
};

// A 32-bit integer whose constructor gives it no value.
template <typename T>
struct AtomicInt {
    AtomicInt() {}  // NOLINT: deliberately leaves the value unset
    T value;
};

// A recursive operating-system mutex with a try-lock.
class Mutex {
public:
    static constexpr unsigned int kWaitForever = 0xFFFFFFFFu;
    static constexpr int32_t kLockFailed = -2;

    // Initialises the mutex when parameters are given or, without them, when useDefaults is non-zero;
    // otherwise the mutex waits for Init.
    explicit Mutex(const MutexParameters* parameters = nullptr, unsigned char useDefaults = 1);
    // Leaves the operating-system mutex as it is.
    ~Mutex() {}
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Initialises and returns 1; with null parameters does nothing and returns 0.
    uint8_t Init(const MutexParameters* parameters);
    // kWaitForever blocks until owned; any other wait time makes one attempt that does not block.
    // Returns the lock count after locking, or kLockFailed.
    int32_t Lock(const unsigned int& waitTime);
    // Releases once; returns the lock count as it is after the release.
    int32_t Unlock();

private:
    OSMutex mMutex;
};

}  // namespace QV::Thread

// ---- Restore hooks --------------------------------------------------------------------------------------

constexpr int kExitFunctionCount = 64;
extern void (*exitfunctions[kExitFunctionCount])();

// Adds the hook unless it is already there (first free slot; dropped when all are taken).
void SYSTEM_addexit(void (*hook)());

// ---- Synchronous tasks ----------------------------------------------------------------------------------

constexpr int kSyncTaskCount = 16;

// One scheduled task; times are in library ticks (`libticks`).
struct SYNCTASK {
    void (*function)(void* argument, int lateness);  // null: the slot is free
    void* argument;
    int32_t interval;
    int32_t due;
    int32_t busy;
};
extern SYNCTASK synctasks[kSyncTaskCount];

// Schedules a task: interval -1 runs it at every SYNCTASK_run, 0 means 1; re-adding a function
// reschedules its slot. First run `delay` ticks from now. With no free slot the task is not added.
void SYNCTASK_add(void (*task)(void*, int), int interval, int delay, void* argument);
// Runs the due tasks, each at most once; runs nothing unless called on the main thread.
void SYNCTASK_run();

// ---- Memory copy and fill -------------------------------------------------------------------------------

// Copies count bytes in ascending order; nothing for count 0 or less or for source == destination.
void MEM_copy(void* destination, const void* source, int count);
// Fills count bytes with the 32-bit value: a byte store writes its low byte, a halfword store its low
// halfword and a word store (at 4-aligned addresses only) the whole word, each in host order.
void MEM_fill(void* destination, unsigned int value, int count);
void MEM_clear(void* destination, int count);
