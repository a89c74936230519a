#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/threads.h"
#include "core/timerthread.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "tests/core/CoreSetup.h"
#include "tests/support/DiagCapture.h"

namespace {

class Threads : public ::testing::Test {
protected:
    void SetUp() override { CoreSetUpOnce(); }
};

// A service thread with its stack, run to completion by the test.
struct Worker {
    THREAD thread;
    alignas(16) uint8_t stack[16384];

    bool Start(int (*entry)(void*), void* arg, int priority = 0) {
        return THREAD_create(&thread, entry, arg, stack, sizeof stack, priority) != 0;
    }
    void Join() { THREAD_waitexit(&thread, 0); }
};

TEST_F(Threads, PriorityScaleMapsToOperatingSystemPriorities) {
    struct Case {
        int scale;
        int os;
    };
    const Case cases[] = {{3, 0}, {2, 5}, {1, 10}, {0, 16}, {7, 16}, {-1, 20}, {-2, 25}, {-3, 31}, {-9, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        struct Seen {
            std::atomic<int> priority{-1};
        } seen;
        Worker w;
        ASSERT_TRUE(w.Start(
            [](void* arg) {
                static_cast<Seen*>(arg)->priority = OSGetThreadPriority(OSGetCurrentThread());
                return 0;
            },
            &seen, c.scale));
        w.Join();
        EXPECT_EQ(seen.priority.load(), c.os);
    }
}

TEST_F(Threads, CurrentThreadTests) {
    EXPECT_TRUE(THREAD_iscurrent(THREAD_SELF));
    EXPECT_TRUE(THREAD_iscurrent(nullptr));  // the test runs on the thread that called THREAD_init
    struct Seen {
        int self = -1, main = -1, own = -1;
        THREAD* thread = nullptr;
    } seen;
    Worker w;
    seen.thread = &w.thread;
    ASSERT_TRUE(w.Start(
        [](void* arg) {
            auto* s = static_cast<Seen*>(arg);
            s->self = THREAD_iscurrent(THREAD_SELF);
            s->main = THREAD_iscurrent(nullptr);
            s->own = THREAD_iscurrent(s->thread);
            return 0;
        },
        &seen));
    EXPECT_EQ(THREAD_waitexit(&w.thread, 0), 1);
    EXPECT_TRUE(THREAD_testexit(&w.thread));
    EXPECT_EQ(seen.self, 1);
    EXPECT_EQ(seen.main, 0);
    EXPECT_EQ(seen.own, 1);
    EXPECT_FALSE(THREAD_testexit(nullptr));
}

TEST_F(Threads, YieldSleepsOnTheClock) {
    const OSTime before = OSGetSystemTime();
    THREAD_yield(25);
    EXPECT_GE(OSGetSystemTime() - before, OSMillisecondsToTicks(25));
    THREAD_yield(0);  // only lets others run
    THREAD_yield64(0);
}

TEST_F(Threads, ASignalReleasesOneWaitAndStaysSetUntilTaken) {
    struct Shared {
        SIGNAL signal;
        std::atomic<int> woken{0};
    } shared;
    SIGNAL_create(&shared.signal);
    SIGNAL_set(&shared.signal);
    SIGNAL_set(&shared.signal);  // already set: no change
    Worker w;
    ASSERT_TRUE(w.Start(
        [](void* arg) {
            auto* s = static_cast<Shared*>(arg);
            SIGNAL_wait(&s->signal);
            ++s->woken;
            SIGNAL_wait(&s->signal);
            ++s->woken;
            return 0;
        },
        &shared));
    THREAD_yield(20);
    EXPECT_EQ(shared.woken.load(), 1) << "the second wait must block";
    SIGNAL_set(&shared.signal);
    w.Join();
    EXPECT_EQ(shared.woken.load(), 2);
    SIGNAL_destroy(&shared.signal);
    const uint8_t dead[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    EXPECT_EQ(std::memcmp(&shared.signal.word, dead, 4), 0);
}

// Whether a wait on the signal returned only because a 50 ms alarm woke it (the wait would have blocked).
// The alarm posts the wake itself, past the set's bookkeeping, so that the test ends even when that is wrong.
std::atomic<bool> gRescued{false};
bool WaitNeededRescue(SIGNAL* signal) {
    gRescued = false;
    OSAlarm alarm;
    OSCreateAlarm(&alarm);
    OSSetAlarmUserData(&alarm, signal);
    OSSetAlarm(&alarm, OSMillisecondsToTicks(50), [](OSAlarm* a, OSContext*) {
        gRescued = true;
        OSSendMessage(&static_cast<SIGNAL*>(OSGetAlarmUserData(a))->queue, nullptr, OS_MESSAGE_NOBLOCK);
    });
    SIGNAL_wait(signal);
    OSCancelAlarm(&alarm);
    return gRescued.load();
}

// A set that a wait or a clear has taken leaves nothing behind, and the next set is seen again (a set
// skipped as "already set" after the take would leave the next wait blocked).
TEST_F(Threads, ASignalTakenByAWaitOrAClearCanBeSetAgain) {
    SIGNAL s;
    SIGNAL_create(&s);
    SIGNAL_set(&s);
    EXPECT_FALSE(WaitNeededRescue(&s));
    SIGNAL_set(&s);
    EXPECT_FALSE(WaitNeededRescue(&s)) << "a set after a wait took the signal";
    SIGNAL_set(&s);
    SIGNAL_clear(&s);
    EXPECT_TRUE(WaitNeededRescue(&s)) << "a cleared signal must not release a wait";
    SIGNAL_set(&s);
    SIGNAL_clear(&s);
    SIGNAL_clear(&s);  // clearing a clear signal changes nothing
    SIGNAL_set(&s);
    EXPECT_FALSE(WaitNeededRescue(&s)) << "a set after a clear";
    SIGNAL_destroy(&s);
}

TEST_F(Threads, MutexCountsAndTryLock) {
    QV::Thread::Mutex m;
    const unsigned forever = QV::Thread::Mutex::kWaitForever;
    const unsigned noWait = 0;
    EXPECT_EQ(m.Lock(forever), 1);
    EXPECT_EQ(m.Lock(noWait), 2);  // recursive
    EXPECT_EQ(m.Unlock(), 1);
    EXPECT_EQ(m.Unlock(), 0);

    // Held by another thread: an attempt fails at once with -2.
    struct Shared {
        QV::Thread::Mutex* m;
        SIGNAL locked, release;
    } shared{&m, {}, {}};
    SIGNAL_create(&shared.locked);
    SIGNAL_create(&shared.release);
    Worker w;
    ASSERT_TRUE(w.Start(
        [](void* arg) {
            auto* s = static_cast<Shared*>(arg);
            const unsigned forever = QV::Thread::Mutex::kWaitForever;
            s->m->Lock(forever);
            SIGNAL_set(&s->locked);
            SIGNAL_wait(&s->release);
            s->m->Unlock();
            return 0;
        },
        &shared));
    SIGNAL_wait(&shared.locked);
    EXPECT_EQ(m.Lock(noWait), QV::Thread::Mutex::kLockFailed);
    EXPECT_EQ(m.Lock(1000u), QV::Thread::Mutex::kLockFailed);  // any finite wait is one attempt
    SIGNAL_set(&shared.release);
    EXPECT_EQ(m.Lock(forever), 1);
    EXPECT_EQ(m.Unlock(), 0);
    w.Join();

    // Without parameters or defaults the mutex waits for Init; Init needs parameters.
    QV::Thread::Mutex later(nullptr, 0);
    EXPECT_EQ(later.Init(nullptr), 0);
    QV::Thread::MutexParameters params{0, "later"};
    EXPECT_EQ(later.Init(&params), 1);
    EXPECT_EQ(later.Lock(noWait), 1);
    EXPECT_EQ(later.Unlock(), 0);

}

TEST_F(Threads, QuibMutexIsRecursiveAndKeepsOthersOutUntilFullyUnlocked) {
    struct Shared {
        QuibSystem::Mutex q;
        std::atomic<int> gotIt{0};
    } shared;
    shared.q.Create();
    shared.q.Lock();
    shared.q.Lock();  // the owner locks again without blocking
    shared.q.Unlock();
    Worker w;
    ASSERT_TRUE(w.Start(
        [](void* arg) {
            auto* s = static_cast<Shared*>(arg);
            s->q.Lock();
            s->gotIt.store(1);
            s->q.Unlock();
            return 0;
        },
        &shared));
    THREAD_yield(20);
    EXPECT_EQ(shared.gotIt.load(), 0) << "still held once by the owner";
    shared.q.Unlock();
    w.Join();
    EXPECT_EQ(shared.gotIt.load(), 1);
    shared.q.Destroy();
}

void HookA() {}
void HookB() {}

TEST_F(Threads, RestoreHooksAreKeptOnce) {
    void (*saved[kExitFunctionCount])();
    std::memcpy(saved, exitfunctions, sizeof saved);
    std::memset(exitfunctions, 0, sizeof exitfunctions);

    SYSTEM_addexit(HookA);
    SYSTEM_addexit(HookA);
    SYSTEM_addexit(HookB);
    EXPECT_EQ(exitfunctions[0], HookA);
    EXPECT_EQ(exitfunctions[1], HookB);
    EXPECT_EQ(exitfunctions[2], nullptr);

    // Full table: a new hook is dropped.
    for (auto& f : exitfunctions)
        if (f == nullptr) f = HookB;
    exitfunctions[kExitFunctionCount - 1] = HookB;
    DiagCapture diag;
    SYSTEM_addexit(+[] {});
    for (auto* f : exitfunctions) EXPECT_TRUE(f == HookA || f == HookB);
    std::memcpy(exitfunctions, saved, sizeof saved);
}

TEST_F(Threads, MemFillStoresTheLowBytesOfTheWordMostSignificantFirst) {
    // Each case: offset from a 16-aligned buffer, count, and the bytes expected from that offset on (the
    // byte after them stays 0). The bytes are the console's, whatever the host's order.
    struct Case {
        int offset;
        int count;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {0, 7, {0xDE, 0xAD, 0xBE, 0xEF, 0xBE, 0xEF, 0xEF}},
        {0, 4, {0xDE, 0xAD, 0xBE, 0xEF}},
        {0, 1, {0xEF}},
        {1, 7, {0xEF, 0xBE, 0xEF, 0xDE, 0xAD, 0xBE, 0xEF}},
        {1, 10, {0xEF, 0xBE, 0xEF, 0xDE, 0xAD, 0xBE, 0xEF, 0xBE, 0xEF, 0xEF}},
        {2, 7, {0xBE, 0xEF, 0xDE, 0xAD, 0xBE, 0xEF, 0xEF}},
        {3, 7, {0xEF, 0xDE, 0xAD, 0xBE, 0xEF, 0xBE, 0xEF}},
        {3, 6, {0xEF, 0xDE, 0xAD, 0xBE, 0xEF, 0xEF}},
        {1, 2, {0xEF, 0xEF}},
        {2, 3, {0xBE, 0xEF, 0xEF}},
    };
    for (const Case& c : cases) {
        alignas(16) unsigned char buf[24] = {};
        MEM_fill(buf + c.offset, 0xDEADBEEFu, c.count);
        for (int i = 0; i < c.offset; ++i) EXPECT_EQ(buf[i], 0) << "offset " << c.offset << " count " << c.count;
        for (size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(buf[c.offset + i], c.bytes[i]) << "offset " << c.offset << " count " << c.count << " byte " << i;
        EXPECT_EQ(buf[c.offset + c.count], 0) << "offset " << c.offset << " count " << c.count;
    }
}

TEST_F(Threads, MemFillRepeatsAByteValueAndIgnoresEmptyCounts) {
    alignas(8) unsigned char buf[16];
    // A byte value repeats exactly at any alignment.
    for (int start = 0; start < 4; ++start) {
        std::memset(buf, 0, sizeof buf);
        MEM_fill(buf + start, 0x5A5A5A5Au, 9);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(buf[i], (i >= start && i < start + 9) ? 0x5A : 0) << start;
    }
    MEM_clear(buf, 16);
    for (unsigned char b : buf) EXPECT_EQ(b, 0);
    MEM_fill(buf, 1, 0);
    MEM_fill(buf, 1, -4);
    EXPECT_EQ(buf[0], 0);

    char src[8] = "abcdefg", dst[8] = {};
    MEM_copy(dst, src, 8);
    EXPECT_STREQ(dst, "abcdefg");
}

// ---- Synchronous tasks ----------------------------------------------------------------------------------

struct TaskLog {
    int runs[20] = {};
    int lateness = -1;
    int nestedRuns = 0;
};

template <int N>
void Task(void* arg, int late) {
    auto* log = static_cast<TaskLog*>(arg);
    ++log->runs[N];
    log->lateness = late;
}

// Waits for something by pumping the tasks, as the file and stream loops do.
void ReentrantTask(void* arg, int) {
    auto* log = static_cast<TaskLog*>(arg);
    ++log->runs[0];
    SYNCTASK_run();
    ++log->nestedRuns;
}

// Adds Task<2> ... Task<N + 2> in order, each due every tick.
template <int... N>
void AddTasks(std::integer_sequence<int, N...>, TaskLog* log) {
    (SYNCTASK_add(Task<N + 2>, 1, 0, log), ...);
}

class SyncTasks : public Threads {
protected:
    void SetUp() override {
        Threads::SetUp();
        std::memset(synctasks, 0, sizeof synctasks);
        libticks.store(1000);
    }
    void TearDown() override { std::memset(synctasks, 0, sizeof synctasks); }

    TaskLog log;
};

TEST_F(SyncTasks, DueTimesIntervalsAndLateness) {
    SYNCTASK_add(Task<1>, 25, 0, &log);
    SYNCTASK_add(Task<2>, -1, 0, &log);  // every call
    SYNCTASK_add(Task<3>, 0, 5, &log);   // interval 1, first due 5 ticks from now

    SYNCTASK_run();
    EXPECT_EQ(log.runs[1], 1);
    EXPECT_EQ(log.runs[2], 1);
    EXPECT_EQ(log.runs[3], 0);
    EXPECT_EQ(synctasks[0].due, 1025);
    EXPECT_EQ(synctasks[1].interval, 0);
    EXPECT_EQ(synctasks[2].interval, 1);

    SYNCTASK_run();  // same tick: only the every-call task
    EXPECT_EQ(log.runs[1], 1);
    EXPECT_EQ(log.runs[2], 2);

    libticks.store(1007);
    SYNCTASK_run();
    EXPECT_EQ(log.runs[3], 1);
    EXPECT_EQ(log.lateness, 2);  // due at 1005, run at 1007
    SYNCTASK_run();
    EXPECT_EQ(log.runs[3], 1) << "next due at 1008";

    libticks.store(1030);
    SYNCTASK_run();
    EXPECT_EQ(log.runs[1], 2);
    EXPECT_EQ(log.runs[3], 2);
    EXPECT_EQ(log.runs[2], 5);
}

TEST_F(SyncTasks, ReAddingMovesTheTaskAndTheSeventeenthIsDropped) {
    SYNCTASK_add(Task<1>, 10, 0, &log);
    SYNCTASK_add(Task<1>, 10, 50, &log);  // rescheduled, not doubled
    int used = 0;
    for (const auto& t : synctasks) used += t.function != nullptr;
    EXPECT_EQ(used, 1);
    EXPECT_EQ(synctasks[0].due, 1050);
    SYNCTASK_run();
    EXPECT_EQ(log.runs[1], 0);

    AddTasks(std::make_integer_sequence<int, 15>{}, &log);  // Task<2> to Task<16>: the table is full
    DiagCapture diag;
    SYNCTASK_add(Task<17>, 1, 0, &log);
    for (const auto& t : synctasks) EXPECT_NE(t.function, &Task<17>);
    SYNCTASK_run();
    EXPECT_EQ(log.runs[16], 1);
    EXPECT_EQ(log.runs[17], 0);
    // Re-adding a scheduled task still works with a full table.
    SYNCTASK_add(Task<16>, 1, 0, &log);
    EXPECT_EQ(synctasks[15].function, &Task<16>);
}

TEST_F(SyncTasks, ATaskThatPumpsTheTasksIsNotReEntered) {
    SYNCTASK_add(ReentrantTask, -1, 0, &log);
    SYNCTASK_add(Task<2>, -1, 0, &log);
    SYNCTASK_run();
    EXPECT_EQ(log.runs[0], 1);
    EXPECT_EQ(log.nestedRuns, 1);
    EXPECT_EQ(log.runs[2], 2);  // once from the nested pump, once from the outer one
    EXPECT_EQ(synctasks[0].busy, 0);
}

TEST_F(SyncTasks, NeverRunOnAWorkerThread) {
    SYNCTASK_add(Task<1>, -1, 0, &log);
    Worker w;
    ASSERT_TRUE(w.Start(
        [](void*) {
            SYNCTASK_run();
            return 0;
        },
        nullptr));
    w.Join();
    EXPECT_EQ(log.runs[1], 0);
    SYNCTASK_run();
    EXPECT_EQ(log.runs[1], 1);
}

// ---- Library timer --------------------------------------------------------------------------------------

TEST_F(Threads, LibraryTimerTicksAtItsRate) {
    ASSERT_FALSE(bIsTimerInited);
    EXPECT_EQ(TIMER_init(0), 100);
    EXPECT_EQ(TIMER_init(50), 100);  // already running: nothing changes
    EXPECT_TRUE(bIsTimerInited);
    bool registered = false;
    for (auto* f : exitfunctions) registered |= f == TIMER_restore;
    EXPECT_TRUE(registered);
    EXPECT_EQ(Alarm.period, 607500);

    Clock_Step(1);  // the first expiry is at once
    const int32_t start = libticks.load();
    Clock_Step(OSSecondsToTicks(1));
    EXPECT_EQ(libticks.load() - start, 100);
    Clock_Step(OSMillisecondsToTicks(105));
    EXPECT_EQ(libticks.load() - start, 110);

    TIMER_restore();
    EXPECT_FALSE(bIsTimerInited);
    const int32_t stopped = libticks.load();
    Clock_Step(OSSecondsToTicks(1));
    EXPECT_EQ(libticks.load(), stopped);

    // It can be started again, at another rate.
    EXPECT_EQ(TIMER_init(50), 50);
    Clock_Step(1);
    const int32_t again = libticks.load();
    Clock_Step(OSSecondsToTicks(2));
    EXPECT_EQ(libticks.load() - again, 100);
    TIMER_restore();
}

TEST_F(Threads, SynchronousTasksFollowTheLibraryTimer) {
    std::memset(synctasks, 0, sizeof synctasks);
    TaskLog log;
    TIMER_init(100);
    SYNCTASK_add(Task<1>, 25, 0, &log);
    Clock_Step(1);
    for (int frame = 0; frame < 50; ++frame) {  // one second of 50 Hz frames
        SYNCTASK_run();
        Clock_Step(OSMillisecondsToTicks(20));
    }
    EXPECT_EQ(log.runs[1], 4);  // every 25 ticks
    TIMER_restore();
    std::memset(synctasks, 0, sizeof synctasks);
}

}  // namespace
