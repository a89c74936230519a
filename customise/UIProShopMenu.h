// The pro-shop item menu ('psmu'): the scrolling list of catalogue items the create-a-golfer editor shows
// whenever the player browses items. The menu knows nothing about what it lists: the editor fills its list
// cache of asset ids and installs a behaviour object that decides what each item clip shows and what the
// buttons do. The menu supplies the movie binding, the scroll bar and counter, the item description box,
// the modifier icons, the status indicators of an item clip, the sponsor icons, and the token popup in
// which the player places bonus tokens on an item, with the distribution panel of every token.
// The purchase popup ('pspu') asks whether to buy, preview or cancel the current item.
#pragma once

#include <cstdint>

#include "ui/UIMenuCirc.h"
#include "ui/UIMenuItems.h"
#include "ui/UIResponseHandler.h"
#include "ui/ZifScreenSubscriber.h"
#include "ui/ZifSequence.h"
#include "ui/ZifSubscriberVariable.h"

class IProShopMenuBehavior;
class UserInfo;

class UIProShopMenu : public UIMenuCircBase, public UIResponseHandler {
public:
    static constexpr int32_t kVisibleRows = 7;
    static constexpr int32_t kItemsPerRow = 1;
    static constexpr int32_t kTokenRows = 4;
    static constexpr int32_t kAttributes = 12;
    static constexpr int32_t kDistributionRows = 9;
    static constexpr int32_t kVariables = 9;
    // The attribute each distribution row shows, top to bottom.
    static const int32_t kDistributionAttribute[kDistributionRows];
    // UI button codes the menu and its behaviours use.
    enum : int32_t {
        kLeft = 1,
        kRight = 2,
        kDown = 4,
        kUp = 8,
        kTriangle = 16,
        kCross = 256,
        kSquare = 512,
        kCircle = 1024,
        kNextInGroup = 2048,
        kStart = 4096,
        kPrevInGroup = 9999,
    };

    UIProShopMenu();
    ~UIProShopMenu() override = default;

    // Listener and screen parts.
    int32_t HandleInput(int32_t code) override;
    int32_t HandleMouseInput(float x, float y) override;
    uint32_t GetSignature() override { return ZifSignature("psmu"); }

    // Array-update part.
    IExternArray* GetExternArray() override { return &mItems; }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;

    // Menu part.
    void Init() override;
    void InitMenuParams() override;

    // Response-handler part: the menu is its own handler and ignores how it closed.
    void onClose(void*) override {}

    // The editor's access to the list: the current item (-1 while nothing is highlighted yet, 0 without
    // elements, else the cursor modulo the count), activating an item, the element count, and redrawing
    // the rows from one above to two below the visible page.
    int32_t CurrentIndex() const;
    void ActivateItem(int32_t index);
    void SetElemCount(int32_t count);
    int32_t GetElemCount() const;
    void RefreshVisibleRows();
    // Shows the menu for the editor with a behaviour, a list count and a flow: the first show opens the
    // screen, a later one runs the open sequence again; the no-results check is queued and the menu owns
    // the scroll arrows.
    void ShowForEditor(IProShopMenuBehavior* behavior, int32_t count, int32_t flow);

    // The scroll bar and the "n/count" counter after a cursor move.
    void RefreshScrollBar();

    // Variable callbacks and sequence steps.
    static void NotifyGo_func(IZifSubscriber* subscriber);
    static void NotifyClipUpdate_func(IZifSubscriber* subscriber);
    static TZifSequenceStatus CheckNoResults_func(IZifSubscriberBase* handle, bool firstCall, void* data);
    static TZifSequenceStatus SetCurrentItemSequence_func(IZifSubscriberBase* handle, bool firstCall, void* data);

    // Item box, indicators and sponsor icons (called by the behaviours).
    void SetMenuItemBoxInfo(const char* name, long price, long salePrice, const char* brand, const char* colour,
                            const char* lockMessage, long availability);
    void SetMenuItemBoxModInfo(long level, long modifier1, long amount1, long modifier2, long amount2);
    void SetMenuItemStatIndicators(const char* clip, bool locked, bool onSale, bool owned, bool free, bool equipped,
                                   bool inWardrobe, bool uniform);
    void SetMenuItemTokenIndicators(const char* clip, signed char t1, signed char t2, signed char t3,
                                    signed char t4);
    void SetSponsorIcon(const char* movie);

    // Token popup and the distribution panel.
    void ShowTokenPopup();
    void TokenPopupChangeToken(long direction);
    void RefreshTokensDistribution();
    // A profile token's attribute, or -1 when the token cannot be placed or counted (attribute outside
    // 0-11); its asset id, or -1 when it is unplaced or names no catalogue record.
    static int32_t TokenAttribute(const UserInfo* profile, int32_t token);
    static int32_t TokenAsset(const UserInfo* profile, int32_t token);

    int32_t mGo = 0;                       // "go"
    ZifStaticCharBuffer<32> mClipName;     // "fi"
    int32_t mClipUpdate = 0;               // "fu"
    TExternArray<PSMenuItem> mItems;
    const char* mNoResultsText = nullptr;  // "nl"
    uint8_t mTokenPopupOpen = 0;
    int32_t mTokenRow = 0;
    int32_t mTokenItemId = 0;
    int32_t mChangingInGroup = 0;          // "kz"
    int32_t mColourCycleHint = 1;          // "csc"
    int32_t mClipItemIndex = 0;
    int32_t mRowTokens[kTokenRows] = {-1, -1, -1, -1};
    IProShopMenuBehavior* mpBehavior = nullptr;
    int32_t mFlowScreen = 0;
    int32_t mShowCount = 0;

private:
    // Redraws one popup row from its token.
    void DrawTokenRow(int32_t row);
};
extern UIProShopMenu gUIProShopMenu;
extern const UIMenuFlashUpdateList gPSMUpdateList;
extern ValueType gPSMVariables[UIProShopMenu::kVariables];

// The purchase popup: buy, preview or cancel the pro-shop menu's current item.
class UIProShopPopup : public ZifScreenSubscriber {
public:
    static constexpr int32_t kChoices = 3;
    enum : int32_t { kBuy = 0, kPreview = 1, kCancel = 2 };

    UIProShopPopup() = default;
    ~UIProShopPopup() override = default;
    int32_t HandleInput(int32_t code) override;
    int32_t HandleMouseInput(float x, float y) override;
    uint32_t GetSignature() override { return ZifSignature("pspu"); }
    void FSCommand(const char* command, const char* argument) override;
    void Show() override;
    void Init() { ZifScreenSubscriber::Init(); }
    void Close() { ZifScreenSubscriber::Close(); }

    void ConfirmSelection();
    // Moves the highlight to a choice (old row "ia", new row "a").
    void Highlight(int32_t choice);

    int32_t mChoice = 0;
    int32_t mChoiceCount = kChoices;
};
extern UIProShopPopup gUIProShopPopup;
