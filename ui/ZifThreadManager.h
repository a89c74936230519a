// The per-frame callbacks of the UI ("threads"): a chain of {function, handle} pairs that one pass a
// frame walks on the main thread. A one-shot thread runs once; a kept thread runs until it answers 1.
#pragma once

#include <cstdint>

#include "ui/IZifSubscriber.h"

// 1: finished; any other value: call again on the next pass.
using ZifThreadReturnValue = int32_t;
using ZifThreadFunc = ZifThreadReturnValue (*)(IZifSubscriberBase* handle);

struct ZifThread {
    ZifThreadFunc function;
    IZifSubscriberBase* handle;
    bool keep;
    ZifThread* previous;
    ZifThread* next;
};

class ZifThreadManager {
public:
    // The subscriber manager's chain (the manager is made on first use); null without runtime memory.
    static ZifThreadManager* GetManager();
    // The chain of the existing manager, never making one.
    static ZifThreadManager* Existing();
    // One pass over the chain (nothing for a null manager).
    static void UpdateThread(ZifThreadManager* manager);
    void UpdateThread();

    // Removes the pair if present, then inserts a new node in front of the cursor. When the runtime heap
    // has no room for the node, the pair waits (up to kMaxWaitingAdds of them) and each pass tries again
    // to add it before it runs the chain, so a sequence's runner is not lost for good to a full heap.
    void AddThread(IZifSubscriberBase* handle, ZifThreadFunc function, bool keep);
    // Removes the pair from the chain, or from the adds still waiting for memory.
    void RemoveThread(IZifSubscriberBase* handle, ZifThreadFunc function, bool unused = false);
    ZifThread* Find(IZifSubscriberBase* handle, ZifThreadFunc function) const;
    // Whether the pair is waiting for memory to be added.
    bool IsWaiting(IZifSubscriberBase* handle, ZifThreadFunc function) const;
    // Frees every node and drops the waiting adds.
    void FreeAll();
    int32_t Count() const;

    ZifThread* mHead = nullptr;
    ZifThread* mCursor = nullptr;

    // The most nodes one pass processes.
    static constexpr int32_t kMaxNodesPerPass = 10001;
    // The most adds that wait for memory at once; one more is dropped with a diagnostic.
    static constexpr int32_t kMaxWaitingAdds = 16;

private:
    struct WaitingAdd {
        ZifThreadFunc function;
        IZifSubscriberBase* handle;
        bool keep;
    };
    void Unlink(ZifThread* node);
    // Makes the node and links it in front of the cursor; false when the heap has no room for it.
    bool Insert(IZifSubscriberBase* handle, ZifThreadFunc function, bool keep);
    void AddWaiting();

    WaitingAdd mWaiting[kMaxWaitingAdds] = {};
    int32_t mWaitingCount = 0;
};
