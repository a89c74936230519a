// The error popup ("popE"): shown when a controller or its attachment is removed, above every other
// popup. A press on it puts the controller back (or, for a golfer whose swing needs the attachment
// when it is missing, turns the popup into the attachment request); R2 from another controller leaves
// the round when more than one controller is in use.
#pragma once

#include <cstdint>

#include "ui/UIResponseHandler.h"
#include "ui/ZifScreenSubscriber.h"

class UIErrorPopup : public ZifScreenSubscriber {
public:
    UIErrorPopup() = default;
    ~UIErrorPopup() override;

    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 2; }
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("popE"); }

    // Binds "md", then state 17 (it may be shown again while open) and listener priority 6.
    virtual void Init();
    // Shows the text of textKey with "<#>" as controller + 1 (the handler is not used).
    virtual void ShowControllerPullPopup(UIResponseHandler* handler, const char* textKey, int32_t controller,
                                         uint8_t attachment);
    virtual void HideControllerPullPopup();
    // A new text for the open popup (nothing without a key); the movie redraws it with "UpdateLiteText".
    void UpdatePopupText(const char* textKey);

    bool mShowing = false;
    ZifStaticCharBuffer<256> mMessage;  // "md"
    int32_t mController = 0;
    bool mAttachmentPopup = false;

private:
    // The message from a key with "<#>" as the controller's number, redrawn by the movie.
    void SetControllerText(const char* textKey);
};
extern UIErrorPopup gUIErrorPopup;
