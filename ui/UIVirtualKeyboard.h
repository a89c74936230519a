// "kbrd": the on-screen keyboard with which players type names. It edits one UTF-8 text of at most 256
// bytes in place, with a caret that moves by characters, caps lock, a one-shot shift, an alternate
// character layer and optional quick-message keys. Its keys are the items of a 14-column menu grid in the
// movie "ikbrd"; every key caption is a localised text, so the layout of each language is data and the
// keyboard fixes only the grid, the special keys and the editing rules. A keyboard attached to the
// console types into the same text through AddKey.
#pragma once

#include <cstdint>

#include "ui/UIMenuCirc.h"
#include "ui/ZifSubscriberVariable.h"

class UIVirtualKeyboard : public UIMenuCircBase {
public:
    enum eQuickMessageKeysVisibility : int32_t { kQuickMessageKeysHidden = 0, kQuickMessageKeysShown = 1 };
    static const char* const DEFAULT_RING_STATE;  // "on"

    static constexpr int32_t kBufferSize = 256;
    static constexpr int32_t kColumns = 14;
    static constexpr int32_t kNormalKeys = 59;
    static constexpr int32_t kExtendedKeys = 81;
    // Keys with a fixed function.
    static constexpr int32_t kKeyBackspace = 13;
    static constexpr int32_t kKeyCapsLock = 28;
    static constexpr int32_t kKeyDoubleQuote = 39;
    static constexpr int32_t kKeyAccept = 40;
    static constexpr int32_t kKeyShift = 42;
    static constexpr int32_t kKeyUnderscore = 56;
    static constexpr int32_t kKeyCaretLeft = 57;
    static constexpr int32_t kKeyCaretRight = 58;
    static constexpr int32_t kKeyClose = 70;
    // The buttons the keyboard answers besides the directions.
    static constexpr int32_t kButtonCancel = 16;
    static constexpr int32_t kButtonChoose = 256;
    static constexpr int32_t kButtonCaps = 512;
    static constexpr int32_t kButtonAlternate = 1024;
    static constexpr int32_t kButtonBackspace = 2048;
    static constexpr int32_t kButtonAccept = 4096;
    static constexpr int32_t kButtonUnderscore = 9999;
    // Keys per frame of the caption update.
    static constexpr int32_t kKeysPerFrame = 4;

    UIVirtualKeyboard() = default;
    ~UIVirtualKeyboard() override = default;

    uint32_t GetSignature() override { return ZifSignature("kbrd"); }
    // The menu update list, the variable table, the plain circle layout (the movie places the keys),
    // then the base initialisation; state 17.
    void Init() override;
    void Close() override;
    // The keyboard opens only through ShowVirtualKeyboard.
    void Show() override {}
    void Hide() override;
    void OnShow() override {}
    void LooseFocus(uint32_t) override {}
    void RegainFocus(uint32_t) override {}
    // Every button is consumed (0).
    int32_t HandleInput(int32_t button) override;
    void InitMenuParams() override;
    IExternArray* GetExternArray() override { return &mKeyItems; }
    int32_t GetSizeofArrayStruct() override { return 0; }
    // The caption of key index into "ks", the label into the key's record.
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;
    void UpdateItemAndLabelFlash(UIMenuItemBaseDst*, int32_t, const char*) override {}
    // Keys have no source: each is made on demand from its caption.
    UIMenuItemBaseDst* UpdateElementAndLabel(int32_t index, const char* label) override;

    // Opens the keyboard on text (null: an empty text; the keyboard's own buffer: kept). byteLimit counts
    // the terminator: -1 means 256, other values are held to 1 ... 256; characterLimit -1 means the byte
    // limit, other values are held to 0 ... the byte limit. The opening text is cut at a character
    // boundary to both limits.
    void ShowVirtualKeyboard(const char* text, int32_t byteLimit, int32_t characterLimit, const char* ringState,
                             eQuickMessageKeysVisibility quickMessageKeys, uint8_t alternateLocked);
    // One character from an attached keyboard, while the keyboard is open.
    void AddKey(char c);
    bool BackSpace();
    // Types one character at the caret (the first key after opening replaces the whole text).
    void AddUtf8Character(const char* utf8);
    bool InsertUtf8CharacterInTextBox(const char* utf8);
    void CaretLeft();
    void CaretRight();
    // Writes the caret clip's x after the text up to the caret.
    void PlaceCaret();

    // The caption key "UI_key_NN_XY" of key k below 70, or the quick message of keys 70 and above.
    const char* KeyCaption(int32_t key);
    // What choosing key k types in the current case and layer (an empty text: nothing).
    const char* KeyTypedText(int32_t key, bool upper);
    int32_t HighlightedKey() const;

    static void UpdateMenuItems_func(IZifSubscriber* subscriber);
    static ZifThreadReturnValue UpdateMenuItemsThread_func(IZifSubscriberBase* handle);

    TExternArray<UIMenuItemBaseDst> mKeyItems;  // "ml": the current key's state label
    bool mCapsLock = false;
    bool mShift = false;
    bool mAlternate = false;
    bool mReplaceOnFirstKey = false;
    bool mAlternateLocked = false;
    int32_t mCaret = 0;
    int32_t mByteLimit = kBufferSize;
    int32_t mByteLength = 0;
    int32_t mCharacterLimit = kBufferSize;
    int32_t mCharacterCount = 0;
    int32_t mAccepted = 0;
    ZifStaticCharBuffer<kBufferSize> mText;  // "tb"
    const char* mKeyCaption = "";            // "ks"
    int32_t mKeyIndex = -1;                  // "ki"
    int32_t mExtended = 0;                   // "xtnd"
    int32_t mUpdateRequest = 0;              // "update"
    const char* mRingState = DEFAULT_RING_STATE;  // "rl"
    void (*mAcceptCallback)() = nullptr;
    void (*mCancelCallback)() = nullptr;
    int32_t mOpenerWord = 0;

private:
    void Accept(bool withSound);
    void SwitchCaps();
    void Type(const char* text);
    void CallOnKeyboard(const char* function);
    char mCaptionKey[24] = {};
};

extern UIVirtualKeyboard gUIVirtualKeyboard;

// UTF-8 texts as the keyboard counts them. A character is a byte up to 127, a lead byte 110xxxxx with one
// 10xxxxxx byte, a lead byte 1110xxxx with two, or the single byte 133; anything else ends the walk.
//
// The byte position of character n: 0 for n <= 0, the text length past the end. A malformed lone byte
// counts as consumed (the answer is the position after it); a lead byte without its continuation does not.
int32_t IndexToUTF8Index(const uint8_t* text, int32_t n);
// The byte length of the last character (1, 2 or 3); for a malformed sequence the length its lead byte
// announced (1 for a bad single byte); 0 for an empty text.
int32_t GetLastUtf8CharacterLength(const uint8_t* text);
// The characters up to the end or the first malformed sequence.
int32_t GetLogicalStrlen(const uint8_t* text);
