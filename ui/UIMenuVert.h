// Vertical list menus: UIMenuVertBase lays a list out from the movie's first two item clips, scrolls a
// window of rows over them and maps the d-pad onto the highlight and the choice. UIMenuVert ("mvnu",
// clip "iVMenu") is the general list of label keys; UIMenuToggle ("mtgl", clip "iTglMenu") is a list of
// options whose values the player changes with left and right, applied on accept and optionally saved.
#pragma once

#include <cstdint>

#include "ui/UIMenuBase.h"

// A function pointer held in a 32-bit word (the executable lies below 4 GiB).
template <typename F>
struct fnptr32 {
    uint32_t raw = 0;
    fnptr32() = default;
    fnptr32(F* f) { set(f); }  // NOLINT: implicit, like the pointer field it replaces
    void set(F* f) {
        const uintptr_t a = reinterpret_cast<uintptr_t>(f);
        if (a > 0xFFFFFFFFu) ptr32_detail::AddressTooHigh("fnptr32", a);
        raw = static_cast<uint32_t>(a);
    }
    F* get() const { return reinterpret_cast<F*>(static_cast<uintptr_t>(raw)); }
    explicit operator bool() const { return raw != 0; }
};

using UIOptionGetter = int32_t();
using UIOptionSetter = void(int32_t value);
using UIOptionTextGetter = void(int32_t index, int32_t value);
using UIOptionChange = void(int32_t optionId, int32_t value);

// One row of an option table: the toggle menu copies each row into one item when it opens.
struct UIOptionRow {
    int32_t id;
    ptr32<const char> labelKey;
    int32_t valueCount;
    int32_t initialValue;
    int32_t kind;
    fnptr32<UIOptionGetter> getter;
    fnptr32<UIOptionSetter> setter;
    fnptr32<UIOptionTextGetter> textGetter;
    fnptr32<UIOptionChange> change;
};
static_assert(sizeof(UIOptionRow) == 36);

// The toggle menu's item as the movie reads it.
struct UIMenuToggleItem {
    int32_t index;        // "id"
    int32_t optionCount;  // "no"
    int32_t value;        // "ao"
    int32_t kind;         // "tt"
    int32_t optionId;
    uint8_t enabled;            // "en"
    const char* name;           // "nm"
    const char* stateLabel;     // "ml"
    const char* graphTexts[6];  // "n1", "n2", "p1" ... "p4"
    int32_t graphValues[8];     // "s1", "s3", "s5", "s7", "s2", "s4", "s6", "s8"
    fnptr32<UIOptionSetter> apply;
    fnptr32<UIOptionTextGetter> textFunction;  // "fg"

    static constexpr const char* UIMenuToggleItem::*kStateLabel = &UIMenuToggleItem::stateLabel;
};

class UIMenuVertBase : public UIMenuBase {
public:
    int32_t HandleInput(int32_t code) override;
    int32_t HandleMouseInput(float x, float y) override;
    void BuildCustomCloseScreenSequence() override;
    void BuildCustomOpenScreenSequence() override;
    virtual void InitMenuParams() {}

    static TZifSequenceStatus ShowBasicMenuSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus InitMenuSequence_func(IZifSubscriberBase* handle, bool, void*);
    static TZifSequenceStatus HideBasicMenuSequence_func(IZifSubscriberBase* handle, bool, void*);
    void ShowBasicMenuSequence();

    int32_t mVisibleRows = 8;
    char mClipPrefix[36] = {};
    int32_t mInitialItem = 0;
};

// The names a menu's cursor uses: its movie instance, the one-item and the all-items functions.
struct UIMenuFlashUpdateList {
    const char* target;
    const char* itemFunction;
    const char* allItemsFunction;
};

class UIMenuVert : public DefaultMenuArrayUpdate<UIMenuVertBase> {
public:
    UIMenuVert();
    uint32_t GetSignature() override { return ZifSignature("mvnu"); }
    void Init() override;
    void ShowMenu(UIResponseHandler* handler, const UIMenuItemBaseSrc* items, int32_t count,
                  int32_t secondCount, eMenuAllocType alloc);

    int32_t mItemCount = 0;  // "mc"
};
extern UIMenuVert gUIMenuVert;
extern const UIMenuFlashUpdateList gUIMenuVertFlashUpdateList;

class UIMenuToggle : public UIMenuVertBase {
public:
    static constexpr int32_t kSaveOptionsAction = 0x10004;

    UIMenuToggle();
    uint32_t GetSignature() override { return ZifSignature("mtgl"); }
    void Init() override;
    int32_t HandleInput(int32_t code) override;
    int32_t HandleMouseInput(float x, float y) override;
    void LocalCurrentMenuItemHandleMouseInputOnButtonRelease(float x, float y) override;
    int32_t LocalCurrentMenuItemHandleInput(int32_t code) override;
    int32_t LocalCurrentMenuItemHandleMouseInput(float x, float y) override;
    void Hide() override;
    void OnShow() override;
    void OnHide() override;
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return sizeof(UIOptionRow); }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;
    void ShowMenu(UIResponseHandler* handler, const UIOptionRow* rows, int32_t count, int32_t secondCount,
                  eMenuAllocType alloc);

    // Moves the active item's value; stopping kinds (4, 8) stay at their ends with the refusal sound.
    void ToggleItemNoCallback(int32_t delta);
    // The active row's change callback with the item's id and value, then the item redrawn.
    void ApplyChange();
    // Headings (kinds 2 and 12) and items without options never change value; false (with a diagnostic)
    // for them.
    static bool ValueCanMove(const UIMenuToggleItem& item);
    // Bit `index` of the enable mask; items 64 and above have none and count as disabled.
    bool IsItemEnabled(int32_t index) const;
    void SetItemEnabled(int32_t index, bool on);
    static bool Selectable(int32_t kind) { return kind != 2 && kind != 12; }
    // The active item (its index in the list), or null when none was highlighted or the list is empty.
    UIMenuToggleItem* ActiveItem(int32_t* index = nullptr);
    static void NotifySetText_func(IZifSubscriber* subscriber);
    // The text of an option's value for a row without a text function: the value's name where the string
    // table names that option's values, "No"/"Yes" for a two-valued switch, else its number (a golfer
    // count from 1), written into buffer when it is a number.
    static const char* ValueText(const char* labelKey, int32_t value, int32_t optionCount, char* buffer,
                                 size_t size);
    static void _MenuToggleSaveCB(int32_t result);

    TExternArray<UIMenuToggleItem> mItems;
    const char* mArrowText = "onOff";  // "ar"
    const char* mTitle = "";           // "tl"
    uint8_t mCurrent = 0;              // "cur"
    int32_t mMode = 0;                 // "gt"
    int32_t mSetText = 0;              // "ct"
    uint8_t mAccepted = 0;
    uint8_t mSaveOnAccept = 0;
    uint8_t mChanged = 0;
    uint32_t mEnableMask[2] = {0xFFFFFFFFu, 0};
    uint8_t mDeferChange = 0;
    int32_t mDragStep = 1;
    // Whether the pointer toggles a row's value (the create-a-golfer editor sets it by its layout).
    uint8_t mPointerToggling = 0;

private:
    void ResetOptions();
};
extern UIMenuToggle gUIMenuToggle;
extern const UIMenuFlashUpdateList gUIMenuVertTglFlashUpdateList;
