// The answer interface of menus and popups: whoever opens one passes a handler that hears how it closed.
// UIResponseHandlerFromFlash answers a movie: a menu that a movie opened reports back to the clip whose
// path the movie gave.
#pragma once

#include <cstdint>

class UIResponseHandler {
public:
    // The menu or popup is done: menus pass the chosen value (or -1 for back) as the pointer's value.
    virtual void onClose(void* result) = 0;
    virtual void onShow() {}
    virtual void onHide() {}
    // Bit 0: START backs out of a vertical menu instead of accepting.
    virtual int32_t getUIResponseHandlerOptions() { return 0; }

protected:
    UIResponseHandler() = default;
    ~UIResponseHandler() = default;
};

// The integer a menu passes through onClose's pointer, and back.
inline void* UIResponseValue(int32_t value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }
inline int32_t UIResponseValueOf(void* result) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(result)); }

class UIResponseHandlerFromFlash : public UIResponseHandler {
public:
    UIResponseHandlerFromFlash() { mTarget[0] = 0; }
    // "OnClose" on the target with the result in decimal.
    void onClose(void* result) override;
    void onShow() override;
    void onHide() override;
    // Copies a target path, cut to 63 characters.
    void SetTarget(const char* path);

    char mTarget[64];
};
