#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/OSThreads.h"

namespace {

constexpr OSTime kMs = OSMillisecondsToTicks(1);

class VirtualClock : public ::testing::Test {
protected:
    void SetUp() override {
        Clock_SetMode(ClockMode::Virtual);
        OSInit();
        Clock_SetFieldRate(50);
    }
};

struct Fired {
    std::vector<std::pair<int, OSTime>> log;  // (alarm id, time it fired)
};
Fired* gFired;

void LogAlarm(OSAlarm* a, OSContext*) {
    gFired->log.emplace_back(static_cast<int>(reinterpret_cast<uintptr_t>(OSGetAlarmUserData(a))),
                             Clock_Now());
    EXPECT_TRUE(OSInterruptsDisabled());
}

void Arm(OSAlarm* a, int id, OSTime after) {
    OSCreateAlarm(a);
    OSSetAlarmUserData(a, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    OSSetAlarm(a, after, LogAlarm);
}

TEST_F(VirtualClock, StandsStillUntilAdvanced) {
    OSTime t0 = Clock_Now();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Clock_Now(), t0);
    Clock_Step(123);
    EXPECT_EQ(Clock_Now(), t0 + 123);
    Clock_Set(t0);  // never backwards
    EXPECT_EQ(Clock_Now(), t0 + 123);
}

TEST_F(VirtualClock, StepFiresAlarmsInDeadlineOrderAtTheirTimes) {
    Fired f;
    gFired = &f;
    OSTime t0 = Clock_Now();
    OSAlarm a, b, c, cancelled;
    Arm(&a, 1, 30 * kMs);
    Arm(&b, 2, 10 * kMs);
    Arm(&c, 3, 10 * kMs);  // same deadline as b: fires after it
    Arm(&cancelled, 4, 20 * kMs);
    OSCancelAlarm(&cancelled);
    Clock_Step(25 * kMs);
    ASSERT_EQ(f.log.size(), 2u);
    EXPECT_EQ(f.log[0], std::make_pair(2, t0 + 10 * kMs));
    EXPECT_EQ(f.log[1], std::make_pair(3, t0 + 10 * kMs));
    EXPECT_EQ(Clock_Now(), t0 + 25 * kMs);
    Clock_Step(5 * kMs);
    ASSERT_EQ(f.log.size(), 3u);
    EXPECT_EQ(f.log[2], std::make_pair(1, t0 + 30 * kMs));
    gFired = nullptr;
}

TEST_F(VirtualClock, PeriodicAlarmFiresOncePerPeriodPassed) {
    Fired f;
    gFired = &f;
    OSTime t0 = Clock_Now();
    OSAlarm p;
    OSCreateAlarm(&p);
    OSSetAlarmUserData(&p, reinterpret_cast<void*>(7));
    // Started "now", every 10 ms, as the core library's 100 Hz timer does.
    OSSetPeriodicAlarm(&p, OSGetTime(), 10 * kMs, LogAlarm);
    Clock_Step(55 * kMs);
    OSCancelAlarm(&p);
    ASSERT_EQ(f.log.size(), 6u);  // at 0, 10, ..., 50 ms
    for (size_t i = 0; i < f.log.size(); ++i)
        EXPECT_EQ(f.log[i].second, t0 + static_cast<OSTime>(i) * 10 * kMs);
    Clock_Step(100 * kMs);
    EXPECT_EQ(f.log.size(), 6u);

    // A start in the past lines up with its period.
    f.log.clear();
    OSTime t1 = Clock_Now();
    OSSetPeriodicAlarm(&p, OSGetTime() - 25 * kMs, 10 * kMs, LogAlarm);
    Clock_Step(10 * kMs);
    OSCancelAlarm(&p);
    ASSERT_EQ(f.log.size(), 1u);
    EXPECT_EQ(f.log[0].second, t1 + 5 * kMs);
    gFired = nullptr;
}

TEST_F(VirtualClock, SleepingThreadsMakeTheClockJump) {
    OSTime t0 = Clock_Now();
    OSSleepMilliseconds(33);
    EXPECT_EQ(Clock_Now(), t0 + 33 * kMs);
    OSSleepTicks(0);  // a yield
    EXPECT_EQ(Clock_Now(), t0 + 33 * kMs);
}

// A worker polls a flag with sleeps while the main thread sleeps: every platform thread waits, so the
// clock jumps from alarm to alarm and both make progress, exactly on time.
TEST_F(VirtualClock, PollingWithSleepsProgressesWithoutDeadlock) {
    std::atomic<bool> stop{false};
    std::vector<OSTime> polls;
    OSTime t0 = Clock_Now();
    TestThread poller([&] {
        while (!stop) {
            polls.push_back(Clock_Now() - t0);
            OSSleepMilliseconds(33);
        }
    });
    OSSleepSeconds(1);
    EXPECT_EQ(Clock_Now(), t0 + OSSecondsToTicks(1));
    stop = true;
    poller.join();
    // Polls at 0, 33, ..., 990 ms; the main thread sets the flag at 1000 ms, so the poller's wake at
    // 1023 ms ends it.
    ASSERT_EQ(polls.size(), 31u);
    for (size_t i = 0; i < polls.size(); ++i) EXPECT_EQ(polls[i], static_cast<OSTime>(i) * 33 * kMs);
    EXPECT_EQ(Clock_Now(), t0 + 31 * 33 * kMs);
}

// The main thread steps the clock while a worker sleeps in short steps: each wake-up runs to its next
// sleep before time moves on, so the worker sees every one of its deadlines.
TEST_F(VirtualClock, StepLetsWokenThreadsRunBeforeMovingOn) {
    std::atomic<bool> stop{false};
    std::vector<OSTime> wakes;
    OSTime t0 = Clock_Now();
    TestThread worker([&] {
        while (!stop) {
            OSSleepMilliseconds(10);
            wakes.push_back(Clock_Now() - t0);
        }
    });
    while (worker.get()->state != OS_THREAD_STATE_WAITING) OSYieldThread();
    Clock_Step(100 * kMs);
    stop = true;
    std::vector<OSTime> seen = wakes;
    Clock_Step(10 * kMs);
    worker.join();
    ASSERT_EQ(seen.size(), 10u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<OSTime>(i + 1) * 10 * kMs);
}

TEST_F(VirtualClock, MessagesBetweenSleepingThreadsKeepExactTime) {
    OSMessageQueue mq;
    OSMessage slots[4];
    OSInitMessageQueue(&mq, slots, 4);
    OSTime t0 = Clock_Now();
    TestThread producer([&] {
        for (uintptr_t i = 1; i <= 5; ++i) {
            OSSleepMilliseconds(20);
            OSSendMessage(&mq, reinterpret_cast<OSMessage>(i), OS_MESSAGE_BLOCK);
        }
    });
    for (int i = 1; i <= 5; ++i) {
        OSMessage m;
        ASSERT_TRUE(OSReceiveMessage(&mq, &m, OS_MESSAGE_BLOCK));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(m), static_cast<uintptr_t>(i));
        EXPECT_EQ(Clock_Now(), t0 + i * 20 * kMs);
    }
    producer.join();
}

std::atomic<int> gHookRuns;
std::atomic<bool> gHookHadIrq;
uint32_t gFlagAt;
std::atomic<bool> gFlag;

void CountingHook(uint32_t count, void*) {
    ++gHookRuns;
    gHookHadIrq = OSInterruptsDisabled();
    if (count == gFlagAt) gFlag = true;
}

TEST_F(VirtualClock, RetraceWaitAdvancesOneFieldAndRunsHooks) {
    int id = Clock_AddRetraceHook(CountingHook, nullptr);
    ASSERT_GT(id, 0);
    gHookRuns = 0;
    uint32_t n0 = Clock_RetraceCount();
    Clock_WaitForRetrace();
    OSTime at = Clock_Now();
    EXPECT_EQ(Clock_RetraceCount(), n0 + 1);
    Clock_WaitForRetrace();
    EXPECT_EQ(Clock_Now(), at + kClockFieldPeriod50Hz);
    EXPECT_EQ(gHookRuns, 2);
    EXPECT_TRUE(gHookHadIrq);

    Clock_SetFieldRate(60);
    Clock_WaitForRetrace();
    EXPECT_EQ(Clock_Now(), at + kClockFieldPeriod50Hz + kClockFieldPeriod60Hz);
    Clock_SetFieldRate(50);

    // A step over several fields runs the hooks once per field boundary.
    gHookRuns = 0;
    Clock_Step(3 * kClockFieldPeriod50Hz);
    EXPECT_EQ(gHookRuns, 3);
    Clock_RemoveRetraceHook(id);
    Clock_Step(3 * kClockFieldPeriod50Hz);
    EXPECT_EQ(gHookRuns, 3);

    DiagCapture diag;
    Clock_SetFieldRate(55);
    EXPECT_TRUE(diag.contains("55 Hz refused"));
    EXPECT_EQ(Clock_FieldPeriod(), kClockFieldPeriod50Hz);
}

TEST_F(VirtualClock, WaitUntilAdvancesFieldByFieldToTheCondition) {
    int id = Clock_AddRetraceHook(CountingHook, nullptr);
    gFlag = false;
    gFlagAt = Clock_RetraceCount() + 4;
    Clock_WaitUntil([](void*) { return gFlag.load(); }, nullptr);
    EXPECT_EQ(Clock_RetraceCount(), gFlagAt);
    // Already true: no time passes.
    OSTime t = Clock_Now();
    Clock_WaitUntil([](void*) { return true; }, nullptr);
    EXPECT_EQ(Clock_Now(), t);
    Clock_RemoveRetraceHook(id);
}

// A wait on a thread queue that only a retrace hook wakes (as a video library waits for the retrace):
// with hooks installed, an idle system jumps to the next field.
OSThreadQueue gRetraceWaiters;
void WakeOnRetrace(uint32_t, void*) {
    OSWakeupThread(&gRetraceWaiters);
}

TEST_F(VirtualClock, IdleSystemJumpsToTheNextFieldWhenHooksWait) {
    OSInitThreadQueue(&gRetraceWaiters);
    int id = Clock_AddRetraceHook(WakeOnRetrace, nullptr);
    Clock_WaitForRetrace();
    uint32_t n0 = Clock_RetraceCount();
    OSTime at = Clock_Now();
    OSSleepThread(&gRetraceWaiters);
    EXPECT_EQ(Clock_RetraceCount(), n0 + 1);
    EXPECT_EQ(Clock_Now(), at + kClockFieldPeriod50Hz);
    Clock_RemoveRetraceHook(id);
}

void SelfAdvancingHook(uint32_t, void*) {
    Clock_WaitForRetrace();
}

TEST_F(VirtualClock, AHookThatAdvancesTheClockIsRefusedNotDeadlocked) {
    DiagCapture diag;
    int id = Clock_AddRetraceHook(SelfAdvancingHook, nullptr);
    uint32_t n0 = Clock_RetraceCount();
    Clock_WaitForRetrace();
    Clock_RemoveRetraceHook(id);
    EXPECT_EQ(Clock_RetraceCount(), n0 + 1);
    EXPECT_TRUE(diag.contains("Clock_WaitForRetrace: called while this thread advances the clock"));
}

TEST_F(VirtualClock, HostWorkHoldsTheClock) {
    OSTime t0 = Clock_Now();
    std::atomic<OSTime> seen{-1};
    Clock_Hold();
    std::thread host([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = Clock_Now();
        Clock_Release();
    });
    OSSleepMilliseconds(1);  // cannot complete while the host work is held
    host.join();
    EXPECT_EQ(seen, t0);
    EXPECT_EQ(Clock_Now(), t0 + kMs);

    DiagCapture diag;
    Clock_Release();
    EXPECT_TRUE(diag.contains("not held"));
}

// Settling: a platform thread woken with work (here a semaphore, then host time spent before it waits
// again) and host work that holds the clock are finished before Clock_Settle returns, however late they
// start; a thread that waits on an alarm stays waiting, and the clock does not move.
TEST_F(VirtualClock, SettleLetsTheOthersFinishTheirWorkWithoutMovingTheClock) {
    OSSemaphore work;
    OSInitSemaphore(&work, 0);
    std::atomic<int> done{0};
    std::atomic<bool> slept{false};
    TestThread worker([&] {
        for (int i = 0; i < 3; ++i) {
            OSWaitSemaphore(&work);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++done;
        }
    });
    TestThread sleeper([&] {
        OSSleepMilliseconds(3);
        slept = true;
    });
    Clock_Settle();
    const OSTime t0 = Clock_Now();
    for (int i = 1; i <= 3; ++i) {
        OSSignalSemaphore(&work);
        Clock_Settle();
        EXPECT_EQ(done.load(), i);
    }
    Clock_Hold();
    std::atomic<bool> released{false};
    std::thread host([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        released = true;
        Clock_Release();
    });
    Clock_Settle();
    EXPECT_TRUE(released.load());
    host.join();
    EXPECT_FALSE(slept.load());
    EXPECT_EQ(Clock_Now(), t0);
    worker.join();
    Clock_Step(3 * kMs);
    sleeper.join();
    EXPECT_TRUE(slept.load());
}

// ---- One platform thread at a time ------------------------------------------------------------------

// Threads that take host time between their waits (sleeps, yields, messages, a mutex and a condition) never
// run side by side in virtual time, and none of those waits deadlocks with the run token.
TEST_F(VirtualClock, OnlyOnePlatformThreadRunsAtATime) {
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    auto work = [&] {
        const int n = ++inside;
        if (n > most) most = n;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        --inside;
    };
    OSMutex m;
    OSInitMutex(&m);
    OSCond c;
    OSInitCond(&c);
    OSMessageQueue mq;
    OSMessage slots[2];
    OSInitMessageQueue(&mq, slots, 2);
    int turn = 0;
    bool mainDone = false;
    std::vector<std::unique_ptr<TestThread>> threads;
    for (int id = 0; id < 4; ++id) {
        threads.push_back(std::make_unique<TestThread>(
            [&, id] {
                for (int i = 0; i < 6; ++i) {
                    work();
                    switch ((id + i) % 4) {
                        case 0: OSSleepMilliseconds(1 + id); break;
                        case 1: OSYieldThread(); break;
                        case 2:
                            OSSendMessage(&mq, nullptr, OS_MESSAGE_BLOCK);
                            OSReceiveMessage(&mq, nullptr, OS_MESSAGE_BLOCK);
                            break;
                        default: {
                            OSLockMutex(&m);
                            work();
                            const int seen = turn;
                            while (turn == seen && !mainDone) OSWaitCond(&c, &m);
                            OSUnlockMutex(&m);
                        }
                    }
                }
            },
            8 + 4 * (id % 2)));
    }
    for (int i = 0; i < 20; ++i) {
        OSLockMutex(&m);
        work();
        ++turn;
        mainDone = i == 19;
        OSSignalCond(&c);
        OSUnlockMutex(&m);
        OSSleepMilliseconds(1);
    }
    for (auto& t : threads) t->join();
    EXPECT_EQ(most.load(), 1);
}

// A woken thread of higher priority (a lower number) than its waker takes over at once; one of equal or
// lower priority, or one just started, runs when the waker waits. Woken together, ready threads run by
// priority, equal priorities in the order they were woken.
TEST_F(VirtualClock, TheRunTokenGoesToTheHighestPriorityAndThenFirstWoken) {
    struct Case {
        int priority;
        const char* order;  // the main thread (priority 16) sends, logs 'M', then waits
    };
    const Case cases[] = {{8, "WM"}, {15, "WM"}, {16, "MW"}, {24, "MW"}};
    for (const Case& c : cases) {
        std::string log;
        OSMessageQueue mq;
        OSMessage slot;
        OSInitMessageQueue(&mq, &slot, 1);
        TestThread woken(
            [&] {
                OSReceiveMessage(&mq, nullptr, OS_MESSAGE_BLOCK);
                log += 'W';
            },
            c.priority);
        OSSleepMilliseconds(1);  // the thread waits for its message
        OSSendMessage(&mq, nullptr, OS_MESSAGE_BLOCK);
        log += 'M';
        woken.join();
        EXPECT_EQ(log, c.order) << "priority " << c.priority;
    }

    // A thread that starts does not take over from the thread that starts it, whatever its priority.
    {
        std::string log;
        TestThread started([&] { log += 'S'; }, 8);
        log += 'M';
        started.join();
        EXPECT_EQ(log, "MS");
    }

    // Four threads wait on one queue that an alarm wakes: they run by priority, then in queue order.
    std::string log;
    OSThreadQueue queue;
    OSInitThreadQueue(&queue);
    std::vector<std::unique_ptr<TestThread>> sleepers;
    const std::pair<char, int> who[] = {{'a', 20}, {'b', 10}, {'c', 20}, {'d', 10}};
    for (const auto& [name, priority] : who) {
        sleepers.push_back(std::make_unique<TestThread>(
            [&log, &queue, name = name] {
                OSSleepThread(&queue);
                log += name;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                log += name;
            },
            priority));
        OSSleepTicks(0);  // it runs to its wait
    }
    OSAlarm alarm;
    OSCreateAlarm(&alarm);
    OSSetAlarmUserData(&alarm, &queue);
    OSSetAlarm(&alarm, 5 * kMs, [](OSAlarm* a, OSContext*) {
        OSWakeupThread(static_cast<OSThreadQueue*>(OSGetAlarmUserData(a)));
    });
    for (auto& t : sleepers) t->join();
    EXPECT_EQ(log, "bbddaacc");
}

TEST_F(VirtualClock, CalendarStartsAtTheFixedDate) {
    OSCalendarTime ct;
    OSTicksToCalendarTime(OSGetTime() - Clock_Now(), &ct);
    EXPECT_EQ(ct.year, 2008);
    EXPECT_EQ(ct.mon + 1, 4);
    EXPECT_EQ(ct.mday, 3);
    EXPECT_EQ(ct.hour, 13);
    EXPECT_EQ(ct.min, 7);
    EXPECT_EQ(ct.sec, 0);
}

std::atomic<int> gRealFires;
void CountReal(OSAlarm*, OSContext*) {
    ++gRealFires;
}

TEST(RealClock, AlarmsAndRetracesFollowTheHostClock) {
    OSInit();
    Clock_SetMode(ClockMode::Real);
    OSTime t0 = Clock_Now();
    gRealFires = 0;
    OSAlarm a;
    OSCreateAlarm(&a);
    OSSetAlarm(&a, 2 * kMs, CountReal);
    OSSleepMilliseconds(5);
    EXPECT_GE(Clock_Now() - t0, 5 * kMs);
    EXPECT_EQ(gRealFires, 1);
    uint32_t n = Clock_RetraceCount();
    Clock_WaitForRetrace();
    EXPECT_GT(Clock_RetraceCount(), n);
    DiagCapture diag;
    Clock_Step(kMs);
    EXPECT_TRUE(diag.contains("real time"));
    Clock_SetMode(ClockMode::Virtual);
    OSTime v = Clock_Now();
    EXPECT_GE(v, t0 + 5 * kMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(Clock_Now(), v);
}

// A field that takes longer than its time: the boundary it overran passes on time, and the wait after
// it ends at the next boundary on the grid; the fields after it are not hurried to catch up.
TEST(RealClock, AnOverlongFieldIsShownLateAndLaterFieldsKeepTheirTime) {
    OSInit();
    Clock_SetMode(ClockMode::Real);
    Clock_SetFieldRate(50);
    Clock_WaitForRetrace();
    const uint32_t c0 = Clock_RetraceCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a game field of 30 ms
    Clock_WaitForRetrace();
    EXPECT_GE(Clock_RetraceCount(), c0 + 2) << "the boundary inside the long field still passed";
    for (int field = 0; field < 3; ++field) {
        const uint32_t c = Clock_RetraceCount();
        const OSTime t = Clock_Now();
        Clock_WaitForRetrace();
        EXPECT_EQ(Clock_RetraceCount(), c + 1);
        // Hurried fields would follow back to back; a quarter period leaves room for the host waking
        // this thread late on a busy machine.
        EXPECT_GE(Clock_Now() - t, kClockFieldPeriod50Hz / 4) << "field " << field << " was hurried";
    }
    Clock_SetMode(ClockMode::Virtual);
}

// The timer thread held off for five fields (here by the interrupt lock) raises one retrace for all
// of them when it runs again, not five back to back.
TEST(RealClock, RetracesMissedWhileTheTimerWasHeldOffAreSkippedNotBunched) {
    OSInit();
    Clock_SetMode(ClockMode::Real);
    Clock_SetFieldRate(50);
    Clock_WaitForRetrace();
    const uint32_t c0 = Clock_RetraceCount();
    const uint64_t s0 = Clock_SkippedRetraces();
    const BOOL level = OSDisableInterrupts();
    std::this_thread::sleep_for(std::chrono::milliseconds(110));
    OSRestoreInterrupts(level);
    // Wait for the timer thread to run again (on a loaded machine it may take more than a moment).
    for (int i = 0; i < 200 && Clock_RetraceCount() == c0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_LE(Clock_RetraceCount(), c0 + 2);
    EXPECT_GE(Clock_SkippedRetraces() - s0, 3u);
    // The grid is kept: the next boundary comes a field (or less) later, not at once.
    const uint32_t c1 = Clock_RetraceCount();
    Clock_WaitForRetrace();
    EXPECT_EQ(Clock_RetraceCount(), c1 + 1);
    Clock_SetMode(ClockMode::Virtual);
}

}  // namespace
