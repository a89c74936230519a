/*
 * Creates plain screens on a movie's request and owns them until they are unregistered or the
 * manager goes. A screen leaves the list before it is destroyed, because its close sequence calls
 * back into UnregisterScreen, which would otherwise find it again.
 */
#include "ui/UIScreenManager.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "platform/base/Diag.h"
#include "ui/ZifScreenSubscriber.h"
#include "ui/ZifSubscriberManager.h"

namespace {

// The screen was built in place in ZifAllocator memory, so its destructor is called by hand and
// the memory goes back to the same allocator.
void DestroyScreen(ZifScreenSubscriber* screen) {
    screen->Close();
    screen->~ZifScreenSubscriber();
    ZifAllocator::aFree(screen);
}

}  // namespace

UIScreenManager::~UIScreenManager() {
    DestroyScreens();
    mScreens.release();
}

void UIScreenManager::DestroyScreens() {
    while (mScreens.count > 0) {
        ZifScreenSubscriber* screen = mScreens[mScreens.count - 1];
        --mScreens.count;
        DestroyScreen(screen);
    }
}

void UIScreenManager::FSCommand(const char* command, const char* argument) {
    if (command == nullptr || strcasecmp(command, "AddScreen") != 0) return;
    // Looks at no more than four characters, so a short argument is refused before argument[3] is
    // read.
    if (argument == nullptr || strnlen(argument, 4) < 4) {
        Diag_Printf("UIScreenManager: \"AddScreen\" needs a signature of four characters, not \"%.8s\"; refused",
                    argument != nullptr ? argument : "");
        return;
    }
    RegisterScreen(ZifSignature(argument[0], argument[1], argument[2], argument[3]));
}

void UIScreenManager::RegisterScreen(uint32_t signature) {
    ZifSubscriberManager* manager = ZifSubscriberManager::GetManager();
    if (manager == nullptr) return;
    char name[5];
    // Also fills name, which the message below prints. A signature already registered is left
    // alone.
    if (manager->GetZifSubscriber(ZifSignatureText(signature, name)) != nullptr) return;
    void* memory = ZifAllocator::aAlloc(sizeof(ZifScreenSubscriber));
    if (memory == nullptr) {
        Diag_Printf("UIScreenManager: no memory for the screen \"%s\"; it is not made", name);
        return;
    }
    auto* screen = new (memory) ZifScreenSubscriber();
    screen->mSignature = signature;
    // A screen the list cannot hold would have no owner, so it is destroyed before it is
    // initialised.
    if (!mScreens.push_back(screen)) {
        DestroyScreen(screen);
        return;
    }
    screen->Init();
}

void UIScreenManager::UnregisterScreen(uint32_t signature) {
    ZifSubscriberManager* manager = ZifSubscriberManager::sZifSubscriberManager;
    if (manager == nullptr) return;
    TArrayInternal<ZifScreenSubscriber*>& list = manager->mScreenManager.mScreens;
    for (int32_t i = 0; i < list.count; ++i) {
        ZifScreenSubscriber* screen = list[i];
        if (screen->GetSignature() != signature) continue;
        // The swap changes the list's order, which is harmless here because the loop ends with
        // this screen.
        list.removeSwap(i);
        DestroyScreen(screen);
        return;
    }
}
