#include "ui/ZifSubscriberManager.h"

#include <new>

#include "platform/base/Diag.h"

ZifSubscriberManager* ZifSubscriberManager::sZifSubscriberManager = nullptr;

ZifSubscriberManager::ZifSubscriberManager() {
    mList.init();
    // INTERIM: the game, sound, visual-effect and custom-render subscribers are not built; none is
    // registered here.
}

ZifSubscriberManager::~ZifSubscriberManager() { mList.release(); }

ZifSubscriberManager* ZifSubscriberManager::GetManager() {
    if (sZifSubscriberManager == nullptr) {
        void* memory = ZifHostAlloc(sizeof(ZifSubscriberManager));
        if (memory != nullptr) sZifSubscriberManager = new (memory) ZifSubscriberManager();
    }
    return sZifSubscriberManager;
}

void ZifSubscriberManager::DestroyManager() {
    if (sZifSubscriberManager == nullptr) return;
    sZifSubscriberManager->~ZifSubscriberManager();
    ZifHostFreeSize(sZifSubscriberManager, sizeof(ZifSubscriberManager));
    sZifSubscriberManager = nullptr;
}

bool ZifSubscriberManager::AddZifSubscriber(IZifSubscriber* subscriber) {
    if (subscriber == nullptr) return false;
    return mList.push_back(subscriber);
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
        mList[i] = mList[0];
        mList[0] = s;
        return s;
    }
    return nullptr;
}
