// The screen manager ("scre"): creates plain screens for movies with the "AddScreen" command, and
// destroys them when their own close sequence unregisters them.
#pragma once

#include <cstdint>

#include "ui/ZifSubscriberVariable.h"

class ZifScreenSubscriber;

class UIScreenManager : public ZifSubscriberVariable {
public:
    UIScreenManager() { mScreens.init(); }
    ~UIScreenManager() override;

    uint32_t GetSignature() override { return ZifSignature("scre"); }
    void FSCommand(const char* command, const char* argument) override;

    // A plain screen of that signature, unless a subscriber of it is registered already.
    void RegisterScreen(uint32_t signature);
    // Closes, destroys and removes the first created screen of that signature; other codes change
    // nothing. Every screen's close sequence calls it.
    static void UnregisterScreen(uint32_t signature);
    // Closes and destroys every created screen.
    void DestroyScreens();

    TArrayInternal<ZifScreenSubscriber*> mScreens;
};
