/*
 * Builds the single registry with its built-in subscribers, resolves names to subscribers by their
 * first four characters, and takes it all down again. The list holds plain pointers, so a
 * subscriber added from outside must be removed before it is destroyed. The order in the
 * destructor matters because closing screens still reach the list and the callback chain.
 */
#include "ui/ZifSubscriberManager.h"

#include <new>

#include "platform/base/Diag.h"
#include "ui/ZifScreenSubscriber.h"

ZifSubscriberManager* ZifSubscriberManager::sZifSubscriberManager = nullptr;

namespace {

template <typename T>
ZifSubscriberBasic* MakeCustomRender() {
    // The memory comes from ZifAllocator, so the manager's destructor pairs an explicit destructor
    // call with aFree.
    void* memory = ZifAllocator::aAlloc(sizeof(T));
    if (memory == nullptr) {
        Diag_Printf("ZifSubscriberManager: no memory for a custom-render subscriber; it is left out");
        return nullptr;
    }
    return new (memory) T();
}

}  // namespace

// sZifSubscriberManager is still null here, so nothing called from this constructor may use
// GetManager: it would start building a second manager. A custom-render subscriber that got no
// memory is null, and AddZifSubscriber skips it.
ZifSubscriberManager::ZifSubscriberManager() {
    mList.init();
    mCustomRender[0] = MakeCustomRender<ZifSFXSubscriber>();
    mCustomRender[1] = MakeCustomRender<ZifTxtAnimatedSubscriber>();
    mCustomRender[2] = MakeCustomRender<ZifAutoSizeSubscriber>();
    mCustomRender[3] = MakeCustomRender<ZifGradientSubscriber>();
    mCustomRender[4] = MakeCustomRender<ZifTatLogoSubscriber>();
    mCustomRender[5] = MakeCustomRender<ZifCharThumbSubscriber>();
    mCustomRender[6] = MakeCustomRender<ZifScreenRegistrationSubscriber>();
    mCustomRender[7] = MakeCustomRender<ZifTickerSubscriber>();
    AddZifSubscriber(&mGame);
    AddZifSubscriber(&mSound);
    AddZifSubscriber(&mScreenManager);
    for (ZifSubscriberBasic* s : mCustomRender) AddZifSubscriber(s);
}

ZifSubscriberManager::~ZifSubscriberManager() {
    // The list keeps these freed pointers until its release below; removal only compares
    // addresses, but a name lookup would call through them.
    for (ZifSubscriberBasic*& s : mCustomRender) {
        if (s == nullptr) continue;
        s->~ZifSubscriberBasic();
        ZifAllocator::aFree(s);
        s = nullptr;
    }
    // The created screens go while the list and the chain still exist (their close leaves both).
    mScreenManager.DestroyScreens();
    mGame.mSequence.Close();
    mList.release();
    mThreads.FreeAll();
}

ZifSubscriberManager* ZifSubscriberManager::GetManager() {
    if (sZifSubscriberManager == nullptr) {
        void* memory = ZifHostAlloc(sizeof(ZifSubscriberManager));
        if (memory != nullptr) sZifSubscriberManager = new (memory) ZifSubscriberManager();
    }
    return sZifSubscriberManager;
}

void ZifSubscriberManager::DestroyManager() {
    if (sZifSubscriberManager == nullptr) return;
    // The pointer stays set while the destructor runs, because closing screens find the list
    // through it.
    sZifSubscriberManager->~ZifSubscriberManager();
    ZifHostFreeSize(sZifSubscriberManager, sizeof(ZifSubscriberManager));
    sZifSubscriberManager = nullptr;
}

bool ZifSubscriberManager::AddZifSubscriber(IZifSubscriber* subscriber) {
    if (subscriber == nullptr) return false;
    return mList.push_back(subscriber);
}

void ZifSubscriberManager::RemoveZifSubscriber(IZifSubscriber* subscriber) {
    for (int32_t i = 0; i < mList.count; ++i)
        if (mList[i] == subscriber) {
            mList.removeSwap(i);
            return;
        }
}

IZifSubscriber* ZifSubscriberManager::GetZifSubscriber(const char* name) {
    if (name == nullptr) return nullptr;
    // Each byte is read only after the ones before it were found to be characters.
    for (int i = 0; i < 4; ++i)
        if (name[i] == 0) return nullptr;
    const uint32_t signature = ZifSignature(name[0], name[1], name[2], name[3]);
    for (int32_t i = 0; i < mList.count; ++i) {
        IZifSubscriber* s = mList[i];
        if (s->GetSignature() != signature) continue;
        // With C found, [A, B, C] becomes [C, B, A]. If two subscribers share a signature, such
        // swaps can change which one is returned.
        mList[i] = mList[0];
        mList[0] = s;
        return s;
    }
    return nullptr;
}
