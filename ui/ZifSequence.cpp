#include "ui/ZifSequence.h"

#include "platform/base/Diag.h"

namespace {

// The sequence whose step is running, and whether that sequence went away during the step (a screen made
// by a movie is destroyed by its own close sequence).
ZifSequence* sRunning = nullptr;
bool sRunningGone = false;

}  // namespace

ZifSequence::ZifSequence() : ac(0), current(1000), firstCall(true), stall(0) { steps.init(); }

ZifSequence::~ZifSequence() {
    // Also when complete: a runner added for steps that found no memory (or still waiting for memory
    // itself) would otherwise outlive the sequence.
    RemoveRunner();
    steps.release();
    if (sRunning == this) sRunningGone = true;
}

void ZifSequence::RemoveRunner() {
    if (ZifThreadManager* t = ZifThreadManager::Existing()) t->RemoveThread(this, &RunSequenceThread_func);
}

void ZifSequence::AddToSequence(IZifSubscriberBase* handle, ZifSequenceFunc function, void* data) {
    if (IsSequenceComplete()) {
        ClearSequence();
        if (ZifThreadManager* t = ZifThreadManager::GetManager()) t->AddThread(this, &RunSequenceThread_func, true);
    }
    AddSequenceFunc(handle, function, data);
}

void ZifSequence::AddSequenceFunc(IZifSubscriberBase* handle, ZifSequenceFunc function, void* data) {
    if (!steps.push_back(ZifSequenceItem{function, handle, data}))
        Diag_Printf("ZifSequence: no memory for step %d; the step is dropped", static_cast<int>(steps.count));
}

void ZifSequence::AddWaitForAnim() { AddToSequence(this, &WaitForAnim_func, nullptr); }

void ZifSequence::AddStall(int32_t n) {
    AddToSequence(this, &Stall_func, reinterpret_cast<void*>(static_cast<intptr_t>(n)));
}

void ZifSequence::ClearSequence() {
    RemoveRunner();
    steps.count = 0;
    current = 0;
    ac = 0;
    firstCall = true;
}

void ZifSequence::Close() {
    ClearSequence();
    steps.release();
}

TZifSequenceStatus ZifSequence::WaitForAnim_func(IZifSubscriberBase* handle, bool, void*) {
    auto* s = static_cast<ZifSequence*>(handle);
    if (s->ac != 1) return kZifSequenceNotFinished;
    s->ac = 0;
    return kZifSequenceAtOnce;
}

TZifSequenceStatus ZifSequence::Stall_func(IZifSubscriberBase* handle, bool firstCall, void* data) {
    auto* s = static_cast<ZifSequence*>(handle);
    if (firstCall) s->stall = static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
    --s->stall;
    return s->stall > 0 ? kZifSequenceNotFinished : kZifSequenceAtOnce;
}

ZifThreadReturnValue ZifSequence::RunSequenceThread_func(IZifSubscriberBase* handle) {
    static_cast<ZifSequence*>(handle)->RunSequenceThread();
    return 0;
}

void ZifSequence::RunSequenceThread() {
    TZifSequenceStatus status = kZifSequenceAtOnce;
    while (status == kZifSequenceAtOnce) {
        if (current >= steps.count) break;
        const ZifSequenceItem item = steps[current];
        ZifSequence* const outer = sRunning;
        const bool outerGone = sRunningGone;
        sRunning = this;
        sRunningGone = false;
        status = item.function(item.handle, firstCall, item.data);
        const bool gone = sRunningGone;
        sRunning = outer;
        sRunningGone = outerGone;
        // The step destroyed this sequence (with its owner): nothing of it may be touched again.
        if (gone) return;
        firstCall = false;
        if (status != kZifSequenceNotFinished) {
            ++current;
            firstCall = true;
        }
    }
    if (current >= steps.count) RemoveRunner();
}
