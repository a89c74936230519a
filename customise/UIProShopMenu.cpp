#include "customise/UIProShopMenu.h"

#include "customise/UIFaceMoldShop.h"

const int32_t UIProShopMenu::kDistributionAttribute[kDistributionRows] = {0, 4, 3, 9, 10, 6, 7, 11, 5};
const UIMenuFlashUpdateList gPSMUpdateList = {"iPSMenu", "UpdateMenuItem", "UpdateMenuItems"};
constinit ValueType gPSMVariables[UIProShopMenu::kVariables] = {};

namespace {
// The menu's items are made on demand: every index reads this one source (the array stride is 0) and the
// editor's list cache says what the item is.
const UIMenuItemBaseSrc kNoSource = {};
}  // namespace

// ---- the menu -----------------------------------------------------------------------------------------

UIProShopMenu::UIProShopMenu() {}

void UIProShopMenu::Init() {
    mChangingInGroup = 0;
    mClipItemIndex = 0;
    mpBehavior = nullptr;
    mFlowScreen = 0;
    mShowCount = 0;
    UIMenuCircBase::Init();
}

void UIProShopMenu::InitMenuParams() { UIMenuCircBase::InitMenuParams(); }

void UIProShopMenu::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                       const char* label) {
    if (dst != nullptr) reinterpret_cast<PSMenuItem*>(dst)->label = label;
    mClipItemIndex = index;
}

int32_t UIProShopMenu::HandleInput(int32_t) { return 0; }
int32_t UIProShopMenu::HandleMouseInput(float, float) { return (mState & kOpen) != 0 ? 0 : 1; }

int32_t UIProShopMenu::CurrentIndex() const {
    if (mCursor.mNoActivation != 0) return -1;
    const int32_t count = mNbrElems;
    if (count <= 0) return 0;
    const int32_t i = mCursor.mActiveIndex % count;
    return i < 0 ? i + count : i;
}

void UIProShopMenu::ActivateItem(int32_t index) { mCursor.ActivateItem(index, 1); }
void UIProShopMenu::SetElemCount(int32_t count) {
    mCursor.mItems = ComputedArray();
    vSetNbrElems(count < 0 ? 0 : count);
}
int32_t UIProShopMenu::GetElemCount() const { return mNbrElems; }
void UIProShopMenu::RefreshVisibleRows() {}
void UIProShopMenu::ShowForEditor(IProShopMenuBehavior* behavior, int32_t count, int32_t flow) {
    mpBehavior = behavior;
    mFlowScreen = flow;
    mShowCount = count < 0 ? 0 : count;
    mClipItemIndex = 0;
    mTokenPopupOpen = 0;
    mTokenRow = 0;
    mUsesArrows = 1;
    SetElemCount(mShowCount);
    if (mDepth == 0) {
        PushLevel(this, &kNoSource, mShowCount, true);
    } else {
        // Already shown: the top level takes the new list and the open steps run again.
        mLevels[mDepth - 1].count = mShowCount;
        AppendStep(&InitMenuSequenceBack_func);
        AppendStep(&StoreMenuPosSequence_func);
    }
    AppendStep(&CheckNoResults_func);
}
void UIProShopMenu::RefreshScrollBar() {}

void UIProShopMenu::NotifyGo_func(IZifSubscriber*) {}
void UIProShopMenu::NotifyClipUpdate_func(IZifSubscriber*) {}
TZifSequenceStatus UIProShopMenu::CheckNoResults_func(IZifSubscriberBase*, bool, void*) { return kZifSequenceAtOnce; }
TZifSequenceStatus UIProShopMenu::SetCurrentItemSequence_func(IZifSubscriberBase*, bool, void*) {
    return kZifSequenceAtOnce;
}

void UIProShopMenu::SetMenuItemBoxInfo(const char*, long, long, const char*, const char*, const char*, long) {}
void UIProShopMenu::SetMenuItemBoxModInfo(long, long, long, long, long) {}
void UIProShopMenu::SetMenuItemStatIndicators(const char*, bool, bool, bool, bool, bool, bool, bool) {}
void UIProShopMenu::SetMenuItemTokenIndicators(const char*, signed char, signed char, signed char, signed char) {}
void UIProShopMenu::SetSponsorIcon(const char*) {}

void UIProShopMenu::ShowTokenPopup() {}
void UIProShopMenu::TokenPopupChangeToken(long) {}
void UIProShopMenu::RefreshTokensDistribution() {}
int32_t UIProShopMenu::TokenAttribute(const UserInfo*, int32_t) { return -1; }
int32_t UIProShopMenu::TokenAsset(const UserInfo*, int32_t) { return -1; }
void UIProShopMenu::DrawTokenRow(int32_t) {}

// ---- the purchase popup -------------------------------------------------------------------------------

int32_t UIProShopPopup::HandleInput(int32_t) { return 0; }
int32_t UIProShopPopup::HandleMouseInput(float, float) { return (mState & kOpen) != 0 ? 0 : 1; }
void UIProShopPopup::FSCommand(const char*, const char*) {}
void UIProShopPopup::Show() { ZifScreenSubscriber::Show(); }
void UIProShopPopup::ConfirmSelection() {}
void UIProShopPopup::Highlight(int32_t choice) { mChoice = choice; }
