// A queue of steps that run one after another across frames from a per-frame callback (the runner).
// A step answers 0 (call me again next pass), 1 (done; the next step runs next pass) or 2 (done; the
// next step runs at once).
#pragma once

#include <cstdint>

#include "ui/IZifSubscriber.h"
#include "ui/ZifThreadManager.h"
#include "uiruntime/TArrayInternal.h"

using TZifSequenceStatus = int32_t;
enum : TZifSequenceStatus {
    kZifSequenceNotFinished = 0,
    kZifSequenceNextPass = 1,
    kZifSequenceAtOnce = 2,
};
using ZifSequenceFunc = TZifSequenceStatus (*)(IZifSubscriberBase* handle, bool firstCall, void* data);

struct ZifSequenceItem {
    ZifSequenceFunc function;
    IZifSubscriberBase* handle;
    void* data;
};

class ZifSequence : public IZifSubscriberBase {
public:
    ZifSequence();
    ~ZifSequence();
    ZifSequence(const ZifSequence&) = delete;
    ZifSequence& operator=(const ZifSequence&) = delete;

    // On an idle sequence: clears it and registers its runner first; then appends the step.
    void AddToSequence(IZifSubscriberBase* handle, ZifSequenceFunc function, void* data);
    // Appends a step without touching the runner.
    void AddSequenceFunc(IZifSubscriberBase* handle, ZifSequenceFunc function, void* data);
    // Waits until "ac" is 1, then sets it back to 0.
    void AddWaitForAnim();
    // Waits n passes (the next step runs n - 1 passes after the stall began; at once for n <= 1).
    void AddStall(int32_t n);
    bool IsSequenceComplete() const { return current >= steps.count; }
    // Removes the runner; count, current and "ac" become 0, first call true; the storage stays.
    void ClearSequence();
    // ClearSequence, then frees the step storage.
    void Close();

    // The runner's thread function (the handle is the sequence); always answers 0.
    static ZifThreadReturnValue RunSequenceThread_func(IZifSubscriberBase* handle);
    static TZifSequenceStatus WaitForAnim_func(IZifSubscriberBase* handle, bool firstCall, void* data);
    static TZifSequenceStatus Stall_func(IZifSubscriberBase* handle, bool firstCall, void* data);

    int32_t ac;
    TArrayInternal<ZifSequenceItem> steps;
    int32_t current;
    bool firstCall;
    int32_t stall;

private:
    void RunSequenceThread();
    void RemoveRunner();
};
