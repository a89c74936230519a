// The general message popup ("popu"): a small screen above the current one that shows a text in one of
// four layouts and tells whoever opened it, through a response handler, that it was closed. A movie opens
// the normal form with any "popu_" command and its own path as the argument; game code opens the timed
// form (closes by itself after a number of seconds), the reactive difficulty-proofing form, or fills the
// caddie-tip and normal forms itself and calls Show.
#pragma once

#include <cstdint>

#include "ui/UIResponseHandler.h"
#include "ui/ZifScreenSubscriber.h"

// The layouts the movie shows, by the name it reads from "tp".
inline constexpr const char* POPUP_Normal = "lNormal";
inline constexpr const char* POPUP_Caddy = "lCaddieTip";
inline constexpr const char* POPUP_ReactiveKorvoProofing = "lKorvoProofing";
inline constexpr const char* POPUP_Timed = "lTimed";

class UIPopupDef : public ZifScreenSubscriber {
public:
    enum : int32_t { kModeNormal = 0, kModeCaddy = 1, kModeReactiveKorvoProofing = 3, kModeTimed = 4 };

    UIPopupDef() = default;
    ~UIPopupDef() override;

    // Binds "md", "tp" and "snt", takes listener priority 3, empties the text and offers "snt".
    void Init();
    using ZifScreenSubscriber::Close;

    // Consumes every button; what it does depends on the mode.
    int32_t HandleInput(int32_t button) override;
    // The pointer stops here without a cursor.
    int32_t HandleMouseInput(float, float) override { return 2; }
    // Opens two frames later, after the steps the caller queues in this frame.
    void Show() override;
    uint32_t GetSignature() override { return ZifSignature("popu"); }
    // A movie opens a normal popup: the argument is the path of the clip that answers "GetMessageId"
    // (the text's key) and later hears "OnClose".
    void FSCommand(const char* command, const char* argument) override;

    // Opens at once and closes by itself once `seconds` have passed after the open steps.
    void ShowTimedPopup(UIResponseHandler* handler, const char* textKey, int32_t seconds);
    // The difficulty-proofing message; a text that is no key is shown as it stands.
    void ShowReactiveKorvoProofingPopup(UIResponseHandler* handler, const char* text);

    static TZifSequenceStatus ShowPopupSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus TimedPopupSequence_func(IZifSubscriberBase* handle, bool firstCall, void*);

    UIResponseHandler* mHandler = nullptr;
    UIResponseHandlerFromFlash mFlashHandler;
    ZifStaticCharBuffer<256> mMessage;     // "md"
    const char* mKindName = POPUP_Normal;  // "tp"
    uint8_t mShowNextTime = 0;             // "snt": the caddie tip offers to switch the tips off
    int32_t mSeconds = 0;
    uint64_t mStart = 0;
    int32_t mMode = kModeNormal;

private:
    // Tells the handler (once) that the popup closed.
    void AnswerHandler();
    // The message: the localised text of a key (the key itself when it has none).
    void SetLocalisedMessage(const char* key);
};
extern UIPopupDef gUIPopup;
