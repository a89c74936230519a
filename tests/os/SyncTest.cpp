#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/OS.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/OSThreads.h"

namespace {

class Sync : public ::testing::Test {
protected:
    void SetUp() override { OSInit(); }
};

// Spins (yielding) until the thread waits in a platform wait.
void UntilWaiting(OSThread* t) {
    while (t->state != OS_THREAD_STATE_WAITING) OSYieldThread();
}

TEST_F(Sync, MutexIsRecursiveAndTryLockFailsForOthers) {
    OSMutex m;
    OSInitMutex(&m);
    OSLockMutex(&m);
    OSLockMutex(&m);
    EXPECT_TRUE(OSTryLockMutex(&m));
    EXPECT_EQ(m.count, 3);
    EXPECT_EQ(m.thread, OSGetCurrentThread());

    BOOL otherGot = TRUE;
    {
        TestThread t([&] { otherGot = OSTryLockMutex(&m); });
    }
    EXPECT_FALSE(otherGot);

    OSUnlockMutex(&m);
    OSUnlockMutex(&m);
    OSUnlockMutex(&m);
    EXPECT_EQ(m.thread, nullptr);
    {
        TestThread t([&] {
            otherGot = OSTryLockMutex(&m);
            OSUnlockMutex(&m);
        });
    }
    EXPECT_TRUE(otherGot);

    DiagCapture diag;
    OSUnlockMutex(&m);  // not owned: refused, nothing changes
    EXPECT_TRUE(diag.contains("does not own"));
    EXPECT_EQ(m.count, 0);
}

TEST_F(Sync, LockBlocksUntilTheOwnerUnlocksFully) {
    OSMutex m;
    OSInitMutex(&m);
    std::vector<std::string> log;
    std::mutex logLock;
    auto note = [&](const char* s) {
        std::lock_guard<std::mutex> g(logLock);
        log.emplace_back(s);
    };
    OSLockMutex(&m);
    OSLockMutex(&m);
    TestThread t([&] {
        OSLockMutex(&m);
        note("other locked");
        OSUnlockMutex(&m);
    });
    UntilWaiting(t.get());
    note("first unlock");
    OSUnlockMutex(&m);
    // Still owned once: the other thread is still waiting.
    EXPECT_EQ(t.get()->state, OS_THREAD_STATE_WAITING);
    note("second unlock");
    OSUnlockMutex(&m);
    t.join();
    EXPECT_EQ(log, (std::vector<std::string>{"first unlock", "second unlock", "other locked"}));
}

// Many threads fighting over one mutex, some of them re-entering it and some waiting on a condition under
// it: every increment is made alone, and no unlock leaves a waiter asleep (the test would hang).
TEST_F(Sync, ContendedMutexExcludesAndWakesEveryWaiter) {
    OSMutex m;
    OSCond turn;
    OSInitMutex(&m);
    OSInitCond(&turn);
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    int64_t counter = 0;  // a plain field: only the mutex keeps the threads apart
    int64_t pingPong = 0;
    auto hammer = [&](int id) {
        for (int i = 0; i < kRounds; ++i) {
            OSLockMutex(&m);
            if (i % 7 == id) OSLockMutex(&m);
            const int64_t seen = counter;
            if (i % 64 == 0) OSYieldThread();
            counter = seen + 1;
            if (m.count == 2) OSUnlockMutex(&m);
            OSUnlockMutex(&m);
        }
    };
    // Two threads taking turns through the condition, so that waits and re-takes run in the crowd too.
    auto player = [&](int64_t parity) {
        for (int i = 0; i < 500; ++i) {
            OSLockMutex(&m);
            while (pingPong % 2 != parity) OSWaitCond(&turn, &m);
            ++pingPong;
            OSSignalCond(&turn);
            OSUnlockMutex(&m);
        }
    };
    {
        std::vector<std::unique_ptr<TestThread>> threads;
        for (int id = 0; id < kThreads; ++id) threads.push_back(std::make_unique<TestThread>([&, id] { hammer(id); }));
        threads.push_back(std::make_unique<TestThread>([&] { player(0); }));
        threads.push_back(std::make_unique<TestThread>([&] { player(1); }));
    }
    EXPECT_EQ(counter, int64_t{kThreads} * kRounds);
    EXPECT_EQ(pingPong, 1000);
    EXPECT_EQ(m.thread, nullptr);
    EXPECT_EQ(m.count, 0);
}

TEST_F(Sync, ConditionWaitReleasesAndRetakesTheMutexWithItsCount) {
    OSMutex m;
    OSCond c;
    OSInitMutex(&m);
    OSInitCond(&c);
    int ready = 0;
    int32_t countAfterWait = 0;
    TestThread waiter([&] {
        OSLockMutex(&m);
        OSLockMutex(&m);
        while (!ready) OSWaitCond(&c, &m);
        countAfterWait = m.count;
        OSUnlockMutex(&m);
        OSUnlockMutex(&m);
    });
    UntilWaiting(waiter.get());
    OSLockMutex(&m);  // free while the waiter waits on the condition
    ready = 1;
    OSSignalCond(&c);
    OSUnlockMutex(&m);
    waiter.join();
    EXPECT_EQ(countAfterWait, 2);
}

TEST_F(Sync, SemaphoreCountsAndBlocksAtZero) {
    OSSemaphore s;
    OSInitSemaphore(&s, 1);
    EXPECT_EQ(OSTryWaitSemaphore(&s), 1);
    EXPECT_EQ(OSTryWaitSemaphore(&s), 0);  // nothing taken
    EXPECT_EQ(OSGetSemaphoreCount(&s), 0);
    std::atomic<bool> through{false};
    TestThread t([&] {
        OSWaitSemaphore(&s);
        through = true;
    });
    UntilWaiting(t.get());
    EXPECT_FALSE(through);
    EXPECT_EQ(OSSignalSemaphore(&s), 0);
    t.join();
    EXPECT_TRUE(through);
    EXPECT_EQ(OSGetSemaphoreCount(&s), 0);
}

OSMessage Msg(uintptr_t v) {
    return reinterpret_cast<OSMessage>(v);
}

TEST_F(Sync, MessageQueueOrderJamAndNonBlockingRefusal) {
    OSMessageQueue mq;
    OSMessage slots[3];
    OSInitMessageQueue(&mq, slots, 3);
    OSMessage m;
    EXPECT_FALSE(OSReceiveMessage(&mq, &m, OS_MESSAGE_NOBLOCK));
    EXPECT_TRUE(OSSendMessage(&mq, Msg(1), OS_MESSAGE_NOBLOCK));
    EXPECT_TRUE(OSSendMessage(&mq, Msg(2), OS_MESSAGE_NOBLOCK));
    EXPECT_TRUE(OSJamMessage(&mq, Msg(9), OS_MESSAGE_NOBLOCK));
    EXPECT_FALSE(OSSendMessage(&mq, Msg(3), OS_MESSAGE_NOBLOCK));
    EXPECT_FALSE(OSJamMessage(&mq, Msg(3), OS_MESSAGE_NOBLOCK));
    std::vector<uintptr_t> got;
    while (OSReceiveMessage(&mq, &m, OS_MESSAGE_NOBLOCK)) got.push_back(reinterpret_cast<uintptr_t>(m));
    EXPECT_EQ(got, (std::vector<uintptr_t>{9, 1, 2}));
}

TEST_F(Sync, BlockingSendAndReceiveWaitForEachOther) {
    OSMessageQueue mq;
    OSMessage slot[1];
    OSInitMessageQueue(&mq, slot, 1);
    std::vector<uintptr_t> got;
    TestThread consumer([&] {
        OSMessage m;
        for (int i = 0; i < 50; ++i) {
            OSReceiveMessage(&mq, &m, OS_MESSAGE_BLOCK);
            got.push_back(reinterpret_cast<uintptr_t>(m));
        }
    });
    // The one-slot queue makes the producer wait for the consumer at every message.
    for (uintptr_t i = 1; i <= 50; ++i) ASSERT_TRUE(OSSendMessage(&mq, Msg(i), OS_MESSAGE_BLOCK));
    consumer.join();
    ASSERT_EQ(got.size(), 50u);
    for (uintptr_t i = 0; i < 50; ++i) EXPECT_EQ(got[i], i + 1);
}

TEST_F(Sync, DamagedOrEmptyQueuesAreRefused) {
    DiagCapture diag;
    OSMessageQueue mq;
    OSInitMessageQueue(&mq, nullptr, 4);  // no array: holds nothing
    EXPECT_EQ(mq.msgCount, 0);
    EXPECT_FALSE(OSSendMessage(&mq, Msg(1), OS_MESSAGE_BLOCK));  // never blocks forever on no room
    OSMessage slots[2];
    OSInitMessageQueue(&mq, slots, 2);
    mq.firstIndex = 7;  // damaged
    EXPECT_FALSE(OSSendMessage(&mq, Msg(1), OS_MESSAGE_NOBLOCK));
    EXPECT_FALSE(OSReceiveMessage(&mq, nullptr, OS_MESSAGE_NOBLOCK));
    EXPECT_TRUE(diag.contains("damaged"));
}

// A one-shot signal over a one-slot queue, as the core library builds it: setting it twice before a
// wait releases exactly one wait, and the record may be overwritten once destroyed.
TEST_F(Sync, OneSlotQueueAsSignal) {
    struct Signal {
        uint32_t word;
        OSMessageQueue mq;
        OSMessage slot;
    } sig;
    OSInitMessageQueue(&sig.mq, &sig.slot, 1);
    OSSendMessage(&sig.mq, nullptr, OS_MESSAGE_NOBLOCK);
    EXPECT_FALSE(OSSendMessage(&sig.mq, nullptr, OS_MESSAGE_NOBLOCK));
    EXPECT_TRUE(OSReceiveMessage(&sig.mq, nullptr, OS_MESSAGE_BLOCK));
    EXPECT_FALSE(OSReceiveMessage(&sig.mq, nullptr, OS_MESSAGE_NOBLOCK));
    for (size_t i = 0; i < sizeof sig / 4; ++i) {
        uint32_t dead = 0xDEADBEEF;
        std::memcpy(reinterpret_cast<uint8_t*>(&sig) + i * 4, &dead, 4);
    }
}

TEST_F(Sync, InterruptLockExcludesOtherThreadsAndNests) {
    EXPECT_TRUE(OSDisableInterrupts());   // were enabled
    EXPECT_FALSE(OSDisableInterrupts());  // already disabled
    EXPECT_TRUE(OSInterruptsDisabled());
    std::atomic<bool> other{false};
    TestThread t([&] {
        BOOL e = OSDisableInterrupts();
        other = true;
        OSRestoreInterrupts(e);
    });
    for (int i = 0; i < 100; ++i) OSYieldThread();
    EXPECT_FALSE(other);
    EXPECT_FALSE(OSRestoreInterrupts(FALSE));  // inner restore keeps them disabled
    EXPECT_TRUE(OSInterruptsDisabled());
    // Enabling inside a disabled section (as an interrupt handler may) releases the lock for a while.
    EXPECT_FALSE(OSEnableInterrupts());
    t.join();
    EXPECT_TRUE(other);
    EXPECT_TRUE(OSRestoreInterrupts(FALSE));  // back to disabled
    EXPECT_FALSE(OSRestoreInterrupts(TRUE));
    EXPECT_FALSE(OSInterruptsDisabled());
}

}  // namespace
