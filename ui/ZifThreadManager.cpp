/*
 * Runs the UI's per-frame callbacks from a doubly linked chain of function and handle pairs. A
 * pass puts the cursor on the head, retries the adds that found no memory earlier, then calls the
 * nodes in turn and unlinks those that are finished. Callbacks may add and remove pairs during the
 * pass, so inserting and unlinking work on the same cursor as the walk. A pair sits either in the
 * chain or in the waiting array, not in both.
 */
#include "ui/ZifThreadManager.h"

#include "platform/base/Diag.h"
#include "ui/ZifSubscriberManager.h"
#include "uiruntime/ZifAllocator.h"

ZifThreadManager* ZifThreadManager::GetManager() {
    ZifSubscriberManager* m = ZifSubscriberManager::GetManager();
    return m != nullptr ? &m->mThreads : nullptr;
}

ZifThreadManager* ZifThreadManager::Existing() {
    ZifSubscriberManager* m = ZifSubscriberManager::sZifSubscriberManager;
    return m != nullptr ? &m->mThreads : nullptr;
}

void ZifThreadManager::UpdateThread(ZifThreadManager* manager) {
    if (manager != nullptr) manager->UpdateThread();
}

ZifThread* ZifThreadManager::Find(IZifSubscriberBase* handle, ZifThreadFunc function) const {
    for (ZifThread* n = mHead; n != nullptr; n = n->next)
        if (n->function == function && n->handle == handle) return n;
    return nullptr;
}

// Counts linked nodes only; adds that still wait for memory are not included.
int32_t ZifThreadManager::Count() const {
    int32_t count = 0;
    for (ZifThread* n = mHead; n != nullptr; n = n->next) ++count;
    return count;
}

void ZifThreadManager::Unlink(ZifThread* node) {
    // Moves the cursor off the node before it is freed, so a callback can remove its own pair
    // while UpdateThread is calling it.
    if (mCursor == node) mCursor = node->next;
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        mHead = node->next;
    if (node->next != nullptr) node->next->previous = node->previous;
    // Removing the tail under the cursor wraps it to the head. UpdateThread does not start over
    // then, because it noted before the call that the node had no successor.
    if (mCursor == nullptr) mCursor = mHead;
    ZifAllocator::aFree(node);
}

bool ZifThreadManager::Insert(IZifSubscriberBase* handle, ZifThreadFunc function, bool keep) {
    auto* node = static_cast<ZifThread*>(ZifAllocator::aAlloc(sizeof(ZifThread)));
    if (node == nullptr) return false;
    *node = ZifThread{function, handle, keep, nullptr, nullptr};
    if (mHead == nullptr) {
        mHead = node;
        mCursor = node;
        return true;
    }
    // The cursor does not move when a node goes in front of it, so a pair added by a running
    // callback normally lands behind the walk and waits for the next pass. Adding A, B and C to an
    // empty chain between passes gives B, C, A, because the cursor stays on A.
    if (mCursor == nullptr) mCursor = mHead;
    // In front of the cursor.
    node->next = mCursor;
    node->previous = mCursor->previous;
    if (mCursor->previous != nullptr)
        mCursor->previous->next = node;
    else
        mHead = node;
    mCursor->previous = node;
    return true;
}

void ZifThreadManager::AddThread(IZifSubscriberBase* handle, ZifThreadFunc function, bool keep) {
    // Dropping the old pair first keeps each pair unique across the chain and the waiting array,
    // and lets a repeated add change the keep value.
    RemoveThread(handle, function);
    if (Insert(handle, function, keep)) return;
    if (mWaitingCount >= kMaxWaitingAdds) {
        Diag_Printf("ZifThreadManager: no memory for a per-frame callback and %d more already wait; it is not added",
                    static_cast<int>(kMaxWaitingAdds));
        return;
    }
    mWaiting[mWaitingCount++] = WaitingAdd{function, handle, keep};
    Diag_Printf("ZifThreadManager: no memory for a per-frame callback; it is added on a later pass when memory is free");
}

// The waiting adds in the order they were asked for; those that still find no room keep waiting.
void ZifThreadManager::AddWaiting() {
    int32_t kept = 0;
    int32_t added = 0;
    for (int32_t i = 0; i < mWaitingCount; ++i) {
        // The kept index never passes i, so compacting in place overwrites only entries already
        // read. If the first of three adds succeeds, the other two move to slots 0 and 1.
        const WaitingAdd w = mWaiting[i];
        if (Insert(w.handle, w.function, w.keep))
            ++added;
        else
            mWaiting[kept++] = w;
    }
    mWaitingCount = kept;
    // Stays quiet when nothing was added, so a heap that remains full does not print on every
    // pass.
    if (added > 0)
        Diag_Printf("ZifThreadManager: %d per-frame callback(s) that waited for memory added; %d still wait",
                    static_cast<int>(added), static_cast<int>(kept));
}

bool ZifThreadManager::IsWaiting(IZifSubscriberBase* handle, ZifThreadFunc function) const {
    for (int32_t i = 0; i < mWaitingCount; ++i)
        if (mWaiting[i].function == function && mWaiting[i].handle == handle) return true;
    return false;
}

void ZifThreadManager::RemoveThread(IZifSubscriberBase* handle, ZifThreadFunc function, bool) {
    if (ZifThread* n = Find(handle, function)) Unlink(n);
    int32_t kept = 0;
    for (int32_t i = 0; i < mWaitingCount; ++i)
        if (mWaiting[i].function != function || mWaiting[i].handle != handle) mWaiting[kept++] = mWaiting[i];
    mWaitingCount = kept;
}

void ZifThreadManager::FreeAll() {
    ZifThread* n = mHead;
    while (n != nullptr) {
        ZifThread* next = n->next;
        ZifAllocator::aFree(n);
        n = next;
    }
    mHead = nullptr;
    mCursor = nullptr;
    mWaitingCount = 0;
}

void ZifThreadManager::UpdateThread() {
    mCursor = mHead;
    if (mWaitingCount > 0) {
        AddWaiting();
        // The nodes just added went in front of the old head; without this second reset the pass
        // would skip them.
        mCursor = mHead;
    }
    bool more = true;
    int32_t iterations = 0;
    while (more) {
        if (iterations >= kMaxNodesPerPass) break;
        ++iterations;
        if (mCursor == nullptr) break;
        ZifThread* node = mCursor;
        more = node->next != nullptr;
        // Copied before the call because the callback may free the node. Afterwards the cursor is
        // compared first, so a freed node is not read; function and handle are compared too, since
        // a new node may reuse the same address.
        const ZifThreadFunc function = node->function;
        IZifSubscriberBase* handle = node->handle;
        const ZifThreadReturnValue result = function(handle);
        // The callback removed or replaced its own node: the removal moved the cursor on already.
        if (mCursor != node || node->function != function || node->handle != handle) continue;
        if (result == 1) node->keep = false;
        if (node->keep) {
            mCursor = node->next != nullptr ? node->next : mHead;
            // A kept tail wraps to the head, which marks the end of the pass rather than a second
            // round.
            if (mCursor == mHead) break;
        } else {
            Unlink(node);
        }
    }
    // Between passes the cursor rests on the head.
    mCursor = mHead;
}
