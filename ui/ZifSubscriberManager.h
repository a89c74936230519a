// The registry of the UI runtime's game subscribers (screens and the built-in ones), found by the
// four-character signature at the start of a name, and the chain of per-frame UI callbacks. A found
// subscriber swaps places with the first entry, so frequent ones are found early.
#pragma once

#include "ui/IZifSubscriber.h"
#include "ui/UIScreenManager.h"
#include "ui/ZifCustomRender.h"
#include "ui/ZifGameSubscriber.h"
#include "ui/ZifThreadManager.h"
#include "uiruntime/TArrayInternal.h"

class ZifSubscriberManager {
public:
    ZifSubscriberManager();
    ~ZifSubscriberManager();
    ZifSubscriberManager(const ZifSubscriberManager&) = delete;
    ZifSubscriberManager& operator=(const ZifSubscriberManager&) = delete;

    // The manager, made on first use from the runtime's memory (null without memory).
    static ZifSubscriberManager* GetManager();
    // Destroys the manager and clears its pointer.
    static void DestroyManager();
    static ZifSubscriberManager* sZifSubscriberManager;

    // Appends a subscriber (not owned; no duplicate check); false when the list cannot grow.
    bool AddZifSubscriber(IZifSubscriber* subscriber);
    // Removes the first entry that is this subscriber (the last entry takes its place).
    void RemoveZifSubscriber(IZifSubscriber* subscriber);
    // The first subscriber whose signature is the name's first four characters, swapped with the first
    // entry; null for a null name, a name shorter than four characters or no match.
    IZifSubscriber* GetZifSubscriber(const char* name);
    int32_t GetCount() const { return mList.count; }
    IZifSubscriber* GetAt(int32_t i) const { return mList[i]; }

    static constexpr int kCustomRenderCount = 8;

    ZifThreadManager mThreads;
    TArrayInternal<IZifSubscriber*> mList;
    ZifGameSubscriber mGame;
    ZifSoundSubscriber mSound;
    UIScreenManager mScreenManager;
    ZifSubscriberBasic* mCustomRender[kCustomRenderCount] = {};
};
