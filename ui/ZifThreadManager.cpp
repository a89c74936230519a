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

int32_t ZifThreadManager::Count() const {
    int32_t count = 0;
    for (ZifThread* n = mHead; n != nullptr; n = n->next) ++count;
    return count;
}

void ZifThreadManager::Unlink(ZifThread* node) {
    if (mCursor == node) mCursor = node->next;
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        mHead = node->next;
    if (node->next != nullptr) node->next->previous = node->previous;
    if (mCursor == nullptr) mCursor = mHead;
    ZifAllocator::aFree(node);
}

void ZifThreadManager::AddThread(IZifSubscriberBase* handle, ZifThreadFunc function, bool keep) {
    RemoveThread(handle, function);
    auto* node = static_cast<ZifThread*>(ZifAllocator::aAlloc(sizeof(ZifThread)));
    if (node == nullptr) {
        Diag_Printf("ZifThreadManager: no memory for a per-frame callback; it is not added");
        return;
    }
    *node = ZifThread{function, handle, keep, nullptr, nullptr};
    if (mHead == nullptr) {
        mHead = node;
        mCursor = node;
        return;
    }
    if (mCursor == nullptr) mCursor = mHead;
    // In front of the cursor.
    node->next = mCursor;
    node->previous = mCursor->previous;
    if (mCursor->previous != nullptr)
        mCursor->previous->next = node;
    else
        mHead = node;
    mCursor->previous = node;
}

void ZifThreadManager::RemoveThread(IZifSubscriberBase* handle, ZifThreadFunc function, bool) {
    if (ZifThread* n = Find(handle, function)) Unlink(n);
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
}

void ZifThreadManager::UpdateThread() {
    mCursor = mHead;
    bool more = true;
    int32_t iterations = 0;
    while (more) {
        if (iterations >= kMaxNodesPerPass) break;
        ++iterations;
        if (mCursor == nullptr) break;
        ZifThread* node = mCursor;
        more = node->next != nullptr;
        const ZifThreadFunc function = node->function;
        IZifSubscriberBase* handle = node->handle;
        const ZifThreadReturnValue result = function(handle);
        // The callback removed or replaced its own node: the removal moved the cursor on already.
        if (mCursor != node || node->function != function || node->handle != handle) continue;
        if (result == 1) node->keep = false;
        if (node->keep) {
            mCursor = node->next != nullptr ? node->next : mHead;
            if (mCursor == mHead) break;
        } else {
            Unlink(node);
        }
    }
    // Between passes the cursor rests on the head.
    mCursor = mHead;
}
