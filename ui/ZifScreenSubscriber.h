// The base of every screen: binds game code to one movie through a four-character signature, gives the
// standard open and close choreography (Show, Hide), the state word, the screen's place on the listener
// stack, ghosting, and formatted text written into the movie.
//
// The primary base is the listener (its address is the screen's); the variable group is the screen's
// face towards the subscriber manager, and a pointer to it is the handle that the screen's steps and
// per-frame callbacks receive (they convert it back with ScreenOf).
#pragma once

#include <cstdint>

#include "ui/ZifControllerListener.h"
#include "ui/ZifSequence.h"
#include "ui/ZifSubscriberVariable.h"

// The one integer that every screen's "open" variable is bound to.
extern int32_t gDummyValue;

class ZifScreenSubscriber : public ZifControllerListener, public ZifSubscriberVariableGrp {
public:
    // State bits.
    static constexpr uint32_t kClosed = 1;
    static constexpr uint32_t kOpening = 2;
    static constexpr uint32_t kOpen = 4;
    static constexpr uint32_t kClosing = 8;
    static constexpr uint32_t kAnyState = 16;

    ZifScreenSubscriber() = default;
    ~ZifScreenSubscriber() override;

    // Closed state, the signature cached, "open" and "ac" added, registered with the manager.
    void Init();
    // Drops the queued steps, leaves the listener stack, detaches the static table, frees the rows and
    // leaves the manager. The state is not changed.
    void Close();

    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 1; }

    virtual void Show();
    virtual void Hide();
    uint32_t GetSignature() override { return mSignature; }
    void FSCommand(const char* command, const char* argument) override;
    virtual void NotifyOpenScreen() {}
    virtual void BuildCustomCloseScreenSequence() {}
    virtual void BuildCustomOpenScreenSequence() {}
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void DoMessage(uint32_t /*id*/, void* /*a1*/, void* /*a2*/, void* /*a3*/, void* /*a4*/, void* /*a5*/) {}

    // Sets the variable of the screen's own clip (path /SIGN/SIGN/variable) to the formatted text.
    void SetFlashString(const char* variable, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Hides the screen's clip without closing the screen (not while closing).
    void GhostScreen();
    void UnGhostScreen();

    // The handle of this screen, and the screen of a handle (null stays null).
    IZifSubscriberBase* Handle() { return static_cast<IZifSubscriberBase*>(static_cast<ZifSubscriberVariableGrp*>(this)); }
    static ZifScreenSubscriber* ScreenOf(IZifSubscriberBase* handle) { return static_cast<ZifScreenSubscriber*>(handle); }
    static ZifScreenSubscriber* ScreenOf(IZifSubscriber* subscriber) {
        return static_cast<ZifScreenSubscriber*>(static_cast<ZifSubscriberVariableGrp*>(subscriber));
    }

    static TZifSequenceStatus DisableInputSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus ControllerListenSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus SubmitLooseFocusSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus OpenScreenSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus EnableInputSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus OnShowSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus OnCloseScreenSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus CloseScreenSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus SubmitRegainFocusSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus ControllerReleaseSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus UnregisterScreenSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus OnHideSequence_func(IZifSubscriberBase* handle, bool, void*);
    static void NotifyOpenScreen_func(IZifSubscriber* subscriber);

    ZifSequence mSequence;
    uint32_t mSignature = 0;
    uint32_t mState = kClosed;
    bool mCancelled = false;

private:
    // The four signature characters as a text.
    const char* SignatureText(char* out) { return ZifSignatureText(GetSignature(), out); }
    void Append(ZifSequenceFunc step) { mSequence.AddToSequence(Handle(), step, nullptr); }
};
