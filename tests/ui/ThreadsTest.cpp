// Per-frame callbacks and sequences: run counts, the cursor rules of the chain, how sequence steps
// spread over passes, and callbacks (a sequence's runner among them) that wait for memory in a full heap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DiagCapture.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/ZifSequence.h"
#include "ui/ZifSubscriberManager.h"

namespace {

std::vector<std::string> gLog;
int gAnswerOneOnCall = 0;
int gCalls = 0;

// Handles are plain markers here: distinct addresses that the callbacks log.
IZifSubscriberBase gA, gB, gC;
const char* NameOf(IZifSubscriberBase* h) { return h == &gA ? "A" : h == &gB ? "B" : h == &gC ? "C" : "?"; }

ZifThreadReturnValue Log(IZifSubscriberBase* h) {
    gLog.push_back(NameOf(h));
    return 0;
}
ZifThreadReturnValue OneOnCall(IZifSubscriberBase* h) {
    gLog.push_back(NameOf(h));
    return ++gCalls == gAnswerOneOnCall ? 1 : 0;
}
ZifThreadReturnValue RemoveSelf(IZifSubscriberBase* h) {
    gLog.push_back(std::string(NameOf(h)) + "-");
    ZifThreadManager::GetManager()->RemoveThread(h, &RemoveSelf);
    return 0;
}

class Threads : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        threads = ZifThreadManager::GetManager();
        ASSERT_NE(threads, nullptr);
        gLog.clear();
        gCalls = 0;
    }
    std::vector<std::string> Pass() {
        gLog.clear();
        ZifThreadManager::UpdateThread(threads);
        return gLog;
    }
    // Takes every block of a callback node's size the runtime heap still has, until none is left.
    void FillHeap() {
        while (void* b = ZifAllocator::aAlloc(sizeof(ZifThread))) held.push_back(b);
        ASSERT_FALSE(held.empty());
    }
    void FreeHeap() {
        for (void* b : held) ZifAllocator::aFree(b);
        held.clear();
    }
    void TearDown() override {
        FreeHeap();
        ZifRuntimeTest::TearDown();
    }
    ZifThreadManager* threads = nullptr;
    std::vector<void*> held;
};

using L = std::vector<std::string>;

TEST_F(Threads, OneShotRunsOnceAndKeptRunsUntilItAnswersOne) {
    gAnswerOneOnCall = 3;
    threads->AddThread(&gA, &Log, false);
    threads->AddThread(&gB, &OneOnCall, true);
    // Each insertion lands in front of the cursor, which rests on the head between passes.
    EXPECT_EQ(Pass(), (L{"B", "A"}));
    EXPECT_EQ(Pass(), (L{"B"}));
    EXPECT_EQ(Pass(), (L{"B"}));
    EXPECT_EQ(Pass(), (L{}));
    EXPECT_EQ(threads->mHead, nullptr);
}

TEST_F(Threads, ReAddingKeepsOneNodeAtTheFrontWithTheNewKeepFlag) {
    threads->AddThread(&gA, &Log, true);
    threads->AddThread(&gB, &Log, true);
    threads->AddThread(&gA, &Log, false);
    EXPECT_EQ(threads->Count(), 2);
    EXPECT_EQ(Pass(), (L{"A", "B"}));
    EXPECT_EQ(Pass(), (L{"B"})) << "the second add made A one-shot";
}

TEST_F(Threads, ACallbackThatRemovesItselfDoesNotStopThePass) {
    // The cursor stays on the first node added, so later ones line up in front of it: A, B, C.
    threads->AddThread(&gC, &Log, true);
    threads->AddThread(&gA, &Log, true);
    threads->AddThread(&gB, &RemoveSelf, true);
    EXPECT_EQ(Pass(), (L{"A", "B-", "C"}));
    EXPECT_EQ(Pass(), (L{"A", "C"}));
    threads->RemoveThread(&gB, &Log);  // not in the chain: nothing happens
    EXPECT_EQ(threads->Count(), 2);
}

TEST_F(Threads, APassStopsAfterItsNodeLimit) {
    // 10,002 kept nodes: one pass runs 10,001 of them.
    static IZifSubscriberBase handles[10002];
    for (auto& h : handles) threads->AddThread(&h, [](IZifSubscriberBase*) -> ZifThreadReturnValue {
        ++gCalls;
        return 0;
    }, true);
    ZifThreadManager::UpdateThread(threads);
    EXPECT_EQ(gCalls, ZifThreadManager::kMaxNodesPerPass);
    threads->FreeAll();
}

TEST_F(Threads, AnAddInAFullHeapWaitsAndIsAddedOnThePassAfterMemoryReturns) {
    threads->AddThread(&gC, &Log, true);
    FillHeap();
    DiagCapture diag;
    threads->AddThread(&gA, &Log, true);
    threads->AddThread(&gB, &Log, false);
    EXPECT_TRUE(diag.contains("no memory for a per-frame callback; it is added on a later pass")) << diag.lines().size();
    EXPECT_TRUE(threads->IsWaiting(&gA, &Log));
    EXPECT_EQ(Pass(), (L{"C"})) << "still no memory: the waiting adds keep waiting";
    EXPECT_TRUE(threads->IsWaiting(&gB, &Log));
    diag.clear();
    EXPECT_EQ(Pass(), (L{"C"}));
    EXPECT_TRUE(diag.lines().empty()) << "a pass that still finds no memory says nothing more: " << diag.lines()[0];

    FreeHeap();
    // Added in the order asked, each in front of the cursor (resting on the head), before the pass runs them.
    EXPECT_EQ(Pass(), (L{"A", "B", "C"}));
    EXPECT_TRUE(diag.contains("2 per-frame callback(s) that waited for memory added; 0 still wait"));
    EXPECT_FALSE(threads->IsWaiting(&gA, &Log));
    EXPECT_EQ(Pass(), (L{"A", "C"})) << "B was one-shot";
}

TEST_F(Threads, AWaitingAddIsDroppedByRemovingItAndTheWaitingRowHasALimit) {
    FillHeap();
    DiagCapture diag;
    threads->AddThread(&gA, &Log, true);
    threads->RemoveThread(&gA, &Log);
    EXPECT_FALSE(threads->IsWaiting(&gA, &Log));
    static IZifSubscriberBase handles[ZifThreadManager::kMaxWaitingAdds + 1];
    for (auto& h : handles) threads->AddThread(&h, &Log, true);
    EXPECT_TRUE(diag.contains("already wait; it is not added"));
    EXPECT_FALSE(threads->IsWaiting(&handles[ZifThreadManager::kMaxWaitingAdds], &Log));
    FreeHeap();
    Pass();
    EXPECT_EQ(threads->Count(), ZifThreadManager::kMaxWaitingAdds) << "the removed add never comes back";
    EXPECT_EQ(threads->Find(&gA, &Log), nullptr);
}

// ---- Sequences ------------------------------------------------------------------------------------------

struct Script {
    std::vector<TZifSequenceStatus> answers;
    size_t next = 0;
    std::string name;
    std::vector<bool> firstCalls;
};
Script gScripts[4];

TZifSequenceStatus Step(IZifSubscriberBase*, bool firstCall, void* data) {
    Script& s = *static_cast<Script*>(data);
    gLog.push_back(s.name);
    s.firstCalls.push_back(firstCall);
    return s.answers[std::min(s.next++, s.answers.size() - 1)];
}

// The sequence lies in runtime memory (its handle goes into the chain).
class Sequences : public Threads {
protected:
    void SetUp() override {
        Threads::SetUp();
        seq = new (ZifAllocator::aAlloc(sizeof(ZifSequence))) ZifSequence();
        for (int i = 0; i < 4; ++i) gScripts[i] = Script{{}, 0, std::string(1, char('1' + i)), {}};
    }
    void TearDown() override {
        seq->~ZifSequence();
        ZifAllocator::aFree(seq);
        Threads::TearDown();
    }
    void Add(int i, std::vector<TZifSequenceStatus> answers) {
        gScripts[i].answers = std::move(answers);
        seq->AddToSequence(nullptr, &Step, &gScripts[i]);
    }
    ZifSequence* seq = nullptr;
};

TEST_F(Sequences, StatusesDecideWhetherTheNextStepRunsNowOrNextPass) {
    EXPECT_EQ(threads->Find(seq, &ZifSequence::RunSequenceThread_func), nullptr) << "idle: no runner";
    Add(0, {2});
    Add(1, {2});
    Add(2, {1});
    Add(3, {0, 0, 0, 2});
    EXPECT_NE(threads->Find(seq, &ZifSequence::RunSequenceThread_func), nullptr);
    EXPECT_EQ(Pass(), (L{"1", "2", "3"}));
    EXPECT_EQ(Pass(), (L{"4"}));
    EXPECT_EQ(Pass(), (L{"4"}));
    EXPECT_EQ(Pass(), (L{"4"}));
    EXPECT_EQ(Pass(), (L{"4"}));
    EXPECT_EQ(gScripts[3].firstCalls, (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(seq->IsSequenceComplete());
    EXPECT_EQ(threads->Find(seq, &ZifSequence::RunSequenceThread_func), nullptr) << "the runner left";
    EXPECT_EQ(Pass(), (L{}));
}

TEST_F(Sequences, AStallOfThreeRunsTheNextStepTwoPassesLater) {
    seq->AddStall(3);
    Add(0, {2});
    EXPECT_EQ(Pass(), (L{}));
    EXPECT_EQ(Pass(), (L{}));
    EXPECT_EQ(Pass(), (L{"1"}));
}

TEST_F(Sequences, ANewRunDropsAStaleAnimationFlag) {
    seq->ac = 1;  // left from an earlier, finished sequence
    seq->AddWaitForAnim();
    Add(0, {2});
    EXPECT_EQ(seq->ac, 0);
    EXPECT_EQ(Pass(), (L{}));
    seq->ac = 2;
    EXPECT_EQ(Pass(), (L{})) << "only 1 ends the wait";
    seq->ac = 1;
    EXPECT_EQ(Pass(), (L{"1"}));
    EXPECT_EQ(seq->ac, 0);
}

TEST_F(Sequences, StepsAddedWhileRunningExtendTheRunAndClearEndsIt) {
    Add(0, {1});
    Add(1, {0});
    EXPECT_EQ(Pass(), (L{"1"}));
    Add(2, {2});  // appended behind the waiting step
    EXPECT_EQ(Pass(), (L{"2"}));
    seq->ClearSequence();
    EXPECT_EQ(threads->Find(seq, &ZifSequence::RunSequenceThread_func), nullptr);
    EXPECT_EQ(Pass(), (L{}));
    Add(2, {2});
    EXPECT_EQ(Pass(), (L{"3"}));
}

// A sequence started in a full heap (a screen's close run when the round's heap was full) gets no runner
// node at first: its steps wait and run once memory is back, instead of never.
TEST_F(Sequences, ARunnerThatFoundNoMemoryRunsTheStepsOnceMemoryReturns) {
    for (int i = 0; i < 3; ++i) Add(i, {2});  // grows the step storage while there is memory
    EXPECT_EQ(Pass(), (L{"1", "2", "3"}));
    FillHeap();
    DiagCapture diag;
    Add(1, {2});
    Add(2, {1});
    EXPECT_TRUE(threads->IsWaiting(seq, &ZifSequence::RunSequenceThread_func));
    EXPECT_TRUE(diag.contains("no memory for a per-frame callback"));
    EXPECT_EQ(Pass(), (L{}));
    EXPECT_EQ(Pass(), (L{}));
    EXPECT_FALSE(seq->IsSequenceComplete());
    FreeHeap();
    EXPECT_EQ(Pass(), (L{"2", "3"}));
    EXPECT_TRUE(seq->IsSequenceComplete());
    EXPECT_EQ(Pass(), (L{}));
    EXPECT_EQ(threads->Find(seq, &ZifSequence::RunSequenceThread_func), nullptr) << "the runner left";
}

// A sequence destroyed while its runner still waits for memory takes the waiting runner with it.
TEST_F(Sequences, ASequenceGoneWhileItsRunnerWaitsLeavesNothingBehind) {
    Add(0, {2});
    Pass();
    FillHeap();
    Add(1, {2});
    ASSERT_TRUE(threads->IsWaiting(seq, &ZifSequence::RunSequenceThread_func));
    seq->~ZifSequence();
    EXPECT_FALSE(threads->IsWaiting(seq, &ZifSequence::RunSequenceThread_func));
    FreeHeap();
    EXPECT_EQ(Pass(), (L{}));
    EXPECT_EQ(threads->Count(), 0);
    new (seq) ZifSequence();  // for the fixture's tear-down
}

}  // namespace
