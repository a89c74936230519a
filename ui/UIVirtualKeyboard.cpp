/*
 * Edits a short UTF-8 text with an on-screen key grid or the host's keyboard. ShowVirtualKeyboard
 * fixes the limits, trims the opening text and resets the caret and case flags; HandleInput and
 * AddKey then turn buttons and host characters into the same editing calls. The caret and
 * character count are in characters while the buffer and byte length are in bytes, so edits
 * convert through IndexToUTF8Index and must keep both counts in step with the text. A write to a
 * bound variable starts a thread that refreshes the key captions in portions.
 */
#include "ui/UIVirtualKeyboard.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "core/Locale.h"
#include "platform/base/Diag.h"
#include "platform/host/InputSource.h"
#include "ui/UIKeyboardBG.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifDrawText.h"
#include "uiruntime/ZifFontFusion.h"

const char* const UIVirtualKeyboard::DEFAULT_RING_STATE = "on";

namespace {

constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8;
constexpr int32_t kSoundMoved = 0, kSoundAccept = 1, kSoundRefused = 2, kSoundTyped = 11;
// Taken as a complete one-byte character although it is above 127 and has the bit pattern of a
// UTF-8 continuation byte, so CharacterAt tests for it ahead of the lead bytes.
constexpr uint8_t kSingleByteCharacter = 133;
constexpr const char* kTarget = "ikbrd";

// Filled by Init from the instance it initialises.
ValueType gUIVirtualKeyboardVars[10];

const UIMenuFlashUpdateList kKeyboardFlashUpdateList = {"ikbrd", "UpdateMenuItem", "UpdateMenuItems"};

// The next character at text: its byte length, or 0 when the walk ends there (the end or a malformed
// sequence; `lead` then gives the length the lead byte announced, 1 for any other byte).
int32_t CharacterAt(const uint8_t* text, int32_t* lead) {
    const uint8_t b = text[0];
    int32_t announced = 1;
    if (b == 0) {
        announced = 0;
    } else if (b <= 127 || b == kSingleByteCharacter) {
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        announced = 2;
        if ((text[1] & 0xC0) == 0x80) return 2;
    } else if ((b & 0xF0) == 0xE0) {
        announced = 3;
        // The terminator fails the continuation test and stops the check, so a sequence cut off by
        // the end of the text is not read past it.
        if ((text[1] & 0xC0) == 0x80 && (text[2] & 0xC0) == 0x80) return 3;
    }
    // Reached at the end of the text, for a broken sequence, and for bytes that start no sequence
    // of two or three, four-byte leads included.
    if (lead != nullptr) *lead = announced;
    return 0;
}

// US keyboard characters 33 ... 126 as (key, upper case); key -1: no key.
struct KeyOfCharacter {
    int8_t key;
    bool upper;
};

// Finds the character in the rows and adds its place to the row's first key: 'S' is at place 1 of
// the third upper row, so it gives key 29 + 1 = 30 with upper set. The character must not be 0,
// since strchr would match a row's terminator. Characters in no row, such as a backslash or either
// quote mark, give key -1.
KeyOfCharacter UsKey(char c) {
    static const char* const kLower[] = {"`1234567890-=", "qwertyuiop[]", "asdfghjkl;", "zxcvbnm,./"};
    static const char* const kUpper[] = {"~!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:", "ZXCVBNM<>?"};
    static const int8_t kFirstKey[] = {0, 15, 29, 43};
    for (int row = 0; row < 4; ++row) {
        if (const char* at = std::strchr(kLower[row], c))
            return {static_cast<int8_t>(kFirstKey[row] + (at - kLower[row])), false};
        if (const char* at = std::strchr(kUpper[row], c))
            return {static_cast<int8_t>(kFirstKey[row] + (at - kUpper[row])), true};
    }
    return {-1, false};
}

UIVirtualKeyboard* KeyboardOf(IZifSubscriberBase* handle) {
    return static_cast<UIVirtualKeyboard*>(UIMenuBase::MenuOf(handle));
}

}  // namespace

// ---- UTF-8 ------------------------------------------------------------------------------------------------

int32_t IndexToUTF8Index(const uint8_t* text, int32_t n) {
    // Turns a character index into a byte offset. In "aéb", where é takes two bytes, index 1 gives
    // 1 and index 2 gives 3. An index past the end gives the terminator's offset, which CaretRight
    // uses to notice the end.
    if (text == nullptr || n <= 0) return 0;
    int32_t at = 0;
    while (text[at] != 0 && n > 0) {
        int32_t lead = 1;
        const int32_t len = CharacterAt(text + at, &lead);
        if (len == 0) {
            // A lone bad byte is consumed; a lead byte whose continuation is missing is not.
            const uint8_t b = text[at];
            const bool isLead = (b & 0xE0) == 0xC0 || (b & 0xF0) == 0xE0;
            return isLead ? at : at + 1;
        }
        at += len;
        --n;
    }
    return at;
}

int32_t GetLastUtf8CharacterLength(const uint8_t* text) {
    if (text == nullptr) return 0;
    int32_t at = 0;
    int32_t last = 0;
    while (text[at] != 0) {
        int32_t lead = 1;
        const int32_t len = CharacterAt(text + at, &lead);
        // The announced length can be more than the bytes really left, so a caller must compare it
        // with the text's length before cutting.
        if (len == 0) return lead;
        last = len;
        at += len;
    }
    return last;
}

int32_t GetLogicalStrlen(const uint8_t* text) {
    if (text == nullptr) return 0;
    int32_t at = 0;
    int32_t count = 0;
    while (text[at] != 0) {
        const int32_t len = CharacterAt(text + at, nullptr);
        // Counting stops at the first malformed character; whatever follows it is not counted.
        if (len == 0) break;
        at += len;
        ++count;
    }
    return count;
}

// ---- Lifecycle --------------------------------------------------------------------------------------------

void UIVirtualKeyboard::Init() {
    mCursor.mTarget = kKeyboardFlashUpdateList.target;
    mCursor.mItemFunction = kKeyboardFlashUpdateList.itemFunction;
    mCursor.mAllItemsFunction = kKeyboardFlashUpdateList.allItemsFunction;
    ValueType* t = gUIVirtualKeyboardVars;
    // Leaves entries 3 and up to the keyboard's own variables.
    FillMenuRows(t);
    t[3] = ValueType{"ks", &mKeyCaption, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"ml", &mKeyItems.current.stateLabel, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"ki", &mKeyIndex, kZifVarInt32, {}, {}, 1};
    t[6] = ValueType{"tb", static_cast<IZifStaticCharBuffer*>(&mText), kZifVarCharBuffer, {}, {}, 1};
    t[7] = ValueType{"rl", &mRingState, kZifVarTextPointer, {}, {}, 1};
    t[8] = ValueType{"xtnd", &mExtended, kZifVarInt32, {}, {}, 1};
    t[9] = ValueType{"update", &mUpdateRequest, kZifVarInt32, &UpdateMenuItems_func, {}, 1};  // every write
    mStaticTable = t;
    mStaticCount = 10;
    mCircleType = kCircleMenuNoPlacement;
    mOpenerWord = 0;
    mAlternateLocked = false;
    UIMenuCircBase::Init();
    // Set after the base's initialisation so that this value stands: ShowVirtualKeyboard pushes a
    // level only while one of these bits is set.
    mState = kClosed | kAnyState;
}

void UIVirtualKeyboard::Close() {
    InputSource_SetTyping(false);
    // The caption thread works on this keyboard's cursor and must not go on after the close.
    ZifSubscriberVariable::RemoveThread(Handle(), &UpdateMenuItemsThread_func, true);
    UIMenuBase::Close();
}

void UIVirtualKeyboard::Hide() {
    InputSource_SetTyping(false);
    mOpenerWord = 0;
    mAlternateLocked = false;
    gUIKeyboardBG.Hide();
    UIMenuBase::Hide();
}

void UIVirtualKeyboard::InitMenuParams() {
    mVisibleRows = 6;
    UIMenuCircBase::InitMenuParams();
    // These cursor values follow the base call, so they stand over anything it sets.
    mCursor.mColumns = kColumns;
    mCursor.mVisibleRows = 6;
    mCursor.mPositionProperty = "_y";
    mCursor.mTop = 1.0f;
    mCursor.mSpacing = 1.0f;
    mCursor.WindowToFirstRow(0);
}

// ---- Opening ----------------------------------------------------------------------------------------------

void UIVirtualKeyboard::ShowVirtualKeyboard(const char* text, int32_t byteLimit, int32_t characterLimit,
                                            const char* ringState, eQuickMessageKeysVisibility quickMessageKeys,
                                            uint8_t alternateLocked) {
    mOpenerWord = 0;
    mAlternateLocked = alternateLocked != 0;
    // The host's keyboard types into it while it is up.
    InputSource_SetTyping(true);
    mRingState = ringState;
    const bool extended = quickMessageKeys == kQuickMessageKeysShown;
    mExtended = extended ? 1 : 0;
    const int32_t keys = extended ? kExtendedKeys : kNormalKeys;

    ZifCallFunction("ShowControllerHelpText", nullptr, "_root.iTbox", 1,
                    mAlternateLocked && Locale_GetLanguage() != LOCALE_LANGUAGE_1 ? "vtsp" : "virKey");

    // Both callbacks are dropped at each opening, so an opener has to set its own after this call.
    mAcceptCallback = nullptr;
    mCancelCallback = nullptr;
    mAlternate = false;
    mCapsLock = false;
    mShift = false;
    // The first typed character replaces the whole opening text, unless a caret key is used before
    // it.
    mReplaceOnFirstKey = true;
    mAccepted = 0;
    mCaret = 0;
    // With the caret at 0 this measures an empty string, so it does not matter that the new text
    // is not in the buffer yet.
    PlaceCaret();

    // The limits: the byte limit counts the terminator and the buffer holds 256 bytes.
    if (byteLimit == -1) {
        byteLimit = kBufferSize;
    } else if (byteLimit < 1 || byteLimit > kBufferSize) {
        Diag_Printf("keyboard: a byte limit of %d is held to 1 ... %d", static_cast<int>(byteLimit), kBufferSize);
        byteLimit = byteLimit < 1 ? 1 : kBufferSize;
    }
    // The default never cuts in before the byte limit: with 16 bytes, at most 15 one-byte
    // characters fit beside the terminator, below a character limit of 16.
    if (characterLimit == -1) {
        characterLimit = byteLimit;
    } else if (characterLimit < 0 || characterLimit > byteLimit) {
        Diag_Printf("keyboard: a character limit of %d is held to 0 ... %d", static_cast<int>(characterLimit),
                    static_cast<int>(byteLimit));
        characterLimit = characterLimit < 0 ? 0 : byteLimit;
    }
    mByteLimit = byteLimit;
    mCharacterLimit = characterLimit;

    char* buffer = mText.GetBuffer();
    // An opener may pass the keyboard's own buffer, which then stays as it is instead of being
    // copied onto itself.
    if (text == nullptr) buffer[0] = 0;
    else if (text != buffer) mText.Set(text);
    // Keep whole characters within both limits, so the counts describe exactly what is kept.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(buffer);
    int32_t at = 0;
    int32_t count = 0;
    for (;;) {
        const int32_t len = bytes[at] != 0 ? CharacterAt(bytes + at, nullptr) : 0;
        // One byte stays free for the terminator. With a byte limit of 4, "aéb" keeps "aé": a ends
        // at 1, é at 3, and b would end at 4, above 3.
        if (len == 0 || at + len > byteLimit - 1 || count >= characterLimit) break;
        at += len;
        ++count;
    }
    if (buffer[at] != 0) {
        Diag_Printf("keyboard: the opening text is cut after %d characters (%d bytes) to fit its limits or at a "
                    "malformed character",
                    static_cast<int>(count), static_cast<int>(at));
        buffer[at] = 0;
    }
    mByteLength = at;
    mCharacterCount = count;

    // In any other state the call renews the text, limits and flags without pushing a second
    // level.
    if ((mState & (kClosed | kAnyState)) != 0) {
        PushLevel(nullptr, nullptr, keys, true);
    }
}

// ---- Keys -------------------------------------------------------------------------------------------------

const char* UIVirtualKeyboard::KeyCaption(int32_t key) {
    // Keys from kKeyClose up have their own caption series, counted from 0, that ignores case and
    // the alternate set.
    if (key >= kKeyClose) return Locale_GetStringIndexed("UI_key_extend_000", key - kKeyClose);
    const bool upper = mCapsLock || mShift;
    if (key == kKeyDoubleQuote && upper && !mAlternate) return Locale_GetString("\"");
    // Key 7 with shift on and the alternate set off gives "UI_key_07_un". KeyTypedText writes the
    // same scratch member, so the name lasts only until the next call of either.
    std::snprintf(mCaptionKey, sizeof mCaptionKey, "UI_key_%02d_%c%c", static_cast<int>(key), upper ? 'u' : 'l',
                  mAlternate ? 'a' : 'n');
    return Locale_GetString(mCaptionKey);
}

// Case comes in as an argument because a host character brings its own, whatever caps lock and
// shift say; the alternate set still applies. Keys outside the typing range give an empty text,
// which Type ignores.
const char* UIVirtualKeyboard::KeyTypedText(int32_t key, bool upper) {
    if (key < 0 || key >= kKeyClose) return "";
    std::snprintf(mCaptionKey, sizeof mCaptionKey, "UI_key_%02d_%c%c", static_cast<int>(key), upper ? 'u' : 'l',
                  mAlternate ? 'a' : 'n');
    const char* text = Locale_GetString(mCaptionKey);
    // A language without an entry for the upper-case quote key still types the quote.
    if (key == kKeyDoubleQuote && upper && !mAlternate && (text == nullptr || text[0] == 0)) return "\"";
    return text != nullptr ? text : "";
}

// The -1 for no active key matches no key case in HandleInput and fails its range test, so
// choosing then types nothing.
int32_t UIVirtualKeyboard::HighlightedKey() const { return mCursor.mNoActivation != 0 ? -1 : mCursor.mActiveIndex; }

void UIVirtualKeyboard::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                           const char* label) {
    // One field serves every key, so the movie has to take each caption before the next key is
    // prepared.
    mKeyCaption = KeyCaption(index);
    if (dst != nullptr) dst->stateLabel = label;
}

UIMenuItemBaseDst* UIVirtualKeyboard::UpdateElementAndLabel(int32_t index, const char* label) {
    UIMenuItemBaseDst* element = mKeyItems.UpdateElementAndLabel(-1, label);
    UpdateItemAndLabel(element, nullptr, index, label);
    return element;
}

void UIVirtualKeyboard::CallOnKeyboard(const char* function) { ZifCallFunction(function, nullptr, kTarget, 0); }

void UIVirtualKeyboard::SwitchCaps() {
    // Whichever of the two is on, the press returns to lower case; caps lock comes on only from
    // there.
    if (mCapsLock || mShift) {
        mCapsLock = false;
        mShift = false;
    } else {
        mCapsLock = true;
    }
    Gaud_PlayUISound(kSoundTyped);
    CallOnKeyboard("UpdateKeyboardText");
}

void UIVirtualKeyboard::Accept(bool withSound) {
    if (withSound) {
        Gaud_PlayUISound(kSoundAccept);
        ZifCallFunction("ClearHelpText", nullptr, "_root.iTbox", 1, "virKey");
    }
    mAccepted = 1;
    // Cleared before it runs, so it cannot run twice and a callback it installs is kept. Accepting
    // calls it before Hide, with mAccepted already set; cancelling hides first.
    if (void (*callback)() = mAcceptCallback) {
        mAcceptCallback = nullptr;
        callback();
    }
    Hide();
    if (!withSound) ZifCallFunction("ClearHelpText", nullptr, "_root.iTbox", 1, "virKey");
}

void UIVirtualKeyboard::Type(const char* text) {
    if (text != nullptr && text[0] != 0) AddUtf8Character(text);
}

int32_t UIVirtualKeyboard::HandleInput(int32_t button) {
    switch (button) {
        case kLeft:
        case kRight:
        case kDown:
        case kUp: {
            // The movie sees mKeyIndex as "ki". It gets the current key before the screen handles
            // the direction, and the cursor then goes to whatever key the field holds, so these
            // steps must keep their order.
            mKeyIndex = HighlightedKey();
            ZifScreenSubscriber::HandleInput(button);
            mCursor.ActivateItem(mKeyIndex, 0);
            Gaud_PlayUISound(kSoundMoved);
            return 0;
        }
        case kButtonCaps: SwitchCaps(); return 0;
        case kButtonAlternate:
            // While locked, the button is swallowed without a sound.
            if (!mAlternateLocked) {
                mAlternate = !mAlternate;
                Gaud_PlayUISound(kSoundTyped);
                CallOnKeyboard("UpdateKeyboardText");
            }
            return 0;
        case kButtonBackspace: BackSpace(); return 0;
        case kButtonUnderscore: Type("_"); return 0;
        case kButtonCancel: {
            Hide();
            Gaud_PlayUISound(kSoundAccept);
            ZifCallFunction("ClearHelpText", nullptr, "_root.iTbox", 1, "virKey");
            if (void (*callback)() = mCancelCallback) {
                mCancelCallback = nullptr;
                callback();
            }
            return 0;
        }
        // Moves the highlight to the accept key and falls through, so the button does exactly what
        // choosing that key does.
        case kButtonAccept: mCursor.ActivateItem(kKeyAccept, 0); [[fallthrough]];
        case kButtonChoose: {
            const int32_t key = HighlightedKey();
            switch (key) {
                case kKeyBackspace: BackSpace(); break;
                case kKeyCapsLock: SwitchCaps(); break;
                case kKeyAccept: Accept(true); break;
                case kKeyShift:
                    Gaud_PlayUISound(kSoundTyped);
                    if (mCapsLock || mShift) {
                        mCapsLock = false;
                        mShift = false;
                    } else {
                        // Shift lasts for one character: AddUtf8Character switches it off again,
                        // while caps lock stays on.
                        mShift = true;
                    }
                    CallOnKeyboard("UpdateKeyboardText");
                    break;
                case kKeyUnderscore: Type("_"); break;
                case kKeyCaretLeft: CaretLeft(); break;
                case kKeyCaretRight: CaretRight(); break;
                // Closes without accepting and, unlike the cancel button, without calling the
                // cancel callback.
                case kKeyClose:
                    Hide();
                    Gaud_PlayUISound(kSoundAccept);
                    ZifCallFunction("ClearHelpText", nullptr, "_root.iTbox", 1, "virKey");
                    break;
                default:
                    // The text is looked up here, before AddUtf8Character drops the shift, so the
                    // shifted character is the one typed.
                    if (key >= 0 && key < kKeyClose) Type(KeyTypedText(key, mCapsLock || mShift));
                    break;
            }
            mKeyIndex = HighlightedKey();
            CallOnKeyboard("KeyPress");
            return 0;
        }
        default: UIMenuCircBase::HandleInput(button); return 0;
    }
}

void UIVirtualKeyboard::AddKey(char c) {
    // Host characters count only while the keyboard is opening or open.
    if ((mState & (kOpening | kOpen)) == 0) return;
    const uint8_t u = static_cast<uint8_t>(c);
    switch (u) {
        case 1: CaretRight(); return;
        case 2: CaretLeft(); return;
        case 8: BackSpace(); return;
        // Return on the host accepts without the accept sound, whatever key is highlighted.
        case 13: Accept(false); return;
        // A typed blank enters an underscore, as the underscore key does.
        case 32: Type("_"); return;
        default: break;
    }
    if (u < 33 || u > 126) return;
    const KeyOfCharacter k = UsKey(c);
    if (k.key < 0) return;
    // Host characters go through the key table too, so they type what the language has on that
    // key: 'A' is key 29 in upper case and, outside the alternate set, looks up "UI_key_29_un".
    Type(KeyTypedText(k.key, k.upper));
}

// ---- Editing ----------------------------------------------------------------------------------------------

void UIVirtualKeyboard::PlaceCaret() {
    float x = 0.0f;
    ZifGetInternalVariable("ikbrd.tb._x", &x);
    char cut[kBufferSize];
    // Only the text before the caret is measured. The offset is at most 255, so the copy and its
    // terminator fit.
    const int32_t at = IndexToUTF8Index(reinterpret_cast<const uint8_t*>(mText.c_str()), mCaret);
    std::memcpy(cut, mText.c_str(), static_cast<size_t>(at));
    cut[at] = 0;
    int32_t width = 0, height = 0, lines = 0;
    ZifFontFusion* fonts = GetFontFusion();
    // No text field to measure in: the keyboard's movie is not loaded yet (the caret is first placed as
    // the keyboard opens, before its movie plays). The movie places the caret at the text's start itself.
    if (fonts != nullptr && fonts->MeasureTextSize("ikbrd.tb", cut, width, height, lines) == 0) return;
    // A field at x 100 with 30 units of text before the caret puts it at 100 + 30 - 4 = 126.
    ZifSetInternalVariable("ikbrd.crs._x", x + static_cast<float>(width) - 4.0f);
}

void UIVirtualKeyboard::CaretLeft() {
    // Cleared even when the caret cannot move, so pressing left at the very start is enough to
    // keep the opening text.
    mReplaceOnFirstKey = false;
    if (mCaret > 0) {
        --mCaret;
        PlaceCaret();
        Gaud_PlayUISound(kSoundTyped);
    } else {
        Gaud_PlayUISound(kSoundRefused);
    }
}

void UIVirtualKeyboard::CaretRight() {
    mReplaceOnFirstKey = false;
    const uint8_t* text = reinterpret_cast<const uint8_t*>(mText.c_str());
    // Equal offsets mean that no character follows the caret, so it is at the end.
    if (IndexToUTF8Index(text, mCaret) != IndexToUTF8Index(text, mCaret + 1)) {
        ++mCaret;
        PlaceCaret();
        Gaud_PlayUISound(kSoundTyped);
    } else {
        Gaud_PlayUISound(kSoundRefused);
    }
}

void UIVirtualKeyboard::AddUtf8Character(const char* utf8) {
    if (mReplaceOnFirstKey) {
        mReplaceOnFirstKey = false;
        mText.GetBuffer()[0] = 0;
        mCaret = 0;
        mCharacterCount = 0;
        mByteLength = 0;
    }
    if (mShift) {
        // Shift is used up even if the insertion below is refused.
        mShift = false;
        CallOnKeyboard("UpdateKeyboardText");
    }
    if (InsertUtf8CharacterInTextBox(utf8)) {
        Gaud_PlayUISound(kSoundTyped);
        CallOnKeyboard("UpdateTextBox");
        PlaceCaret();
    } else {
        Gaud_PlayUISound(kSoundRefused);
        // The refusal is shown as well as heard: a player typing on without sound would otherwise not know
        // that the text is full.
        CallOnKeyboard("RefuseKey");
    }
}

bool UIVirtualKeyboard::InsertUtf8CharacterInTextBox(const char* utf8) {
    if (utf8 == nullptr) return false;
    char* text = mText.GetBuffer();
    text[mByteLimit - 1] = 0;
    // The argument must be a single character: all its bytes are added, but the caret and the
    // character count go up by one.
    const int32_t n = static_cast<int32_t>(std::strlen(utf8));
    const int32_t at = IndexToUTF8Index(reinterpret_cast<const uint8_t*>(text), mCaret);
    // Refuses before anything is changed. The offset test asks whether the character would fit
    // with everything after the caret dropped: with a limit of 16 and a caret after 15 bytes, 15 +
    // 1 reaches 16 and the key is refused; after 14 bytes it passes, and the loop below drops the
    // last character if the text is full.
    if (std::strchr(utf8, '|') != nullptr || at + n >= mByteLimit || mCaret >= mCharacterLimit) return false;
    // Characters after the caret are pushed off the end to make room.
    while (mByteLength + n >= mByteLimit || mCharacterCount >= mCharacterLimit) {
        const int32_t last = GetLastUtf8CharacterLength(reinterpret_cast<const uint8_t*>(text));
        if (last <= 0 || last > mByteLength) {
            // The counts say there is more text than there is: recount what is there.
            Diag_Printf("keyboard: the text's counts (%d characters, %d bytes) disagree with the text; recounted",
                        static_cast<int>(mCharacterCount), static_cast<int>(mByteLength));
            mByteLength = static_cast<int32_t>(std::strlen(text));
            mCharacterCount = GetLogicalStrlen(reinterpret_cast<const uint8_t*>(text));
            if (mByteLength + n >= mByteLimit || mCharacterCount >= mCharacterLimit) return false;
            break;
        }
        mByteLength -= last;
        --mCharacterCount;
        text[mByteLength] = 0;
    }
    // Shifts the tail with its terminator. The move ends exactly at the byte limit, and the test
    // above guarantees at least one byte to move.
    std::memmove(text + at + n, text + at, static_cast<size_t>(mByteLimit - n - at));
    std::memcpy(text + at, utf8, static_cast<size_t>(n));
    ++mCaret;
    ++mCharacterCount;
    mByteLength += n;
    return true;
}

bool UIVirtualKeyboard::BackSpace() {
    // The caret starts at 0, so backspace cannot touch the opening text until the caret has moved
    // or a character was typed.
    if (mCaret <= 0) {
        Gaud_PlayUISound(kSoundRefused);
        return false;
    }
    char* text = mText.GetBuffer();
    const int32_t b = IndexToUTF8Index(reinterpret_cast<const uint8_t*>(text), mCaret - 1);
    const int32_t e = IndexToUTF8Index(reinterpret_cast<const uint8_t*>(text), mCaret);
    // Pulls the tail and its terminator over the character before the caret. In "aéb" with the
    // caret at 2, b is 1 and e is 3, which leaves "ab" and takes 2 from the byte length.
    std::memmove(text + b, text + e, static_cast<size_t>(mByteLimit - e));
    --mCaret;
    --mCharacterCount;
    mByteLength -= e - b;
    Gaud_PlayUISound(kSoundTyped);
    PlaceCaret();
    CallOnKeyboard("UpdateTextBox");
    return true;
}

// ---- The caption update -----------------------------------------------------------------------------------

void UIVirtualKeyboard::UpdateMenuItems_func(IZifSubscriber* subscriber) {
    // Runs on each write to "update". The control thread is taken off before the cursor's walk
    // starts anew, so the two do not use the cursor at the same time.
    if (subscriber == nullptr) return;
    UIVirtualKeyboard* k = static_cast<UIVirtualKeyboard*>(UIMenuBase::MenuOf(subscriber));
    ZifSubscriberVariable::RemoveThread(k->Handle(), &MenuControlThread_func, true);
    k->mCursor.StartUpdate();
    ZifSubscriberVariable::AddThread(k->Handle(), &UpdateMenuItemsThread_func, true);
}

ZifThreadReturnValue UIVirtualKeyboard::UpdateMenuItemsThread_func(IZifSubscriberBase* handle) {
    UIVirtualKeyboard* k = KeyboardOf(handle);
    // Taken off again on every pass, in case it was added since the walk began.
    ZifSubscriberVariable::RemoveThread(handle, &MenuControlThread_func, true);
    UIExternCircleMenuIterator& c = k->mCursor;
    // Handles a limited number of keys per call, returning 0 while some may remain and 1 once the
    // cursor reports no more.
    for (int32_t i = 0; i < kKeysPerFrame; ++i) {
        c.UpdateNextElement();
        if (c.mMoreItems == 0) return 1;
        const int32_t kept = c.mCurrentItem;
        // The movie's update function is called with the cursor's current item set to the key
        // being redrawn: in a grid of 10 columns, position 2 and column 3 would give 23. The old
        // value goes back afterwards, so the refresh does not move the player's place.
        c.mCurrentItem = c.mNextPosition * c.Columns() + c.mColumnCursor;
        k->CallOnKeyboard("UpdateMenuItem");
        c.mCurrentItem = kept;
    }
    return 0;
}
