// The six storage dialog screens: the action screen shown for the whole of a save or load ('mcaa'), the
// busy popup ('mcpu'), the two confirm popups ('mcys', 'mcyl'), the question popup with up to four
// labelled choices ('mcmu') and the list popup ('mcbw'); and the helpers through which the save-game
// machine opens them and hears the player's answer. Many screens outside the save code ask their own
// questions through the confirm and question popups too.
#pragma once

#include <cstdint>

#include "ui/UIMenuBase.h"
#include "ui/UIMenuVert.h"
#include "ui/UIResponseHandler.h"
#include "ui/ZifScreenSubscriber.h"

// A question popup's or confirm popup's answer function.
using MC_ChoiceCallback = void (*)();
// A list popup's answer function: the picked item, or a negative answer.
using MC_ListHandler = void (*)(int32_t item);

// The action screen, up while an action of the save-game machine runs.
class UIMemCardAction : public ZifScreenSubscriber {
public:
    UIMemCardAction() = default;
    ~UIMemCardAction() override;
    int32_t HandleInput(int32_t) override { return 0; }
    int32_t HandleMouseInput(float, float) override { return 2; }
    // Refreshes the current profile's asset-based levels, shows the help text and opens the screen.
    void Show() override;
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("mcaa"); }
    // Priority 5; closed, and may be shown in any state.
    void Init();
};

// The busy popup: a message (and a detail line) without choices, opened in nested pairs.
class UIMemCardPopup : public ZifScreenSubscriber {
public:
    UIMemCardPopup() = default;
    ~UIMemCardPopup() override;
    int32_t HandleInput(int32_t) override { return 0; }
    int32_t HandleMouseInput(float, float) override { return 2; }
    void Show() override {}
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("mcpu"); }
    // Calls the one-shot callback once the popup has opened.
    void OnShow() override;
    void Init();

    // Closes the popup first when it is open; the message is the text of key `text` (plain text passes
    // through), the detail empty.
    void ShowMCPopup(const char* text);

    MC_ChoiceCallback mOnOpened = nullptr;
    int32_t mOpenCount = 0;
    const char* mMessage = "";  // "md"
    const char* mDetail = "";   // "dd"
    uint8_t mFlags[7] = {};     // "bi"
};

// The one-button confirm popup (and its large form): a message and a continue callback, optionally
// opened after a delay.
class UIMemCardConfirmPopup : public ZifScreenSubscriber {
public:
    static constexpr int32_t kMessageSize = 256;

    UIMemCardConfirmPopup() = default;
    ~UIMemCardConfirmPopup() override;
    // CROSS or START: the interface sound, the popup closes and the continue callback runs.
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 2; }
    void Show() override {}
    // Closes the screen only while it is open (the open flag), and clears the flag.
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("mcys"); }
    void Init();

    // The message (the text of key `text` when `localise` is set) cut to 255 characters. When the popup
    // is open only the message and callback change; otherwise it opens now, or after `delaySeconds`.
    void ShowConfirmPopup(const char* text, MC_ChoiceCallback callback, uint8_t localise,
                          int32_t delaySeconds);
    // The delayed opening: waits the delay out, then opens the popup unless it is already open.
    static TZifSequenceStatus CountDownAndShowPopup_func(IZifSubscriberBase* handle, bool firstCall, void*);

    MC_ChoiceCallback mCallback = nullptr;
    uint8_t mOpen = 0;
    float mDelaySeconds = 0.0f;
    uint64_t mDelayStart = 0;
    const char* mMessage = sMessage;  // "md": always the shared message buffer

    static char sMessage[kMessageSize];

protected:
    void OpenNow();
};

class UIMemCardConfirmPopupLarge : public UIMemCardConfirmPopup {
public:
    ~UIMemCardConfirmPopupLarge() override;
    uint32_t GetSignature() override { return ZifSignature("mcyl"); }
};

// The question popup: a question and up to four choices, each with its callback.
class UIMemCardMenuPopup : public DefaultMenuArrayUpdate<UIMenuVertBase>, public UIResponseHandler {
public:
    UIMemCardMenuPopup() = default;
    ~UIMemCardMenuPopup() override;
    void Show() override {}
    // Clears the shown flag, removes the menu's control callback and hides the menu's items.
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("mcmu"); }
    void Init() override;
    // The chosen item: closes the popup and runs that choice's callback; back (-1) only closes it when
    // cancelling is allowed; any other answer is ignored.
    void onClose(void* result) override;

    // Labels may be missing: the number of choices is that of the last label given (a missing one in
    // between shows as empty text). A second show while shown only replaces texts and callbacks.
    void ShowQueryPopup(const char* question, const char* label1, MC_ChoiceCallback callback1,
                        const char* label2, MC_ChoiceCallback callback2, const char* label3,
                        MC_ChoiceCallback callback3, const char* label4, MC_ChoiceCallback callback4,
                        int32_t defaultChoice);

    MC_ChoiceCallback mCallbacks[4] = {};
    const char* mQuestion = "";  // "md"
    uint8_t mShown = 0;
    uint8_t mCancelAllowed = 0;
    int32_t mDefaultChoice = 0;
    int32_t mNumChoices = 0;
};

// The list popup: a message, a title and a list of texts; the picked item goes to a response handler.
class UIMemCardBrowsePopup : public DefaultMenuArrayUpdate<UIMenuVertBase>, public UIResponseHandler {
public:
    static constexpr int32_t kMaxItems = 6;

    UIMemCardBrowsePopup() = default;
    ~UIMemCardBrowsePopup() override;
    // Closes itself when the question, busy or confirm popup takes the focus while it is up.
    void LooseFocus(uint32_t signature) override;
    int32_t HandleInput(int32_t button) override { return UIMenuVertBase::HandleInput(button); }
    void Show() override {}
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("mcbw"); }
    void Init() override;
    void onClose(void* result) override;

    // Opens the list (after the close of the list on screen, when there is one).
    void ShowBrowsePopup(const char* message, const char* title, int32_t defaultItem,
                         const char* const* options, int32_t count, MC_ListHandler handler);

    const char* mMessage = "";  // "md"
    const char* mTitle = "";    // "m2"
    int32_t mListStyle = 1;     // "mcbs"
    MC_ListHandler mHandler = nullptr;
    int32_t mNumItems = 0;
};

extern UIMemCardAction gUIMemCardAction;
extern UIMemCardPopup gUIMemCardPopup;
extern UIMemCardConfirmPopup gUIMemCardConfirmPopup;
extern UIMemCardConfirmPopupLarge gUIMemCardConfirmPopupLarge;
extern UIMemCardMenuPopup gUIMemCardMenuPopup;
extern UIMemCardBrowsePopup gUIMemCardBrowsePopup;

// The question popup's four choice labels (item records over text pointers).
extern UIMenuItemBaseSrc gMemCardOptionsArray[4];
// The list popup's option texts.
extern UIMenuItemBaseSrc gMemcardBrowseListOptionsArray[UIMemCardBrowsePopup::kMaxItems];

// Whether a screen is opening or open, and neither closed nor closing.
bool MC_ScreenUp(const ZifScreenSubscriber& screen);

// Opens the question popup (or, for one choice, the confirm popup) that the action record describes.
void UI_Memcard_ShowUI_SimplePopup();
// True while the popup of the current popup kind is opening or closing.
bool UI_Memcard_ShowUI_IsBusy();
// True when the busy popup is open or closing and the record has choices.
bool UI_Memcard_ShowUI_MessageBoxIsVisibleAndInteractive();

// Choice callbacks: the active task's result becomes entry 0 to 3 of the record's choice results.
void sUIMemCard_HandleMCChoice01();
void sUIMemCard_HandleMCChoice02();
void sUIMemCard_HandleMCChoice03();
void sUIMemCard_HandleMCChoice04();
// Response handlers of the list popup.
void UI_Memcard_UserList_ResponseHandler(int32_t item);
void UI_Memcard_ReplaysList_ResponseHandler(int32_t item);
void UI_Memcard_SimplePickMC_ResponseHandler(int32_t item);
