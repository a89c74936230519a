// The list of the UI runtime's game subscribers, found by the four-character signature at the start of
// a name. A found subscriber moves to the front of the list, so frequent ones are found early.
#pragma once

#include "ui/IZifSubscriber.h"
#include "uiruntime/TArrayInternal.h"

class ZifSubscriberManager {
public:
    ZifSubscriberManager();
    ~ZifSubscriberManager();

    // The manager, made on first use from the runtime's memory (null without memory).
    static ZifSubscriberManager* GetManager();
    // Destroys the manager and clears its pointer.
    static void DestroyManager();
    static ZifSubscriberManager* sZifSubscriberManager;

    // Adds a subscriber (not owned); false when the list cannot grow.
    bool AddZifSubscriber(IZifSubscriber* subscriber);
    // The subscriber whose signature is the name's first four characters, swapped with the first entry;
    // null for a null name, a name shorter than four characters or no match.
    IZifSubscriber* GetZifSubscriber(const char* name);
    int32_t GetCount() const { return mList.count; }
    IZifSubscriber* GetAt(int32_t i) const { return mList[i]; }

private:
    TArrayInternal<IZifSubscriber*> mList;
};
