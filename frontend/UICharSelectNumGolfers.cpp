/*
 * Runs a menu of golfer counts whose rows are computed, not stored. OpenMenu sets the minimum and
 * pushes a menu level; for each row the base class asks for, UpdateElementAndLabel fills the one
 * shared current item that the movie variables are bound to. Left and right move between columns,
 * triangle closes the menu, and other buttons go to the base class.
 */
#include "frontend/UICharSelectNumGolfers.h"

#include "audio/Gaud.h"
#include "frontend/FrontEndMovie.h"

ValueType gCharSelNumGolfersVars[6];
const UIMenuFlashUpdateList gUICharSelectNumGolfersFlashUpdateList = {"inumG", "UpdateMenuItem", "UpdateMenuItems"};

namespace {
constexpr int32_t kLeft = 1, kRight = 2, kTriangle = 16;
}  // namespace

UICharSelectNumGolfers::UICharSelectNumGolfers() {
    if (this != &gUICharSelectNumGolfers) return;
    ValueType* t = gCharSelNumGolfersVars;
    FillMenuRows(t);
    t[3] = ValueType{"m1", &mItems.current.value, kZifVarInt32, {}, {}, 1};
    t[4] = ValueType{"ml", &mItems.current.stateLabel, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"min", &mMin, kZifVarInt32, {}, {}, 1};
}

void UICharSelectNumGolfers::Init() {
    mCursor.mTarget = gUICharSelectNumGolfersFlashUpdateList.target;
    mCursor.mItemFunction = gUICharSelectNumGolfersFlashUpdateList.itemFunction;
    mCursor.mAllItemsFunction = gUICharSelectNumGolfersFlashUpdateList.allItemsFunction;
    if (this == &gUICharSelectNumGolfers) {
        mStaticTable = gCharSelNumGolfersVars;
        mStaticCount = 6;
    }
    UIMenuCircBase::Init();
}

void UICharSelectNumGolfers::InitMenuParams() {
    UIMenuCircBase::InitMenuParams();
    mCursor.mColumns = kColumns;
}

void UICharSelectNumGolfers::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                                const char* label) {
    auto* item = reinterpret_cast<UINumGolfersItem*>(dst);
    if (item == nullptr) return;
    item->stateLabel = label;
    item->index = index;
    // With a minimum of 2, index 0 stands for 2 golfers and index 3 for 5.
    item->value = index + mMin;
}

UIMenuItemBaseDst* UICharSelectNumGolfers::UpdateElementAndLabel(int32_t index, const char* label) {
    // The index passed on is -1, not the row's: the real index and the count are written by
    // UpdateItemAndLabel just below.
    UIMenuItemBaseDst* element = mItems.UpdateElementAndLabel(-1, label);
    UpdateItemAndLabel(element, nullptr, index, label);
    return element;
}

void UICharSelectNumGolfers::OpenMenu(int32_t minimum, int32_t choices, UIResponseHandler* handler) {
    mMin = minimum;
    // mMin must be set before the push, since the items derive their counts from it. A negative
    // number of choices opens an empty level.
    PushLevel(handler, nullptr, choices > 0 ? choices : 0, true);
}

int32_t UICharSelectNumGolfers::HandleInput(int32_t button) {
    switch (button) {
        case kRight: mCursor.ActivateNextColumn(1); break;
        case kLeft: mCursor.ActivatePrevColumn(1); break;
        case kTriangle:
            Gaud_PlayUISound(1);
            gFrontEndMovie->Call("ClearHelpText", "_root.iTbox");
            Hide();
            break;
        default: UIMenuCircBase::HandleInput(button); break;
    }
    return 0;
}

int32_t UICharSelectNumGolfers::HandleMouseInput(float x, float y) {
    mCursor.ActivateItemFromCursorPosition(x, y);
    return 0;
}
